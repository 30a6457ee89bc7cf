#pragma once
// Walkers with one trick each: the acorn on leaf wings that hops, the acorn asleep in
// a soap bubble, the acorn that hops about in a clog, the dome-headed dinosaur that
// takes two stomps, and the rolling saw.

#include "walkers.h"

namespace tulo {

// The acorn on leaf wings: it walks, and now and then flaps up in three hops, small,
// big, small. A stomp tears its wings off and a plain acorn walks on.
class ParaMukko final : public Walker {
public:
    enum Timers { hop_timer = 0 };
    enum class Hop { resting, first, second, third };
    // --- the hop cycle: the leaps in turn, then a rest counted from the last one ---
    static constexpr Real leaps[] = {-3, -5, -3};
    static constexpr int rest_frames = 100;

    Hop jumptype = Hop::resting;

    static void describe(Describe<ParaMukko> d);
    void create() override;
    void step() override;
    void stompedon() override;

private:
    void on_hop();
    void leap(Hop hop);
};

// An acorn curled up asleep in a soap bubble. It drifts slowly toward the hero, bobbing
// as it goes, through walls and all. A stomp or any killing blow pops it, and the acorn
// drops out and walks on the way the bubble was going.
class BubbleMukko final : public EnemyParent {
public:
    // --- the drift ---
    static constexpr Real drift = 0.25;       // px a frame at most
    static constexpr Real drift_turn = 0.005; // it eases round toward the hero
    // --- the bob about the height it was made at ---
    static constexpr Real bob_height = 4;
    static constexpr int bob_frames = 120;
    static constexpr Real wobble = 0.05; // the film's animation
    // --- popping: where the acorn lies inside, and how it walks off ---
    static constexpr int acorn_x = 8, acorn_y = 8;
    static constexpr Real walk_off = 0.5;

    int bob = 0; // frames into the bob

    static void describe(Describe<BubbleMukko> d);
    void create() override;
    void step() override;
    void stompedon() override { killed(); }
    void killed() override;
};

// An acorn hiding in a spring-heeled clog. It waits, peeks out over the rim, ducks
// back in, and the clog springs high at the hero. A stomp flips it over; a stone struck
// under it knocks the acorn out, and the empty clog jumps free for the hero to wear.
class ShoeMukko final : public Walker {
public:
    enum Timers { wait_timer = 0, jump_timer = 1, shoe_timer = 2 };
    enum class Ready { waiting = 0, peeking = 1, crouched = 2, jumping = 3 };
    // --- the cycle: wait, peek, crouch, spring ---
    static constexpr int wait_frames = 50;
    static constexpr Real peek_speed = 0.3; // the head's animation, played once
    static constexpr int crouch_frames = 10;
    static constexpr Real leap = -7.5;
    static constexpr Real hop = 1.375;
    static constexpr int aim_from = 8;    // it aims from the middle of the clog
    static constexpr int shoe_frames = 7; // the clog's own springing, a frame each
    // --- its looks: the clog drawn in its own place, the head over its middle ---
    static constexpr int half_width = 8;
    static constexpr int head_above = 8;
    // --- knocked out of the clog ---
    static constexpr int shoe_above = 6;
    static constexpr Real shoe_pop = -5;
    static constexpr int corpse_below = 16;

    Ready ready = Ready::waiting;
    int secanim = 0; // the clog's frame

    static void describe(Describe<ShoeMukko> d);
    void create() override;
    void step() override;
    void animation_end() override;
    void stompedon() override;
    void killed() override;
    // A stone struck under it frees the clog; any other blow from below kills it.
    void bumped() override;
    void draw(Canvas& canvas) const override;

protected:
private:
    void on_startwalk();
    void on_wait();
    void on_jump();
    void on_shoe();
};

// A tall dinosaur with a bony dome for a head. The first stomp knocks its neck down
// into its shoulders and it runs on at twice the pace; the second flattens it.
class Vorx final : public Walker {
public:
    enum class Form { tall, squashed };
    static constexpr int squash_drop = 16; // the short form stands this much lower
    static constexpr Real squashed_pace = 2;

    Form form = Form::tall;

    static void describe(Describe<Vorx> d);
    void stompedon() override;
    void draw(Canvas& canvas) const override { draw_facing(canvas); }
};

// A toothed saw wheel with a scowl on its hub, rolling fast and humming. Its teeth hurt
// a hero who lands on it; only a shoe bounces off them.
class Grinder final : public Walker {
public:
    enum Timers { engine_timer = 0 };
    static constexpr Real roll = 1.5;
    static constexpr int engine_frames = 15;

    static void describe(Describe<Grinder> d);
    void create() override;
    // Mirrored about its middle when rolling left, so it faces and spins the way it goes.
    void draw(Canvas& canvas) const override;

private:
    void on_startwalk();
    void on_engine();
};

void register_hoppers(Registry& registry);

} // namespace tulo
