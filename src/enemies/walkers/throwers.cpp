#include "throwers.h"

#include "core/effects/effects.h"
#include "core/entity/scripts.h"
#include "runtime/world.h"

namespace tulo {

namespace {

constexpr const char* frozen_enemies = "deactenemyparent";

constexpr const char* crate_sprite = "brickmukko";
constexpr const char* acorn_sprite = "micromukko";
constexpr const char* break_sound = "break";
constexpr const char* throw_sprite = "spike_throw";
constexpr const char* burr_sprite = "spikeball";

} // namespace

void BrickMukko::describe(Describe<BrickMukko> d) {
    EnemyParent::describe(d);
    d.timer<&BrickMukko::on_wake>(wake, "wake");
    d.timer<&BrickMukko::on_leap>(leap_timer, "leap");
    d.group(frozen_enemies);
}

void BrickMukko::create() {
    hardness = int(Hardness::fireproof);
    stomp = int(StompClass::stompable);
    direct = -1;
    framespeed = 0;
    sprite = world().content().sprite(crate_sprite);
    arm(wake, sleep_frames);
}

void BrickMukko::on_wake() {
    if (hero())
        framespeed = peek_speed;
    else
        arm(wake, sleep_frames);
}

// The peek is over: it crouches, facing the hero, and leaps a moment later.
void BrickMukko::animation_end() {
    framespeed = 0;
    frame = 0;
    direct = toward_hero();
    arm(leap_timer, crouch_frames);
}

void BrickMukko::on_leap() {
    vspeed = leap_up;
    y -= 1; // off the floor, so the next ground test finds it in the air
    hspeed = leap_across * direct;
}

void BrickMukko::step() {
    EnemyParent::step();
    if (!standing()) {
        gravity = leap_gravity;
    } else if (hspeed != 0) { // landed
        hspeed = 0;
        arm(wake, sleep_frames);
    }
}

void BrickMukko::killed() {
    World& w = world();
    EnemyStomped& acorn = w.make<EnemyStomped>(rnd(x + acorn_x), rnd(y + acorn_y));
    acorn.sprite = w.content().sprite(acorn_sprite);
    w.play(w.content().sound(break_sound));
    throw_shards(w, x, y);
    w.remove(*this);
}

void Spike::describe(Describe<Spike> d) {
    Walker::describe(d);
    d.timer<&Spike::on_throw>(throw_timer, "throw");
    d.timer<&Spike::on_walk_on>(walk_on, "walk_on");
    d.group(frozen_enemies);
}

void Spike::create() {
    Walker::create();
    arm(throw_timer, first_throw);
}

void Spike::on_throw() {
    const PelkoFace* h = hero();
    bool far_enough = h && (h->x < x - too_near || h->x > x + too_near);
    if (!standing() || !far_enough) {
        arm(throw_timer, try_again);
        return;
    }
    World& w = world();
    sprite = w.content().sprite(throw_sprite);
    frame = 0;
    framespeed = throw_speed;
    hspeed = 0;
    w.make<SpikeBall>(rnd(x - ball_left), y).dir = direct;
    arm(walk_on, throw_frames);
}

void Spike::animation_end() {
    if (!throwing()) return;
    framespeed = 0;
    frame = held_pose;
}

// Back to walking, on the way it faced when it threw.
void Spike::on_walk_on() {
    hspeed = walk_on_speed * direct;
    arm(throw_timer, next_throw);
    sprite = world().content().sprite(row().sprite);
    framespeed = row().framespeed;
}

void SpikeBall::describe(Describe<SpikeBall> d) {
    EnemyParent::describe(d);
    d.field("dir", &SpikeBall::dir);
    d.timer<&SpikeBall::on_stop>(stop, "stop");
    d.timer<&SpikeBall::on_fly>(fly, "fly");
    d.group(frozen_enemies);
}

void SpikeBall::create() {
    hardness = int(Hardness::soft);
    stomp = int(StompClass::spiky);
    framespeed = spin;
    vspeed = rise;
    sprite = world().content().sprite(burr_sprite);
    depth = behind_thrower;
    arm(stop, rise_frames);
}

// No floors, walls or gravity: it goes where it was sent until out of sight.
void SpikeBall::step() {
    if (tulo::outside_view(*this)) world().remove(*this);
}

void SpikeBall::on_stop() {
    vspeed = 0;
    arm(fly, hang_frames);
}

void register_throwers(Registry& r) {
    r.add<BrickMukko, EnemyParent>("brickmukko");
    r.add<Spike, Walker>("spike");
    r.add<SpikeBall, EnemyParent>("spikeball");
    for (const char* s : {crate_sprite, acorn_sprite, throw_sprite, burr_sprite}) r.refer_sprite(s);
    r.refer_sound(break_sound);
}

} // namespace tulo
