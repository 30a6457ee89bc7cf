#include "physics.h"

#include "hero.h"
#include "shot.h"
#include "switchable.h"
#include "terrain.h"

namespace tulo {

namespace {

// The push-out loops move a pixel at a time; a mover stuck deeper than this in
// terrain gives up rather than hang the frame.
constexpr int max_push = 64;

} // namespace

void PhysicsParent::describe(Describe<PhysicsParent> d) {
    Instance::describe(d);
    d.touch<BlockFace, &PhysicsParent::knocked_by>();
}

void PhysicsParent::step() {
    wallbounce();
    verticalstep();
}

Instance* PhysicsParent::terrain_box(KindId kind, Rect r) {
    return world().first_in_rect(r, {kind, false, false, this});
}

Instance* PhysicsParent::terrain_shape(KindId kind, Rect r) {
    return world().first_in_rect(r, {kind, false, true, this});
}

Rect PhysicsParent::row(int y) const {
    Rect b = box();
    return {b.left, y, b.right, y};
}

Rect PhysicsParent::column(int x, int top, int bottom) const { return {x, top, x, bottom}; }

void PhysicsParent::wallbounce() {
    KindId solid = world().kind_of<Solid>();
    Rect b = box();
    if (b.empty()) return;
    bool wall = false;
    if (hspeed > 0)
        wall = terrain_box(solid, {b.right, b.top + 1, b.right + 1, b.bottom - low_rows});
    else if (hspeed < 0)
        wall = terrain_box(solid, {b.left - 1, b.top + 1, b.left, b.bottom - low_rows});
    if (!wall) return;
    hspeed = -hspeed;
    for (int i = 0; i < max_push; ++i) {
        Rect now = box();
        if (!terrain_shape(solid, column(now.right, now.top + low_rows, now.bottom - low_rows)))
            break;
        x -= 1;
    }
    for (int i = 0; i < max_push; ++i) {
        Rect now = box();
        if (!terrain_shape(solid, column(now.left, now.top + low_rows, now.bottom - low_rows)))
            break;
        x += 1;
    }
}

void PhysicsParent::verticalstep() {
    World& w = world();
    KindId solidtop = w.kind_of<SolidTop>();
    KindId solid = w.kind_of<Solid>();
    KindId slope = w.kind_of<SlopeParent>();
    Rect b = box();
    if (b.empty()) return;

    // Landing. The new y comes from the rounded y, so that the box bottom lands on the
    // row just above the floor whatever fraction the mover's y had.
    if (vspeed > 0) {
        Instance* floor_found =
            terrain_box(solidtop, {b.left, b.bottom, b.right, floor_int(b.bottom + vspeed)});
        if (floor_found && b.bottom < floor_found->prevy + landing_tolerance)
            y = floor(floor_found->y + (rnd(y) - b.bottom - 0.9));
        if (vspeed > max_fall) vspeed = max_fall;
        b = box();
    }

    // Step down onto a slope just below.
    if (vspeed == 0 && terrain_shape(slope, {b.left, b.bottom, b.right, b.bottom + slope_step}) &&
        !terrain_shape(slope, row(b.bottom - slope_step))) {
        y += slope_step;
        b = box();
    }

    // Climb out of a slope the mover has sunk into.
    if (terrain_shape(slope, {b.left, b.bottom - slope_step, b.right, b.bottom}) &&
        !terrain_shape(slope, row(b.bottom - 2 * slope_step))) {
        for (int i = 0; i < max_push; ++i) {
            b = box();
            if (!terrain_shape(slope, {b.left, b.bottom - slope_step, b.right, b.bottom})) break;
            y -= 1;
        }
        b = box();
    }

    // Standing, or in the air.
    bool on_floor = terrain_box(solidtop, row(b.bottom + 1)) &&
                    !terrain_box(solidtop, row(b.bottom - low_rows));
    if (on_floor || terrain_shape(slope, row(b.bottom + 1))) {
        gravity = 0;
        if (vspeed > 0) vspeed = 0;
    } else {
        gravity = air_gravity;
    }

    // The head bumps a ceiling.
    if (vspeed < 0 &&
        terrain_shape(solid, {b.left + 1, floor_int(b.top + vspeed - 1), b.right - 1, b.top - 1})) {
        for (int i = 0; i < max_push; ++i) {
            b = box();
            if (!terrain_shape(solid, {b.left + 1, b.top, b.right - 1, b.top})) break;
            y += 1;
        }
        vspeed = 0;
    }

    if (box().top > w.room_height()) w.remove(*this);
}

void PhysicsParent::knocked_by(BlockFace& block) {
    if (block.rising()) vspeed = knock_up;
}

void PelkoFace::describe(Describe<PelkoFace> d) {
    Instance::describe(d);
    d.field("state", &PelkoFace::state)
        .field("holding", &PelkoFace::holding)
        .field("invincible", &PelkoFace::invincible)
        .field("stompstyle", &PelkoFace::stompstyle)
        .field("isswim", &PelkoFace::isswim)
        .field("isduck", &PelkoFace::isduck)
        .field("disablecontrols", &PelkoFace::disablecontrols)
        .field("hitpoint", &PelkoFace::hitpoint)
        .field("direct", &PelkoFace::direct)
        .field("jumpnow", &PelkoFace::jumpnow)
        .field("netsmack", &PelkoFace::netsmack);
}

void register_physics(Registry& r) {
    r.add<PelkoFace, Instance>("pelkoface", Registry::parent_only);
    r.add<BlockFace, Instance>("blockface", Registry::parent_only);
    r.add<PhysicsParent, Instance>("physicsparent", Registry::parent_only);
    r.add<ShotFace, PhysicsParent>("shotface", Registry::parent_only);
    r.add<IceFace, Instance>("iceface", Registry::parent_only);
    r.add<SwitchableFace, Instance>("switchableface", Registry::parent_only);
    r.add<FrozenFace, Instance>("frozenface", Registry::parent_only);
}

} // namespace tulo
