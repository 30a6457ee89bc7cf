#pragma once
// The riding rule: what keeps the hero on a floor that moves. He lands on it by his own
// ground rules; each frame after the motion, in its end step (the carriers' band, before
// the hero's own), the mover puts him back on its top and takes him along.

#include "core/entity/hero.h"
#include "runtime/world.h"

namespace tulo {

// Beyond keeping him on its top: whether the mover also takes him along sideways (unless
// a wall stands in his way), and whether its leading edge shoves him when it runs into
// him from the side.
struct Ride {
    bool carry = true;
    bool push = false;
};
constexpr Ride holds{false, false};
constexpr Ride carries{true, false};
constexpr Ride carries_and_pushes{true, true};

struct RideBand {
    static constexpr int above = 5;       // his box meets the band from this far over its top
    static constexpr int below = 4;       // to this far into it
    static constexpr int over = 26;       // his origin higher than the mover's by more than this
    static constexpr int height = 32;     // his origin stands this far over a floor's top
    static constexpr int stand_over = 27; // `hero_standing_on`: his origin this far up
};

// The hero on his feet on the mover's top, or none.
PelkoFace* rider(Instance& mover);

// The riding rule, for one mover. `may_snap` is what some movers add to the test (a
// falling platform lets a floor above it keep the hero); the push works without it.
void ridersnap(Instance& mover, Ride ride, bool may_snap = true);

// The hero standing on the mover's top (his box meets the row just over it and he stands
// high enough), whatever his state: what sets off a platform that waits for him.
PelkoFace* hero_standing_on(Instance& mover);

} // namespace tulo
