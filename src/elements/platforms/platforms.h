#pragma once
// The floors that move: plank rafts that drift between markers or circle, rafts that
// set off when stood on and follow the markers, rafts that drop, log slices that give
// way, a plank that turns over, a raft that counts down, a copper pipe that wanders and
// a beetle that flies a straight line. Each keeps the hero on it by the riding rule.

#include "core/entity/hero.h"
#include "core/entity/markers.h"
#include "core/entity/riding.h"
#include "core/entity/terrain.h"

namespace tulo {

// A one-way floor of its own, drawn, that the hero lands on like any other and that
// carries him in the carriers' band of the end step.
class Platform : public SolidTop {
public:
    static void describe(Describe<Platform> d);
    void create() override {}
};

// A raft that drifts by the markers, or circles from a starter.
class PlatformMoving : public Platform {
public:
    int type = int(Route::drift);

    static void describe(Describe<PlatformMoving> d);
    void create() override;
    void room_start() override { circle_start_late(*this, type); }
    void end_step() override;
    void outside_room() override;
    void drift(DirectionMarker& marker);

private:
    // Above or below the room by more than this, it comes round the other side.
    static constexpr int wrap_margin = 16;
};

// A raft that waits for the hero, then travels at a set speed along the markers.
class PlatformTouch : public Platform {
public:
    enum Timers { drop = 0 };
    // `type`: the way it sets off, then `stopped` once a stop marker has halted it.
    enum class Way { right = 0, up = 1, down = 2, left = 3, stopped = 4 };
    static constexpr Real travel = 1;
    static constexpr int drop_frames = 60; // halted, then it falls
    static constexpr Real pull = 0.05;
    static constexpr Real max_fall = 1.5;

    int type = int(Way::right);

    static void describe(Describe<PlatformTouch> d);
    void create() override;
    void room_start() override { read_start_marker(); }
    void end_step() override;
    void outside_room() override;
    void on_drop() { gravity = pull; }
    void turn(DirectionMarker& marker);
    void take_speed(Speedmarker& marker) { markersteer(*this, marker); }
    void halt(Stopmarker& marker);

private:
    void read_start_marker();
};

// A raft that drops soon after the hero steps on it, and comes back to its place once
// that is out of sight.
class PlatformFalling : public Platform {
public:
    enum Timers { drop = 0, comeback = 1 };
    enum class Ready { waiting = 0, falling = 1, gone = 2 };
    static constexpr int drop_frames = 15;
    static constexpr int comeback_frames = 10;
    static constexpr Real pull = 0.05;
    static constexpr Real max_fall = 1.5;
    static constexpr int park_below = 64; // waits this far under the room

    int ready = int(Ready::waiting);

    static void describe(Describe<PlatformFalling> d);
    void create() override;
    void end_step() override;
    void on_drop() { gravity = pull; }
    void on_comeback();

protected:
    // Another one-way floor right under the hero: it keeps him, not this one.
    Instance* other_floor_under_hero();
};

// A log slice that shakes while the hero stands on it and drops after half a second of
// it; stepping off in time saves it. The red one, once touched, drops anyway.
class Donut : public Platform {
public:
    enum Timers { wobble = 0, fall = 1 };
    static constexpr int wobble_frames = 2;
    static constexpr int fall_frames = 30;
    static constexpr Real drop_speed = 2;

    int shake = 0;
    int offset = 0; // drawn this far aside while shaking

    static void describe(Describe<Donut> d);
    void create() override;
    void end_step() override;
    void draw(Canvas& canvas) const override;
    void outside_room() override { world().remove(*this); }
    void on_wobble();
    void on_fall() { vspeed = drop_speed; }

protected:
    // Whether a shake, once begun, goes on with nobody on it.
    virtual bool keeps_shaking() const { return false; }

private:
    bool rides_first();
};

class DonutRed final : public Donut {
public:
    static void describe(Describe<DonutRed> d) { Donut::describe(d); }

protected:
    bool keeps_shaking() const override { return shake == 1; }
};

// A plank on an axle: a floor while it rests, then it turns over and over, flinging off
// whoever it meets.
class Platformspin final : public Instance {
public:
    enum Timers { rest = 0 };
    static constexpr int rest_frames = 100;
    static constexpr Real turn = 0.5;
    static constexpr int axle_x = 24; // the hero is flung away from the axle
    static constexpr Real fling = 3;
    static constexpr int jump_let_go = 2; // the hero's `jumpnow` as he is flung

    int maxSpinTimes = 9;
    int spintimes = 0;
    Handle myspin; // the floor it rests as

    static void describe(Describe<Platformspin> d);
    void create() override;
    void destroy() override { lift_floor(); }
    void animation_end() override;
    void on_rest();
    void fling_off(PelkoFace& hero);
    bool spinning() const { return !myspin.valid(); }

private:
    void lay_floor();
    void lift_floor();
};

// A raft showing seconds: stood on, it sets off to the right and counts down, and at
// nought it falls.
class Platformtimed final : public Platform {
public:
    enum Timers { count = 0 };
    static constexpr int second = 60;
    static constexpr Real travel = 1;
    static constexpr Real pull = 0.125;
    static constexpr Real drag = 0.025;
    static constexpr Real max_fall = 1.5;
    static constexpr int digit_x = 12, digit_y = 4;

    int time = 1;
    int ready = 0;

    static void describe(Describe<Platformtimed> d);
    void create() override;
    void end_step() override;
    void draw(Canvas& canvas) const override;
    void outside_room() override { world().remove(*this); }
    void on_count();
};

// A copper pipe standing up from below the room, its mouth a floor, drifting by the
// markers (read by its top cell only) or circling; it shoves aside whoever it meets.
class Movingpipe final : public Solid {
public:
    static constexpr int mouth = 16; // the markers are read by this much of its top

    int type = int(Route::drift);

    static void describe(Describe<Movingpipe> d);
    void create() override;
    void room_start() override { circle_start_late(*this, type); }
    void end_step() override;
    void draw(Canvas& canvas) const override;
};

// A beetle with a flat shell that flies straight on from the marker it starts on, and
// waits while out of sight.
class Parabeetle final : public Platform {
public:
    static constexpr Real flap = 0.15;
    static constexpr Real cruise = 0.5;

    static void describe(Describe<Parabeetle> d);
    void create() override;
    void room_start() override { read_start_marker(); }
    void end_step() override;
    void draw(Canvas& canvas) const override;
    void outside_room() override { world().remove(*this); }

private:
    void read_start_marker();
};

void register_platforms(Registry& registry);

} // namespace tulo
