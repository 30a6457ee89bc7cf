/*
 * Checks the end of a level: the summit pole, the walk that follows, the clock count, the saved
 * record, the seeding of the progress file and the trail flag. A grab takes the Pelko out of the
 * world and leaves a GoalPelko in its place, so walker() has something to return only after
 * grabbed() or a played grab. From there the walker passes through its phases, tally() turns the
 * clock into score and on_saverecord() writes the level's coin tokens to the progress file. Some
 * tests call these steps directly to pin one rule, while one plays them all by frames up to the
 * world map. Worlds come from small room texts, and the fixture gathers the names of started
 * sounds, because several rules show only in what is heard.
 */
#include "core/effects/effects.h"
#include "core/game_fixture.h"
#include "core/state/achievements.h"
#include "core/state/progress.h"
#include "player/goal.h"
#include "player/pelko.h"

#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace tulo::testing {
namespace {

// A level with a floor at y = 192 and a summit pole at x = 400 standing on it (its top at
// y = 32), and whatever the test places.
std::string goal_room(const std::string& places, int leveltime = 300, int width = 1280) {
    // The pieces of text are joined as they stand, so whatever is passed in places has to end each
    // entry with its own comma. The pole comes before those entries, which is why the tests can
    // take the first flagpole found as the plain one.
    return "size = [" + std::to_string(width) + R"(, 216]
place = [ { kind = "levelmanager", at = [0, 0], leveltime = )" +
           std::to_string(leveltime) + R"( },
          { kind = "solid", at = [0, 192], xscale = 200, yscale = 2 },
          { kind = "flagpole", at = [400, 32] },
)" + places +
           "]\n";
}

// These repeat the flagpole's position in goal_room as numbers; moving the pole there without
// changing them here breaks the expected heights and walker positions.
constexpr int pole_x = 400, pole_top = 32;
// All tokens start out false, so a token that turns true in a test must have been written by the
// finish.
constexpr const char* seeded_levels = "[Levels]\n1-1=false|false|false\n1-4=false|false|false\n";

// Keeps the sounds of one world at a time: play() empties the list, and listen() or frame() fills
// it. A test that steps with w.frame() and forgets listen() loses that frame's sounds.
struct Goal : ::testing::Test {
    GameRooms rooms;
    std::vector<std::string> heard;
    // Numbers the unnamed rooms, so that a test looping over cases gives each room text a name of
    // its own: goal_room_0, goal_room_1 and so on.
    int rooms_made = 0;

    // A name is passed when the rule under test depends on which room it is, as with level1_part2;
    // otherwise one is made up. The files are the contents the game finds at its start, keyed by
    // file name.
    World play(const std::string& toml, std::vector<std::string> sets = {},
               std::map<std::string, std::string> files = {}, std::string name = {}) {
        if (name.empty()) name = "goal_room_" + std::to_string(rooms_made++);
        GameStart s;
        s.room = rooms.room(name, toml);
        s.sets = std::move(sets);
        s.files = std::move(files);
        heard.clear();
        return new_game(rooms.content(), s);
    }
    void listen(World& w) {
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    void frame(World& w) {
        w.frame();
        listen(w);
    }
    int times_heard(const std::string& name) const {
        return int(std::count(heard.begin(), heard.end(), name));
    }
    static std::vector<Instance*> all(World& w, KindName k) { return w.all(w.kind(k)); }
    // Takes the first pole, so a test that also places a hidden one has to pick from the whole
    // list instead.
    static FlagPole& pole(World& w) {
        return static_cast<FlagPole&>(*all(w, {"flagpole"}).front());
    }
    // Gives null before the grab and again once the game has left the room, so played loops must
    // test the result before using it.
    static GoalPelko* walker(World& w) {
        auto a = all(w, {"goalpelko"});
        return a.empty() ? nullptr : static_cast<GoalPelko*>(a.front());
    }
    // The progress file as the INI library reads it back.
    static std::string ini_value(const World& w, const char* file, const char* section,
                                 const char* key) {
        // Two different answers tell a missing file from a missing key: "(no file)" when there is
        // no text at all, "(none)" when the file is there but the section or key is not.
        const std::string* text = w.read_file(file);
        if (!text) return "(no file)";
        CSimpleIniA ini;
        EXPECT_GE(ini.LoadData(*text), 0);
        return ini.GetValue(section, key, "(none)");
    }
    static std::string sprite_name(const World& w, const Instance& i) {
        return w.content().sprites[std::size_t(i.sprite.index)].name;
    }
    // Joins an entry's two parts with a space before comparing, so an earned achievement is asked
    // for as, say, "achievement big_coins_1_4 100".
    static bool posted(World& w, const std::string& what) {
        for (const OutboxEntry& e : w.outbox())
            if (e.what + " " + e.value == what) return true;
        return false;
    }
};

// The hero is set to an exact height and grabbed() is called without a frame in between, so
// neither gravity nor movement can shift him across a boundary.
TEST_F(Goal, TheHigherTheGrabTheMoreItPays) {
    struct Case {
        // Counted downwards from pole_top, so 0 is the very top and a larger number is a lower
        // grab that pays less.
        int below; // Tulo's y under the pole's top
        int level; // of world 1
        bool service;
        int points, lives;
        const char* achievement; // posted, or none
    };
    // The heights sit on both sides of the steps: 15 still gives a life and no points, while 16
    // gives 4000 points and no life; 111 pays 200 and 112 pays 100.
    const Case cases[] = {
        {0, 4, true, 0, 1, "summit_1_4"}, {15, 4, true, 0, 1, "summit_1_4"},
        {15, 10, true, 0, 1, nullptr}, // the tenth level has no pole-top achievement
        {15, 4, false, 0, 1, nullptr}, // nor is one posted without the service
        {16, 4, true, 4000, 0, nullptr},  {31, 4, true, 4000, 0, nullptr},
        {32, 4, true, 2000, 0, nullptr},  {63, 4, true, 1000, 0, nullptr},
        {64, 4, true, 800, 0, nullptr},   {95, 4, true, 400, 0, nullptr},
        {111, 4, true, 200, 0, nullptr},  {112, 4, true, 100, 0, nullptr},
        {128, 4, true, 100, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.below) + " below, level " + std::to_string(c.level));
        World w = play(goal_room(R"({ kind = "pelko", at = [396, 100] },)"),
                       {"gCurrentWorld=1", "gCurrentLevel=" + std::to_string(c.level)});
        globals(w).achievements_service = c.service ? 1 : 0;
        Pelko& hero = only<Pelko>(w);
        hero.y = pole_top + c.below;
        // Read before the grab because the top of the pole adds to the lives the game started
        // with; only the difference is compared.
        int lives = globals(w).lives;
        pole(w).grabbed(hero);
        EXPECT_EQ(globals(w).score, c.points);
        EXPECT_EQ(globals(w).lives - lives, c.lives);
        EXPECT_TRUE(all(w, {"pelko"}).empty());
        GoalPelko* g = walker(w);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->x, pole_x + FlagPole::walker_x);
        EXPECT_EQ(g->y, pole_top + c.below);
        // An achievement has to show up in two places, the outbox and the earned list, and the
        // list must hold nothing besides it.
        auto earned = achievements_earned(w);
        if (c.achievement) {
            EXPECT_TRUE(posted(w, std::string("achievement ") + c.achievement + " 100"));
            ASSERT_EQ(earned.size(), 1u);
            EXPECT_EQ(earned[0].first, c.achievement);
            EXPECT_EQ(earned[0].second, 100);
        } else {
            EXPECT_TRUE(earned.empty());
        }
    }
}

// Tulo starts in the air above the pole, and one frame must be enough to put him back. At x = 405
// he may be no further right than 400 afterwards, while at 380 he is short of the pole and must
// not be carried forward at all.
TEST_F(Goal, NobodyJumpsOverThePole) {
    struct Case {
        const char* name;
        int x, y;   // where Tulo is put
        int held_x; // his x a frame later, at most
    };
    const Case cases[] = {
        {"above the top, over the shaft", 405, pole_top - 60, pole_x},
        {"high above it", 407, -80, pole_x},
        {"above the top but short of it", 380, pole_top - 60, 380},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = play(goal_room(R"({ kind = "pelko", at = [)" + std::to_string(c.x) + ", " +
                                 std::to_string(c.y) + "] },"));
        frame(w);
        EXPECT_LE(only<Pelko>(w).x, c.held_x);
        EXPECT_TRUE(all(w, {"goalpelko"}).empty());
    }
}

// Tulo's slide is held back at the pole with him, and the finish stops a scrolling
// camera, whose room would otherwise run on without him.
TEST(GoalAndKindsToCome, ThePoleHoldsBackTheSlideAndTheFinishEndsTheScrolling) {
    // The content is built with the slider and autoscroll kinds named here, so this test makes its
    // own GameRooms instead of using the Goal fixture.
    GameRooms rooms(content_with_stand_ins({"slider", "autoscroll"}));
    World w = rooms.start(rooms.room("goal_slide_and_scroll", goal_room(R"(
          { kind = "autoscroll", at = [0, 0] },
          { kind = "pelko", at = [405, -28] },
          { kind = "slider", at = [409, -28] },)")));
    KindId slider = w.kind(KindName{"slider"}), autoscroll = w.kind(KindName{"autoscroll"});
    w.frame();
    EXPECT_LE(only<Pelko>(w).x, pole_x);
    // The slide starts 4 pixels right of Tulo, at 409, and must end exactly on the pole's x,
    // whereas he may also stand left of it.
    EXPECT_EQ(w.all(slider).front()->x, pole_x);
    // The scrolling has to be gone as soon as grabbed() returns, since no frame is run before the
    // count.
    static_cast<FlagPole&>(*w.all(w.kind(KindName{"flagpole"})).front()).grabbed(only<Pelko>(w));
    EXPECT_EQ(w.count(autoscroll), 0);
}

// What decides the clear value is whether the room holds a hidden pole, not which pole is grabbed:
// the plain pole gives 1 when alone and 2 beside a hidden one.
TEST_F(Goal, ARoomWithAHiddenSummitEndsAsTheSecretExitAtEitherPole) {
    struct Case {
        const char* name;
        bool secret_pole;
        bool grab_the_secret_one;
        int clear;
    };
    const Case cases[] = {
        {"one plain pole", false, false, 1},
        {"the plain pole of a room with a hidden one", true, false, 2},
        {"the hidden one", true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string places = R"({ kind = "pelko", at = [396, 100] },)";
        if (c.secret_pole) places += R"({ kind = "flagpole_secret", at = [600, 32] },)";
        // A checkpoint is set beforehand so that the reset to noinstance_id after the grab can be
        // seen.
        World w = play(goal_room(places), {"checkpoint=7"});
        // Asking for flagpole must bring back the hidden pole as well, and the index below relies
        // on the order of placing: plain pole first, hidden one second.
        auto poles = all(w, {"flagpole"});
        auto& grabbed = static_cast<FlagPole&>(*poles[c.grab_the_secret_one ? 1 : 0]);
        Instance* pennant = w.find(grabbed.flag);
        ASSERT_TRUE(pennant);
        EXPECT_EQ(sprite_name(w, *pennant), c.grab_the_secret_one ? "flag_secret" : "flag");
        EXPECT_EQ(grabbed.frame, c.grab_the_secret_one ? 1 : 0);
        grabbed.grabbed(only<Pelko>(w));
        EXPECT_EQ(globals(w).clear, c.clear);
        EXPECT_EQ(globals(w).checkpoint, noinstance_id);
    }
}

// The count: 500 a tick while more than 4 are left, then 100 a tick, 4 frames apart,
// and the chime at the end, also when the clock was empty to begin with.
TEST_F(Goal, TheClockIsCountedIntoTheScore) {
    struct Case {
        int timer;
        std::vector<std::pair<int, int>> ticks; // frame after the start, score then
        int chime;                              // frame of the closing chime
    };
    // With 7 on the clock the first tick takes 5 for 500 points, leaving 2, which go one by one
    // for 100 each: 500, 600, 700 on frames 1, 5 and 9, and the chime 4 frames later on 13. With 4
    // left the large step is never used, and 10 goes in two large steps.
    const Case cases[] = {
        {0, {}, 0},
        {7, {{1, 500}, {5, 600}, {9, 700}}, 13},
        {4, {{1, 100}, {5, 200}, {9, 300}, {13, 400}}, 17},
        {10, {{1, 500}, {5, 1000}}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        World w = play(goal_room(R"({ kind = "pelko", at = [396, 100] },)"));
        pole(w).grabbed(only<Pelko>(w));
        Globals& g = globals(w);
        // The grab has already paid for its height, so the score is cleared to leave just the
        // points of the count. The clock is set after the grab too, replacing the room's own level
        // time.
        g.score = 0;
        g.timer = c.timer;
        GoalPelko& gp = *walker(w);
        gp.tally();
        std::vector<std::pair<int, int>> ticks;
        int chime = -1;
        // Pass 0 runs no frame and looks at the sounds tally() itself started; that is where the
        // chime of an empty clock is found.
        for (int f = 0; f <= 30; ++f) {
            if (f > 0) w.frame();
            for (SoundId s : w.started_sounds()) {
                const std::string& name = w.content().get(s)->name;
                // The score is read in the same pass as the sound, which ties each tick's points
                // to the frame it is heard on.
                if (name == "count") ticks.push_back({f, g.score});
                if (name == "countend") {
                    EXPECT_EQ(chime, -1) << "the chime sounds once";
                    chime = f;
                }
            }
            // Started again with the clock empty (the cheer after the door): no second chime.
            if (f == 2 && c.timer == 0) gp.tally();
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(chime, c.chime);
        EXPECT_EQ(g.timer, 0);
        EXPECT_EQ(gp.countdone, 1);
    }
}

// The whole finish, played: into the pole at the foot, the slide, the hop, the walk to
// the lodge door, the fade, the count, the song, the record and the way out.
TEST_F(Goal, AFinishFromThePoleToTheMap) {
    // The numbers are chosen to add up: a clock of 7 is worth 700, a grab at the foot 100, and
    // coins one and three held should be saved as "true|false|true".
    World w = play(goal_room(R"({ kind = "pelko", at = [360, 160] },
          { kind = "goalmarker", at = [470, 192] },
          { kind = "mukko", at = [560, 176] },)",
                             7),
                   {"gCurrentWorld=1", "gCurrentLevel=4", "gBigCoin1=1", "gBigCoin3=1"},
                   {{progress_file, seeded_levels}});
    // The record is written a fixed time after the song ends, so its length is taken from the
    // content and the test still holds if the sound is replaced.
    const int song = w.content().get(w.content().sound("flagsong"))->frames();
    std::vector<KeyEvent> right{{key::right, true}};
    // Each holds the first frame on which its event was seen, with -1 for not yet; the differences
    // between them are checked after the loop.
    int grab = -1, hang = -1, hop = -1, door = -1, faded = -1, cheer = -1, written = -1, left = -1;
    int f = 0;
    for (; f < 1000 && left < 0; ++f) {
        // The right key is pressed once and not released, so he keeps walking until he meets the
        // pole.
        w.frame(f == 0 ? right : std::vector<KeyEvent>{});
        listen(w);
        // Checked before the walker is looked up, because there is none on the map and the rest of
        // the pass would be skipped.
        if (w.room() == w.content().room("worldmap")) left = f;
        GoalPelko* g = walker(w);
        if (!g) continue;
        if (grab < 0) {
            grab = f;
            EXPECT_EQ(globals(w).score, 100); // walked in at the foot
            EXPECT_EQ(globals(w).clear, 1);
        }
        if (hang < 0 && g->ready == int(GoalPhase::hanging)) {
            hang = f;
            EXPECT_EQ(g->y, pole_top + GoalPelko::pole_foot);
            EXPECT_EQ(g->x, pole_x + FlagPole::walker_x - GoalPelko::round_the_pole);
            // While hanging he has gone round to the far side and faces back towards the pole; the
            // hop turns him forward again.
            EXPECT_EQ(g->xscale, -1);
        }
        if (hop < 0 && g->ready == int(GoalPhase::walking)) {
            hop = f;
            EXPECT_EQ(times_heard("flagsong"), 1);
            EXPECT_EQ(times_heard("yahoo"), 1);
            EXPECT_EQ(g->xscale, 1);
        }
        if (door < 0 && g->ready == int(GoalPhase::finished)) {
            door = f;
            EXPECT_EQ(g->x, 470);
            // The camera went along with him.
            EXPECT_GT(g->x - w.view().x, w.view().border_x - 1);
        }
        // Only looked at once he is at the door, so that faded measures the fade that belongs to
        // it.
        if (faded < 0 && door >= 0 && g->alpha == 0) faded = f;
        if (cheer < 0 && sprite_name(w, *g) == "tulo_happy") cheer = f;
        // The file is read back each frame until the level's tokens differ from the seeded ones,
        // which gives the frame of the write.
        if (written < 0 && ini_value(w, progress_file, "Levels", "1-4") != "false|false|false")
            written = f;
    }
    EXPECT_TRUE(all(w, {"mukko"}).empty()); // gone up in smoke
    EXPECT_EQ(hop - grab, GoalPelko::hang_frames);
    EXPECT_LT(door, cheer);                              // at the door before the cheer was due ...
    EXPECT_EQ(faded - door, GoalPelko::fade_delay + 19); // ... so he faded out there
    EXPECT_EQ(globals(w).score, 800);                    // 100 for the grab, 700 for the clock
    EXPECT_EQ(times_heard("countend"), 1);
    // A clock of 7 takes three ticks: one of 500 and two of 100.
    EXPECT_EQ(times_heard("count"), 3); // the cheer's second count added nothing
    EXPECT_EQ(written, hop + song + 15);
    EXPECT_EQ(left - written, 30);
    EXPECT_EQ(ini_value(w, progress_file, "Levels", "1-4"), "true|false|true");
    // Saving level 1-4 must leave its neighbour alone, and outside the first level's goal room no
    // tutorial flag may appear.
    EXPECT_EQ(ini_value(w, progress_file, "Levels", "1-1"), "false|false|false");
    EXPECT_EQ(ini_value(w, progress_file, "Level1", "1"), "(none)");
    EXPECT_TRUE(w.changed_files().count(progress_file));
}

// With no goalmarker in the room, the walk is ended by what lies ahead. Both cases must pass
// through the stopped phase before the cheer, but after the pit he is no longer visible.
TEST_F(Goal, TheWalkStopsAtAWallOrAPitAndEndsInTheCheer) {
    struct Case {
        const char* name;
        std::string places;
        bool visible;
    };
    const Case cases[] = {
        {"a wall", R"({ kind = "solid", at = [440, 144], yscale = 3 },)", true},
        {"a pit", R"({ kind = "solid", at = [400, 192], xscale = 2, yscale = 2 },)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the pit's room the floor ends past the pole's foot.
        std::string room = goal_room(R"({ kind = "pelko", at = [396, 100] },)" + c.places, 0);
        // The invisible case is the pit, so its floor is swapped for a short one. The text
        // searched for must match goal_room's floor entry to the letter: if it is not found,
        // replace() throws std::out_of_range.
        if (!c.visible) {
            std::string floor = R"({ kind = "solid", at = [0, 192], xscale = 200, yscale = 2 },)";
            room.replace(room.find(floor), floor.size(),
                         R"({ kind = "solid", at = [0, 192], xscale = 26, yscale = 2 },)");
        }
        World w = play(room);
        Pelko& hero = only<Pelko>(w);
        // Starting at the foot leaves him no height to slide down, so the walk begins from the
        // same place in both rooms.
        hero.y = pole_top + GoalPelko::pole_foot;
        pole(w).grabbed(hero);
        int stopped = -1, cheered = -1;
        for (int f = 0; f < 400 && cheered < 0; ++f) {
            frame(w);
            GoalPelko& g = *walker(w);
            if (stopped < 0 && g.ready == int(GoalPhase::stopped)) {
                stopped = f;
                EXPECT_EQ(g.hspeed, 0);
            }
            if (g.ready == int(GoalPhase::finished)) {
                cheered = f;
                EXPECT_EQ(sprite_name(w, g), "tulo_happy");
                EXPECT_EQ(g.visible, c.visible);
            }
        }
        EXPECT_GE(stopped, 0);
        EXPECT_GT(cheered, stopped);
        EXPECT_EQ(times_heard("countend"), 1); // an empty clock still chimes
    }
}

// Calls on_saverecord() straight after the grab, with no frames played, to compare the file before
// and after. The achievement depends on the three coins alone: it is posted even when the tokens
// were saved earlier or there is no Levels section to write to.
TEST_F(Goal, TheRecordOfTheLevelsBigCoins) {
    struct Case {
        const char* name;
        // Null means the game starts without the file, which differs from a file lacking the
        // section: neither gets a level record, but they read back differently.
        const char* file;     // the progress file before, or none
        int coins[3];         // the big-coin globals
        bool tutorial_room;   // finishing in the first level's goal room
        const char* levels;   // "Levels" "1-4" afterwards
        const char* tutorial; // "Level1" "1" afterwards
        bool achievement;
    };
    const Case cases[] = {
        {"two of three", seeded_levels, {1, 0, 1}, false, "true|false|true", "(none)", false},
        {"all three, taken earlier",
         "[Levels]\n1-4=true|true|true\n",
         {1, 1, 1},
         false,
         "true|true|true",
         "(none)",
         true},
        {"no Levels section: no record",
         "[Level1]\n1=true\n",
         {1, 1, 1},
         false,
         "(none)",
         "true",
         true},
        {"no file at all", nullptr, {0, 0, 0}, false, "(no file)", "(no file)", false},
        {"the same tokens again: the file is left as it is",
         "[Levels]\n1-4=true|false|true\n",
         {1, 0, 1},
         false,
         "true|false|true",
         "(none)",
         false},
        {"the first level's goal room turns the hints off",
         "[Levels]\n[Level1]\n1=true\n",
         {0, 0, 0},
         true,
         "false|false|false",
         "false",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> files;
        // The null check matters here, as a std::string must not be made from a null pointer.
        if (c.file) files[progress_file] = c.file;
        std::vector<std::string> sets = {"gCurrentWorld=1", "gCurrentLevel=4"};
        for (int i = 0; i < 3; ++i)
            sets.push_back("gBigCoin" + std::to_string(i + 1) + "=" + std::to_string(c.coins[i]));
        World w = play(goal_room(R"({ kind = "pelko", at = [396, 100] },)"), sets, files,
                       c.tutorial_room ? "level1_part2" : "");
        pole(w).grabbed(only<Pelko>(w));
        GoalPelko& g = *walker(w);
        g.on_saverecord();
        EXPECT_EQ(ini_value(w, progress_file, "Levels", "1-4"), c.levels);
        EXPECT_EQ(ini_value(w, progress_file, "Level1", "1"), c.tutorial);
        EXPECT_EQ(posted(w, "achievement big_coins_1_4 100"), c.achievement);
        // Saving also starts the countdown for leaving the level, including when nothing was
        // written.
        EXPECT_EQ(g.frames_left(GoalPelko::leavelevel), GoalPelko::leave_delay);
        // Written only when a token changed, so the disk is not touched for nothing.
        const std::string* after = w.read_file(progress_file);
        // With a file to begin with, changed means its text differs; without one, it means a file
        // has appeared. The world's own list of changed files must agree in both situations.
        bool changed = c.file ? after && *after != c.file : after != nullptr;
        EXPECT_EQ(w.changed_files().count(progress_file) > 0, changed);
    }
}

// The Levels section alone decides whether seeding happens. A file that has it stays exactly as it
// was, even without a tutorial flag, while one that lacks it is seeded and its tutorial flag goes
// from false back to true.
TEST_F(Goal, TheProgressFileIsSeededOnceAtStartUp) {
    struct Case {
        const char* name;
        const char* file;
        bool seeded;
    };
    const Case cases[] = {
        {"a first run", nullptr, true},
        {"a file without its levels", "[Level1]\n1=false\n", true},
        {"levels but no tutorial flag", "[Levels]\n1-4=true|true|false\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> files;
        if (c.file) files[progress_file] = c.file;
        World w = play(R"(size = [384, 216]
place = [ { kind = "big_coins_controll", at = [0, 0] } ])",
                       {"gBigCoin2=1"}, files);
        // The coin was set to 1 at the start, so a 0 here shows that the controller clears the
        // level's coins whether or not it seeds the file.
        EXPECT_EQ(globals(w).gBigCoin2, 0);
        if (!c.seeded) {
            EXPECT_EQ(*w.read_file(progress_file), c.file);
            continue;
        }
        CSimpleIniA ini;
        ASSERT_GE(ini.LoadData(*w.read_file(progress_file)), 0);
        CSimpleIniA::TNamesDepend keys;
        ini.GetAllKeys("Levels", keys);
        // GetAllKeys does not promise the order of the file, so the keys are sorted by load order;
        // the list compared below is an ordered one, in which 1-10 follows 1-9.
        keys.sort(CSimpleIniA::Entry::LoadOrder());
        std::vector<std::string> names;
        for (const auto& k : keys) {
            names.push_back(k.pItem);
            EXPECT_STREQ(ini.GetValue("Levels", k.pItem), "false|false|false");
        }
        EXPECT_EQ(names, (std::vector<std::string>{"1-1", "1-2", "1-3", "1-4", "1-5", "1-6", "1-7",
                                                   "1-8", "1-9", "1-10", "1-211"}));
        EXPECT_STREQ(ini.GetValue("Level1", "1"), "true");
    }
}

TEST_F(Goal, TheTrailFlagIsWhereTuloComesBack) {
    // Starting small and starting with the first power-up must both end at powerup 1, but the
    // "gotcha" sound is expected in the second case only.
    for (int powerup : {0, 1}) {
        SCOPED_TRACE(powerup);
        World w = play(goal_room(R"({ kind = "checkpoint", at = [200, 160] },
          { kind = "checkpoint", at = [300, 160] },
          { kind = "pelko", at = [190, 160] },)"),
                       {"powerup=" + std::to_string(powerup)});
        auto flags = all(w, {"checkpoint"});
        auto& first = static_cast<Checkpoint&>(*flags[0]);
        auto& second = static_cast<Checkpoint&>(*flags[1]);
        std::vector<KeyEvent> right{{key::right, true}};
        // Stops on the very frame the flag is raised, so the sound and effect checks below see
        // that moment; the limit of 30 keeps a missed flag from looping for ever.
        for (int f = 0; f < 30 && first.reached == 0; ++f) {
            w.frame(f == 0 ? right : std::vector<KeyEvent>{});
            listen(w);
        }
        ASSERT_EQ(first.reached, 1);
        // The flag is remembered by instance id together with its room's index, and both are
        // needed to find it again.
        EXPECT_EQ(globals(w).checkpoint, first.id.id);
        EXPECT_EQ(globals(w).checkpointroom, w.room().index);
        EXPECT_EQ(times_heard("whistle"), 1);
        EXPECT_EQ(times_heard("gotcha"), powerup == 0 ? 0 : 1);
        EXPECT_EQ(all(w, {"spinthump"}).size(), 1u);
        frame(w);
        EXPECT_EQ(globals(w).powerup, 1); // the small form got its potion and grew
        // The second flag takes over and furls the first (Tulo steps away from it, or he
        // would raise it again).
        second.touched(only<Pelko>(w));
        only<Pelko>(w).x = 100;
        EXPECT_EQ(first.reached, 0);
        EXPECT_EQ(sprite_name(w, first), "checkpoint");
        EXPECT_EQ(sprite_name(w, second), "flag_tulo");
        // A fresh entry of the room: Tulo starts at the flag, and it flies from the start.
        globals(w).pelkostart = 0;
        // The restart must go by the stored checkpoint, since he was last moved to x = 100, far
        // from the second flag at 300.
        w.restart_room();
        frame(w);
        Pelko& hero = only<Pelko>(w);
        EXPECT_EQ(hero.x, 300 + Checkpoint::restart_x);
        EXPECT_EQ(hero.y, 160 + Checkpoint::restart_y - 1);
        // The flags are looked up anew after the restart instead of through first and second,
        // which were taken from the room before it.
        EXPECT_EQ(static_cast<Checkpoint&>(*all(w, {"checkpoint"})[1]).reached, 1);
    }
}

} // namespace
} // namespace tulo::testing
