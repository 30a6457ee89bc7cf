#pragma once
// Springboards. Four are hold items the hero can carry in front of him, set down and
// kick: the plain spring, the super spring that throws higher when he holds the jump
// key, the timed spring that wears out after a while, and the propeller crate that
// slows his fall while he holds it in the air. The bouncer is a cushion fixed to a wall.

#include "core/entity/carry.h"

namespace tulo {

class Spring : public HoldParent {
public:
    static constexpr Real launch = -5.2;
    static constexpr Real spring_anim = 0.5;

    static void describe(Describe<Spring> d) { HoldParent::describe(d); }
    void create() override;
    // He came down on it: up he goes, and the coil plays through once.
    void stompedon() override;
    void animation_end() override;

protected:
    // Throws him up and answers the speed he leaves with.
    virtual Real throw_up(PelkoFace& hero);
};

class SpringSuper final : public Spring {
public:
    static constexpr Real high_launch = -6.7;

    static void describe(Describe<SpringSuper> d) { Spring::describe(d); }
    void create() override;

protected:
    Real throw_up(PelkoFace& hero) override;
};

// A spring that wears out: once picked up it blinks after a while and then vanishes, and
// a fresh one stands where the first one stood.
class SpringTimed final : public Spring {
public:
    enum Timers { fade = 2, blinkdim = 3, blinkbright = 4, wearout = 5 };
    static constexpr int fade_after = 400;
    static constexpr int gone_after = 500;
    static constexpr int blink_frames = 4;
    static constexpr Real dim_alpha = 0.4;

    int timed = 0; // 1 once it has been picked up

    static void describe(Describe<SpringTimed> d);
    void create() override;
    // The clock starts in the frame it first comes into his hands.
    void end_step() override;
    // However it goes, a fresh one waits at the start.
    void destroy() override;

private:
    void on_fade();
    void on_blinkdim();
    void on_blinkbright();
    void on_wearout();
};

// What a P-switch puts on every hidden spring spot while it runs: a plain spring.
class SpringBlue final : public Spring {
public:
    static void describe(Describe<SpringBlue> d) { Spring::describe(d); }
    void create() override;
};

// The spot where a blue spring appears while a P-switch runs. Never seen.
class SpringHidden final : public Instance {
public:
    static void describe(Describe<SpringHidden> d) { Instance::describe(d); }
    void create() override;
    void draw(Canvas&) const override {}
};

// A crate with a propeller: held in the air it halves the pull of gravity on him.
class PropellerBlock final : public HoldParent {
public:
    static constexpr Real spin = 0.15;

    static void describe(Describe<PropellerBlock> d) { HoldParent::describe(d); }
    void create() override;
    void end_step() override;
};

// The cushion on a wall bracket. It turns its bracket toward a wall on its left.
class Bouncer final : public Instance {
public:
    static constexpr int wall_x = -25, wall_y = 4; // where it looks for the wall
    // His origin must lie strictly between these heights above its own.
    static constexpr int window_high = 25, window_low = 20;

    static void describe(Describe<Bouncer> d);
    void create() override;
    void animation_end() override;
    void meet_hero(PelkoFace& hero);
};

void register_springs(Registry& registry);

} // namespace tulo
