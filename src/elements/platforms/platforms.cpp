#include "platforms.h"

#include "core/entity/scripts.h"
#include "runtime/canvas.h"

#include <string>

namespace tulo {

namespace {

// The rafts come in a wide plank look and a narrower rock look, one kind each. A raft
// that leaves the room comes back as the kind its look names; any look but the plank
// one counts as rock.
struct Looks {
    const char* wide_kind;
    const char* wide_sprite;
    const char* rock_kind;
    const char* rock_sprite;
};
constexpr Looks looks[] = {
    {"platform_moving", "plataforma_larga", "platform_moving_rock", "platform_rock"},
    {"platform_touch", "platform_touch", "platform_touch_rock", "platform_touch_rock"},
};
// Every other kind here has one look, named as the kind.
constexpr const char* one_look[] = {"platform_falling", "donut",      "donut_red", "platformspin",
                                    "platformtimed",    "movingpipe", "parabeetle"};
constexpr const char* spin_floor = "spinmask";
constexpr const char* digits = "numbers";

const Looks* looks_of(const std::string& kind) {
    for (const Looks& l : looks)
        if (kind == l.wide_kind || kind == l.rock_kind) return &l;
    return nullptr;
}

const std::string& kind_name(const Instance& i) { return i.world().registry().info(i.kind).name; }

void take_look(Instance& i) {
    const std::string& kind = kind_name(i);
    const Looks* l = looks_of(kind);
    const char* look = !l ? kind.c_str() : kind == l->wide_kind ? l->wide_sprite : l->rock_sprite;
    i.sprite = i.world().content().sprite(look);
    i.visible = true;
}

// Leaving the room, a raft is made afresh at its start, as the kind its look names and
// without the room's settings.
void come_back_fresh(Instance& i) {
    World& w = i.world();
    const Looks* l = looks_of(kind_name(i));
    bool wide = i.sprite == w.content().sprite(l->wide_sprite);
    w.make(w.registry().find(wide ? l->wide_kind : l->rock_kind), i.startx, i.starty);
    w.remove(i);
}

// Which way a touch raft sets off, by its `type`.
constexpr Real way_heading[] = {0, 90, 270, 180};

} // namespace

// --- the platform parent ----------------------------------------------------------------

void Platform::describe(Describe<Platform> d) {
    SolidTop::describe(d);
    d.terrain(false).band(EndBand::carrier);
}

// --- the moving platform ----------------------------------------------------------------

void PlatformMoving::describe(Describe<PlatformMoving> d) {
    Platform::describe(d);
    d.field("type", &PlatformMoving::type);
    d.touch<DirectionMarker, &PlatformMoving::drift>();
}

void PlatformMoving::create() {
    take_look(*this);
    circle_start(*this, type);
}

void PlatformMoving::outside_room() { come_back_fresh(*this); }

void PlatformMoving::drift(DirectionMarker& marker) {
    if (type == int(Route::drift)) markerdrift(*this, marker);
}

void PlatformMoving::end_step() {
    circlepath(*this, type);
    // Past the top or the bottom by the margin, it comes round the other way; a raft
    // flatter than the margin has left the room before that and comes back at its start.
    Real round = world().room_height() + 2 * wrap_margin;
    if (y < -wrap_margin)
        y += round;
    else if (y > world().room_height() + wrap_margin)
        y -= round;
    ridersnap(*this, carries);
}

// --- the touch platform ------------------------------------------------------------------

void PlatformTouch::describe(Describe<PlatformTouch> d) {
    Platform::describe(d);
    d.field("type", &PlatformTouch::type);
    d.timer<&PlatformTouch::on_drop>(drop, "drop");
    d.touch<DirectionMarker, &PlatformTouch::turn>();
    d.touch<Speedmarker, &PlatformTouch::take_speed>();
    d.touch<Stopmarker, &PlatformTouch::halt>();
}

void PlatformTouch::create() {
    take_look(*this);
    framespeed = 0;
    read_start_marker();
}

void PlatformTouch::outside_room() { come_back_fresh(*this); }

void PlatformTouch::read_start_marker() {
    if (over<Up>(*this))
        type = int(Way::up);
    else if (over<Down>(*this))
        type = int(Way::down);
    else if (over<Left>(*this))
        type = int(Way::left);
}

// Its look shows the way it sets off, and keeps showing it once it has halted.
void PlatformTouch::end_step() {
    bool resting = type >= 0 && type < int(Way::stopped);
    if (resting) frame = type;
    if (resting && speed() == 0 && hero_standing_on(*this)) motion_set(way_heading[type], travel);
    if (type == int(Way::stopped) && vspeed > max_fall) vspeed = max_fall;
    ridersnap(*this, carries);
}

// Heading up, it leaves any fall behind.
void PlatformTouch::turn(DirectionMarker& marker) {
    if (markersteer(*this, marker) && marker.heading() == 90) gravity = 0;
}

void PlatformTouch::halt(Stopmarker&) {
    if (type == int(Way::stopped)) return;
    type = int(Way::stopped);
    set_speed(0);
    arm(drop, drop_frames);
}

// --- the falling platform ----------------------------------------------------------------

void PlatformFalling::describe(Describe<PlatformFalling> d) {
    Platform::describe(d);
    d.field("ready", &PlatformFalling::ready);
    d.timer<&PlatformFalling::on_drop>(drop, "drop");
    d.timer<&PlatformFalling::on_comeback>(comeback, "comeback");
}

void PlatformFalling::create() { take_look(*this); }

Instance* PlatformFalling::other_floor_under_hero() {
    PelkoFace* hero = the_hero(world());
    if (!hero) return nullptr;
    Rect h = hero->box(), b = box();
    World& w = world();
    return w.first_in_rect({h.left, b.top - RideBand::above, h.right, b.top + 1},
                           {w.kind_of<SolidTop>(), false, false, this});
}

void PlatformFalling::end_step() {
    if (ready == int(Ready::waiting) && hero_standing_on(*this)) {
        ready = int(Ready::falling);
        arm(drop, drop_frames);
    }
    if (vspeed > max_fall) vspeed = max_fall;
    if (ready == int(Ready::falling) && box().top > world().room_height()) {
        ready = int(Ready::gone);
        gravity = 0;
        arm(comeback, comeback_frames);
    }
    ridersnap(*this, holds, !other_floor_under_hero());
}

// It comes back only where nobody sees it appear; till then it waits below the room.
void PlatformFalling::on_comeback() {
    x = startx;
    y = starty;
    if (tulo::outside_view(*this)) {
        ready = int(Ready::waiting);
        vspeed = 0;
        return;
    }
    y = world().room_height() + park_below;
    arm(comeback, 1);
}

// --- the donuts ----------------------------------------------------------------------------

void Donut::describe(Describe<Donut> d) {
    Platform::describe(d);
    d.field("shake", &Donut::shake).field("offset", &Donut::offset);
    d.timer<&Donut::on_wobble>(wobble, "wobble");
    d.timer<&Donut::on_fall>(fall, "fall");
}

void Donut::create() {
    take_look(*this);
    framespeed = 0;
    arm(wobble, wobble_frames);
    arm(fall, fall_frames);
}

void Donut::on_wobble() {
    offset = shake == 0 ? 0 : offset == 1 ? -1 : 1;
    arm(wobble, wobble_frames);
}

// Of two slices side by side under the hero as they fall, the lower one keeps him, and
// of two at one height the older.
bool Donut::rides_first() {
    PelkoFace* hero = the_hero(world());
    if (!hero) return true;
    World& w = world();
    Rect h = hero->box(), b = box();
    Instance* other = w.first_in_rect({h.left, b.top - RideBand::above, h.right, b.top + 1},
                                      {w.kind_of<SolidTop>(), false, false, this});
    if (!other) return true;
    if (!other->is<Donut>()) return false;
    return other->y > y || (other->y == y && other->id > id);
}

// Resting, the fall timer is wound up again every frame nobody stands on it.
void Donut::end_step() {
    if (vspeed != 0) {
        ridersnap(*this, holds, rides_first());
        shake = 0;
        return;
    }
    Rect b = box();
    PelkoFace* hero = the_hero(world());
    if (hero && hero->box().meets({b.left, b.top - 1, b.right, b.top})) {
        shake = 1;
    } else if (!keeps_shaking()) {
        shake = 0;
        arm(fall, fall_frames);
    }
}

void Donut::draw(Canvas& canvas) const { canvas.sprite(sprite, 0, x + offset, y); }

// --- the spinning platform -----------------------------------------------------------------

void Platformspin::describe(Describe<Platformspin> d) {
    Instance::describe(d);
    d.field("maxSpinTimes", &Platformspin::maxSpinTimes)
        .field("spintimes", &Platformspin::spintimes)
        .field("myspin", &Platformspin::myspin);
    d.precise();
    d.timer<&Platformspin::on_rest>(rest, "rest");
    d.touch<PelkoFace, &Platformspin::fling_off>();
}

void Platformspin::create() {
    take_look(*this);
    lay_floor();
    spintimes = maxSpinTimes;
}

void Platformspin::lay_floor() {
    Instance& floor = world().make<SolidTop>(x, y);
    floor.mask = world().content().sprite(spin_floor);
    myspin = floor.id;
    framespeed = 0;
    frame = 0;
    arm(rest, rest_frames);
}

void Platformspin::lift_floor() {
    if (Instance* floor = world().find(myspin)) world().remove(*floor);
    myspin = noinstance;
}

// The count is taken as the turning starts, so a room's own count holds from the first.
void Platformspin::on_rest() {
    lift_floor();
    spintimes = maxSpinTimes;
    framespeed = turn;
}

void Platformspin::animation_end() {
    if (!spinning()) return;
    if (spintimes == 0)
        lay_floor();
    else
        --spintimes;
}

void Platformspin::fling_off(PelkoFace& hero) {
    if (!spinning()) return;
    hero.hspeed = hero.x > x + axle_x ? fling : -fling;
    hero.vspeed = hero.y > y ? fling : -fling;
    hero.jumpnow = jump_let_go;
}

// --- the timed platform --------------------------------------------------------------------

void Platformtimed::describe(Describe<Platformtimed> d) {
    Platform::describe(d);
    d.field("time", &Platformtimed::time).field("ready", &Platformtimed::ready);
    d.timer<&Platformtimed::on_count>(count, "count");
}

void Platformtimed::create() {
    take_look(*this);
    framespeed = 0;
}

void Platformtimed::end_step() {
    if (ready == 0 && hero_standing_on(*this)) {
        ready = 1;
        hspeed = travel;
        arm(count, second);
    }
    if (vspeed > max_fall) vspeed = max_fall;
    ridersnap(*this, carries);
}

void Platformtimed::on_count() {
    --time;
    if (time > 0) {
        arm(count, second);
        return;
    }
    gravity = pull;
    friction = drag;
}

void Platformtimed::draw(Canvas& canvas) const {
    canvas.sprite(sprite, 0, x, y);
    if (time > 0) canvas.sprite(world().content().sprite(digits), time, x + digit_x, y + digit_y);
}

// --- the moving pipe ----------------------------------------------------------------------

void Movingpipe::describe(Describe<Movingpipe> d) {
    Solid::describe(d);
    d.terrain(false).band(EndBand::carrier);
    d.field("type", &Movingpipe::type);
}

// Its body reaches down past the room's bottom, however it moves.
void Movingpipe::create() {
    take_look(*this);
    framespeed = 0;
    yscale = world().room_height() - y;
    circle_start(*this, type);
}

void Movingpipe::end_step() {
    Rect b = box();
    if (type == int(Route::drift))
        markerdrift(*this, {b.left, b.top, b.right, floor_int(y) + mouth - 1});
    circlepath(*this, type);
    ridersnap(*this, carries_and_pushes);
}

// The mouth, then the pipe's rings down to the bottom of the room.
void Movingpipe::draw(Canvas& canvas) const {
    const World& w = world();
    canvas.sprite(sprite, 0, x, y);
    for (Real at = y + mouth; at < w.room_height(); at += mouth) canvas.sprite(sprite, 1, x, at);
}

// --- the para-beetle ---------------------------------------------------------------------

void Parabeetle::describe(Describe<Parabeetle> d) { Platform::describe(d); }

void Parabeetle::create() {
    take_look(*this);
    framespeed = flap;
    set_speed(cruise);
    read_start_marker();
}

void Parabeetle::read_start_marker() {
    Real heading = over<Up>(*this) ? 90 : over<Down>(*this) ? 270 : over<Right>(*this) ? 0 : 180;
    motion_set(heading, speed());
}

void Parabeetle::end_step() {
    set_speed(tulo::outside_view(*this) ? 0 : cruise);
    ridersnap(*this, carries);
}

// Drawn facing left; flying right it is mirrored about its middle.
void Parabeetle::draw(Canvas& canvas) const {
    Real heading = direction();
    canvas.sprite(sprite, frame, x, y, heading < 90 || heading > 270 ? -1 : 1);
}

void register_platforms(Registry& r) {
    r.add<Platform, SolidTop>("platform", Registry::parent_only);
    r.add<PlatformMoving, Platform>("platform_moving");
    r.add<PlatformMoving, PlatformMoving>("platform_moving_rock");
    r.add<PlatformTouch, Platform>("platform_touch");
    r.add<PlatformTouch, PlatformTouch>("platform_touch_rock");
    r.add<PlatformFalling, Platform>("platform_falling");
    r.add<Donut, Platform>("donut");
    r.add<DonutRed, Donut>("donut_red");
    r.add<Platformspin, Instance>("platformspin");
    r.add<Platformtimed, Platform>("platformtimed");
    r.add<Movingpipe, Solid>("movingpipe");
    r.add<Parabeetle, Platform>("parabeetle");
    for (const Looks& l : looks) {
        r.refer_sprite(l.wide_sprite);
        r.refer_sprite(l.rock_sprite);
    }
    for (const char* s : one_look) r.refer_sprite(s);
    r.refer_sprite(spin_floor);
    r.refer_sprite(digits);
}

} // namespace tulo
