#include "blocks.h"

#include "itemblocks.h"

#include "core/effects/effects.h"
#include "core/entity/scripts.h"
#include "core/entity/terrain.h"
#include "core/level/score.h"
#include "core/state/globals.h"

namespace tulo {

namespace {

constexpr KindName pelko_kind{"pelko"};
constexpr const char* bump_sound = "bump";
constexpr const char* coin_sound = "coin";
constexpr const char* coin_sprite = "blockcoin";
constexpr const char* bumper_mask = "mask_block";

} // namespace

// --- the block parent ---------------------------------------------------------------

void BlockParent::describe(Describe<BlockParent> d) {
    BlockFace::describe(d);
    d.timer<&BlockParent::on_bumptop>(bumptop, "bumptop");
    d.timer<&BlockParent::on_bumpend>(bumpend, "bumpend");
    d.touch<PelkoFace, &BlockParent::toss_rider>();
}

void BlockParent::create() {
    ready = 0;
    make_body();
}

void BlockParent::make_body(Real wide, Real high) {
    Instance& body = world().make<Solid>(x, y);
    body.xscale = wide;
    body.yscale = high;
    mysolid = body.id;
}

bool struck_from_below(Instance& block) {
    Rect b = block.box();
    if (b.empty()) return false;
    World& w = block.world();
    auto* hero = static_cast<PelkoFace*>(
        w.first_in_rect({b.left, b.bottom, b.right, b.bottom + 1}, {w.kind(pelko_kind), false}));
    return hero && hero->state == int(HeroState::airborne);
}

// The strike test runs before the built-in motion, so the block rises in the same frame.
void BlockParent::step() {
    if (ready == 0 && struck_from_below(*this)) blockbump();
}

void BlockParent::on_bumptop() {
    vspeed = bump_speed;
    arm(bumpend, bump_frames);
}

void BlockParent::on_bumpend() {
    settle();
    ready = 0;
}

void BlockParent::toss_rider(PelkoFace& hero) {
    if (rising() && tosses_rider()) hero.vspeed = rider_toss;
}

void BlockParent::destroy() {
    if (Instance* body = world().find(mysolid)) world().remove(*body);
}

// --- the side-hit box -----------------------------------------------------------------

void BlockBumper::describe(Describe<BlockBumper> d) {
    Instance::describe(d);
    d.field("hitpoint", &BlockBumper::hitpoint);
    d.timer<&BlockBumper::on_gone>(gone, "gone");
    d.touch<BlockFace, &BlockBumper::strike>();
    d.touch<EnemyParent, &BlockBumper::strike_enemy>();
}

void BlockBumper::create() {
    mask = world().content().sprite(bumper_mask);
    hitpoint = 0;
    arm(gone, life_frames);
}

void BlockBumper::strike(BlockFace& block) {
    if (block.ready != 0) return;
    World& w = world();
    w.play(w.content().sound(bump_sound));
    block.blockbump(BlockFace::Struck::after_motion);
}

void BlockBumper::strike_enemy(EnemyParent& enemy) {
    if (enemy.hardness >= int(Hardness::invulnerable)) return;
    musicalscale(*this, hitpoint, enemy, true);
    enemy.bumped();
}

// --- the popped coin ------------------------------------------------------------------

void BlockCoin::create() {
    World& w = world();
    globals(w).coins += 1;
    sprite = w.content().sprite(coin_sprite);
    framespeed = spin;
    vspeed = toss;
    gravity = pull;
    w.play(w.content().sound(coin_sound));
}

void BlockCoin::step() {
    if (vspeed <= 0 || y <= starty - score_above) return;
    World& w = world();
    w.make<Score>(x, starty - score_above).award100();
    w.make<SparkleTrail>(x + sparkle_x, starty - sparkle_above);
    w.remove(*this);
}

void register_blocks(Registry& r) {
    r.add<BlockParent, BlockFace>("blockparent", Registry::parent_only);
    r.add<BlockBumper, Instance>("blockbumper");
    r.add<BlockCoin, Instance>("blockcoin");
    r.refer(pelko_kind);
    r.refer_sound(bump_sound);
    r.refer_sound(coin_sound);
    r.refer_sprite(coin_sprite);
    r.refer_sprite(bumper_mask);
    register_item_blocks(r);
}

} // namespace tulo
