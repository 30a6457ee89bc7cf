#include "bricks.h"

#include "core/effects/effects.h"
#include "core/entity/scripts.h"
#include "core/entity/shot.h"
#include "core/level/levelmanager.h"
#include "core/state/globals.h"

#include <stdexcept>

namespace tulo {

namespace {

constexpr const char* break_sound = "break";
constexpr const char* bump_sound = "bump";
constexpr const char* used_sprite = "qblock_empty";
constexpr const char* cell_mask = "mask_block";
constexpr const char* flip_sprite = "flipblock";
constexpr const char* flip_chips = "shard_y";
constexpr const char* gray_chips = "shard_g";

// The crates: the same wood, with or without the glint running over it.
struct BrickRow {
    const char* kind;
    Real shine; // animation speed of the glint
};
constexpr BrickRow brick_rows[] = {
    {"brick", 0.15},
    {"brick_without_shine", 0},
};

const BrickRow& brick_row(const Instance& brick) {
    const std::string& name = brick.info().name;
    for (const BrickRow& r : brick_rows)
        if (name == r.kind) return r;
    throw std::logic_error("no crate row for " + name);
}

// The stones one touching attack breaks, by the names of the attacks. Each attack's
// family registers it; until then the stone waits for nothing. An attack is its own kind
// alone, not the kinds made from it: an ice ball leaves the flame stone be.
struct ShotRow {
    const char* kind;
    std::array<const char*, ShotBlock::most_attackers> attackers;
    bool spends; // the attack is spent on the stone, if it is a shot that can burst
    const char* sound;
};
constexpr ShotRow shot_rows[] = {
    {"flowerblock", {"fireball", "superball", "foefire"}, true, nullptr},
    {"iceblock", {"iceball"}, true, nullptr},
    {"shuriken_block", {"shuriken"}, true, nullptr},
    {"hammerblock", {"hammer", "foehammer"}, true, nullptr},
    {"boomerangblock", {"boomerang_b", "boomerang"}, false, nullptr},
    {"leafblock", {"spinner"}, false, bump_sound},
};

const ShotRow& shot_row(const Instance& block) {
    const std::string& name = block.info().name;
    for (const ShotRow& r : shot_rows)
        if (name == r.kind) return r;
    throw std::logic_error("no stone row for " + name);
}

constexpr KindName star_power{"invincibility"};
constexpr const char* shell_kind = "shell";
// A shot turns at a wall a pixel before it would enter it: the stone meets it there.
constexpr int shot_reach = 1;

// The gray stones besides the touched ones, each with a rule of its own.
constexpr const char* other_gray_blocks[] = {"starblock", "bombblock", "shellblock", "switchblock",
                                             "zeppublock"};

bool hero_is_small(const World& w) { return globals(w).powerup == 0; }

void play(World& w, const char* sound) { w.play(w.content().sound(sound)); }

Rect grown(Rect b, int sideways, int up_down) {
    return {b.left - sideways, b.top - up_down, b.right + sideways, b.bottom + up_down};
}

} // namespace

bool coming_down_on(const Instance& block, const PelkoFace& hero, Real reach) {
    if (hero.vspeed <= 0) return false;
    return block.world().overlaps(block, block.x, block.y - reach * hero.vspeed, hero);
}

std::vector<std::string_view> gray_block_attackers() {
    std::vector<std::string_view> names{shell_kind};
    for (const ShotRow& row : shot_rows)
        for (const char* a : row.attackers)
            if (a) names.emplace_back(a);
    return names;
}

// --- the crate ------------------------------------------------------------------------

void Brick::describe(Describe<Brick> d) {
    BlockParent::describe(d);
    d.field("unbreakable", &Brick::unbreakable);
    d.timer<&Brick::on_bumptop>(bumptop, "bumptop");
    d.timer<&Brick::on_sink>(sink, "sink");
    d.touch<PelkoFace, &Brick::meet_hero>();
}

void Brick::create() {
    BlockParent::create();
    sprite = world().content().sprite(brick_row(*this).kind);
    framespeed = brick_row(*this).shine;
}

// A small hero's own head only bumps it; whatever else strikes it breaks it.
void Brick::hit() {
    World& w = world();
    if (hero_is_small(w) && struck_from_below(*this)) {
        arm(bumptop, 0);
        arm(sink, bump_frames);
        return;
    }
    if (unbreakable == 1) {
        w.make<BlockUsed>(x, starty);
        w.remove(*this);
    }
}

void Brick::smash() {
    World& w = world();
    play(w, break_sound);
    throw_shards(w, x, y);
    w.remove(*this);
}

void Brick::meet_hero(PelkoFace&) {
    if (ready == 0 && struck_from_below(*this)) blockbump(Struck::after_motion);
}

void BlockUsed::describe(Describe<BlockUsed> d) {
    Solid::describe(d);
    d.terrain(false); // a wall of its own, never merged into the ground
}

void BlockUsed::create() {
    sprite = world().content().sprite(used_sprite);
    mask = world().content().sprite(cell_mask);
}

// --- the flip panel -------------------------------------------------------------------

void FlipBlock::describe(Describe<FlipBlock> d) {
    BlockParent::describe(d);
    d.field("flips", &FlipBlock::flips);
}

void FlipBlock::create() {
    BlockParent::create();
    sprite = world().content().sprite(flip_sprite);
    framespeed = 0;
    flips = 0;
}

void FlipBlock::step() {
    BlockParent::step();
    if (ready != 0 || !stomped_out_of_the_shoe()) return;
    World& w = world();
    the_hero(w)->bounce();
    play(w, break_sound);
    throw_shards(w, x, y, w.content().sprite(flip_chips));
    w.remove(*this);
}

// Only a big hero on foot who has just jumped out of the shoe comes down this hard.
bool FlipBlock::stomped_out_of_the_shoe() {
    World& w = world();
    PelkoFace* hero = the_hero(w);
    if (!hero || hero_is_small(w)) return false;
    if (globals(w).dravo != int(Mount::onfoot) || hero->stompstyle != 1) return false;
    return coming_down_on(*this, *hero, stomp_reach);
}

// The bump over, it spins open: no body until it closes again.
void FlipBlock::on_bumpend() {
    settle();
    framespeed = spin;
    flips = spin_loops;
    if (Instance* body = world().find(mysolid)) world().remove(*body);
    mysolid = Handle{};
}

// A turn done. After the last one it closes, but never on the hero.
void FlipBlock::animation_end() {
    if (!spinning()) return;
    if (flips > 0) {
        --flips;
        return;
    }
    World& w = world();
    PelkoFace* hero = the_hero(w);
    if (hero && w.overlaps(*this, x, y, *hero)) return;
    framespeed = 0;
    frame = 0;
    ready = 0;
    make_body();
}

// --- the gray stones ------------------------------------------------------------------

void GrayBlockParent::describe(Describe<GrayBlockParent> d) {
    Solid::describe(d);
    d.terrain(false);
}

// Each stone's look is its kind's name.
void GrayBlockParent::create() {
    sprite = world().content().sprite(info().name);
    mask = world().content().sprite(cell_mask);
}

void GrayBlockParent::shatter() {
    World& w = world();
    play(w, break_sound);
    throw_shards(w, x, y, w.content().sprite(gray_chips));
    w.remove(*this);
}

void ShotBlock::create() {
    GrayBlockParent::create();
    const ShotRow& row = shot_row(*this);
    for (std::size_t i = 0; i < attackers.size(); ++i)
        attackers[i] = row.attackers[i] ? kind_named(world(), row.attackers[i]) : KindId{};
}

void ShotBlock::end_step() {
    World& w = world();
    for (KindId kind : attackers) {
        if (!kind) continue;
        Instance* attack = w.first_in_rect(grown(box(), shot_reach, 0), {kind, true});
        if (!attack) continue;
        const ShotRow& row = shot_row(*this);
        if (row.spends && attack->is<ShotFace>()) static_cast<ShotFace*>(attack)->poof();
        if (row.sound) play(w, row.sound);
        shatter();
        return;
    }
}

void StarBlock::step() {
    World& w = world();
    if (!w.first_in_rect(grown(box(), reach, reach), {w.kind(star_power)})) return;
    play(w, bump_sound);
    shatter();
}

void BombBlock::describe(Describe<BombBlock> d) {
    GrayBlockParent::describe(d);
    d.touch<Explosion, &BombBlock::blasted>();
}

void BombBlock::blasted(Explosion& blast) {
    if (blast.kind != world().kind_of<Explosion>()) return;
    play(world(), bump_sound);
    shatter();
}

void ShellBlock::describe(Describe<ShellBlock> d) {
    GrayBlockParent::describe(d);
    d.touch<BlockBumper, &ShellBlock::struck>();
}

// The bumper a shell leaves at a wall; only a shell still sliding beside it counts.
void ShellBlock::struck(BlockBumper&) {
    World& w = world();
    KindId shell = kind_named(w, shell_kind);
    if (!shell) return;
    for (Instance* s : w.in_rect(grown(box(), reach, 0), {shell}))
        if (s->hspeed != 0) {
            shatter();
            return;
        }
}

void SwitchBlock::step() {
    World& w = world();
    const LevelManager* manager = level_manager(w);
    if (!manager || manager->switchon != 1) return;
    if (!w.first_in_rect(grown(box(), reach, reach), {w.kind_of<PelkoFace>()})) return;
    play(w, bump_sound);
    shatter();
}

void ZeppuBlock::step() {
    World& w = world();
    PelkoFace* hero = the_hero(w);
    if (!hero || globals(w).dravo != int(Mount::inshoe)) return;
    if (!coming_down_on(*this, *hero, stomp_reach)) return;
    hero->bounce();
    play(w, bump_sound);
    shatter();
}

void register_bricks(Registry& r) {
    r.add<Brick, BlockParent>("brick");
    for (const BrickRow& row : brick_rows) {
        if (row.kind != std::string_view("brick")) r.add<Brick, Brick>(row.kind);
        r.refer_sprite(row.kind);
    }
    r.add<BlockUsed, Solid>("block_used");
    r.add<FlipBlock, BlockParent>("flipblock");
    r.add<GrayBlockParent, Solid>("grayblockparent", Registry::parent_only);
    r.add<ShotBlock, GrayBlockParent>("shotblock", Registry::parent_only);
    for (const ShotRow& row : shot_rows) {
        r.add<ShotBlock, ShotBlock>(row.kind);
        r.refer_sprite(row.kind);
    }
    r.add<StarBlock, GrayBlockParent>("starblock");
    r.add<BombBlock, GrayBlockParent>("bombblock");
    r.add<ShellBlock, GrayBlockParent>("shellblock");
    r.add<SwitchBlock, GrayBlockParent>("switchblock");
    r.add<ZeppuBlock, GrayBlockParent>("zeppublock");
    for (const char* s : other_gray_blocks) r.refer_sprite(s);
    for (const char* s : {used_sprite, cell_mask, flip_sprite, flip_chips, gray_chips})
        r.refer_sprite(s);
    for (const char* s : {break_sound, bump_sound}) r.refer_sound(s);
    r.refer(star_power);
    register_coin_snake(r);
}

} // namespace tulo
