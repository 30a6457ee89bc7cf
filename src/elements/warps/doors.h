#pragma once
// Doors, and the key with its keyhole. Tulo walks through a door by pressing up in
// front of it: the door opens, he steps into its dark doorway, it shuts behind him, and
// he comes out at another door of this room or in another room. A locked door takes a
// key, a hidden one shows only while a P-switch runs, a boarded one has to be blown
// open. A key carried into a keyhole is the secret way out of a level.

#include "core/entity/carry.h"
#include "player/transitions.h"

namespace tulo {

class Explosion;

// The plain door: a round-topped plank door in a stone frame, one cell wide and two
// tall, its origin half way down.
class Door : public Instance {
public:
    enum Timers { leadon = 0 };
    static constexpr Real open_speed = 0.15;
    static constexpr int through_frames = 55;      // from the press until he is elsewhere
    static constexpr int form_x = 8, form_y = -16; // where he walks in and comes out
    static constexpr int doorway_frames = 4;       // opening, it shows the doorway behind
    static constexpr int door_depth = 2;           // behind him, in front of him once inside
    static constexpr int barrier_frames = 2;       // after he comes out, as after a room start

    Handle traveller; // the door form walking through

    static void describe(Describe<Door> d);
    void create() override;
    void step() override;
    void animation_end() override;
    void draw(Canvas& canvas) const override;
    void on_leadon();

protected:
    virtual const char* look() const;
    virtual const char* doorway() const;
    // The door form that takes his place, where he walks in.
    virtual DoorPelko& walk_in(const PelkoFace& hero);
};

// Two cells wide and three tall, its leaves swinging apart; he walks in where he stands.
class BigDoor final : public Door {
public:
    static constexpr int form_lift = 4;
    static void describe(Describe<BigDoor> d) { Door::describe(d); }

protected:
    const char* look() const override;
    const char* doorway() const override;
    DoorPelko& walk_in(const PelkoFace& hero) override;
};

// A door of dusk-blue glass that is there only while a P-switch runs: the switch shows
// and hides it. Tulo walking through it vanishes with it if the switch ends meanwhile.
class DoorHidden final : public Door {
public:
    static void describe(Describe<DoorHidden> d);
    void create() override;
    void hide_with(DoorPelko& traveller) { traveller.visible = visible; }

protected:
    const char* look() const override;
};

// A door with a padlock: a key that touches it opens it, and it becomes a door.
class DoorLocked : public Instance {
public:
    static constexpr int lock_above = 4; // the padlock hangs this far above its origin

    static void describe(Describe<DoorLocked> d) { Instance::describe(d); }
    void create() override;
    void draw(Canvas& canvas) const override;
    virtual void unlock();

protected:
    virtual const char* look() const;
};

// A hidden door with a padlock: it shows only while a P-switch runs, and opens into a
// hidden door.
class DoorHiddenLocked final : public DoorLocked {
public:
    static void describe(Describe<DoorHiddenLocked> d) { DoorLocked::describe(d); }
    void create() override;
    void unlock() override;

protected:
    const char* look() const override;
};

// A door boarded up: it cannot be entered; a blast breaks the boards off.
class DoorBomb final : public Instance {
public:
    static void describe(Describe<DoorBomb> d);
    void create() override;
    void draw(Canvas& canvas) const override;
    void blasted(Explosion& blast);
};

// The gold key, a hold item: it opens the padlock it touches, and carried into a
// keyhole it ends the level by the secret way. Facing either way it fills one cell.
class Key final : public HoldParent {
public:
    static constexpr int cell = 16;

    static void describe(Describe<Key> d);
    void create() override;
    void draw(Canvas& canvas) const override;
    void open(DoorLocked& door);
};

enum class Iris { idle = 0, opening = 1, fading = 2, closing = 3 };

// The keyhole. Tulo brings a key to it in his hands: the clock stops, a ring of light
// opens out of it, he and the key fade into the light, the ring closes, and the level
// is left by its secret way.
class Keyhole final : public Instance {
public:
    enum Timers { leave = 0 };
    static constexpr Real grow = 0.02;
    static constexpr Real fade_step = 0.1;
    static constexpr int leave_frames = 120;
    static constexpr int key_priority = 1;
    static constexpr int centre_x = 8, centre_y = 16; // the ring's middle, from its origin
    static constexpr int keyhole_depth = -50;         // over what is about, under the score pop-ups

    int ready = 0; // an Iris
    Real scale = 0;
    Real fade = 1;
    // What it took in, drawn fading: the key and Tulo as they were.
    Real keyx, keyy;
    int keydirect = 1;
    Real herox, heroy;
    SpriteId herosprite;
    Real heroframe;
    int herodirect = 1;

    static void describe(Describe<Keyhole> d);
    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;
    void take(Key& key);
    void on_leave();
};

void register_doors(Registry& registry);

} // namespace tulo
