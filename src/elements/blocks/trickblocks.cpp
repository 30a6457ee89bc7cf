// The item blocks that do more than give: the spiked stone, the winged stone, the
// roulette, the quake stone and its wave, and the stone that speaks.

#include "core/entity/enemy.h"
#include "core/entity/riding.h"
#include "core/level/score.h"
#include "core/state/globals.h"
#include "core/ui/menus.h"
#include "itemblocks.h"
#include "player/pelko.h"
#include "player/powerups.h"
#include "runtime/canvas.h"

#include <array>

namespace tulo {

namespace {

constexpr const char* spiked_sprite = "block_spiked";
constexpr const char* cell_mask = "mask_block"; // one cell: the spiked stone, the wave
constexpr const char* winged_sprite = "block_winged";
constexpr const char* winged_struck = "qblock_winged";
constexpr const char* roulette_sprite = "block_view";
constexpr const char* roulette_used = "viewblock_em";
constexpr const char* pow_sprite = "block_pow";
constexpr const char* wave_sprite = "powkiller";
constexpr const char* quake_sound = "klonter";
constexpr const char* message_sprite = "messageblock";
constexpr const char* message_sound = "message";
constexpr const char* voice_sound = "hoohoo";

// What the roulette shows, a picture a frame.
constexpr std::array<int, 29> roulette_items{
    1,  2,  3,   item::leaf, 5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,
    16, 17, -10, -11,        -12, -13, -14, -15, -16, -17, -18, -21, -20, -19,
};

// Gives null when no hero meets the area. The search is limited to Pelko's kind, which is what
// makes the cast valid.
Pelko* hero_in(World& w, Rect area) {
    return static_cast<Pelko*>(w.first_in_rect(area, {w.kind_of<Pelko>()}));
}

} // namespace

// --- the spiked block -----------------------------------------------------------------

void SpikedBlock::describe(Describe<SpikedBlock> d) {
    Solid::describe(d);
    d.terrain(false); // a wall of its own, never merged into the ground
    d.field("sprout", &SpikedBlock::sprout);
    d.timer<&SpikedBlock::on_turn>(turn, "turn");
}

void SpikedBlock::create() {
    World& w = world();
    sprite = w.content().sprite(spiked_sprite);
    mask = w.content().sprite(cell_mask);
    framespeed = 0;
    // The frame is the state, not just the picture: face() is worked out from it. That is why
    // framespeed is 0, since a running animation would turn the spikes outside the timer.
    frame = int(Face::top);
    arm(turn, rest_frames[int(Face::top)]);
}

// A hero standing on it is thrown off toward the way the spikes turn.
void SpikedBlock::on_turn() {
    Rect b = box();
    // Looks for him in the band over the top: with the top at 200 it runs from 195 to 200. The
    // on_floor() test leaves out a hero who is merely passing through the air there.
    Pelko* hero = hero_in(world(), {b.left, b.top - stand_band, b.right, b.top});
    if (hero && hero->on_floor()) {
        hero->hspeed = toss_h;
        hero->vspeed = toss_v;
    }
    // From left, (3 + 1) % 4 comes back to 0, the top. A whole round takes 100 + 16 + 100 + 16 =
    // 232 frames.
    int next = (int(face()) + 1) % faces;
    frame = next;
    arm(turn, rest_frames[next]);
}

// The block is a wall, so a hero touching it is beside its box rather than in it; the line
// therefore lies 1 px outside. For a box from 32 to 48 each way with spikes up, it runs at y 31
// from x 33 to 47, which keeps the corners harmless.
Rect SpikedBlock::spiked_line() const {
    Rect b = box();
    switch (face()) {
    case Face::top:
        return {b.left + 1, b.top - 1, b.right - 1, b.top - 1};
    case Face::right:
        return {b.right + 1, b.top + 1, b.right + 1, b.bottom - 1};
    case Face::under:
        return {b.left + 1, b.bottom + 1, b.right - 1, b.bottom + 1};
    case Face::left:
        return {b.left - 1, b.top + 1, b.left - 1, b.bottom - 1};
    }
    // Frames are set from 0 to 3 here, so one of the cases above applies; this only gives the
    // function an end value.
    return {};
}

void SpikedBlock::step() {
    World& w = world();
    // The strike is tested first and returns, so the step that turns the block into an item block
    // does not also test the spikes. In step() the strike is taken before the motion, where the
    // hidden blocks, found by touch, pass after_motion.
    if (face() == Face::top && struck_from_below(*this)) {
        ItemBlock::make_struck(w, x, y, sprout, BlockFace::Struck::before_motion);
        w.remove(*this);
        return;
    }
    Pelko* hero = hero_in(w, spiked_line());
    // The shoe helps only against spikes pointing up; those at the side or underneath hurt its
    // wearer as well.
    if (!hero) return;
    // The shoe's sole is proof against spikes underfoot.
    if (face() == Face::top && globals(w).dravo == int(Mount::inshoe)) return;
    hero->hurt();
}

// --- the winged block ------------------------------------------------------------------

void WingedBlock::describe(Describe<WingedBlock> d) {
    Solid::describe(d);
    d.terrain(false).band(EndBand::carrier);
    d.field("sprout", &WingedBlock::sprout).field("type", &WingedBlock::type);
    d.touch<DirectionMarker, &WingedBlock::drift>();
}

void WingedBlock::create() {
    sprite = world().content().sprite(winged_sprite);
    framespeed = flap;
    circle_start(*this, type, circle_speed, StarterPick::last);
}

// Keep the speed and the pick equal to those in create(), or a block started here would circle
// differently from one started there.
void WingedBlock::room_start() { circle_start_late(*this, type, circle_speed, StarterPick::last); }

void WingedBlock::drift(DirectionMarker& marker) {
    // Markers steer the drifting kind alone; a circling block passes over them unchanged.
    if (type == int(Route::drift)) markerdrift(*this, marker);
}

void WingedBlock::step() {
    if (!struck_from_below(*this)) return;
    World& w = world();
    ItemBlock& block = ItemBlock::make_struck(w, x, y, sprout, BlockFace::Struck::before_motion);
    // Set after make_struck(), because the new block starts with the plain look. The winged
    // picture lasts until go_dull() replaces it at the end of the bump.
    block.sprite = w.content().sprite(winged_struck);
    w.remove(*this);
}

void WingedBlock::end_step() {
    // The block moves first and the riders are fitted to its new place; the other way round they
    // would trail it by a frame.
    circlepath(*this, type);
    ridersnap(*this, carries_and_pushes);
}

// --- the roulette ---------------------------------------------------------------------

void RouletteBlock::create() {
    BlockParent::create();
    sprite = world().content().sprite(roulette_sprite);
    framespeed = roll;
}

int RouletteBlock::item_at(int frame) {
    int n = int(roulette_items.size());
    // The double remainder keeps the index in range for any frame: 29 gives 0, the first item, and
    // -1 gives 28, the last.
    return roulette_items[std::size_t(((frame % n) + n) % n)];
}

void RouletteBlock::on_bumpend() {
    settle();
    World& w = world();
    // hit() stopped the animation, so the frame still shows what was struck. A frame of 3.5 is
    // floored to 3, the leaf. It must be read before the frame is put back to 0 below. A small
    // hero gets the item shown, with no swap for the potion.
    int code = item_at(floor_int(frame));
    if (code == item::leaf)
        w.make<Leaf>(x, y);
    else
        sprout_item(w, x, y, code);
    sprite = w.content().sprite(roulette_used);
    frame = 0;
    framespeed = 0;
}

// --- the quake stone and its wave -----------------------------------------------------

void PowBlock::create() {
    BlockParent::create();
    sprite = world().content().sprite(pow_sprite);
    framespeed = glint;
}

void PowBlock::hit() {
    World& w = world();
    w.play(w.content().sound(quake_sound));
    // Made at the strike, not at the end of the bump, and placed at the view's top left corner as
    // it stands then.
    w.make<PowKiller>(w.view().x, w.view().y);
}

void PowKiller::describe(Describe<PowKiller> d) {
    Instance::describe(d);
    d.field("hitpoint", &PowKiller::hitpoint);
    d.touch<EnemyParent, &PowKiller::fell>();
}

void PowKiller::create() {
    World& w = world();
    sprite = w.content().sprite(wave_sprite);
    mask = w.content().sprite(cell_mask);
    framespeed = spread;
    // Scales the 16 px mask to the view: a view 256 wide gives 16, and 16 times 16 covers it.
    xscale = Real(w.view().w) / cell;
    yscale = Real(w.view().h) / cell;
    hitpoint = 0;
}

// The box is the view's; the ring's picture is stretched over the same.
void PowKiller::draw(Canvas& canvas) const {
    const Sprite* look = world().content().get(sprite);
    // Also guards front() below, which needs at least one frame.
    if (!look || look->frames.empty()) return;
    const Image& first = look->frames.front();
    // xscale is measured against the 16 px cell, not the picture. For a view 256 wide and a
    // picture 64 wide the factor is 16 * 16 / 64 = 4; xscale alone would draw it 1024 wide.
    Real across = xscale * cell / first.w, down = yscale * cell / first.h;
    canvas.sprite(sprite, frame, x, y, across, down, 0, white, wash);
}

// The wave ends with its animation. At half a frame a step, a picture of ten frames would last 20
// steps, so adding frames lengthens the time in which enemies are felled.
void PowKiller::animation_end() { world().remove(*this); }

void PowKiller::fell(EnemyParent& enemy) {
    if (enemy.hardness >= int(Hardness::invulnerable)) return;
    // The count lives in the wave, so the chain of awards starts afresh with each quake. The award
    // comes before killed(), while the enemy is still as it was met.
    musicalscale(*this, hitpoint, enemy, true);
    enemy.killed();
}

// --- the message block ----------------------------------------------------------------

void MessageBlock::describe(Describe<MessageBlock> d) {
    BlockParent::describe(d);
    d.field("varmsg", &MessageBlock::varmsg);
    d.timer<&MessageBlock::on_rearm>(rearm, "rearm");
}

void MessageBlock::create() {
    BlockParent::create();
    sprite = world().content().sprite(message_sprite);
    framespeed = glint;
}

// Also the way the first level's lessons make it speak: by arming this timer.
void MessageBlock::on_bumpend() {
    settle();
    World& w = world();
    w.play(w.content().sound(message_sound));
    w.play(w.content().sound(voice_sound));
    w.make<MessageBox>(0, 0).varmsg = varmsg;
    // This stone does not go dull: ready returns to 0 after 24 frames, and it can speak again.
    arm(rearm, rearm_frames);
}

void register_trick_blocks(Registry& r) {
    r.add<SpikedBlock, Solid>("block_spiked");
    r.add<WingedBlock, Solid>("block_winged");
    r.add<RouletteBlock, BlockParent>("block_view");
    r.add<PowBlock, BlockParent>("block_pow");
    r.add<PowKiller, Instance>("powkiller");
    r.add<MessageBlock, BlockParent>("messageblock");
    // The cell mask and the quake sound are also named in register_item_blocks(), under other
    // constants; each list covers what its own blocks use.
    for (const char* s : {spiked_sprite, winged_sprite, winged_struck, cell_mask, roulette_sprite,
                          roulette_used, pow_sprite, wave_sprite, message_sprite})
        r.refer_sprite(s);
    for (const char* s : {quake_sound, message_sound, voice_sound}) r.refer_sound(s);
}

} // namespace tulo
