#include "core/game_fixture.h"
#include "elements/blocks/itemblocks.h"
#include "elements/platforms/platforms.h"
#include "player/pelko.h"
#include "player/powerups.h"

#include <cmath>

namespace tulo::testing {
namespace {

struct Platforms : ::testing::Test {
    GameRooms rooms;
    int rooms_made = 0;

    World play(const std::string& places, int width = 640, int height = 216) {
        std::string name = "platform_room_" + std::to_string(rooms_made++);
        return rooms.start(rooms.room(name, "size = [" + std::to_string(width) + ", " +
                                                std::to_string(height) + "]\nplace = [\n" + places +
                                                "]\n"));
    }
    static std::string sprite_name(const World& w, SpriteId s) {
        const Sprite* sp = w.content().get(s);
        return sp ? sp->name : "";
    }
    // The hero is made a pixel over where he is placed: the frame he is first found
    // standing on the mover, or 0.
    template <class F>
    static int until(World& w, F done, int limit = 10) {
        for (int f = 1; f <= limit; ++f) {
            w.frame();
            if (done()) return f;
        }
        return 0;
    }
    // The hero stands on the mover's top, as the riding rule puts him.
    static bool on_top_of(const Pelko& hero, const Instance& mover) {
        return hero.y == mover.box().top - 32;
    }
};

// The raft swings off its marker toward a wall hanging just above its deck: the hero
// rides along, is held back by the wall while the raft slides on, and drops once its
// trailing edge has passed under him.
TEST_F(Platforms, ARiderGoesWithTheRaftIsHeldByAWallAndFallsOffPastItsEdge) {
    World w = play(R"(
        { kind = "right", at = [64, 144] },
        { kind = "platform_moving", at = [64, 144] },
        { kind = "solid", at = [240, 0], yscale = 9 },
        { kind = "pelko", at = [88, 112] },)");
    auto& raft = only<PlatformMoving>(w);
    auto& hero = only<Pelko>(w);
    const Real offset = hero.x - raft.x;
    int riding = 0;
    for (; riding < 300 && hero.box().right < 236; ++riding) {
        w.frame();
        ASSERT_TRUE(on_top_of(hero, raft)) << "frame " << riding;
        ASSERT_LT(abs(hero.x - raft.x - offset), 2) << "frame " << riding;
    }
    EXPECT_GT(raft.hspeed, 0.9);
    EXPECT_GT(raft.x, 150);

    // At the wall he stays put while the raft goes on under him.
    Real held_at = 0;
    for (int f = 0; f < 300 && raft.box().left <= hero.box().right; ++f) {
        w.frame();
        if (f == 5) held_at = hero.x;
        if (f > 5) {
            ASSERT_EQ(hero.x, held_at) << "frame " << f;
        }
        ASSERT_EQ(hero.y, 112);
    }
    ASSERT_GT(raft.box().left, hero.box().right);
    frames(w, 20);
    EXPECT_FALSE(hero.on_floor());
    EXPECT_GT(hero.y, 130);
    w.remove(hero); // before his fall ends the room and takes him to the map

    // Out of the room on the right, it comes back as a fresh raft at its start, where
    // the marker sets it off again.
    const Handle first = raft.id;
    auto rafts = [&] { return w.all(w.kind_of<PlatformMoving>()); };
    for (int f = 0; f < 600 && rafts().front()->id == first; ++f) w.frame();
    ASSERT_EQ(rafts().size(), 1u);
    Instance& fresh = *rafts().front();
    EXPECT_NE(fresh.id, first);
    EXPECT_LT(fresh.x, 66);
    frames(w, 60);
    EXPECT_GT(fresh.hspeed, 0.9);
}

TEST_F(Platforms, ARiderGoesRoundTheCircleWithTheRaft) {
    World w = play(R"(
        { kind = "clockwise", at = [200, 40] },
        { kind = "platform_moving", at = [200, 40] },
        { kind = "pelko", at = [224, 8] },)");
    auto& raft = only<PlatformMoving>(w);
    auto& hero = only<Pelko>(w);
    const Real offset = hero.x - raft.x;
    Real lowest = raft.y;
    for (int f = 0; f < 402; ++f) {
        w.frame();
        ASSERT_TRUE(on_top_of(hero, raft)) << "frame " << f;
        // He is carried by the raft's way after its turn of the frame, the raft moved by
        // its way before: he leads or trails by the change of its way since the start.
        ASSERT_LT(abs(hero.x - raft.x - offset), 2.1) << "frame " << f;
        lowest = max(lowest, raft.y);
    }
    EXPECT_NEAR(lowest.value(), 40 + 128, 1.5);
    EXPECT_NEAR(raft.x.value(), 200, 1.5); // once round, back where it set off
    EXPECT_NEAR(raft.y.value(), 40, 1.5);
}

// Half a turn after the start, a circling mover is a diameter above or below it.
TEST_F(Platforms, TheCircleStarterUnderAMoverChoosesItsCircle) {
    struct Case {
        const char* kind;
        std::vector<const char*> starters; // placed in this order, before the mover
        bool starters_after = false;       // placed after the mover in the room instead
        int type;
        Real direction;
        int drop; // where it is half a turn later, from the start
    };
    const Case cases[] = {
        {"platform_moving", {"clockwise"}, false, 1, 0, 128},
        {"platform_moving", {"cclockwise"}, false, 2, 180, 128},
        {"platform_moving", {"clockwiseb"}, false, 1, 180, -128},
        {"platform_moving", {"cclockwiseb"}, false, 2, 0, -128},
        {"platform_moving", {"clockwise"}, true, 1, 0, 128},
        // Of two starters the mover takes the first in the starters' order; the
        // winged stone takes the last.
        {"platform_moving", {"cclockwiseb", "clockwise"}, false, 1, 0, 128},
        {"block_winged", {"cclockwiseb", "clockwise"}, false, 2, 0, -128},
        {"movingpipe", {"cclockwise"}, false, 2, 180, 128},
        // On no starter it waits for a marker to push it, for ever here.
        {"platform_moving", {}, false, 0, 0, 0},
        {"block_winged", {}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.starters.empty() ? "" : " on ") +
                     (c.starters.empty() ? "" : c.starters[0]));
        std::string starters,
            mover = std::string(R"({ kind = ")") + c.kind + R"(", at = [300, 200] },)";
        for (const char* s : c.starters)
            starters += std::string(R"({ kind = ")") + s + R"(", at = [300, 200] },)";
        World w = play(c.starters_after ? mover + starters : starters + mover, 640, 400);
        Instance& m = *w.all(w.kind(KindName{c.kind})).front();
        const FieldInfo* type = m.info().field("type");
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(number_of(type->get(m)), c.type);
        EXPECT_EQ(m.speed(), c.drop == 0 ? 0 : 1);
        if (c.drop != 0) {
            EXPECT_EQ(m.direction(), c.direction);
        }
        frames(w, 201);
        EXPECT_NEAR(m.x.value(), 300, 1.5);
        EXPECT_NEAR(m.y.value(), 200 + c.drop, 1.5);
    }
}

TEST_F(Platforms, AWingedStoneDriftsBetweenMarkersAndKeepsItsCircleOverThem) {
    {
        SCOPED_TRACE("held on one marker for 100 frames");
        World w = play(R"({ kind = "right", at = [0, 100], xscale = 30 },
                         { kind = "block_winged", at = [16, 100] },)");
        auto& block = only<WingedBlock>(w);
        frames(w, 100);
        EXPECT_NEAR(block.hspeed.value(), 3.24, 1e-9);
        EXPECT_EQ(block.vspeed, 0);
    }
    {
        SCOPED_TRACE("between two opposite markers");
        World w = play(R"({ kind = "right", at = [100, 100] },
                         { kind = "left", at = [300, 100] },
                         { kind = "block_winged", at = [100, 100] },)");
        auto& block = only<WingedBlock>(w);
        Real least = block.x, most = block.x, fastest_right = 0, fastest_left = 0;
        for (int f = 0; f < 1500; ++f) {
            w.frame();
            least = min(least, block.x);
            most = max(most, block.x);
            fastest_right = max(fastest_right, block.hspeed);
            fastest_left = min(fastest_left, block.hspeed);
        }
        EXPECT_GT(least, 80);
        EXPECT_LT(most, 320);
        EXPECT_GT(fastest_right, 0.9);
        EXPECT_LT(fastest_left, -0.9);
        EXPECT_EQ(block.y, 100);
    }
    {
        SCOPED_TRACE("circling across a marker");
        // Setting off leftward round a circle below, a quarter turn takes it over the
        // marker at the circle's left.
        World w = play(R"({ kind = "cclockwise", at = [200, 40] },
                         { kind = "block_winged", at = [200, 40] },
                         { kind = "right", at = [136, 104] },)");
        auto& block = only<WingedBlock>(w);
        for (int f = 1; f <= 402; ++f) {
            w.frame();
            ASSERT_NEAR(block.speed().value(), 1, 1e-9) << "frame " << f;
        }
        EXPECT_NEAR(block.x.value(), 200, 1.5);
        EXPECT_NEAR(block.y.value(), 40, 1.5);
    }
}

// Struck from below as it drifts, the stone becomes a plain item block where it was
// struck, folding its wings until the bump is over.
TEST_F(Platforms, AWingedStoneStruckFromBelowStaysThereAsAnItemBlock) {
    World w = play(R"({ kind = "solid", at = [0, 192], xscale = 40, yscale = 2 },
                     { kind = "block_winged", at = [96, 112], sprout = 2, hspeed = 0.25 },
                     { kind = "pelko", at = [108, 160] },)",
                   640);
    globals(w).powerup = 1;
    frames(w, 2);
    w.frame({{key::jump, true}});
    Real struck_x = 0;
    for (int f = 0; f < 40 && w.count(w.kind_of<WingedBlock>()) > 0; ++f) {
        struck_x = only<WingedBlock>(w).x; // struck before it moves on
        w.frame();
    }
    ASSERT_EQ(w.count(w.kind_of<WingedBlock>()), 0);
    auto& block = only<ItemBlock>(w);
    EXPECT_EQ(block.x, struck_x);
    EXPECT_GT(block.x, 97);
    EXPECT_EQ(block.ready, 1);
    EXPECT_EQ(sprite_name(w, block.sprite), "qblock_winged");
    w.frame({{key::jump, false}});
    frames(w, 10);
    EXPECT_EQ(sprite_name(w, block.sprite), "qblock_empty");
    EXPECT_EQ(block.x, struck_x);
    EXPECT_EQ(block.y, 112);
    auto sprouts = w.all(w.kind_of<PowerupSprout>());
    ASSERT_EQ(sprouts.size(), 1u);
    EXPECT_EQ(sprite_get_constant(w, sprouts[0]->sprite), 2);
}

// Flying low, the stone shoves the hero ahead of it.
TEST_F(Platforms, AWingedStoneShovesTheHeroItRunsInto) {
    World w = play(R"({ kind = "solid", at = [0, 192], xscale = 40, yscale = 2 },
                     { kind = "block_winged", at = [100, 176], hspeed = 1 },
                     { kind = "pelko", at = [140, 160] },)");
    auto& hero = only<Pelko>(w);
    auto& block = only<WingedBlock>(w);
    frames(w, 60);
    EXPECT_EQ(block.x, 160);
    EXPECT_GE(hero.box().left, block.box().right); // shoved ahead of it
    EXPECT_EQ(hero.y, 160);
}

// The raft waits 15 frames after the hero steps on it, then drops at most 1.5 px a
// frame with him on it; it comes back to its place only once that is out of sight.
TEST_F(Platforms, AFallingRaftDropsAfterItsDelayAndComesBackUnseen) {
    World w = play(R"({ kind = "platform_falling", at = [100, 144] },
                     { kind = "pelko", at = [116, 112] },)",
                   1600);
    auto& raft = only<PlatformFalling>(w);
    auto& hero = only<Pelko>(w);
    ASSERT_NE(until(w, [&] { return raft.ready == 1; }), 0);
    for (int f = 1; f < 15; ++f) {
        w.frame();
        ASSERT_EQ(raft.y, 144) << "frame " << f;
    }
    for (int f = 15; f <= 60; ++f) {
        w.frame();
        ASSERT_GT(raft.y, 144) << "frame " << f;
        ASSERT_LE(raft.vspeed, 1.5);
        ASSERT_TRUE(on_top_of(hero, raft)) << "frame " << f;
        ASSERT_EQ(hero.x, 116); // held, not carried
    }
    EXPECT_EQ(raft.vspeed, 1.5);
    w.remove(hero);
    int f = 0;
    for (; f < 200 && raft.ready != 2; ++f) w.frame();
    ASSERT_EQ(raft.ready, 2);
    frames(w, 30);
    EXPECT_EQ(raft.ready, 2); // its place is in view: it waits under the room
    EXPECT_GT(raft.box().top, 216);
    w.view().x = 800;
    w.frame();
    EXPECT_EQ(raft.ready, 0);
    EXPECT_EQ(raft.x, 100);
    EXPECT_EQ(raft.y, 144);
    frames(w, 30);
    EXPECT_EQ(raft.y, 144);
}

// A plain log slice falls only after 30 frames of standing; the split red one falls 30
// frames after the first touch, whoever stands on it by then. Falling, it takes the
// hero down with it at 2 px a frame.
TEST_F(Platforms, LogSlicesGiveWayByHowLongTheHeroStands) {
    struct Case {
        const char* kind;
        int stand; // frames on it before he steps onto the ground beside it
        int falls; // the frame it starts to fall, from his first touch; 0 for never
    };
    const Case cases[] = {
        {"donut", 20, 0},
        {"donut", 200, 29},
        {"donut_red", 5, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.stand));
        World w = play(std::string(R"({ kind = "solid", at = [0, 144], xscale = 6 },
                                      { kind = ")") +
                       c.kind + R"(", at = [96, 144] },
                                      { kind = "pelko", at = [104, 112] },)");
        auto& donut = only<Donut>(w);
        auto& hero = only<Pelko>(w);
        ASSERT_NE(until(w, [&] { return donut.shake == 1; }), 0);
        int fell = 0;
        for (int f = 1; f <= 100 && donut.y < 180; ++f) {
            if (f == c.stand) hero.x = 60;
            w.frame();
            if (fell == 0 && donut.vspeed != 0) fell = f;
            if (fell != 0 && f < c.stand) {
                ASSERT_EQ(donut.vspeed, 2);
                ASSERT_TRUE(on_top_of(hero, donut)) << "frame " << f;
            }
        }
        EXPECT_EQ(fell, c.falls);
    }
}

// With maxSpinTimes 2 the plank turns three loops of 16 frames each time, the first
// time included, then rests 100 frames as a floor; turning, it flings the hero off.
TEST_F(Platforms, ASpinningPlankTurnsItsLoopsThenRestsAsAFloor) {
    World w = play(R"({ kind = "platformspin", at = [100, 144], maxSpinTimes = 2 },
                     { kind = "pelko", at = [140, 112] },)");
    auto& plank = only<Platformspin>(w);
    auto& hero = only<Pelko>(w);
    std::vector<int> changes;
    bool floor = true;
    Real flung = 0;
    for (int f = 1; f <= 320; ++f) {
        w.frame();
        if (floor != !plank.spinning()) {
            floor = !plank.spinning();
            changes.push_back(f);
        }
        if (f > 5 && f < 100) {
            ASSERT_TRUE(on_top_of(hero, *w.find(plank.myspin)));
        }
        if (flung == 0 && hero.hspeed != 0) {
            flung = hero.hspeed;
            EXPECT_EQ(hero.vspeed, -3);
            EXPECT_EQ(hero.jumpnow, 2);
        }
    }
    // Turning from the frame its rest ends, it is a floor again as the 48th step of its
    // animation ends the third loop.
    EXPECT_EQ(changes, (std::vector<int>{100, 147, 247, 294}));
    EXPECT_EQ(flung, 3);
}

// A counting raft with 3 on it goes right for three seconds with its rider, shows the
// seconds left, then falls with its way dying out.
TEST_F(Platforms, ACountingRaftCarriesItsRiderRightThenFalls) {
    World w = play(R"({ kind = "platformtimed", at = [100, 144], time = 3 },
                     { kind = "pelko", at = [116, 112] },)");
    auto& raft = only<Platformtimed>(w);
    auto& hero = only<Pelko>(w);
    ASSERT_NE(until(w, [&] { return raft.ready == 1; }), 0);
    std::vector<int> shown{raft.time};
    for (int f = 1; f < 180; ++f) {
        w.frame();
        if (shown.back() != raft.time) shown.push_back(raft.time);
        ASSERT_TRUE(on_top_of(hero, raft)) << "frame " << f;
        ASSERT_EQ(raft.vspeed, 0) << "frame " << f;
    }
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(raft.x, 279);
    EXPECT_EQ(hero.x, 296); // carried a step ahead in the frame it set off
    w.frame();
    EXPECT_EQ(raft.time, 0);
    EXPECT_GT(raft.vspeed, 0);
    frames(w, 40);
    EXPECT_GT(raft.y, 150);
    EXPECT_LE(raft.vspeed, 1.5);
    EXPECT_LT(raft.hspeed, 1);
}

// Stood on, the touch raft sets off the way it was placed; markers turn it and set its
// speed, and a stop marker halts it for 60 frames before it falls. A raft resting on a
// speed marker sets off by itself.
TEST_F(Platforms, ATouchRaftFollowsTheMarkersFromTheHerosStepToTheStop) {
    World w = play(R"({ kind = "platform_touch", at = [100, 160] },
                     { kind = "up", at = [200, 160] },
                     { kind = "speedmarker", at = [200, 96], setspeed = 2 },
                     { kind = "stopmarker", at = [200, 32] },
                     { kind = "speedmarker", at = [400, 160], setspeed = 1.5 },
                     { kind = "platform_touch", at = [400, 160] },
                     { kind = "platform_touch", at = [500, 160] },
                     { kind = "pelko", at = [124, 128] },)");
    auto rafts = w.all(w.kind_of<PlatformTouch>());
    auto& ridden = static_cast<PlatformTouch&>(*rafts[0]);
    auto& on_marker = static_cast<PlatformTouch&>(*rafts[1]);
    auto& idle = static_cast<PlatformTouch&>(*rafts[2]);
    auto& hero = only<Pelko>(w);
    ASSERT_NE(until(w, [&] { return ridden.speed() > 0; }), 0);
    EXPECT_EQ(ridden.speed(), 1);
    EXPECT_EQ(ridden.direction(), 0);
    EXPECT_EQ(on_marker.speed(), 1.5);
    int stopped_at = 0;
    Real top_speed = 0;
    for (int f = 2; f < 400 && stopped_at == 0; ++f) {
        w.frame();
        ASSERT_TRUE(on_top_of(hero, ridden)) << "frame " << f;
        top_speed = max(top_speed, ridden.speed());
        if (ridden.type == int(PlatformTouch::Way::stopped)) stopped_at = f;
    }
    ASSERT_NE(stopped_at, 0);
    EXPECT_EQ(top_speed, 2);
    EXPECT_EQ(ridden.x, 153); // it turned up where its edge met the marker
    EXPECT_LE(ridden.box().top, 47);
    const Real halted = ridden.y;
    frames(w, 59);
    EXPECT_EQ(ridden.y, halted);
    frames(w, 20);
    EXPECT_GT(ridden.y, halted);
    EXPECT_LE(ridden.vspeed, 1.5);
    EXPECT_EQ(idle.speed(), 0);
    EXPECT_EQ(idle.x, 500);
}

// The pipe reads the markers with its mouth alone: one beside its body does nothing.
TEST_F(Platforms, TheMovingPipeDriftsByItsMouthAndShovesTheHeroAside) {
    World w = play(R"({ kind = "solid", at = [0, 192], xscale = 40, yscale = 2 },
                     { kind = "right", at = [100, 160], xscale = 4 },
                     { kind = "movingpipe", at = [100, 96] },
                     { kind = "right", at = [300, 96], xscale = 4 },
                     { kind = "movingpipe", at = [300, 96] },
                     { kind = "pelko", at = [340, 160] },)");
    auto pipes = w.all(w.kind_of<Movingpipe>());
    auto& hero = only<Pelko>(w);
    frames(w, 40);
    EXPECT_EQ(pipes[0]->x, 100);
    EXPECT_GT(pipes[1]->hspeed, 1);
    EXPECT_GE(hero.box().left, pipes[1]->box().right);
    EXPECT_EQ(hero.y, 160);
}

// The beetle flies straight on from the marker it starts on, and only while in view.
TEST_F(Platforms, TheBeetleFliesFromItsMarkerWhileInView) {
    World w = play(R"({ kind = "up", at = [100, 150] },
                     { kind = "parabeetle", at = [100, 150] },
                     { kind = "parabeetle", at = [300, 100] },
                     { kind = "parabeetle", at = [900, 100] },)",
                   1200);
    auto beetles = w.all(w.kind_of<Parabeetle>());
    frames(w, 20);
    EXPECT_EQ(beetles[0]->y, 140);
    EXPECT_EQ(beetles[1]->x, 290);
    EXPECT_EQ(beetles[2]->x, 899.5); // the half step it was made with, and no more
}

} // namespace
} // namespace tulo::testing
