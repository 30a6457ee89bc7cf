#pragma once
// The item blocks: rune stones that give something when struck. A coin pops at the
// strike; anything else rises out of the stone as a sprout once the bump is over, and
// the stone stays dull. Some give a stream of coins, a row of three things, a series of
// lives, the item a roulette shows, a quake that clears the view, or a message; hidden
// and spiked stones become plain item blocks at their first strike.

#include "blocks.h"
#include "core/entity/items.h"
#include "core/entity/markers.h"
#include "core/entity/terrain.h"

#include <string>
#include <vector>

namespace tulo {

class Pelko;
class PowerupSprout;

// The plain item block: one coin (content -1) or one item. For a small hero a suit
// comes out as the growing potion, the bomb potion and the ninja suit excepted.
class ItemBlock : public BlockParent {
public:
    enum Timers { message = 2 };
    static constexpr Real glint = 0.15;
    static constexpr int egg_x = 10, egg_y = -7; // an egg comes out off the stone's corner
    // In the first level's lessons a tied message block speaks this long after the item.
    static constexpr int message_frames = 40;
    static constexpr int respawn_content = item::ninjasuit;

    int sprout = item::coin;
    int respawn = 0;      // 1: a fresh block takes its place after every strike
    Handle message_block; // a placed message block that speaks after this block's item

    static void describe(Describe<ItemBlock> d);
    void create() override;
    void room_start() override;
    void hit() override;
    void on_bumpend() override;
    void on_message();

    // Makes a plain block at (x, y) struck at this moment, holding `content`.
    static ItemBlock& make_struck(World& w, Real x, Real y, int content, Struck when);
};

// Coins at every strike for 200 frames from the first; the first bump to end after
// that leaves it dull.
class MultiCoinBlock : public BlockParent {
public:
    enum Timers { window = 2 };
    enum class CoinTime { unstruck = 0, open = 1, closed = 2, last_taken = 3 };
    static constexpr int window_frames = 200;

    int cointime = 0; // a CoinTime

    static void describe(Describe<MultiCoinBlock> d);
    void create() override;
    void hit() override;
    void on_bumpend() override;
    void on_window() { cointime = int(CoinTime::closed); }

protected:
    // The first strike opens the window.
    void open_window();
};

// The same, but the first strike after the window has closed gives the growing potion.
class MultiCoinShroomBlock final : public MultiCoinBlock {
public:
    static void describe(Describe<MultiCoinShroomBlock> d) { MultiCoinBlock::describe(d); }
    void hit() override;
    void on_bumpend() override;
};

// The snake stone: once its bump is over it lets a coin snake out of its top, and stays
// dull.
class CoinChainBlock final : public BlockParent {
public:
    static void describe(Describe<CoinChainBlock> d) { BlockParent::describe(d); }
    void create() override;
    void on_bumpend() override;
};

// Three blocks in one, a content each, struck as one. Never animated; frame 1 once used.
class TripleBlock final : public BlockParent {
public:
    static constexpr int slots = 3;
    static constexpr int slot_width = 16;
    static constexpr int used_frame = 1;

    std::vector<Real> sprout{item::coin, item::coin, item::coin};

    static void describe(Describe<TripleBlock> d);
    void create() override;
    void hit() override;
    void on_bumpend() override;

    static TripleBlock& make_struck(World& w, Real x, Real y, const std::vector<Real>& contents,
                                    Struck when);

private:
    int content(int slot) const;
};

// A large stone, two cells each way, holding a suit that jumps out of it, or a row of
// lives. No form of the hero changes what comes out.
class LargeBlock : public BlockParent {
public:
    static constexpr int out_x = 8; // the item comes out of the middle of its top
    static constexpr int used_frame = 1;

    static void describe(Describe<LargeBlock> d) { BlockParent::describe(d); }
    void create() override;
    void hit() override;
    void on_bumpend() override;

protected:
    void jump_out(int code);
    virtual void release();
};

// The large stone of lives: three of them, one every 48 frames; `ready` counts them.
class LargeLivesBlock final : public LargeBlock {
public:
    enum Timers { next_life = 2 };
    static constexpr int first_frames = 1, apart_frames = 48;
    static constexpr int done = 4; // `ready` once the third life is out

    static void describe(Describe<LargeLivesBlock> d);
    void on_next_life();

protected:
    void release() override { arm(next_life, first_frames); }
};

// An unseen block, found only by jumping into it from below: it becomes a plain block,
// struck at that moment. It has no body: one can walk and fall through it.
class HiddenBlock : public Instance {
public:
    int sprout = item::coin;

    static void describe(Describe<HiddenBlock> d);
    void create() override;
    void draw(Canvas&) const override {}
    void meet_hero(Pelko& hero);

protected:
    virtual void reveal();
};

// An unseen triple block.
class TripleHiddenBlock final : public HiddenBlock {
public:
    static constexpr int slots = TripleBlock::slots;
    std::vector<Real> sprout{item::coin, item::coin, item::coin};

    static void describe(Describe<TripleHiddenBlock> d);
    void create() override;

protected:
    void reveal() override;
};

// A stone wall with spikes on one face, turning clockwise: a long rest pointing up or
// down, a short one pointing sideways. Only with its spikes up can it be struck, and
// then it becomes a plain item block.
class SpikedBlock final : public Solid {
public:
    enum Timers { turn = 0 };
    enum class Face { top = 0, right = 1, under = 2, left = 3 };
    static constexpr int faces = 4;
    static constexpr int rest_frames[faces] = {100, 16, 100, 16}; // by face
    // --- the toss of a hero standing on it as it turns ---
    static constexpr int stand_band = 5; // his box meets this band over its top
    static constexpr Real toss_h = 1.5, toss_v = -4;

    int sprout = item::coin;

    static void describe(Describe<SpikedBlock> d);
    void create() override;
    void step() override;
    void on_turn();
    Face face() const { return Face(int(floor_int(frame)) % faces); }

private:
    // The line just outside the spiked face, 1 px in from either end.
    Rect spiked_line() const;
};

// A rune stone on feathered wings: a wall in the air that drifts by the markers or
// circles from a starter, and carries the hero who stands on it. Struck from below it
// stays where it was struck as a plain item block, its wings folding until the bump is
// over.
class WingedBlock final : public Solid {
public:
    static constexpr Real flap = 0.15;

    int sprout = item::coin;
    int type = 0; // a Route

    static void describe(Describe<WingedBlock> d);
    void create() override;
    void room_start() override;
    void step() override;
    void end_step() override;
    void drift(DirectionMarker& marker);
};

// The roulette: it shows one item after another and gives the one it shows when struck.
class RouletteBlock final : public BlockParent {
public:
    static constexpr Real roll = 0.0625; // a picture every 16 frames
    static constexpr int leaf_frame = 3; // the leaf flutters out by itself at once

    static void describe(Describe<RouletteBlock> d) { BlockParent::describe(d); }
    void create() override;
    void hit() override { framespeed = 0; }
    void on_bumpend() override;
    // The item shown on each frame.
    static int item_at(int frame);
};

// The quake stone: every bump sends a wave that clears the view of enemies.
class PowBlock final : public BlockParent {
public:
    static constexpr Real glint = 0.15;
    static void describe(Describe<PowBlock> d) { BlockParent::describe(d); }
    void create() override;
    void hit() override;
};

// The quake's wave: for its short life it covers the view and fells every enemy there
// that can be felled, each with the next award of its chain.
class PowKiller final : public Instance {
public:
    static constexpr Real spread = 0.5; // animation speed: its frames are its life
    static constexpr int cell = 16;     // its shape's size, scaled to the view
    static constexpr Real wash = 0.5;   // how strongly the ring lights the view

    int hitpoint = 0;

    static void describe(Describe<PowKiller> d);
    void create() override;
    void draw(Canvas& canvas) const override;
    void animation_end() override;
    void fell(EnemyParent& enemy);
};

// A stone that speaks: each bump opens the message box with its text.
class MessageBlock final : public BlockParent {
public:
    enum Timers { rearm = 2 };
    static constexpr Real glint = 0.15;
    static constexpr int rearm_frames = 24;

    std::string varmsg = "No message has been set.";

    static void describe(Describe<MessageBlock> d);
    void create() override;
    void on_bumpend() override;
    void on_rearm() { ready = 0; }
};

// A sprout of the item `code` rising out of a block at (x, y); none for a code that is
// no item's.
PowerupSprout* sprout_item(World& w, Real x, Real y, int code);

void register_item_blocks(Registry& registry);
void register_trick_blocks(Registry& registry);

} // namespace tulo
