#pragma once
// What stands in for Tulo while he passes from one place to another: through a pipe,
// jumping in from below, climbing in on a vine, shot off the top of the room by a note
// block, or walking through a door. Meanwhile no hero exists and no key acts on him;
// each ends by making the hero again where it stands, or by leaving the room.

#include "core/entity/hero.h"

namespace tulo {

class DirectionMarker;

enum class Cannon { travelling = 0, straight = 1, diagonal = 2 };

// The frame of the carry and hold poses in the air: the small form has one frame fewer.
constexpr int air_frame = 2, small_air_frame = 1;

// Tulo in a pipe. He fills it from wall to wall, creeps where he can be seen and rushes
// where the pipe hides him, turns at the direction markers he runs into, and climbs out
// as the hero once he is clear of every wall. The pipe's room warps, in-room exits and
// cannons act on him from their side.
class WarpPelko : public StandInFace {
public:
    enum Timers { emergeready = 0, cannonup = 1, cannondiag = 2, cannonfall = 3 };
    // --- through the pipe ---
    static constexpr int pipe_depth = 11; // behind the pipes' faces
    static constexpr Real creep = 1;      // at the mouths, where he can be seen
    static constexpr Real rush = 3;       // wholly inside the pipe
    static constexpr int ready_frames = 10;
    static constexpr Real walk_animation = 0.15;
    static constexpr int turn_grid = 8; // a turn sets him on this grid
    // --- the cannons ---
    static constexpr int straight_wait = 16;
    static constexpr Real straight_rise = -4;
    static constexpr int diagonal_wait = 30;
    static constexpr Real diagonal_h = 4, diagonal_v = -4;
    static constexpr int fall_wait = 30;
    static constexpr Real fall_gravity = 0.25;
    // --- an item along ---
    static constexpr int item_ahead = 10; // pulled along this far ahead of him
    static constexpr int item_lift = 1;   // its bottom this far above his feet

    int ready = 0;  // 1 once he may climb out
    int cannon = 0; // a Cannon
    int isflashing = 0;

    static void describe(Describe<WarpPelko> d);
    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;
    StandIn standin() const override { return StandIn::pipe; }

    // Makes the hero where the form stands, moving and facing as it does.
    virtual void emerge();

    bool travelling() const { return cannon == int(Cannon::travelling); }
    // A marker turns him, or ends a straight cannon's flight when it points down.
    void steer(DirectionMarker& marker);
    // A pipe cannon takes him: it holds him still, then shoots him up (or up and on).
    void load_cannon(Cannon kind);

    void on_emergeready() { ready = 1; }
    void on_cannonup();
    void on_cannondiag();
    void on_cannonfall() { gravity = fall_gravity; }

private:
    void pose();
    void pass_through_walls();
    bool sideways() const { return hspeed != 0; }
};

// Tulo jumping into the room from below its bottom edge, up past where he arrives.
class JumpSpawn : public StandInFace {
public:
    static constexpr Real leap = -6;

    static void describe(Describe<JumpSpawn> d);
    void create() override;
    void room_start() override;
    void step() override;
    StandIn standin() const override { return StandIn::jumpup; }
};

// Tulo climbing into the room from below on a vine that grows up before him.
class VineSpawn : public Instance {
public:
    enum Timers { climbstart = 0, climbend = 1 };
    static constexpr Real climb_animation = 0.15;
    static constexpr int grow_frames = 128;
    static constexpr int climb_frames = 80;
    static constexpr Real climb_speed = -1;
    static constexpr int vine_left = 8; // the vine grows this far left of his middle

    static void describe(Describe<VineSpawn> d);
    void create() override;

    void on_climbstart() { vspeed = climb_speed; }
    void on_climbend();
};

// Tulo shot up off the top of the room by a warp note block, into the room it names.
class WarpNoteBlock : public StandInFace {
public:
    enum Timers { takepose = 0 };
    static constexpr Real leap = -6;
    static constexpr int gone_above = -33; // the room changes once he is this high

    RoomId myroom; // set by the block that launched him

    static void describe(Describe<WarpNoteBlock> d);
    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;
    StandIn standin() const override { return StandIn::noteblock; }

    // A frame after the launch the block has told him what he holds.
    void on_takepose();
};

// Tulo walking through a door, his back to us. The door that made him ends him.
class DoorPelko : public StandInFace {
public:
    enum Timers { stepinside = 0 };
    static constexpr int inside_frames = 27; // then he is behind the door
    static constexpr int inside_depth = 3;
    static constexpr int back_frame = 2;
    static constexpr int doorway_x = -8, doorway_y = 16; // the doorway's place from his

    static void describe(Describe<DoorPelko> d);
    void create() override;
    void draw(Canvas& canvas) const override;
    StandIn standin() const override { return StandIn::door; }
    bool behind_the_door() const { return depth == inside_depth; }

    void on_stepinside() { depth = inside_depth; }
};

void register_transitions(Registry& registry);

} // namespace tulo
