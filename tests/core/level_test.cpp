#include "core/entity/hero.h"
#include "core/entity/items.h"
#include "core/level/card.h"
#include "core/level/levelmanager.h"
#include "core/level/score.h"
#include "game_fixture.h"
#include "player/deadpelko.h"
#include "player/pelko.h"
#include "runtime/canvas.h"

#include <set>

namespace tulo::testing {
namespace {

// A level of 14 screens with its manager, the hero standing at x = 100.
std::string level(const std::string& manager_settings = "", const std::string& extra = "") {
    return R"(size = [5376, 216]
place = [ { kind = "levelmanager", at = [0, 0])" +
           manager_settings + R"( },
          { kind = "solid", at = [0, 192], xscale = 336, yscale = 2 },
          { kind = "pelko", at = [100, 160] },
)" + extra +
           "]\n";
}

struct Level : ::testing::Test {
    GameRooms rooms;
    World play(const std::string& toml, std::vector<std::string> sets = {}) {
        return rooms.start(rooms.room("level_room", toml), std::move(sets));
    }
    static std::vector<std::string> sounds(const World& w) {
        std::vector<std::string> names;
        for (SoundId s : w.started_sounds()) names.push_back(w.content().get(s)->name);
        return names;
    }
    static bool played(const World& w, const std::string& name) {
        auto s = sounds(w);
        return std::find(s.begin(), s.end(), name) != s.end();
    }
};

TEST_F(Level, TheCameraFollowsTheHeroAndKeepsHimFivePixelsInside) {
    World w = play(level());
    Pelko& p = only<Pelko>(w);
    frames(w, 5);
    w.frame({{key::right, true}, {key::action, true}});
    frames(w, 300);
    EXPECT_GT(w.view().x, 0);
    EXPECT_EQ(only<LevelManager>(w).x, round(p.x));
    EXPECT_EQ(only<LevelManager>(w).y, round(p.y + 16));
    // Pushed to the left edge, he stops at viewx + 5 with no leftward speed (the view
    // of that moment: it follows afterwards).
    int viewx = w.view().x;
    p.x = viewx + 2;
    p.hspeed = -1;
    w.frame({{key::right, false}});
    EXPECT_EQ(p.x, viewx + 5);
    EXPECT_GE(p.hspeed, 0);
}

TEST_F(Level, TheFirstThreeFramesDoNotClamp) {
    World w = play(level());
    Pelko& p = only<Pelko>(w);
    p.x = 1;
    w.frame();
    EXPECT_LT(p.x, 5);
    frames(w, 3);
    EXPECT_EQ(p.x, 5);
}

TEST_F(Level, TheClockHurriesAtAHundredAndKillsOneFrameAfterZero) {
    World w = play(level(", leveltime = 102"));
    EXPECT_EQ(globals(w).timer, 102);
    int hurry = 0, death = 0;
    for (int f = 1; f <= 60 * 110 && !death; ++f) {
        w.frame();
        if (played(w, "hurryup")) hurry = f;
        if (w.count(w.kind_of<DeadPelko>()) > 0) death = f;
    }
    EXPECT_EQ(hurry, 60 + 60); // 60 frames after the clock shows 101
    EXPECT_EQ(globals(w).timer, 0);
    EXPECT_EQ(death, 60 * 102 + 1);
    // A clock that starts at 101 or below never ticks onto the mark: no warning, and
    // the tune is never broken off for one.
    for (int start : {101, 60}) {
        SCOPED_TRACE(start);
        std::string clock = std::to_string(start);
        World v = rooms.start(rooms.room("level_room_" + clock,
                                         level(", leveltime = " + clock + ", levelmusic = 2")));
        bool warned = false, broken_off = false;
        for (int f = 1; f <= 300; ++f) {
            v.frame();
            warned = warned || played(v, "hurryup");
            broken_off = broken_off || (f >= 2 && !v.is_playing(v.content().music(2)));
        }
        EXPECT_FALSE(warned);
        EXPECT_FALSE(broken_off);
    }
}

TEST_F(Level, ATimeOverIsNotLostInTheLastSecondOrAtZero) {
    // Entered with the clock at 1 in a level under way: it ticks to 0 and the hero dies.
    World w = play(level(", leveltime = 300"), {"timer=1", "pelkostart=1"});
    int death = 0;
    for (int f = 1; f <= 200 && !death; ++f) {
        w.frame();
        if (w.count(w.kind_of<DeadPelko>()) > 0) death = f;
    }
    EXPECT_EQ(death, 61);
    // The clock runs out in the frame the room changes: the next room kills at once,
    // whether it has a clock of its own (which would start afresh) or none (which would
    // leave him playing on at 000).
    for (const char* clock : {", leveltime = 300", ""}) {
        SCOPED_TRACE(clock);
        RoomId next =
            rooms.room("level_room_next" + std::string(clock[0] ? "" : "_bare"), level(clock));
        World v = play(level(", leveltime = 300"), {"timer=1", "pelkostart=1"});
        frames(v, 59);
        v.goto_room(next);
        v.frame();
        ASSERT_EQ(v.room(), next);
        // The room waits out the fade-in, frozen; then the death comes at once.
        int died_at = 0;
        for (int f = 1; f <= 60 && !died_at; ++f) {
            v.frame();
            if (v.count(v.kind_of<DeadPelko>()) > 0) died_at = f;
        }
        EXPECT_EQ(globals(v).timer, 0);
        EXPECT_EQ(died_at, 31);
    }
    // A room entered with the clock at 0 that did not run out (a bonus room from the map)
    // starts the clock from the room instead, as a fresh entry does.
    for (const char* fresh : {"pelkostart=0", "pelkostart=1"}) {
        World u = play(level(", leveltime = 300"), {"timer=0", fresh});
        EXPECT_EQ(globals(u).timer, 300) << fresh;
    }
}

TEST_F(Level, TheDeathCostsALifeAndLeavesAfter200Frames) {
    World w = play(level(), {"lives=3", "powerup=1"});
    frames(w, 3);
    only<Pelko>(w).die();
    EXPECT_EQ(globals(w).lives, 2);
    EXPECT_EQ(globals(w).powerup, 0);
    EXPECT_EQ(globals(w).died, 1);
    frames(w, 199);
    EXPECT_FALSE(w.requested_room().has_value() || w.missing_room().has_value());
    w.frame();
    EXPECT_EQ(w.room(), w.content().room("worldmap"));
}

TEST_F(Level, FallingOutOfTheRoomDiesWithTheBigPose) {
    World w = play(level(), {"powerup=1"});
    frames(w, 3);
    only<Pelko>(w).y = 300;
    w.frame();
    ASSERT_EQ(w.count(w.kind_of<DeadPelko>()), 1);
    EXPECT_EQ(only<DeadPelko>(w).sprite, poses(w).dead_big);
    EXPECT_EQ(only<DeadPelko>(w).y, 216 - 32);
}

TEST_F(Level, TheStompChainClimbsThenGivesLives) {
    World w = play(level());
    Pelko& p = only<Pelko>(w);
    frames(w, 10); // landed: the chain starts from nothing
    std::vector<int> gains;
    std::vector<std::string> kicks;
    for (int i = 0; i < 9; ++i) {
        int before = globals(w).score, lives = globals(w).lives;
        w.frame();
        musicalscale(p, p.hitpoint, p, true);
        gains.push_back(globals(w).lives > lives ? -1 : globals(w).score - before);
    }
    EXPECT_EQ(gains, (std::vector<int>{100, 200, 400, 800, 1000, 2000, 4000, -1, -1}));
    EXPECT_EQ(p.hitpoint, 9);
}

TEST_F(Level, AHundredCoinsMakeALife) {
    World w = play(level());
    globals(w).coins = 100;
    int lives = globals(w).lives;
    w.frame();
    EXPECT_EQ(globals(w).coins, 0);
    EXPECT_EQ(globals(w).lives, lives + 1);
    EXPECT_EQ(w.count(w.kind_of<Score>()), 1);
    // The pop-up floats up and goes: about 60 frames at 0.05 a frame.
    frames(w, 61);
    EXPECT_EQ(w.count(w.kind_of<Score>()), 0);
}

TEST_F(Level, TheMusicStartsTwoFramesInAndThePMeterFillsWhileRunning) {
    World w = play(level(", levelmusic = 2"));
    w.frame();
    EXPECT_FALSE(w.is_playing(w.content().music(2)));
    w.frame();
    EXPECT_TRUE(w.is_playing(w.content().music(2)));
    LevelManager& m = only<LevelManager>(w);
    w.frame({{key::right, true}, {key::action, true}});
    int full = 0;
    for (int f = 0; f < 200 && !full; ++f) {
        w.frame();
        if (m.pmeter >= 6) full = f;
    }
    EXPECT_GT(full, 0);
    EXPECT_TRUE(w.is_playing(w.content().sound("pmeter")));
    w.frame({{key::right, false}, {key::action, false}});
    frames(w, 10);
    EXPECT_EQ(m.pmeter, 5); // slow on the ground: the full meter ends at once
}

TEST_F(Level, TheFirstLevelReadsItsTutorialFlagFromTheProgressFile) {
    struct Case {
        const char* file; // the progress file's text, or none
        const char* room;
        std::string expected;
    };
    const Case cases[] = {
        {"[Level1]\n1=true\n", "level1", "true"},
        {"[Level1]\n1=false\n", "level1", "false"},
        {"[Levels]\n1=0\n", "level1", "0"}, // the section deleted: hints off
        {nullptr, "level1", "0"},
        {"[Level1]\n1=true\n", "level_room", "0"}, // other rooms leave it alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room + std::string(" ") + (c.file ? c.file : "(no file)"));
        GameStart s;
        s.room = rooms.room(c.room, level());
        if (c.file) s.files["tulo_world_V1.ini"] = c.file;
        World w = new_game(rooms.content(), s);
        EXPECT_EQ(globals(w).Level1Tutorial, c.expected);
    }
}

TEST_F(Level, AFreshEntryHoldsTheRoomBehindTheStartCard) {
    RoomId next = rooms.room("level_room_card", level(", leveltime = 300"));
    World w = play(level());
    frames(w, 5);
    globals(w).pelkostart = 0; // as the map leaves it
    w.goto_room(next);
    w.frame();
    ASSERT_EQ(w.room(), next);
    auto& card = only<PelkoStart>(w);
    Handle hero = only<Pelko>(w).id;
    std::vector<int> shown, frozen;
    for (int f = 1; f <= 95; ++f) {
        w.frame();
        if (w.find(card.id) && card.visible) shown.push_back(f);
        if (!w.find(hero)) frozen.push_back(f);
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 30); // hidden while the old room fades to black
    EXPECT_EQ(shown.back(), 89);
    EXPECT_EQ(frozen.back(), 89); // the room moves again with the fade-in
    EXPECT_EQ(w.count(w.kind_of<PelkoStart>()), 0);
    EXPECT_EQ(globals(w).pelkostart, 1);
}

// Riding the companion, what it carried in its mouth is its own to bring back: the room
// makes the companion, once its family is in, and no loose item.
TEST_F(Level, RidingTheCompanionTheRoomMakesNoItemOfItsOwn) {
    int vegetable = rooms.content()->registry->find("vegetable_small").index;
    World w = play(level(), {"dravo=1", "carrieditem=" + std::to_string(vegetable)});
    EXPECT_EQ(w.count(w.kind({"vegetable_small"})), 0);
    EXPECT_EQ(globals(w).carrieditem, vegetable);
    if (KindId companion = w.registry().find("dravo")) {
        EXPECT_EQ(w.count(companion), 1);
    }
    const std::set<std::string_view> to_come = {"dravo"};
    for (std::string_view kind : arrival_partners())
        EXPECT_TRUE(w.registry().find(kind) || to_come.count(kind)) << kind;
}

// The HUD alone, over a plain backdrop.
Image hud(World& w, Pixel back) {
    Image target(w.view().w, w.view().h, back);
    Canvas canvas(w.content().sprites, target);
    canvas.set_offset(w.view().x, w.view().y);
    only<LevelManager>(w).draw(canvas);
    return target;
}

// The columns in which two pictures differ, as [first, last]; {-1, -1} when alike.
std::pair<int, int> differing_columns(const Image& a, const Image& b) {
    std::pair<int, int> cols{-1, -1};
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                if (cols.first < 0 || x < cols.first) cols.first = x;
                cols.second = std::max(cols.second, x);
            }
    return cols;
}

TEST_F(Level, TheHudIsDrawnAtSevenTenthsWithItsNumbersInPlace) {
    World w = play(level(), {"reserveitem=2", "lives=12"});
    frames(w, 5);
    // Drawn once over black and once over white, every pixel lets the backdrop through
    // by 0.3 for each layer of the HUD over it: nothing, the bar, an icon on the bar.
    Image over_black = hud(w, black), over_white = hud(w, white);
    int stray = 0;
    for (std::size_t i = 0; i < over_black.px.size(); ++i) {
        int through = int(green_of(over_white.px[i])) - int(green_of(over_black.px[i]));
        bool layered = false;
        for (double t = 255; t > 1; t *= 0.3) layered = layered || std::abs(through - t) <= 1;
        stray += layered ? 0 : 1;
    }
    EXPECT_EQ(stray, 0);

    // Lives right-aligned in two places: " 2" puts its 2 where "12" does; "100" starts
    // where "12" does.
    const Font& digits = globals(w).wdigits;
    int digit = text_width(w.content().sprites, digits, "0");
    auto with = [&](auto set) {
        set(globals(w));
        return hud(w, black);
    };
    Image twelve = with([](Globals& g) { g.lives = 12; });
    Image two = with([](Globals& g) { g.lives = 2; });
    Image hundred = with([](Globals& g) { g.lives = 100; });
    auto [from, to] = differing_columns(twelve, two); // only the 1 of "12" is missing
    EXPECT_GE(from, 105);
    EXPECT_LT(to, 105 + digit);
    EXPECT_GE(differing_columns(twelve, hundred).first, 105 + digit);

    // The fire charm in reserve moves with the manager's `anim`; a potion stays still.
    struct Case {
        int reserve;
        bool moves;
    };
    for (Case c : {Case{item::fireflower, true}, Case{item::mushroom, false}}) {
        SCOPED_TRACE(c.reserve);
        LevelManager& m = only<LevelManager>(w);
        globals(w).reserveitem = c.reserve;
        m.anim = 0;
        Image still = hud(w, black);
        m.anim = 1;
        EXPECT_EQ(differing_columns(still, hud(w, black)) != std::pair(-1, -1), c.moves);
    }
}

// The heavy stone's crash shakes the view 4 px down and up, a step every 7 frames, and
// only while it sounds.
TEST_F(Level, TheViewShakesWhileTheCrashSounds) {
    World w = play(level());
    frames(w, 5);
    int rest = w.view().y;
    SoundId crash = w.content().sound("klonter");
    w.play(crash);
    std::vector<int> offsets;
    for (int f = 0; f < 20; ++f) {
        w.frame();
        offsets.push_back(w.view().y - rest);
    }
    std::size_t first = 0;
    while (first < offsets.size() && offsets[first] == 0) ++first;
    ASSERT_LE(first, 2u); // within two frames of the crash
    EXPECT_EQ(std::abs(offsets[first]), 4);
    for (std::size_t f = 0; f < 7; ++f) {
        EXPECT_EQ(offsets[first + f], offsets[first]) << f;
        EXPECT_EQ(offsets[first + 7 + f], -offsets[first]) << f;
    }
    while (w.is_playing(crash)) w.frame();
    w.frame();
    EXPECT_EQ(w.view().y, rest);
}

// The hurry-up waits in steps of 60 frames while the switch song plays; silence ends
// the level's tune, the star's and the switch's for the rest of the room, as does the
// room's own setting.
TEST_F(Level, TheHurryUpWaitsForTheSwitchSongAndSilenceIsForGood) {
    World w = play(level(", leveltime = 102, levelmusic = 2"));
    LevelManager& m = only<LevelManager>(w);
    frames(w, 100);
    m.switchstart();
    m.arm(LevelManager::switchend, 200); // the song ends in frame 300
    int hurry = 0;
    for (int f = 101; f <= 400 && !hurry; ++f) {
        w.frame();
        if (played(w, "hurryup")) hurry = f;
    }
    EXPECT_EQ(hurry, 120 + 60 * 4); // the first try after frame 300
    frames(w, 200);
    EXPECT_TRUE(w.is_playing(w.content().music(2)));
    m.silence();
    EXPECT_FALSE(w.is_playing(w.content().music(2)));
    m.on_musicstart();
    EXPECT_FALSE(w.is_playing(w.content().music(2)));

    World quiet =
        rooms.start(rooms.room("level_room_quiet", level(", levelmusic = 2, musicdisabled = 1")));
    frames(quiet, 5);
    EXPECT_FALSE(quiet.is_playing(quiet.content().music(2)));
}

} // namespace
} // namespace tulo::testing
