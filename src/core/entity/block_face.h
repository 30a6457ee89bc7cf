#pragma once
// What every block shows the kinds below it: whether it can be struck, its unmoving
// body, the bump, and `hit`. The blocks themselves are the block family's.

#include "runtime/instance.h"

namespace tulo {

class BlockFace : public Instance {
public:
    enum Timers { bumptop = 0, bumpend = 1 };
    static constexpr Real bump_speed = 2; // px a frame, up then down
    static constexpr int bump_frames = 4; // each way

    int ready = 0;  // 0 strikable, 1 bumping or used
    Handle mysolid; // the block's unmoving solid body

    static void describe(Describe<BlockFace> d) {
        Instance::describe(d);
        d.field("ready", &BlockFace::ready).field("mysolid", &BlockFace::mysolid);
    }
    // When in the frame the block is struck: by the strike test of a step, before the
    // built-in motion, or by something touching it, after the motion.
    enum class Struck { before_motion, after_motion };

    // The same for every way of striking: up for four frames, `hit` at once, then down.
    // Struck after this frame's motion, the block makes up the frame's rise at once, or it
    // would rise 6 px and sink 8, a frame below its rest.
    void blockbump(Struck when = Struck::before_motion) {
        ready = 1;
        vspeed = -bump_speed;
        arm(bumptop, bump_frames);
        hit();
        if (when == Struck::after_motion) y += vspeed;
    }
    // Runs at the strike.
    virtual void hit() {}
    // A block rising from a strike throws up what stands on it.
    bool rising() const { return vspeed < 0; }
};

} // namespace tulo
