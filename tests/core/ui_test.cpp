#include "core/frame/persistent.h"
#include "core/level/levelmanager.h"
#include "core/ui/menus.h"
#include "core/ui/modal.h"
#include "game_fixture.h"
#include "player/pelko.h"
#include "runtime/canvas.h"

namespace tulo::testing {
namespace {

constexpr KindName mukko_kind{"mukko"};

// A level with its manager, a floor, the hero standing at x = 100 and an acorn walking
// toward him from x = 300.
std::string level_room() {
    return R"(size = [1280, 216]
place = [ { kind = "levelmanager", at = [0, 0], leveltime = 300, levelmusic = 2 },
          { kind = "solid", at = [0, 192], xscale = 80, yscale = 2 },
          { kind = "pelko", at = [100, 160] },
          { kind = "mukko", at = [300, 176] } ]
)";
}

struct Screens : ::testing::Test {
    GameRooms rooms;
    RoomId title = rooms.room("title", "size = [384, 216]\n");
    RoomId map = rooms.room("worldmap", "size = [384, 216]\n");
    int rooms_made = 0;
    std::vector<std::string> heard; // every sound started since the last clear

    World play(std::vector<std::string> sets = {}) {
        std::string name = "ui_room_" + std::to_string(rooms_made++);
        World w = rooms.start(rooms.room(name, level_room()), std::move(sets));
        frames(w, 5); // the music is on, the first clamp frames are over
        return w;
    }
    void frame(World& w, const std::vector<KeyEvent>& events = {}) {
        w.frame(events);
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    void run(World& w, int n) {
        for (int i = 0; i < n; ++i) frame(w);
    }
    // A key pressed for one frame, then let go.
    void tap(World& w, int code, bool pad = false) {
        frame(w, {{code, true, pad}});
        frame(w, {{code, false, pad}});
    }
    int times_heard(const std::string& name) const {
        return int(std::count(heard.begin(), heard.end(), name));
    }
    static Instance* mukko(World& w) {
        auto all = w.all(w.kind(mukko_kind));
        return all.empty() ? nullptr : all.front();
    }
    static int count_menus(World& w) { return w.count(w.kind_of<PauseMenu>()); }
    static bool playing(World& w, const char* sound) {
        return w.is_playing(w.content().sound(sound));
    }
};

// --- the message box ------------------------------------------------------------------

constexpr const char* long_text =
    "Hello there, little dwarf! Press the jump key to leap over the cross acorns, and hold "
    "it down to jump higher. Run with the action key held for a longer leap. Big coins "
    "hide in every level: three of them, and the map remembers which you found.";

TEST_F(Screens, AMessageTypesTwoPagesOverTheFrozenRoomThenGivesItBack) {
    World w = play();
    Pelko& hero = only<Pelko>(w);
    Instance& acorn = *mukko(w); // kept, to be read while it sleeps
    Real acorn_x = acorn.x;
    int clock = globals(w).timer;
    MessageBox& box = w.make<MessageBox>(0, 0);
    box.varmsg = long_text;
    EXPECT_EQ(mukko(w), nullptr); // asleep under the picture
    EXPECT_NE(w.snapshot_image(box.back), nullptr);
    int picture = box.back;

    heard.clear();
    run(w, 30);
    ASSERT_EQ(box.showing, 1);
    EXPECT_EQ(box.a, 30);               // a letter a picture from the layout's frame on
    EXPECT_EQ(times_heard("kick3"), 5); // a tick 2, 9, 16, 23 and 30 frames in
    const std::vector<Sprite>& sprites = w.content().sprites;
    const Font& font = globals(w).messagefont;
    EXPECT_LE(text_height(sprites, font, box.text), MessageBox::page_height);
    EXPECT_GT(text_height(sprites, font, box.text + "#x"), MessageBox::page_height);
    ASSERT_FALSE(box.new_text.empty());
    EXPECT_NE(box.new_text.front(), '#'); // the next page starts on its first line
    std::string first_page = box.text;

    tap(w, key::jump); // the page at once
    EXPECT_EQ(box.text, first_page);
    EXPECT_EQ(box.a, int(first_page.size()));
    heard.clear();
    run(w, 20);
    EXPECT_EQ(times_heard("kick3"), 0); // a finished page is quiet

    tap(w, key::jump); // the second page
    EXPECT_NE(box.text, first_page);
    EXPECT_TRUE(box.new_text.empty());
    EXPECT_LE(box.a, 2);
    tap(w, key::jump);
    EXPECT_EQ(globals(w).timer, clock); // the clock waited all along
    EXPECT_EQ(acorn.x, acorn_x);

    Real standing = hero.y;
    frame(w, {{key::jump, true}}); // closes the box, and the hero does not jump on it
    EXPECT_EQ(w.count(w.kind_of<MessageBox>()), 0);
    EXPECT_EQ(w.snapshot_image(picture), nullptr);
    run(w, 10);
    EXPECT_EQ(hero.y, standing);
    EXPECT_NE(mukko(w), nullptr); // the room goes on
    EXPECT_NE(acorn.x, acorn_x);
}

TEST_F(Screens, AMessageWithoutATextSaysSo) {
    World w = play();
    MessageBox& box = w.make<MessageBox>(0, 0);
    run(w, 40);
    EXPECT_EQ(box.text, "No message set! ");
    EXPECT_EQ(box.a, int(box.text.size()));
    EXPECT_TRUE(box.new_text.empty());
}

TEST_F(Screens, ATapOnTheBoxActsAsTheJumpKey) {
    World w = play();
    MessageBox& box = w.make<MessageBox>(0, 0);
    box.varmsg = "Short.";
    run(w, 2);
    auto tap_at = [&](int x, int y) { // room pixels, the view at the room's corner
        w.set_touch(0, true, 2 * x, 2 * y);
        frame(w);
        w.set_touch(0, false, 2 * x, 2 * y);
        frame(w);
    };
    tap_at(192, 160); // under the box: nothing
    EXPECT_LT(box.a, int(box.text.size()));
    auto tap_box = [&] { tap_at(192, 60); };
    tap_box();
    EXPECT_EQ(box.a, int(box.text.size()));
    tap_box();
    EXPECT_EQ(w.count(w.kind_of<MessageBox>()), 0);
}

// --- the pause menu -------------------------------------------------------------------

TEST_F(Screens, ThePauseKeyFreezesTheLevelUntilItIsPressedAgain) {
    World w = play();
    Instance& acorn = *mukko(w);
    heard.clear();
    tap(w, key::pause);
    ASSERT_EQ(count_menus(w), 1);
    Real acorn_x = acorn.x;
    int clock = globals(w).timer;
    EXPECT_EQ(times_heard("pause"), 1);
    EXPECT_EQ(mukko(w), nullptr);
    EXPECT_EQ(w.count(w.kind_of<LevelManager>()), 0);
    EXPECT_EQ(w.count(w.kind_of<Persistent>()), 1); // still drawing and reading the pad
    run(w, 200);
    EXPECT_EQ(globals(w).timer, clock);

    tap(w, key::pause);
    EXPECT_EQ(count_menus(w), 0);
    EXPECT_EQ(times_heard("pause"), 2);
    run(w, 5);
    EXPECT_NE(acorn.x, acorn_x);
    EXPECT_EQ(count_menus(w), 0); // the press that closed it opened nothing
}

TEST_F(Screens, TheMenuKeyPausesTheLevelToo) {
    World w = play();
    tap(w, key::menu);
    ASSERT_EQ(count_menus(w), 1);
    EXPECT_EQ(mukko(w), nullptr);
    tap(w, key::menu); // one menu at a time; the menu key does not close it
    EXPECT_EQ(count_menus(w), 1);
    tap(w, key::pause);
    EXPECT_EQ(count_menus(w), 0);
    frame(w, {{key::menu, true}, {key::pause, true}}); // both at once: still one menu
    EXPECT_EQ(count_menus(w), 1);
}

TEST_F(Screens, AltEnterIsTheFullscreenShortcutAndNeverThePauseKey) {
    World w = play();
    Persistent& p = only<Persistent>(w);
    int fullscreen = p.fullscreen;
    frame(w, {{key::alt, true}, {key::pause, true}});
    frame(w, {{key::alt, false}, {key::pause, false}});
    EXPECT_EQ(count_menus(w), 0);
    EXPECT_NE(p.fullscreen, fullscreen);

    tap(w, key::pause);
    ASSERT_EQ(count_menus(w), 1);
    frame(w, {{key::alt, true}, {key::pause, true}});
    frame(w, {{key::alt, false}, {key::pause, false}});
    EXPECT_EQ(count_menus(w), 1); // paused still
    EXPECT_EQ(p.fullscreen, fullscreen);
    EXPECT_EQ(p.message, "FULLSCREEN " + std::string(fullscreen ? "ON" : "OFF"));
}

TEST_F(Screens, TheArrowsMoveTheChoiceWithTheMoveSoundAndNeverWrap) {
    World w = play();
    tap(w, key::pause);
    PauseMenu& menu = only<PauseMenu>(w);
    struct Step {
        int key;
        int choice;
        bool sound;
    };
    const Step steps[] = {{key::up, 0, false},   {key::down, 1, true}, {key::down, 2, true},
                          {key::down, 2, false}, {key::up, 1, true},   {key::up, 0, true}};
    for (const Step& s : steps) {
        heard.clear();
        tap(w, s.key);
        EXPECT_EQ(menu.menu_choice, s.choice);
        EXPECT_EQ(times_heard("move"), s.sound ? 1 : 0) << s.choice;
    }
}

TEST_F(Screens, ContinueGivesTheRoomBackAndTheHeroDoesNotJumpOnIt) {
    World w = play();
    Pelko& hero = only<Pelko>(w);
    Real standing = hero.y;
    tap(w, key::pause);
    int picture = only<PauseMenu>(w).back;
    heard.clear();
    frame(w, {{key::jump, true}});
    EXPECT_EQ(count_menus(w), 0);
    EXPECT_EQ(times_heard("pause"), 1);
    EXPECT_EQ(w.snapshot_image(picture), nullptr);
    run(w, 10);
    EXPECT_EQ(hero.y, standing);
    EXPECT_NE(mukko(w), nullptr);
}

TEST_F(Screens, ReturnToTheMapTakesBackWhatTheLevelGaveButNoLife) {
    struct Case {
        int form, after;
    };
    for (Case c : {Case{2, 1}, Case{17, 1}, Case{1, 1}, Case{0, 0}}) {
        World w = play({"powerup=" + std::to_string(c.form), "lives=3", "gBigCoin1=1",
                        "gBigCoin3=1", "coins=42"});
        ASSERT_TRUE(playing(w, "meadow")) << "the level's music";
        tap(w, key::pause);
        tap(w, key::down);
        heard.clear();
        frame(w, {{key::jump, true}});
        EXPECT_EQ(w.room(), map);
        const Globals& g = globals(w);
        EXPECT_EQ(g.powerup, c.after) << c.form;
        EXPECT_EQ(g.gBigCoin1 + g.gBigCoin2 + g.gBigCoin3, 0);
        EXPECT_EQ(g.lives, 3);
        EXPECT_EQ(g.coins, 42);
        EXPECT_EQ(times_heard("correct"), 1);
        EXPECT_FALSE(playing(w, "meadow"));
    }
}

TEST_F(Screens, QuitGameGoesToTheTitleWithTheNextGameFresh) {
    World w = play({"lives=2", "powerup=3", "palacered=1", "coins=40", "reserveitem=2"});
    tap(w, key::pause);
    tap(w, key::down);
    tap(w, key::down);
    heard.clear();
    frame(w, {{key::jump, true}});
    EXPECT_EQ(w.room(), title);
    const Globals& g = globals(w);
    EXPECT_EQ(g.lives, 5);
    EXPECT_EQ(g.powerup, 0);
    EXPECT_EQ(g.palacered, 0);
    EXPECT_EQ(g.coins, 0);
    EXPECT_EQ(g.reserveitem, 0);
    EXPECT_EQ(times_heard("correct"), 1);
    EXPECT_FALSE(playing(w, "meadow")); // no level tune under the title's
}

TEST_F(Screens, ThePausedRoomsPictureIsFreedOnEveryWayOut) {
    struct Way {
        const char* name;
        std::vector<std::vector<KeyEvent>> frames;
    };
    const Way ways[] = {
        {"continue", {{{key::jump, true}}}},
        {"the pause key", {{{key::pause, true}}}},
        {"return to the map", {{{key::down, true}}, {{key::down, false}}, {{key::jump, true}}}},
        {"quit game",
         {{{key::down, true}},
          {{key::down, false}},
          {{key::down, true}},
          {{key::down, false}},
          {{key::jump, true}}}},
        {"restart shortcut", {{{key::alt, true}, {key::r, true}}}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        World w = play();
        tap(w, key::pause);
        int picture = only<PauseMenu>(w).back;
        ASSERT_NE(w.snapshot_image(picture), nullptr);
        for (const auto& events : way.frames) frame(w, events);
        EXPECT_EQ(w.snapshot_image(picture), nullptr);
    }
}

TEST_F(Screens, TheGamepadAndAPointerDriveTheMenuAsTheKeysDo) {
    World w = play();
    only<Persistent>(w).gamepad = 1;
    tap(w, pad::start, true);
    ASSERT_EQ(count_menus(w), 1);
    PauseMenu& menu = only<PauseMenu>(w);
    tap(w, pad::down, true);
    EXPECT_EQ(menu.menu_choice, 1);
    tap(w, pad::up, true);
    EXPECT_EQ(menu.menu_choice, 0);

    // A pointer held on "Quit Game" chooses it; let go there, it takes it.
    int ox = 2 * PauseMenu::centre_x, oy = 2 * (PauseMenu::centre_y + 12 + 4);
    heard.clear();
    w.set_touch(0, true, ox, oy);
    frame(w);
    EXPECT_EQ(menu.menu_choice, 2);
    EXPECT_EQ(times_heard("move"), 1);
    EXPECT_EQ(w.room(), rooms.content()->room("ui_room_0"));
    w.set_touch(0, false, ox, oy);
    frame(w);
    EXPECT_EQ(w.room(), title);
}

TEST_F(Screens, APadPluggedInDuringTheRunDrivesTheMenusUntilAltGTurnsItOff) {
    World w = play();
    Persistent& p = only<Persistent>(w);
    ASSERT_EQ(p.gamepad, 0); // none at the start
    w.keys().set_pad_connected(true);
    tap(w, pad::start, true);
    ASSERT_EQ(count_menus(w), 1);
    tap(w, pad::down, true);
    EXPECT_EQ(only<PauseMenu>(w).menu_choice, 1);
    tap(w, pad::start, true);
    EXPECT_EQ(count_menus(w), 0);

    frame(w, {{key::alt, true}, {key::g, true}});
    frame(w, {{key::alt, false}, {key::g, false}});
    EXPECT_EQ(p.gamepad, 0);
    tap(w, pad::start, true); // still connected, but turned off
    EXPECT_EQ(count_menus(w), 0);
}

TEST_F(Screens, AClickOnAnEntryTakesItAndAClickBesideThemDoesNothing) {
    struct Case {
        const char* name;
        int x, y; // room pixels; the view stands at the room's corner
        int menus_after;
        const char* room_after; // empty: the level
    };
    const int cx = PauseMenu::centre_x, first = PauseMenu::centre_y + MenuLook::first_top + 4;
    const Case cases[] = {
        {"continue", cx, first, 0, ""},
        {"return to the map", cx - 40, first + MenuLook::entry_step, 0, "worldmap"},
        {"quit game", cx + 40, first + 2 * MenuLook::entry_step, 0, "title"},
        {"beside the entries", cx + MenuLook::reach + 8, first, 1, ""},
        {"below them", cx, first + 3 * MenuLook::entry_step + 8, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = play();
        RoomId level = w.room();
        Real standing = only<Pelko>(w).y;
        tap(w, key::pause);
        ASSERT_EQ(count_menus(w), 1);
        w.set_touch(0, true, 2 * c.x, 2 * c.y);
        frame(w);
        w.set_touch(0, false, 2 * c.x, 2 * c.y);
        frame(w);
        EXPECT_EQ(count_menus(w), c.menus_after);
        EXPECT_EQ(w.room(), *c.room_after ? rooms.content()->room(c.room_after) : level);
        if (c.menus_after == 1) {
            EXPECT_EQ(only<PauseMenu>(w).menu_choice, 0);
        }
        if (std::string(c.name) == "continue") {
            run(w, 10);
            EXPECT_EQ(only<Pelko>(w).y, standing); // the click was no jump
        }
    }
}

} // namespace
} // namespace tulo::testing
