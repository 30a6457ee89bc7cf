#pragma once
// The walkers with a trick that flies: the crate that leaps at the hero and bursts into
// splinters, and the marmot that lobs spiny burrs.

#include "walkers.h"

namespace tulo {

// A tiny acorn hiding in a crate. It lies still, peeks out, then leaps at the hero;
// a stomp or any killing blow bursts the crate and the acorn tumbles out.
class BrickMukko final : public EnemyParent {
public:
    enum Timers { wake = 0, leap_timer = 1 };
    // --- lying in wait ---
    static constexpr int sleep_frames = 100;
    static constexpr Real peek_speed = 0.3; // the peek plays once at this speed
    static constexpr int crouch_frames = 10;
    // --- the leap ---
    static constexpr Real leap_up = -7.5;
    static constexpr Real leap_across = 1.375;
    static constexpr Real leap_gravity = 0.3;
    // --- bursting: where the acorn sits inside the crate ---
    static constexpr int acorn_x = 4, acorn_y = 8;

    static void describe(Describe<BrickMukko> d);
    void create() override;
    void step() override;
    void animation_end() override;
    void stompedon() override { killed(); }
    void killed() override;

private:
    void on_wake();
    void on_leap();
};

// A marmot that walks, stops now and then, and flings a burr straight ahead from over
// its head. It throws only while it stands with the hero more than 32 px off.
class Spike final : public Walker {
public:
    enum Timers { throw_timer = 0, walk_on = 1 };
    // --- when it throws ---
    static constexpr int first_throw = 100;
    static constexpr int next_throw = 200;
    static constexpr int too_near = 32; // the hero must be farther off than this
    static constexpr int try_again = 1;
    // --- the throw ---
    static constexpr Real throw_speed = 0.05; // the throwing pose's animation
    static constexpr int throw_frames = 52;
    static constexpr int held_pose = 2; // the follow-through, held if the throw runs long
    static constexpr int ball_left = 8; // the burr starts in the marmot's own cell
    static constexpr Real walk_on_speed = 0.5;

    static void describe(Describe<Spike> d);
    void create() override;
    void draw(Canvas& canvas) const override { draw_facing(canvas); }
    void animation_end() override;

private:
    bool throwing() const { return frames_left(walk_on) > 0; }
    void on_throw();
    void on_walk_on();
};

// The burr: rises from behind the marmot's head into its paws, hangs a moment, then flies straight
// on in the way its thrower faced until it leaves the view. Its spines hurt a stomping hero.
class SpikeBall final : public EnemyParent {
public:
    enum Timers { stop = 0, fly = 1 };
    static constexpr Real spin = 0.3;
    static constexpr Real rise = -0.5; // 16 px in 32 frames
    static constexpr int rise_frames = 32;
    static constexpr int hang_frames = 4;
    static constexpr Real flight = 1;
    static constexpr int behind_thrower = 1; // it rises from behind the marmot's head

    int dir = -1; // the thrower's facing

    static void describe(Describe<SpikeBall> d);
    void create() override;
    void step() override;

private:
    void on_stop();
    void on_fly() { hspeed = flight * dir; }
};

void register_throwers(Registry& registry);

} // namespace tulo
