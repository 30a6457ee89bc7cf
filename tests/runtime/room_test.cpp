#include "test_kinds.h"

#include "runtime/recording.h"
#include "runtime/trace.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tulo::testing {
namespace {

namespace fs = std::filesystem;

class RoomFile : public ::testing::Test {
protected:
    fs::path dir =
        fs::temp_directory_path() /
        ("tulo-room-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::shared_ptr<Content> content = std::make_shared<Content>(*test_content({}));

    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
};

TEST_F(RoomFile, MistakesNameTheFileAndLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"place = []\n", 1, "a room needs a size"},
        {"size = [384]\n", 1, "size must be two numbers, [x, y]"},
        {"size = [384, 216]\nplace = [\n  { kind = \"walrus\", at = [0, 0] },\n]\n", 3,
         "no kind is named \"walrus\""},
        {"size = [384, 216]\nplace = [\n  { kind = \"logger\", at = [0, 0] },\n  { kind = "
         "\"logger\", at = [0, 0], colour = 3 },\n]\n",
         4, "the kind \"logger\" has no field \"colour\""},
        {"size = [384, 216]\nplace = [ { kind = \"logger\" } ]\n", 2,
         "a placed instance needs at = [x, y]"},
        {"size = [384, 216]\nplace = [ { kind = \"logger\", at = [0, 0], name = 4 } ]\n", 2,
         "\"name\" must be a text"},
        {"size = [384, 216]\nwidth = 3\n", 2, "a room has no setting \"width\""},
        {"size = [384, 216]\nlegend = { \"#\" = \"block\" }\ngrid = \"\"\"\n....\n..Q#\n\"\"\"\n",
         5, "the grid's 'Q' is not in the legend"},
        // The first row stands on the line of the quotes unless a line break follows them.
        {"size = [384, 216]\nlegend = { \"#\" = \"block\" }\ngrid = '''....\n..Q#\n'''\n", 4,
         "the grid's 'Q' is not in the legend"},
        {"size = [384, 216]\r\nlegend = { \"#\" = \"block\" }\r\ngrid = "
         "'''\r\n....\r\n..Q#\r\n'''\r\n",
         5, "the grid's 'Q' is not in the legend"},
        {"size = [384, 216]\nlegend = { \"#\" = \"block\" }\ngrid = \"..Q#\"\n", 3,
         "the grid's 'Q' is not in the legend"},
        {"size = [384, 216]\nlegend = { \"#\" = \"blocc\" }\ngrid = \"#\"\n", 2,
         "no kind is named \"blocc\""},
        {"size = [384, 216]\nplace = [ { kind = \"logger\", at = [0, 0], sprite = \"nope\" } ]\n",
         2, "no sprite is named \"nope\""},
        {"size = [384, 216]\nplace = [\n  { kind = \"logger\", at = [0, 0], id = 7 },\n  { kind = "
         "\"logger\", at = [32, 0], id = 7 },\n]\n",
         4, "the id 7 is placed twice"},
        {"size = [384, 216]\nplace = [ { kind = \"logger\", at = [0, 0], id = 100000 } ]\n", 2,
         "id must be a whole number from 0 to 99999"},
        {"size = [384, 216\n", 1, ""},
    };
    for (const Case& c : cases) {
        std::string path = write("broken.toml", c.text);
        try {
            load_room(path, *content, 0);
            ADD_FAILURE() << "no error for:\n" << c.text;
        } catch (const ContentError& e) {
            std::string expected = path + ":" + std::to_string(c.line) + ": " + c.message;
            if (*c.message)
                EXPECT_EQ(e.what(), expected) << c.text;
            else
                EXPECT_EQ(e.line(), c.line) << e.what();
        }
    }
}

TEST_F(RoomFile, PlaceComesFirstThenTheGridWithRowRunsMerged) {
    std::string path = write("r.toml", R"(size = [640, 216]
view = { size = [320, 180], border = [100, 50] }
place = [
  { kind = "logger", at = [64, 160], arm_in_create = 5, name = "hero", id = 7 },
  { kind = "block", at = [0, 192], scale = [40, 2] },
]
legend = { "#" = "block", "h" = "heavyblock", "L" = { kind = "logger", name = "cell" } }
grid = """
..L.
##hh###
"""
)");
    RoomDef r = load_room(path, *content, 3);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.view.w, 320);
    EXPECT_EQ(r.view.border_y, 50);
    ASSERT_EQ(r.placements.size(), 6u);
    const Placement& hero = r.placements[0];
    EXPECT_EQ(hero.id, 7);
    ASSERT_EQ(hero.settings.size(), 2u); // in the order they stand in the file
    const KindInfo& logger = content->registry->info(hero.kind);
    EXPECT_EQ(logger.fields[std::size_t(hero.settings[0].field)].name, "arm_in_create");
    EXPECT_EQ(logger.fields[std::size_t(hero.settings[1].field)].name, "name");
    // Both scales in one setting.
    const Placement& floor = r.placements[1];
    ASSERT_EQ(floor.settings.size(), 2u);
    const KindInfo& block = content->registry->info(floor.kind);
    EXPECT_EQ(block.fields[std::size_t(floor.settings[0].field)].name, "xscale");
    EXPECT_EQ(number_of(floor.settings[0].value), 40);
    EXPECT_EQ(block.fields[std::size_t(floor.settings[1].field)].name, "yscale");
    EXPECT_EQ(number_of(floor.settings[1].value), 2);
    EXPECT_EQ(r.placements[2].x, 32);
    EXPECT_EQ(r.placements[2].id, 4 * 100000 + 2); // identities made from room and place
    // "##" then "hh" then "###": one scaled block each.
    const Placement& run = r.placements[5];
    EXPECT_EQ(run.x, 64);
    EXPECT_EQ(run.y, 16);
    ASSERT_EQ(run.settings.size(), 1u);
    EXPECT_EQ(number_of(run.settings[0].value), 3);
    EXPECT_EQ(content->registry->info(r.placements[4].kind).name, "heavyblock");
}

// What is checked across the room order and the rooms. Rooms the content addresses by
// index are pinned in the order; a room put in before one of them shows at load, with the
// line of the pin. A handle names an instance placed in its own room, or one that goes on
// from room to room.
TEST_F(RoomFile, TheOrderAndWhatRoomsReferToAreChecked) {
    struct Case {
        const char* order;
        const char* first; // rooms/first.toml, when given
        const char* next;  // rooms/next.toml, when given
        const char* file;  // where the error is
        const char* error; // empty: it loads
    };
    const char* pinned = "rooms = [\"start\", { room = \"first\", at = 1 }, \"next\"]\n";
    const char* next_logger =
        "size = [384, 216]\nplace = [ { kind = \"logger\", at = [0, 0], id = 6 } ]\n";
    const Case cases[] = {
        {pinned, nullptr, nullptr, "", ""},
        {"rooms = [\n  \"start\", \"extra\",\n  { room = \"first\", at = 1 },\n]\n", nullptr,
         nullptr, "rooms/order.toml", ":3: \"first\" must stand at 1, not at 2"},
        {"rooms = [ { room = \"first\" } ]\n", nullptr, nullptr, "rooms/order.toml",
         ":1: a pinned room is { room = \"name\", at = index }"},
        {"rooms = [\"start\", { room = \"first\", at = 1 }]\nzzbogus = 3\n", nullptr, nullptr,
         "rooms/order.toml", ":2: the room order has no setting \"zzbogus\""},
        {pinned,
         "size = [384, 216]\nplace = [\n  { kind = \"logger\", at = [0, 0], id = 5 },\n"
         "  { kind = \"logger\", at = [0, 0], partner = 5 },\n]\n",
         nullptr, "", ""},
        {pinned,
         "size = [384, 216]\nplace = [\n  { kind = \"logger\", at = [0, 0], id = 5 },\n"
         "  { kind = \"logger\", at = [0, 0], partner = 7 },\n]\n",
         nullptr, "rooms/first.toml", ":4: partner = 7 names no instance placed in this room"},
        // Placed in another room, it is gone by the time this one is played...
        {pinned, "size = [384, 216]\nplace = [ { kind = \"logger\", at = [0, 0], partner = 6 } ]\n",
         next_logger, "rooms/first.toml", ":2: partner = 6 names no instance placed in this room"},
        // ...unless it goes on from room to room.
        {pinned, "size = [384, 216]\nplace = [ { kind = \"logger\", at = [0, 0], partner = 6 } ]\n",
         "size = [384, 216]\nplace = [ { kind = \"keeper\", at = [0, 0], id = 6 } ]\n", "", ""},
        {pinned, "size = [384, 216]\nplace = [ { kind = \"logger\", at = [0, 0], id = 6 } ]\n",
         next_logger, "rooms/next.toml", ":2: the identity 6 is used again (first at "},
    };
    fs::create_directories(dir / "sprites");
    fs::copy_file(fs::path(TULO_CONTENT_DIR) / "palette.toml", dir / "palette.toml");
    for (const Case& c : cases) {
        fs::remove_all(dir / "rooms");
        fs::create_directories(dir / "rooms");
        write("rooms/order.toml", c.order);
        if (c.first) write("rooms/first.toml", c.first);
        if (c.next) write("rooms/next.toml", c.next);
        std::string what = std::string(c.order) + (c.first ? c.first : "") + (c.next ? c.next : "");
        try {
            auto loaded = Content::load(dir.string(), test_registry());
            EXPECT_STREQ(c.error, "") << what;
            EXPECT_EQ(loaded->room("first").index, 1);
        } catch (const ContentError& e) {
            std::string expected = (dir / c.file).string() + c.error;
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << what;
        }
    }
}

// Given a list, the load notes every file's mistake and reads on: a broken sprite or
// sound file adds nothing, a broken room is not made, and what follows still loads.
// Without one, it stops at the first.
TEST_F(RoomFile, EveryMistakeIsNotedWhenAsked) {
    for (const char* folder : {"sprites", "sounds", "rooms"}) fs::create_directories(dir / folder);
    fs::copy_file(fs::path(TULO_CONTENT_DIR) / "palette.toml", dir / "palette.toml");
    fs::copy_file(fs::path(TULO_CONTENT_DIR) / "sounds" / "coin.score", dir / "sounds/b.score");
    write("sprites/a.toml", "[dot]\norigin = [0, 0]\nframes = ['K'\n");
    write("sprites/b.toml", "[good]\norigin = [0, 0]\nframes = ['K']\n");
    write("sounds/a.score", "tempo 120\nwhat is this\n");
    write("rooms/order.toml", "rooms = [\"start\", \"first\", \"next\"]\n");
    write("rooms/start.toml", "size = [384, 216]\nwidth = 3\n");
    write("rooms/first.toml", "size = [384, 216]\nheight = 3\n");
    write("rooms/next.toml",
          "size = [384, 216]\nplace = [ { kind = \"logger\", at = [0, 0], sprite = \"good\" } ]\n");
    const std::string expected[] = {
        "sprites/a.toml:3: Error while parsing array: encountered end-of-file",
        "sounds/a.score:2: unknown statement 'what'",
        "rooms/start.toml:2: a room has no setting \"width\"",
        "rooms/first.toml:2: a room has no setting \"height\"",
    };
    ContentErrors errors;
    auto loaded = Content::load(dir.string(), test_registry(), &errors);
    ASSERT_EQ(errors.size(), std::size(expected));
    for (std::size_t i = 0; i < errors.size(); ++i) {
        std::string want = (dir / expected[i]).string();
        EXPECT_EQ(std::string(errors[i].what()).substr(0, want.size()), want);
    }
    EXPECT_FALSE(loaded->sprite("dot"));
    EXPECT_TRUE(loaded->sprite("good"));
    EXPECT_FALSE(loaded->sound("a"));
    EXPECT_TRUE(loaded->sound("b"));
    EXPECT_FALSE(loaded->get(loaded->room("start"))->made());
    EXPECT_FALSE(loaded->get(loaded->room("first"))->made());
    ASSERT_TRUE(loaded->get(loaded->room("next"))->made());
    EXPECT_EQ(loaded->get(loaded->room("next"))->placements.size(), 1u);
    try {
        Content::load(dir.string(), test_registry());
        ADD_FAILURE() << "no error without a list";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.what(), std::string(errors[0].what()));
    }
}

TEST(Recordings, ParseKeysTouchesCommentsAndMistakes) {
    Recording r =
        parse_recording("30; 50 right action # run; then 20 left\n20 right jump @10,20\n\n5", "k");
    ASSERT_EQ(r.steps.size(), 4u);
    EXPECT_EQ(r.total_frames(), 105);
    EXPECT_EQ(r.steps[1].keys, (std::vector<int>{key::right, key::action}));
    EXPECT_EQ(r.steps[2].touches[0].y, 20);
    EXPECT_EQ(r.steps[2].line, 2);
    EXPECT_EQ(parse_recording(format_recording(r), "again").total_frames(), 105);
    for (auto [text, message] :
         {std::pair{"10 jmp", "k:1: no key is named \"jmp\""},
          {"1\nright", "k:2: a line must start with its number of frames, not \"right\""},
          {"3 @1", "k:1: a touch is written @X,Y, not @1"},
          {"1 pad\n2 pad pad-z", "k:2: no key is named \"pad-z\""},
          {"1 pad!", "k:1: no key is named \"pad!\""},
          {"1 jump!!", "k:1: no key is named \"jump!!\""}}) {
        try {
            parse_recording(text, "k");
            ADD_FAILURE() << text;
        } catch (const ContentError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST(Recordings, PlayAsPressesAndReleasesAgainstTheLastFrame) {
    RecordingPlayer p(parse_recording("2 right; 1 right jump; 1", "k"));
    std::vector<RecordedTouch> t;
    auto f1 = p.next(t);
    ASSERT_EQ(f1.size(), 1u);
    EXPECT_TRUE(f1[0].down);
    EXPECT_TRUE(p.next(t).empty());
    auto f3 = p.next(t);
    ASSERT_EQ(f3.size(), 1u);
    EXPECT_EQ(f3[0].code, key::jump);
    EXPECT_EQ(p.next(t).size(), 2u); // both released
}

// What the game reads of the devices in a frame.
std::string keys_read(const Keys& k) {
    std::string s = k.pad_connected() ? "pad" : "-";
    for (int c = 0; c < key::count; ++c)
        s += " " + std::to_string(k.held(c)) + std::to_string(k.pressed(c)) +
             std::to_string(k.released(c));
    s += " |";
    for (int b = 0; b < pad::count; ++b)
        s += " " + std::to_string(k.pad_held(b)) + std::to_string(k.pad_pressed(b)) +
             std::to_string(k.pad_released(b));
    return s;
}

// The pad is written as the game reads it: plugged in, and its buttons before they
// become keys. Played back, every frame reads the same as the frame recorded, taps and
// presses within a frame included, the raw x (which acts as jump) too.
TEST(Recordings, ThePadAndWhatIsStruckWithinAFrameReplayAsPlayed) {
    const KeyEvent plug{pad::plugged, true, true}, unplug{pad::plugged, false, true};
    auto down = [](int b) { return KeyEvent{b, true, true}; };
    auto up = [](int b) { return KeyEvent{b, false, true}; };
    const std::vector<std::vector<KeyEvent>> played = {
        {plug, {key::x, true}},
        {down(pad::right)},
        {},
        {down(pad::a), up(pad::a)}, // a tap
        {down(pad::a), up(pad::a)}, // and another
        {down(pad::b)},
        {up(pad::b), down(pad::b), {key::x, false}},           // let go and pressed again
        {up(pad::right), down(pad::right), up(pad::right)},    // from held, struck, let go
        {down(pad::left), up(pad::left), down(pad::left)},     // from free, struck, held
        {{key::jump, true}, {key::jump, false}, down(pad::y)}, // a key tapped
        {{key::x, true}, {key::x, false}, {key::x, true}},     // the raw x, as jump
        {up(pad::left), up(pad::b), up(pad::y), unplug, {key::x, false}},
        {},
        {plug, down(pad::start)},
        {unplug, up(pad::start), plug, down(pad::start)}, // another pad, its button down
    };
    RecordingWriter w;
    Keys live;
    std::vector<std::string> reads;
    for (const auto& events : played) {
        w.add_frame(events, {});
        live.begin_frame(events);
        reads.push_back(keys_read(live));
    }
    std::string text = format_recording(w.recording());
    EXPECT_EQ(text,
              "1 x pad\n2 x pad pad-right\n2 x pad pad-right pad-a!\n"
              "1 x pad pad-b pad-right\n1 pad pad-b pad-right pad-b!\n1 pad pad-b pad-right!\n"
              "1 pad pad-b pad-left pad-left!\n1 jump! pad pad-b pad-y pad-left\n"
              "1 x x! pad pad-b pad-y pad-left\n2\n1 pad pad-start\n1 pad pad-start pad-start!\n");
    EXPECT_EQ(format_recording(parse_recording(text, "k")), text);

    RecordingPlayer p(parse_recording(text, "k"));
    Keys again;
    std::vector<RecordedTouch> t;
    for (std::size_t f = 0; f < played.size(); ++f) {
        EXPECT_FALSE(p.done());
        again.begin_frame(p.next(t));
        EXPECT_EQ(keys_read(again), reads[f]) << "frame " << f;
    }
    EXPECT_TRUE(p.done());
    // Past the end nothing is held, and the pad is still there.
    again.begin_frame(p.next(t));
    EXPECT_TRUE(again.pad_connected());
    EXPECT_TRUE(again.pad_released(pad::start));

    // Written by hand, a button brings the pad with it, and a line without one takes it
    // out.
    RecordingPlayer by_hand(parse_recording("1 pad-start; 1", "k"));
    Keys k;
    k.begin_frame(by_hand.next(t));
    EXPECT_TRUE(k.pad_connected());
    EXPECT_TRUE(k.pad_pressed(pad::start));
    k.begin_frame(by_hand.next(t));
    EXPECT_FALSE(k.pad_connected());
}

TEST(Traces, TheSameRoomSeedAndKeysGiveTheSameTraceAndADifferenceIsFound) {
    auto run = [](bool break_one) {
        World w = started_world({{"r", 384, 216, {{"faller", 0, 0}, {"block", 0, 100}}}}, 3);
        std::string out;
        for (int i = 0; i < 40; ++i) {
            if (break_one && i == 17) w.find(Handle{1})->x += 1;
            w.frame({{key::right, i % 3 == 0}});
            out += trace_line(w, {{"faller"}, {}}) + "\n";
        }
        return out;
    };
    std::string a = run(false), b = run(false), broken = run(true);
    EXPECT_EQ(a, b);
    EXPECT_EQ(trace_difference(a, b), "");
    EXPECT_EQ(trace_difference(a, broken), "frame 18: watch/faller/0/x: 0 then 1");
    EXPECT_NE(a.find("\"box\":[0,"), std::string::npos);
}

} // namespace
} // namespace tulo::testing
