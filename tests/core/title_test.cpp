#include "core/frame/persistent.h"
#include "core/state/saves.h"
#include "core/ui/title.h"
#include "game_fixture.h"

#include <algorithm>

namespace tulo::testing {
namespace {

// The game's own title and game-over rooms, with a stand-in for the world map and a
// room of play to come from.
struct Title : ::testing::Test {
    GameRooms rooms;
    RoomId map = rooms.room("worldmap", "size = [384, 216]\n");
    RoomId title = rooms.content()->room("title");
    RoomId gameover = rooms.content()->room("gameover");
    RoomId level = rooms.room("title_test_level", "size = [384, 216]\n");
    std::vector<std::string> heard; // every sound started since the last clear

    void frame(World& w, const std::vector<KeyEvent>& events = {}) {
        w.frame(events);
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    void run(World& w, int n) {
        for (int i = 0; i < n; ++i) frame(w);
    }
    void tap(World& w, int code, bool pad = false) {
        frame(w, {{code, true, pad}});
        frame(w, {{code, false, pad}});
    }
    // A touch let go at a point of the view (room pixels; the view at the corner).
    void touch(World& w, int x, int y) {
        w.set_touch(0, true, 2 * x, 2 * y);
        frame(w);
        w.set_touch(0, false, 2 * x, 2 * y);
        frame(w);
    }
    bool heard_sound(const std::string& name) const {
        return std::find(heard.begin(), heard.end(), name) != heard.end();
    }
    static bool playing(const World& w, const char* sound) {
        return w.is_playing(w.content().sound(sound));
    }

    // The title as a player reaches it: from a room of play with progress on the map and
    // music on, through the fade, with the slots given saved beforehand.
    World at_title(const std::vector<std::pair<int, Globals>>& slots = {}) {
        World w = rooms.start(level);
        for (const auto& [slot, game] : slots) w.write_file(slot_files[slot], slot_text(game));
        globals(w).worldmap = {{"1021", "beaten"}};
        globals(w).cardgame = {{"count", "2"}};
        w.play(w.content().sound("meadow"), true, 99);
        w.goto_room(title);
        frame(w);
        run(w, Persistent::fade_frames + TitleScreen::music_delay);
        return w;
    }
};

Globals saved_game(int lives) {
    Globals g;
    g.lives = lives;
    g.coins = 42;
    g.powerup = 2;
    g.worldmap = {{"mapx", "208"}, {"mapy", "144"}};
    return g;
}

TEST_F(Title, StartsInSilenceThenPlaysItsTuneWithProgressForgotten) {
    World w = rooms.start(level);
    globals(w).worldmap = {{"1021", "beaten"}};
    globals(w).cardgame = {{"count", "2"}};
    w.play(w.content().sound("meadow"), true, 99);
    w.goto_room(title);
    frame(w);
    EXPECT_EQ(w.room(), title);
    EXPECT_FALSE(playing(w, "meadow"));
    EXPECT_TRUE(globals(w).worldmap.empty());
    EXPECT_TRUE(globals(w).cardgame.empty());
    run(w, Persistent::fade_frames + TitleScreen::music_delay - 1);
    EXPECT_FALSE(playing(w, "titlemusic")); // the screen waits under the fade
    frame(w);
    EXPECT_TRUE(playing(w, "titlemusic"));
    run(w, 3000); // it loops
    EXPECT_TRUE(playing(w, "titlemusic"));
}

TEST_F(Title, TheFileSelectPlaysEachSlot) {
    struct Case {
        int slot;
        bool saved;
        int lives; // as saved
    };
    const Case cases[] = {{0, false, 0}, {1, false, 0}, {2, false, 0}, {0, true, 3},
                          {1, true, 3},  {2, true, 3},  {1, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + (c.saved ? " saved" : " new") + " lives " +
                     std::to_string(c.lives));
        std::vector<std::pair<int, Globals>> slots;
        if (c.saved) slots.emplace_back(c.slot, saved_game(c.lives));
        // The other slots hold a game too, which must not be the one read.
        for (int other = 0; other < 3; ++other)
            if (other != c.slot) slots.emplace_back(other, saved_game(1));
        World w = at_title(slots);
        TitleScreen& menu = only<TitleScreen>(w);
        for (int i = 0; i < c.slot; ++i) tap(w, key::down);
        ASSERT_EQ(menu.menu_choice, c.slot);
        heard.clear();
        frame(w, {{key::jump, true}});

        const Globals& g = globals(w);
        EXPECT_EQ(g.file, slot_files[c.slot]);
        EXPECT_TRUE(heard_sound("enterstage"));
        EXPECT_TRUE(heard_sound("letsgo"));
        EXPECT_FALSE(playing(w, "titlemusic"));
        if (c.saved) {
            EXPECT_EQ(g.lives, c.lives);
            EXPECT_EQ(g.coins, 42);
            EXPECT_EQ(g.powerup, 2);
            EXPECT_EQ(g.worldmap.at("mapx"), "208");
        } else { // a new file: the new game as it stands, the progress forgotten
            EXPECT_EQ(g.lives, 5);
            EXPECT_EQ(g.coins, 0);
            EXPECT_TRUE(g.worldmap.empty());
            EXPECT_TRUE(g.cardgame.empty());
        }
        EXPECT_EQ(w.room(), c.saved && c.lives == 0 ? gameover : map);
    }
}

TEST_F(Title, UpOnTheFirstFileAndDownOnTheLastDoNothing) {
    World w = at_title();
    TitleScreen& menu = only<TitleScreen>(w);
    struct Step {
        int key, choice;
        bool sound;
    };
    const Step steps[] = {{key::up, 0, false},
                          {key::down, 1, true},
                          {key::down, 2, true},
                          {key::down, 2, false},
                          {key::up, 1, true}};
    for (const Step& s : steps) {
        heard.clear();
        tap(w, s.key);
        EXPECT_EQ(menu.menu_choice, s.choice);
        EXPECT_EQ(heard_sound("move"), s.sound) << s.choice;
        EXPECT_EQ(w.room(), title);
    }
}

TEST_F(Title, TheGamepadAndAPointerChooseAsTheKeysDo) {
    struct Way {
        const char* name;
        std::function<void(Title&, World&)> choose_file_b;
    };
    const Way ways[] = {
        {"keys",
         [](Title& t, World& w) {
             t.tap(w, key::down);
             t.frame(w, {{key::x, true}}); // X is the jump key
         }},
        {"gamepad",
         [](Title& t, World& w) {
             only<Persistent>(w).gamepad = 1;
             t.tap(w, pad::down, true);
             t.frame(w, {{pad::a, true, true}});
         }},
        {"pointer", [](Title& t, World& w) { t.touch(w, 192, 124); }}, // "File B"'s plank
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        World w = at_title({{1, saved_game(4)}});
        way.choose_file_b(*this, w);
        EXPECT_EQ(globals(w).file, "SaveB.sav");
        EXPECT_EQ(globals(w).lives, 4);
        EXPECT_EQ(w.room(), map);
    }
}

TEST_F(Title, TheGameOverPlaysItsTuneThenStartsANewGameAtTheTitle) {
    World w = rooms.start(gameover, {"lives=0", "coins=70", "powerup=3", "palacered=1"});
    frame(w);
    EXPECT_FALSE(heard_sound("gameover"));
    frame(w);
    EXPECT_TRUE(heard_sound("gameover"));
    run(w, GameOver::shown_frames - 3);
    EXPECT_EQ(w.room(), gameover);
    EXPECT_EQ(globals(w).lives, 0);
    frame(w);
    EXPECT_EQ(w.room(), title);
    const Globals& g = globals(w);
    EXPECT_EQ(g.lives, 5);
    EXPECT_EQ(g.coins, 0);
    EXPECT_EQ(g.powerup, 0);
    EXPECT_EQ(g.palacered, 0);
}

// --- the phones' title ----------------------------------------------------------------

TEST_F(Title, TheSinglePlayerBoxesPlayTheFirstFile) {
    struct Case {
        const char* kind;
        bool own_tune;     // plays the forest music, over silence, and ends it on the tap
        bool lets_go_keys; // lets go of the arrows the presentation holds
    };
    const Case cases[] = {{"box_single_player", false, true}, {"box_single_player1", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RoomId r = rooms.room(std::string("title_test_") + c.kind,
                              "size = [384, 216]\nplace = [ { kind = \"" + std::string(c.kind) +
                                  "\", at = [192, 150] } ]\n");
        World w = rooms.start(r);
        w.write_file("SaveA.sav", slot_text(saved_game(2)));
        EXPECT_EQ(playing(w, "sn_music_forest"), c.own_tune);
        w.play(w.content().sound("meadow"), true);
        frame(w, {{key::right, true}, {key::up, true}});
        touch(w, 100, 150); // beside the box
        EXPECT_EQ(w.room(), r);
        w.set_touch(0, true, 2 * 192, 2 * 150);
        frame(w);
        w.set_touch(0, false, 2 * 192, 2 * 150);
        frame(w);
        EXPECT_EQ(globals(w).file, "SaveA.sav");
        EXPECT_EQ(globals(w).lives, 2);
        EXPECT_EQ(w.room(), map);
        EXPECT_EQ(playing(w, "meadow"), !c.own_tune);
        EXPECT_EQ(w.keys().held(key::right), !c.lets_go_keys);
        EXPECT_EQ(w.keys().held(key::up), !c.lets_go_keys);
    }
}

TEST_F(Title, TheButtonsOpenTheCreditsTheStorePageOrQuit) {
    World w = at_title();
    touch(w, 46, 138); // the star
    ASSERT_FALSE(w.outbox().empty());
    EXPECT_EQ(w.outbox().back().what, "open_link");
    EXPECT_EQ(w.outbox().back().value, w.content().setting("store_page"));
    EXPECT_NE(w.outbox().back().value, "");

    touch(w, 364, 18); // the door
    EXPECT_TRUE(w.ended());

    World credits = at_title();
    touch(credits, 46, 94); // the scroll
    EXPECT_EQ(credits.room(), credits.content().room("credits"));
    EXPECT_FALSE(credits.ended());
}

} // namespace
} // namespace tulo::testing
