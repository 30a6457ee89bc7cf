/*
 * Runs the stones that give something when struck. A strike reaches a stone in two steps: hit()
 * acts at once, popping a coin or making a sound, and on_bumpend() acts when the bump is over,
 * letting the item out and changing the look. Between the two, a block keeps its state in fields
 * such as sprout, cointime and ready, so what hit() leaves there decides what on_bumpend() does.
 * Hidden blocks hold no item logic of their own: they put a struck ItemBlock or TripleBlock in
 * their place through make_struck().
 */
#include "itemblocks.h"

#include "bricks.h"

#include "core/state/globals.h"
#include "player/pelko.h"
#include "player/powerups.h"

#include <stdexcept>

namespace tulo {

namespace {

constexpr const char* block_sprite = "block";
constexpr const char* respawn_sprite = "block_respawn";
// Each multi-coin stone shows its own look, named as the kind.
constexpr const char* multicoin_looks[] = {"block_multicoin", "block_multicoin_shroom"};
constexpr const char* used_sprite = "qblock_empty";
constexpr const char* triple_sprite = "block_triple";
constexpr const char* hidden_mask = "mask_block";
constexpr const char* large_sound = "klonter";

// The large stones, each its own look, and what jumps out of them.
struct LargeRow {
    const char* kind;
    int code;
};
// The kind is at once the registered name, the sprite name and the key large_row() searches by, so
// the three must stay the same word.
constexpr LargeRow large_blocks[] = {
    {"largeblock_hammer", item::hammersuit},
    {"largeblock_ferrup", item::ferrupsuit},
    {"largeblock_frog", item::frogsuit},
    {"largeblock_1ups", item::oneup},
};

// Finds the row by the block's registered name. A kind registered without a row throws as soon as
// LargeBlock::create() asks for its look.
const LargeRow& large_row(const Instance& block) {
    const std::string& name = block.world().registry().info(block.kind).name;
    for (const LargeRow& r : large_blocks)
        if (name == r.kind) return r;
    throw std::logic_error("no large block row for " + name);
}

bool hero_is_small(const World& w) { return globals(w).powerup == 0; }

void pop_coin(World& w, Real x, Real y) { w.make<BlockCoin>(x, y); }

// A struck stone that has given all it holds.
void go_dull(Instance& block) {
    block.sprite = block.world().content().sprite(used_sprite);
    block.framespeed = 0;
    block.frame = 0;
}

} // namespace

// Returns null and makes nothing when the code has no valid sprite, so a caller that uses the
// result must test it, as jump_out() does.
PowerupSprout* sprout_item(World& w, Real x, Real y, int code) {
    SpriteId look = constant_get_sprite(w, code);
    if (!look.valid()) return nullptr;
    PowerupSprout& sprout = w.make<PowerupSprout>(x, y);
    sprout.sprite = look;
    return &sprout;
}

// --- the plain item block -------------------------------------------------------------

void ItemBlock::describe(Describe<ItemBlock> d) {
    BlockParent::describe(d);
    d.field("sprout", &ItemBlock::sprout)
        .field("respawn", &ItemBlock::respawn)
        .field("message_block", &ItemBlock::message_block);
    d.timer<&ItemBlock::on_message>(message, "message");
}

void ItemBlock::create() {
    BlockParent::create();
    sprite = world().content().sprite(block_sprite);
    framespeed = glint;
}

// A stone that comes back shows it, unless the room gave it another look.
void ItemBlock::room_start() {
    World& w = world();
    // Comparing with the plain look is how a look set by the room is noticed and left alone.
    if (respawn == 1 && sprite == w.content().sprite(block_sprite))
        sprite = w.content().sprite(respawn_sprite);
}

ItemBlock& ItemBlock::make_struck(World& w, Real x, Real y, int content, Struck when) {
    ItemBlock& block = w.make<ItemBlock>(x, y);
    // The content goes in before the strike, because hit() reads sprout and would otherwise find
    // the default coin.
    block.sprout = content;
    block.blockbump(when);
    return block;
}

void ItemBlock::hit() {
    if (sprout == item::coin) pop_coin(world(), x, y);
}

void ItemBlock::on_bumpend() {
    settle();
    World& w = world();
    bool suit = sprout > item::mushroom && sprout != item::bombshroom && sprout != item::ninjasuit;
    // The swap and the lesson message exclude each other: when a suit has just been turned into
    // the potion, the message timer is not armed.
    if (hero_is_small(w) && suit) {
        sprout = item::mushroom;
    } else if (message_block.valid() && globals(w).Level1Tutorial == "true") {
        arm(message, message_frames);
    }
    // An egg comes out off the corner: from a block at (100, 50) it starts at (110, 43). Coins are
    // left out below because hit() has already popped them.
    if (sprout == item::green_egg || sprout == item::red_egg)
        sprout_item(w, x + egg_x, y + egg_y, sprout);
    else if (sprout != item::coin && sprout != item::nothing)
        sprout_item(w, x, y, sprout);
    if (respawn != 1) {
        go_dull(*this);
        return;
    }
    // Its look is the room's choice, and the fresh one keeps it.
    SpriteId look = sprite;
    // The look is copied before this block goes, since make() gives the new one the plain look.
    w.remove(*this);
    ItemBlock& fresh = w.make<ItemBlock>(x, y);
    // The content does not carry over: whatever the first block held, its successors hold
    // respawn_content. The tied message block is not handed on either, so the lesson is spoken for
    // the first block at most.
    fresh.sprout = respawn_content;
    fresh.respawn = 1;
    fresh.sprite = look;
}

// Arms the other block's own bump-end timer for one frame, so it speaks without having been
// struck.
void ItemBlock::on_message() { world().arm(message_block, BlockFace::bumpend, 1); }

// --- the multi-coin blocks ------------------------------------------------------------

void MultiCoinBlock::describe(Describe<MultiCoinBlock> d) {
    BlockParent::describe(d);
    d.field("cointime", &MultiCoinBlock::cointime);
    d.timer<&MultiCoinBlock::on_window>(window, "window");
}

void MultiCoinBlock::create() {
    BlockParent::create();
    // The look is taken from the registered name, which lets the shroom kind share this method. A
    // further kind needs its name in multicoin_looks as well.
    sprite = world().content().sprite(info().name);
    framespeed = ItemBlock::glint;
}

void MultiCoinBlock::open_window() {
    // Later strikes leave the timer alone: struck at frame 0 and again at 150, the window still
    // closes at 200.
    if (cointime != int(CoinTime::unstruck)) return;
    cointime = int(CoinTime::open);
    arm(window, window_frames);
}

// A coin pops even when the window has closed. With the window shut at frame 200, a strike at 210
// still pays, and the end of that bump dulls the stone. A bump under way at 200 dulls it too, with
// no further strike.
void MultiCoinBlock::hit() {
    open_window();
    pop_coin(world(), x, y);
}

void MultiCoinBlock::on_bumpend() {
    settle();
    if (cointime == int(CoinTime::closed))
        go_dull(*this);
    else
        ready = 0;
}

// Traced through cointime: the first strike makes it 1 and pops a coin, the timer makes it 2, and
// the next strike makes it 3. As 3 is not below 2, that strike pops no coin and leaves the potion
// to on_bumpend().
void MultiCoinShroomBlock::hit() {
    open_window();
    if (cointime == int(CoinTime::closed)) cointime = int(CoinTime::last_taken);
    if (cointime < int(CoinTime::closed)) pop_coin(world(), x, y);
}

void MultiCoinShroomBlock::on_bumpend() {
    settle();
    // A bump that began in time but ends after the window closed finds closed, not last_taken, so
    // the stone stays open to the one strike that brings the potion.
    if (cointime != int(CoinTime::last_taken)) {
        ready = 0;
        return;
    }
    go_dull(*this);
    sprout_item(world(), x, y, item::mushroom);
}

// --- the snake stone ------------------------------------------------------------------

void CoinChainBlock::create() {
    BlockParent::create();
    // Shares look and glint with the plain item block, so nothing tells the two apart before the
    // strike.
    sprite = world().content().sprite(block_sprite);
    framespeed = ItemBlock::glint;
}

void CoinChainBlock::on_bumpend() {
    settle();
    world().make<CoinChain>(x, y);
    go_dull(*this);
}

// --- the triple block -----------------------------------------------------------------

void TripleBlock::describe(Describe<TripleBlock> d) {
    BlockParent::describe(d);
    d.field("sprout", &TripleBlock::sprout);
}

void TripleBlock::create() {
    // BlockParent::create() is not called here; ready and a body three cells wide are set up
    // directly.
    ready = 0;
    make_body(slots, 1);
    sprite = world().content().sprite(triple_sprite);
    framespeed = 0;
}

TripleBlock& TripleBlock::make_struck(World& w, Real x, Real y, const std::vector<Real>& contents,
                                      Struck when) {
    TripleBlock& block = w.make<TripleBlock>(x, y);
    block.sprout = contents;
    block.blockbump(when);
    return block;
}

// A slot the room left out holds nothing.
int TripleBlock::content(int slot) const {
    // With contents of two entries, content(2) is item::nothing. Entries are stored as Real and
    // cut to int here.
    return std::size_t(slot) < sprout.size() ? int(sprout[std::size_t(slot)].value())
                                             : item::nothing;
}

void TripleBlock::hit() {
    for (int slot = 0; slot < slots; ++slot)
        if (content(slot) == item::coin) pop_coin(world(), x + slot_width * slot, y);
}

// For a small hero every suit is the growing potion here, and an egg comes out of its
// own slot like anything else.
void TripleBlock::on_bumpend() {
    settle();
    World& w = world();
    for (int slot = 0; slot < slots; ++slot) {
        // content() copes with a short list, but the assignment below writes into the vector, so
        // the loop has to stop at its end.
        if (std::size_t(slot) >= sprout.size()) break;
        // Unlike ItemBlock, no code above the mushroom is excepted. The swap is written back so
        // that the content() call below reads the new code.
        if (hero_is_small(w) && content(slot) > item::mushroom)
            sprout[std::size_t(slot)] = item::mushroom;
        int code = content(slot);
        if (code != item::coin && code != item::nothing)
            sprout_item(w, x + slot_width * slot, y, code);
    }
    frame = used_frame;
}

// --- the large blocks -----------------------------------------------------------------

void LargeBlock::create() {
    ready = 0;
    make_body(2, 2);
    // The base kind "largeblock" has no row and would throw here; it is registered as a parent
    // only.
    sprite = world().content().sprite(large_row(*this).kind);
    framespeed = 0;
}

void LargeBlock::hit() {
    World& w = world();
    w.play(w.content().sound(large_sound));
}

void LargeBlock::on_bumpend() {
    settle();
    frame = used_frame;
    // The virtual step: a suit jumps out at once, while the stone of lives only arms its timer.
    release();
}

void LargeBlock::jump_out(int code) {
    // A stone at x 64 spans 64 to 96, so an item 16 px wide placed at 72 sits in the middle.
    if (PowerupSprout* sprout = sprout_item(world(), x + out_x, y, code)) sprout->bounce = 1;
}

void LargeBlock::release() { jump_out(large_row(*this).code); }

void LargeLivesBlock::describe(Describe<LargeLivesBlock> d) {
    LargeBlock::describe(d);
    d.timer<&LargeLivesBlock::on_next_life>(next_life, "next_life");
}

void LargeLivesBlock::on_next_life() {
    jump_out(item::oneup);
    // Three lives need ready to stand at 1 when the first comes out: it then goes to 2, 3 and 4,
    // and at 4 the timer is not armed again.
    if (++ready < done) arm(next_life, apart_frames);
}

// --- the hidden blocks ----------------------------------------------------------------

void HiddenBlock::describe(Describe<HiddenBlock> d) {
    Instance::describe(d);
    d.field("sprout", &HiddenBlock::sprout);
    d.touch<Pelko, &HiddenBlock::meet_hero>();
}

void HiddenBlock::create() {
    mask = world().content().sprite(hidden_mask);
    visible = false;
}

// Only a hero rising into it from under it finds it: his head was below it a frame ago.
void HiddenBlock::meet_hero(Pelko& hero) {
    if (hero.vspeed >= 0) return;
    // Takes the frame's rise back out. With the block's bottom at 100 and vspeed -4 the limit is
    // 96: a head now at 97 was at 101, below the block, and counts; one at 95 was at 99, already
    // inside, and does not.
    if (hero.box().top <= box().bottom + hero.vspeed) return;
    reveal();
    world().remove(*this);
}

// Found by touch, after the hero's move.
void HiddenBlock::reveal() {
    ItemBlock::make_struck(world(), x, y, sprout, BlockFace::Struck::after_motion);
}

void TripleHiddenBlock::describe(Describe<TripleHiddenBlock> d) {
    HiddenBlock::describe(d);
    // This is the list declared in this class, which hides the single int of HiddenBlock. The
    // overridden reveal() reads the list.
    d.field("sprout", &TripleHiddenBlock::sprout);
}

void TripleHiddenBlock::create() {
    HiddenBlock::create();
    // Stretches the one-cell mask over three cells, so touching any of the three places finds the
    // block.
    xscale = slots;
}

void TripleHiddenBlock::reveal() {
    TripleBlock::make_struck(world(), x, y, sprout, BlockFace::Struck::after_motion);
}

void register_item_blocks(Registry& r) {
    r.add<ItemBlock, BlockParent>("block");
    r.add<MultiCoinBlock, BlockParent>("block_multicoin");
    r.add<MultiCoinShroomBlock, MultiCoinBlock>("block_multicoin_shroom");
    r.add<CoinChainBlock, BlockParent>("block_coinchain");
    r.add<TripleBlock, BlockParent>("block_triple");
    r.add<LargeBlock, BlockParent>("largeblock", Registry::parent_only);
    for (const LargeRow& row : large_blocks) {
        // The code picks the class: a row holding item::oneup gets the timed series of lives,
        // other rows a single item.
        if (row.code == item::oneup)
            r.add<LargeLivesBlock, LargeBlock>(row.kind);
        else
            r.add<LargeBlock, LargeBlock>(row.kind);
        r.refer_sprite(row.kind);
    }
    r.add<HiddenBlock, Instance>("block_hidden");
    r.add<TripleHiddenBlock, HiddenBlock>("block_triple_hidden");
    for (const char* s : {block_sprite, respawn_sprite, used_sprite, triple_sprite, hidden_mask})
        r.refer_sprite(s);
    for (const char* s : multicoin_looks) r.refer_sprite(s);
    r.refer_sound(large_sound);
    // Chained here, so one call to this function registers both groups of blocks.
    register_trick_blocks(r);
}

} // namespace tulo
