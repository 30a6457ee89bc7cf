#include "core/effects/effects.h"
#include "core/entity/shot.h"
#include "core/entity/terrain.h"
#include "core/game_fixture.h"
#include "core/level/levelmanager.h"
#include "core/state/progress.h"
#include "elements/blocks/bricks.h"
#include "elements/collectables/coins.h"
#include "player/goal.h"
#include "player/pelko.h"

#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <set>

namespace tulo::testing {
namespace {

// A level with a floor at y = 192 and whatever the test places; a hero at y = 160
// stands on the floor.
std::string level(const std::string& places) {
    return R"(size = [1280, 216]
place = [ { kind = "levelmanager", at = [0, 0], leveltime = 300, levelmusic = 2 },
          { kind = "solid", at = [0, 192], xscale = 80, yscale = 2 },
)" + places +
           "]\n";
}

struct Collectables : ::testing::Test {
    GameRooms rooms;
    int made = 0;
    std::vector<std::string> heard;

    World play(const std::string& places, std::vector<std::string> sets = {},
               std::map<std::string, std::string> files = {}) {
        GameStart s;
        s.room = next_room(places);
        s.sets = std::move(sets);
        s.files = std::move(files);
        heard.clear();
        return new_game(rooms.content(), s);
    }
    RoomId next_room(const std::string& places) {
        return rooms.room("collect_room_" + std::to_string(made++), level(places));
    }
    void frame(World& w) {
        w.frame();
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    void frames(World& w, int n) {
        for (int i = 0; i < n; ++i) frame(w);
    }
    int heard_count(const std::string& name) const {
        return int(std::count(heard.begin(), heard.end(), name));
    }
    static int count(World& w, const char* kind) { return w.count(w.kind(KindName{kind})); }
};

TEST_F(Collectables, WhatEachThingGivesTheHeroWhoTouchesIt) {
    struct Case {
        const char* name;
        const char* place;
        int coins, score, lives, big_coin;
        std::vector<const char*> sounds;
        bool gone;
    };
    const Case cases[] = {
        {"a coin", R"({ kind = "coin", at = [96, 168] })", 1, 100, 5, 0, {"coin"}, true},
        {"the three-life moon", R"({ kind = "3upmoon", at = [96, 168] })", 0, 0, 8, 0, {}, true},
        {"big coin 2",
         R"({ kind = "acecoin", at = [96, 160], number = 2 })",
         0,
         2000,
         5,
         2,
         {"acecoin", "hoohoo"},
         false},
        {"a silver coin, with no switch running",
         R"({ kind = "pcoin", at = [96, 168] })",
         0,
         0,
         5,
         0,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = play(std::string(c.place) + R"(,
                       { kind = "pelko", at = [104, 160] },)");
        frames(w, 10);
        const Globals& g = globals(w);
        EXPECT_EQ(g.coins, c.coins);
        EXPECT_EQ(g.score, c.score);
        EXPECT_EQ(g.lives, c.lives);
        EXPECT_EQ(g.gBigCoin1, 0);
        EXPECT_EQ(g.gBigCoin2, c.big_coin == 2 ? 1 : 0);
        for (const char* s : c.sounds) EXPECT_EQ(heard_count(s), 1) << s;
        int left = count(w, "coin") + count(w, "3upmoon") + count(w, "acecoin") + count(w, "pcoin");
        EXPECT_EQ(left == 0, c.gone);
    }
}

TEST_F(Collectables, ACoinOnAStruckCrateIsCountedOnceAndScoredWhenItFallsBack) {
    World w = play(R"({ kind = "brick", at = [96, 112] },
                   { kind = "coin", at = [96, 96] },
                   { kind = "pelko", at = [104, 160] },)");
    frames(w, 3);
    w.frame({{key::jump, true}});
    int knocked = -1, scored = -1;
    for (int f = 0; f < 120 && scored < 0; ++f) {
        frame(w);
        if (knocked < 0 && count(w, "veggiecoin") == 1) {
            knocked = f;
            EXPECT_EQ(globals(w).coins, 1);
            EXPECT_EQ(globals(w).score, 0);
        }
        if (globals(w).score > 0) scored = f;
    }
    ASSERT_GE(knocked, 0);
    ASSERT_GT(scored, knocked);
    EXPECT_EQ(globals(w).score, 100);
    EXPECT_EQ(globals(w).coins, 1);
    EXPECT_EQ(count(w, "coin") + count(w, "veggiecoin"), 0);
    EXPECT_EQ(heard_count("coin"), 1);
}

TEST_F(Collectables, SilverCoinsAreThereOnlyWhileASwitchRunsAndTakenOnesStayTaken) {
    World w = play(R"({ kind = "pcoin", at = [96, 168] },
                   { kind = "pcoin", at = [300, 168] },
                   { kind = "pelko", at = [104, 160] },)");
    frames(w, 5);
    EXPECT_EQ(globals(w).coins, 0);
    auto& manager = only<LevelManager>(w);
    manager.switchstart();
    manager.arm(LevelManager::switchend, 20);
    frames(w, 2);
    EXPECT_EQ(globals(w).coins, 1);
    frames(w, 30);
    ASSERT_EQ(manager.switchon, 0);
    auto left = w.all(w.kind_of<PCoin>());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->x, 300);
    EXPECT_FALSE(left[0]->visible);
}

TEST_F(Collectables, AVegetablesCoinCannotBeTakenWhileItStillFliesUp) {
    World w = play(R"({ kind = "pelko", at = [104, 160] },)");
    frames(w, 3);
    w.make<MultiVeggieCoin>(96, 168);
    int taken = -1;
    for (int f = 0; f < 120 && taken < 0; ++f) {
        Real rising = only<MultiVeggieCoin>(w).vspeed;
        frame(w);
        if (globals(w).coins == 1) {
            taken = f;
            EXPECT_GE(rising, 0);
        }
    }
    EXPECT_GT(taken, 0);
}

TEST_F(Collectables, ABubbleDriftsTowardWhereTheHeroWasAndBurstsIntoACoin) {
    World w = play(R"({ kind = "bubble_coin", at = [200, 40] },
                   { kind = "pelko", at = [104, 160] },)");
    auto& bubble = only<BubbleCoin>(w);
    frames(w, 4);
    ASSERT_EQ(bubble.speed(), BubbleCoin::drift);
    Real aimed = bubble.direction();
    EXPECT_NEAR(aimed.value(), point_direction(200, 40, 104, 160).value(), 1);
    // The hero runs off (the view stays): the bubble keeps its line.
    only<Pelko>(w).x = 30;
    frames(w, 40);
    EXPECT_EQ(bubble.direction(), aimed);
    Handle id = bubble.id;
    Real last_x = bubble.x, last_y = bubble.y;
    for (int f = 0; f < 600 && w.find(id); ++f) {
        last_x = bubble.x;
        last_y = bubble.y;
        frame(w);
    }
    ASSERT_FALSE(w.find(id)) << "it burst on the floor";
    EXPECT_EQ(heard_count("pop"), 1);
    auto coins = w.all(w.kind_of<Coin>());
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_NEAR(coins[0]->x.value(), (last_x + 8).value(), 1);
    EXPECT_NEAR(coins[0]->y.value(), (last_y + 8).value(), 1);
}

TEST_F(Collectables, ABubbledItemComesOutWhenTheHeroBurstsIt) {
    World w = play(R"({ kind = "bubble_item", at = [90, 160], item = -19 },
                   { kind = "pelko", at = [104, 160] },)");
    auto& bubble = only<BubbleItem>(w);
    EXPECT_EQ(bubble.itemsprite, w.content().sprite("3upmoon"));
    frames(w, 3);
    EXPECT_EQ(count(w, "bubble_item"), 0);
    EXPECT_EQ(heard_count("pop"), 1);
    frames(w, 3);
    EXPECT_EQ(globals(w).lives, 8); // the moon came out on him
}

// Fire passing beside a block of ice melts it, without touching it.
TEST_F(Collectables, FireMeltsTheIceItPassesCloseBy) {
    // The fire's box grown by 6 px to either side and 4 px up and down meets the ice's.
    struct Case {
        const char* ice;
        int dx, dy; // the fire's box from the ice's, both 16 px
        bool melts;
        const char* left; // what it let out
    };
    const Case cases[] = {
        {"icecoin", 16 + 5, 0, true, "coin"},     {"icecoin", 16 + 6, 0, false, nullptr},
        {"icecoin", 0, -16 - 3, true, "coin"},    {"icecoin", 0, -16 - 4, false, nullptr},
        {"ice_small", -16 - 5, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ice) + " " + std::to_string(c.dx) + "," + std::to_string(c.dy));
        World w = play(std::string(R"({ kind = ")") + c.ice + R"(", at = [200, 176] },
                       { kind = "coin", at = [500, 100] },
                       { kind = "pelko", at = [104, 160] },)");
        frames(w, 2);
        // Any box will do for the fire; the shots call this as they fly.
        Instance& fire = w.make<BlockBumper>(200 + c.dx, 176 + c.dy);
        melt_ice_near(w, fire);
        EXPECT_EQ(count(w, c.ice), c.melts ? 0 : 1);
        EXPECT_EQ(count(w, "smoke"), c.melts ? 1 : 0);
        EXPECT_EQ(w.count(w.kind_of<Slippery>()), c.melts ? 0 : 1); // its ice top goes with it
        Instance* out = w.at_point(208, 184, {w.kind_of<Coin>()});
        EXPECT_EQ(out != nullptr, c.left != nullptr);
        if (out) {
            EXPECT_EQ(out->frame, w.all(w.kind_of<Coin>()).front()->frame); // in step
        }
    }
}

// The big coins of a level are remembered from room to room by the globals, and the goal
// writes them into the progress file.
TEST_F(Collectables, BigCoinsAreRememberedAcrossTheRoomsOfALevelAndRecordedAtTheGoal) {
    World w = play(R"({ kind = "acecoin", at = [96, 160], number = 1 },
                   { kind = "pelko", at = [104, 160] },)",
                   {"gCurrentWorld=1", "gCurrentLevel=4"},
                   {{progress_file, "[Levels]\n1-4=false|false|false\n"}});
    frames(w, 10);
    ASSERT_EQ(globals(w).gBigCoin1, 1);
    RoomId next = next_room(R"({ kind = "acecoin", at = [300, 160], number = 1 },
                   { kind = "acecoin", at = [96, 160], number = 3 },
                   { kind = "flagpole", at = [600, 32] },
                   { kind = "pelko", at = [104, 160] },)");
    w.goto_room(next);
    int score = globals(w).score;
    frames(w, 80); // the fade in, and the big coins' first look at the globals
    ASSERT_EQ(w.room(), next);
    EXPECT_EQ(globals(w).gBigCoin3, 1);
    EXPECT_EQ(globals(w).score, score + 2000);
    AceCoin* first = nullptr;
    for (Instance* i : w.all(w.kind_of<AceCoin>()))
        if (static_cast<AceCoin*>(i)->number == 1) first = static_cast<AceCoin*>(i);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame, AceCoin::taken_frame); // shown taken before the hero comes
    Pelko& hero = only<Pelko>(w);
    hero.x = 308;
    frames(w, 5);
    EXPECT_EQ(globals(w).score, score + 2000); // nothing for it a second time
    static_cast<FlagPole*>(w.all(w.kind(KindName{"flagpole"})).front())->grabbed(hero);
    static_cast<GoalPelko*>(w.all(w.kind_of<GoalPelko>()).front())->on_saverecord();
    CSimpleIniA ini;
    ASSERT_GE(ini.LoadData(*w.read_file(progress_file)), 0);
    EXPECT_STREQ(ini.GetValue("Levels", "1-4", ""), "true|false|true");
}

TEST_F(Collectables, EveryKindTheCollectablesMeetByNameExistsOrIsStillToCome) {
    const std::set<std::string_view> to_come = {"muncher"};
    auto registry = make_registry();
    for (std::string_view kind : collectable_partners())
        EXPECT_TRUE(registry->find(kind) || to_come.count(kind)) << kind;
}

} // namespace
} // namespace tulo::testing
