#include "core/effects/effects.h"
#include "core/game_fixture.h"
#include "player/forms.h"
#include "player/pelko.h"

namespace tulo::testing {
namespace {

// Ground at y = 192; a vine (or a net) from y = 96 down to the ground at x = 200..215,
// with a one-way ledge across its top at y = 80 (or not); the hero small, standing at
// the vine.
std::string vine_room(const char* climbable = "climb", bool ledge = true) {
    return std::string(R"(size = [800, 216]
place = [ { kind = "solid", at = [0, 192], xscale = 50, yscale = 2 },
          { kind = ")") +
           climbable + R"(", at = [200, 96], yscale = 6 },
          { kind = "pelko", at = [208, 160] },
)" +
           (ledge ? R"(          { kind = "solidtop", at = [184, 80], xscale = 4 },
)"
                  : "") +
           "]\n";
}

// Two walls facing each other across a shaft x = 160..239, from y = 0 down to the
// ground at 192; the hero high up in it (at x = 234 his box touches the right wall).
std::string shaft_room(int hero_y = 40, int hero_x = 228) {
    return R"(size = [400, 216]
place = [ { kind = "solid", at = [0, 192], xscale = 25, yscale = 2 },
          { kind = "solid", at = [128, 0], xscale = 2, yscale = 12 },
          { kind = "solid", at = [240, 0], xscale = 2, yscale = 12 },
          { kind = "pelko", at = [)" +
           std::to_string(hero_x) + ", " + std::to_string(hero_y) + R"(] },
]
)";
}

struct Climbing : ::testing::Test {
    GameRooms rooms;
    int made = 0;
    std::vector<std::string> heard;
    World play(const std::string& toml, std::vector<std::string> sets = {}) {
        return rooms.start(rooms.room("climb_" + std::to_string(made++), toml), std::move(sets));
    }
    static Pelko& hero(World& w) { return only<Pelko>(w); }
    void frame(World& w, std::vector<KeyEvent> keys = {}) {
        w.frame(keys);
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    bool heard_sound(const std::string& name) const {
        return std::find(heard.begin(), heard.end(), name) != heard.end();
    }
};

TEST_F(Climbing, UpTakesHoldOfTheVineAndTheArrowsMoveHimAPixelAFrame) {
    World w = play(vine_room());
    frames(w, 5);
    Pelko& p = hero(w);
    ASSERT_EQ(p.y, 160);
    frame(w, {{key::up, true}});
    EXPECT_EQ(p.state, int(HeroState::climbing));
    EXPECT_EQ(p.gravity, 0);
    frames(w, 10);
    ASSERT_EQ(p.state, int(HeroState::climbing)); // off the ground, on the vine
    Real before = p.y;
    frames(w, 20);
    EXPECT_EQ(p.y, before - 20);
    EXPECT_EQ(p.vspeed, -1);
    EXPECT_EQ(p.sprite, pelkoclimb(w));
    // Letting go of the arrows he hangs still.
    frame(w, {{key::up, false}});
    before = p.y;
    frames(w, 30);
    EXPECT_EQ(p.y, before);
    EXPECT_EQ(p.state, int(HeroState::climbing));
    // Sideways, and he turns to the way he climbs.
    frame(w, {{key::left, true}});
    frames(w, 2);
    EXPECT_EQ(p.hspeed, -1);
    EXPECT_EQ(p.direct, -1);
    frame(w, {{key::left, false}});
    // Down the vine to the ground, where he stands again.
    frame(w, {{key::down, true}});
    for (int f = 0; f < 120 && p.state == int(HeroState::climbing); ++f) frame(w);
    EXPECT_EQ(p.state, int(HeroState::standing));
    frames(w, 3);
    EXPECT_EQ(p.y, 160);
}

TEST_F(Climbing, TheJumpKeyLeapsOffAndUpStillHeldTakesHoldAgain) {
    struct Case {
        const char* name;
        bool up_held;
        int state_after; // the frame after the leap
    };
    const Case cases[] = {
        {"let go", false, int(HeroState::airborne)},
        {"UP held", true, int(HeroState::climbing)},
    };
    for (const Case& c : cases) {
        heard.clear();
        World w = play(vine_room());
        frames(w, 5);
        Pelko& p = hero(w);
        frames(w, 20, {{key::up, true}});
        if (!c.up_held) frame(w, {{key::up, false}});
        frame(w, {{key::jump, true}});
        EXPECT_EQ(p.vspeed, Pelko::climb_jump) << c.name;
        EXPECT_EQ(p.state, int(HeroState::airborne)) << c.name;
        EXPECT_TRUE(heard_sound("jump")) << c.name;
        frame(w);
        EXPECT_EQ(p.state, c.state_after) << c.name;
    }
    // Let go, he falls back to the ground past the vine.
    World w = play(vine_room());
    frames(w, 5);
    Pelko& p = hero(w);
    frames(w, 20, {{key::up, true}});
    frame(w, {{key::up, false}, {key::jump, true}});
    frames(w, 80, {{key::jump, false}});
    EXPECT_LT(p.state, int(HeroState::airborne));
    EXPECT_EQ(p.y, 160);
}

// Off the vine's top cell he is on foot; UP catches the vine again as he drops back, so
// he bobs at its top. A one-way ledge there he climbs up through and stands on.
TEST_F(Climbing, AtTheTopOfTheVineHeBobsOrClimbsOutOntoTheLedge) {
    {
        World w = play(vine_room("climb", false));
        frames(w, 5);
        Pelko& p = hero(w);
        frame(w, {{key::up, true}});
        int highest = 200, left_vine = 0;
        for (int f = 0; f < 150; ++f) {
            frame(w);
            highest = std::min(highest, p.box().bottom);
            if (f > 100 && p.state != int(HeroState::climbing)) ++left_vine;
        }
        EXPECT_GT(left_vine, 0);
        EXPECT_LT(left_vine, 50);
        EXPECT_GE(highest, 96 - 4);
        EXPECT_LT(highest, 96);
        // Let go, he drops to the ground.
        frames(w, 80, {{key::up, false}});
        EXPECT_EQ(p.y, 160);
    }
    World w = play(vine_room());
    frames(w, 5);
    Pelko& p = hero(w);
    frames(w, 150, {{key::up, true}});
    EXPECT_EQ(p.y, 80 - Pelko::frame_height);
    EXPECT_LT(p.state, int(HeroState::airborne));
}

TEST_F(Climbing, TheActionKeyStrikesThroughANetButNotOnAVine) {
    for (const char* kind : {"climb_net", "climb"}) {
        heard.clear();
        World w = play(vine_room(kind));
        frames(w, 5);
        Pelko& p = hero(w);
        frames(w, 20, {{key::up, true}});
        frame(w, {{key::up, false}, {key::action, true}});
        bool net = std::string(kind) == "climb_net";
        EXPECT_EQ(p.netsmack, net ? 1 : 0) << kind;
        EXPECT_EQ(heard_sound("bump"), net) << kind;
        EXPECT_EQ(p.frames_left(Pelko::fireattempt), 0) << kind; // no shot from a vine
        frames(w, 2);
        EXPECT_EQ(p.netsmack, 0) << kind;
        EXPECT_EQ(p.state, int(HeroState::climbing)) << kind;
    }
}

TEST_F(Climbing, WithHandsFullOrOnAMountHeCannotTakeHold) {
    for (Hands h : {Hands::overhead, Hands::infront, Hands::riding}) {
        World w = play(vine_room());
        frames(w, 5);
        Pelko& p = hero(w);
        p.holding = int(h);
        frames(w, 10, {{key::up, true}});
        EXPECT_NE(p.state, int(HeroState::climbing)) << int(h);
    }
}

// Falling along a wall he faces, every form clings to it, turns away from it and slides;
// a wall jump sends him across to the other wall, which he then faces and grabs.
TEST_F(Climbing, WallJumpsCarryHimFromWallToWall) {
    heard.clear();
    World w = play(shaft_room());
    Pelko& p = hero(w);
    frame(w, {{key::right, true}});
    for (int f = 0; f < 100 && p.state != int(HeroState::onwall); ++f) frame(w);
    ASSERT_EQ(p.state, int(HeroState::onwall));
    EXPECT_EQ(p.direct, -1); // away from the wall on his right
    EXPECT_EQ(p.walljump, 1);
    frames(w, 2);
    EXPECT_EQ(p.vspeed, Pelko::wall_slide);
    EXPECT_EQ(p.sprite, pelkoskid(w));
    frame(w, {{key::right, false}, {key::jump, true}});
    EXPECT_EQ(p.state, int(HeroState::airborne));
    EXPECT_EQ(p.hspeed, -Pelko::wall_jump_push);
    EXPECT_EQ(p.vspeed, Pelko::wall_jump);
    EXPECT_TRUE(heard_sound("stomp"));
    EXPECT_FALSE(w.all(w.kind_of<SpinThump>()).empty());
    // RIGHT steers him but does not turn him till he lands.
    frame(w, {{key::jump, false}, {key::right, true}});
    frame(w, {{key::right, false}});
    EXPECT_EQ(p.direct, -1);
    for (int f = 0; f < 100 && p.state != int(HeroState::onwall); ++f) frame(w);
    ASSERT_EQ(p.state, int(HeroState::onwall));
    EXPECT_EQ(p.direct, 1);
    EXPECT_LT(p.x, 200);
}

// Jumping up along a wall he faces, he takes hold of it only once he starts to fall.
TEST_F(Climbing, RisingPastAWallHeDoesNotGrabIt) {
    World w = play(shaft_room(160));
    Pelko& p = hero(w);
    frames(w, 5);
    frames(w, 20, {{key::right, true}}); // pressed against the wall
    ASSERT_LT(p.state, int(HeroState::airborne));
    w.frame({{key::jump, true}});
    int rising_frames = 0;
    for (int f = 0; f < 60 && p.state != int(HeroState::onwall); ++f) {
        frame(w);
        if (p.vspeed < 0) ++rising_frames;
    }
    EXPECT_GT(rising_frames, 10);
    ASSERT_EQ(p.state, int(HeroState::onwall));
    EXPECT_EQ(p.direct, -1);
}

// A tail form's wag comes before the wall grab: pressed as he would take hold, it
// checks his fall, and he grabs the wall only once he falls again.
TEST_F(Climbing, ATailWagPutsTheWallGrabOff) {
    World w = play(shaft_room(40, 234), {"powerup=" + std::to_string(int(Form::leaf))});
    Pelko& p = hero(w);
    frame(w); // falling, still in his grace frames
    ASSERT_GT(p.vspeed, 0);
    p.state = int(HeroState::airborne);
    frame(w, {{key::jump, true}});
    EXPECT_EQ(p.state, int(HeroState::airborne));
    EXPECT_GT(p.wiggle, 0);
    EXPECT_LT(p.vspeed, 0);
    EXPECT_EQ(p.direct, 1);
    frame(w, {{key::jump, false}}); // still rising as this frame begins
    EXPECT_EQ(p.state, int(HeroState::airborne));
    frame(w);
    ASSERT_EQ(p.state, int(HeroState::onwall));
    EXPECT_EQ(p.direct, -1);
}

TEST_F(Climbing, LettingGoOfAWall) {
    struct Case {
        const char* name;
        int powerup;
        int away; // the arrow held once on the wall, 0 for none
        bool lets_go;
    };
    const Case cases[] = {
        {"small, the arrow away", 0, key::left, true},
        {"small, the arrow toward", 0, key::right, false},
        {"ninja, the arrow away", int(Form::ninjasuit), key::left, false},
    };
    for (const Case& c : cases) {
        World w = play(shaft_room(), {"powerup=" + std::to_string(c.powerup)});
        Pelko& p = hero(w);
        frame(w, {{key::right, true}});
        for (int f = 0; f < 100 && p.state != int(HeroState::onwall); ++f) frame(w);
        ASSERT_EQ(p.state, int(HeroState::onwall)) << c.name;
        frame(w, {{key::right, false}});
        frame(w, {{c.away, true}});
        frame(w);
        EXPECT_EQ(p.state != int(HeroState::onwall), c.lets_go) << c.name;
    }
    // Sliding down to the ground ends the cling.
    World w = play(shaft_room());
    Pelko& p = hero(w);
    frame(w, {{key::right, true}});
    for (int f = 0; f < 100 && p.state != int(HeroState::onwall); ++f) frame(w);
    ASSERT_EQ(p.state, int(HeroState::onwall));
    for (int f = 0; f < 300 && p.state != int(HeroState::standing); ++f) frame(w);
    EXPECT_EQ(p.state, int(HeroState::standing));
    EXPECT_EQ(p.y, 192 - Pelko::frame_height);
}

// The ninja faces his wall and climbs it; over its top he is thrown up at 5 a frame.
TEST_F(Climbing, TheNinjaClimbsHisWallAndIsThrownOverItsTop) {
    World w = play(R"(size = [400, 216]
place = [ { kind = "solid", at = [0, 192], xscale = 25, yscale = 2 },
          { kind = "solid", at = [240, 96], xscale = 2, yscale = 6 },
          { kind = "pelko", at = [228, 60] },
]
)",
                   {"powerup=" + std::to_string(int(Form::ninjasuit))});
    Pelko& p = hero(w);
    frame(w, {{key::right, true}});
    for (int f = 0; f < 100 && p.state != int(HeroState::onwall); ++f) frame(w);
    ASSERT_EQ(p.state, int(HeroState::onwall));
    EXPECT_EQ(p.direct, 1);
    frame(w, {{key::right, false}});
    Real still = p.y;
    frames(w, 5);
    EXPECT_EQ(p.y, still);
    frame(w, {{key::up, true}});
    Real released = 0;
    for (int f = 0; f < 200 && p.state == int(HeroState::onwall); ++f) {
        frame(w);
        if (p.state != int(HeroState::onwall)) released = p.vspeed;
    }
    EXPECT_EQ(p.state, int(HeroState::airborne));
    EXPECT_EQ(released, -Pelko::wall_climb_speed - Pelko::wall_top_boost);
}

} // namespace
} // namespace tulo::testing
