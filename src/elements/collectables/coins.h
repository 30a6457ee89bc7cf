#pragma once
// What the hero collects by touch, besides the power-ups: coins, the square-holed coins
// that only a P-switch brings out, coins knocked up by a block, coins in drifting
// bubbles and frozen in ice, the three-life moon, and the level's three big coins.

#include "core/entity/block_face.h"
#include "core/entity/hero.h"
#include "core/entity/physics.h"
#include "core/entity/shot.h"

#include <string_view>
#include <vector>

namespace tulo {

class BoomerangB;
class Explosion;
class SolidTop;
class SlopeParent;

// A coin is taken: its jingle, one more coin, 100 points, a glitter, and it is gone.
void collect_coin(Instance& coin);

// A coin made where something held it, turning in step with the coins already about.
class Coin;
Coin& coin_in_step(World& world, Real x, Real y);

// A gold coin, taken by the hero, by him on his way through a pipe and by his boomerang.
// A block struck under it knocks it up into the air, counted.
class Coin final : public Instance {
public:
    static constexpr Real turning = 0.2;

    static void describe(Describe<Coin> d);
    void create() override;
    void taken(PelkoFace&) { collect_coin(*this); }
    void passed(StandInFace& traveller);
    void caught(BoomerangB&) { collect_coin(*this); }
    void knocked(BlockFace& block);
};

// A silver coin with a square hole, out of sight and out of reach until a P-switch
// brings it out; the level manager shows and hides them all.
class PCoin final : public Instance {
public:
    static constexpr Real turning = 0.15;

    static void describe(Describe<PCoin> d);
    void create() override;
    void taken(PelkoFace&);
    void knocked(BlockFace& block);
};

// A coin knocked up out of its place: counted at once, scored when it falls back past
// where it started.
class VeggieCoin final : public Instance {
public:
    static constexpr Real toss = -4;
    static constexpr Real pull = 0.125;
    static constexpr Real spin = 0.15;
    static constexpr int sparkle_x = 8, sparkle_above = 8;

    static void describe(Describe<VeggieCoin> d) { Instance::describe(d); }
    void create() override;
    void step() override;
};

// One of the coins a pulled coin vegetable sprays about: it bounces along the ground,
// can be taken once it no longer rises, and blinks out after a while.
class MultiVeggieCoin final : public PhysicsParent {
public:
    enum Timers { dim = 0, bright = 1 };
    static constexpr Real spin = 0.15;
    static constexpr Real toss = -4;
    static constexpr Real pull = 0.125;
    static constexpr int lasting_frames = 100; // before it starts to blink
    static constexpr int blink_frames = 4;     // dim, then bright, each this long
    static constexpr Real dim_alpha = 0.6;

    int count = 10; // blinks left before it goes

    static void describe(Describe<MultiVeggieCoin> d);
    void create() override;
    void step() override;
    void taken(PelkoFace&);
    void on_dim();
    void on_bright() {
        alpha = 1;
        arm(dim, blink_frames);
    }
};

// The three-life moon.
class ThreeUpMoon final : public Instance {
public:
    static void describe(Describe<ThreeUpMoon> d);
    void create() override;
    void taken(PelkoFace&);
};

// A big coin, one of the level's three, by `number`. Taken, it stays as a pale ring; one
// taken on an earlier visit shows the ring from the start and gives nothing.
class AceCoin final : public Instance {
public:
    enum Timers { remember = 0, glitter = 1 };
    static constexpr int remember_frames = 5; // after the room has set the number
    static constexpr int glitter_frames = 10;
    static constexpr int untaken = 0, taken_frame = 1;
    static constexpr Real in_front = -1;
    static constexpr int sparkle_x = 8, sparkle_above = 16;

    int number = 1; // 1, 2 or 3

    static void describe(Describe<AceCoin> d);
    void create() override;
    void taken(PelkoFace&) { take(); }
    void caught(BoomerangB&) { take(); }
    void on_remember();
    void on_glitter();

private:
    void take();
    int* flag() const;
};

// A bubble drifting through the air toward where the hero was when it last aimed; it
// bursts on the hero, a wall, a floor from above, a slope, or a blast. This one holds
// a coin.
class BubbleCoin : public Instance {
public:
    enum Timers { reaim = 0 };
    static constexpr Real wobble = 0.15;
    static constexpr int reaim_frames = 2; // once the hero has settled in his room
    static constexpr Real drift = 0.5;
    static constexpr int floor_reach = 27;   // how far down it may be when it meets a floor
    static constexpr Real slope_rise = -0.8; // rising faster, it slips over a slope
    static constexpr int inside = 8;         // what it holds sits this far in from its corner

    static void describe(Describe<BubbleCoin> d);
    void create() override;
    void step() override;
    void on_reaim() { set_speed(0); }
    void meet_hero(PelkoFace&) { pop(); }
    void meet_blast(Explosion&) { pop(); }
    void meet_floor(SolidTop& floor);
    void meet_slope(SlopeParent&);
    virtual void pop();
};

// A bubble holding an item, given by its code.
class BubbleItem final : public BubbleCoin {
public:
    int item = -1; // an item code; -1 holds nothing
    SpriteId itemsprite;

    static void describe(Describe<BubbleItem> d);
    void create() override;
    void room_start() override;
    void draw(Canvas& canvas) const override;
    void pop() override;

private:
    bool still_item() const; // an item drawn on one picture, not turning with the bubble
};

// A block of ice with something frozen in it. It stands on an ice top of its own;
// fire melts it and lets out what it holds.
class IceParent : public IceFace {
public:
    Handle myslip; // its slippery top

    static void describe(Describe<IceParent> d);
    void create() override;
    void destroy() override;
    // The fire came near: a puff, and what it held comes out.
    void melt() override;
};

// Ice holding a coin.
class IceCoin final : public IceParent {
public:
    static void describe(Describe<IceCoin> d) { IceParent::describe(d); }
    void melt() override;
};

// Ice holding a snapping plant, which thaws out still frozen stiff.
class IceMuncher final : public IceParent {
public:
    static void describe(Describe<IceMuncher> d) { IceParent::describe(d); }
    void melt() override;
};

// Ice holding a springboard.
class IceSpring final : public IceParent {
public:
    static void describe(Describe<IceSpring> d) { IceParent::describe(d); }
    void melt() override;
};

// Ice holding nothing.
class IceSmall final : public IceParent {
public:
    static void describe(Describe<IceSmall> d) { IceParent::describe(d); }
};

// What the collectables let out by name, whose families may not be in yet.
namespace partner {
constexpr const char* muncher = "muncher";
} // namespace partner
std::vector<std::string_view> collectable_partners();

void register_collectables(Registry& registry);
void register_bubbles(Registry& registry);
void register_ice(Registry& registry);

} // namespace tulo
