#include "effects.h"

#include "core/entity/scripts.h"
#include "core/entity/terrain.h"
#include "core/level/score.h"
#include "core/state/globals.h"
#include "runtime/canvas.h"
#include "runtime/world.h"

namespace tulo {

namespace {

constexpr const char* smoke_sprite = "smoke";
constexpr const char* statue_smoke_sprite = "statuesmoke";
constexpr const char* thump_sprite = "spinthump";
constexpr const char* sparkle_sprite = "sparkletrail";
constexpr const char* star_sprite = "spinstar";
constexpr const char* bubble_sprite = "bubble";
constexpr const char* bubble_path = "bubble";
constexpr const char* spin_sound = "spinstomp";
constexpr const char* explosion_sprite = "explosion";
constexpr const char* explode_sound = "explode";
constexpr const char* bump_sound = "bump";
// The enemies a blast leaves standing, by their exact kind: their children are not spared.
constexpr const char* blastproof[] = {"kaboom_red",    "kaboom_green", "ninja_black",
                                      "ninja_green",   "ninja_white",  "robotic_bones",
                                      "boxing_chicken"};
constexpr const char* shard_sprite = "shard";
constexpr Real bubble_alpha = 0.8;
constexpr int star_centre = 8;

// Corpses pass through everything and go once below the room.
void fall_and_leave(Instance& i, Real max_fall) {
    if (i.vspeed > max_fall) i.vspeed = max_fall;
    if (i.box().top > i.world().room_height()) i.world().remove(i);
}

} // namespace

void Explosion::describe(Describe<Explosion> d) {
    Instance::describe(d);
    d.field("hitpoint", &Explosion::hitpoint);
    d.timer<&Explosion::on_gone>(gone, "gone");
    d.touch<BlockFace, &Explosion::strike>();
    d.touch<EnemyParent, &Explosion::blast>();
    d.touch<PelkoFace, &Explosion::burn>();
}

void Explosion::create() {
    World& w = world();
    sprite = w.content().sprite(explosion_sprite);
    if (!tulo::outside_view(*this)) w.play(w.content().sound(explode_sound));
    arm(gone, blast_frames);
    framespeed = burn_speed;
    hitpoint = 0;
}

void Explosion::strike(BlockFace& block) {
    if (block.ready != 0) return;
    World& w = world();
    w.play(w.content().sound(bump_sound));
    block.blockbump(BlockFace::Struck::after_motion);
}

void Explosion::blast(EnemyParent& enemy) {
    if (enemy.hardness >= int(Hardness::invulnerable)) return;
    const std::string& kind = world().registry().info(enemy.kind).name;
    for (const char* spared : blastproof)
        if (kind == spared) return;
    musicalscale(*this, hitpoint, enemy, true);
    enemy.killed();
}

std::vector<std::string_view> blastproof_kinds() {
    return {std::begin(blastproof), std::end(blastproof)};
}

void Smoke::create() {
    sprite = world().content().sprite(smoke_sprite);
    framespeed = puff_speed;
}

void StatueSmoke::create() {
    sprite = world().content().sprite(statue_smoke_sprite);
    framespeed = puff_speed;
}

void SparkleTrail::create() {
    sprite = world().content().sprite(sparkle_sprite);
    framespeed = glint_speed;
}

void SpinThump::create() {
    sprite = world().content().sprite(thump_sprite);
    framespeed = ring_speed;
}

void SpinSmoke::describe(Describe<SpinSmoke> d) {
    Instance::describe(d);
    d.field("starx", &SpinSmoke::starx).field("stary", &SpinSmoke::stary);
    d.field("starstop", &SpinSmoke::starstop);
    d.timer<&SpinSmoke::on_starstop>(starstop_timer, "starstop");
}

void SpinSmoke::create() {
    World& w = world();
    w.play(w.content().sound(spin_sound));
    sprite = w.content().sprite(smoke_sprite);
    framespeed = Smoke::puff_speed;
    arm(starstop_timer, star_frames);
    // The ember slipper's crush throws fire both ways. The fire is the hero's shot, made
    // by name from the shots' family.
    const Globals& g = globals(w);
    if (g.dravo != int(Mount::inshoe) || g.ycolor != ember_shoe) return;
    KindId fire = w.registry().find(fire_shot_kind);
    if (!fire) return;
    for (int side : {1, -1}) w.make(fire, x + fire_x, y).hspeed = fire_speed * side;
}

void SpinSmoke::step() {
    starx += 2;
    stary += 1;
}

void SpinSmoke::draw(Canvas& canvas) const {
    if (starstop == 0) {
        SpriteId star = world().content().sprite(star_sprite);
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                canvas.sprite(star, frame, x + star_centre + sx * starx,
                              y + star_centre + sy * stary);
    }
    draw_self(canvas);
}

void Bubble::create() {
    World& w = world();
    sprite = w.content().sprite(bubble_sprite);
    alpha = bubble_alpha;
    path_start(w.content().path(bubble_path), rise, PathEnd::go_on);
}

void Bubble::step() {
    World& w = world();
    bool in_water = w.at_point(x, y, {w.kind_of<Swim>()}) != nullptr;
    bool in_solid = w.at_point(x, y, {w.kind_of<Solid>()}) != nullptr;
    if (!in_water || in_solid) w.remove(*this);
}

void EnemyDead::create() {
    yscale = -1;
    framespeed = 0;
    vspeed = toss;
    gravity = pull;
}

void EnemyDead::step() { fall_and_leave(*this, max_fall); }

void EnemyStomped::create() {
    EnemyDead::create();
    vspeed = 0;
}

void EnemyMultiDead::describe(Describe<EnemyMultiDead> d) {
    Instance::describe(d);
    d.field("killsprite", &EnemyMultiDead::killsprite)
        .field("killxscale", &EnemyMultiDead::killxscale)
        .field("count", &EnemyMultiDead::count);
    d.timer<&EnemyMultiDead::on_take_look>(take_look, "take_look");
    d.timer<&EnemyMultiDead::on_next_body>(next_body, "next_body");
}

void EnemyMultiDead::create() {
    yscale = -1;
    killsprite = sprite;
    arm(take_look, 1);
    arm(next_body, body_frames);
}

void EnemyMultiDead::on_take_look() {
    if (killsprite.valid()) sprite = killsprite;
    xscale = killxscale;
}

void EnemyMultiDead::on_next_body() {
    World& w = world();
    EnemyDead& body = w.make<EnemyDead>(x, y);
    body.sprite = killsprite;
    body.xscale = killxscale;
    if (--count <= 0)
        w.remove(*this);
    else
        arm(next_body, body_frames);
}

void Stomped::describe(Describe<Stomped> d) {
    PhysicsParent::describe(d);
    d.timer<&Stomped::on_gone>(gone, "gone");
}

void Stomped::create() {
    gravity = air_gravity;
    framespeed = 0;
    arm(gone, lie_frames);
}

void Shard::create() {
    sprite = world().content().sprite(shard_sprite);
    set_speed(fling);
    gravity = pull;
    framespeed = tumble;
}

void throw_shards(World& w, Real x, Real y, SpriteId look) {
    constexpr int width = 8; // the right pair starts this far along the top
    struct Fling {
        int from;
        int direction;
    };
    constexpr Fling flings[] = {{width, 45}, {width, 60}, {0, 120}, {0, 135}};
    for (const Fling& f : flings) {
        Shard& s = w.make<Shard>(x + f.from, y);
        s.set_direction(f.direction);
        if (look.valid()) s.sprite = look;
    }
}

void register_effects(Registry& r) {
    r.add<Explosion, Instance>("explosion");
    r.add<Smoke, Instance>("smoke");
    r.add<StatueSmoke, Smoke>("statuesmoke");
    r.add<SpinThump, Smoke>("spinthump");
    r.add<SparkleTrail, Smoke>("sparkletrail");
    r.add<SpinSmoke, Instance>("spinsmoke");
    r.add<Bubble, Instance>("bubble");
    r.add<EnemyDead, Instance>("enemy_dead");
    r.add<EnemyStomped, EnemyDead>("enemy_stomped");
    r.add<EnemyMultiDead, Instance>("enemy_multidead");
    r.add<Stomped, PhysicsParent>("stomped");
    r.add<Shard, Instance>("shard");
    for (const char* s : {smoke_sprite, statue_smoke_sprite, thump_sprite, sparkle_sprite,
                          star_sprite, bubble_sprite})
        r.refer_sprite(s);
    r.refer_sprite(explosion_sprite);
    r.refer_sprite(shard_sprite);
    for (const char* s : {spin_sound, explode_sound, bump_sound}) r.refer_sound(s);
}

} // namespace tulo
