#include "shot.h"

#include "runtime/world.h"

namespace tulo {

namespace {

constexpr int melt_reach_x = 6, melt_reach_y = 4; // around the fire's box

} // namespace

bool melt_ice_near(World& w, const Instance& fire) {
    Rect b = fire.box();
    if (b.empty()) return false;
    Rect reach{b.left - melt_reach_x, b.top - melt_reach_y, b.right + melt_reach_x,
               b.bottom + melt_reach_y};
    bool melted = false;
    for (Instance* ice : w.in_rect(reach, {w.kind_of<IceFace>()})) {
        static_cast<IceFace*>(ice)->melt();
        melted = true;
    }
    return melted;
}

} // namespace tulo
