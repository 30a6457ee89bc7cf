#include "doors.h"

#include "warps.h"

#include "core/effects/effects.h"
#include "core/entity/scripts.h"
#include "core/level/levelmanager.h"
#include "core/state/globals.h"
#include "player/pelko.h"
#include "runtime/canvas.h"

namespace tulo {

namespace {

constexpr const char* door_sprite = "door";
constexpr const char* doorway_sprite = "door_inside";
constexpr const char* big_door_sprite = "big_door";
constexpr const char* big_doorway_sprite = "big_door_opened";
constexpr const char* hidden_door_sprite = "door_hidden";
constexpr const char* lock_sprite = "door_lock";
constexpr const char* boards_sprite = "door_boards";
constexpr const char* key_sprite = "key";
constexpr const char* keyhole_sprite = "keyhole";
constexpr const char* iris_sprite = "keyhole_animation";
constexpr const char* door_sound = "door";
constexpr const char* unlock_sound = "chest";
constexpr const char* break_sound = "break";
constexpr const char* key_sound = "key";
// The boards fly off up and to both sides.
constexpr int board_flings[] = {45, 60, 120, 135};

} // namespace

// --- the doors ----------------------------------------------------------------------------

void Door::describe(Describe<Door> d) {
    Instance::describe(d);
    d.field("traveller", &Door::traveller);
    d.timer<&Door::on_leadon>(leadon, "leadon");
}

const char* Door::look() const { return door_sprite; }
const char* Door::doorway() const { return doorway_sprite; }
const char* BigDoor::look() const { return big_door_sprite; }
const char* BigDoor::doorway() const { return big_doorway_sprite; }
const char* DoorHidden::look() const { return hidden_door_sprite; }

void Door::create() {
    sprite = world().content().sprite(look());
    framespeed = 0;
    depth = door_depth;
}

// Up pressed in front of it, on his feet: he goes in.
void Door::step() {
    World& w = world();
    if (!visible || !w.keys().pressed(key::up)) return;
    PelkoFace* hero = the_hero(w);
    if (!hero || hero->state == int(HeroState::airborne) || !w.overlaps(*this, x, y, *hero)) return;
    w.keys().clear(key::up);
    w.play(w.content().sound(door_sound));
    frame = 0;
    framespeed = open_speed;
    traveller = walk_in(*hero).id;
    w.remove(*hero);
    arm(leadon, through_frames);
}

DoorPelko& Door::walk_in(const PelkoFace&) {
    return world().make<DoorPelko>(x + form_x, y + form_y);
}

DoorPelko& BigDoor::walk_in(const PelkoFace& hero) {
    return world().make<DoorPelko>(hero.x, hero.y - form_lift);
}

// Open and shut again, it stands still.
void Door::animation_end() {
    frame = 0;
    framespeed = 0;
}

void Door::draw(Canvas& canvas) const {
    if (frame < doorway_frames) canvas.sprite(world().content().sprite(doorway()), 0, x, y);
    draw_self(canvas);
}

// Through a room warp's door into its room; otherwise out of the door the exit marker
// over this one names, or out of this one again.
void Door::on_leadon() {
    World& w = world();
    if (auto* warp =
            static_cast<WarpRoom*>(w.first_meeting(*this, x, y, {w.kind_of<WarpRoom>()}))) {
        warp->lead_on(WarpRoom::door_through);
        return;
    }
    Real out_x = x + form_x, out_y = y + form_y;
    if (auto* spot =
            static_cast<Postchange*>(w.first_meeting(*this, x, y, {w.kind_of<Postchange>()}))) {
        out_x = spot->postx + WarpRoom::door_through;
        out_y = spot->posty;
    }
    Pelko& hero = w.make<Pelko>(out_x, out_y);
    if (auto* form = w.find_as<DoorPelko>(traveller)) {
        hero.holding = form->holding;
        w.remove(*form);
    }
    traveller = noinstance;
    if (LevelManager* m = level_manager(w)) {
        m->barrier = 1;
        m->arm(LevelManager::barrierend, barrier_frames);
    }
    fade_within_room(w);
}

void DoorHidden::describe(Describe<DoorHidden> d) {
    Door::describe(d);
    d.touch<DoorPelko, &DoorHidden::hide_with>();
}

void DoorHidden::create() {
    Door::create();
    visible = false;
}

// --- locked and boarded --------------------------------------------------------------------

const char* DoorLocked::look() const { return door_sprite; }
const char* DoorHiddenLocked::look() const { return hidden_door_sprite; }

void DoorLocked::create() {
    sprite = world().content().sprite(look());
    framespeed = 0;
    depth = Door::door_depth;
}

void DoorLocked::draw(Canvas& canvas) const {
    draw_self(canvas);
    canvas.sprite(world().content().sprite(lock_sprite), 0, x, y - lock_above);
}

void DoorLocked::unlock() {
    World& w = world();
    w.make<Door>(x, y);
    w.play(w.content().sound(unlock_sound));
    w.make<Smoke>(x, y);
    w.remove(*this);
}

void DoorHiddenLocked::create() {
    DoorLocked::create();
    visible = false;
}

// Unlocked while the switch runs, it is a hidden door still.
void DoorHiddenLocked::unlock() {
    World& w = world();
    w.make<DoorHidden>(x, y).visible = true;
    w.play(w.content().sound(unlock_sound));
    w.make<Smoke>(x, y);
    w.remove(*this);
}

void DoorBomb::describe(Describe<DoorBomb> d) {
    Instance::describe(d);
    d.touch<Explosion, &DoorBomb::blasted>();
}

void DoorBomb::create() {
    sprite = world().content().sprite(door_sprite);
    framespeed = 0;
    depth = Door::door_depth;
}

void DoorBomb::draw(Canvas& canvas) const {
    draw_self(canvas);
    canvas.sprite(world().content().sprite(boards_sprite), 0, x, y);
}

// Only a bomb's own blast breaks the boards.
void DoorBomb::blasted(Explosion& blast) {
    World& w = world();
    if (blast.kind != w.kind_of<Explosion>()) return;
    w.play(w.content().sound(break_sound));
    for (int direction : board_flings) w.make<Shard>(x, y).set_direction(direction);
    w.make<Door>(x, y);
    w.remove(*this);
}

// --- the key and the keyhole ---------------------------------------------------------------

void Key::describe(Describe<Key> d) {
    HoldParent::describe(d);
    d.touch<DoorLocked, &Key::open>();
}

void Key::create() {
    HoldParent::create();
    sprite = world().content().sprite(key_sprite);
}

void Key::draw(Canvas& canvas) const {
    canvas.sprite(sprite, frame, rnd(x) + cell / 2 - cell / 2 * direct, y, direct, yscale, angle,
                  blend, alpha);
}

void Key::open(DoorLocked& door) {
    if (!door.visible) return;
    door.unlock();
    world().remove(*this);
}

void Keyhole::describe(Describe<Keyhole> d) {
    Instance::describe(d);
    d.field("ready", &Keyhole::ready)
        .field("scale", &Keyhole::scale)
        .field("fade", &Keyhole::fade)
        .field("keyx", &Keyhole::keyx)
        .field("keyy", &Keyhole::keyy)
        .field("keydirect", &Keyhole::keydirect)
        .field("herox", &Keyhole::herox)
        .field("heroy", &Keyhole::heroy)
        .field("herosprite", &Keyhole::herosprite)
        .field("heroframe", &Keyhole::heroframe)
        .field("herodirect", &Keyhole::herodirect);
    d.timer<&Keyhole::on_leave>(leave, "leave");
    d.touch<Key, &Keyhole::take>();
}

void Keyhole::create() {
    sprite = world().content().sprite(keyhole_sprite);
    framespeed = 0;
    depth = keyhole_depth;
}

// A key in his hands, with him there: the secret way out.
void Keyhole::take(Key& key) {
    World& w = world();
    PelkoFace* hero = the_hero(w);
    if (ready != int(Iris::idle) || key.held != int(Held::inhands) || !hero) return;
    ready = int(Iris::opening);
    if (LevelManager* m = level_manager(w)) {
        m->silence();
        m->stop_clock();
    }
    w.play(w.content().sound(key_sound), false, key_priority);
    globals(w).clear = int(Clear::secretexit);
    keyx = rnd(key.x);
    keyy = rnd(key.y);
    keydirect = key.direct;
    herox = rnd(hero->x);
    heroy = rnd(hero->y);
    herosprite = hero->sprite;
    heroframe = hero->frame;
    herodirect = hero->direct;
    w.remove(key);
    w.remove(*hero);
    arm(leave, leave_frames);
}

void Keyhole::step() {
    switch (Iris(ready)) {
    case Iris::idle:
        break;
    case Iris::opening:
        scale += grow;
        if (scale >= 1) ready = int(Iris::fading);
        break;
    case Iris::fading:
        fade -= fade_step;
        if (fade <= 0) ready = int(Iris::closing);
        break;
    case Iris::closing:
        if (scale > 0) scale -= grow;
        break;
    }
}

void Keyhole::draw(Canvas& canvas) const {
    const Content& c = world().content();
    if (ready < int(Iris::fading)) draw_self(canvas);
    if (ready == int(Iris::idle)) return;
    if (scale > 0)
        canvas.sprite(c.sprite(iris_sprite), 0, x + centre_x, y + centre_y, scale, scale);
    if (ready == int(Iris::closing)) return;
    canvas.sprite(c.sprite(key_sprite), 0, keyx + Key::cell / 2 - Key::cell / 2 * keydirect, keyy,
                  keydirect, 1, 0, white, fade);
    canvas.sprite(herosprite, heroframe, herox, heroy, herodirect, 1, 0, white, fade);
}

void Keyhole::on_leave() {
    World& w = world();
    w.stop_all();
    return_(w);
}

void register_doors(Registry& r) {
    r.add<Door, Instance>("door");
    r.add<BigDoor, Door>("big_door");
    r.add<DoorHidden, Door>("door_hidden");
    r.add<DoorLocked, Instance>("door_locked");
    r.add<DoorHiddenLocked, DoorLocked>("door_hidden_locked");
    r.add<DoorBomb, Instance>("door_bomb");
    r.add<Key, HoldParent>("key");
    r.add<Keyhole, Instance>("keyhole");
    for (const char* s :
         {door_sprite, doorway_sprite, big_door_sprite, big_doorway_sprite, hidden_door_sprite,
          lock_sprite, boards_sprite, key_sprite, keyhole_sprite, iris_sprite})
        r.refer_sprite(s);
    for (const char* s : {door_sound, unlock_sound, break_sound, key_sound}) r.refer_sound(s);
}

} // namespace tulo
