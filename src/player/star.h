#pragma once
// The star and the star power it gives: for a while the hero flashes, sparkles and
// knocks out every enemy he touches, and nothing hurts him. Star power follows him, or
// the form he takes in a pipe, and goes on in the next room of the level.

#include "core/entity/enemy.h"

namespace tulo {

// The star item: it bounces along toward the hero.
class Star final : public PhysicsParent {
public:
    static constexpr Real roll = 1;
    static constexpr Real twinkle = 0.3;
    static constexpr Real hop = -4;
    static constexpr Real float_gravity = 0.125;

    static void describe(Describe<Star> d);
    void create() override;
    void step() override;
    void taken_by(PelkoFace& hero);
};

class Invincibility final : public Instance {
public:
    enum Timers { starend = 0, sparkle = 1, flash = 2 };
    static constexpr int lasts = 1000;
    static constexpr int carried_at_least = 30; // the next room gives back at least this
    static constexpr int carried_above = 5;     // fewer frames left end with the room
    static constexpr int sparkle_frames = 8, flash_frames = 4;
    static constexpr int sparkle_reach = 8;
    static constexpr int on_hero_depth = -6, on_form_depth = 10;

    int hitpoint = 0; // its own chain of knock-outs

    static void describe(Describe<Invincibility> d);
    void create() override;
    // Follows the hero, or his pipe form; with neither it is hidden and harmless.
    void step() override;
    void room_end() override;
    void draw(Canvas&) const override {}
    void strike(EnemyParent& enemy);

    void on_starend();

private:
    void on_sparkle();
    void on_flash();
};

// The star power running, or none.
Invincibility* star_power(World& world);

void register_star(Registry& registry);

} // namespace tulo
