#pragma once
// Short-lived kinds many families make: puffs of smoke, the swimmer's air bubble, and
// the corpses enemies leave. Each lives by itself once made; its maker sets its place
// and, where said, its sprite, frame, facing or scale right after making it.

#include "core/entity/enemy.h"
#include "core/entity/physics.h"
#include "runtime/instance.h"

#include <string_view>
#include <vector>

namespace tulo {

// The blast of a bomb: strikes blocks, kills enemies by its own score chain and hurts
// the hero for as long as they touch it. A few enemy kinds stand it (`blastproof_kinds`).
class Explosion : public Instance {
public:
    enum Timers { gone = 0 };
    static constexpr int blast_frames = 30;
    static constexpr Real burn_speed = 0.3;
    int hitpoint = 0;
    static void describe(Describe<Explosion> d);
    void create() override;
    void on_gone() { world().remove(*this); }
    void strike(BlockFace& block);
    void blast(EnemyParent& enemy);
    void burn(PelkoFace& hero) { hero.hurt(); }
};

// A puff: plays its animation once, then goes.
class Smoke : public Instance {
public:
    static constexpr Real puff_speed = 0.3;
    static void describe(Describe<Smoke> d) { Instance::describe(d); }
    void create() override;
    void animation_end() override { world().remove(*this); }
};

// The glitter a coin leaves where it is taken.
class SparkleTrail : public Smoke {
public:
    static constexpr Real glint_speed = 0.4;
    static void describe(Describe<SparkleTrail> d) { Smoke::describe(d); }
    void create() override;
};

// The slower puff of a statue, a shoe or a mount changing.
class StatueSmoke : public Smoke {
public:
    static constexpr Real puff_speed = 0.2;
    static void describe(Describe<StatueSmoke> d) { Smoke::describe(d); }
    void create() override;
};

// A shoe stomp's kill: a puff with four little stars flying out of it. Crushed from
// the ember slipper, it throws two fireballs sideways as well.
class SpinSmoke : public Instance {
public:
    enum Timers { starstop_timer = 0 };
    static constexpr int star_frames = 16;
    static constexpr const char* fire_shot_kind = "fireball";
    static constexpr int ember_shoe = 1; // the shoe's `ycolor`
    static constexpr int fire_x = 8;
    static constexpr Real fire_speed = 3;
    Real starx, stary;
    int starstop = 0;
    static void describe(Describe<SpinSmoke> d);
    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;
    void animation_end() override { world().remove(*this); }
    void on_starstop() { starstop = 1; }
};

// The thump under a stomp or a wall kick: a flat ring of dust at the feet.
class SpinThump : public Smoke {
public:
    static constexpr Real ring_speed = 0.4;
    static void describe(Describe<SpinThump> d) { Smoke::describe(d); }
    void create() override;
};

// The swimmer's air: rises along a wobbling path while it is in water.
class Bubble : public Instance {
public:
    static constexpr Real rise = 1;
    static void describe(Describe<Bubble> d) { Instance::describe(d); }
    void create() override;
    void step() override;
};

// What `killed` leaves: upside down, thrown up, falling through everything.
class EnemyDead : public Instance {
public:
    static constexpr Real toss = -6;
    static constexpr Real pull = 0.2;
    static constexpr Real max_fall = 4;
    static void describe(Describe<EnemyDead> d) { Instance::describe(d); }
    void create() override;
    void step() override;
};

// What `stompedon` leaves by default: upside down, dropping from rest.
class EnemyStomped : public EnemyDead {
public:
    static void describe(Describe<EnemyStomped> d) { EnemyDead::describe(d); }
    void create() override;
};

// A corpse for an enemy of several segments: one falling body every 8 frames.
class EnemyMultiDead : public Instance {
public:
    enum Timers { take_look = 0, next_body = 1 };
    static constexpr int body_frames = 8;
    SpriteId killsprite;
    Real killxscale = 1;
    int count = 4;
    static void describe(Describe<EnemyMultiDead> d);
    void create() override;
    void on_take_look();
    void on_next_body();
};

// The flattened walker: stays on the floor where it was crushed, then goes.
class Stomped : public PhysicsParent {
public:
    enum Timers { gone = 0 };
    static constexpr int lie_frames = 30;
    static void describe(Describe<Stomped> d);
    void create() override;
    void on_gone() { world().remove(*this); }
};

// Debris of whatever breaks: flung along the direction its maker gives it, tumbling
// and falling, gone once it leaves the room. Its maker usually gives it a look too.
class Shard : public Instance {
public:
    static constexpr Real fling = 3;
    static constexpr Real pull = 0.3;
    static constexpr Real tumble = 0.5;
    static void describe(Describe<Shard> d) { Instance::describe(d); }
    void create() override;
    void outside_room() override { world().remove(*this); }
};

// The four shards of anything that breaks, from its top corners: two flung up to the
// right from (x + 8, y), two up to the left from (x, y). An invalid look keeps the
// shards' own splinters.
void throw_shards(World& world, Real x, Real y, SpriteId look = {});

// The enemy kinds, by exact name, that a blast leaves alone; their families may not be
// in yet.
std::vector<std::string_view> blastproof_kinds();

void register_effects(Registry& registry);

} // namespace tulo
