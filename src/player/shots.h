#pragma once
// What the suits throw. Every shot decides for itself what an enemy's hardness lets it
// do: knock it out, freeze it, burst on it or pass through it.

#include "core/entity/enemy.h"
#include "core/entity/shot.h"

namespace tulo {

class Pelko;

// Bursts where it is, with a bump and a puff of smoke.
class BurstingShot : public ShotFace {
public:
    static constexpr int puff_left = 8;
    static void describe(Describe<BurstingShot> d);
    void poof() override;
    // Gone once out of sight.
    void outside_view() override { world().remove(*this); }
    // Only the fire and ice balls are thrown up by a block struck under them.
    void pass_block(BlockFace&) {}
};

// The fire ball hops along the floor, melts ice, knocks out what fire can hurt and bursts
// on whatever else it hits, and on a wall.
class Fireball : public BurstingShot {
public:
    static constexpr Real flicker = 0.15;
    static constexpr Real hop = -2.5;

    Real prevhspeed = 0; // the speed before the step, to see a wall turn it

    static void describe(Describe<Fireball> d);
    void create() override;
    void step() override;
    // Not gone at the edge of the view but a little way past it, as its step sees.
    void outside_view() override {}
    virtual void strike(EnemyParent& enemy);
    void knocked(BlockFace& block) { knocked_by(block); }

protected:
    // The physics step and the hop; true when the shot is still there.
    bool travel();
};

// The ice ball moves as the fire ball and freezes what it strikes into a block of ice.
class Iceball final : public Fireball {
public:
    static void describe(Describe<Iceball> d) { Fireball::describe(d); }
    void create() override;
    void step() override { travel(); }
    void strike(EnemyParent& enemy) override;
};

// The hammer flies in an arc through walls and knocks out every soft enemy it meets.
class Hammer final : public BurstingShot {
public:
    static constexpr Real spin = 0.15;
    static constexpr Real arc_gravity = 0.2;
    static constexpr Real toss = -4.5;

    int hitpoint = 0; // its own chain

    static void describe(Describe<Hammer> d);
    void create() override;
    void step() override;
    void outside_view() override {}
    void draw(Canvas& canvas) const override;
    void strike(EnemyParent& enemy);
};

// The small bomb: lobbed, it stops dead where it lands and goes off a while later.
class Minibomb final : public PhysicsParent {
public:
    enum Timers { fuse = 0 };
    static constexpr Real fizz = 0.3;
    static constexpr Real lob = -2;
    static constexpr Real lob_gravity = 0.1;
    static constexpr int fuse_frames = 150;
    static constexpr int blast_x = 4, blast_y = 3;
    static constexpr Real blast_scale = 0.75;

    static void describe(Describe<Minibomb> d);
    void create() override;
    void step() override;
    void outside_view() override { world().remove(*this); }

private:
    void on_fuse();
};

// The bouncing ball: it keeps its speed and turns back off every surface.
class Superball final : public BurstingShot {
public:
    enum Timers { wearout = 0 };
    static constexpr Real drop = 2;
    static constexpr int lasts = 200;
    static constexpr int puff_x = 2, puff_y = -6;

    static void describe(Describe<Superball> d);
    void create() override;
    void step() override;
    void strike(EnemyParent& enemy);

private:
    void on_wearout();
};

// The throwing star flies straight, spinning, through every soft enemy in its path.
class Shuriken final : public BurstingShot {
public:
    static constexpr Real turn = 60;
    static constexpr int puff_offset = 4;

    static void describe(Describe<Shuriken> d);
    void create() override;
    void step() override;
    void poof() override;
    void strike(EnemyParent& enemy);
    void meet_slope(Instance& slope);
};

// The boomerang climbs, glides, drops back to its height and comes home to be caught.
class BoomerangB final : public Instance {
public:
    enum Timers { glide = 0, sink = 1, turnback = 2, level_off = 3 };
    static constexpr Real spin = 0.3;
    static constexpr Real climb = -1;
    static constexpr int climb_frames = 32, glide_frames = 40, sink_frames = 16, home_frames = 16;

    int hitpoint = 0; // its own chain
    int ready = 0;    // 1 once it flies home

    static void describe(Describe<BoomerangB> d);
    void create() override;
    void outside_view() override { world().remove(*this); }
    void strike(EnemyParent& enemy);
    void caught(PelkoFace& hero);

private:
    void on_glide();
    void on_sink();
    void on_turnback();
    void on_level_off();
};

// The hero's leftover shot: a burst and nothing else. Nothing in the game throws it.
class TuloProjectiles final : public ShotFace {
public:
    static void describe(Describe<TuloProjectiles> d) { ShotFace::describe(d); }
    void poof() override;
};

// The suits' throw: which shot, how many at once, and how it leaves the hero.
struct ShotRow {
    int form; // a Form
    const char* kind;
    int limit;                  // at most this many in the room
    int firing;                 // frames of the throw pose
    int delay;                  // 0: thrown at once; else this many frames after the key
    Real right_x, left_x, at_y; // where it leaves, from his origin, by facing
    Real speed;
    bool with_his_speed; // the hammer adds his own speed to its throw
};
const ShotRow* shot_row(int form);

void register_shots(Registry& registry);

} // namespace tulo
