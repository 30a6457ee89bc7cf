#include "rounders.h"

#include "core/effects/effects.h"
#include "core/entity/terrain.h"
#include "core/level/score.h"
#include "runtime/canvas.h"
#include "runtime/world.h"

namespace tulo {

namespace {

constexpr const char* frozen_enemies = "deactenemyparent";

constexpr const char* berry_sprite = "roundmukko";

constexpr const char* stunned_sprite = "roundmukko_hold";
constexpr const char* parachute_sprite = "roundmukko_parachute";

} // namespace

// --- walking ---------------------------------------------------------------------------

void RoundMukko::describe(Describe<RoundMukko> d) {
    Walker::describe(d);
    d.group(frozen_enemies);
}

void RoundMukko::stompedon() {
    World& w = world();
    w.make<RoundMukkoHold>(x - hold_left, y).direct = direct;
    w.remove(*this);
}

void RoundMukko::bumped() {
    World& w = world();
    RoundMukkoHold& stunned = w.make<RoundMukkoHold>(x - hold_left, y - pop_up);
    stunned.direct = direct;
    stunned.vspeed = knocked_up;
    w.remove(*this);
}

// --- stunned ---------------------------------------------------------------------------

void RoundMukkoHold::describe(Describe<RoundMukkoHold> d) {
    HoldParent::describe(d);
    d.field("hitpoint", &RoundMukkoHold::hitpoint);
    d.touch<EnemyParent, &RoundMukkoHold::strike>();
}

void RoundMukkoHold::create() {
    HoldParent::create();
    framespeed = wobble;
    hitpoint = 0;
    sprite = world().content().sprite(stunned_sprite);
}

// Facing either way it fills the same cell.
void RoundMukkoHold::draw(Canvas& canvas) const {
    canvas.sprite(sprite, frame, rnd(x) + cell / 2 - cell / 2 * direct, y, direct, yscale, angle,
                  blend, alpha);
}

// Still on the ground it is harmless; moving or in the hands it is a weapon, once.
void RoundMukkoHold::strike(EnemyParent& enemy) {
    if (hspeed == 0 && held != int(Held::inhands)) return;
    if (enemy.hardness >= int(Hardness::invulnerable)) return;
    musicalscale(*this, hitpoint, enemy, true);
    enemy.killed();
    killed();
}

void RoundMukkoHold::killed() {
    World& w = world();
    EnemyDead& corpse = w.make<EnemyDead>(rnd(x + corpse_middle), rnd(y + cell));
    corpse.sprite = w.content().sprite(berry_sprite);
    corpse.frame = frame;
    w.remove(*this);
}

// --- under a dandelion seed ------------------------------------------------------------

void RoundMukkoParachute::describe(Describe<RoundMukkoParachute> d) {
    EnemyParent::describe(d);
    d.field("ready", &RoundMukkoParachute::ready);
    d.timer<&RoundMukkoParachute::on_landing>(landing, "landing");
    d.touch<&RoundMukkoParachute::land_on_slope>(KindName{"slopeparent"});
    d.touch<&RoundMukkoParachute::land_on_floor>(KindName{"solidtop"});
    d.group(frozen_enemies);
}

void RoundMukkoParachute::create() {
    hardness = int(Hardness::soft);
    stomp = int(StompClass::stompable);
    vspeed = sink;
    framespeed = flutter;
    direct = -1;
    ready = int(Ready::falling);
    sprite = world().content().sprite(parachute_sprite);
}

void RoundMukkoParachute::step() {
    if (box().top > world().room_height()) world().remove(*this);
}

void RoundMukkoParachute::land_on_floor(Instance& floor) {
    y = floor.y - body_height;
    touchdown();
}

void RoundMukkoParachute::touchdown() {
    if (ready != int(Ready::falling)) return;
    ready = int(Ready::landed);
    vspeed = 0;
    arm(landing, stand_frames);
    sprite = world().content().sprite(berry_sprite);
    framespeed = 0;
    xscale = toward_hero();
}

void RoundMukkoParachute::on_landing() {
    World& w = world();
    w.make<RoundMukko>(x, y).hspeed = walk_off * xscale;
    w.remove(*this);
}

void register_rounders(Registry& r) {
    r.add<RoundMukko, Walker>("roundmukko");
    r.add<RoundMukkoHold, HoldParent>("roundmukko_hold");
    r.add<RoundMukkoParachute, EnemyParent>("roundmukko_parachute");
    for (const char* s : {berry_sprite, stunned_sprite, parachute_sprite}) r.refer_sprite(s);
}

} // namespace tulo
