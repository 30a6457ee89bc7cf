#include "markers.h"

namespace tulo {

namespace {

constexpr const char* cell_mask = "mask_block";

// What each circle starter does to a mover made on it.
struct StarterRow {
    KindId (*kind)(const World&);
    Real heading;
    Route way;
};
template <class K>
KindId kind_id(const World& w) {
    return w.kind_of<K>();
}
constexpr StarterRow starters[] = {
    {kind_id<Clockwise>, 0, Route::clockwise},
    {kind_id<Cclockwise>, 180, Route::cclockwise},
    {kind_id<Clockwiseb>, 180, Route::clockwise},
    {kind_id<Cclockwiseb>, 0, Route::cclockwise},
};

} // namespace

void Marker::create() {
    mask = world().content().sprite(cell_mask);
    visible = false;
}

void Speedmarker::describe(Describe<Speedmarker> d) {
    Marker::describe(d);
    d.field("setspeed", &Speedmarker::setspeed);
}

void Scrollspeedmarker::describe(Describe<Scrollspeedmarker> d) {
    Marker::describe(d);
    d.field("setspeed", &Scrollspeedmarker::setspeed);
}

bool circle_start(Instance& mover, int& type, Real speed, StarterPick pick) {
    World& w = mover.world();
    const StarterRow* found = nullptr;
    for (const StarterRow& row : starters) {
        if (!w.first_meeting(mover, mover.x, mover.y, {row.kind(w)})) continue;
        found = &row;
        if (pick == StarterPick::first) break;
    }
    if (!found) return false;
    mover.motion_set(found->heading, speed);
    type = int(found->way);
    return true;
}

bool circle_start_late(Instance& mover, int& type, Real speed, StarterPick pick) {
    if (mover.speed() != 0 || type != int(Route::drift)) return false;
    return circle_start(mover, type, speed, pick);
}

void circlepath(Instance& mover, int type) {
    if (type == int(Route::clockwise))
        mover.set_direction(mover.direction() - circle_turn);
    else if (type == int(Route::cclockwise))
        mover.set_direction(mover.direction() + circle_turn);
}

void markerdrift(Instance& mover, const DirectionMarker& marker) {
    mover.hspeed += lengthdir_x(drift_push, marker.heading());
    mover.vspeed += lengthdir_y(drift_push, marker.heading());
}

void markerdrift(Instance& mover, Rect area) {
    World& w = mover.world();
    for (Instance* m : w.in_rect(area, {w.kind_of<DirectionMarker>()}))
        markerdrift(mover, static_cast<DirectionMarker&>(*m));
}

bool markersteer(Instance& mover, const DirectionMarker& marker) {
    Real speed = mover.speed();
    if (speed <= 0) return false;
    mover.motion_set(marker.heading(), speed);
    return true;
}

void markersteer(Instance& mover, const Speedmarker& marker) { mover.set_speed(marker.setspeed); }

void register_markers(Registry& r) {
    r.add<Marker, Instance>("marker", Registry::parent_only);
    r.add<DirectionMarker, Marker>("directionmarker", Registry::parent_only);
    r.add<Up, DirectionMarker>("up");
    r.add<Down, DirectionMarker>("down");
    r.add<Left, DirectionMarker>("left");
    r.add<Right, DirectionMarker>("right");
    r.add<Stopmarker, Marker>("stopmarker");
    r.add<Speedmarker, Marker>("speedmarker");
    r.add<Scrollspeedmarker, Marker>("scrollspeedmarker");
    r.add<Upright, Marker>("upright");
    r.add<Upleft, Marker>("upleft");
    r.add<Downleft, Marker>("downleft");
    r.add<Downright, Marker>("downright");
    r.add<CircleStarter, Marker>("circlestarter", Registry::parent_only);
    r.add<Clockwise, CircleStarter>("clockwise");
    r.add<Cclockwise, CircleStarter>("cclockwise");
    r.add<Clockwiseb, CircleStarter>("clockwiseb");
    r.add<Cclockwiseb, CircleStarter>("cclockwiseb");
    r.refer_sprite(cell_mask);
}

} // namespace tulo
