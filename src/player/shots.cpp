#include "shots.h"

#include "core/effects/effects.h"
#include "core/entity/scripts.h"
#include "core/entity/terrain.h"
#include "core/level/score.h"
#include "pelko.h"
#include "poses.h"

namespace tulo {

namespace {

constexpr const char* throw_sound = "fireball";
constexpr const char* burst_sound = "bump";
constexpr const char* kill_sound = "kick";
constexpr const char* freeze_sound = "magic";
constexpr const char* skid_puff = "skidsmoke";

// The block of ice an ice ball shuts an enemy in, and what the flying shelled enemies
// become instead.
constexpr const char* frozen_kind = "enemy_frozen";
constexpr const char* flying_shell_kind = "paratarvik_frozen";
constexpr const char* tall_ice_kind = "enemy_frozen_solid_tall";
constexpr const char* wide_ice_kind = "enemy_frozen_solid_wide";
constexpr const char* tall_looks[] = {"paratarvik", "paratarvik_red"};
// The ferrup suit's answer to the action key with DOWN held.
constexpr const char* statue_kind = "statue";

constexpr ShotRow shot_rows[] = {
    {int(Form::fireflower), "fireball", 2, 20, 10, 0, 0, 16, 3, false},
    {int(Form::hammersuit), "hammer", 2, 9, 0, 0, 0, 16, 1.5, true},
    {int(Form::bombshroom), "minibomb", 1, 12, 8, 8, -8, -6, 1.5, false},
    {int(Form::iceflower), "iceball", 2, 20, 10, 0, 0, 16, 3, false},
    {int(Form::penguinsuit), "iceball", 2, 20, 10, 0, 0, 16, 3, false},
    {int(Form::superflower), "superball", 2, 9, 0, 0, 0, 16, 2, false},
    {int(Form::ninjasuit), "shuriken", 2, 12, 8, 0, 0, 15, 5, false},
    {int(Form::boomerangflower), "boomerang_b", 2, 9, 0, -8, -8, 16, 1.5, false},
};

const ShotRow* row_for_kind(std::string_view kind) {
    for (const ShotRow& r : shot_rows)
        if (kind == r.kind) return &r;
    return nullptr;
}

// A soft enemy is knocked out for 100 points, with a kick.
void knock_out(World& w, EnemyParent& enemy) {
    w.play(w.content().sound(kill_sound));
    w.make<Score>(enemy.x, enemy.y).award100();
    enemy.killed();
}

// The fire and super balls: they knock out a soft enemy and burst on any they can touch.
void burst_on(BurstingShot& shot, EnemyParent& enemy) {
    if (enemy.hardness >= int(Hardness::intangible)) return;
    if (enemy.hardness == int(Hardness::soft)) knock_out(shot.world(), enemy);
    shot.poof();
}

// Makes a soft-named kind when the game has it.
Instance* make_if_known(World& w, const char* kind, Real x, Real y) {
    KindId k = w.registry().find(kind);
    return k ? &w.make(k, x, y) : nullptr;
}

} // namespace

const ShotRow* shot_row(int form) {
    for (const ShotRow& r : shot_rows)
        if (r.form == form) return &r;
    return nullptr;
}

// --- the throw ---------------------------------------------------------------------------

void Pelko::on_fireattempt() {
    if (disablecontrols != 0 || holding != int(Hands::emptyhanded) || stompstyle != 0) return;
    World& w = world();
    Form f = form();
    if (traits(f).statue && held(key::down)) {
        make_if_known(w, statue_kind, x, y);
        return;
    }
    if (isduck != 0) return;
    if (f == Form::penguinsuit && isswim != 0) return;
    const ShotRow* row = shot_row(int(f));
    // Only that very kind counts: the ice ball is made from the fire ball, yet two ice
    // balls in the air leave the fire flower its own two.
    if (!row || w.count(w.kind(KindName{row->kind}), true) >= row->limit) return;
    firing = row->firing;
    if (row->delay == 0) {
        throw_shot(*row);
        return;
    }
    powerName = row->kind;
    arm(delayedshot, row->delay);
}

void Pelko::on_delayedshot() {
    if (const ShotRow* row = row_for_kind(powerName)) throw_shot(*row);
    powerName.clear();
}

void Pelko::throw_shot(const ShotRow& row) {
    World& w = world();
    Real at_x = x + (direct > 0 ? row.right_x : row.left_x);
    Instance& shot = w.make(w.kind(KindName{row.kind}), at_x, y + row.at_y);
    shot.hspeed = row.speed * direct + (row.with_his_speed ? hspeed : Real(0));
    w.play(w.content().sound(throw_sound));
}

// --- bursting ------------------------------------------------------------------------------

void BurstingShot::describe(Describe<BurstingShot> d) {
    ShotFace::describe(d);
    d.touch<BlockFace, &BurstingShot::pass_block>();
}

void BurstingShot::poof() {
    World& w = world();
    w.play(w.content().sound(burst_sound));
    w.make<Smoke>(x - puff_left, y);
    w.remove(*this);
}

// --- the fire ball -------------------------------------------------------------------------

void Fireball::describe(Describe<Fireball> d) {
    BurstingShot::describe(d);
    d.field("prevhspeed", &Fireball::prevhspeed);
    // Fire and ice balls do feel a block struck under them.
    d.touch<BlockFace, &Fireball::knocked>();
    d.touch<EnemyParent, &Fireball::strike>();
}

void Fireball::create() {
    sprite = world().content().sprite("fireball");
    framespeed = flicker;
}

bool Fireball::travel() {
    prevhspeed = hspeed;
    PhysicsParent::step();
    if (removed()) return false; // fallen out of the room
    if (hspeed != prevhspeed) {
        poof();
        return false;
    }
    if (tulo::outside_view(*this)) {
        world().remove(*this);
        return false;
    }
    if (standing()) {
        vspeed = hop;
        y -= 1;
    }
    return true;
}

void Fireball::step() {
    if (travel() && melt_ice_near(world(), *this)) world().remove(*this);
}

void Fireball::strike(EnemyParent& enemy) { burst_on(*this, enemy); }

// --- the ice ball --------------------------------------------------------------------------

void Iceball::create() {
    sprite = world().content().sprite("iceball");
    framespeed = flicker;
}

void Iceball::strike(EnemyParent& enemy) {
    World& w = world();
    const Sprite* look = w.content().get(enemy.sprite);
    Real corner_x = enemy.x - (look ? look->xorigin : 0);
    Real corner_y = enemy.y - (look ? look->yorigin : 0);
    // The flying shelled enemies become a falling block of ice, and the ball flies on.
    if (KindId shell = w.registry().find(flying_shell_kind); shell && enemy.is_a(shell)) {
        bool tall = false;
        for (const char* name : tall_looks) tall = tall || enemy.sprite == w.content().sprite(name);
        make_if_known(w, tall ? tall_ice_kind : wide_ice_kind, corner_x, corner_y);
        w.play(w.content().sound(freeze_sound));
        w.remove(enemy);
        return;
    }
    if (enemy.hardness >= int(Hardness::intangible)) return;
    if (enemy.hardness < int(Hardness::iceproof)) {
        if (Instance* ice = make_if_known(w, frozen_kind, corner_x, corner_y)) {
            ice->sprite = enemy.sprite;
            if (ice->is<FrozenFace>()) static_cast<FrozenFace*>(ice)->encase();
        }
        w.play(w.content().sound(freeze_sound));
        w.remove(enemy);
    }
    poof();
}

// --- the hammer ----------------------------------------------------------------------------

void Hammer::describe(Describe<Hammer> d) {
    BurstingShot::describe(d);
    d.field("hitpoint", &Hammer::hitpoint);
    d.touch<EnemyParent, &Hammer::strike>();
}

void Hammer::create() {
    sprite = world().content().sprite("hammer");
    framespeed = spin;
    gravity = arc_gravity;
    vspeed = toss;
    hitpoint = 0;
}

// Through walls and floors alike; gone once it falls below the view.
void Hammer::step() {
    const View& v = world().view();
    if (box().top > v.y + v.h) world().remove(*this);
}

void Hammer::draw(Canvas& canvas) const {
    canvas.sprite(sprite, frame, rnd(x), rnd(y), hspeed < 0 ? -1 : 1, yscale, angle, blend, alpha);
}

void Hammer::strike(EnemyParent& enemy) {
    if (enemy.hardness >= int(Hardness::intangible)) return;
    if (enemy.hardness == int(Hardness::soft)) {
        musicalscale(*this, hitpoint, enemy, true);
        enemy.killed();
        return;
    }
    poof();
}

// --- the small bomb ------------------------------------------------------------------------

void Minibomb::describe(Describe<Minibomb> d) {
    PhysicsParent::describe(d);
    d.timer<&Minibomb::on_fuse>(fuse, "fuse");
}

void Minibomb::create() {
    sprite = world().content().sprite("minibomb");
    framespeed = fizz;
    vspeed = lob;
    arm(fuse, fuse_frames);
}

void Minibomb::step() {
    PhysicsParent::step();
    if (standing())
        hspeed = 0;
    else
        gravity = lob_gravity;
}

void Minibomb::on_fuse() {
    World& w = world();
    Explosion& blast = w.make<Explosion>(x + blast_x, y + blast_y);
    blast.xscale = blast_scale;
    blast.yscale = blast_scale;
    w.remove(*this);
}

// --- the bouncing ball ---------------------------------------------------------------------

void Superball::describe(Describe<Superball> d) {
    BurstingShot::describe(d);
    d.timer<&Superball::on_wearout>(wearout, "wearout");
    d.touch<EnemyParent, &Superball::strike>();
}

void Superball::create() {
    sprite = world().content().sprite("superball");
    vspeed = drop;
    gravity = 0;
    arm(wearout, lasts);
}

void Superball::step() {
    World& w = world();
    KindId solid = w.kind_of<Solid>();
    KindId top = w.kind_of<SolidTop>();
    Rect b = box();
    int dx = ceil_int(abs(hspeed)), dy = ceil_int(abs(vspeed));
    if (hspeed > 0 && terrain_box(solid, {b.right + dx, b.top, b.right + dx, b.bottom}))
        hspeed = -hspeed;
    else if (hspeed < 0 && terrain_box(solid, {b.left - dx, b.top, b.left - dx, b.bottom}))
        hspeed = -hspeed;
    if (vspeed > 0 && terrain_box(top, {b.left, b.bottom + dy, b.right, b.bottom + dy}))
        vspeed = -vspeed;
    else if (vspeed < 0 && terrain_box(solid, {b.left, b.top - dy, b.right, b.top - dy}))
        vspeed = -vspeed;
    if (vspeed > 0 &&
        w.first_meeting(*this, x + hspeed, y + vspeed, {w.kind_of<SlopeParent>(), false, true})) {
        hspeed = -hspeed;
        vspeed = -vspeed;
    }
}

void Superball::strike(EnemyParent& enemy) { burst_on(*this, enemy); }

void Superball::on_wearout() {
    world().make<Smoke>(x + puff_x, y + puff_y);
    world().remove(*this);
}

// --- the throwing star ---------------------------------------------------------------------

void Shuriken::describe(Describe<Shuriken> d) {
    BurstingShot::describe(d);
    d.touch<EnemyParent, &Shuriken::strike>();
    d.touch<&Shuriken::meet_slope>(KindName{"slopeparent"});
}

void Shuriken::create() {
    sprite = world().content().sprite("shuriken");
    gravity = 0;
}

// Its direction stays along its flight; the turn is only how it is drawn.
void Shuriken::step() {
    angle = angle + (hspeed > 0 ? -turn : turn);
    World& w = world();
    if (w.first_meeting(*this, x, y, {w.kind_of<Solid>(), false, true})) poof();
}

void Shuriken::poof() {
    World& w = world();
    w.play(w.content().sound(burst_sound));
    w.make<Smoke>(x - puff_offset, y - puff_offset).sprite = w.content().sprite(skid_puff);
    w.remove(*this);
}

// A slope rising ahead stops it; one falling away beneath lets it fly on.
void Shuriken::meet_slope(Instance& slope) {
    World& w = world();
    Rect b = slope.box();
    int corner_x = hspeed > 0 ? b.left : b.right;
    auto there = w.in_rect({corner_x, b.top, corner_x, b.top}, {slope.kind, true, true});
    if (std::find(there.begin(), there.end(), &slope) == there.end()) poof();
}

void Shuriken::strike(EnemyParent& enemy) {
    if (enemy.hardness >= int(Hardness::intangible)) return;
    if (enemy.hardness == int(Hardness::soft))
        knock_out(world(), enemy);
    else
        poof();
}

// --- the boomerang -------------------------------------------------------------------------

void BoomerangB::describe(Describe<BoomerangB> d) {
    Instance::describe(d);
    d.field("hitpoint", &BoomerangB::hitpoint).field("ready", &BoomerangB::ready);
    d.timer<&BoomerangB::on_glide>(glide, "glide");
    d.timer<&BoomerangB::on_sink>(sink, "sink");
    d.timer<&BoomerangB::on_turnback>(turnback, "turnback");
    d.timer<&BoomerangB::on_level_off>(level_off, "level_off");
    d.touch<EnemyParent, &BoomerangB::strike>();
    d.touch<PelkoFace, &BoomerangB::caught>();
}

void BoomerangB::create() {
    sprite = world().content().sprite("boomerang_b");
    framespeed = spin;
    vspeed = climb;
    hitpoint = 0;
    ready = 0;
    arm(glide, climb_frames);
}

void BoomerangB::on_glide() {
    vspeed = 0;
    arm(sink, glide_frames);
}

void BoomerangB::on_sink() {
    vspeed = -climb;
    arm(turnback, sink_frames);
}

void BoomerangB::on_turnback() {
    hspeed = -hspeed;
    arm(level_off, home_frames);
}

void BoomerangB::on_level_off() {
    vspeed = 0;
    y = starty;
    ready = 1;
}

void BoomerangB::strike(EnemyParent& enemy) {
    if (enemy.hardness != int(Hardness::soft)) return;
    musicalscale(*this, hitpoint, enemy, true);
    enemy.killed();
}

void BoomerangB::caught(PelkoFace&) {
    if (ready != 1) return;
    world().make<Smoke>(x, y);
    world().remove(*this);
}

// --- the leftover --------------------------------------------------------------------------

void TuloProjectiles::poof() {
    World& w = world();
    w.play(w.content().sound(burst_sound));
    w.make<Smoke>(x - Shuriken::puff_offset, y - Shuriken::puff_offset).sprite =
        w.content().sprite(skid_puff);
    w.remove(*this);
}

void register_shots(Registry& r) {
    r.add<BurstingShot, ShotFace>("burstingshot", Registry::parent_only);
    r.add<Fireball, BurstingShot>("fireball");
    r.add<Iceball, Fireball>("iceball");
    r.add<Hammer, BurstingShot>("hammer");
    r.add<Minibomb, PhysicsParent>("minibomb");
    r.add<Superball, BurstingShot>("superball");
    r.add<Shuriken, BurstingShot>("shuriken");
    r.add<BoomerangB, Instance>("boomerang_b");
    r.add<TuloProjectiles, ShotFace>("tulo_projectiles");
    for (const char* s : {"fireball", "iceball", "hammer", "minibomb", "superball", "shuriken",
                          "boomerang_b", skid_puff})
        r.refer_sprite(s);
    for (const char* s : {throw_sound, burst_sound, kill_sound, freeze_sound}) r.refer_sound(s);
}

} // namespace tulo
