// What `--record` writes of a game played on a gamepad plays the same game again.

#include "core/game_fixture.h"
#include "game/playthrough.h"
#include "player/pelko.h"
#include "runtime/recording.h"

namespace tulo::testing {
namespace {

TEST(PadRecordings, AGameOnTheGamepadReplaysTheSame) {
    GameRooms rooms;
    RoomId room = rooms.room("pad_meadow", level_on_a_floor(R"(
          { kind = "pelko", at = [100, 160] },
)"));
    // The pad is there from the first frame: it runs (the stick pushed right, with the
    // run button), jumps, hops, then the keyboard takes over and the pad is pulled out.
    auto input = [](int f) -> std::vector<KeyEvent> {
        switch (f) {
        case 0:
            return {{pad::plugged, true, true}, {pad::right, true, true}, {pad::b, true, true}};
        case 30:
            return {{pad::a, true, true}};
        case 42:
            return {{pad::a, false, true}};
        case 70:
            return {{pad::right, false, true}, {pad::b, false, true}, {key::left, true}};
        case 74: // a hop on a tap shorter than a frame
            return {{pad::a, true, true}, {pad::a, false, true}};
        case 80:
            return {{key::jump, true}, {pad::plugged, false, true}};
        case 90:
            return {{key::jump, false}, {key::left, false}};
        default:
            return {};
        }
    };
    const TraceOptions watch{{"pelko"}, {}};
    constexpr int length = 120;

    World played = rooms.start(room);
    RecordingWriter writer;
    std::string trace;
    for (int f = 0; f < length; ++f) {
        std::vector<KeyEvent> events = input(f);
        writer.add_frame(events, {});
        played.frame(events);
        trace += trace_line(played, watch) + "\n";
    }
    std::string text = format_recording(writer.recording());
    EXPECT_NE(text.find("pad-right"), std::string::npos) << text;

    World again = rooms.start(room);
    RecordingPlayer player(parse_recording(text, "pad.keys"));
    std::string replayed;
    std::vector<RecordedTouch> touches;
    for (int f = 0; f < length; ++f) {
        again.frame(player.next(touches));
        replayed += trace_line(again, watch) + "\n";
    }
    EXPECT_EQ(trace_difference(trace, replayed), "") << text;

    // The pad made the hero run and jump: the game is not one of standing still.
    Pelko& hero = only<Pelko>(played);
    EXPECT_NE(hero.x, hero.startx);

    // And so does a playthrough holding it.
    Playthrough p = parse_playthrough("#! start pad_meadow\n" + text, "pad.keys");
    PlayedGame through = replay_playthrough(rooms.content(), p);
    Pelko& hero_again = only<Pelko>(through.world);
    EXPECT_EQ(hero_again.x.value(), hero.x.value());
    EXPECT_EQ(hero_again.y.value(), hero.y.value());
}

} // namespace
} // namespace tulo::testing
