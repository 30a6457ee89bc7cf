#pragma once
// The blocks that break or change rather than empty: the wooden crate (smashed by a big
// hero's head, only bumped by a small one), the flip panel that spins open when struck,
// the gray stones that only one kind of attack breaks, and the coin snake that a snake
// stone lets loose for the hero to steer.

#include "blocks.h"
#include "core/entity/terrain.h"

#include <array>
#include <string_view>
#include <vector>

namespace tulo {

class Explosion;

// A crate. A small hero's head only bumps it; any other strike smashes it at the top of
// its rise. An unbreakable one turns into a dull stone at once instead.
class Brick : public BlockParent {
public:
    enum Timers { sink = 2 }; // the small hero's bump: it sinks back rather than breaking

    int unbreakable = 0; // 1: a strike leaves a used block instead of breaking it

    static void describe(Describe<Brick> d);
    void create() override;
    void hit() override;
    // The top of its rise is where it smashes.
    void on_bumptop() override { smash(); }
    void on_sink() { BlockParent::on_bumptop(); }
    bool tosses_rider() const override { return false; }
    // The strike test once more after the hero has moved; a crate never tosses him.
    void meet_hero(PelkoFace& hero);
    // Smashed: the crack, four splinters, and it is gone with its body.
    void smash();
};

// What an unbreakable crate leaves when struck: a dull stone wall.
class BlockUsed final : public Solid {
public:
    static void describe(Describe<BlockUsed> d);
    void create() override;
};

// A flip panel. A strike sets it spinning for at least nine turns, open to pass through;
// it closes when the hero is out of it. A big hero just out of the shoe, coming down on
// it, breaks it.
class FlipBlock final : public BlockParent {
public:
    static constexpr Real spin = 0.15;
    static constexpr int spin_loops = 8;     // turns after the first before it may close
    static constexpr Real stomp_reach = 2.5; // the stomp looks this many falls ahead

    int flips = 0; // turns still to run

    static void describe(Describe<FlipBlock> d);
    void create() override;
    void step() override;
    void on_bumpend() override;
    void animation_end() override;
    bool spinning() const { return framespeed != 0; }

private:
    bool stomped_out_of_the_shoe();
};

// A gray stone, a wall to everything, that only one kind of attack breaks. Each kind
// says only when it shatters; its face shows the attack.
class GrayBlockParent : public Solid {
public:
    static void describe(Describe<GrayBlockParent> d);
    void create() override;
    // The crack and four gray chips; it is gone.
    virtual void shatter();
};

// The stones broken by one attack touching them: the flame, snowflake, throwing-star,
// hammer, boomerang and leaf stones. A shot that breaks one is spent on it, where it
// bursts at all; the boomerangs and the tail fly on.
class ShotBlock final : public GrayBlockParent {
public:
    static constexpr int most_attackers = 3;

    static void describe(Describe<ShotBlock> d) { GrayBlockParent::describe(d); }
    void create() override;
    // After everything has moved, so that a shot flying into it is met before it turns.
    void end_step() override;

private:
    std::array<KindId, most_attackers> attackers{}; // none while their family is not in
};

// Broken by the hero's star power coming close.
class StarBlock final : public GrayBlockParent {
public:
    static constexpr int reach = 2; // px around its box
    static void describe(Describe<StarBlock> d) { GrayBlockParent::describe(d); }
    void step() override;
};

// Broken by a bomb's blast, not by what only looks like one.
class BombBlock final : public GrayBlockParent {
public:
    static void describe(Describe<BombBlock> d);
    void blasted(Explosion& blast);
};

// Broken by a kicked shell striking its side.
class ShellBlock final : public GrayBlockParent {
public:
    static constexpr int reach = 4; // how far beside its box the shell may be
    static void describe(Describe<ShellBlock> d);
    void struck(BlockBumper& bumper);
};

// Gives way to the hero's touch while a P-switch runs.
class SwitchBlock final : public GrayBlockParent {
public:
    static constexpr int reach = 1; // px around its box
    static void describe(Describe<SwitchBlock> d) { GrayBlockParent::describe(d); }
    void step() override;
};

// Broken by a hero in the shoe landing on it; he bounces off.
class ZeppuBlock final : public GrayBlockParent {
public:
    static constexpr Real stomp_reach = 2.5; // as the flip panel's
    static void describe(Describe<ZeppuBlock> d) { GrayBlockParent::describe(d); }
    void step() override;
};

// A falling hero who would meet `block` if it stood `reach` times his fall higher.
bool coming_down_on(const Instance& block, const PelkoFace& hero, Real reach);

// The attacks the gray stones wait for by name, whose families may not be in yet.
std::vector<std::string_view> gray_block_attackers();

// The coin snake: it crawls out of its stone a cell at a time, laying a coin in every
// cell it passes (a crate while a P-switch runs), steered by the arrow keys, until a wall
// ahead, a slope or its time ends it.
class CoinChain final : public Instance {
public:
    enum Timers { crawl = 0, surface = 1, life = 2 };
    static constexpr int cell = 16;
    static constexpr Real pace = 1; // px a frame: a cell every 16 frames
    static constexpr int cell_frames = 16;
    static constexpr int surface_frames = 16; // out of its stone, it shows in front
    static constexpr int life_frames = 600;
    static constexpr Real glint = 0.15;
    static constexpr Real in_the_stone = 10, in_front = -10; // depths
    static constexpr int up = 90, down = 270, left = 180, right = 0;

    int nextdir = up; // the way it takes at the next cell

    static void describe(Describe<CoinChain> d);
    void create() override;
    void end_step() override;
    void outside_room() override { world().remove(*this); }
    void on_crawl();
    void on_surface() { depth = in_front; }
    void on_life() { world().remove(*this); }
    void on_slope(SlopeParent&) { world().remove(*this); }

private:
    bool laying_bricks() const;
    void lay();
    bool blocked_ahead();
};

void register_bricks(Registry& registry);
void register_coin_snake(Registry& registry);

} // namespace tulo
