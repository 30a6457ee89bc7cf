#pragma once
// Pipes, and the markers that say where a way leads. A pipe is terrain the theme draws
// in front of Tulo passing through it; at its mouths sit the entrances, which take him
// in while he pushes into them. Inside, direction markers steer him, a room warp sends
// him to another room, an exit marker to another spot of this one, and a cannon shoots
// him out. A marker turns him where he runs into it, so a room lays it just past the
// bend: under the pipe he comes down, beside the pipe he turns into. Also the vine a vine item
// grows out of a block, and its way out of the top of the room. None of the markers is seen.

#include "core/entity/terrain.h"
#include "player/transitions.h"

namespace tulo {

// The copper pipes: solid, and drawn in front of Tulo passing through them. An upright
// pipe and one lying on its side are separate kinds, so the theme can tell a pipe two
// cells wide from one two cells tall.
class Pipe : public Solid {
public:
    static void describe(Describe<Pipe> d) { Solid::describe(d); }
};
class PipeSide : public Solid {
public:
    static void describe(Describe<PipeSide> d) { Solid::describe(d); }
};

// A marker: a cell that does nothing itself and is never seen.
class WarpMarker : public Instance {
public:
    static void describe(Describe<WarpMarker> d) { Instance::describe(d); }
    void create() override;
};

// Where a pipe's mouth takes Tulo in: the arrow that pushes him in, how he must touch
// the entrance, and where and which way the pipe form sets off.
struct PipeMouth {
    const char* kind;
    int key;
    int reach_x, reach_y; // he touches the entrance moved by this much toward him
    int cells_x, cells_y; // the entrance's size
    int start_x, start_y; // the pipe form's start, from the entrance
    Real heading;
};

// A pipe's mouth. Every frame Tulo holds the arrow that pushes into it, it takes him in.
class PipeEntrance : public WarpMarker {
public:
    int mouth = 0; // its row of the mouths, found from its kind

    static void describe(Describe<PipeEntrance> d) { WarpMarker::describe(d); }
    void create() override;
    void step() override;

    const PipeMouth& row() const;
};

// A way into another room, over the door, pipe or vine it serves. Unless `postchange`
// is -1 it also says how and where Tulo arrives there.
class WarpRoom : public WarpMarker {
public:
    // Tulo arrives this far right of postx: the middle of the pipe or the door he comes
    // out of, whose left edge postx is.
    static constexpr int pipe_through = 16, door_through = 8;

    RoomId myroom;       // the next room in the order unless the room says otherwise
    int postchange = -1; // a PostChange
    Real postx, posty;

    static void describe(Describe<WarpRoom> d);
    void create() override;
    // Sends Tulo on, to arrive `right_of` right of postx.
    void lead_on(int right_of);
    void pipe_reached(WarpPelko& traveller);
};

// A way to another spot of this room. The picture fades out and back in meanwhile.
class Postchange : public WarpMarker {
public:
    Real postx, posty;

    static void describe(Describe<Postchange> d);
    void pipe_reached(WarpPelko& traveller);
};

// Cannons at the ends of pipes: straight up, or up and on to the right.
class PipeCannon : public WarpMarker {
public:
    static void describe(Describe<PipeCannon> d);
    void loaded(WarpPelko& traveller) { traveller.load_cannon(Cannon::straight); }
};
class DiagonalCannon : public WarpMarker {
public:
    static void describe(Describe<DiagonalCannon> d);
    void loaded(WarpPelko& traveller) { traveller.load_cannon(Cannon::diagonal); }
};

// The tip of a vine growing up out of a block, a pace a frame, leaving a vine behind it
// at every cell. It passes the block it grew from, stops under the next ceiling, and
// above the top of the room leaves a way out when it grew under a room warp.
class Beanstalk : public Instance {
public:
    enum Timers { growtick = 0 };
    static constexpr Real sway = 0.15;
    static constexpr Real rise = -1;
    static constexpr int cell = 16;
    static constexpr int warp_probe = 8; // the warp it takes is under this point of it
    static constexpr int vine_depth = 5;

    RoomId myroom; // none, or the room warp's under its start

    static void describe(Describe<Beanstalk> d);
    void create() override;
    void step() override;
    void stop_under(Solid& ceiling);
    void on_growtick();
};

// One cell of vine: climbed, swaying a little.
class Vine : public Climb {
public:
    static constexpr Real sway = 0.05;
    static void describe(Describe<Vine> d) { Climb::describe(d); }
    void create() override;
};

// Above the top of the room, where a vine leads: Tulo climbing out of the room goes on.
class VineWarp : public WarpMarker {
public:
    static constexpr int out_of_room = 1; // his feet above this row

    RoomId myroom;

    static void describe(Describe<VineWarp> d);
    void climbed_out(PelkoFace& hero);
};

// Fades the picture out and back in, for a way to another spot of the same room.
void fade_within_room(World& world);

void register_warps(Registry& registry);

} // namespace tulo
