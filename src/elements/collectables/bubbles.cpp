// The drifting bubbles, with a coin or an item inside.

#include "coins.h"

#include "core/effects/effects.h"
#include "core/entity/items.h"
#include "core/entity/scripts.h"
#include "core/entity/terrain.h"
#include "core/level/levelmanager.h"
#include "runtime/canvas.h"

#include <algorithm>
#include <array>

namespace tulo {

namespace {

constexpr const char* coin_bubble_sprite = "bubble_coin";
constexpr const char* item_bubble_sprite = "bubble_item";
constexpr const char* pop_sound = "pop";

// Items that keep one picture inside a bubble: the key, the springs, the E-switch and
// the eggs. The rest turn with it.
constexpr std::array<int, 8> still_items{-22, -23, -24, -26, -10, -11, -12, -13};

} // namespace

void BubbleCoin::describe(Describe<BubbleCoin> d) {
    Instance::describe(d);
    d.timer<&BubbleCoin::on_reaim>(reaim, "reaim");
    d.touch<PelkoFace, &BubbleCoin::meet_hero>();
    d.touch<SolidTop, &BubbleCoin::meet_floor>();
    d.touch<SlopeParent, &BubbleCoin::meet_slope>();
    d.touch<Explosion, &BubbleCoin::meet_blast>();
}

void BubbleCoin::create() {
    sprite = world().content().sprite(coin_bubble_sprite);
    framespeed = wobble;
    arm(reaim, reaim_frames);
}

// Out of sight it waits; in sight and still, it sets off toward the hero as he is now,
// and keeps that line.
void BubbleCoin::step() {
    if (tulo::outside_view(*this)) {
        set_speed(0);
        return;
    }
    if (speed() != 0) return;
    World& w = world();
    const Instance* target = the_hero(w);
    if (!target) target = level_manager(w);
    if (!target) return;
    motion_set(point_direction(x, y, target->x, target->y), drift);
}

// A wall bursts it; a one-way floor only when it comes down onto its top.
void BubbleCoin::meet_floor(SolidTop& floor) {
    if (floor.is<Solid>() || (vspeed > 0 && y < floor.y - floor_reach)) pop();
}

void BubbleCoin::meet_slope(SlopeParent&) {
    if (vspeed > slope_rise) pop();
}

void BubbleCoin::pop() {
    World& w = world();
    w.play(w.content().sound(pop_sound));
    coin_in_step(w, x + inside, y + inside);
    w.remove(*this);
}

void BubbleItem::describe(Describe<BubbleItem> d) {
    BubbleCoin::describe(d);
    d.field("item", &BubbleItem::item).field("itemsprite", &BubbleItem::itemsprite);
}

void BubbleItem::create() {
    BubbleCoin::create();
    sprite = world().content().sprite(item_bubble_sprite);
}

void BubbleItem::room_start() {
    if (item != -1) itemsprite = constant_get_sprite(world(), item);
}

bool BubbleItem::still_item() const {
    return std::find(still_items.begin(), still_items.end(), item) != still_items.end();
}

// The item inside, then the bubble over it.
void BubbleItem::draw(Canvas& canvas) const {
    if (item != -1 && itemsprite.valid())
        canvas.sprite(itemsprite, still_item() ? Real(0) : frame, x + inside, y + inside);
    draw_self(canvas);
}

void BubbleItem::pop() {
    World& w = world();
    w.play(w.content().sound(pop_sound));
    if (item != -1) sprite_make_object(w, x + inside, y + inside, itemsprite);
    w.remove(*this);
}

void register_bubbles(Registry& r) {
    r.add<BubbleCoin, Instance>("bubble_coin");
    r.add<BubbleItem, BubbleCoin>("bubble_item");
    for (const char* s : {coin_bubble_sprite, item_bubble_sprite}) r.refer_sprite(s);
    r.refer_sound(pop_sound);
}

} // namespace tulo
