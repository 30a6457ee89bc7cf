#pragma once
// The platforms a switch turns solid and back into a dotted outline: the P-switch's
// platforms, the on/off platforms and blocks. The level manager and the switch blocks act
// on them through this face.

#include "runtime/instance.h"

namespace tulo {

class SwitchableFace : public Instance {
public:
    Handle mysolid; // its body while it is solid

    static void describe(Describe<SwitchableFace> d) {
        Instance::describe(d);
        d.field("mysolid", &SwitchableFace::mysolid);
    }
    // A body to stand on, and the solid look.
    virtual void makesolid() {}
    // The body gone, and the outline look.
    virtual void makeoutline() {}
};

} // namespace tulo
