#include "core/effects/effects.h"
#include "core/game_fixture.h"
#include "enemies/walkers/walkers.h"
#include "player/pelko.h"
#include "player/poses.h"
#include "player/shots.h"

namespace tulo::testing {
namespace {

struct Shots : FloorLevels {
    World play(const std::string& places, Form f) {
        World w = rooms.start(floor_level(places), {"powerup=" + std::to_string(int(f))});
        // Past the first frames of the room, when the key throws nothing.
        for (int i = 0; i < 5; ++i) frame(w);
        return w;
    }
    // The key goes down in one frame and up in the next; the attempt runs in the second.
    void press_action(World& w) {
        frame(w, {{key::action, true}});
        frame(w, {{key::action, false}});
    }
    static std::vector<Instance*> all(World& w, const char* kind) {
        return w.all(w.kind(KindName{kind}));
    }
};

constexpr const char* hero_on_floor = R"({ kind = "pelko", at = [600, 160] },)";

TEST_F(Shots, EachSuitThrowsItsShotFromItsPlaceAtItsSpeedUpToItsLimit) {
    struct Case {
        Form form;
        const char* kind;
        int delay; // frames from the attempt to the throw
        int limit;
        int firing;
        Real right_x, left_x, dy; // from the hero's origin
        Real speed;
    };
    const Case cases[] = {
        {Form::fireflower, "fireball", 10, 2, 20, 0, 0, 16, 3},
        {Form::hammersuit, "hammer", 0, 2, 9, 0, 0, 16, 1.5},
        {Form::bombshroom, "minibomb", 8, 1, 12, 8, -8, -6, 1.5},
        {Form::iceflower, "iceball", 10, 2, 20, 0, 0, 16, 3},
        {Form::penguinsuit, "iceball", 10, 2, 20, 0, 0, 16, 3},
        {Form::superflower, "superball", 0, 2, 9, 0, 0, 16, 2},
        {Form::ninjasuit, "shuriken", 8, 2, 12, 0, 0, 15, 5},
        {Form::boomerangflower, "boomerang_b", 0, 2, 9, -8, -8, 16, 1.5},
    };
    for (const Case& c : cases)
        for (int facing : {1, -1}) {
            SCOPED_TRACE(std::string(c.kind) + (facing > 0 ? " to the right" : " to the left"));
            World w = play(hero_on_floor, c.form);
            Pelko& hero = only<Pelko>(w);
            hero.direct = facing;
            heard.clear();
            frame(w, {{key::action, true}});
            frame(w, {{key::action, false}});
            EXPECT_EQ(hero.firing, c.firing - 1); // the end step has counted one down
            if (c.delay > 0) {
                frames(w, c.delay - 1);
                EXPECT_TRUE(all(w, c.kind).empty());
                frame(w);
            }
            auto shots = all(w, c.kind);
            ASSERT_EQ(shots.size(), 1u);
            Instance& shot = *shots.front();
            EXPECT_EQ(shot.startx, hero.x + (facing > 0 ? c.right_x : c.left_x));
            EXPECT_EQ(shot.starty, hero.y + c.dy);
            EXPECT_EQ(times_heard("fireball"), 1);
            EXPECT_EQ(shot.hspeed, c.speed * facing);

            // Presses as fast as the shots allow never put more than the limit in the room,
            // and do reach it.
            std::size_t most = 0;
            for (int i = 0; i < 6; ++i) {
                press_action(w);
                frames(w, 11);
                most = std::max(most, all(w, c.kind).size());
            }
            EXPECT_EQ(int(most), c.limit);
        }
}

TEST_F(Shots, TwoPressesWhileAShotWaitsThrowOneFromWhereHeThenStands) {
    World w = play(hero_on_floor, Form::fireflower);
    Pelko& hero = only<Pelko>(w);
    press_action(w);
    frames(w, 3);
    press_action(w); // re-arms the wait
    // He turns and moves before the ball leaves.
    hero.direct = -1;
    hero.x = 500;
    frames(w, 9);
    EXPECT_TRUE(all(w, "fireball").empty());
    frame(w);
    auto balls = all(w, "fireball");
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(balls.front()->startx, 500);
    EXPECT_EQ(balls.front()->hspeed, -3);
    frames(w, 20);
    EXPECT_EQ(all(w, "fireball").size(), 1u);
}

TEST_F(Shots, NoThrowWhileDuckingHoldingSwimmingOrInTheFirstFrames) {
    {
        World w = rooms.start(floor_level(hero_on_floor),
                              {"powerup=" + std::to_string(int(Form::superflower))});
        press_action(w); // the level manager's barrier is still up
        EXPECT_TRUE(all(w, "superball").empty());
    }
    {
        World w = play(hero_on_floor, Form::superflower);
        frame(w, {{key::down, true}});
        press_action(w);
        EXPECT_TRUE(all(w, "superball").empty());
    }
    // Carrying, riding (the mount sets his hands to it) or with the keys taken from him.
    for (auto hands : {Hands::overhead, Hands::riding}) {
        World w = play(hero_on_floor, Form::superflower);
        only<Pelko>(w).holding = int(hands);
        press_action(w);
        EXPECT_TRUE(all(w, "superball").empty());
    }
    {
        World w = play(hero_on_floor, Form::superflower);
        only<Pelko>(w).disablecontrols = 1;
        press_action(w);
        EXPECT_TRUE(all(w, "superball").empty());
        EXPECT_EQ(only<Pelko>(w).firing, 0);
    }
    {
        World w = play(R"({ kind = "swim", at = [560, 96], xscale = 6, yscale = 6 },
          { kind = "pelko", at = [600, 160] },)",
                       Form::penguinsuit);
        ASSERT_EQ(only<Pelko>(w).isswim, 1);
        press_action(w);
        frames(w, 12);
        EXPECT_TRUE(all(w, "iceball").empty());
    }
}

TEST_F(Shots, AFireBallHopsAlongTheFloorAndBurstsOnAWall) {
    World w = play(R"({ kind = "pelko", at = [600, 160] },
          { kind = "solid", at = [700, 160], yscale = 2 },)",
                   Form::fireflower);
    press_action(w);
    frames(w, 10);
    Instance& ball = *all(w, "fireball").front();
    Real lowest = ball.y, highest = ball.y;
    int hops = 0;
    heard.clear();
    for (int f = 0; f < 60 && !ball.removed(); ++f) {
        Real before = ball.vspeed;
        frame(w);
        if (ball.removed()) break;
        if (before >= 0 && ball.vspeed == Fireball::hop) ++hops;
        lowest = std::max(lowest, ball.y);
        highest = std::min(highest, ball.y);
    }
    EXPECT_TRUE(all(w, "fireball").empty());
    EXPECT_GE(hops, 2);
    EXPECT_LT(lowest, 192);
    EXPECT_EQ(times_heard("bump"), 1);
    EXPECT_EQ(w.all(w.kind_of<Smoke>()).size(), 1u);
}

TEST_F(Shots, WhatEachShotDoesToSoftEnemiesInItsPath) {
    struct Case {
        Form form;
        const char* kind;
        int knocked_out; // of three walkers in a row
        bool flies_on;
    };
    const Case cases[] = {
        {Form::fireflower, "fireball", 1, false}, {Form::superflower, "superball", 1, false},
        {Form::hammersuit, "hammer", 3, true},    {Form::ninjasuit, "shuriken", 3, true},
        {Form::iceflower, "iceball", 1, false},   {Form::boomerangflower, "boomerang_b", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        World w = play(R"({ kind = "pelko", at = [600, 160] },)", c.form);
        Pelko& hero = only<Pelko>(w);
        press_action(w);
        frames(w, 10);
        Instance* shot = all(w, c.kind).front();
        // One walker after another, each put just ahead of the shot where it flies.
        int knocked_out = 0;
        for (int i = 0; i < 3 && !shot->removed(); ++i) {
            Instance& walker =
                w.make(w.kind(KindName{"mukko"}), shot->x + 3 * shot->hspeed, shot->y - 8);
            walker.hspeed = 0;
            for (int f = 0; f < 6 && !walker.removed(); ++f) frame(w);
            knocked_out += walker.removed();
        }
        EXPECT_EQ(knocked_out, c.knocked_out);
        EXPECT_EQ(!shot->removed(), c.flies_on);
        (void)hero;
    }
}

TEST_F(Shots, TheThrowingStarSpinsOnlyInItsDrawingAndStopsAtARisingSlope) {
    for (const char* slope : {"slope_right", "slope_left"}) {
        SCOPED_TRACE(slope);
        bool rises_ahead = std::string(slope) == "slope_right";
        World w = play(R"({ kind = "pelko", at = [600, 160] },
          { kind = ")" + std::string(slope) +
                           R"(", at = [656, 176] },)",
                       Form::ninjasuit);
        press_action(w);
        frames(w, 8);
        Instance& star = *all(w, "shuriken").front();
        Real angle = star.angle;
        frames(w, 3);
        EXPECT_EQ(star.angle, angle - 180); // 60 degrees a frame, clockwise going right
        EXPECT_EQ(star.direction(), 0);
        EXPECT_EQ(star.speed(), 5);
        heard.clear();
        for (int f = 0; f < 12 && !star.removed(); ++f) frame(w);
        EXPECT_EQ(star.removed(), rises_ahead);
        if (!rises_ahead) continue;
        EXPECT_EQ(times_heard("bump"), 1);
        auto puffs = w.all(w.kind_of<Smoke>());
        ASSERT_EQ(puffs.size(), 1u);
        EXPECT_EQ(w.content().get(puffs.front()->sprite)->name, "skidsmoke");
    }
}

TEST_F(Shots, TheBoomerangComesHomeOnItsTimetableAndIsCaughtOnlyThen) {
    World w = play(hero_on_floor, Form::boomerangflower);
    Pelko& hero = only<Pelko>(w);
    press_action(w);
    auto& boomerang = static_cast<BoomerangB&>(*all(w, "boomerang_b").front());
    Real start = boomerang.starty;
    // Up 32 frames, level 40, down 16, down 16 more the other way.
    frames(w, 31);
    EXPECT_EQ(boomerang.vspeed, -1);
    frame(w);
    EXPECT_EQ(boomerang.vspeed, 0);
    frames(w, 40);
    EXPECT_EQ(boomerang.vspeed, 1);
    EXPECT_EQ(boomerang.hspeed, 1.5);
    frames(w, 16);
    EXPECT_EQ(boomerang.hspeed, -1.5);
    EXPECT_EQ(boomerang.ready, 0);
    // Touching him before it flies home does nothing.
    boomerang.caught(hero);
    EXPECT_FALSE(boomerang.removed());
    frames(w, 16);
    EXPECT_EQ(boomerang.y, start);
    EXPECT_EQ(boomerang.ready, 1);
    EXPECT_EQ(boomerang.vspeed, 0);
    // It flies back past where it was thrown, into the hero's hands.
    for (int f = 0; f < 200 && !boomerang.removed(); ++f) frame(w);
    EXPECT_TRUE(all(w, "boomerang_b").empty());
    EXPECT_EQ(w.all(w.kind_of<Smoke>()).size(), 1u);
    (void)hero;
}

TEST_F(Shots, TheBombGoesOffAfterItsFuseUnlessItLeftTheView) {
    World w = play(hero_on_floor, Form::bombshroom);
    press_action(w);
    frames(w, 8);
    Instance& bomb = *all(w, "minibomb").front();
    for (int f = 0; f < 60; ++f) frame(w);
    EXPECT_EQ(bomb.hspeed, 0); // stopped dead where it landed
    Real bx = bomb.x, by = bomb.y;
    frames(w, 149 - 60);
    EXPECT_TRUE(w.all(w.kind_of<Explosion>()).empty());
    frame(w);
    EXPECT_TRUE(all(w, "minibomb").empty());
    auto blasts = w.all(w.kind_of<Explosion>());
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts.front()->x, bx + 4);
    EXPECT_EQ(blasts.front()->y, by + 3);
    EXPECT_EQ(blasts.front()->xscale, 0.75);

    World far = play(hero_on_floor, Form::bombshroom);
    press_action(far);
    frames(far, 8);
    all(far, "minibomb").front()->x = 1200; // off screen
    frames(far, 160);
    EXPECT_TRUE(all(far, "minibomb").empty());
    EXPECT_TRUE(far.all(far.kind_of<Explosion>()).empty());
}

TEST_F(Shots, TheSuperBallBouncesOffWallsAndFloorsAndWearsOut) {
    World w = play(R"({ kind = "pelko", at = [600, 160] },
          { kind = "solid", at = [640, 96], yscale = 6 },)",
                   Form::superflower);
    press_action(w);
    Instance& ball = *all(w, "superball").front();
    bool turned = false, rose = false;
    for (int f = 0; f < 60; ++f) {
        frame(w);
        turned = turned || ball.hspeed < 0;
        rose = rose || ball.vspeed < 0;
    }
    EXPECT_TRUE(turned);
    EXPECT_TRUE(rose);
    EXPECT_EQ(abs(ball.hspeed), 2);
    EXPECT_EQ(abs(ball.vspeed), 2);
    // It may have left the view; else it wears out at 200 frames with a puff.
    frames(w, 200 - 61);
    if (!ball.removed()) {
        frame(w);
        EXPECT_TRUE(all(w, "superball").empty());
    }
}

// Ice balls in the air are no fire balls: they leave the fire flower its own two.
TEST_F(Shots, TheLimitCountsOnlyTheSuitsOwnShot) {
    World w = play(hero_on_floor, Form::iceflower);
    for (int i = 0; i < 2; ++i) {
        press_action(w);
        frames(w, 11);
    }
    ASSERT_EQ(all(w, "iceball").size(), 2u);
    globals(w).powerup = int(Form::fireflower);
    press_action(w);
    frames(w, 10);
    EXPECT_EQ(w.count(w.kind(KindName{"fireball"}), true), 1);
}

// A ball that has just left the view is not gone yet: only a little way past its edge.
TEST_F(Shots, AFireBallGoesALittleWayPastTheViewBeforeItIsGone) {
    World w = play(hero_on_floor, Form::fireflower);
    press_action(w);
    frames(w, 10);
    Instance& ball = *all(w, "fireball").front();
    const View& v = w.view();
    ball.x = v.x + v.w + 12; // wholly outside, but by less than 16 px
    frame(w);
    EXPECT_FALSE(ball.removed());
    ball.x = v.x + v.w + 28;
    frame(w);
    EXPECT_TRUE(ball.removed());
}

// Each shot thrown at a wall 40 px ahead, over the floor.
TEST_F(Shots, EachShotsPathAgainstAWallAndTheFloor) {
    struct Case {
        Form form;
        const char* kind;
        bool bursts;        // spent at the wall, with a bump and a puff
        bool turns;         // comes back off the wall
        bool passes;        // flies on through the wall
        bool keeps_floor;   // never sinks into the floor
        bool comes_to_rest; // stops dead on the floor
    };
    const Case cases[] = {
        {Form::fireflower, "fireball", true, false, false, true, false},
        {Form::iceflower, "iceball", true, false, false, true, false},
        {Form::superflower, "superball", false, true, false, true, false},
        {Form::hammersuit, "hammer", false, false, true, false, false},
        {Form::ninjasuit, "shuriken", true, false, false, true, false},
        {Form::boomerangflower, "boomerang_b", false, false, true, true, false},
        {Form::bombshroom, "minibomb", false, true, false, true, true},
    };
    constexpr int wall_right = 655, floor_top = 192;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        World w = play(R"({ kind = "pelko", at = [600, 160] },
          { kind = "solid", at = [640, 96], yscale = 6 },)",
                       c.form);
        press_action(w);
        for (int f = 0; f < 12 && all(w, c.kind).empty(); ++f) frame(w);
        ASSERT_EQ(all(w, c.kind).size(), 1u);
        Instance& shot = *all(w, c.kind).front();
        heard.clear();
        bool turned = false, passed = false, sank = false;
        for (int f = 0; f < 70 && !shot.removed(); ++f) { // the boomerang turns home at 88
            frame(w);
            if (shot.removed()) break;
            Rect b = shot.box();
            turned = turned || shot.hspeed < 0;
            passed = passed || b.left > wall_right;
            sank = sank || b.bottom >= floor_top;
        }
        EXPECT_EQ(shot.removed() && times_heard("bump") == 1, c.bursts);
        EXPECT_EQ(turned, c.turns);
        EXPECT_EQ(passed, c.passes);
        EXPECT_EQ(!sank, c.keeps_floor);
        if (c.comes_to_rest) {
            ASSERT_FALSE(shot.removed());
            EXPECT_EQ(shot.hspeed, 0);
            EXPECT_EQ(shot.box().bottom, floor_top - 1);
        }
    }
}

// What every shot does to an enemy of each hardness: knock it out (or freeze it), burst
// on it, or pass it by.
TEST_F(Shots, WhatEachShotDoesToEachHardness) {
    enum Outcome { out_and_burst, out_and_on, burst, pass };
    struct Case {
        Form form;
        const char* kind;
        int points;             // for knocking one out
        Outcome by_hardness[5]; // soft, fireproof, iceproof, invulnerable, intangible
    };
    const Case cases[] = {
        {Form::fireflower, "fireball", 100, {out_and_burst, burst, burst, burst, pass}},
        {Form::superflower, "superball", 100, {out_and_burst, burst, burst, burst, pass}},
        {Form::iceflower, "iceball", 0, {out_and_burst, out_and_burst, burst, burst, pass}},
        {Form::hammersuit, "hammer", 100, {out_and_on, burst, burst, burst, pass}},
        {Form::ninjasuit, "shuriken", 100, {out_and_on, burst, burst, burst, pass}},
        {Form::boomerangflower, "boomerang_b", 100, {out_and_on, pass, pass, pass, pass}},
    };
    const Hardness hardnesses[] = {Hardness::soft, Hardness::fireproof, Hardness::iceproof,
                                   Hardness::invulnerable, Hardness::intangible};
    for (const Case& c : cases)
        for (int h = 0; h < 5; ++h) {
            SCOPED_TRACE(std::string(c.kind) + " on hardness " +
                         std::to_string(int(hardnesses[h])));
            World w = play(hero_on_floor, c.form);
            press_action(w);
            frames(w, 10);
            Instance* shot = all(w, c.kind).front();
            auto& walker = static_cast<EnemyParent&>(
                w.make(w.kind(KindName{"mukko"}), shot->x + 3 * shot->hspeed, shot->y - 8));
            walker.hspeed = 0;
            walker.hardness = int(hardnesses[h]);
            for (int f = 0; f < 6 && !walker.removed() && !shot->removed(); ++f) frame(w);
            Outcome o = c.by_hardness[h];
            bool out = o == out_and_burst || o == out_and_on;
            EXPECT_EQ(walker.removed(), out);
            EXPECT_EQ(shot->removed(), o == out_and_burst || o == burst);
            EXPECT_EQ(globals(w).score, out ? c.points : 0);
        }
}

} // namespace
} // namespace tulo::testing
