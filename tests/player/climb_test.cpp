#include "core/game_fixture.h"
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

} // namespace
} // namespace tulo::testing
