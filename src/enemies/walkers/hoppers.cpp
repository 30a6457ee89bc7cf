#include "hoppers.h"

#include "core/effects/effects.h"
#include "core/entity/carry.h"
#include "runtime/canvas.h"
#include "runtime/world.h"

#include <cmath>
#include <numbers>

namespace tulo {

namespace {

constexpr const char* frozen_enemies = "deactenemyparent";

constexpr const char* flapping_sprite = "paramukko2";
constexpr const char* bubble_sprite = "bubblemukko";
constexpr const char* pop_sound = "pop";
constexpr const char* squashed_sprite = "vorx2";
constexpr const char* squashed_mask = "enemymask";
constexpr const char* flat_sprite = "vorx_sq";
constexpr const char* engine_sound = "engine";
constexpr const char* clog_sprite = "zeppushoe";
constexpr const char* acorn_sprite = "mukko";
constexpr KindName empty_shoe_kind{"getshoe"};

} // namespace

void ParaMukko::describe(Describe<ParaMukko> d) {
    Walker::describe(d);
    d.field("jumptype", &ParaMukko::jumptype);
    d.timer<&ParaMukko::on_hop>(hop_timer, "hop");
    d.group(frozen_enemies);
}

void ParaMukko::create() {
    Walker::create();
    jumptype = Hop::resting;
    arm(hop_timer, rest_frames);
}

// The first hop of a cycle; it lifts a pixel so that the next ground test finds it in the air.
void ParaMukko::on_hop() {
    y -= 1;
    sprite = world().content().sprite(flapping_sprite);
    leap(Hop::first);
}

void ParaMukko::leap(Hop hop) {
    jumptype = hop;
    vspeed = leaps[int(hop) - 1];
    if (hop == Hop::third) arm(hop_timer, rest_frames);
}

// Each landing of a cycle springs it into the next hop, and the last one folds its wings.
void ParaMukko::step() {
    Walker::step();
    if (!standing()) return;
    switch (jumptype) {
    case Hop::resting:
        break;
    case Hop::first:
        leap(Hop::second);
        break;
    case Hop::second:
        leap(Hop::third);
        break;
    case Hop::third:
        jumptype = Hop::resting;
        sprite = world().content().sprite(row().sprite);
        break;
    }
}

void ParaMukko::stompedon() { replace_with<Mukko>(x, y).hspeed = hspeed; }

void BubbleMukko::describe(Describe<BubbleMukko> d) {
    EnemyParent::describe(d);
    d.field("bob", &BubbleMukko::bob);
    d.group(frozen_enemies);
}

void BubbleMukko::create() {
    EnemyParent::create();
    sprite = world().content().sprite(bubble_sprite);
    framespeed = wobble;
}

// No floors, walls or gravity: it eases toward the hero's side and bobs about the
// height it was made at.
void BubbleMukko::step() {
    Real want = drift * toward_hero();
    if (hspeed < want)
        hspeed = min(hspeed + drift_turn, want);
    else if (hspeed > want)
        hspeed = max(hspeed - drift_turn, want);
    if (hspeed != 0) direct = hspeed > 0 ? 1 : -1;
    bob = (bob + 1) % bob_frames;
    y = starty + bob_height * std::sin(2 * std::numbers::pi * bob / bob_frames);
}

void BubbleMukko::killed() {
    World& w = world();
    w.play(w.content().sound(pop_sound));
    Real off = hspeed < 0 ? -walk_off : walk_off;
    replace_with<Mukko>(x + acorn_x, y + acorn_y).hspeed = off;
}

void ShoeMukko::describe(Describe<ShoeMukko> d) {
    Walker::describe(d);
    d.field("ready", &ShoeMukko::ready).field("secanim", &ShoeMukko::secanim);
    d.timer<&ShoeMukko::on_startwalk>(startwalk, "startwalk");
    d.timer<&ShoeMukko::on_wait>(wait_timer, "wait");
    d.timer<&ShoeMukko::on_jump>(jump_timer, "jump");
    d.timer<&ShoeMukko::on_shoe>(shoe_timer, "shoe");
    d.group(frozen_enemies);
}

// Its head is its sprite, for the head's animation; its body is the clog.
void ShoeMukko::create() {
    Walker::create();
    mask = world().content().sprite(clog_sprite);
    ready = Ready::waiting;
    arm(wait_timer, wait_frames);
    secanim = 0;
    arm(shoe_timer, shoe_frames);
}

// It only turns to the hero: the clog never walks.
void ShoeMukko::on_startwalk() { direct = toward_hero(); }

void ShoeMukko::on_shoe() {
    ++secanim;
    arm(shoe_timer, shoe_frames);
}

void ShoeMukko::on_wait() {
    framespeed = peek_speed;
    ready = Ready::peeking;
}

void ShoeMukko::animation_end() {
    if (ready != Ready::peeking) return;
    ready = Ready::crouched;
    framespeed = 0;
    frame = 0;
    arm(jump_timer, crouch_frames);
}

// Off the floor by a pixel, so that the next ground test finds it in the air.
void ShoeMukko::on_jump() {
    vspeed = leap;
    y -= 1;
    const PelkoFace* h = hero();
    hspeed = !h || h->x < x + aim_from ? -hop : hop;
    ready = Ready::jumping;
}

void ShoeMukko::step() {
    Walker::step();
    if (!standing() || ready != Ready::jumping) return;
    ready = Ready::waiting;
    hspeed = 0;
    arm(wait_timer, wait_frames);
}

void ShoeMukko::stompedon() {
    sprite = world().content().sprite(clog_sprite);
    frame = secanim;
    EnemyParent::stompedon();
}

// It dies inside its clog, which tumbles where it stood.
void ShoeMukko::killed() {
    World& w = world();
    EnemyDead& corpse =
        w.make<EnemyDead>(rnd(x) + half_width - half_width * direct, rnd(y + corpse_below));
    corpse.sprite = w.content().sprite(clog_sprite);
    corpse.frame = secanim;
    corpse.xscale = direct;
    w.remove(*this);
}

void ShoeMukko::bumped() {
    World& w = world();
    if (!w.first_meeting(*this, x, y, {w.kind_of<BlockFace>(), false, false, this})) {
        killed();
        return;
    }
    const Sprite* head = w.content().get(sprite);
    EnemyDead& acorn = w.make<EnemyDead>(rnd(x), rnd(y + (head ? head->height : 0)));
    acorn.sprite = w.content().sprite(acorn_sprite);
    Instance& shoe = w.make(w.kind(empty_shoe_kind), x, y - shoe_above);
    shoe.vspeed = shoe_pop;
    if (shoe.is<HoldParent>()) static_cast<HoldParent&>(shoe).direct = direct;
    w.remove(*this);
}

// The head, while it peeks, rises out of the clog from behind its rim.
void ShoeMukko::draw(Canvas& canvas) const {
    SpriteId clog = world().content().sprite(clog_sprite);
    if (ready == Ready::peeking)
        canvas.sprite(sprite, frame, rnd(x) + half_width, y - head_above, direct);
    canvas.sprite(clog, secanim, rnd(x) + half_width - half_width * direct, y, direct);
}

void Vorx::describe(Describe<Vorx> d) {
    Walker::describe(d);
    d.field("form", &Vorx::form);
    d.group(frozen_enemies);
}

// The first stomp shortens it by the neck, on the same feet; the chain scores each stomp.
void Vorx::stompedon() {
    World& w = world();
    if (form == Form::tall) {
        form = Form::squashed;
        y += squash_drop;
        sprite = w.content().sprite(squashed_sprite);
        mask = w.content().sprite(squashed_mask);
        hspeed *= squashed_pace;
        return;
    }
    Stomped& flat = w.make<Stomped>(rnd(x), y);
    flat.sprite = w.content().sprite(flat_sprite);
    flat.xscale = direct;
    w.remove(*this);
}

void Grinder::describe(Describe<Grinder> d) {
    Walker::describe(d);
    d.timer<&Grinder::on_startwalk>(startwalk, "startwalk");
    d.timer<&Grinder::on_engine>(engine_timer, "engine");
    d.group(frozen_enemies);
}

void Grinder::create() {
    Walker::create();
    arm(engine_timer, engine_frames);
}

void Grinder::on_startwalk() {
    if (hspeed == 0) hspeed = roll * toward_hero();
}

void Grinder::on_engine() {
    World& w = world();
    w.play(w.content().sound(engine_sound));
    arm(engine_timer, engine_frames);
}

void Grinder::draw(Canvas& canvas) const {
    const Sprite* look = world().content().get(sprite);
    if (direct >= 0 || !look) {
        draw_self(canvas);
        return;
    }
    canvas.sprite(sprite, frame, x + look->width, y, -xscale, yscale, angle, blend, alpha);
}

void register_hoppers(Registry& r) {
    r.add<ParaMukko, Walker>("paramukko");
    r.add<BubbleMukko, EnemyParent>("bubblemukko");
    r.add<Vorx, Walker>("vorx");
    r.add<Grinder, Walker>("grinder");
    r.add<ShoeMukko, Walker>("shoemukko");
    r.refer_sprite(clog_sprite);
    r.refer_sprite(acorn_sprite);
    r.refer(empty_shoe_kind);
    for (const char* s :
         {flapping_sprite, bubble_sprite, squashed_sprite, squashed_mask, flat_sprite})
        r.refer_sprite(s);
    r.refer_sound(pop_sound);
    r.refer_sound(engine_sound);
}

} // namespace tulo
