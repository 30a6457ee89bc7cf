#include "core/ui/menus.h"
#include "core/ui/tutorial.h"
#include "game_fixture.h"

namespace tulo::testing {
namespace {

// The first level's welcome in a room of its own: Tulo starts left of the unseen column
// and walks right through it; the welcome stone hangs further on.
std::string welcome_room() {
    return R"(size = [768, 216]
place = [ { kind = "levelmanager", at = [0, 0], leveltime = 300 },
          { kind = "solid", at = [0, 192], xscale = 48, yscale = 2 },
          { kind = "pelko", at = [48, 160] },
          { kind = "show_tutorial_message", at = [96, 0], yscale = 12, message_block = 900 },
          { kind = "messageblock", at = [240, 112], id = 900, varmsg = "Welcome!" } ]
)";
}

struct Tutorial : ::testing::Test {
    GameRooms rooms;
    RoomId room = rooms.room("tutorial_test", welcome_room());

    static int boxes(World& w) { return w.count(w.kind_of<MessageBox>()); }
    static void hold(World& w, int code, bool down) { w.frame({{code, down}}); }
    // Closes the box the way a player does: the page at once, then away.
    static void read_and_close(World& w) {
        for (int i = 0; i < 200 && boxes(w) > 0; ++i) w.frame({{key::jump, i % 2 == 0}});
    }
    // Walks right until the trigger notices him; the frames it took.
    static int walk_in(World& w) {
        auto& trigger = only<ShowTutorialMessage>(w);
        hold(w, key::right, true);
        for (int f = 1; f <= 200; ++f) {
            if (trigger.activated) return f;
            w.frame();
        }
        return -1;
    }
};

TEST_F(Tutorial, WalkingInShowsTheWelcomeOnceAVisitOnlyWhileTheHintsAreOn) {
    struct Case {
        const char* flag;
        bool speaks;
    };
    for (Case c : {Case{"true", true}, Case{"false", false}, Case{"0", false}}) {
        SCOPED_TRACE(c.flag);
        World w = rooms.start(room, {std::string("Level1Tutorial=") + c.flag});
        frames(w, 3);
        ASSERT_GT(walk_in(w), 0);
        hold(w, key::right, false);
        int waited = 1; // frames since the one he walked in
        while (boxes(w) == 0 && waited < 100) {
            w.frame();
            ++waited;
        }
        if (!c.speaks) {
            EXPECT_EQ(boxes(w), 0);
            continue;
        }
        // The stone speaks as if struck, the fixed wait after the touch.
        EXPECT_EQ(waited, ShowTutorialMessage::speak_after);
        frames(w, 2);
        EXPECT_EQ(only<MessageBox>(w).varmsg, "Welcome!");
        read_and_close(w);
        ASSERT_EQ(boxes(w), 0);

        // Back and forth over the column: it has spoken for this visit.
        for (int code : {key::left, key::right, key::left}) {
            hold(w, code, true);
            frames(w, 40);
            hold(w, code, false);
        }
        frames(w, 60);
        EXPECT_EQ(boxes(w), 0);

        // A new visit of the room welcomes him again.
        w.restart_room();
        frames(w, 60);
        ASSERT_GT(walk_in(w), 0);
        hold(w, key::right, false);
        frames(w, ShowTutorialMessage::speak_after + 2);
        EXPECT_EQ(boxes(w), 1);
    }
}

} // namespace
} // namespace tulo::testing
