#include "powerups.h"

#include "core/effects/effects.h"
#include "core/entity/items.h"
#include "core/entity/scripts.h"
#include "core/entity/terrain.h"
#include "core/level/score.h"
#include "core/state/globals.h"
#include "poses.h"
#include "reserve.h"
#include "runtime/world.h"

namespace tulo {

namespace {

constexpr const char* grown_sound = "powerup";
constexpr const char* suit_sound = "gotcha";
constexpr const char* kept_sound = "jwin";
constexpr const char* sprout_sound = "sprout";
constexpr const char* chest_sound = "chest";
constexpr const char* inventory_sound = "inventory";
constexpr const char* leaf_path = "leafpath";
// The ferrup suit's stone form: while it stands, the bad potion waits for Tulo.
constexpr const char* statue_kind = "statue";
constexpr KindName beanstalk_kind{"beanstalk"};

// The twelve suits: nothing of their own but the form their sprite names.
constexpr const char* suits[] = {
    "fireflower", "hammersuit", "ferrupsuit", "frogsuit",  "iceflower",   "superflower",
    "carrot",     "ninjasuit",  "beeshroom",  "blueshell", "penguinsuit", "boomerangflower",
};

bool is_leaf(const World& w, SpriteId sprite) {
    return sprite == constant_get_sprite(w, item::leaf);
}

} // namespace

// --- the parent ----------------------------------------------------------------------

void PowerupParent::describe(Describe<PowerupParent> d) {
    PhysicsParent::describe(d);
    d.touch<PelkoFace, &PowerupParent::taken_by>();
}

void PowerupParent::create() {
    sprite = world().content().sprite(info().name);
    framespeed = turning;
}

void PowerupParent::set_off() { hspeed = walk * toward_hero(world(), x); }

void PowerupParent::give(PelkoFace& hero, const char* second_sound) {
    World& w = world();
    w.make<Score>(x, y).award100();
    w.play(w.content().sound(grown_sound));
    w.play(w.content().sound(second_sound));
    hero.blink();
    w.remove(*this);
}

void PowerupParent::taken_by(PelkoFace& hero) {
    World& w = world();
    if (too_low_to_grow(w, hero)) return;
    take_form(globals(w), sprite_get_constant(w, sprite));
    give(hero, suit_sound);
}

// --- the items with rules of their own -----------------------------------------------

void Mushroom::create() {
    PowerupParent::create();
    set_off();
}

void Mushroom::taken_by(PelkoFace& hero) {
    World& w = world();
    if (too_low_to_grow(w, hero)) return;
    take_mushroom(globals(w));
    give(hero, kept_sound);
}

void OneUp::create() {
    PowerupParent::create();
    set_off();
}

void OneUp::taken_by(PelkoFace&) {
    world().make<Score>(x, y).award1up();
    world().remove(*this);
}

void Poison::create() {
    PowerupParent::create();
    set_off();
}

void Poison::taken_by(PelkoFace& hero) {
    hero.hurt();
    World& w = world();
    if (all_named(w, statue_kind).empty()) w.remove(*this);
}

void BombShroom::create() {
    PowerupParent::create();
    set_off();
}

void WallJumpShroom::create() {
    PowerupParent::create();
    set_off();
}

void WallJumpShroom::step() {
    Real before = hspeed;
    wallbounce();
    verticalstep();
    if (before != 0 && hspeed == -before) {
        vspeed = hop;
        y -= hop_lift;
    }
}

void PropellerShroom::create() {
    PowerupParent::create();
    vspeed = launch;
}

void PropellerShroom::step() {
    PhysicsParent::step();
    if (!standing()) gravity = drift_gravity;
    framespeed = spin_per_speed * vspeed;
}

void Leaf::describe(Describe<Leaf> d) {
    PowerupParent::describe(d);
    d.timer<&Leaf::on_drift>(drift, "drift");
}

void Leaf::create() {
    PowerupParent::create();
    vspeed = flutter;
    frame = swing_right;
    framespeed = 0;
    depth = in_the_block;
    arm(drift, flutter_frames);
}

void Leaf::on_drift() {
    vspeed = 0;
    depth = 0;
    path_start(world().content().path(leaf_path), swing_speed, PathEnd::go_on);
}

void Leaf::step() {
    if (box().top > world().room_height()) world().remove(*this);
}

void Leaf::end_step() {
    if (on_path()) frame = x > prevx ? swing_right : swing_left;
}

// --- the sprout ----------------------------------------------------------------------

void PowerupSprout::describe(Describe<PowerupSprout> d) {
    Instance::describe(d);
    d.field("bounce", &PowerupSprout::bounce);
    d.timer<&PowerupSprout::on_show>(show, "show");
    d.timer<&PowerupSprout::on_ripe>(ripe, "ripe");
}

void PowerupSprout::create() {
    World& w = world();
    framespeed = 0;
    depth = in_the_block;
    World::Query solid{w.kind_of<Solid>()};
    if (w.at_point(x + above_x, y + above_y, solid)) {
        bool left = w.at_point(x + left_x, y + side_y, solid) != nullptr;
        bool right = w.at_point(x + right_x, y + side_y, solid) != nullptr;
        if (left && right)
            vspeed = push;
        else if (left)
            hspeed = push;
        else if (right)
            hspeed = -push;
        else
            hspeed = push * toward_hero(w, x);
    } else {
        vspeed = -push;
    }
    arm(show, show_frames);
    arm(ripe, ripe_frames);
}

// By now the block has told it what it holds. The leaf flutters out by itself, and a
// vine grows up out of the block.
void PowerupSprout::on_show() {
    World& w = world();
    if (is_leaf(w, sprite)) {
        w.make<Leaf>(startx, starty);
        w.remove(*this);
        return;
    }
    w.play(w.content().sound(sprout_sound));
    if (sprite == constant_get_sprite(w, item::beanstalk)) {
        w.make(w.kind(beanstalk_kind), x, starty);
        w.remove(*this);
    }
}

void PowerupSprout::on_ripe() {
    World& w = world();
    Instance* item = sprite_make_object(w, x, y, sprite);
    if (item && bounce == 1) {
        item->y -= bounce_lift;
        item->vspeed = bounce_up;
    }
    w.remove(*this);
}

// --- the item out of the grass -------------------------------------------------------

void GrassPowerup::create() {
    framespeed = PowerupParent::turning;
    vspeed = toss;
}

void GrassPowerup::step() {
    if (vspeed > 0) {
        World& w = world();
        if (Instance* item = sprite_make_object(w, x, y, sprite)) {
            item->hspeed = hspeed;
            item->vspeed = vspeed;
        }
        w.remove(*this);
        return;
    }
    PhysicsParent::step();
    gravity = pull;
}

// --- the chest's prize ---------------------------------------------------------------

void GetPowerup::describe(Describe<GetPowerup> d) {
    Instance::describe(d);
    d.timer<&GetPowerup::on_stow>(stow, "stow");
}

void GetPowerup::create() {
    World& w = world();
    vspeed = rise;
    framespeed = PowerupParent::turning;
    w.play(w.content().sound(chest_sound));
    arm(stow, rise_frames);
}

void GetPowerup::step() {
    if (is_leaf(world(), sprite)) framespeed = 0;
}

void GetPowerup::on_stow() {
    World& w = world();
    Globals& g = globals(w);
    int code = sprite_get_constant(w, sprite);
    if (code == item::oneup || code == item::threeupmoon) {
        if (PelkoFace* hero = the_hero(w))
            sprite_make_object(w, hero->x + at_hero_x, hero->y + at_hero_y, sprite);
    } else if (code != item::coin) { // a sprite of no item fills no slot of the box
        if (g.inventory[0] < inventory_slots) ++g.inventory[0];
        g.inventory[std::size_t(g.inventory[0])] = code;
        w.make<InventoryPrev>(preview_x, preview_y);
    }
    g.clear = int(Clear::cleared);
    w.make<Smoke>(x + centre, y + centre);
    w.remove(*this);
}

void InventoryPrev::describe(Describe<InventoryPrev> d) {
    Instance::describe(d);
    d.field("ready", &InventoryPrev::ready)
        .field("inventory", &InventoryPrev::inventory)
        .field("boxselection", &InventoryPrev::boxselection);
}

void InventoryPrev::create() {
    World& w = world();
    w.play(w.content().sound(inventory_sound));
    ready = 1;
    inventory = 1;
    boxselection = globals(w).inventory[0];
}

std::vector<std::string_view> powerup_partners() { return {statue_kind}; }

void register_powerups(Registry& r) {
    r.add<PowerupParent, PhysicsParent>("powerupparent", Registry::parent_only);
    for (const char* suit : suits) r.add<Suit, PowerupParent>(suit);
    r.add<Mushroom, PowerupParent>("mushroom");
    r.add<OneUp, PowerupParent>("1up");
    r.add<Poison, PowerupParent>("poison");
    r.add<BombShroom, PowerupParent>("bombshroom");
    r.add<WallJumpShroom, PowerupParent>("walljumpshroom");
    r.add<PropellerShroom, PowerupParent>("propellershroom");
    r.add<Leaf, PowerupParent>("leaf");
    r.add<PowerupSprout, Instance>("powerupsprout");
    r.add<GrassPowerup, PhysicsParent>("grasspowerup");
    r.add<GetPowerup, Instance>("getpowerup");
    r.add<InventoryPrev, Instance>("inventoryprev");
    r.refer(beanstalk_kind);
    for (const char* s :
         {grown_sound, suit_sound, kept_sound, sprout_sound, chest_sound, inventory_sound})
        r.refer_sound(s);
}

} // namespace tulo
