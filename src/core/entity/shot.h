#pragma once
// What the shots show the things they strike, and what fire melts. The shots themselves
// live with the hero and with the throwers; a gray stone that only one attack breaks
// spends the shot through `poof`, and fire passing close by a block of ice melts it.

#include "core/entity/physics.h"

namespace tulo {

// A shot that bursts when it is spent: the hero's fire, ice and super balls, hammers and
// throwing stars, and the throwers' fire.
class ShotFace : public PhysicsParent {
public:
    static void describe(Describe<ShotFace> d) { PhysicsParent::describe(d); }
    // Bursts where it is and is gone; each shot adds its own puff and sound.
    virtual void poof() { world().remove(*this); }
};

// A block of ice with something frozen in it, which fire lets out.
class IceFace : public Instance {
public:
    static void describe(Describe<IceFace> d) { Instance::describe(d); }
    virtual void melt() {}
};

// What an ice ball does to an enemy it freezes: the block of ice takes the enemy's look
// and shuts it in.
class FrozenFace : public Instance {
public:
    static void describe(Describe<FrozenFace> d) { Instance::describe(d); }
    virtual void encase() {}
};

// Fire reaches the ice beside it: every block of ice whose box lies within 6 px to either
// side of the fire's box and 4 px above or below it melts. True when some ice did.
bool melt_ice_near(World& world, const Instance& fire);

} // namespace tulo
