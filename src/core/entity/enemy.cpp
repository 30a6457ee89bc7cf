#include "enemy.h"

#include "core/effects/effects.h"
#include "core/level/score.h"
#include "core/state/globals.h"
#include "runtime/canvas.h"
#include "scripts.h"
#include "terrain.h"

namespace tulo {

namespace {

constexpr const char* kick_sound = "kick";
constexpr const char* stomp_sound = "stomp";
// The hero's belly slide runs as a kind of its own; while one exists his body leaves
// enemies alone, and the slide knocks them over by its own rule.
constexpr const char* slide_kind = "slider";

bool is_plain_stomp(int stomp) {
    return stomp == int(StompClass::stompable) || stomp == int(StompClass::quietstomp) ||
           stomp == int(StompClass::ownstomp);
}

bool sliding(const World& w) {
    KindId slide = kind_named(w, slide_kind);
    return slide && w.count(slide) > 0;
}

} // namespace

void EnemyParent::describe(Describe<EnemyParent> d) {
    PhysicsParent::describe(d);
    d.field("hardness", &EnemyParent::hardness)
        .field("stomp", &EnemyParent::stomp)
        .field("direct", &EnemyParent::direct);
    d.timer<&EnemyParent::on_startwalkfast>(startwalkfast, "startwalkfast");
    d.timer<&EnemyParent::on_startwalk>(startwalk, "startwalk");
    d.timer<&EnemyParent::on_startwalkslow>(startwalkslow, "startwalkslow");
    d.touch<PelkoFace, &EnemyParent::meet_hero>();
    d.touch<BlockFace, &EnemyParent::meet_block>();
}

void EnemyParent::create() {
    hardness = int(Hardness::soft);
    stomp = int(StompClass::stompable);
    direct = -1;
}

void EnemyParent::step() {
    pushapart();
    wallbounce();
    verticalstep();
    if (hspeed != 0) direct = hspeed > 0 ? 1 : -1;
    turn_at_room_sides();
    stepcheck();
}

// Only toward the side it is nearing: one standing within the margin and walking away
// would otherwise turn every frame.
void EnemyParent::turn_at_room_sides() {
    if ((x - side_margin <= 0 && hspeed < 0) ||
        (x + side_margin >= world().room_width() && hspeed > 0))
        hspeed = -hspeed;
}

void EnemyParent::pushapart() {
    Rect b = box();
    if (b.empty()) return;
    Rect upper{b.left, b.top, b.right, b.bottom - apart_rows};
    Instance* other =
        world().first_in_rect(upper, {world().kind_of<EnemyParent>(), false, false, this});
    if (!other) return;
    Rect o = other->box();
    int mine = b.left + b.right, theirs = o.left + o.right; // twice the centres
    bool go_right = mine > theirs || (mine == theirs && id > other->id);
    hspeed = go_right ? abs(hspeed) : -abs(hspeed);
}

void EnemyParent::stepcheck() {
    if (!standing()) return;
    World& w = world();
    Rect b = box();
    if (b.empty()) return;
    if (terrain_shape(w.kind_of<SlopeParent>(), {b.left, b.bottom, b.right, b.bottom + slope_near}))
        return;
    KindId floor = w.kind_of<SolidTop>();
    auto ground_under = [&](int at_x) {
        return terrain_box(floor, column(at_x, b.bottom - 1, b.bottom + ledge_depth)) != nullptr;
    };
    if ((hspeed > 0 && !ground_under(b.right - ledge_inset)) ||
        (hspeed < 0 && !ground_under(b.left + ledge_inset)))
        hspeed = -hspeed;
}

Instance& EnemyParent::leave_corpse(KindId kind) {
    World& w = world();
    const Sprite* look = w.content().get(sprite);
    int height = look ? look->height : 0;
    Instance& corpse = w.make(kind, rnd(x), rnd(y + height));
    corpse.sprite = sprite;
    corpse.frame = frame;
    w.remove(*this);
    return corpse;
}

void EnemyParent::killed() { leave_corpse(world().kind_of<EnemyDead>()); }

void EnemyParent::stompedon() { leave_corpse(world().kind_of<EnemyStomped>()); }

void EnemyParent::start_walking(Real speed) {
    if (hspeed == 0) hspeed = speed * toward_hero();
}

PelkoFace* EnemyParent::hero() { return the_hero(world()); }

int EnemyParent::toward_hero() { return tulo::toward_hero(world(), x); }

void EnemyParent::draw_facing(Canvas& canvas) const {
    canvas.sprite(sprite, frame, rnd(x), y, direct < 0 ? -xscale : xscale, yscale, angle, blend,
                  alpha);
}

void EnemyParent::meet_hero(PelkoFace& h) {
    World& w = world();
    if (stomp == int(StompClass::nocontact) || h.invincible == int(Vulnerability::starpower) ||
        sliding(w))
        return;
    Globals& g = globals(w);
    bool from_above = h.box().bottom < box().top - vspeed + stomp_reach;
    if (!from_above) {
        h.hurt();
        return;
    }
    bool shoe_stomp = h.stompstyle == 1 && stomp != int(StompClass::quietstomp) &&
                      stomp != int(StompClass::ownstomp);
    if (shoe_stomp) {
        bool crushed = stomp == int(StompClass::stompable) || stomp == int(StompClass::standable) ||
                       (stomp == int(StompClass::spiky) && g.dravo == int(Mount::inshoe));
        if (crushed) {
            h.vspeed = 0;
            Rect b = box();
            w.make<SpinSmoke>((b.left + b.right) / Real(2) - crush_centre, y);
            w.remove(*this);
        } else {
            h.bounce();
            w.play(w.content().sound(stomp_sound));
            w.make<SpinThump>(h.x, h.y + thump_below);
        }
        return;
    }
    if (!is_plain_stomp(stomp) || h.isswim != 0) return;
    if (vspeed < 0) {
        y = prevy;
        if (h.vspeed > 0) h.y = h.prevy;
    }
    h.bounce();
    if (stomp == int(StompClass::stompable)) musicalscale(h, h.hitpoint, *this, true);
    if (stomp == int(StompClass::quietstomp)) musicalscale(h, h.hitpoint, *this, false);
    w.make<SpinThump>(h.x, h.y + thump_below);
    stompedon();
}

void EnemyParent::meet_block(BlockFace& block) {
    if (!block.rising() || hardness >= int(Hardness::invulnerable)) return;
    World& w = world();
    w.play(w.content().sound(kick_sound));
    w.make<Score>(x, y).award100();
    bumped();
}

void register_enemy_parent(Registry& r) {
    r.add<EnemyParent, PhysicsParent>("enemyparent", Registry::parent_only);
    r.refer_sound(kick_sound);
    r.refer_sound(stomp_sound);
}

} // namespace tulo
