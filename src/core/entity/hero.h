#pragma once
// The hero's public face: the fields every enemy and element reads, and the
// operations they invoke. The hero itself (`pelko`) lives with the player family and
// derives from this, so kinds below the player can act on it without including it.

#include "runtime/instance.h"

namespace tulo {

enum class HeroState { standing = 0, moving = 1, airborne = 2, climbing = 3, onwall = 4 };
enum class Hands { emptyhanded = 0, overhead = 1, infront = 2, riding = 3 };
enum class Vulnerability { starpower = -1, vulnerable = 0, mercy = 1 };
// `jumpnow`: the jump key since the last jump. Springs read it.
enum class JumpKey { jumpready = 0, jumpheld = 1, jumpreleased = 2 };

class PelkoFace : public Instance {
public:
    // The timer a thrown item arms: his hands are free again when it fires.
    enum FaceTimers { handsfree = 0 };

    int state = 0;      // a HeroState
    int holding = 0;    // a Hands
    int invincible = 0; // a Vulnerability
    int stompstyle = 0; // 0 plain stomp, 1 shoe stomp
    int isswim = 0;
    int isduck = 0;
    int disablecontrols = 0;
    int hitpoint = 0; // the stomp chain
    int direct = 1;   // facing: 1 right, -1 left
    int jumpnow = 0;  // a JumpKey
    int netsmack = 0; // 1 for 2 frames after a strike on a fence net

    static void describe(Describe<PelkoFace> d);

    bool on_floor() const { return state < int(HeroState::airborne); }

    // Harm that is not instant death: costs the mount, a form, or the life.
    virtual void hurt() {}
    // Thrown up by a stomp, a spring, a note block.
    virtual void bounce() {}
    // The mercy time after a hit or a pick-up.
    virtual void blink() {}
    // The kick pose, for 10 frames.
    virtual void kickpose() {}
    // Instant death where he stands (the clock ran out): the death form takes his place.
    virtual void die() {}
};

// Who stands in for the hero while he travels: out of a pipe, through a door, off a
// warp note block, jumping up from below. Listed in the order a carried or held item
// looks for them when the hero himself is not there.
enum class StandIn { pipe = 0, door = 1, noteblock = 2, jumpup = 3 };

// The face of the hero's stand-ins that carried and held items act on: the item rides
// along, and the pipe and door forms draw it themselves.
class StandInFace : public Instance {
public:
    int holding = 0; // a Hands: what travels along with him
    SpriteId myitem; // the look of that item, for the forms that draw it
    int direct = 1;  // facing: 1 right, -1 left

    static void describe(Describe<StandInFace> d);

    // Which stand-in this is; each form answers for itself.
    virtual StandIn standin() const { return StandIn::pipe; }
};

} // namespace tulo
