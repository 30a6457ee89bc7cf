#include "pelko.h"

#include "deadpelko.h"
#include "mount.h"
#include "moves.h"
#include "powerups.h"
#include "reserve.h"
#include "transitions.h"

#include "core/effects/effects.h"
#include "core/entity/terrain.h"
#include "core/level/levelmanager.h"
#include "core/state/globals.h"
#include "runtime/canvas.h"

namespace tulo {

namespace {

constexpr const char* jump_sound = "jump";
constexpr const char* skid_sound = "skid";
constexpr const char* bump_sound = "bump";
constexpr const char* stomp_sound = "stomp";
constexpr const char* swim_sound = "swim";
constexpr const char* spin_sound = "spin";
constexpr const char* shrink_sound = "warp";
constexpr const char* ow_sound = "ow";
constexpr const char* magic_sound = "magic";
constexpr int skid_puff_frames = 8;
constexpr const char* skid_smoke = "skidsmoke";
constexpr const char* splash_sprite = "splash";
constexpr int puff_height = 24, splash_height = 17; // below his origin
constexpr int effect_depth = -6;
constexpr int first_bubble = 24, first_bubble_spread = 95, bubble_spread = 65;
// The push-out loops move a pixel at a time; deeper than this and the hero is stuck.
constexpr int max_push = 64;

Real toward_zero(Real v, Real by) {
    if (abs(v) < by) return 0;
    return v > 0 ? v - by : v + by;
}

} // namespace

void Pelko::describe(Describe<Pelko> d) {
    PelkoFace::describe(d);
    d.band(EndBand::hero)
        .field("statedelay", &Pelko::statedelay)
        .field("hspeedmax", &Pelko::hspeedmax)
        .field("isslip", &Pelko::isslip)
        .field("swimtype", &Pelko::swimtype)
        .field("noisy", &Pelko::noisy)
        .field("onWaterfall", &Pelko::onWaterfall)
        .field("walljump", &Pelko::walljump)
        .field("skidnow", &Pelko::skidnow)
        .field("iamkicking", &Pelko::iamkicking)
        .field("firing", &Pelko::firing)
        .field("powerName", &Pelko::powerName)
        .field("wiggle", &Pelko::wiggle)
        .field("isfloating", &Pelko::isfloating)
        .field("floatnow", &Pelko::floatnow)
        .field("beefly", &Pelko::beefly)
        .field("isflashing", &Pelko::isflashing);
    d.timer<&Pelko::on_handsfree>(handsfree, "handsfree");
    d.timer<&Pelko::on_blinkdim>(blinkdim, "blinkdim");
    d.timer<&Pelko::on_blinkbright>(blinkbright, "blinkbright");
    d.timer<&Pelko::on_mercyend>(mercyend, "mercyend");
    d.timer<&Pelko::on_netsmackend>(netsmackend, "netsmackend");
    d.timer<&Pelko::on_skidpuff>(skidpuff, "skidpuff");
    d.timer<&Pelko::on_kickend>(kickend, "kickend");
    d.timer<&Pelko::on_bubbletimer>(bubbletimer, "bubbletimer");
    d.timer<&Pelko::on_fireattempt>(fireattempt, "fireattempt");
    d.timer<&Pelko::on_delayedshot>(delayedshot, "delayedshot");
}

// --- creation and removal -------------------------------------------------------

void Pelko::create() {
    World& w = world();
    Globals& g = globals(w);
    y -= 1;
    if (g.shallihold > 0) {
        holding = g.shallihold;
        g.shallihold = 0;
    }
    mask = traits(form()).small_mask ? poses(w).smallmask : poses(w).bigmask;
    sprite = pelkowalk(w);
    framespeed = 0;
    arm(skidpuff, skid_puff_frames);
    arm(bubbletimer, first_bubble + w.random().whole(first_bubble_spread));
}

void Pelko::room_end() { world().remove(*this); }

void Pelko::destroy() {
    World& w = world();
    if (skidnow == 1) w.stop(w.content().sound(skid_sound));
    if (noisy == 1) w.stop(w.content().sound(swim_sound));
    if (floatnow == 1) w.stop(w.content().sound(spin_sound));
}

// --- what the hero reads ----------------------------------------------------------

Form Pelko::form() const { return current_form(world()); }

// The level manager's P-meter; a room without a manager has none.
int Pelko::pmeter() const {
    const LevelManager* m = level_manager(world());
    return m ? m->pmeter : 0;
}

bool Pelko::held(int code) const { return world().keys().held(code); }
bool Pelko::pressed(int code) const { return world().keys().pressed(code); }

Rect Pelko::across(int row) const {
    Rect b = box();
    return {b.left, row, b.right, row};
}

Instance* Pelko::solid_at(Rect r) const {
    return world().first_in_rect(r, {world().kind_of<Solid>(), false, true, this});
}

Instance* Pelko::floor_at(Rect r) const {
    return world().first_in_rect(r, {world().kind_of<SolidTop>(), false, false, this});
}

Instance* Pelko::slope_at(Rect r) const {
    return world().first_in_rect(r, {world().kind_of<SlopeParent>(), false, true, this});
}

bool Pelko::in_water_at(Real px, Real py) const {
    return world().at_point(px, py, {world().kind_of<Swim>(), false, true, this}) != nullptr;
}

// --- the step ----------------------------------------------------------------------

void Pelko::step() {
    land_on_floors();
    walk_downhill();
    settle_on_slopes();
    move();
    stop_at_walls();
    bump_ceiling();
    duck_and_act();
    enter_water();
    keep_in_room();
}

void Pelko::landed() {
    vspeed = 0;
    gravity = 0;
    if (jumpnow == int(JumpKey::jumpreleased)) jumpnow = int(JumpKey::jumpready);
    hitpoint = 0;
    beefly = 0;
    walljump = 0;
}

// One-way floors: landed on from above only.
void Pelko::land_on_floors() {
    if (vspeed <= 0) return;
    Rect b = box();
    Instance* f = floor_at({b.left, b.bottom, b.right, floor_int(b.bottom + vspeed)});
    if (!f || !(b.bottom < f->prevy + floor_tolerance)) return;
    y = f->y - frame_height;
    landed();
}

void Pelko::walk_downhill() {
    if (state != int(HeroState::moving)) return;
    Rect b = box();
    if (slope_at({b.left, b.bottom, b.right, b.bottom + slope_step}) &&
        !slope_at(across(b.bottom - slope_step)))
        y += slope_step;
}

void Pelko::settle_on_slopes() {
    Rect b = box();
    auto band = [&] {
        Rect now = box();
        return Rect{now.left, now.bottom - slope_step, now.right, now.bottom};
    };
    if (!slope_at(band()) || slope_at(across(b.bottom - 2 * slope_step))) return;
    if (vspeed > 0) landed();
    if (vspeed > slope_climb_limit)
        for (int i = 0; i < max_push && slope_at(band()); ++i) y -= 1;
}

void Pelko::move() {
    // In water he always swims; on a vine or net he climbs, on a wall he clings;
    // otherwise he moves on foot.
    if (isswim == 1)
        swimmove();
    else if (state == int(HeroState::climbing))
        climbmove();
    else if (state == int(HeroState::onwall))
        wallmove();
    else
        landmove();
}

void Pelko::stop_at_walls() {
    Rect b = box();
    if (hspeed > 0 && solid_at({b.right + 1, b.top + wall_top_inset, b.right + 1, b.bottom - 1})) {
        hspeed = 0;
        for (int i = 0; i < max_push; ++i) {
            Rect now = box();
            if (!solid_at({now.right, now.top + wall_top_inset, now.right, now.bottom - 1})) break;
            if (solid_at({floor_int(x), now.top + wall_top_inset, floor_int(x),
                          now.top + wall_top_inset}))
                break;
            x -= 1;
        }
    } else if (hspeed < 0 &&
               solid_at({b.left - 1, b.top + wall_top_inset, b.left - 1, b.bottom - 1})) {
        hspeed = 0;
        for (int i = 0; i < max_push; ++i) {
            Rect now = box();
            if (!solid_at({now.left, now.top + wall_top_inset, now.left, now.bottom - 1})) break;
            if (solid_at({floor_int(x), now.top + wall_top_inset, floor_int(x),
                          now.top + wall_top_inset}))
                break;
            x += 1;
        }
    }
}

void Pelko::bump_ceiling() {
    if (vspeed >= 0 || !solid_at(across(box().top))) return;
    if (state >= int(HeroState::airborne))
        for (int i = 0; i < max_push && solid_at(across(box().top + 1)); ++i) y += 1;
    vspeed = 0;
    if (noisy == 0 && state < int(HeroState::climbing)) {
        world().play(world().content().sound(bump_sound));
        jumpnow = int(JumpKey::jumpreleased);
        beefly = beefly_full;
    }
}

void Pelko::duck_and_act() {
    if (state >= int(HeroState::climbing)) {
        isduck = 0;
        stompstyle = 0;
        return;
    }
    if (!airborne() && controls() && held(key::down) && traits(form()).ducks &&
        holding == int(Hands::emptyhanded) && noisy == 0) {
        isduck = 1;
    } else if (!held(key::down)) {
        Rect b = box();
        if (!solid_at({b.left, b.top - duck_headroom, b.right, b.top - 1})) isduck = 0;
    }
    // A shot is the forms' business; the key only starts the attempt, and not while
    // the room has just begun.
    const LevelManager* m = level_manager(world());
    if (pressed(key::action) && (!m || m->barrier == 0)) arm(fireattempt, 1);
}

void Pelko::enter_water() {
    if (isswim != 0) return;
    World& w = world();
    if (!w.first_meeting(*this, x, y, {w.kind_of<Swim>(), false, true, this})) return;
    isswim = 1;
    if (in_water_at(x, y + frame_height + 1) && !in_water_at(x, y)) {
        vspeed = 0;
        Smoke& splash = w.make<Smoke>(x - 8, y + splash_height);
        splash.sprite = w.content().sprite(splash_sprite);
        splash.depth = effect_depth;
    }
    isfloating = 0;
    if (floatnow == 1) {
        w.stop(w.content().sound(spin_sound));
        floatnow = 0;
    }
    if (state == int(HeroState::climbing) || state == int(HeroState::onwall))
        state = int(HeroState::airborne);
}

void Pelko::keep_in_room() {
    World& w = world();
    if (y < top_of_room) y = top_of_room;
    if (box().top <= w.room_height()) return;
    // Fallen out of the room: the big death pose for every form but small.
    Form f = form();
    DeadPelko& dead = w.make<DeadPelko>(x, w.room_height() - frame_height);
    if (f != Form::small) dead.sprite = poses(w).dead_big;
    w.remove(*this);
}

void Pelko::die() {
    World& w = world();
    w.make<DeadPelko>(x, y);
    w.remove(*this);
}

// --- landmove ----------------------------------------------------------------------

void Pelko::landmove() {
    floor_test();
    Rect b = box();
    isslip = world().first_in_rect({b.left, b.bottom, b.right, b.bottom + 1},
                                   {world().kind_of<Slippery>(), false, false, this})
                 ? 1
                 : 0;
    if (vspeed > max_fall) vspeed = max_fall;
    Form f = form();
    if (f == Form::frogsuit && globals(world()).dravo == int(Mount::onfoot))
        hspeedmax = frog_speed;
    else if (f == Form::beeshroom && isfloating == 1)
        hspeedmax = bee_flight_speed;
    else if (held(key::action))
        hspeedmax = run_speed;
    else
        hspeedmax = walk_speed;
    jump_start_and_release();
    run_and_brake();
    jump_gravity();
    climb_start();
    propeller_glide();
    stomp_upkeep();
    air_abilities();
}

// A player that walks off a ledge keeps its floor state for the grace frames.
void Pelko::floor_test() {
    Rect under = across(box().bottom + 1);
    if ((floor_at(under) || slope_at(under)) && gravity == 0) {
        state = hspeed == 0 ? int(HeroState::standing) : int(HeroState::moving);
        statedelay = 0;
    } else if (statedelay >= grace_frames) {
        state = int(HeroState::airborne);
    } else {
        ++statedelay;
    }
}

void Pelko::jump_start_and_release() {
    World& w = world();
    const Globals& g = globals(w);
    Form f = form();
    if (controls() && pressed(key::jump)) {
        bool from_floor = jumpnow == int(JumpKey::jumpready) && state < int(HeroState::airborne);
        bool off_mount = held(key::up) && isduck == 0 && g.dravo > int(Mount::onfoot);
        bool propeller = f == Form::propellershroom && stompstyle == 0 && isduck == 0 &&
                         holding == int(Hands::emptyhanded);
        if (from_floor || off_mount || propeller) {
            bool was_airborne = airborne();
            if (abs(hspeed) > fast)
                vspeed = jump_fast;
            else if (f == Form::frogsuit && g.dravo == int(Mount::onfoot))
                vspeed = jump_fast;
            else if (rnd(hspeed / 2) == 0)
                vspeed = jump_slow;
            else
                vspeed = jump_walking;
            bool up_and_away = held(key::up) && isduck == 0;
            if (g.dravo > int(Mount::onfoot) && (up_and_away || was_airborne)) leave_mount();
            w.play(w.content().sound(jump_sound));
            jumpnow = int(JumpKey::jumpheld);
            state = int(HeroState::airborne);
        }
    }
    if (w.keys().released(key::jump) && jumpnow == int(JumpKey::jumpheld))
        jumpnow = int(JumpKey::jumpreleased);
}

void Pelko::run_and_brake() {
    if (isduck == 1 && !airborne()) {
        hspeed = toward_zero(hspeed, duck_friction);
        return;
    }
    bool right = controls() && held(key::right) && !held(key::left);
    bool left = controls() && held(key::left) && !held(key::right);
    if (right) {
        if (hspeed < hspeedmax) hspeed += isslip ? ice_accel : accel + (hspeed < 0 ? turn_push : 0);
        if (walljump == 0) direct = 1;
    } else if (left) {
        if (hspeed > -hspeedmax)
            hspeed -= isslip ? ice_accel : accel + (hspeed > 0 ? turn_push : 0);
        if (walljump == 0) direct = -1;
    } else if (!airborne()) {
        hspeed = toward_zero(hspeed, isslip ? ice_friction : friction);
    }
    if (!airborne() && abs(hspeed) > hspeedmax) hspeed = toward_zero(hspeed, overspeed_brake);
}

// Holding the jump key since the jump keeps gravity low while the hero rises fast.
void Pelko::jump_gravity() {
    if (!airborne() && statedelay == 0) return;
    if (vspeed > hold_until || jumpnow != int(JumpKey::jumpheld)) {
        gravity = air_gravity;
        if (jumpnow == int(JumpKey::jumpheld)) jumpnow = int(JumpKey::jumpreleased);
    } else {
        gravity = jump_hold_gravity;
    }
}

// Out of the shoe with the propeller cap on, he glides down slowly until he lands, and
// dives when DOWN is held.
void Pelko::propeller_glide() {
    if (form() != Form::propellershroom || stompstyle != 1 ||
        globals(world()).dravo != int(Mount::onfoot) || state == int(HeroState::climbing))
        return;
    if (!airborne() && statedelay == 0) return;
    gravity = gravity / 2;
    if (held(key::down))
        vspeed = propeller_dive;
    else if (vspeed > propeller_glide_cap)
        vspeed = propeller_glide_cap;
    World& w = world();
    if (pressed(key::down)) w.play(w.content().sound(spin_sound));
}

void Pelko::stomp_upkeep() {
    if (globals(world()).dravo == int(Mount::inshoe))
        stompstyle = 1;
    else if (stompstyle == 1 && (!airborne() || holding > int(Hands::emptyhanded)))
        stompstyle = 0;
}

// What the jump key does in the air for the forms that wag a tail, float or fly; only
// on foot, not ducking, with a plain stomp and the keys on. After the wag, and before
// floating or flying, every form grabs a wall it falls along while facing it; a wag
// that lifts him puts the grab off until he falls again.
void Pelko::air_abilities() {
    World& w = world();
    bool free = airborne() && isduck == 0 && stompstyle == 0 && controls() &&
                globals(w).dravo == int(Mount::onfoot);
    if (!free) {
        isfloating = 0;
    } else {
        AirAbility air = traits(form()).air;
        if (air == AirAbility::tailwag) wag_tail();
        bool on_wall = wall_grab();
        if (!on_wall && (air == AirAbility::floating || air == AirAbility::beeflight))
            float_or_fly();
    }
    SoundId spin = w.content().sound(spin_sound);
    if (isfloating == 1 && floatnow == 0) {
        w.play(spin, true);
        floatnow = 1;
    } else if (isfloating == 0 && floatnow == 1) {
        w.stop(spin);
        floatnow = 0;
    }
}

// A wag needs the jump key let go since the jump (or the top of the jump passed): with
// the P-meter full it lifts him, otherwise it only checks the fall for a moment.
void Pelko::wag_tail() {
    if (!pressed(key::jump) || jumpnow == int(JumpKey::jumpheld)) return;
    vspeed = pmeter() > tail_flight_meter ? tail_flight : tail_pause;
    wiggle = wag_frames;
    World& w = world();
    w.play(w.content().sound(spin_sound));
}

// The carrot's leaves hold his fall while the jump key is down; the bee's wings lift him
// on a meter that each new flap dips into.
void Pelko::float_or_fly() {
    bool bee = form() == Form::beeshroom;
    if (!held(key::jump) || (bee && beefly >= beefly_full)) {
        isfloating = 0;
        return;
    }
    if (vspeed > 0) {
        isfloating = 1;
        if (!bee) {
            vspeed = float_sink;
        } else if (solid_at(across(box().top))) {
            vspeed = float_sink;
        } else {
            vspeed = bee_lift;
            beefly += flap_cost;
        }
    } else if (bee && isfloating == 1) {
        vspeed = bee_lift;
        beefly += 1;
        if (hspeed > bee_flight_speed)
            hspeed = max(bee_flight_speed, hspeed - bee_drag);
        else if (hspeed < -bee_flight_speed)
            hspeed = min(-bee_flight_speed, hspeed + bee_drag);
    } else {
        isfloating = 0;
    }
}

// --- vines, nets and walls ------------------------------------------------------------

bool Pelko::on_climb() const {
    return world().first_meeting(*this, x, y, {world().kind_of<Climb>(), false, true, this});
}

bool Pelko::on_net() const {
    return world().first_meeting(*this, x, y, {world().kind_of<ClimbNet>(), false, true, this});
}

bool Pelko::floor_under_feet() const {
    Rect under = across(box().bottom + 1);
    return floor_at(under) || slope_at(under);
}

// The strips beside the box where a wall is clung to: the box's own edge column and
// the one beyond it, below the head.
bool Pelko::wall_right() const {
    Rect b = box();
    return solid_at({b.right, b.top + wall_top_inset, b.right + 1, b.bottom - 1});
}

bool Pelko::wall_left() const {
    Rect b = box();
    return solid_at({b.left - 1, b.top + wall_top_inset, b.left, b.bottom - 1});
}

// UP on a vine or net takes hold of it, and so does DOWN in the air; only with free
// hands and not on a mount.
void Pelko::climb_start() {
    if (!controls() || holding != int(Hands::emptyhanded)) return;
    if (!(held(key::up) || (held(key::down) && airborne()))) return;
    if (!on_climb()) return;
    state = int(HeroState::climbing);
    gravity = 0;
    hspeed = 0;
    vspeed = 0;
    isfloating = 0;
    walljump = 0;
    if (floatnow == 1) {
        World& w = world();
        w.stop(w.content().sound(spin_sound));
        floatnow = 0;
    }
}

void Pelko::climbmove() {
    World& w = world();
    if (controls()) {
        bool left = held(key::left) && !held(key::right);
        bool right = held(key::right) && !held(key::left);
        if (left) {
            hspeed = -climb_speed;
            direct = -1;
        } else if (right) {
            hspeed = climb_speed;
            direct = 1;
        } else {
            hspeed = 0;
        }
        bool up = held(key::up) && !held(key::down), down = held(key::down) && !held(key::up);
        vspeed = up ? -climb_speed : down ? climb_speed : Real(0);
        if (pressed(key::jump)) {
            vspeed = climb_jump;
            w.play(w.content().sound(jump_sound));
            jumpnow = int(JumpKey::jumpheld);
            state = int(HeroState::airborne);
        }
    } else {
        hspeed = 0;
        vspeed = 0;
    }
    // Off the end of the vine, or feet on a floor: back on foot, where the grace frames
    // and gravity take over if there is no floor.
    if (state == int(HeroState::climbing) && (!on_climb() || floor_under_feet())) {
        state = int(HeroState::standing);
        jumpnow = int(JumpKey::jumpready);
    }
    // A fist through the fence knocks out what climbs on the other side.
    if (pressed(key::action) && on_net()) {
        netsmack = 1;
        arm(netsmackend, netsmack_frames);
        w.play(w.content().sound(bump_sound));
    }
}

// Falling with free hands along a wall he faces, he clings to it; all but the ninja
// turn to face away from it, ready to jump off.
bool Pelko::wall_grab() {
    if (!(vspeed > 0) || holding != int(Hands::emptyhanded)) return false;
    if (!(direct == 1 ? wall_right() : wall_left())) return false;
    state = int(HeroState::onwall);
    vspeed = 0;
    gravity = 0;
    isfloating = 0;
    if (!traits(form()).wall_climber) direct = -direct;
    walljump = 1;
    return true;
}

void Pelko::wallmove() {
    World& w = world();
    bool climber = traits(form()).wall_climber;
    bool gone;
    if (climber)
        gone = !(direct == 1 ? wall_right() : wall_left());
    else if (direct == -1)
        gone = held(key::left) || !wall_right();
    else
        gone = held(key::right) || !wall_left();
    if (gone || floor_under_feet()) {
        // The ninja climbing over the top of his wall is thrown up past it.
        if (climber && held(key::up)) vspeed -= wall_top_boost;
        state = int(HeroState::airborne);
        jumpnow = int(JumpKey::jumpready);
        return;
    }
    if (climber) {
        if (controls()) {
            bool up = held(key::up) && !held(key::down), down = held(key::down) && !held(key::up);
            vspeed = up ? -wall_climb_speed : down ? wall_climb_speed : Real(0);
        }
    } else {
        vspeed = wall_slide;
    }
    if (controls() && pressed(key::jump)) {
        vspeed = wall_jump;
        w.play(w.content().sound(jump_sound));
        jumpnow = int(JumpKey::jumpheld);
        state = int(HeroState::airborne);
        if (climber) {
            direct = -direct;
        } else {
            w.play(w.content().sound(stomp_sound));
            w.make<SpinThump>(x, y + frame_height);
        }
        hspeed = wall_jump_push * direct;
    }
}

// --- swimmove -------------------------------------------------------------------------

void Pelko::swimmove() {
    World& w = world();
    Rect under = across(box().bottom + 1);
    bool on_waterfall = w.first_in_rect(under, {w.kind_of<WfallStrong>(), false, false, this}) ||
                        w.first_in_rect(under, {w.kind_of<WfalltopStrong>(), false, false, this});
    onWaterfall = on_waterfall ? 1 : 0;
    if (free_swimmer(form()) && holding == int(Hands::emptyhanded))
        swim_free();
    else
        swim_by_strokes(on_waterfall);
    leave_water();
    if (globals(w).dravo != int(Mount::inshoe)) stompstyle = 0;
}

// The frog and the penguin move freely in eight directions while their hands are free.
void Pelko::swim_free() {
    World& w = world();
    if (controls()) {
        bool up = held(key::up) && !held(key::down), down = held(key::down) && !held(key::up);
        if (up) {
            vspeed = -free_swim;
            swimtype = int(SwimPose::swimup);
        } else if (down) {
            vspeed = free_swim;
            swimtype = int(SwimPose::swimdown);
        } else {
            vspeed = 0;
        }
        bool left = held(key::left) && !held(key::right),
             right = held(key::right) && !held(key::left);
        if (left) {
            hspeed = -free_swim;
            swimtype = int(SwimPose::swimside);
            direct = -1;
        } else if (right) {
            hspeed = free_swim;
            swimtype = int(SwimPose::swimside);
            direct = 1;
        } else {
            hspeed = 0;
        }
    } else {
        hspeed = vspeed = 0;
    }
    bool moving = hspeed != 0 || vspeed != 0;
    SoundId swim = w.content().sound(swim_sound);
    if (moving && noisy == 0) {
        w.play(swim, true);
        noisy = 1;
    } else if (!moving && noisy == 1) {
        w.stop(swim);
        noisy = 0;
    }
    gravity = 0;
    state = int(HeroState::airborne);
    isduck = 0;
}

// Every other swimmer sinks slowly and rises by strokes of the jump key.
void Pelko::swim_by_strokes(bool on_waterfall) {
    World& w = world();
    Rect under = across(box().bottom + 1);
    if ((floor_at(under) || slope_at(under)) && gravity == 0) {
        state = hspeed == 0 ? int(HeroState::standing) : int(HeroState::moving);
        statedelay = 0;
    } else {
        if (statedelay >= grace_frames)
            state = int(HeroState::airborne);
        else
            ++statedelay;
        gravity = sink_gravity;
    }
    Real cap = on_waterfall ? waterfall_sink_cap : sink_cap;
    if (vspeed > cap) vspeed = cap;
    if (controls() && pressed(key::jump)) {
        if (held(key::up)) {
            vspeed = on_waterfall ? stroke_up_waterfall : stroke;
            if (globals(w).dravo > int(Mount::onfoot)) leave_mount();
        } else if (held(key::down) && isduck == 0)
            vspeed = stroke_down;
        else
            vspeed = on_waterfall ? stroke_waterfall : stroke;
        w.play(w.content().sound(swim_sound));
        state = int(HeroState::airborne);
    }
    bool bottom_duck = isduck == 1 && !airborne();
    bool right = controls() && held(key::right) && !held(key::left) && !bottom_duck;
    bool left = controls() && held(key::left) && !held(key::right) && !bottom_duck;
    if (right) {
        hspeed += accel + (hspeed < 0 ? turn_push : 0);
        direct = 1;
    } else if (left) {
        hspeed -= accel + (hspeed > 0 ? turn_push : 0);
        direct = -1;
    } else {
        hspeed = toward_zero(hspeed, friction);
    }
    Real hcap = airborne() ? swim_cap : bottom_cap;
    hspeed = clamp(hspeed, -hcap, hcap);
    if (on_waterfall) {
        vspeed += waterfall_push;
        gravity += waterfall_push;
    }
    if (noisy == 1) {
        w.stop(w.content().sound(swim_sound));
        noisy = 0;
    }
}

void Pelko::leave_water() {
    World& w = world();
    if (w.first_meeting(*this, x, y, {w.kind_of<Swim>(), false, true, this})) return;
    isswim = 0;
    jumpnow = int(JumpKey::jumpready);
    beefly = 0;
    walljump = 0;
    Rect b = box();
    bool just_out = w.first_in_rect({b.left, b.bottom + 1, b.right, b.bottom + surface_reach},
                                    {w.kind_of<Swim>(), false, true, this}) != nullptr;
    if (just_out) {
        Smoke& splash = w.make<Smoke>(x - 8, y + splash_height);
        splash.sprite = w.content().sprite(splash_sprite);
        splash.depth = effect_depth;
        if (held(key::jump)) {
            vspeed = jump_out;
            jumpnow = int(JumpKey::jumpheld);
        }
    }
    if (noisy == 1) {
        w.stop(w.content().sound(swim_sound));
        noisy = 0;
    }
}

// --- bounce, blink, kick -------------------------------------------------------------

void Pelko::bounce() {
    jumpnow = held(key::jump) ? int(JumpKey::jumpheld) : int(JumpKey::jumpreleased);
    state = int(HeroState::airborne);
    vspeed = bounce_speed;
    y -= 1;
}

// A hit costs the mount if he rides one, else a form, else the life.
void Pelko::hurt() {
    if (invincible != int(Vulnerability::vulnerable)) return;
    blink();
    World& w = world();
    Globals& g = globals(w);
    if (g.dravo == int(Mount::onfoot)) {
        if (form() == Form::small) {
            die();
            return;
        }
        if (form() == Form::mushroom) {
            g.powerup = int(Form::small);
            if (LevelManager* manager = level_manager(w)) manager->dropreserve();
        } else {
            g.powerup = int(Form::mushroom);
        }
        w.play(w.content().sound(shrink_sound));
        w.play(w.content().sound(ow_sound));
        return;
    }
    // The mount goes instead, and he keeps his form: the companion runs off, the shoe
    // vanishes in smoke.
    MountParent* mount = the_mount(w);
    if (g.dravo == int(Mount::ondravo) && mount) {
        if (KindId runaway = w.registry().find(runaway_kind)) w.make(runaway, mount->x, mount->y);
    } else if (g.dravo == int(Mount::inshoe)) {
        stompstyle = 0;
        w.play(w.content().sound(magic_sound));
        w.play(w.content().sound(ow_sound));
        w.make<StatueSmoke>(x, y + shoe_smoke_below);
    }
    if (mount) w.remove(*mount);
    g.dravo = int(Mount::onfoot);
    visible = true;
}

// UP with JUMP: off the mount, which is left as it stands.
void Pelko::leave_mount() {
    if (MountParent* mount = the_mount(world())) mount->dismount();
}

void Pelko::blink() {
    if (invincible == int(Vulnerability::starpower)) return;
    invincible = int(Vulnerability::mercy);
    arm(blinkdim, 1);
    arm(mercyend, mercy_frames);
}

void Pelko::on_blinkdim() {
    alpha = dim_alpha;
    arm(blinkbright, blink_frames);
}

void Pelko::on_blinkbright() {
    alpha = 1;
    if (invincible == int(Vulnerability::mercy)) arm(blinkdim, blink_frames);
}

void Pelko::on_mercyend() { invincible = int(Vulnerability::vulnerable); }

void Pelko::kickpose() {
    iamkicking = 1;
    arm(kickend, kick_frames);
}

void Pelko::on_kickend() { iamkicking = 0; }

void Pelko::on_handsfree() { holding = int(Hands::emptyhanded); }

void Pelko::on_netsmackend() { netsmack = 0; }

void Pelko::on_skidpuff() {
    arm(skidpuff, skid_puff_frames);
    if (skidnow != 1) return;
    World& w = world();
    bool on_wall = state == int(HeroState::onwall);
    bool ahead = (direct == 1 && !on_wall) || (direct == -1 && on_wall);
    Smoke& puff = w.make<Smoke>(ahead ? x + 1 : x - 8, y + puff_height);
    puff.sprite = w.content().sprite(skid_smoke);
    puff.depth = effect_depth;
}

void Pelko::on_bubbletimer() {
    World& w = world();
    arm(bubbletimer, first_bubble + w.random().whole(bubble_spread));
    if (isswim == 1) w.make<Bubble>(x - 2 + 6 * direct, box().top + 7);
}

// --- the pose ------------------------------------------------------------------------

void Pelko::set_pose(SpriteId s, Real speed) {
    sprite = s;
    framespeed = speed;
}

void Pelko::hold_pose(SpriteId s, Real at_frame) {
    sprite = s;
    frame = at_frame;
    framespeed = 0;
}

void Pelko::end_step() { choose_pose(); }

namespace {

// The tail's frame while it wags, by the wag counter.
int tail_frame(int wiggle) {
    if (wiggle > 12) return 3;
    if (wiggle >= 9) return 2;
    if (wiggle >= 5) return 1;
    if (wiggle >= 2) return 2;
    return wiggle == 1 ? 1 : 0;
}

constexpr Real float_animation = 0.15;
constexpr Real wall_climb_animation = 0.08;

} // namespace

void Pelko::choose_pose() {
    const World& w = world();
    Form f = form();
    skid_shown = false;
    if (!traits(f).ducks) isduck = 0;
    if (isduck == 1) {
        mask = poses(w).smallmask;
        hold_pose(pelkoduck(w), 0);
        stop_skid_sound_unless_skidding();
        return;
    }
    mask = traits(f).small_mask ? poses(w).smallmask : poses(w).bigmask;
    if (!shoots(f))
        firing = 0;
    else if (firing > 0)
        --firing;
    bool tail = tail_form(f) && airborne() && stompstyle == 0;
    if (tail) {
        if (wiggle > 1) --wiggle;
    } else {
        wiggle = 0;
    }
    if (state == int(HeroState::climbing)) {
        bool moving = hspeed != 0 || vspeed != 0;
        set_pose(pelkoclimb(w), moving ? climb_animation : Real(0));
    } else if (state == int(HeroState::onwall)) {
        if (traits(f).wall_climber) {
            set_pose(poses(w).ninja_wallclimb, vspeed != 0 ? wall_climb_animation : Real(0));
        } else {
            hold_pose(pelkoskid(w), 0);
            show_skid();
        }
    } else if (holding != int(Hands::emptyhanded)) {
        // Carrying, holding or riding; riding changes no sprite, the mount hides him.
        SpriteId s = holding == int(Hands::overhead)  ? pelkocarry(w)
                     : holding == int(Hands::infront) ? pelkohold(w)
                                                      : sprite;
        if (state == int(HeroState::standing))
            hold_pose(s, 0);
        else if (state == int(HeroState::moving))
            set_pose(s, hspeed / walk_animation);
        else
            hold_pose(s, f == Form::small ? 1 : 2);
    } else {
        pose_hands_free();
    }
    if (iamkicking == 1) {
        hold_pose(pelkokick(w), 0);
        skid_shown = false;
    }
    stop_skid_sound_unless_skidding();
}

void Pelko::pose_hands_free() {
    const World& w = world();
    Form f = form();
    bool tail = tail_form(f) && airborne() && stompstyle == 0;
    if (state == int(HeroState::standing)) {
        if (firing > 0)
            set_pose(pelkoshoot(w), throw_animation);
        else
            hold_pose(pelkowalk(w), 0);
        return;
    }
    if (state == int(HeroState::moving)) {
        framespeed = hspeed / walk_animation;
        bool against = (direct == 1 && hspeed < -still) || (direct == -1 && hspeed > still);
        if (f == Form::frogsuit) {
            sprite = pelkowalk(w);
        } else if (against) {
            sprite = pelkoskid(w);
            show_skid();
        } else {
            sprite = pmeter() < run_meter ? pelkowalk(w) : pelkorun(w);
        }
        return;
    }
    // In the air.
    if (isswim == 1) {
        if (noisy == 0) hold_pose(pelkoswim(w), vspeed < 0 ? 1 : 0);
    } else if (firing > 0) {
        SpriteId throw_pose = f == Form::penguinsuit ? poses(w).penguin_shoot2 : pelkoswim(w);
        hold_pose(throw_pose, firing == 4 || firing == 5 ? 1 : 0);
    } else {
        SpriteId s = pmeter() < run_meter ? pelkojump(w) : pelkorunjump(w);
        if ((f == Form::carrot || f == Form::beeshroom) && isfloating == 1)
            set_pose(s, float_animation);
        else if (tail)
            hold_pose(s, tail_frame(wiggle));
        else
            hold_pose(s, 0);
    }
    if (free_swimmer(f) && isswim == 1) {
        SpriteId s = swimtype == int(SwimPose::swimup)     ? pelkoswim2(w)
                     : swimtype == int(SwimPose::swimdown) ? pelkoswim3(w)
                                                           : pelkoswim(w);
        set_pose(s, noisy == 1 ? float_animation : Real(0));
    }
}

void Pelko::show_skid() {
    skid_shown = true;
    if (skidnow != 0) return;
    World& w = world();
    w.play(w.content().sound(skid_sound), true);
    skidnow = 1;
}

void Pelko::stop_skid_sound_unless_skidding() {
    if (skidnow != 1 || skid_shown) return;
    World& w = world();
    w.stop(w.content().sound(skid_sound));
    skidnow = 0;
}

void Pelko::draw(Canvas& canvas) const {
    if (!sprite.valid()) return;
    canvas.state.invert = isflashing == 1;
    canvas.sprite(sprite, frame, rnd(x), y, direct, 1, 0, white, alpha);
    canvas.state.invert = false;
}

void register_player(Registry& r) {
    r.add<Pelko, PelkoFace>("pelko");
    for (const char* s : {jump_sound, skid_sound, bump_sound, swim_sound, spin_sound, shrink_sound,
                          ow_sound, magic_sound, stomp_sound})
        r.refer_sound(s);
    register_reserve(r);
    register_powerups(r);
    register_moves(r);
    register_mounts(r);
    register_transitions(r);
    r.refer_sprite(skid_smoke);
    r.refer_sprite(splash_sprite);
}

} // namespace tulo
