#include "test_kinds.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <utility>

namespace tulo::testing {
namespace {

using Lines = std::vector<std::string>;

template <int N>
class Filler : public Instance {
public:
    static void describe(Describe<Filler> d) { Instance::describe(d); }
};

template <int... N>
void add_fillers(Registry& r, std::integer_sequence<int, N...>) {
    ((r.add<Filler<N>, Instance>("filler" + std::to_string(N)),
      r.add<Filler<N>, Filler<N>>("filler" + std::to_string(N) + "_again")),
     ...);
}
template <int... N>
bool each_filler_is_its_first(const Registry& r, std::integer_sequence<int, N...>) {
    return ((r.of<Filler<N>>() == r.find("filler" + std::to_string(N))) && ...);
}

// One class may stand for several kinds that differ only in their rows of numbers: code
// naming the class means the first of them, however many kinds come after.
TEST(Kinds, AClassUnderSeveralNamesIsKnownByItsFirst) {
    Registry r;
    r.add<Block, Instance>("block");
    for (int round = 0; round < 3; ++round) r.add<Block, Block>("block" + std::to_string(round));
    add_fillers(r, std::make_integer_sequence<int, 60>{});
    r.add<Block, Block>("block_late");
    r.add<HeavyBlock, Block>("heavyblock");
    r.seal();
    EXPECT_EQ(r.of<Block>(), r.find("block"));
    EXPECT_EQ(r.info(r.find("heavyblock")).parent, r.find("block"));
    EXPECT_EQ(r.info(r.find("block_late")).parent, r.find("block"));
    EXPECT_TRUE(each_filler_is_its_first(r, std::make_integer_sequence<int, 60>{}));
    EXPECT_FALSE(r.of<Faller>());
}

TEST(Frame, EventsRunPhaseByPhaseInCreationOrder) {
    World w =
        started_world({{"r",
                        384,
                        216,
                        {{"logger", 10, 10, {{"name", std::string("a")}, {"arm_in_create", 1}}},
                         {"logger", 40, 10, {{"name", std::string("b")}}}}}});
    // The room is built before frame 1: creates and settings, game start, then room start.
    // `a`'s create ran before its settings, so its timer was not armed by the setting.
    EXPECT_EQ(lines_of_frame(w, 0), (Lines{"logger:create", "logger:create", "a:game_start",
                                           "b:game_start", "a:room_start", "b:room_start"}));
    w.find(Handle{1})->arm(0, 1);
    w.frame();
    EXPECT_EQ(lines_of_frame(w, 1), (Lines{"a:begin_step", "b:begin_step", "a:ring", "a:step",
                                           "b:step", "a:end_step", "b:end_step"}));
}

// A timer armed with n in frame F fires in frame F + n, whichever phase armed it.
class Armer : public Logger {
public:
    int phase = 0;
    static void describe(Describe<Armer> d) {
        Logger::describe(d);
        d.field("phase", &Armer::phase);
    }
    void begin_step() override {
        if (phase == 0 && world().frame_number() == 2) arm(0, 3);
    }
    void step() override {
        if (phase == 1 && world().frame_number() == 2) arm(0, 3);
        if (phase == 3 && world().frame_number() == 2) arm(0, 0.3);
    }
    void end_step() override {
        if (phase == 2 && world().frame_number() == 2) arm(0, 3);
    }
};

TEST(Timers, FireNFramesAfterTheFrameTheyWereArmedInWhateverThePhase) {
    auto reg = std::make_shared<Registry>();
    reg->add<Logger, Instance>("logger");
    reg->add<Block, Instance>("block");
    reg->add<Armer, Logger>("armer");
    reg->seal();
    auto content = test_content({});
    auto c = std::make_shared<Content>(*content);
    c->registry = reg;
    RoomDef r;
    r.name = "r";
    r.file = "r.toml";
    for (int phase = 0; phase < 4; ++phase) {
        Placement p;
        p.kind = reg->find("armer");
        p.id = phase + 1;
        const KindInfo& k = reg->info(p.kind);
        p.settings.push_back(
            {int(k.field("name") - k.fields.data()), std::string("p") + char('0' + phase), 0});
        p.settings.push_back({int(k.field("phase") - k.fields.data()), Real(phase), 0});
        r.placements.push_back(p);
    }
    c->rooms.push_back(r);
    World w(c);
    w.set_extension(std::make_unique<Log>());
    w.start(RoomId{0});
    for (int f = 0; f < 6; ++f) w.frame();
    for (int phase = 0; phase < 3; ++phase) {
        int fired = 0;
        for (std::int64_t f = 1; f <= 6; ++f)
            for (const std::string& l : lines_of_frame(w, f))
                if (l == std::string("p") + char('0' + phase) + ":ring") fired = int(f);
        EXPECT_EQ(fired, 5) << "armed in phase " << phase;
    }
    // A fraction rounds, to at least one frame.
    bool quick = false;
    for (const std::string& l : lines_of_frame(w, 3)) quick |= l == "p3:ring";
    EXPECT_TRUE(quick);
}

TEST(Timers, DoNotCountFramesWhileTheirOwnerIsInactive) {
    World w = started_world({{"r", 384, 216, {{"logger", 0, 0}}}});
    Instance& a = *w.find(Handle{1});
    a.arm(0, 3);
    w.frame();
    w.deactivate(a);
    w.frame();
    w.frame();
    w.activate(a);
    w.frame();
    EXPECT_EQ(a.frames_left(0), 1);
    w.frame();
    EXPECT_EQ(lines_of_frame(w, 5)[1], "logger:ring");
    a.arm(0, 0);
    EXPECT_EQ(a.frames_left(0), 0);
}

TEST(Motion, SpeedAndDirectionAreTwoViewsOfOneVelocity) {
    World w = started_world({{"r", 384, 216, {{"logger", 100, 100}}}});
    Instance& a = *w.find(Handle{1});
    a.motion_set(90, 3);
    EXPECT_EQ(a.hspeed.value(), 0.0);
    EXPECT_EQ(a.vspeed.value(), -3.0);
    a.friction = 1;
    w.frame();
    EXPECT_EQ(a.y, 98);
    w.frame();
    w.frame();
    EXPECT_EQ(a.speed(), 0);
    EXPECT_EQ(a.direction(), 90); // survives a speed of 0
    EXPECT_EQ(a.y, 97);
    a.friction = 0;
    a.gravity = 0.5;
    w.frame();
    EXPECT_EQ(a.vspeed, 0.5);
    EXPECT_EQ(a.y, 97.5);
    EXPECT_EQ(a.prevy, 97);
}

TEST(Boxes, EdgesAreWholeInclusivePixelsAtTheRoundedPosition) {
    World w = started_world({{"r", 384, 216, {{"logger", 0, 0}}}});
    Instance& a = *w.find(Handle{1});
    a.sprite = w.content().sprite("centred16");
    struct Case {
        double x, y, xs, ys;
        Rect box;
    };
    for (Case c :
         {Case{10, 20, 1, 1, {2, 12, 17, 27}},
          Case{10.5, 20.5, 1, 1, {2, 12, 17, 27}}, // halves go to the even side
          Case{11.5, 20.4, 1, 1, {4, 12, 19, 27}}, Case{10, 20, 2, 1, {-6, 12, 25, 27}},
          Case{10, 20, -1, 1, {2, 12, 17, 27}}, Case{10, 20, 0.5, 0.5, {6, 16, 13, 23}},
          Case{10.499996, 21.500004, 1, 1, {2, 14, 17, 29}}, // a hair off still counts
          // Far out or not a number, a position rounds as every whole number does.
          Case{7e8 + 0.25, -7e8, 1, 1, {700000000 - 8, -700000000 - 8, 700000007, -699999993}},
          Case{1e12, std::nan(""), 1, 1, {1000000000 - 8, -8, 1000000007, 7}}}) {
        a.x = c.x;
        a.y = c.y;
        a.xscale = c.xs;
        a.yscale = c.ys;
        EXPECT_EQ(a.box(), c.box) << c.x << "," << c.y << " scale " << c.xs;
    }
    a.sprite = w.content().sprite("block16");
    a.xscale = -1;
    a.yscale = 1;
    a.x = 32;
    a.y = 0;
    EXPECT_EQ(a.box(), (Rect{16, 0, 31, 15})); // mirrored about an origin at the left
}

TEST(Queries, MatchDescendantsInCreationOrderUnlessExact) {
    World w = started_world(
        {{"r", 384, 216, {{"heavyblock", 32, 0}, {"block", 0, 0}, {"block", 200, 0}}}});
    KindId block = w.registry().find("block"), heavy = w.registry().find("heavyblock");
    auto found = w.in_rect({0, 0, 63, 15}, {block});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->id.id, 1); // the heavy block was made first
    EXPECT_EQ(w.in_rect({63, 15, 0, 0}, {block, true}).size(), 1u);
    EXPECT_EQ(w.count(block), 3);
    EXPECT_EQ(w.count(block, true), 2);
    EXPECT_EQ(w.count(heavy), 1);
    EXPECT_EQ(w.at_point(47.9, 15.9, {block})->id.id, 1);
    EXPECT_EQ(w.at_point(48, 16, {block}), nullptr); // one past the edge
    EXPECT_EQ(w.nearest(150, 0, {block})->id.id, 3);
    EXPECT_EQ(w.on_line(-10, 8, 400, 8, {block})->id.id, 1);
    EXPECT_EQ(w.on_line(-10, 30, 400, 30, {block}), nullptr);
}

TEST(Queries, PreciseMasksTestPixels) {
    World w = started_world({{"r", 384, 216, {{"logger", 100, 100}, {"block", 0, 0}}}});
    Instance& disc = *w.find(Handle{1});
    disc.sprite = w.content().sprite("disc16");
    KindId block = w.registry().find("block");
    // The block's corner (15, 15) against the disc's corner: boxes meet, pixels do not.
    EXPECT_TRUE(w.meeting(disc, 23, 23, {block, false, false}).size() == 1);
    EXPECT_TRUE(w.meeting(disc, 23, 23, {block}).empty());
    EXPECT_EQ(w.meeting(disc, 20, 10, {block}).size(), 1u);
}

TEST(Activation, InactiveInstancesGetNothingAndAreNotFound) {
    World w = started_world({{"r", 384, 216, {{"logger", 0, 0}, {"block", 100, 0}}}});
    Instance& a = *w.find(Handle{1});
    Instance& b = *w.find(Handle{2});
    w.deactivate(a);
    w.deactivate(b);
    w.frame();
    EXPECT_TRUE(lines_of_frame(w, 1).empty());
    EXPECT_EQ(w.find(Handle{1}), nullptr);
    EXPECT_EQ(w.first_in_rect({100, 0, 101, 1}, {w.registry().find("block")}), nullptr);
    EXPECT_EQ(w.count(w.registry().find("block")), 0);
    w.refresh_group("none", {0, 0, 10, 10}); // a group with no members changes nothing
    w.activate_region({90, 0, 100, 5}, true);
    EXPECT_NE(w.find(Handle{2}), nullptr);
    EXPECT_EQ(w.find(Handle{1}), nullptr);
    EXPECT_NE(w.find_any(Handle{1}), nullptr);
    w.arm(Handle{1}, 0, 3); // through its handle, an inactive instance is not there
    EXPECT_EQ(a.frames_left(0), 0);
    // The logger has no box: a region cannot put it to sleep, as none could wake it.
    w.activate(a);
    w.deactivate_region({0, 0, 10, 10}, false);
    EXPECT_TRUE(a.active());
    EXPECT_FALSE(b.active());
}

// Puts the view at x = 50 every step, and shakes it 3 px in the first frame only.
class Panner : public Instance {
public:
    static void describe(Describe<Panner> d) { Instance::describe(d); }
    void step() override {
        world().view().x = 50;
        world().view().shake_x = world().frame_number() == 1 ? 3 : 0;
    }
};

TEST(Views, AShakeComesOffAgainButAPositionAKindSetStands) {
    auto reg = std::make_shared<Registry>();
    reg->add<Panner, Instance>("panner");
    reg->seal();
    World w(one_room_content(reg, {"panner"}, 1024));
    w.start(RoomId{0});
    std::vector<int> xs;
    for (int f = 0; f < 3; ++f) {
        w.frame();
        xs.push_back(w.view().x);
    }
    EXPECT_EQ(xs, (std::vector<int>{53, 50, 50}));
}

TEST(Motion, BackdropsDriftAndATiledOneComesRound) {
    auto c = std::make_shared<Content>(*test_content({{"r", 384, 216, {}}}));
    Backdrop drifting, tiled, still;
    drifting.sprite = tiled.sprite = still.sprite = SpriteId{0}; // 16 px square
    drifting.htile = false;
    drifting.hspeed = tiled.hspeed = -0.5;
    drifting.vspeed = 0.25;
    c->rooms[0].backdrops = {drifting, tiled, still};
    World w(c);
    w.start(RoomId{0});
    for (int i = 0; i < 40; ++i) w.frame();
    const std::vector<Backdrop>& b = w.backdrops();
    EXPECT_EQ(b[0].x, -20);
    EXPECT_EQ(b[0].y, 10);
    EXPECT_EQ(b[1].x, -4); // -20 is a whole turn of 16 and 4 more
    EXPECT_EQ(b[2].x, 0);
}

TEST(Animation, PassingAnEndWrapsAndRaisesTheEventOnce) {
    struct Case {
        int sprite; // block16 has one frame, centred16 four
        double speed;
        std::vector<int> frames; // in which the event comes, in the first 30
    };
    std::vector<int> every_frame(30);
    std::iota(every_frame.begin(), every_frame.end(), 1);
    const Case cases[] = {
        {0, 0.1, {10, 20, 30}}, // ten steps of 0.1 make 1, as Reals compare
        {0, 0.3, {4, 7, 10, 14, 17, 20, 24, 27, 30}},
        {0, 2.5, every_frame}, // past the end twice a frame, and one event
        {1, 0.2, {20}},
        {1, -0.5, {1, 9, 17, 25}}, // backwards, past 0 at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sprite " << c.sprite << " at " << c.speed);
        World w = started_world(
            {{"r",
              384,
              216,
              {{"logger", 0, 0, {{"sprite", Real(c.sprite)}, {"framespeed", Real(c.speed)}}}}}});
        std::vector<int> seen;
        for (int f = 1; f <= 30; ++f) {
            w.frame();
            for (const std::string& l : lines_of_frame(w, f))
                if (l == "logger:animation_end") seen.push_back(f);
            Real frame = w.find(Handle{1})->frame;
            EXPECT_TRUE(frame >= 0 && frame.value() < (c.sprite == 0 ? 1 : 4)) << frame.value();
        }
        EXPECT_EQ(seen, c.frames);
    }
}

// Makes a logger in its step, removes another, and deactivates a third.
class Meddler : public Logger {
public:
    static void describe(Describe<Meddler> d) { Logger::describe(d); }
    void step() override {
        if (world().frame_number() != 1) return;
        auto& made = world().make<Logger>(0, 0);
        made.name = "made";
        world().remove(*world().find(Handle{2}));
        world().deactivate(*world().find(Handle{3}));
        world().activate(*world().find_any(Handle{4}));
    }
};

TEST(Making, MidPhaseChangesTakeEffectAsTheRulesSay) {
    auto reg = std::make_shared<Registry>();
    reg->add<Logger, Instance>("logger");
    reg->add<Block, Instance>("block");
    reg->add<Meddler, Logger>("meddler");
    reg->seal();
    auto base = test_content({});
    auto c = std::make_shared<Content>(*base);
    c->registry = reg;
    RoomDef r;
    r.name = "r";
    r.file = "r.toml";
    const char* names[] = {"m", "gone", "asleep", "woken"};
    for (int i = 0; i < 4; ++i) {
        Placement p;
        p.kind = reg->find(i == 0 ? "meddler" : "logger");
        p.id = i + 1;
        const KindInfo& k = reg->info(p.kind);
        p.settings.push_back({int(k.field("name") - k.fields.data()), std::string(names[i]), 0});
        r.placements.push_back(p);
    }
    c->rooms.push_back(r);
    World w(c);
    w.set_extension(std::make_unique<Log>());
    w.start(RoomId{0});
    w.deactivate(*w.find(Handle{4}));
    w.frame();
    // The new one exists at once but gets no event of the phase it was made in (its
    // name is set after its create); the removed one runs destroy at once; the one put
    // to sleep misses its step; the woken one joins from the next phase, and each
    // phase runs in creation order.
    EXPECT_EQ(lines_of_frame(w, 1),
              (Lines{"m:begin_step", "gone:begin_step", "asleep:begin_step", "logger:create",
                     "gone:destroy", "m:end_step", "woken:end_step", "made:end_step"}));
    EXPECT_EQ(w.find(Handle{2}), nullptr);
    EXPECT_GT(w.find(Handle{5})->id.id, 4); // run-time ids start above every placed one
}

// A block that, as it is destroyed, asks what the queries still see of blocks.
class Witness : public Block {
public:
    static void describe(Describe<Witness> d) { Block::describe(d); }
    void destroy() override {
        World& w = world();
        KindId block = w.kind_of<Block>();
        log_of(w).lines.push_back("count=" + std::to_string(w.count(block)) +
                                  " all=" + std::to_string(w.all(block).size()) + " rect=" +
                                  std::to_string(w.in_rect({0, 0, 15, 15}, {block}).size()) +
                                  " point=" + (w.at_point(4, 4, {block}) ? "found" : "none"));
    }
};

TEST(Making, ARemovedInstanceIsGoneFromEveryQueryWhileItsDestroyRuns) {
    auto reg = std::make_shared<Registry>();
    reg->add<Logger, Instance>("logger");
    reg->add<Block, Instance>("block");
    reg->add<Witness, Block>("witness");
    reg->seal();
    World w(one_room_content(reg, {"witness"}));
    w.set_extension(std::make_unique<Log>());
    w.start(RoomId{0});
    w.frame();
    w.remove(*w.find(Handle{1}));
    EXPECT_EQ(log_of(w).lines, (Lines{"count=0 all=0 rect=0 point=none"}));
}

TEST(Touching, RunsEveryFrameOfOverlapAfterMotion) {
    World w = started_world({{"r", 384, 216, {{"faller", 0, 0}, {"block", 0, 40}}}});
    auto& f = static_cast<Faller&>(*w.find(Handle{1}));
    for (int i = 0; i < 20; ++i) w.frame();
    EXPECT_EQ(f.y, 24);
    EXPECT_GE(f.touches, 1);
    int before = f.touches;
    w.frame();
    EXPECT_EQ(f.touches, before); // standing on top, the boxes no longer overlap
}

TEST(Rooms, ChangeOrderAndPersistence) {
    World w = started_world(
        {{"one",
          384,
          216,
          {{"keeper", 0, 0, {{"name", std::string("k")}}},
           {"logger", 0, 0, {{"name", std::string("a")}}}}},
         {"two", 640, 216, {{"keeper", 0, 0}, {"logger", 0, 0, {{"name", std::string("b")}}}}}});
    auto& k = static_cast<Keeper&>(*w.find(Handle{1}));
    k.arm(0, 2);
    w.goto_room(RoomId{1});
    w.restart_room(); // of several requests the last wins ...
    w.goto_room(RoomId{1});
    w.frame();
    Lines tail;
    for (const std::string& l : lines_of_frame(w, 1))
        if (l.find("step") == std::string::npos) tail.push_back(l);
    EXPECT_EQ(tail,
              (Lines{"k:room_end", "a:room_end", "logger:create", "k:room_start", "b:room_start"}));
    EXPECT_EQ(w.room_width(), 640);
    ASSERT_NE(w.find(Handle{1}), nullptr); // the keeper kept its id, fields and timers
    EXPECT_EQ(k.rooms_seen, 2);
    EXPECT_EQ(k.frames_left(0), 1);
    EXPECT_EQ(w.count(w.registry().find("keeper")), 1); // not made twice
    EXPECT_EQ(w.find(Handle{2}), nullptr);
}

TEST(Keys, APressCountsForExactlyOneFrame) {
    World w = started_world({{"r", 384, 216, {}}});
    w.keys().map(key::x, key::jump);
    w.frame({{key::x, true}, {key::x, false}});
    EXPECT_TRUE(w.keys().pressed(key::jump)); // pressed and released within the frame
    EXPECT_FALSE(w.keys().held(key::jump));
    w.frame({{key::left, true}});
    EXPECT_FALSE(w.keys().pressed(key::jump));
    EXPECT_TRUE(w.keys().pressed(key::left));
    w.keys().clear(key::left);
    EXPECT_FALSE(w.keys().pressed(key::left));
    EXPECT_FALSE(w.keys().held(key::left));
    w.frame();
    EXPECT_TRUE(w.keys().held(key::left));
    EXPECT_FALSE(w.keys().pressed(key::left));
    w.keys().press(key::left); // a key that is down: no new press
    EXPECT_FALSE(w.keys().pressed(key::left));
    w.keys().press(key::z);
    EXPECT_TRUE(w.keys().pressed(key::z));
    w.keys().release_all();
    EXPECT_TRUE(w.keys().released(key::left));
}

TEST(Determinism, ACopyPlaysOnExactlyLikeTheOriginal) {
    World a = started_world({{"r", 384, 216, {{"faller", 0, 0}, {"block", 0, 100}}}}, 7);
    for (int i = 0; i < 5; ++i) a.frame();
    World b = a;
    a.random().next();
    b.random().next();
    for (int i = 0; i < 30; ++i) {
        a.frame();
        b.frame();
    }
    EXPECT_EQ(a.find(Handle{1})->y, b.find(Handle{1})->y);
    EXPECT_EQ(log_of(a).lines, log_of(b).lines);
    EXPECT_EQ(a.random().next(), b.random().next());
    EXPECT_EQ(&b.find(Handle{1})->world(), &b); // the copy's instances live in the copy
}

} // namespace
} // namespace tulo::testing

namespace tulo::testing {
namespace {

TEST(Paths, AreFollowedRelativeToTheStartAndGoOnFromTheirEnd) {
    auto c = std::make_shared<Content>(*test_content({{"r", 384, 216, {{"logger", 100, 50}}}}));
    Path p;
    p.name = "step";
    p.points = {{0, 0}, {4, 0}, {4, 4}};
    c->paths.push_back(p);
    World w(c);
    w.set_extension(std::make_unique<Log>());
    w.start(RoomId{0});
    Instance& a = *w.find(Handle{1});
    a.path_start(PathId{0}, 2, Instance::PathEnd::go_on);
    std::vector<std::pair<double, double>> seen;
    for (int i = 0; i < 6; ++i) {
        w.frame();
        seen.emplace_back(a.x.value(), a.y.value());
    }
    EXPECT_EQ(seen, (std::vector<std::pair<double, double>>{
                        {102, 50}, {104, 50}, {104, 52}, {104, 54}, {106, 54}, {108, 54}}));
    a.path_start(PathId{0}, 8, Instance::PathEnd::stop);
    w.frame();
    EXPECT_FALSE(a.on_path());
    EXPECT_EQ(a.x, 112);
    EXPECT_EQ(a.y, 58);
}

TEST(Determinism, PictureOrNotTheGameIsTheSame) {
    auto run = [](bool with_picture) {
        World w = started_world({{"r", 384, 216, {{"faller", 0, 0}, {"block", 0, 100}}}}, 5);
        Picture picture;
        if (with_picture) w.set_picture(&picture);
        std::string out;
        for (int i = 0; i < 30; ++i) {
            w.frame();
            out += std::to_string(w.find(Handle{1})->y.value()) + ",";
        }
        return std::pair{out, picture.view.empty()};
    };
    auto [with, empty_with] = run(true);
    auto [without, empty_without] = run(false);
    EXPECT_EQ(with, without);
    EXPECT_FALSE(empty_with); // the picture was really drawn
    EXPECT_TRUE(empty_without);
}

} // namespace
} // namespace tulo::testing

namespace tulo::testing {
namespace {

TEST(Determinism, AMovedWorldsInstancesLiveInIt) {
    World a = started_world({{"r", 384, 216, {{"faller", 0, 0}, {"block", 0, 100}}}});
    World b = std::move(a);
    b.frame();
    EXPECT_EQ(&b.find(Handle{1})->world(), &b);
    World c = started_world({{"r", 384, 216, {{"logger", 0, 0}}}});
    c = std::move(b);
    c.frame();
    EXPECT_EQ(&c.find(Handle{1})->world(), &c);
    EXPECT_EQ(log_of(c).lines.back().substr(0, 2), "2:"); // it played on, as itself
}

TEST(Rooms, ARoomNotMadeYetIsRefusedAndTheGameStaysWhereItIs) {
    World w = started_world({{"r", 384, 216, {{"logger", 0, 0}}}});
    auto c = std::make_shared<Content>(w.content());
    RoomDef unmade;
    unmade.name = "later";
    c->rooms.push_back(unmade);
    World v(c);
    v.set_extension(std::make_unique<Log>());
    v.start(RoomId{0});
    v.goto_room(RoomId{1});
    v.frame();
    EXPECT_EQ(v.room(), RoomId{0});
    EXPECT_EQ(v.missing_room(), RoomId{1});
    EXPECT_NE(v.find(Handle{1}), nullptr);
    // Copies, made or assigned, know it too.
    World made = v;
    World assigned = started_world({{"r", 384, 216, {}}});
    assigned = v;
    EXPECT_EQ(made.missing_room(), RoomId{1});
    EXPECT_EQ(assigned.missing_room(), RoomId{1});
}

} // namespace
} // namespace tulo::testing
