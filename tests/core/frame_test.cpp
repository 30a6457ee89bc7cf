#include "core/frame/persistent.h"
#include "game_fixture.h"

namespace tulo::testing {
namespace {

constexpr const char* small_room = "size = [384, 216]\n";

// The start room holds the frame controller; the title follows 200 frames later.
struct StartUp : ::testing::Test {
    GameRooms rooms;
    RoomId boot = rooms.room("boot", std::string(small_room) +
                                         "place = [ { kind = \"persistent\", at = [0, 0] } ]\n");
    RoomId title = rooms.room("title", small_room);
};

TEST_F(StartUp, ChimesThenGoesToTheTitleAfter200FramesWithAFade) {
    World w = rooms.start(boot);
    EXPECT_EQ(w.started_sounds().size(), 0u); // a sound made while building: the next line's
    w.frame();
    ASSERT_EQ(w.started_sounds().size(), 1u);
    EXPECT_EQ(w.content().get(w.started_sounds()[0])->name, "coin");
    Persistent& p = only<Persistent>(w);
    EXPECT_EQ(p.fullscreen, 1);
    EXPECT_EQ(p.filter, 0);
    frames(w, 198);
    EXPECT_EQ(w.room(), boot);
    w.frame(); // frame 200: the title is asked for and built at the frame's end
    EXPECT_EQ(w.room(), title);
    EXPECT_EQ(p.mode, 1); // fading out over the old room's snapshot
    EXPECT_GE(p.back, 0);
    frames(w, 30);
    EXPECT_EQ(p.mode, 0); // fadeturn: the new room fades in
    EXPECT_EQ(p.back, -1);
    frames(w, 28); // fadeturn's own frame drew the first step of the fade-in
    EXPECT_LT(p.done, 1);
    w.frame();
    EXPECT_GE(p.done, 1);
}

TEST_F(StartUp, ReadsTheSettingsAtStartAndWritesThemAtTheEnd) {
    GameStart s;
    s.room = boot;
    s.files["Settings.dat"] = "0\n2\n1";
    World w = new_game(rooms.content(), s);
    w.frame();
    Persistent& p = only<Persistent>(w);
    EXPECT_EQ(p.fullscreen, 1); // always starts fullscreen and unfiltered
    EXPECT_EQ(p.filter, 0);
    EXPECT_EQ(p.vsync, 1);
    w.frame(); // startdisplay: the window follows
    bool asked = false;
    for (const OutboxEntry& e : w.outbox()) asked |= e.what == "fullscreen" && e.value == "1";
    EXPECT_TRUE(asked);
    w.keys().press(key::alt);
    w.frame({{key::alt, true}, {key::three, true}});
    w.finish();
    ASSERT_NE(w.read_file("Settings.dat"), nullptr);
    EXPECT_EQ(*w.read_file("Settings.dat"), "1\n2\n1");
}

struct Shortcuts : ::testing::Test {
    GameRooms rooms;
    RoomId title = rooms.room("title", small_room);
    RoomId level = rooms.room("somewhere", small_room);
    World w = rooms.start(level);
    Persistent& p = only<Persistent>(w);
    void alt(int code) {
        w.frame({{key::alt, true}, {code, true}});
        w.frame({{key::alt, false}, {code, false}});
    }
};

TEST_F(Shortcuts, EachActsWithItsMessage) {
    struct Case {
        int key;
        std::string message;
        std::function<int(const Persistent&)> value;
        int expected;
    };
    const Case cases[] = {
        {key::pause, "FULLSCREEN ON", [](auto& q) { return q.fullscreen; }, 1},
        {key::pause, "FULLSCREEN OFF", [](auto& q) { return q.fullscreen; }, 0},
        {key::v, "VSYNC ON", [](auto& q) { return q.vsync; }, 1},
        {key::g, "GAMEPAD ON", [](auto& q) { return q.gamepad; }, 1},
        {key::three, "HQ4X FILTERING", [](auto& q) { return q.filter; }, 2},
        {key::two, "HQ2X FILTERING", [](auto& q) { return q.filter; }, 1},
        {key::one, "NO FILTERING", [](auto& q) { return q.filter; }, 0},
    };
    for (const Case& c : cases) {
        alt(c.key);
        EXPECT_EQ(p.message, c.message);
        EXPECT_EQ(c.value(p), c.expected) << c.message;
    }
}

TEST_F(Shortcuts, AltEnterUsesUpTheEnterPress) {
    w.frame({{key::alt, true}, {key::pause, true}});
    EXPECT_FALSE(w.keys().pressed(key::pause));
    EXPECT_EQ(p.fullscreen, 1);
}

TEST_F(Shortcuts, TheFrameCounterHasNoMessageButStillClearsOne) {
    alt(key::v);
    frames(w, 30);
    alt(key::f);
    EXPECT_EQ(p.showfps, 1);
    EXPECT_EQ(p.message, "VSYNC ON");
    frames(w, 58);
    EXPECT_EQ(p.message, "VSYNC ON");
    frames(w, 1);
    EXPECT_EQ(p.message, "");
}

TEST_F(Shortcuts, RestartResetsTheGameAndGoesToTheTitle) {
    Globals& g = globals(w);
    g.lives = 2;
    g.coins = 40;
    g.levelmusic = 7;
    g.worldmap["12"] = "beaten";
    alt(key::r);
    EXPECT_EQ(w.room(), title);
    EXPECT_EQ(g.lives, 5);
    EXPECT_EQ(g.coins, 0);
    EXPECT_EQ(g.levelmusic, 7);       // not a new-game global
    EXPECT_EQ(g.worldmap.size(), 1u); // the title screens empty the records
}

TEST_F(Shortcuts, QuitEndsTheGame) {
    alt(key::f4);
    EXPECT_TRUE(w.ended());
}

TEST_F(Shortcuts, OddKeyCombinationsNeverCrash) {
    for (int code : {key::alt, key::pause, key::f4, key::r, key::one, key::two, key::three})
        w.keys().press(code);
    w.frame({{key::alt, true}, {key::v, true}, {key::g, true}, {key::one, true}});
    frames(w, 3);
    SUCCEED();
}

TEST_F(Shortcuts, TheGamepadPressesItsKeys) {
    p.gamepad = 1;
    w.frame({{pad::a, true, true}, {pad::x, true, true}});
    EXPECT_TRUE(w.keys().pressed(key::jump));
    EXPECT_TRUE(w.keys().pressed(key::action)); // Z, which the key map makes the action key
    w.frame({{pad::a, false, true}});
    EXPECT_TRUE(w.keys().released(key::jump));
    p.gamepad = 0;
    w.frame({{pad::start, true, true}});
    EXPECT_FALSE(w.keys().pressed(key::pause));
}

// A button (or the stick, which arrives as the d-pad) pressed and let go between two
// frames is a one-frame press followed by its release, never a key left held.
TEST_F(Shortcuts, AGamepadTapQuickerThanAFrameIsPressedAndLetGo) {
    p.gamepad = 1;
    struct Case {
        int button, key;
    };
    for (Case c : {Case{pad::a, key::jump}, Case{pad::right, key::right}, Case{pad::x, key::action},
                   Case{pad::start, key::pause}}) {
        SCOPED_TRACE(c.button);
        w.frame({{c.button, true, true}, {c.button, false, true}});
        EXPECT_TRUE(w.keys().pressed(c.key));
        EXPECT_TRUE(w.keys().released(c.key));
        EXPECT_FALSE(w.keys().held(c.key));
        w.frame();
        EXPECT_FALSE(w.keys().held(c.key));
        EXPECT_FALSE(w.keys().pressed(c.key));
    }

    // Let go and pressed again between two frames: a new press, and still held.
    w.frame({{pad::a, true, true}});
    w.frame({{pad::a, false, true}, {pad::a, true, true}});
    EXPECT_TRUE(w.keys().pressed(key::jump));
    EXPECT_TRUE(w.keys().held(key::jump));
    w.frame({{pad::a, false, true}});
    EXPECT_FALSE(w.keys().held(key::jump));
}

TEST_F(Shortcuts, ARoomTriedDirectlyIsLiveAtOnceAndAFadeEndsBlack) {
    EXPECT_GE(p.done, 1); // no fade-in
    w.frame();
    EXPECT_EQ(p.fading, 0);
    p.transition();
    for (int f = 0; f < 30; ++f) {
        w.frame();
        EXPECT_EQ(p.fading, 1) << f; // every picture of the fade-out is darkened, the last black
    }
    EXPECT_EQ(p.mode, 0); // and the fade-in has begun
}

TEST_F(Shortcuts, ASecondTransitionDuringAFadeOutKeepsTheFirstSnapshot) {
    Picture picture;
    w.set_picture(&picture);
    w.frame();
    p.transition();
    int first = p.back;
    EXPECT_GE(first, 0);
    frames(w, 10);
    p.transition();
    EXPECT_EQ(p.back, first);
    EXPECT_EQ(p.frames_left(Persistent::fadeturn), 30);
    frames(w, 30);
    EXPECT_EQ(p.mode, 0);
    EXPECT_EQ(w.snapshot_image(first), nullptr); // freed
}

TEST(Globals, TheNewGameResetsExactlyTheFirstTable) {
    Globals g;
    g.timer = 300;
    g.lives = 1;
    g.powerup = 4;
    g.inventory[3] = 9;
    g.prize[1] = 2;
    g.checkpoint = 12;
    g.carrieditem = 5;
    g.levelmusic = 3;
    g.file = "SaveB.sav";
    g.gBigCoin2 = 1;
    g.worldmap["a"] = "b";
    init_globals(g);
    Globals fresh;
    EXPECT_EQ(g.timer, 0);
    EXPECT_EQ(g.lives, 5);
    EXPECT_EQ(g.powerup, 0);
    EXPECT_EQ(g.inventory, fresh.inventory);
    EXPECT_EQ(g.prize, fresh.prize);
    EXPECT_EQ(g.checkpoint, -4);
    EXPECT_EQ(g.carrieditem, 5);
    EXPECT_EQ(g.levelmusic, 3);
    EXPECT_EQ(g.file, "SaveB.sav");
    EXPECT_EQ(g.gBigCoin2, 1);
    EXPECT_EQ(g.worldmap.size(), 1u);
}

} // namespace
} // namespace tulo::testing
