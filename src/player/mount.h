#pragma once
// What Tulo rides. A mount follows him at the end of every frame, hides him and draws
// him astride itself; UP with JUMP gets him off, and a hit costs him the mount before
// anything else.

#include "runtime/instance.h"

namespace tulo {

class MountParent : public Instance {
public:
    static void describe(Describe<MountParent> d);

    // He jumps off: the mount is left behind in the shape it takes on its own.
    virtual void dismount() {}
};

// The mount he rides, or none.
MountParent* the_mount(World& world);

void register_mounts(Registry& registry);

} // namespace tulo
