#include "core/effects/effects.h"
#include "core/game_fixture.h"
#include "elements/blocks/itemblocks.h"
#include "enemies/walkers/hoppers.h"
#include "player/pelko.h"
#include "player/shoe.h"

namespace tulo::testing {
namespace {

// A level with a floor at y = 192 and whatever the test places.
std::string floor_room(const std::string& places, int width = 1280) {
    return "size = [" + std::to_string(width) + R"(, 216]
place = [ { kind = "levelmanager", at = [0, 0] },
          { kind = "solid", at = [0, 192], xscale = 200, yscale = 2 },
)" + places +
           "]\n";
}

// An empty shoe of that look lying at x = 200, and the hero dropping into it.
std::string shoe_under_hero(const std::string& look) {
    return R"({ kind = "getshoe", at = [200, 176], sprite = ")" + look + R"(" },
          { kind = "pelko", at = [208, 100] },)";
}

struct Shoes : ::testing::Test {
    GameRooms rooms;
    std::vector<std::string> heard;
    int rooms_made = 0;

    RoomId room(const std::string& places, int width = 1280) {
        return rooms.room("shoe_room_" + std::to_string(rooms_made++), floor_room(places, width));
    }
    World play(const std::string& places, std::vector<std::string> sets = {}) {
        heard.clear();
        return rooms.start(room(places), std::move(sets));
    }
    void frame(World& w, const std::vector<KeyEvent>& keys = {}) {
        w.frame(keys);
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    void run(World& w, int n) {
        for (int i = 0; i < n; ++i) frame(w);
    }
    bool heard_sound(const std::string& name) const {
        return std::find(heard.begin(), heard.end(), name) != heard.end();
    }
    // The hero drops into a shoe of that look; the room holds `places` besides.
    World in_shoe(const std::string& look = "zeppushoe", const std::string& places = "",
                  std::vector<std::string> sets = {"powerup=1"}) {
        World w = play(shoe_under_hero(look) + places, std::move(sets));
        for (int f = 0; f < 60 && globals(w).dravo != int(Mount::inshoe); ++f) frame(w);
        EXPECT_EQ(globals(w).dravo, int(Mount::inshoe));
        run(w, 10); // settled on the floor
        heard.clear();
        return w;
    }
    // UP with JUMP, pressed together this frame and let go the next.
    void up_and_jump(World& w) {
        frame(w, {{key::up, true}, {key::jump, true}});
        frame(w, {{key::up, false}, {key::jump, false}});
    }
    static std::vector<Instance*> all(World& w, KindName k) { return w.all(w.kind(k)); }
    static std::string sprite_name(const World& w, SpriteId s) {
        const Sprite* sp = w.content().get(s);
        return sp ? sp->name : "";
    }
};

TEST_F(Shoes, LandingInAnEmptyShoeHandsFreePutsItOnWithItsPower) {
    struct Case {
        const char* look;
        int ycolor;
        bool hands_full;
    };
    const Case cases[] = {
        {"zeppushoe", 0, false},  {"emberushoe", 1, false}, {"gravokshoe", 2, false},
        {"nubiroshoe", 3, false}, {"zeppushoe", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.look) + (c.hands_full ? ", hands full" : ""));
        World w = play(shoe_under_hero(c.look), {"powerup=1"});
        Pelko& hero = only<Pelko>(w);
        bool smoke = false;
        for (int f = 0; f < 40 && globals(w).dravo == 0; ++f) {
            if (c.hands_full) hero.holding = int(Hands::overhead);
            frame(w);
            smoke = !all(w, {"statuesmoke"}).empty();
        }
        if (c.hands_full) {
            EXPECT_EQ(globals(w).dravo, 0);
            EXPECT_EQ(all(w, {"getshoe"}).size(), 1u);
            EXPECT_TRUE(hero.visible);
            EXPECT_FALSE(heard_sound("magic"));
            continue;
        }
        ASSERT_EQ(globals(w).dravo, int(Mount::inshoe));
        EXPECT_EQ(globals(w).ycolor, c.ycolor);
        EXPECT_TRUE(all(w, {"getshoe"}).empty());
        EXPECT_TRUE(heard_sound("magic"));
        EXPECT_TRUE(smoke);
        auto& shoe = only<ZeppuShoe>(w);
        EXPECT_EQ(sprite_name(w, shoe.sprite), c.look);
        EXPECT_EQ(hero.x, 208); // onto the shoe, over its middle
        EXPECT_FALSE(hero.visible);
        EXPECT_EQ(hero.holding, int(Hands::riding));
        EXPECT_EQ(hero.stompstyle, 1);
        EXPECT_EQ(shoe.x, hero.x);
        EXPECT_EQ(shoe.y, hero.y + ZeppuShoe::below_hero);
    }
}

TEST_F(Shoes, RunningIntoALyingShoeNeitherPutsItOnNorPicksItUp) {
    World w = play(R"({ kind = "getshoe", at = [200, 176] },
          { kind = "pelko", at = [150, 160] },)");
    Pelko& hero = only<Pelko>(w);
    frame(w, {{key::right, true}, {key::action, true}});
    for (int f = 0; f < 80; ++f) frame(w);
    EXPECT_GT(hero.x, 216); // through it
    EXPECT_EQ(globals(w).dravo, 0);
    EXPECT_EQ(hero.holding, int(Hands::emptyhanded));
    EXPECT_EQ(all(w, {"getshoe"}).size(), 1u);
}

TEST_F(Shoes, TheShoeBobsAsHeWalksAndStretchesInTheAir) {
    World w = in_shoe();
    Pelko& hero = only<Pelko>(w);
    auto& shoe = only<ZeppuShoe>(w);
    EXPECT_EQ(shoe.frame, 0);
    EXPECT_EQ(shoe.offset, 0);

    // Walking: the bob climbs to 5 px and back, a step every 2 frames.
    frame(w, {{key::right, true}});
    std::vector<int> bobs;
    for (int f = 0; f < 60; ++f) {
        frame(w);
        if (bobs.empty() || bobs.back() != shoe.offset) bobs.push_back(shoe.offset);
    }
    const std::vector<int> cycle = {1, 2, 3, 4, 5, 4, 3, 2, 1, 0};
    ASSERT_GE(bobs.size(), cycle.size() + 1);
    auto start = std::find(bobs.begin(), bobs.end(), 1);
    ASSERT_NE(start, bobs.end());
    EXPECT_EQ(std::vector<int>(start, start + int(cycle.size())), cycle);
    EXPECT_EQ(shoe.framespeed, ZeppuShoe::hop_animation);

    // Still, it rests; in the air its sole is stretched.
    frame(w, {{key::right, false}});
    for (int f = 0; f < 60 && hero.state != int(HeroState::standing); ++f) frame(w);
    run(w, ZeppuShoe::bob_frames);
    EXPECT_EQ(shoe.offset, 0);
    EXPECT_EQ(shoe.frame, 0);
    frame(w, {{key::jump, true}});
    frame(w);
    EXPECT_EQ(hero.state, int(HeroState::airborne));
    EXPECT_EQ(shoe.frame, ZeppuShoe::airborne_frame);
    EXPECT_EQ(shoe.y, hero.y + ZeppuShoe::below_hero);
    // A plain jump keeps him in it.
    frame(w, {{key::jump, false}});
    run(w, 60);
    EXPECT_EQ(globals(w).dravo, int(Mount::inshoe));
}

// What comes down on an enemy in the shoe: spikes are crushed, a saw's teeth bounce him
// off unhurt; on foot the spikes hurt. Out of the shoe by a jump, his stomp stays a
// shoe's until he lands: spikes throw him off, but no longer crush.
TEST_F(Shoes, TheShoeCrushesSpikesAndBouncesOffTeeth) {
    struct Case {
        const char* name;
        const char* enemy;
        int top;   // the enemy's y on the floor
        int stomp; // its stomp class
        bool shoe;
        bool jump_out; // left the shoe by a jump just before
        bool crushed, hurt, bounced;
    };
    const Case cases[] = {
        {"spikes on foot", "mukko", 176, int(StompClass::spiky), false, false, false, true, false},
        {"spikes in the shoe", "mukko", 176, int(StompClass::spiky), true, false, true, false,
         false},
        {"teeth in the shoe", "grinder", 168, int(StompClass::hazard), true, false, false, false,
         true},
        {"spikes after jumping out", "mukko", 176, int(StompClass::spiky), true, true, false, false,
         true},
        {"a plain walker after jumping out", "mukko", 176, int(StompClass::stompable), true, true,
         true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The enemy waits near him, kept still, and he is dropped onto it from above.
        std::string enemy = std::string(R"({ kind = ")") + c.enemy + R"(", at = [300, )" +
                            std::to_string(c.top) + "], stomp = " + std::to_string(c.stomp) +
                            " },\n";
        World w = c.shoe ? in_shoe("zeppushoe", enemy)
                         : play(enemy + R"({ kind = "pelko", at = [208, 160] },)", {"powerup=1"});
        Pelko& hero = only<Pelko>(w);
        auto& foe = static_cast<EnemyParent&>(*all(w, {c.enemy}).front());
        if (c.jump_out) up_and_jump(w);
        hero.x = foe.x + 8;
        hero.y = foe.y - 48;
        hero.vspeed = 2;
        bool bounced = false;
        for (int f = 0; f < 30 && !bounced && w.find(foe.id) && globals(w).powerup == 1; ++f) {
            foe.hspeed = 0;
            frame(w);
            bounced = hero.vspeed < 0;
        }
        EXPECT_EQ(!w.find(foe.id), c.crushed);
        EXPECT_EQ(globals(w).powerup == 0, c.hurt);
        EXPECT_EQ(bounced, c.bounced);
        EXPECT_EQ(heard_sound("spinstomp"), c.crushed);
        if (c.shoe && !c.jump_out) {
            EXPECT_EQ(globals(w).dravo, int(Mount::inshoe));
        }
    }
}

TEST_F(Shoes, AHitInTheShoeCostsTheShoeAndNotTheForm) {
    for (int powerup : {0, 1, 3}) {
        SCOPED_TRACE(powerup);
        // An acorn walks into him from the right.
        World w = in_shoe("gravokshoe", R"({ kind = "mukko", at = [260, 176] },)",
                          {"powerup=" + std::to_string(powerup)});
        Pelko& hero = only<Pelko>(w);
        bool smoke = false;
        for (int f = 0; f < 120 && globals(w).dravo != 0; ++f) {
            frame(w);
            smoke = !all(w, {"statuesmoke"}).empty();
        }
        ASSERT_EQ(globals(w).dravo, 0);
        EXPECT_TRUE(w.find(hero.id)); // alive, even small
        EXPECT_EQ(globals(w).powerup, powerup);
        EXPECT_TRUE(all(w, {"zeppushoe"}).empty());
        EXPECT_TRUE(all(w, {"getshoe"}).empty()); // gone, not dropped
        EXPECT_TRUE(heard_sound("magic"));
        EXPECT_TRUE(heard_sound("ow"));
        EXPECT_FALSE(heard_sound("warp"));
        EXPECT_TRUE(smoke);
        EXPECT_TRUE(hero.visible);
        EXPECT_EQ(hero.holding, int(Hands::emptyhanded));
        EXPECT_EQ(hero.stompstyle, 0);
        EXPECT_EQ(hero.invincible, int(Vulnerability::mercy));
        // Still touching it, but in mercy: nothing more.
        heard.clear();
        for (int f = 0; f < 100; ++f) frame(w);
        EXPECT_EQ(globals(w).powerup, powerup);
        EXPECT_FALSE(heard_sound("ow"));
    }
}

TEST_F(Shoes, UpWithJumpLeavesTheShoeLyingFacingHisWayClearOfWalls) {
    struct Case {
        const char* name;
        const char* places;
        int turn; // the arrow he faces with, before the jump
        bool in_the_air;
        int away; // the way he comes down clear of the shoe he leaves
    };
    const Case cases[] = {
        {"on the floor, facing right", "", key::right, false, key::right},
        {"on the floor, facing left", "", key::left, false, key::left},
        {"in the air", "", key::right, true, key::right},
        // A wall coming down to just above the floor, clear of his box but not the shoe's.
        {"against a wall", R"({ kind = "solid", at = [214, 106], xscale = 2, yscale = 5 },)",
         key::right, false, key::left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = in_shoe("nubiroshoe", c.places);
        Pelko& hero = only<Pelko>(w);
        frame(w, {{c.turn, true}});
        frame(w, {{c.turn, false}});
        run(w, 20);
        if (c.in_the_air) {
            frame(w, {{key::jump, true}});
            frame(w, {{key::jump, false}});
            run(w, 8);
            ASSERT_EQ(hero.state, int(HeroState::airborne));
        }
        auto& shoe = only<ZeppuShoe>(w);
        Real shoe_x = shoe.x, shoe_y = shoe.y;
        int facing = hero.direct;
        frame(w, {{key::up, true}, {key::jump, true}});
        EXPECT_EQ(globals(w).dravo, 0);
        EXPECT_TRUE(all(w, {"zeppushoe"}).empty());
        auto empties = all(w, {"getshoe"});
        ASSERT_EQ(empties.size(), 1u);
        auto& empty = static_cast<GetShoe&>(*empties.front());
        EXPECT_EQ(sprite_name(w, empty.sprite), "nubiroshoe");
        EXPECT_EQ(empty.direct, facing);
        EXPECT_EQ(empty.y, shoe_y);
        if (c.places[0] == 0) {
            EXPECT_EQ(empty.x, shoe_x - ZeppuShoe::half_width);
        } else { // pushed back out of the wall
            EXPECT_LT(empty.x, shoe_x - ZeppuShoe::half_width);
            EXPECT_FALSE(w.first_meeting(empty, empty.x, empty.y, {w.kind_of<Solid>()}));
        }
        EXPECT_TRUE(hero.visible);
        EXPECT_EQ(hero.holding, int(Hands::emptyhanded));
        EXPECT_LT(hero.vspeed, -3); // a fresh jump, in the air too
        EXPECT_EQ(hero.stompstyle, 1);
        frame(w, {{key::up, false}, {key::jump, false}});
        hero.x += c.away == key::right ? 40 : -40; // not to land back in it
        for (int f = 0; f < 120 && !hero.on_floor(); ++f) frame(w);
        frame(w);
        EXPECT_EQ(globals(w).dravo, 0);
        EXPECT_EQ(hero.stompstyle, 0); // landed: a plain stomp again
    }
}

TEST_F(Shoes, AStrokeWithUpInWaterLeavesTheShoeToo) {
    World w = in_shoe("zeppushoe", R"({ kind = "swim", at = [0, 96], xscale = 80, yscale = 6 },)");
    Pelko& hero = only<Pelko>(w);
    run(w, 10);
    ASSERT_EQ(hero.isswim, 1);
    ASSERT_EQ(globals(w).dravo, int(Mount::inshoe));
    EXPECT_EQ(hero.stompstyle, 1); // the water keeps a shoe's stomp while he wears it
    frame(w, {{key::jump, true}});
    frame(w, {{key::jump, false}});
    EXPECT_EQ(globals(w).dravo, int(Mount::inshoe)); // a plain stroke keeps it
    run(w, 10);
    up_and_jump(w);
    EXPECT_EQ(globals(w).dravo, 0);
    EXPECT_EQ(all(w, {"getshoe"}).size(), 1u);
    run(w, 2);
    EXPECT_EQ(hero.stompstyle, 0);
}

TEST_F(Shoes, TheIronBootShakesTheGroundWhereHeLands) {
    for (const char* look : {"gravokshoe", "zeppushoe"}) {
        SCOPED_TRACE(look);
        // Acorns kept still beside him, one near and one far off.
        World w = in_shoe(look);
        Handle near = w.make(w.kind({"mukko"}), 222, 176).id;
        Handle far = w.make(w.kind({"mukko"}), 320, 176).id;
        frame(w, {{key::jump, true}});
        frame(w, {{key::jump, false}});
        int quakes = 0;
        for (int f = 0; f < 80; ++f) {
            for (Instance* a : all(w, {"mukko"})) a->hspeed = 0;
            frame(w);
            quakes += int(all(w, {"stomp"}).size() > 0 && heard_sound("stomp2"));
            heard.clear();
        }
        bool iron = std::string(look) == "gravokshoe";
        EXPECT_EQ(quakes, iron ? 1 : 0);
        EXPECT_EQ(!w.find(near), iron); // felled where he landed
        EXPECT_TRUE(w.find(far));
        EXPECT_EQ(globals(w).score, iron ? 100 : 0);
    }
}

TEST_F(Shoes, TheWingedBootLiftsHimOnceHeFallsForAsLongAsJumpIsHeld) {
    {
        SCOPED_TRACE("open sky");
        World w = in_shoe("nubiroshoe");
        Pelko& hero = only<Pelko>(w);
        auto& shoe = only<ZeppuShoe>(w);
        Real floor_y = hero.y;
        frame(w, {{key::jump, true}});
        int rising = 0;
        Real before = hero.vspeed;
        for (; rising < 60 && shoe.flying == 0; ++rising) {
            before = hero.vspeed;
            frame(w);
        }
        ASSERT_EQ(shoe.flying, 1);
        EXPECT_GT(rising, 20);                  // a whole jump's rise first...
        EXPECT_GT(before, -Pelko::air_gravity); // ...the lift starts as he begins to fall
        EXPECT_TRUE(heard_sound("lick"));
        int lifted = 0;
        for (int f = 0; f < 60; ++f) {
            frame(w);
            lifted += int(hero.vspeed == ZeppuShoe::lift);
        }
        EXPECT_EQ(lifted, 60);
        EXPECT_LT(hero.y, floor_y - 100);
        frame(w, {{key::jump, false}});
        EXPECT_EQ(shoe.flying, 0);
        run(w, 20);
        EXPECT_GT(hero.vspeed, 0); // falling again
    }
    {
        SCOPED_TRACE("under a ceiling");
        // Its underside at y = 123, in reach of his jump.
        World w = in_shoe("nubiroshoe", R"({ kind = "solid", at = [160, 108], xscale = 8 },)");
        Pelko& hero = only<Pelko>(w);
        frame(w, {{key::jump, true}});
        for (int f = 0; f < 120; ++f) {
            frame(w);
            ASSERT_GE(hero.box().top, 123) << f; // never through it
            if (f > 60) {
                ASSERT_LE(hero.box().top, 123 + 8) << f; // it holds him up under it
            }
        }
    }
}

// The acorn in the clog waits 50 frames, peeks out, crouches 10 frames after the peek,
// and springs at the hero; on landing it waits again.
TEST_F(Shoes, TheClogWalkerWaitsPeeksCrouchesAndSpringsAtTheHero) {
    for (int side : {-1, 1}) {
        SCOPED_TRACE(side);
        std::string hero = side < 0 ? R"({ kind = "pelko", at = [100, 160] },)"
                                    : R"({ kind = "pelko", at = [600, 160] },)";
        World w = play(R"({ kind = "shoemukko", at = [320, 176] },)" + hero);
        auto& clog = only<ShoeMukko>(w);
        int peek = -1, crouch = -1, jump = -1, land = -1;
        for (int f = 1; f <= 200 && land < 0; ++f) {
            ShoeMukko::Ready was = clog.ready;
            frame(w);
            if (f == 3) {
                EXPECT_EQ(clog.direct, side); // it turned to him, and stays put
                EXPECT_EQ(clog.hspeed, 0);
            }
            if (clog.ready == was) continue;
            if (clog.ready == ShoeMukko::Ready::peeking) peek = f;
            if (clog.ready == ShoeMukko::Ready::crouched) crouch = f;
            if (clog.ready == ShoeMukko::Ready::jumping) {
                jump = f;
                EXPECT_EQ(clog.hspeed, ShoeMukko::hop * side);
                EXPECT_EQ(clog.vspeed, ShoeMukko::leap + clog.gravity);
            }
            if (clog.ready == ShoeMukko::Ready::waiting) land = f;
        }
        EXPECT_EQ(peek, ShoeMukko::wait_frames);
        const Sprite* head = w.content().get(clog.sprite);
        ASSERT_TRUE(head);
        // The head's animation plays once through.
        int peek_frames = int(std::ceil(head->frames.size() / ShoeMukko::peek_speed.value()));
        EXPECT_NEAR(crouch - peek, peek_frames, 1);
        EXPECT_EQ(jump - crouch, ShoeMukko::crouch_frames);
        ASSERT_GT(land, jump);
        EXPECT_EQ(clog.hspeed, 0);
        EXPECT_GT(side * (clog.x - 320), 0);
    }
}

// A stomp flips the clog over with the acorn in it; any other kill leaves it tumbling in
// its clog where it stood; a stone struck under it knocks the acorn out, and the empty
// clog jumps free for the hero to wear.
TEST_F(Shoes, TheClogWalkerIsStompedKilledOrKnockedOutOfItsClog) {
    {
        SCOPED_TRACE("stomped");
        World w = play(R"({ kind = "shoemukko", at = [320, 176] },
              { kind = "pelko", at = [328, 100] },)",
                       {"powerup=1"});
        for (int f = 0; f < 40 && !all(w, {"shoemukko"}).empty(); ++f) frame(w);
        ASSERT_TRUE(all(w, {"shoemukko"}).empty());
        auto flipped = all(w, {"enemy_stomped"});
        ASSERT_EQ(flipped.size(), 1u);
        EXPECT_EQ(sprite_name(w, flipped[0]->sprite), "zeppushoe");
        EXPECT_TRUE(all(w, {"getshoe"}).empty());
        EXPECT_EQ(globals(w).score, 100);
        EXPECT_TRUE(heard_sound("kick"));
    }
    for (int facing : {-1, 1}) {
        SCOPED_TRACE("killed facing " + std::to_string(facing));
        World w = play(R"({ kind = "shoemukko", at = [320, 176] },)");
        auto& clog = only<ShoeMukko>(w);
        clog.direct = facing;
        Real left = clog.box().left;
        clog.killed();
        auto bodies = all(w, {"enemy_dead"});
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(sprite_name(w, bodies[0]->sprite), "zeppushoe");
        EXPECT_EQ(bodies[0]->xscale, facing);
        // Where the clog was drawn, whichever way it faced.
        EXPECT_EQ(bodies[0]->box().left, left);
    }
    {
        SCOPED_TRACE("knocked out");
        World w = play(R"({ kind = "block", at = [320, 112], sprout = -1 },
              { kind = "shoemukko", at = [320, 96] },
              { kind = "pelko", at = [328, 160] },)",
                       {"powerup=1"});
        auto& block = only<ItemBlock>(w);
        run(w, 3); // it has turned to him
        int facing = only<ShoeMukko>(w).direct;
        frame(w, {{key::jump, true}});
        for (int f = 0; f < 40 && block.ready == 0; ++f) frame(w);
        frame(w);
        frame(w, {{key::jump, false}});
        ASSERT_TRUE(all(w, {"shoemukko"}).empty());
        auto bodies = all(w, {"enemy_dead"});
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(sprite_name(w, bodies[0]->sprite), "mukko");
        auto empties = all(w, {"getshoe"});
        ASSERT_EQ(empties.size(), 1u);
        auto& empty = static_cast<GetShoe&>(*empties[0]);
        EXPECT_LT(empty.vspeed, 0); // jumping free
        EXPECT_EQ(empty.direct, facing);
        EXPECT_EQ(sprite_name(w, empty.sprite), "zeppushoe");
        // It comes down on the stone, and he can jump up into it.
        run(w, 60);
        EXPECT_EQ(empty.gravity, 0);
        Pelko& hero = only<Pelko>(w);
        hero.x = empty.x + 8;
        hero.y = empty.y - 48;
        for (int f = 0; f < 40 && globals(w).dravo == 0; ++f) frame(w);
        EXPECT_EQ(globals(w).dravo, int(Mount::inshoe));
    }
}

TEST_F(Shoes, HeIsStillInTheShoeInTheNextRoom) {
    World w = in_shoe("emberushoe");
    RoomId next = room(R"({ kind = "pelko", at = [600, 160] },)");
    w.goto_room(next);
    frame(w);
    ASSERT_EQ(w.room(), next);
    EXPECT_EQ(globals(w).dravo, int(Mount::inshoe));
    EXPECT_EQ(globals(w).ycolor, 1);
    auto& shoe = only<ZeppuShoe>(w);
    EXPECT_EQ(sprite_name(w, shoe.sprite), "emberushoe");
    run(w, 40); // past the fade
    Pelko& hero = only<Pelko>(w);
    EXPECT_EQ(shoe.x, hero.x);
    EXPECT_EQ(shoe.y, hero.y + ZeppuShoe::below_hero);
    EXPECT_FALSE(hero.visible);
    EXPECT_EQ(hero.holding, int(Hands::riding));
    // And he can leave it there.
    up_and_jump(w);
    EXPECT_EQ(globals(w).dravo, 0);
    EXPECT_EQ(all(w, {"getshoe"}).size(), 1u);

    // On foot, no shoe follows him.
    w.goto_room(next);
    frame(w);
    EXPECT_TRUE(all(w, {"zeppushoe"}).empty());
}

TEST_F(Shoes, AtTheGoalOrInDeathTheShoeVanishes) {
    for (bool goal : {true, false}) {
        SCOPED_TRACE(goal ? "the goal" : "death");
        World w = in_shoe("zeppushoe", goal ? R"({ kind = "flagpole", at = [280, 32] },)" : "");
        if (goal)
            frame(w, {{key::right, true}});
        else
            only<Pelko>(w).die();
        bool smoke = false;
        for (int f = 0; f < 200 && !all(w, {"zeppushoe"}).empty(); ++f) {
            frame(w);
            smoke = smoke || !all(w, {"statuesmoke"}).empty();
        }
        EXPECT_FALSE(all(w, {goal ? "goalpelko" : "deadpelko"}).empty());
        EXPECT_TRUE(all(w, {"zeppushoe"}).empty());
        EXPECT_EQ(globals(w).dravo, 0);
        EXPECT_TRUE(heard_sound("magic"));
        EXPECT_TRUE(smoke);
        EXPECT_TRUE(all(w, {"getshoe"}).empty());
    }
}

// Stands in for the hero on his way somewhere; `form` says which of the stand-ins it is.
class Traveller : public StandInFace {
public:
    int form = 0; // a StandIn
    static void describe(Describe<Traveller> d) {
        StandInFace::describe(d);
        d.field("form", &Traveller::form);
    }
    StandIn standin() const override { return StandIn(form); }
};

TEST(ShoeTravels, ItGoesAlongThroughPipesNoteBlocksAndFromBelowButNotThroughDoors) {
    static const std::shared_ptr<const Content> content = [] {
        auto r = std::make_shared<Registry>();
        register_game_kinds(*r);
        r->add<Traveller, StandInFace>("traveller");
        r->seal();
        return load_game_content(TULO_CONTENT_DIR, {}, r);
    }();
    struct Case {
        const char* name;
        StandIn form;
        Real speed;
        bool follows, shown;
        int depth;
    };
    const Case cases[] = {
        {"out of a pipe", StandIn::pipe, 0, true, true, ZeppuShoe::pipe_depth},
        {"between pipes, inside the walls", StandIn::pipe, ZeppuShoe::pipe_travel, true, false,
         ZeppuShoe::pipe_depth},
        {"off a warp note block", StandIn::noteblock, 0, true, true, ZeppuShoe::shoe_depth},
        {"jumping up from below", StandIn::jumpup, 0, true, true, ZeppuShoe::shoe_depth},
        {"through a door", StandIn::door, 0, false, true, ZeppuShoe::shoe_depth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto own = std::make_shared<Content>(*content);
        std::string path = (std::filesystem::temp_directory_path() /
                            ("tulo-shoe-travels-" + std::to_string(::getpid()) + ".toml"))
                               .string();
        std::ofstream(path) << floor_room(
            R"({ kind = "traveller", at = [300, 100], form = )" + std::to_string(int(c.form)) +
            ", hspeed = " + std::to_string(c.speed.value()) + " },\n");
        GameStart start;
        start.room = own->add_room_file(path);
        start.sets = {"dravo=2"};
        World w = new_game(own, start);
        std::filesystem::remove(path);
        auto& t = only<Traveller>(w);
        auto& shoe = only<ZeppuShoe>(w); // made by the level manager for him
        w.frame();
        if (c.follows) {
            EXPECT_EQ(shoe.x, t.x);
            EXPECT_EQ(shoe.y, t.y + ZeppuShoe::below_hero);
            EXPECT_FALSE(t.visible); // the shoe draws him sitting in it
        } else {
            EXPECT_EQ(shoe.x, 0);
            EXPECT_TRUE(t.visible);
        }
        EXPECT_EQ(shoe.visible, c.shown);
        EXPECT_EQ(shoe.depth, c.depth);
        EXPECT_EQ(globals(w).dravo, int(Mount::inshoe));
    }
}

TEST_F(Shoes, TheEmberSlipperThrowsFireBothWaysFromEachCrush) {
    for (const char* look : {"emberushoe", "zeppushoe"}) {
        SCOPED_TRACE(look);
        World w = in_shoe(look);
        Pelko& hero = only<Pelko>(w);
        Instance& acorn = w.make(w.kind({"mukko"}), 260, 176);
        hero.x = acorn.x + 8;
        hero.y = acorn.y - 48;
        hero.vspeed = 2;
        for (int f = 0; f < 30 && w.find(acorn.id); ++f) {
            acorn.hspeed = 0;
            frame(w);
        }
        ASSERT_FALSE(w.find(acorn.id));
        auto puffs = all(w, {"spinsmoke"});
        ASSERT_EQ(puffs.size(), 1u);
        auto fire = all(w, {"fireball"});
        if (std::string(look) != "emberushoe") {
            EXPECT_TRUE(fire.empty());
            continue;
        }
        ASSERT_EQ(fire.size(), 2u);
        std::vector<Real> speeds;
        for (Instance* ball : fire) {
            EXPECT_EQ(ball->x, puffs[0]->x + SpinSmoke::fire_x);
            EXPECT_EQ(ball->y, puffs[0]->y);
            speeds.push_back(ball->hspeed);
        }
        EXPECT_EQ(speeds, (std::vector<Real>{SpinSmoke::fire_speed, -SpinSmoke::fire_speed}));
    }
}

// The companion's flight from a hit is a kind of the companion's family, still to be
// written; the hero's hit makes it by name. Once it is registered, the hit can be tried.
TEST_F(Shoes, TheCompanionsRunawayIsStillToCome) {
    EXPECT_FALSE(make_registry()->find(Pelko::runaway_kind));
}

} // namespace
} // namespace tulo::testing
