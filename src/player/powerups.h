#pragma once
// The power-ups in the world: the potions, charms and garments that give Tulo a form
// or a life, the sprout that brings one up out of a block, the one thrown up out of the
// grass, and the prize that rises out of a chest into the map's inventory.

#include "core/entity/hero.h"
#include "core/entity/physics.h"

#include <string_view>
#include <vector>

namespace tulo {

// Every form-giving item: it walks or stands by the physics rules, and the hero who
// touches it takes the form its sprite names. The sprite is the kind's own name.
class PowerupParent : public PhysicsParent {
public:
    static constexpr Real turning = 0.15; // the animation speed
    static constexpr Real walk = 1;       // the items that set off, set off this fast

    static void describe(Describe<PowerupParent> d);
    void create() override;
    // The pick-up rule: a score, the reserve box, the form, the blink; the item goes.
    virtual void taken_by(PelkoFace& hero);

protected:
    // Sets off toward the hero: left when he is left of it or not there.
    void set_off();
    // The score, the sounds and the blink every pick-up ends with; the item goes.
    void give(PelkoFace& hero, const char* second_sound);
};

// A suit: stands where it is made and falls. It has nothing of its own but its form.
class Suit final : public PowerupParent {
public:
    static void describe(Describe<Suit> d) { PowerupParent::describe(d); }
};

// The red growing potion: the small hero grows, a bigger one keeps it in the box.
class Mushroom final : public PowerupParent {
public:
    static void describe(Describe<Mushroom> d) { PowerupParent::describe(d); }
    void create() override;
    void taken_by(PelkoFace& hero) override;
};

// A life, in a heart-shaped flask.
class OneUp final : public PowerupParent {
public:
    static void describe(Describe<OneUp> d) { PowerupParent::describe(d); }
    void create() override;
    void taken_by(PelkoFace& hero) override;
};

// The bad potion: it hurts whoever drinks it. Tulo turned to stone is not hurt, and the
// potion is still there when he turns back.
class Poison final : public PowerupParent {
public:
    static void describe(Describe<Poison> d) { PowerupParent::describe(d); }
    void create() override;
    void taken_by(PelkoFace& hero) override;
};

// The bomb potion walks off like the growing one.
class BombShroom final : public PowerupParent {
public:
    static void describe(Describe<BombShroom> d) { PowerupParent::describe(d); }
    void create() override;
};

// The climbing gloves walk off, and hop at every wall they turn at.
class WallJumpShroom final : public PowerupParent {
public:
    static constexpr Real hop = -5;
    static constexpr int hop_lift = 1; // clear of the floor, so the hop is not landed at once

    static void describe(Describe<WallJumpShroom> d) { PowerupParent::describe(d); }
    void create() override;
    void step() override;
};

// The propeller cap flies up out of its block and drifts down slowly, its blades
// turning with its speed: backwards while it rises.
class PropellerShroom final : public PowerupParent {
public:
    static constexpr Real launch = -1.5;
    static constexpr Real drift_gravity = 0.01; // in the air: about 150 frames up
    static constexpr Real spin_per_speed = 0.15;

    static void describe(Describe<PropellerShroom> d) { PowerupParent::describe(d); }
    void create() override;
    void step() override;
};

// The leaf flutters up out of its block, then swings down along its path, tilting the
// way it swings, through everything.
class Leaf final : public PowerupParent {
public:
    enum Timers { drift = 0 };
    enum Sway { still_frame = 0, swing_left = 1, swing_right = 2 };
    static constexpr Real flutter = -3;
    static constexpr int flutter_frames = 16;
    static constexpr Real in_the_block = 10; // the depth it rises out of a block at
    static constexpr Real swing_speed = 1;

    static void describe(Describe<Leaf> d);
    void create() override;
    void step() override;
    void end_step() override;

private:
    void on_drift();
};

// What a struck block gives, on its way out: it pushes out of the block for 32 frames,
// up, or sideways or down where the block is walled in, then becomes the item. Its
// sprite, set by the block, is the item's; it starts at the block's top-left corner.
class PowerupSprout final : public Instance {
public:
    enum Timers { show = 0, ripe = 1 };
    static constexpr Real push = 0.5;
    static constexpr int show_frames = 1;
    static constexpr int ripe_frames = 32; // 16 px out of the block
    static constexpr Real in_the_block = 10;
    // Where it looks for walls: above the block and beside it, from its corner.
    static constexpr int above_x = 8, above_y = -8;
    static constexpr int left_x = -8, right_x = 24, side_y = 8;
    // A large prize block's item jumps out.
    static constexpr Real bounce_up = -3;
    static constexpr int bounce_lift = 1;

    int bounce = 0;

    static void describe(Describe<PowerupSprout> d);
    void create() override;

private:
    void on_show();
    void on_ripe();
};

// An item thrown up out of the grass by a pulled vegetable: it flies up, slowing, and
// at the top of its flight becomes the item, which falls on with its speed.
class GrassPowerup final : public PhysicsParent {
public:
    static constexpr Real toss = -4;
    static constexpr Real pull = 0.125;

    static void describe(Describe<GrassPowerup> d) { PhysicsParent::describe(d); }
    void create() override;
    void step() override;
};

// A chest's prize: it rises slowly out of the chest, then goes into the map's
// inventory; a life is given on the spot instead. Either way the room is done.
class GetPowerup final : public Instance {
public:
    enum Timers { stow = 0 };
    static constexpr Real rise = -0.5;
    static constexpr int rise_frames = 100;
    static constexpr int inventory_slots = 15;
    static constexpr int at_hero_x = -8, at_hero_y = 16; // a life is made at his feet
    static constexpr int centre = 8;                     // the puff shows on its middle
    static constexpr int preview_x = -16, preview_y = 0;

    static void describe(Describe<GetPowerup> d);
    void create() override;
    void step() override;

private:
    void on_stow();
};

// The inventory box, opened on the newest prize: the fields the map's box is shown by.
class InventoryPrev final : public Instance {
public:
    int ready = 0;
    int inventory = 0;
    int boxselection = 0;

    static void describe(Describe<InventoryPrev> d);
    void create() override;
};

// The kinds of families still to come that the power-ups meet by name.
std::vector<std::string_view> powerup_partners();

void register_powerups(Registry& registry);

} // namespace tulo
