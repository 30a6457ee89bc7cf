#include "core/effects/effects.h"
#include "core/frame/persistent.h"
#include "core/game_fixture.h"
#include "core/level/levelmanager.h"
#include "elements/warps/doors.h"
#include "elements/warps/warps.h"
#include "player/pelko.h"

namespace tulo::testing {
namespace {

// A level 640 px wide with its manager and the ground's top at y = 176, where the hero
// stands at y = 144; and whatever the test places.
std::string level(const std::string& places) {
    return R"(size = [640, 216]
place = [ { kind = "levelmanager", at = [0, 0], leveltime = 300 },
          { kind = "solid", at = [0, 176], xscale = 40, yscale = 3 },
)" + places +
           "]\n";
}

// An upright pipe three cells tall standing on the ground, its mouth at y = 128, its left
// edge at x; the hero stands on it at (x + 16, 96).
std::string pipe_at(int x) {
    return R"({ kind = "pipe", at = [)" + std::to_string(x) + R"(, 128], xscale = 2, yscale = 3 },
)";
}

constexpr int ground = 144; // the hero's y standing on the ground
constexpr int on_pipe = 96; // on a pipe's mouth

struct Warps : ::testing::Test {
    GameRooms rooms;
    std::vector<std::string> heard;

    RoomId add(const std::string& name, const std::string& places) {
        return rooms.room(name, level(places));
    }
    World start(RoomId r, std::vector<std::string> sets = {}) {
        heard.clear();
        return rooms.start(r, std::move(sets));
    }
    void frame(World& w, const std::vector<KeyEvent>& keys = {}) {
        w.frame(keys);
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    // Frames until `done` holds, at most `most`; false when it never did.
    template <class F>
    bool until(World& w, F done, int most) {
        for (int f = 0; f < most; ++f) {
            if (done()) return true;
            frame(w);
        }
        return done();
    }
    int heard_count(const std::string& name) const {
        return int(std::count(heard.begin(), heard.end(), name));
    }
    static std::vector<Instance*> all(World& w, const char* kind) { return w.all(w.kind({kind})); }
    static Pelko* hero(World& w) {
        auto a = w.all(w.kind_of<Pelko>());
        return a.empty() ? nullptr : static_cast<Pelko*>(a.front());
    }
    static bool in(const World& w, const std::string& room) {
        return w.room() == w.content().room(room);
    }
    // The hero standing on what is under him, the first frame he stands there still.
    static bool settled(World& w) {
        Pelko* h = hero(w);
        return h && h->on_floor() && h->gravity == 0 && h->vspeed == 0 && h->statedelay == 0 &&
               h->y == h->prevy;
    }
};

// --- pipes --------------------------------------------------------------------------

TEST_F(Warps, DownAPipeIntoAnotherRoomAndOutOfItsPipeThere) {
    add("cellar_below", pipe_at(320) + R"(
          { kind = "up", at = [336, 192] },
          { kind = "pelko", at = [64, 144] },)");
    RoomId top = add("meadow_above", pipe_at(160) + R"(
          { kind = "warptop", at = [160, 128] },
          { kind = "warproom", at = [160, 192], xscale = 2, myroom = "cellar_below", postchange = 1, postx = 320, posty = 176 },
          { kind = "pelko", at = [176, 96] },)");
    World w = start(top);
    ASSERT_TRUE(until(
        w, [&] { return settled(w); }, 30));
    // Down held on the mouth: the pipe form takes his place at the mouth's middle.
    frame(w, {{key::down, true}});
    EXPECT_FALSE(hero(w));
    ASSERT_EQ(all(w, "warppelko").size(), 1u);
    EXPECT_EQ(all(w, "warppelko")[0]->x, 176);
    EXPECT_EQ(heard_count("warp"), 1);
    ASSERT_TRUE(until(
        w, [&] { return in(w, "cellar_below"); }, 120));
    // The room's own hero made way for the form, which comes up out of the pipe whose
    // left edge the warp named.
    EXPECT_TRUE(all(w, "pelko").empty());
    ASSERT_EQ(all(w, "warppelko").size(), 1u);
    EXPECT_EQ(globals(w).postchange, int(PostChange::defaultstart));
    heard.clear();
    ASSERT_TRUE(until(
        w, [&] { return settled(w); }, 300));
    ASSERT_EQ(all(w, "pelko").size(), 1u);
    EXPECT_EQ(hero(w)->x, 336);
    EXPECT_EQ(hero(w)->y, on_pipe);
    EXPECT_TRUE(all(w, "warppelko").empty());
    EXPECT_EQ(heard_count("warp"), 1); // where it slowed down at the mouth
}

// The theme draws a pipe's cells in front of the pipe form, by their neighbours (up 1,
// right 2, down 4, left 8): a mouth where the pipe meets the air, and no mouth where it
// runs into the ground, the roof, a wall or the other kind of pipe.
TEST_F(Warps, APipeOpensAMouthOnlyWhereItMeetsTheAir) {
    RoomId r = rooms.room("pipe_tiles", R"(size = [192, 128]
theme = "meadow"
legend = { "#" = "solid", "P" = "pipe", "=" = "pipe_side" }
grid = '''
############
#.PP.......#
#.PP.......#
#..........#
#..........#
#....PP.===#
#....PP.===#
############
'''
)");
    World w = start(r);
    const RoomDef& def = w.room_def();
    struct Case {
        const char* name;
        int col, row, frame;
    };
    const Case cases[] = {
        {"hanging from the roof", 2, 1, 1 | 2 | 4},
        {"its mouth", 2, 2, 1 | 2},
        {"standing on the ground, its mouth", 5, 5, 2 | 4},
        {"standing on the ground", 6, 6, 1 | 4 | 8},
        {"lying, its mouth", 8, 5, 2 | 4},
        {"lying against the wall", 10, 6, 1 | 2 | 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto at = std::find_if(def.front_tiles.begin(), def.front_tiles.end(), [&](const Tile& t) {
            return t.x == c.col * 16 && t.y == c.row * 16;
        });
        ASSERT_NE(at, def.front_tiles.end());
        EXPECT_EQ(at->frame, c.frame);
    }
    EXPECT_EQ(def.front_tiles.size(), 14u);
    for (const Tile& t : def.tiles) EXPECT_EQ(t.sprite, w.content().theme("meadow")->ground);
}

// Under the ground the way bends: down, along to the right, and up out of the next
// pipe. The markers lie just past each bend, where the form runs into them.
TEST_F(Warps, ThePipeFormFollowsABendAndComesOutOfTheNextPipe) {
    RoomId r = add("bend", pipe_at(160) + pipe_at(320) + R"(
          { kind = "warptop", at = [160, 128] },
          { kind = "right", at = [160, 208], xscale = 2 },
          { kind = "up", at = [352, 192] },
          { kind = "pelko", at = [176, 96] },)");
    World w = start(r);
    ASSERT_TRUE(until(
        w, [&] { return settled(w); }, 30));
    frame(w, {{key::down, true}});
    frame(w, {{key::down, false}});
    auto form = [&]() -> WarpPelko* {
        auto a = w.all(w.kind_of<WarpPelko>());
        return a.empty() ? nullptr : static_cast<WarpPelko*>(a.front());
    };
    ASSERT_TRUE(until(
        w, [&] { return form() && form()->direction() == 0; }, 60));
    // Turned on the grid, under the pipes' floor of markers, and rushing along.
    EXPECT_EQ(form()->y, 176);
    EXPECT_EQ(form()->speed(), WarpPelko::rush);
    EXPECT_FALSE(form()->visible);
    ASSERT_TRUE(until(
        w, [&] { return form() && form()->direction() == 90; }, 60));
    EXPECT_EQ(form()->x, 336);
    Real turned_at = form()->y;
    frame(w);
    frame(w);
    EXPECT_LT(form()->y, turned_at - 5); // still over the marker, but moving on
    ASSERT_TRUE(until(
        w, [&] { return settled(w); }, 120));
    EXPECT_EQ(hero(w)->x, 336);
    EXPECT_EQ(hero(w)->y, on_pipe);
}

// Arriving out of a pipe over the marker that points up it, the form turns once; the
// marker under it for the next frames must not hold it back on the grid.
TEST_F(Warps, AMarkerUnderThePipeFormTurnsItOnceAndLetsItGo) {
    RoomId r = add("arrival_bend", pipe_at(320) + R"(
          { kind = "up", at = [336, 192] },)");
    World w = start(r, {"postchange=1", "postx=336", "posty=176"});
    auto& form = only<WarpPelko>(w);
    frame(w);
    EXPECT_EQ(form.direction(), 90);
    EXPECT_EQ(form.x, 336);
    for (int f = 0; f < 5; ++f) {
        Real before = form.y;
        frame(w);
        EXPECT_EQ(form.y, before - WarpPelko::rush);
    }
    ASSERT_TRUE(until(
        w, [&] { return settled(w); }, 120));
    EXPECT_EQ(hero(w)->x, 336);
    EXPECT_EQ(hero(w)->y, on_pipe);
}

TEST_F(Warps, EachMouthTakesHimInOnlyWhileHePushesIntoIt) {
    struct Case {
        const char* name;
        const char* entrance;
        int ex, ey;     // the entrance
        int hx, hy;     // where the hero is put, touching it from his side
        int key;        // held
        int fx, fy;     // where the pipe form starts
        Real direction; // and its way
    };
    const Case cases[] = {
        {"on a pipe's top", "warptop", 160, 128, 176, 96, key::down, 176, 96, 270},
        {"under a hanging pipe", "warpbottom", 160, 64, 176, 64, key::up, 176, 80, 90},
        {"at a lying pipe's left end", "warpleft", 320, 144, 314, 144, key::right, 304, 144, 0},
        {"at its right end", "warpright", 320, 144, 342, 144, key::left, 352, 144, 180},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool pushing : {false, true}) {
            std::string places = std::string(R"({ kind = ")") + c.entrance + R"(", at = [)" +
                                 std::to_string(c.ex) + ", " + std::to_string(c.ey) + "] },\n";
            World w = start(add("mouth_" + std::to_string(made++), places));
            Pelko& h = w.make<Pelko>(c.hx, c.hy);
            h.y = c.hy; // not the step up a new hero takes
            int other = c.key == key::down ? key::up : key::down;
            frame(w, {{pushing ? c.key : other, true}});
            auto forms = w.all(w.kind_of<WarpPelko>());
            ASSERT_EQ(forms.size(), pushing ? 1u : 0u);
            if (!pushing) continue;
            EXPECT_EQ(forms[0]->startx, c.fx);
            EXPECT_EQ(forms[0]->starty, c.fy);
            EXPECT_EQ(forms[0]->direction(), c.direction);
            EXPECT_FALSE(hero(w));
        }
    }
}

TEST_F(Warps, ThePipeFormRushesUnseenInsideWallsAndWaitsBeforeItCanClimbOut) {
    RoomId r = add("walls", R"({ kind = "solid", at = [200, 64], xscale = 8, yscale = 2 },)");
    World w = start(r);
    // Made in the open, it creeps on for ten frames before it may become the hero.
    auto& open = w.make<WarpPelko>(64, 32);
    open.set_direction(0);
    int frames_taken = 0;
    while (w.find(open.id) && frames_taken < 30) {
        frame(w);
        ++frames_taken;
    }
    EXPECT_EQ(frames_taken, WarpPelko::ready_frames);
    // Wholly inside a wall it rushes unseen; leaving it, it slows with a rush of air.
    auto& inside = w.make<WarpPelko>(232, 64);
    inside.set_direction(0);
    frame(w);
    EXPECT_EQ(inside.speed(), WarpPelko::rush);
    EXPECT_FALSE(inside.visible);
    heard.clear();
    ASSERT_TRUE(until(
        w, [&] { return inside.visible; }, 60));
    EXPECT_EQ(inside.speed(), WarpPelko::creep);
    EXPECT_EQ(heard_count("warp"), 1);
}

// The warp's postchange says how he arrives; -1 leaves him to the next room's own start,
// wherever postx and posty point.
TEST_F(Warps, TheWarpHandsOverHowAndWhereHeArrives) {
    struct Case {
        const char* name;
        bool by_door; // else through a pipe
        int postchange;
        int x, y; // where the hero stands once the next room has started
    };
    const Case cases[] = {
        {"pipe, standing start", false, 0, 400 + 16, 144},
        {"door, standing start", true, 0, 400 + 8, 144},
        {"pipe, the room's own start", false, -1, 96, 144},
        {"door, the room's own start", true, -1, 96, 144},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string next = "arrival_" + std::to_string(made);
        add(next, R"({ kind = "pelko", at = [96, 144] },)");
        std::string warp =
            R"({ kind = "warproom", at = [160, 160], xscale = 2, yscale = 2, myroom = ")" + next +
            R"(", postchange = )" + std::to_string(c.postchange) +
            R"(, postx = 400, posty = 144 },)";
        std::string way = c.by_door ? R"({ kind = "door", at = [160, 160] },
          { kind = "pelko", at = [168, 144] },)"
                                    : pipe_at(160) + R"({ kind = "warptop", at = [160, 128] },
          { kind = "pelko", at = [176, 96] },)";
        World w = start(add("departure_" + std::to_string(made++), way + warp));
        ASSERT_TRUE(until(
            w, [&] { return settled(w); }, 30));
        frame(w, {{c.by_door ? key::up : key::down, true}});
        ASSERT_TRUE(until(
            w, [&] { return in(w, next); }, 120));
        ASSERT_TRUE(until(
            w, [&] { return settled(w); }, 120));
        ASSERT_EQ(all(w, "pelko").size(), 1u);
        EXPECT_EQ(hero(w)->x, c.x);
        EXPECT_EQ(hero(w)->y, c.y);
    }
}

TEST_F(Warps, AWayOutWithoutADestinationLeadsToTheNextRoomOfTheOrder) {
    rooms.room("level2_part2", level(R"({ kind = "pelko", at = [96, 144] },)"));
    RoomId first = rooms.room("level2", level(pipe_at(160) + R"(
          { kind = "warptop", at = [160, 128] },
          { kind = "warproom", at = [160, 192], xscale = 2 },
          { kind = "pelko", at = [176, 96] },)"));
    World w = start(first);
    ASSERT_TRUE(until(
        w, [&] { return settled(w); }, 30));
    frame(w, {{key::down, true}});
    ASSERT_TRUE(until(
        w, [&] { return in(w, "level2_part2"); }, 120));
    EXPECT_EQ(w.room().index, first.index + 1);
}

// --- doors ---------------------------------------------------------------------------

TEST_F(Warps, ADoorLeadsToAnotherDoorOfTheRoomWithAFadeAndHisHandsFull) {
    RoomId r = add("two_doors", R"(
          { kind = "door", at = [160, 160] },
          { kind = "postchange", at = [160, 160], postx = 480, posty = 144 },
          { kind = "door", at = [480, 160] },
          { kind = "roundmukko_hold", at = [0, 0], held = 1 },
          { kind = "pelko", at = [168, 144] },)");
    World w = start(r);
    ASSERT_TRUE(until(
        w, [&] { return settled(w); }, 30));
    hero(w)->holding = int(Hands::infront);
    frame(w, {{key::up, true}, {key::action, true}});
    EXPECT_FALSE(hero(w));
    ASSERT_EQ(all(w, "doorpelko").size(), 1u);
    auto& form = static_cast<DoorPelko&>(*all(w, "doorpelko")[0]);
    EXPECT_EQ(form.x, 168);
    EXPECT_EQ(form.y, ground);
    EXPECT_EQ(heard_count("door"), 1);
    frame(w);
    EXPECT_EQ(form.holding, int(Hands::infront)); // the item goes along
    auto& fader = only<Persistent>(w);
    for (int f = 2; f < Door::through_frames; ++f) frame(w);
    EXPECT_EQ(fader.mode, 0);
    frame(w);
    // Out of the other door, the picture faded out and the room held meanwhile.
    EXPECT_TRUE(all(w, "doorpelko").empty());
    EXPECT_EQ(fader.mode, 1);
    EXPECT_TRUE(w.all(w.kind_of<Pelko>()).empty()); // asleep while the fade runs
    for (int f = 0; f < Persistent::fade_frames; ++f) frame(w);
    ASSERT_TRUE(hero(w));
    EXPECT_EQ(hero(w)->x, 488);
    EXPECT_EQ(hero(w)->holding, int(Hands::infront));
    EXPECT_EQ(level_manager(w)->barrier, 1); // no shots or reserve drop just yet
    ASSERT_TRUE(until(
        w, [&] { return settled(w); }, 30));
    EXPECT_EQ(hero(w)->y, ground);
    EXPECT_EQ(level_manager(w)->barrier, 0);
}

TEST_F(Warps, ADoorTakesHimInOnlyAtAPressOnHisFeetWhileItIsThere) {
    struct Case {
        const char* name;
        const char* door;
        bool pressed_now; // else up held from before
        bool airborne;
        bool pswitch;
        bool enters;
    };
    const Case cases[] = {
        {"pressed", "door", true, false, false, true},
        {"held", "door", false, false, false, false},
        {"in the air", "door", true, true, false, false},
        {"a big door", "big_door", true, false, false, true},
        {"a hidden door", "door_hidden", true, false, false, false},
        {"a hidden door in a P-switch's time", "door_hidden", true, false, true, true},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = start(add("door_" + std::to_string(made++),
                            std::string(R"({ kind = ")") + c.door + R"(", at = [160, 160] },
          { kind = "pelko", at = [168, 144] },)"));
        ASSERT_TRUE(until(
            w, [&] { return settled(w); }, 30));
        if (c.pswitch) level_manager(w)->switchstart();
        if (!c.pressed_now) { // the press came before he was at the door
            hero(w)->x = 400;
            frame(w, {{key::up, true}});
            hero(w)->x = 168;
        }
        if (c.airborne) hero(w)->state = int(HeroState::airborne);
        frame(w, {{key::up, true}});
        EXPECT_EQ(all(w, "doorpelko").size(), c.enters ? 1u : 0u);
        EXPECT_EQ(hero(w) == nullptr, c.enters);
    }
}

TEST_F(Warps, AHiddenDoorVanishesWithTheSwitchAndTakesHimWithIt) {
    World w = start(add("hidden_door", R"({ kind = "door_hidden", at = [160, 160] },
          { kind = "pelko", at = [168, 144] },)"));
    ASSERT_TRUE(until(
        w, [&] { return settled(w); }, 30));
    auto& door = only<DoorHidden>(w);
    frame(w);
    EXPECT_FALSE(door.visible);
    level_manager(w)->switchstart();
    EXPECT_TRUE(door.visible);
    frame(w, {{key::up, true}});
    auto& form = only<DoorPelko>(w);
    frame(w);
    EXPECT_TRUE(form.visible);
    level_manager(w)->on_switchend();
    frame(w);
    EXPECT_FALSE(door.visible);
    EXPECT_FALSE(form.visible);
}

TEST_F(Warps, AKeyOpensThePadlockItTouchesAndIsUsedUp) {
    struct Case {
        const char* name;
        const char* door;
        bool pswitch;
        const char* becomes; // none: it stays locked
    };
    const Case cases[] = {
        {"a locked door", "door_locked", false, "door"},
        {"a hidden locked door, hidden", "door_hidden_locked", false, nullptr},
        {"a hidden locked door in a P-switch's time", "door_hidden_locked", true, "door_hidden"},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = start(add("lock_" + std::to_string(made++),
                            std::string(R"({ kind = ")") + c.door + R"(", at = [200, 160] },
          { kind = "key", at = [150, 160], held = 1 },
          { kind = "pelko", at = [160, 144] },)"));
        if (c.pswitch) level_manager(w)->switchstart();
        ASSERT_TRUE(until(
            w, [&] { return settled(w); }, 30));
        hero(w)->holding = int(Hands::infront);
        for (int f = 0; f < 40; ++f) frame(w, {{key::right, true}, {key::action, true}});
        if (!c.becomes) {
            EXPECT_EQ(all(w, c.door).size(), 1u);
            EXPECT_EQ(all(w, "key").size(), 1u);
            continue;
        }
        EXPECT_TRUE(all(w, "door_locked").empty());
        EXPECT_TRUE(all(w, "key").empty());
        auto doors = all(w, c.becomes);
        ASSERT_EQ(doors.size(), 1u);
        EXPECT_EQ(doors[0]->kind, w.kind({c.becomes})); // a door of that kind, not a child
        EXPECT_EQ(doors[0]->x, 200);
        EXPECT_TRUE(doors[0]->visible);
        EXPECT_EQ(heard_count("chest"), 1);
        EXPECT_EQ(hero(w)->holding, int(Hands::emptyhanded));
    }
}

TEST_F(Warps, ABlastBreaksTheBoardsOffADoor) {
    World w = start(add("boards", R"({ kind = "door_bomb", at = [200, 160] },
          { kind = "pelko", at = [100, 144] },)"));
    frame(w);
    w.make<Explosion>(196, 150);
    frame(w);
    EXPECT_TRUE(all(w, "door_bomb").empty());
    ASSERT_EQ(all(w, "door").size(), 1u);
    EXPECT_EQ(all(w, "shard").size(), 4u);
    EXPECT_EQ(heard_count("break"), 1);
}

// --- the keyhole ---------------------------------------------------------------------

TEST_F(Warps, AKeyCarriedIntoTheKeyholeOpensTheSecretWayOut) {
    World w = start(add("keyhole", R"({ kind = "keyhole", at = [240, 144] },
          { kind = "key", at = [150, 160], held = 1 },
          { kind = "pelko", at = [160, 144] },)"));
    ASSERT_TRUE(until(
        w, [&] { return settled(w); }, 30));
    hero(w)->holding = int(Hands::infront);
    auto& hole = only<Keyhole>(w);
    for (int f = 0; f < 60 && hole.ready == 0; ++f)
        frame(w, {{key::right, true}, {key::action, true}});
    ASSERT_EQ(hole.ready, int(Iris::opening));
    EXPECT_EQ(globals(w).clear, int(Clear::secretexit));
    EXPECT_TRUE(all(w, "key").empty());
    EXPECT_FALSE(hero(w));
    EXPECT_EQ(heard_count("key"), 1);
    EXPECT_EQ(level_manager(w)->frames_left(LevelManager::timertick), 0); // the clock stopped
    EXPECT_TRUE(hole.herosprite.valid());
    // The ring opens over 50 frames, what it took fades in 10, and the ring closes.
    int opened = 0, faded = 0, left = 0;
    for (int f = 1; f <= 200 && !left; ++f) {
        frame(w);
        if (!opened && hole.ready == int(Iris::fading)) opened = f;
        if (!faded && hole.ready == int(Iris::closing)) faded = f;
        if (w.missing_room() || w.room() != w.content().room("keyhole")) left = f;
    }
    EXPECT_EQ(opened, 50);
    EXPECT_EQ(faded, opened + 10);
    EXPECT_EQ(left, Keyhole::leave_frames);
    EXPECT_TRUE(in(w, "worldmap"));
}

TEST_F(Warps, AKeyLyingAgainstTheKeyholeDoesNothing) {
    World w = start(add("keyhole_loose", R"({ kind = "keyhole", at = [240, 144] },
          { kind = "key", at = [236, 160] },
          { kind = "pelko", at = [100, 144] },)"));
    for (int f = 0; f < 30; ++f) frame(w);
    EXPECT_EQ(only<Keyhole>(w).ready, 0);
    EXPECT_EQ(all(w, "key").size(), 1u);
}

// --- the vine --------------------------------------------------------------------------

TEST_F(Warps, AVineGrowsOutOfItsBlockUpToTheNextCeilingOrOutOfTheRoom) {
    struct Case {
        const char* name;
        std::string places;
        int top;      // of the highest vine cell
        bool way_out; // a vine warp above the room
    };
    const Case cases[] = {
        {"under a ceiling", R"({ kind = "solid", at = [160, 32], xscale = 2 },)", 48, false},
        {"under the sky", "", 0, false},
        {"under the sky, over a room warp",
         R"({ kind = "warproom", at = [160, 112], myroom = "vine_top" },)", 0, true},
    };
    add("vine_top", "");
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = start(add("vine_" + std::to_string(made++),
                            c.places + R"({ kind = "solid", at = [160, 112] },)"));
        w.make<Beanstalk>(160, 112);
        ASSERT_TRUE(until(
            w, [&] { return all(w, "beanstalk").empty(); }, 200));
        auto vines = all(w, "vine");
        ASSERT_FALSE(vines.empty());
        Real highest = 1000;
        for (Instance* v : vines) {
            EXPECT_EQ(v->x, 160);
            highest = min(highest, v->y);
        }
        EXPECT_EQ(highest, c.top);
        EXPECT_EQ(vines.size(), std::size_t((112 - c.top) / 16));
        auto warps = all(w, "vinewarp");
        ASSERT_EQ(warps.size(), c.way_out ? 1u : 0u);
        if (!c.way_out) continue;
        auto& out = static_cast<VineWarp&>(*warps[0]);
        EXPECT_EQ(out.y, -16);
        EXPECT_EQ(out.myroom, w.content().room("vine_top"));
        // Climbing out of the top, he goes on; climbing lower down, not yet.
        Pelko& h = w.make<Pelko>(168, -20);
        h.state = int(HeroState::climbing);
        h.gravity = 0;
        h.y = -20;
        frame(w);
        EXPECT_TRUE(in(w, "vine_" + std::to_string(made - 1)));
        h.y = -31; // his feet on the vine's top row
        h.state = int(HeroState::climbing);
        frame(w);
        EXPECT_TRUE(in(w, "vine_top"));
    }
}

TEST_F(Warps, AVineItemStruckOutOfABlockGrowsAVine) {
    World w = start(add("vine_block", R"({ kind = "block", at = [160, 96], sprout = -28 },
          { kind = "pelko", at = [168, 144] },)"));
    ASSERT_TRUE(until(
        w, [&] { return settled(w); }, 30));
    frame(w, {{key::jump, true}});
    ASSERT_TRUE(until(
        w, [&] { return !all(w, "beanstalk").empty(); }, 60));
    EXPECT_EQ(all(w, "beanstalk")[0]->x, 160);
    EXPECT_EQ(all(w, "beanstalk")[0]->starty, 96);
    EXPECT_EQ(heard_count("sprout"), 1);
}

} // namespace
} // namespace tulo::testing
