#include "core/entity/items.h"
#include "core/entity/scripts.h"
#include "core/frame/persistent.h"
#include "core/game_fixture.h"
#include "core/level/card.h"
#include "core/state/saves.h"
#include "core/ui/menus.h"
#include "player/pelko.h"
#include "worldmap/mappelko.h"
#include "worldmap/nodes.h"

#include <algorithm>
#include <functional>

namespace tulo::testing {
namespace {

// A crossroads: a level node at (64, 64) with a wall above it, the road running through
// it from left to right (a wall at each end) and down to a square below.
constexpr const char* crossroads = R"(size = [128, 128]
legend = { "#" = "solid", "+" = "mappath" }
grid = '''
########
########
####+###
########
##+++++#
####+###
####+###
########
'''
place = [
  { kind = "levelpanel", id = 9001, at = [64, 64], levelworld = 1, levelnumb = 1, levelname = "Crossing" },
  { kind = "mappelko", at = [64, 64] },
]
)";
constexpr const char* node_key = "9001";

// A level of one screen: its manager, a floor and the hero.
constexpr const char* tiny_level = R"(size = [384, 216]
place = [ { kind = "levelmanager", at = [0, 0], leveltime = 300 },
          { kind = "solid", at = [0, 192], xscale = 24, yscale = 2 },
          { kind = "pelko", at = [100, 160] } ]
)";

// The real map's first two level nodes and its first save spot.
constexpr const char* first_node = "2001";
constexpr int first_x = 112, first_y = 288;
constexpr int second_x = 208;
constexpr int start_x = 48;
constexpr const char* saved_node = "2004"; // "Ready, eat, fire!", with a save spot on it
constexpr int saved_x = 304, saved_y = 224;

using Records = std::map<std::string, std::string>;

Records standing_at(int x, int y, Records more = {}) {
    for (auto [key, value] : {std::pair{"returnx", x}, std::pair{"returny", y},
                              std::pair{"mapx", x}, std::pair{"mapy", y}})
        more.emplace(key, std::to_string(value)); // what the caller gave stands
    return more;
}

struct Map : ::testing::Test {
    GameRooms rooms;
    RoomId blank = rooms.room("map_test_level", "size = [384, 216]\n");
    RoomId worldmap = rooms.content()->room("worldmap");
    std::vector<std::string> heard; // every sound started since the last clear

    void frame(World& w, const std::vector<KeyEvent>& events = {}) {
        w.frame(events);
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    void run(World& w, int n) {
        for (int i = 0; i < n; ++i) frame(w);
    }
    void tap(World& w, int code) {
        frame(w, {{code, true}});
        frame(w, {{code, false}});
    }
    bool heard_sound(const std::string& name) const {
        return std::find(heard.begin(), heard.end(), name) != heard.end();
    }
    static bool playing(const World& w, const char* sound) {
        return w.is_playing(w.content().sound(sound));
    }
    static MapPelko* walker(World& w) {
        auto all = w.all(w.kind_of<MapPelko>());
        return all.empty() ? nullptr : static_cast<MapPelko*>(all.front());
    }
    static PanelParent& node(World& w, std::int64_t id) {
        return static_cast<PanelParent&>(*w.find(Handle{id}));
    }
    static int menus(World& w) { return w.count(w.kind_of<SaveMenu>()); }

    // Runs until the room has faded out of the last one and its walker is awake.
    void until_awake(World& w) {
        auto awake = [&] { return only<Persistent>(w).mode == 0 && walker(w); };
        for (int i = 0; i < 2 * Persistent::fade_frames && !awake(); ++i) frame(w);
        ASSERT_TRUE(awake());
    }
    // Comes back to `map` from a room of play, with the map's record and the globals as
    // that room left them.
    World arrive(RoomId map, const Records& records = {},
                 const std::function<void(Globals&)>& left = {},
                 std::map<std::string, std::string> files = {}) {
        GameStart s;
        s.room = blank;
        s.files = std::move(files);
        World w = new_game(rooms.content(), s);
        globals(w).worldmap = records;
        if (left) left(globals(w));
        w.goto_room(map);
        frame(w);
        until_awake(w);
        heard.clear();
        return w;
    }
};

// --- walking --------------------------------------------------------------------------

TEST_F(Map, TheWalkerStepsThirtyTwoPixelsUnlessAWallOrAClosedSideStopsHim) {
    struct Case {
        const char* record; // of the node at (64, 64)
        int x, y, key;
        int to_x, to_y;
        const char* sound;
        const char* look;
    };
    const Case cases[] = {
        {"0000", 64, 64, key::right, 64, 64, "bump", "mappelko_big"},    // every side closed
        {"0000", 64, 64, key::left, 64, 64, "bump", "mappelko_big_esq"}, // turned all the same
        {"0010", 64, 64, key::right, 96, 64, "move", "mappelko_big"},    // its right side open
        {"0001", 64, 64, key::left, 32, 64, "move", "mappelko_big_esq"}, // its left side open
        {"1000", 64, 64, key::down, 64, 96, "move", "mappelko_big"},     // down, still facing right
        {"W", 64, 64, key::down, 64, 96, "move", "mappelko_big"},        // beaten: every side
        {"W", 64, 64, key::up, 64, 64, "bump", "mappelko_big"},          // but never a wall
        {"0000", 32, 64, key::up, 32, 64, "bump", "mappelko_big"},       // a wall off the node
        {"0000", 32, 64, key::left, 32, 64, "bump", "mappelko_big_esq"}, // faces the wall
        {"0000", 32, 64, key::right, 64, 64, "move", "mappelko_big"},    // onto the node
    };
    RoomId map = rooms.room("crossroads", crossroads);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " from " + std::to_string(c.x) + " key " +
                     std::to_string(c.key));
        World w = arrive(map, standing_at(c.x, c.y, {{node_key, c.record}}));
        MapPelko& p = *walker(w);
        tap(w, c.key);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), c.sound), 1);
        run(w, MapPelko::step_frames);
        EXPECT_EQ(std::pair(p.x, p.y), std::pair(Real(c.to_x), Real(c.to_y)));
        EXPECT_EQ(p.sprite, w.content().sprite(c.look));
        EXPECT_EQ(p.speed(), 0);
    }
}

TEST_F(Map, ArrivingOnAnUnbeatenNodeOpensTheWayBackAndTheMapKeepsIt) {
    RoomId map = rooms.room("crossroads", crossroads);
    World w = arrive(map, standing_at(64, 96));
    MapPelko& p = *walker(w);
    EXPECT_EQ(globals(w).worldmap[node_key], "0000"); // added at the node's first making
    tap(w, key::up);
    run(w, MapPelko::step_frames);
    EXPECT_EQ(p.y, 64);
    EXPECT_EQ(p.mytext, "CROSSING");
    tap(w, key::right); // still closed
    run(w, MapPelko::step_frames);
    EXPECT_EQ(p.x, 64);
    tap(w, key::down); // the way he came
    run(w, MapPelko::step_frames);
    EXPECT_EQ(p.y, 96);
    EXPECT_EQ(p.mytext, "");
    EXPECT_EQ(globals(w).worldmap[node_key], "0000"); // until the map is left
    w.goto_room(blank);
    frame(w);
    EXPECT_EQ(globals(w).worldmap[node_key], "1000");
}

// A record damaged on the disk with places that are no numbers: he stands where he is
// placed, and a walk-back leads there, rather than out to the sea's corner.
TEST_F(Map, APlaceThatIsNoNumberIsHisPlacedOne) {
    const Records cases[] = {
        {{"returnx", "112"}, {"returny", "288"}, {"mapx", "abc"}, {"mapy", "288"}},
        {{"returnx", "112"}, {"returny", "288"}, {"mapx", "112"}, {"mapy", "1e999"}},
        {{"returnx", "nan"}, {"returny", ""}, {"mapx", "112"}, {"mapy", "288 "}},
    };
    for (const Records& r : cases) {
        SCOPED_TRACE(r.at("mapx") + "," + r.at("mapy") + " back to " + r.at("returnx"));
        World w = arrive(worldmap, r);
        MapPelko& p = *walker(w);
        EXPECT_EQ(std::pair(p.x, p.y), std::pair(Real(start_x), Real(first_y)));
        EXPECT_TRUE(std::isfinite(p.returnx.value()) && std::isfinite(p.returny.value()));
        tap(w, key::right);
        run(w, MapPelko::step_frames);
        EXPECT_EQ(p.x, start_x + 32);
    }
}

// --- into a level and back ------------------------------------------------------------

TEST_F(Map, ANodeLeadsThroughTheCardIntoItsLevelAndAnswersHowItEnded) {
    RoomId level1 = rooms.room("level1", tiny_level);
    World w = arrive(worldmap); // the first visit of a game
    MapPelko* p = walker(w);
    EXPECT_EQ(std::pair(p->x, p->y), std::pair(Real(start_x), Real(first_y)));
    EXPECT_EQ(globals(w).worldmap["returnx"], std::to_string(start_x));
    tap(w, key::right);
    run(w, MapPelko::step_frames);
    tap(w, key::right);
    run(w, MapPelko::step_frames);
    ASSERT_EQ(std::pair(p->x, p->y), std::pair(Real(first_x), Real(first_y)));
    EXPECT_EQ(p->mytext, "THE BEGINNING");
    EXPECT_EQ(globals(w).gCurrentLevel, 1);

    // A death: back on the node, one life less, nothing to answer.
    heard.clear();
    tap(w, key::jump);
    EXPECT_TRUE(heard_sound("enterstage") && heard_sound("letsgo"));
    EXPECT_EQ(w.room(), level1);
    EXPECT_EQ(w.count(w.kind_of<PelkoStart>()), 1); // a fresh entry shows the card
    run(w, 200);
    EXPECT_EQ(w.count(w.kind_of<PelkoStart>()), 0);
    only<Pelko>(w).hurt(); // small: he dies
    for (int i = 0; i < 400 && w.room() != worldmap; ++i) frame(w);
    ASSERT_EQ(w.room(), worldmap);
    EXPECT_EQ(globals(w).lives, 4);
    until_awake(w);
    p = walker(w);
    EXPECT_EQ(std::pair(p->x, p->y), std::pair(Real(first_x), Real(first_y)));
    EXPECT_EQ(p->ready, 0);
    EXPECT_EQ(globals(w).died, 0);
    EXPECT_EQ(globals(w).worldmap[first_node], "0001"); // came in from the left
    frame(w);
    EXPECT_TRUE(playing(w, "mapmusic"));

    // A clear: 30 frames on the node is won, 60 more and he is free.
    tap(w, key::jump);
    run(w, 200);
    ASSERT_EQ(w.room(), level1);
    globals(w).clear = int(Clear::cleared);
    return_(w);
    frame(w);
    until_awake(w);
    p = walker(w);
    EXPECT_EQ(p->ready, int(WalkerReady::busy));
    tap(w, key::right); // held meanwhile
    run(w, MapPelko::event_delay - 3);
    EXPECT_EQ(node(w, 2001).beaten, 0);
    frame(w);
    EXPECT_EQ(node(w, 2001).beaten, 1);
    EXPECT_EQ(globals(w).worldmap[first_node], "W");
    EXPECT_TRUE(heard_sound("inventory"));
    run(w, MapPelko::event_hold - 1);
    EXPECT_EQ(p->ready, int(WalkerReady::busy));
    frame(w);
    EXPECT_EQ(p->ready, int(WalkerReady::idle));
    EXPECT_EQ(globals(w).clear, 0);
    EXPECT_EQ(std::pair(p->x, p->y), std::pair(Real(first_x), Real(first_y)));
    EXPECT_EQ(globals(w).worldmap["returnx"], std::to_string(first_x));
    EXPECT_EQ(menus(w), 0); // no save spot here

    // Won, the node lets him go on; the next level is not made yet, so its node is
    // passed, named, but not entered.
    for (int i = 0; i < 3; ++i) {
        tap(w, key::right);
        run(w, MapPelko::step_frames);
    }
    EXPECT_EQ(p->x, second_x);
    EXPECT_EQ(p->mytext, "A GOOD FRIEND");
    heard.clear();
    tap(w, key::jump);
    run(w, 5);
    EXPECT_EQ(w.room(), worldmap);
    EXPECT_FALSE(heard_sound("letsgo"));
}

TEST_F(Map, ANodeTakesOverTheCheckpointOfALevelLeftUnwon) {
    rooms.room("level1", tiny_level);
    RoomId part2 = rooms.room("level1_part2", tiny_level);
    World w = arrive(worldmap, standing_at(first_x, first_y), [&](Globals& g) {
        g.checkpoint = 777;
        g.checkpointroom = part2.index;
    });
    frame(w);
    EXPECT_EQ(node(w, 2001).cpoint, 777);
    EXPECT_EQ(globals(w).checkpoint, noinstance_id);
    tap(w, key::jump);
    EXPECT_EQ(w.room(), part2);
    EXPECT_EQ(globals(w).checkpoint, 777);
}

TEST_F(Map, ALostMapBattleWalksHimBackWithoutAnySaveMenu) {
    auto lost = [](Globals& g) {
        g.died = 1;
        g.mapBattle = 1;
    };
    // Back to the start square, 64 px at 1 px a frame; the menu key does nothing meanwhile.
    World w = arrive(worldmap, standing_at(first_x, first_y, {{"returnx", "48"}}), lost);
    MapPelko* p = walker(w);
    EXPECT_EQ(p->ready, int(WalkerReady::walkingback));
    EXPECT_EQ(globals(w).mapBattle, 0);
    frame(w);
    EXPECT_TRUE(playing(w, "spin"));
    tap(w, key::menu);
    EXPECT_EQ(menus(w), 0);
    int walked = 3; // the frame he woke in, and the three since
    for (; walked < 100 && p->ready == int(WalkerReady::walkingback); ++walked) {
        frame(w);
        ASSERT_GE(p->x, start_x); // stopped on the point, never past it
    }
    EXPECT_EQ(walked, first_x - start_x); // tested before he moves: no frame more
    EXPECT_EQ(p->ready, int(WalkerReady::busy));
    EXPECT_EQ(std::pair(p->x, p->y), std::pair(Real(start_x), Real(first_y)));
    EXPECT_FALSE(playing(w, "spin"));
    run(w, MapPelko::event_hold + 1);
    EXPECT_EQ(p->ready, int(WalkerReady::idle));
    EXPECT_EQ(std::pair(p->x, p->y), std::pair(Real(start_x), Real(first_y)));
    EXPECT_EQ(globals(w).worldmap["mapx"], std::to_string(start_x));

    // Already home: done on arrival, and no save menu on a save spot either.
    w = arrive(worldmap, standing_at(saved_x, saved_y), lost);
    p = walker(w);
    EXPECT_EQ(p->ready, int(WalkerReady::busy));
    run(w, MapPelko::event_hold + 1);
    EXPECT_EQ(p->ready, int(WalkerReady::idle));
    EXPECT_EQ(menus(w), 0);
}

// --- the map box ----------------------------------------------------------------------

TEST_F(Map, TheBigCoinRecordOfTheNodeIsReadWithEveryTokenInItsPlace) {
    std::map<std::string, std::string> files{
        {"tulo_world_V1.ini", "[Levels]\n1-1=true||true\n1-3=false|true|false\n"}};
    World w = arrive(worldmap, standing_at(first_x, first_y, {{first_node, "W"}}), {}, files);
    frame(w);
    Globals& g = globals(w);
    EXPECT_EQ(walker(w)->drawBigCoins, 1);
    EXPECT_EQ(g.gLevelInfo, (std::vector<std::string>{"true", "", "true"}));
    EXPECT_EQ(std::tuple(g.gBigCoin1, g.gBigCoin2, g.gBigCoin3), std::tuple(1, 0, 1));
    tap(w, key::right);
    EXPECT_EQ(walker(w)->drawBigCoins, 0); // under way
    EXPECT_EQ(g.gCurrentLevel, 0);
    run(w, MapPelko::step_frames);
    for (int i = 0; i < 2; ++i) {
        tap(w, key::right);
        run(w, MapPelko::step_frames);
    }
    // No record for this level: nothing taken.
    EXPECT_EQ(g.gCurrentLevel, 2);
    EXPECT_EQ(std::tuple(g.gBigCoin1, g.gBigCoin2, g.gBigCoin3), std::tuple(0, 0, 0));
    EXPECT_TRUE(w.changed_files().empty()); // read, never written
}

TEST_F(Map, TheItemBoxSwapsTheFormForAStoredItem) {
    using namespace item;
    struct Case {
        int form, reserve;
        std::vector<int> stored;
        std::vector<int> keys; // after the item key that opens the box
        int moves;             // of the choice, each with the move sound
        int form_after, reserve_after;
        std::vector<int> stored_after;
        const char* sound;
    };
    const Case cases[] = {
        // Small: the slot goes, the later items close up, the freed last slot is empty.
        {nothing,
         nothing,
         {fireflower, leaf, iceflower},
         {key::right},
         1,
         leaf,
         nothing,
         {fireflower, iceflower},
         "gotcha"},
        // Big or suited: the old form takes the slot.
        {mushroom,
         nothing,
         {fireflower, leaf},
         {key::right},
         1,
         leaf,
         nothing,
         {fireflower, mushroom},
         "gotcha"},
        // The reserve swaps with the form; small leaves it empty.
        {fireflower, mushroom, {leaf}, {key::right}, 1, mushroom, fireflower, {leaf}, "jwin"},
        {nothing, leaf, {}, {}, 0, leaf, nothing, {}, "gotcha"},
        // Right from the last item with no reserve goes nowhere; left comes back.
        {nothing,
         nothing,
         {fireflower, leaf},
         {key::right, key::right, key::left},
         2,
         fireflower,
         nothing,
         {leaf},
         "gotcha"},
    };
    RoomId map = rooms.room("crossroads", crossroads);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.form) + " with " + std::to_string(c.stored.size()));
        World w = arrive(map, standing_at(64, 96), [&](Globals& g) {
            g.powerup = c.form;
            g.reserveitem = c.reserve;
            g.inventory[0] = int(c.stored.size());
            for (std::size_t i = 0; i < c.stored.size(); ++i) g.inventory[i + 1] = c.stored[i];
        });
        MapPelko& p = *walker(w);
        tap(w, key::item);
        EXPECT_EQ(p.inventory, 1);
        EXPECT_EQ(p.boxselection, c.stored.empty() ? MapPelko::reserve_slot : 1);
        heard.clear();
        for (int k : c.keys) tap(w, k);
        EXPECT_EQ(int(std::count(heard.begin(), heard.end(), "move")), c.moves);
        tap(w, key::up); // the walker stays put while the box is open
        EXPECT_EQ(p.speed(), 0);
        tap(w, key::jump);
        Globals& g = globals(w);
        EXPECT_EQ(g.powerup, c.form_after);
        EXPECT_EQ(g.reserveitem, c.reserve_after);
        std::array<int, 16> want{};
        want[0] = int(c.stored_after.size());
        for (std::size_t i = 0; i < c.stored_after.size(); ++i) want[i + 1] = c.stored_after[i];
        EXPECT_EQ(g.inventory, want);
        EXPECT_TRUE(heard_sound("retrieve") && heard_sound(c.sound));
        EXPECT_EQ(std::pair(p.inventory, p.ready), std::pair(0, 0));
    }
}

TEST_F(Map, TheHomeButtonKeepsToTheViewsCornerAndQuitsToTheTitle) {
    World w = arrive(worldmap, standing_at(first_x, first_y), [](Globals& g) { g.lives = 9; });
    frame(w);
    ASSERT_GT(w.view().y, 0); // the map is scrolled
    Instance& home = *w.all(w.kind(KindName{"btn_home_map"})).front();
    EXPECT_EQ(std::pair(home.x - w.view().x, home.y - w.view().y),
              std::pair(home.startx, home.starty));
    int x = rnd(home.startx), y = rnd(home.starty);
    w.set_touch(0, true, 2 * x, 2 * y);
    frame(w);
    w.set_touch(0, false, 2 * x, 2 * y);
    frame(w);
    EXPECT_EQ(w.room(), rooms.content()->room("title"));
    EXPECT_EQ(globals(w).lives, 5);
}

// --- the save menu --------------------------------------------------------------------

TEST_F(Map, AWonLevelOnASaveSpotEndsInTheSaveMenu) {
    World w = arrive(worldmap, standing_at(saved_x, saved_y),
                     [](Globals& g) { g.clear = int(Clear::cleared); });
    run(w, MapPelko::event_delay + MapPelko::event_hold);
    EXPECT_EQ(globals(w).worldmap[saved_node], "W");
    ASSERT_EQ(menus(w), 1);
    EXPECT_TRUE(heard_sound("message") && heard_sound("hoohoo"));
    run(w, 3); // the map's tune has started under the menu without silencing it
    EXPECT_TRUE(playing(w, "message") && playing(w, "hoohoo") && playing(w, "mapmusic"));
    MapPelko& p = *walker(w);
    EXPECT_EQ(p.ready, int(WalkerReady::busy)); // held
    tap(w, key::up);                            // no wrap
    EXPECT_EQ(only<SaveMenu>(w).menu_choice, 0);
    heard.clear();
    tap(w, key::jump); // save and continue
    EXPECT_EQ(menus(w), 0);
    EXPECT_TRUE(heard_sound("whistle"));
    EXPECT_EQ(p.ready, int(WalkerReady::idle));
    ASSERT_NE(w.read_file("SaveA.sav"), nullptr);
    EXPECT_EQ(*w.read_file("SaveA.sav"), slot_text(globals(w)));
    EXPECT_EQ(w.room(), worldmap);
}

TEST_F(Map, TheMenuKeyOpensTheSaveMenuOnlyWhileTheWalkerStandsReady) {
    World w = arrive(worldmap, standing_at(first_x, first_y, {{first_node, "W"}}),
                     [](Globals& g) { g.clear = int(Clear::cleared); });
    tap(w, key::menu); // the won level is still to be answered
    EXPECT_EQ(menus(w), 0);
    run(w, MapPelko::event_delay + MapPelko::event_hold);
    ASSERT_EQ(walker(w)->ready, int(WalkerReady::idle));
    EXPECT_EQ(menus(w), 0); // no save spot on this node
    tap(w, key::right);
    tap(w, key::menu); // under way
    EXPECT_EQ(menus(w), 0);
    run(w, MapPelko::step_frames);
    tap(w, key::item);
    tap(w, key::menu); // the item box is open
    EXPECT_EQ(menus(w), 0);
    tap(w, key::item);
    tap(w, key::menu);
    EXPECT_EQ(menus(w), 1);
    tap(w, key::menu); // one at a time
    EXPECT_EQ(menus(w), 1);
}

TEST_F(Map, TheSaveMenusEntriesByKeyAndByPointer) {
    struct Case {
        int downs;
        bool by_pointer;
        bool saved, to_title;
    };
    const Case cases[] = {
        {0, false, true, false},  {1, false, true, true},
        {2, false, false, false}, {5, false, false, false}, // down stops at the last entry
        {0, true, false, false},                            // a tap let go on the last entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.downs) + (c.by_pointer ? " by pointer" : ""));
        World w = arrive(worldmap, standing_at(first_x, first_y), [](Globals& g) {
            g.lives = 7;
            g.score = 1234;
        });
        tap(w, key::menu);
        ASSERT_EQ(menus(w), 1);
        for (int i = 0; i < c.downs; ++i) tap(w, key::down);
        heard.clear();
        if (c.by_pointer) {
            int x = SaveMenu::centre_x, y = SaveMenu::centre_y + 16; // the third entry's band
            w.set_touch(0, true, 2 * x, 2 * y);
            frame(w);
            w.set_touch(0, false, 2 * x, 2 * y);
            frame(w);
        } else {
            tap(w, key::jump);
        }
        EXPECT_EQ(menus(w), 0);
        EXPECT_EQ(w.read_file("SaveA.sav") != nullptr, c.saved);
        EXPECT_TRUE(heard_sound(c.saved ? "whistle" : "correct"));
        frame(w);
        if (c.to_title) {
            EXPECT_EQ(w.room(), rooms.content()->room("title"));
            EXPECT_EQ(globals(w).lives, 5); // a new game's, until a file is chosen
        } else {
            EXPECT_EQ(w.room(), worldmap);
            EXPECT_EQ(walker(w)->ready, int(WalkerReady::idle));
        }
    }
}

TEST_F(Map, SavedAndQuitTheFileComesBackExactlyAsSaved) {
    World w = arrive(worldmap, standing_at(saved_x, saved_y, {{first_node, "W"}}), [](Globals& g) {
        g.clear = int(Clear::cleared);
        g.lives = 3;
        g.score = 45670;
        g.powerup = item::fireflower;
        g.inventory = {2, item::leaf, item::mushroom};
    });
    run(w, MapPelko::event_delay + MapPelko::event_hold);
    ASSERT_EQ(menus(w), 1);
    tap(w, key::down);
    tap(w, key::jump); // save and quit
    std::string saved = *w.read_file("SaveA.sav");
    RoomId title = rooms.content()->room("title");
    EXPECT_EQ(w.room(), title);

    // The game started again on the save folder it left: the title, File A.
    GameStart again;
    again.room = title;
    again.files = w.files();
    w = new_game(rooms.content(), again);
    run(w, 2);
    tap(w, key::jump);
    EXPECT_EQ(slot_text(globals(w)), saved);
    frame(w);
    until_awake(w);
    MapPelko& p = *walker(w);
    EXPECT_EQ(std::pair(p.x, p.y), std::pair(Real(saved_x), Real(saved_y)));
    EXPECT_EQ(node(w, 2004).beaten, 1);
    EXPECT_EQ(node(w, 2001).beaten, 1);
    EXPECT_EQ(std::tuple(globals(w).lives, globals(w).score), std::tuple(3, 45670));
}

// Saved on the menu key in the middle of the road, the game comes back where he stood,
// with the way he came in by still open.
TEST_F(Map, ASaveOnTheMenuKeyKeepsHisSquareAndTheWaysHeOpened) {
    World w = arrive(worldmap); // the first visit: no place kept yet
    for (int i = 0; i < 2; ++i) {
        tap(w, key::right);
        run(w, MapPelko::step_frames);
    }
    ASSERT_EQ(walker(w)->x, first_x);
    tap(w, key::menu);
    ASSERT_EQ(menus(w), 1);
    tap(w, key::down);
    tap(w, key::jump); // save and quit

    GameStart again;
    again.room = rooms.content()->room("title");
    again.files = w.files();
    w = new_game(rooms.content(), again);
    run(w, 2);
    tap(w, key::jump);
    frame(w);
    until_awake(w);
    MapPelko& p = *walker(w);
    EXPECT_EQ(std::pair(p.x, p.y), std::pair(Real(first_x), Real(first_y)));
    EXPECT_EQ(globals(w).worldmap[first_node], "0001");
    tap(w, key::left); // the way back is open
    run(w, MapPelko::step_frames);
    EXPECT_EQ(p.x, first_x - 32);
}

} // namespace
} // namespace tulo::testing
