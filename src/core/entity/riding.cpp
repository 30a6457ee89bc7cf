#include "riding.h"

#include "scripts.h"
#include "terrain.h"

namespace tulo {

namespace {

bool wall_in(World& w, const Instance& mover, int column, Rect hero) {
    return w.first_in_rect({column, hero.top, column, hero.bottom - 1},
                           {w.kind_of<Solid>(), false, true, &mover}) != nullptr;
}

// The hero's box the mover's top carries: over its width, just around its top edge.
Rect riding_band(const Instance& mover) {
    Rect b = mover.box();
    return {b.left, b.top - RideBand::above, b.right, b.top + RideBand::below};
}

} // namespace

PelkoFace* rider(Instance& mover) {
    PelkoFace* hero = the_hero(mover.world());
    if (!hero || !hero->on_floor()) return nullptr;
    if (!hero->box().meets(riding_band(mover))) return nullptr;
    if (!(hero->y < mover.y - RideBand::over)) return nullptr;
    return hero;
}

void ridersnap(Instance& mover, Ride ride, bool may_snap) {
    World& w = mover.world();
    PelkoFace* hero = the_hero(w);
    if (!hero) return;
    if (may_snap && rider(mover)) {
        hero->y = mover.box().top - RideBand::height;
        Rect h = hero->box();
        Real along = mover.hspeed;
        bool free = (along > 0 && !wall_in(w, mover, ceil_int(h.right + along), h)) ||
                    (along < 0 && !wall_in(w, mover, floor_int(h.left + along), h));
        if (ride.carry && free) hero->x += along;
    }
    if (!ride.push) return;
    Rect b = mover.box(), h = hero->box();
    Real along = mover.hspeed;
    if (along > 0 && h.meets({b.right, b.top + 1, ceil_int(b.right + along), b.bottom}))
        hero->x += along;
    else if (along < 0 && h.meets({floor_int(b.left + along), b.top + 1, b.left, b.bottom}))
        hero->x += along;
}

PelkoFace* hero_standing_on(Instance& mover) {
    PelkoFace* hero = the_hero(mover.world());
    if (!hero) return nullptr;
    Rect b = mover.box();
    if (!hero->box().meets({b.left, b.top - 1, b.right, b.top})) return nullptr;
    if (!(hero->y < mover.y - RideBand::stand_over)) return nullptr;
    return hero;
}

} // namespace tulo
