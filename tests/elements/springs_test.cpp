#include "core/effects/effects.h"
#include "core/game_fixture.h"
#include "elements/springs/springs.h"
#include "player/pelko.h"

namespace tulo::testing {
namespace {

struct Springs : FloorLevels {
    World play(const std::string& places, std::vector<std::string> sets = {"powerup=1"}) {
        return rooms.start(floor_level(places), std::move(sets));
    }
    // Drops the hero from above onto what stands at x = 208 and answers the speed the
    // first launch gives him, or 0 when nothing throws him up.
    Real launch_speed(World& w, bool hold_jump) {
        Pelko& hero = only<Pelko>(w);
        if (hold_jump) frame(w, {{key::jump, true}});
        for (int f = 0; f < 120; ++f) {
            Real before = hero.vspeed;
            frame(w);
            if (before > 0 && hero.vspeed < 0) return hero.vspeed;
        }
        return 0;
    }
};

TEST_F(Springs, EachLaunchesAtItsOwnSpeedWithItsOwnSounds) {
    struct Case {
        const char* kind;
        int at_y;
        bool hold_jump;
        Real speed;
        const char* sound;
        const char* yell; // heard too, or none
    };
    const Case cases[] = {
        {"spring", 176, false, -5.2, "spring", nullptr},
        {"spring", 176, true, -5.2, "spring", nullptr},
        {"spring_timed", 176, true, -5.2, "spring", nullptr},
        {"spring_blue", 176, false, -5.2, "spring", nullptr},
        {"spring_super", 160, false, -5.2, "spring", nullptr},
        {"spring_super", 160, true, -6.7, "superspring", "yahoo"},
        {"bouncer", 180, true, -5.2, "spring", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.hold_jump ? " with jump held" : ""));
        World w = play("{ kind = \"" + std::string(c.kind) + "\", at = [208, " +
                       std::to_string(c.at_y) + "] },\n{ kind = \"pelko\", at = [216, 60] },\n");
        heard.clear();
        EXPECT_EQ(launch_speed(w, c.hold_jump), c.speed);
        EXPECT_EQ(times_heard(c.sound), 1);
        if (c.yell) {
            EXPECT_EQ(times_heard(c.yell), 1);
        }
        EXPECT_EQ(times_heard("spring") + times_heard("superspring"), 1);
        // The coil plays through once and comes back to rest.
        Instance& board = *w.all(w.kind(KindName{c.kind})).front();
        EXPECT_GT(board.framespeed, 0);
        for (int f = 0; f < 10; ++f) frame(w);
        EXPECT_EQ(board.framespeed, 0);
        EXPECT_EQ(board.frame, 0);
    }
}

TEST_F(Springs, TheBouncerThrowsOnlyWhoComesDownInsideItsWindow) {
    // His origin strictly between 20 and 25 px above the bouncer's, falling.
    for (int above : {19, 20, 21, 24, 25, 26}) {
        SCOPED_TRACE(above);
        World w = play(R"({ kind = "bouncer", at = [208, 120] },)");
        Bouncer& pad = only<Bouncer>(w);
        Pelko& hero = w.make<Pelko>(pad.x, 0);
        hero.y = pad.y - above;
        hero.vspeed = 1;
        pad.meet_hero(hero); // the rule as the touching phase runs it
        EXPECT_EQ(hero.vspeed == Spring::launch, above > 20 && above < 25);
    }
    // Rising through it does nothing.
    World w = play(R"({ kind = "bouncer", at = [208, 120] },)");
    Bouncer& pad = only<Bouncer>(w);
    Pelko& hero = w.make<Pelko>(pad.x, 0);
    hero.y = pad.y - 22;
    hero.vspeed = -1;
    pad.meet_hero(hero);
    EXPECT_EQ(hero.vspeed, -1);
}

TEST_F(Springs, TheBouncerTurnsItsBracketToAWallOnItsLeft) {
    // Walls are laid before what stands against them.
    World w = play(R"({ kind = "solid", at = [176, 112] },
          { kind = "bouncer", at = [208, 120] },
          { kind = "bouncer", at = [408, 120] },)");
    auto pads = w.all(w.kind_of<Bouncer>());
    EXPECT_EQ(pads[0]->xscale, -1);
    EXPECT_EQ(pads[1]->xscale, 1);
}

TEST_F(Springs, ATimedSpringWearsOutFiveHundredFramesAfterItIsFirstTaken) {
    World w = play(R"({ kind = "spring_timed", at = [240, 176] },
          { kind = "pelko", at = [220, 160] },)");
    // Left alone it never goes.
    for (int f = 0; f < 700; ++f) frame(w);
    auto* spring = &only<SpringTimed>(w);
    EXPECT_EQ(spring->timed, 0);

    // Taken with the action key: the clock starts in the frame it comes into his hands.
    Pelko& hero = only<Pelko>(w);
    frame(w, {{key::action, true}, {key::right, true}});
    for (int f = 0; f < 60 && spring->held != int(Held::inhands); ++f) frame(w);
    ASSERT_EQ(spring->held, int(Held::inhands));
    EXPECT_EQ(spring->timed, 1);
    // Let go of the key: it stays in his hands.
    frame(w, {{key::right, false}, {key::action, false}});
    EXPECT_EQ(spring->held, int(Held::inhands));
    Handle first = spring->id;

    // At 400 frames from the taking it starts to blink, 4 dim and 4 bright.
    for (int f = 2; f < 400; ++f) frame(w);
    EXPECT_EQ(spring->alpha, 1);
    frame(w);
    EXPECT_EQ(spring->alpha, SpringTimed::dim_alpha);
    for (int f = 0; f < 4; ++f) frame(w);
    EXPECT_EQ(spring->alpha, 1);
    // At 500 it is gone, and a fresh one stands at its start with a puff of smoke.
    heard.clear();
    for (int f = 404; f < 500; ++f) frame(w);
    EXPECT_EQ(w.find(first), nullptr);
    SpringTimed& fresh = only<SpringTimed>(w);
    EXPECT_EQ(fresh.x, 240);
    EXPECT_EQ(fresh.y, 176);
    EXPECT_EQ(fresh.timed, 0);
    EXPECT_EQ(w.all(w.kind_of<Smoke>()).size(), 1u);
    EXPECT_EQ(times_heard("bump"), 1);
    EXPECT_EQ(hero.holding, int(Hands::emptyhanded));
}

TEST_F(Springs, ATimedSpringLostOutOfTheRoomComesBackAtItsStart) {
    World w = play(R"({ kind = "spring_timed", at = [240, 120] },)");
    SpringTimed& spring = only<SpringTimed>(w);
    spring.y = 300; // fallen through a pit
    spring.vspeed = 1;
    frame(w);
    SpringTimed& fresh = only<SpringTimed>(w);
    EXPECT_NE(fresh.id, spring.id);
    EXPECT_EQ(fresh.x, 240);
    EXPECT_EQ(fresh.y, 120);
}

TEST_F(Springs, ThePropellerCrateHalvesGravityOnlyWhileHeldInTheAir) {
    World w = play(R"({ kind = "propellerblock", at = [232, 176] },
          { kind = "pelko", at = [220, 160] },)");
    Pelko& hero = only<Pelko>(w);
    PropellerBlock& crate = only<PropellerBlock>(w);
    frame(w, {{key::action, true}, {key::right, true}});
    for (int f = 0; f < 60 && crate.held != int(Held::inhands); ++f) frame(w);
    ASSERT_EQ(crate.held, int(Held::inhands));
    frame(w, {{key::right, false}});
    // On the ground it does not turn.
    frame(w);
    EXPECT_EQ(crate.framespeed, 0);
    // Jump, let go of the jump key and watch the fall: each frame adds half his gravity.
    frame(w, {{key::jump, true}});
    frame(w, {{key::jump, false}});
    for (int f = 0; f < 60 && hero.vspeed < 1; ++f) frame(w);
    ASSERT_EQ(hero.state, int(HeroState::airborne));
    Real before = hero.vspeed;
    frame(w);
    EXPECT_EQ(hero.vspeed - before, hero.gravity / 2);
    EXPECT_EQ(crate.framespeed, PropellerBlock::spin);
}

} // namespace
} // namespace tulo::testing
