#pragma once
// The hopping shoes. An empty one lies about until Tulo lands in it; then he wears it:
// he hops along inside it, and what he lands on is crushed, spikes and all. Each of the
// four shoes has its own power on top: the ember slipper sets his crushes alight, the
// iron boot shakes the ground where he lands, the winged boot lifts him while he holds
// the jump key. UP with JUMP leaves the shoe lying; a hit or the end of the level takes
// it away.

#include "core/entity/carry.h"
#include "mount.h"

namespace tulo {

class Pelko;

// The shoe's kind: the global `ycolor` while he wears it.
enum class ShoeKind { plain = 0, ember = 1, quake = 2, flight = 3 };

// The shoe he wears. It stands under him, hides him and draws him sitting in it.
class ZeppuShoe final : public MountParent {
public:
    enum Timers { bob_timer = 0, flap_timer = 1 };
    // --- on him ---
    static constexpr int below_hero = 16; // its top is this far under his origin
    static constexpr int shoe_depth = -5;
    static constexpr int pipe_depth = 11;  // inside the pipe with him
    static constexpr Real pipe_travel = 3; // the pipe form between pipes, hidden in the walls
    // --- the hop of his walk: a step of the bob every 2 frames ---
    static constexpr int bob_frames = 2;
    static constexpr int bob[] = {1, 2, 3, 4, 5, 4, 3, 2, 1, 0};
    static constexpr Real hop_animation = 0.15; // one spring of the sole a bob
    static constexpr int airborne_frame = 1;    // the sole stretched out
    // --- the rider, drawn before the shoe so that it hides his legs ---
    static constexpr int rider_above = 19;
    static constexpr int small_higher = 8; // the small form sits lower in his pictures
    static constexpr int half_width = 8;
    // --- the winged boot ---
    static constexpr Real lift = -2;
    static constexpr int headroom = 3; // a ceiling this near stops the lift
    static constexpr int flap_frames = 15;
    // --- the empty shoe he leaves ---
    static constexpr int wall_inset = 4; // the push out of a wall tests this far inside

    int offset = 0;     // the bob's height, 0..5
    int offsetnext = 0; // the bob's step, 0..9
    int stateprev = 0;  // his state a frame ago: the iron boot quakes when he lands
    int flying = 0;     // 1 while the winged boot lifts him

    static void describe(Describe<ZeppuShoe> d);
    void create() override;
    // Under him; or with whoever stands in for him; or gone at his goal or death.
    void end_step() override;
    void draw(Canvas& canvas) const override;
    void destroy() override;
    // Lying empty where it stood, facing his way, clear of any wall.
    void dismount() override;

    ShoeKind shoe() const;

private:
    void ride(Pelko& hero);
    void follow(StandInFace& standin);
    void vanish();
    void use_power(Pelko& hero);
    void draw_rider(Canvas& canvas, int facing, Real rider_alpha, Real shoe_frame, int bob_up,
                    bool mirrored) const;
    void on_bob();
    void on_flap();
};

// An empty shoe. It lies and falls; landed on from above by Tulo with empty hands, it
// is his. It cannot be picked up: running into it with the action key held would only
// snatch it from under him.
class GetShoe final : public HoldParent {
public:
    static constexpr int rider_x = 8, rider_y = -16; // where he stands once in it
    static constexpr int smoke_x = 8;

    static void describe(Describe<GetShoe> d);
    void create() override;
    // He is in: the shoe he wears takes this one's place.
    void stompedon() override;
    void landed_on(PelkoFace& hero);
    // Mirrored in its own place: the toe points the way it faces.
    void draw(Canvas& canvas) const override;
};

// The ground shaking where a heavy landing struck: it fells what stands about, then
// settles. The iron boot makes it; the companion's yellow power will too.
class Stomp final : public Instance {
public:
    static constexpr Real settle = 0.5; // the animation: it goes at the end
    static constexpr Real dust_speed = 1;
    static constexpr int dust_x = 8, dust_y = 8; // the puffs' centres, either side
    static constexpr int dust_depth = -6;

    int hitpoint = 0; // its own chain of kills

    static void describe(Describe<Stomp> d);
    void create() override;
    void animation_end() override { world().remove(*this); }
    void shake(EnemyParent& enemy);
};

// The look of each shoe, by kind.
SpriteId shoe_look(const World& world, ShoeKind kind);

void register_shoes(Registry& registry);

} // namespace tulo
