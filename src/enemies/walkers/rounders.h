#pragma once
// The round walker: a blueberry on two stubby feet. A stomp or a knock from below
// tips it over, stunned, into something the hero can pick up and kick; it also comes
// down from the sky hanging from a dandelion seed.

#include "core/entity/carry.h"
#include "walkers.h"

namespace tulo {

class RoundMukko final : public Walker {
public:
    static constexpr int hold_left = 8; // the stunned berry's cell starts this far left
    static constexpr int pop_up = 2;    // knocked from below it leaves a little higher
    static constexpr Real knocked_up = -3;

    static void describe(Describe<RoundMukko> d);
    void draw(Canvas& canvas) const override { draw_facing(canvas); }
    void stompedon() override;
    void bumped() override;
};

// The stunned berry, feet in the air. It lies, is held, or slides away from a kick; while
// it slides or is held it knocks out the enemies it meets and bursts on the first.
class RoundMukkoHold final : public HoldParent {
public:
    static constexpr Real wobble = 0.15;
    static constexpr int cell = 16;         // its picture fills one cell from its x
    static constexpr int corpse_middle = 8; // the corpse falls from the cell's middle

    int hitpoint = 0; // its own chain of kills

    static void describe(Describe<RoundMukkoHold> d);
    void create() override;
    void draw(Canvas& canvas) const override;
    void strike(EnemyParent& enemy);
    void killed();
};

// The round walker drifting down under a dandelion seed. It sinks straight down until it
// touches ground, stands a moment looking toward the hero, then walks off.
class RoundMukkoParachute final : public EnemyParent {
public:
    enum Timers { landing = 0 };
    enum class Ready { falling = 0, landed = 1 };
    static constexpr Real sink = 0.5;
    static constexpr Real flutter = 0.1;
    static constexpr int body_height = 16; // it stands this tall on a one-way floor
    static constexpr int stand_frames = 8;
    static constexpr Real walk_off = 0.5;

    int ready = 0; // a Ready

    static void describe(Describe<RoundMukkoParachute> d);
    void create() override;
    // No walking, no turning and no gravity: it only sinks.
    void step() override;
    virtual void touchdown();
    void land_on_slope(Instance&) { touchdown(); }
    void land_on_floor(Instance& floor);

private:
    void on_landing();
};

void register_rounders(Registry& registry);

} // namespace tulo
