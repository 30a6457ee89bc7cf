#include "core/entity/carry.h"
#include "core/game_fixture.h"
#include "elements/warps/warps.h"
#include "player/pelko.h"
#include "player/poses.h"
#include "player/transitions.h"

namespace tulo::testing {
namespace {

// A level 640 px wide with its manager and the ground's top at y = 176, open under
// x = 192..223 for a vine to come up through; and whatever the test places.
std::string level(const std::string& places) {
    return R"(size = [640, 216]
place = [ { kind = "levelmanager", at = [0, 0], leveltime = 300 },
          { kind = "solid", at = [0, 176], xscale = 12, yscale = 3 },
          { kind = "solid", at = [224, 176], xscale = 26, yscale = 3 },
)" + places +
           "]\n";
}

struct Transitions : ::testing::Test {
    GameRooms rooms;
    std::vector<std::string> heard;
    int made = 0;

    World play(const std::string& places, std::vector<std::string> sets = {}) {
        heard.clear();
        return rooms.start(rooms.room("transition_" + std::to_string(made++), level(places)),
                           std::move(sets));
    }
    void frame(World& w) {
        w.frame();
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    template <class K>
    static K* first(World& w) {
        auto a = w.all(w.kind_of<K>());
        return a.empty() ? nullptr : static_cast<K*>(a.front());
    }
    int heard_count(const std::string& name) const {
        return int(std::count(heard.begin(), heard.end(), name));
    }
};

// How the level manager places him, by the postchange the last room handed over.
TEST_F(Transitions, TheRoomStartsHimInTheArrivalTheWayInNamed) {
    World placed =
        play(R"({ kind = "pelko", at = [64, 144] },)", {"postchange=0", "postx=300", "posty=144"});
    ASSERT_EQ(placed.all(placed.kind_of<Pelko>()).size(), 1u);
    EXPECT_EQ(first<Pelko>(placed)->startx, 300);
    EXPECT_EQ(globals(placed).postchange, int(PostChange::defaultstart));

    // Out of a pipe: it sets off rightward until a marker turns it.
    World piped = play(R"({ kind = "pelko", at = [64, 144] },
          { kind = "up", at = [368, 192] },)",
                       {"postchange=1", "postx=320", "posty=176"});
    EXPECT_FALSE(first<Pelko>(piped));
    auto* form = first<WarpPelko>(piped);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->x, 320);
    int f = 0;
    for (; f < 30 && form->direction() == 0; ++f) frame(piped);
    EXPECT_EQ(f, 11); // 33 px on at 3 px a frame under the ground, to the marker
    EXPECT_EQ(form->direction(), 90);
    EXPECT_EQ(form->x, 352); // the turn set him back on the grid

    // Jumping up from below the room: the hero once above where he was sent.
    World jumped = play("", {"postchange=2", "postx=300", "posty=100"});
    auto* jump = first<JumpSpawn>(jumped);
    ASSERT_TRUE(jump);
    EXPECT_EQ(jump->y, 216);
    EXPECT_EQ(jump->vspeed, JumpSpawn::leap);
    f = 0;
    while (!first<Pelko>(jumped) && f < 60) {
        frame(jumped);
        ++f;
    }
    EXPECT_EQ(f, 21); // 216 - 20 * 6 is the first y above 100
    ASSERT_TRUE(first<Pelko>(jumped));
    EXPECT_EQ(first<Pelko>(jumped)->vspeed, JumpSpawn::leap);
    EXPECT_FALSE(first<JumpSpawn>(jumped));
}

TEST_F(Transitions, OnAVineHeClimbsInFromBelowAndHoldsOnAfter208Frames) {
    World w = play("", {"postchange=3", "postx=208", "posty=0"});
    auto* vine = first<VineSpawn>(w);
    ASSERT_TRUE(vine);
    auto stalks = w.all(w.kind_of<Beanstalk>());
    ASSERT_EQ(stalks.size(), 1u);
    EXPECT_EQ(stalks[0]->x, 200);
    EXPECT_EQ(stalks[0]->y, 216);
    int total = VineSpawn::grow_frames + VineSpawn::climb_frames;
    for (int f = 1; f < total; ++f) {
        frame(w);
        if (f == VineSpawn::grow_frames - 1) {
            EXPECT_EQ(vine->y, 216); // the vine grows first
        }
    }
    EXPECT_FALSE(first<Pelko>(w));
    EXPECT_EQ(vine->y, 216 - VineSpawn::climb_frames);
    EXPECT_FALSE(w.all(w.kind_of<Vine>()).empty());
    // Due now: he is handed over clinging to the vine, as the hero's first step finds him.
    ASSERT_EQ(vine->frames_left(VineSpawn::climbend), 1);
    vine->on_climbend();
    Pelko* hero = first<Pelko>(w);
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->startx, 208);
    EXPECT_EQ(hero->starty, 216 - VineSpawn::climb_frames);
    EXPECT_EQ(hero->state, int(HeroState::climbing));
    EXPECT_EQ(hero->gravity, 0);
    EXPECT_FALSE(first<VineSpawn>(w));
}

// Handed over on the vine he stays on it, and climbs it.
TEST_F(Transitions, ArrivedOnTheVineHeHangsOnAndClimbs) {
    World w = play("", {"postchange=3", "postx=208", "posty=0"});
    while (!first<Pelko>(w) && w.frame_number() < 300) frame(w);
    Pelko* hero = first<Pelko>(w);
    ASSERT_TRUE(hero);
    Real top = hero->y;
    for (int f = 0; f < 60; ++f) frame(w);
    EXPECT_EQ(hero->state, int(HeroState::climbing));
    EXPECT_EQ(hero->y, top);
    w.frame({{key::up, true}});
    for (int f = 0; f < 10; ++f) frame(w);
    EXPECT_EQ(hero->y, top - 11);
    EXPECT_EQ(hero->state, int(HeroState::climbing));
}

TEST_F(Transitions, JumpingInFromBelowHeBringsWhatHeCarriedAlong) {
    int vegetable = rooms.content()->registry->find("vegetable_small").index;
    World w = play(
        "", {"postchange=2", "postx=300", "posty=100", "carrieditem=" + std::to_string(vegetable)});
    auto* jump = first<JumpSpawn>(w);
    ASSERT_TRUE(jump);
    EXPECT_EQ(jump->sprite, pelkocarry(w)); // taken up at the room's start
    EXPECT_EQ(jump->frame, small_air_frame);
    while (!first<Pelko>(w) && w.frame_number() < 60) frame(w);
    ASSERT_TRUE(first<Pelko>(w));
    EXPECT_EQ(first<Pelko>(w)->holding, int(Hands::overhead));
    EXPECT_EQ(globals(w).shallihold, 0);
}

// He climbs in with both hands on the vine: what he carried falls at the room's start,
// and the hero handed over at the top of the climb holds nothing.
TEST_F(Transitions, ClimbingInOnAVineHeLeavesWhatHeCarriedBehind) {
    int vegetable = rooms.content()->registry->find("vegetable_small").index;
    World w = play(
        "", {"postchange=3", "postx=208", "posty=0", "carrieditem=" + std::to_string(vegetable)});
    auto* veg = first<VegetableSmall>(w);
    ASSERT_TRUE(veg);
    for (int f = 0; f < 60 && veg->held == int(Carried::overhead); ++f) frame(w);
    EXPECT_EQ(veg->held, int(Carried::thrown));
    while (!first<Pelko>(w) && w.frame_number() < 300) frame(w);
    ASSERT_TRUE(first<Pelko>(w));
    EXPECT_EQ(first<Pelko>(w)->holding, int(Hands::emptyhanded));
    EXPECT_EQ(globals(w).shallihold, 0);
}

TEST_F(Transitions, APipeCannonShootsHimOut) {
    struct Case {
        const char* name;
        const char* cannon;
        int wait;    // before the shot
        Real hspeed; // the hero's, once out
        Real vspeed;
    };
    const Case cases[] = {
        {"straight up to the marker", "pipecannon", WarpPelko::straight_wait, 0,
         WarpPelko::straight_rise},
        {"up and on, becoming the hero as he falls", "diagonalcannon", WarpPelko::diagonal_wait,
         WarpPelko::diagonal_h, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = play(std::string(R"({ kind = "solid", at = [288, 96], xscale = 4, yscale = 5 },
          { kind = ")") +
                       c.cannon + R"(", at = [304, 128] },
          { kind = "down", at = [304, 16] },)");
        auto& form = w.make<WarpPelko>(320, 112);
        form.set_direction(270);
        frame(w);
        EXPECT_NE(form.cannon, 0);
        EXPECT_EQ(form.speed(), 0);
        heard.clear();
        for (int f = 1; f < c.wait; ++f) frame(w);
        EXPECT_EQ(heard_count("explode"), 0);
        frame(w);
        EXPECT_EQ(heard_count("explode"), 1);
        EXPECT_TRUE(form.visible);
        for (int f = 0; f < 120 && !first<Pelko>(w); ++f) frame(w);
        Pelko* hero = first<Pelko>(w);
        ASSERT_TRUE(hero);
        EXPECT_EQ(hero->hspeed, c.hspeed);
        EXPECT_EQ(hero->vspeed, c.vspeed);
    }
}

// Sideways he walks, and walks backwards pulling an item along; up or down he faces us.
TEST_F(Transitions, ThePipeFormFacesTheWayItsLoadSays) {
    struct Case {
        const char* name;
        Real direction;
        bool carrying;
        int direct;
        Pose pose;
    };
    const Case cases[] = {
        {"rightward", 0, false, 1, Pose::walk},
        {"leftward", 180, false, -1, Pose::walk},
        {"rightward with an item", 0, true, -1, Pose::hold},
        {"downward with an item", 270, true, 1, Pose::warp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = play(c.carrying ? R"({ kind = "roundmukko_hold", at = [0, 0], held = 1 },)" : "");
        auto& form = w.make<WarpPelko>(320, 40);
        form.set_direction(c.direction);
        frame(w);
        frame(w);
        EXPECT_EQ(form.holding, c.carrying ? int(Hands::infront) : 0);
        EXPECT_EQ(form.direct, c.direct);
        EXPECT_EQ(form.sprite, pose_sprite(w, c.pose));
    }
}

TEST_F(Transitions, TheNoteBlockLaunchLeavesForItsRoomAboveTheTop) {
    RoomId above = rooms.room("note_above", level(""));
    World w = play("");
    auto& form = w.make<WarpNoteBlock>(300, 60);
    form.myroom = above;
    form.holding = int(Hands::infront);
    frame(w);
    EXPECT_EQ(form.sprite, pelkohold(w));
    EXPECT_EQ(form.frame, small_air_frame);
    for (int f = 0; f < 30 && w.room() != above; ++f) frame(w);
    EXPECT_EQ(w.room(), above);
}

TEST_F(Transitions, TheDoorFormStepsBehindTheDoorAfter27Frames) {
    World w = play("");
    auto& form = w.make<DoorPelko>(300, 144);
    EXPECT_EQ(form.sprite, pelkowarp(w));
    for (int f = 1; f < DoorPelko::inside_frames; ++f) frame(w);
    EXPECT_FALSE(form.behind_the_door());
    frame(w);
    EXPECT_TRUE(form.behind_the_door());
}

} // namespace
} // namespace tulo::testing
