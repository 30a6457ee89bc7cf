#pragma once
// The markers a room lays out routes with, and the rules by which movers read them.
// A marker does nothing and is never seen; every mover decides for itself what the
// markers it overlaps mean for it:
// - a circle starter under a mover when it is made sends it round a steady circle
//   (`circlepath`);
// - a drifting mover is nudged toward the heading of every direction marker it
//   overlaps, so between two opposite markers it swings for ever (`markerdrift`);
// - a mover under way at a set speed turns sharply on direction markers, takes the
//   speed of a speed marker and halts on a stop marker (`markersteer`).

#include "runtime/world.h"

namespace tulo {

class Marker : public Instance {
public:
    static void describe(Describe<Marker> d) { Instance::describe(d); }
    void create() override;
    void draw(Canvas&) const override {}
};

// Up, down, left or right: a heading, as degrees counterclockwise from right.
class DirectionMarker : public Marker {
public:
    static void describe(Describe<DirectionMarker> d) { Marker::describe(d); }
    explicit DirectionMarker(Real heading = 0) : heading_(heading) {}
    Real heading() const { return heading_; }

private:
    Real heading_;
};
class Up final : public DirectionMarker {
public:
    Up() : DirectionMarker(90) {}
    static void describe(Describe<Up> d) { DirectionMarker::describe(d); }
};
class Down final : public DirectionMarker {
public:
    Down() : DirectionMarker(270) {}
    static void describe(Describe<Down> d) { DirectionMarker::describe(d); }
};
class Left final : public DirectionMarker {
public:
    Left() : DirectionMarker(180) {}
    static void describe(Describe<Left> d) { DirectionMarker::describe(d); }
};
class Right final : public DirectionMarker {
public:
    Right() : DirectionMarker(0) {}
    static void describe(Describe<Right> d) { DirectionMarker::describe(d); }
};

class Stopmarker final : public Marker {
public:
    static void describe(Describe<Stopmarker> d) { Marker::describe(d); }
};

// The speed a steered mover or a flyer takes on it.
class Speedmarker : public Marker {
public:
    Real setspeed = 1;
    static void describe(Describe<Speedmarker> d);
};
// The same for the scrolling camera alone: no mover reads it.
class Scrollspeedmarker final : public Marker {
public:
    Real setspeed = 1;
    static void describe(Describe<Scrollspeedmarker> d);
};

// The diagonals, read only by the scrolling camera.
class Upright final : public Marker {
public:
    static void describe(Describe<Upright> d) { Marker::describe(d); }
};
class Upleft final : public Marker {
public:
    static void describe(Describe<Upleft> d) { Marker::describe(d); }
};
class Downleft final : public Marker {
public:
    static void describe(Describe<Downleft> d) { Marker::describe(d); }
};
class Downright final : public Marker {
public:
    static void describe(Describe<Downright> d) { Marker::describe(d); }
};

// A circle starter: which way round, and which way a mover made on it sets off. Going
// clockwise from rightward, or counter-clockwise from leftward, the circle's centre lies
// below the start; the other two starters put it above.
class CircleStarter : public Marker {
public:
    static void describe(Describe<CircleStarter> d) { Marker::describe(d); }
};
class Clockwise final : public CircleStarter {
public:
    static void describe(Describe<Clockwise> d) { CircleStarter::describe(d); }
};
class Cclockwise final : public CircleStarter {
public:
    static void describe(Describe<Cclockwise> d) { CircleStarter::describe(d); }
};
class Clockwiseb final : public CircleStarter {
public:
    static void describe(Describe<Clockwiseb> d) { CircleStarter::describe(d); }
};
class Cclockwiseb final : public CircleStarter {
public:
    static void describe(Describe<Cclockwiseb> d) { CircleStarter::describe(d); }
};

// --- the rules ------------------------------------------------------------------------

// A circling or drifting mover's `type`: which rule moves it. Any other value moves it
// by neither.
enum class Route { drift = 0, clockwise = 1, cclockwise = 2 };

constexpr Real circle_speed = 1;
// Degrees turned a frame: at speed 1 a circle of radius about 64 px, once round in
// 360 / 0.89625 frames.
constexpr Real circle_turn = 0.89625;
// What a direction marker adds to the velocity along its heading, every frame of overlap.
constexpr Real drift_push = 0.0324;

// Of several starters under a mover, the first in the order clockwise, cclockwise,
// clockwiseb, cclockwiseb decides; the winged block lets the last one decide.
enum class StarterPick { first, last };

// The circle start: on a starter, the mover sets off at `speed` on its circle and its
// `type` says which way round; elsewhere both are left as they are. True on a starter.
//
// Markers placed after a mover in the room take their shape only when their own create
// runs, so a mover placed in a room looks again when the room starts.
bool circle_start(Instance& mover, int& type, Real speed = circle_speed,
                  StarterPick pick = StarterPick::first);
// The second look, at room start, for a mover that found no starter when it was made:
// a `type` the room gave it stands.
bool circle_start_late(Instance& mover, int& type, Real speed = circle_speed,
                       StarterPick pick = StarterPick::first);
// One frame of circling (a `type` of 1 or 2; any other does nothing).
void circlepath(Instance& mover, int type);
// One frame's nudge by one overlapped marker.
void markerdrift(Instance& mover, const DirectionMarker& marker);
// The nudges of every direction marker meeting `area`, for a mover that reads the
// markers with only part of its body.
void markerdrift(Instance& mover, Rect area);
// A mover under way takes the marker's heading at its own speed, exactly along the axis.
// True when it turned.
bool markersteer(Instance& mover, const DirectionMarker& marker);
// A speed marker sets the speed in every state, so a mover resting on one sets off.
void markersteer(Instance& mover, const Speedmarker& marker);

// Whether the mover, as it stands, overlaps a marker of kind M.
template <class M>
bool over(const Instance& mover) {
    World& w = mover.world();
    return w.first_meeting(mover, mover.x, mover.y, {w.kind_of<M>()}) != nullptr;
}

void register_markers(Registry& registry);

} // namespace tulo
