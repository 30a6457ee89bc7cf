#pragma once
// Item codes: one number for every collectable thing a block, the reserve box, a prize
// or the map's inventory can hold. The codes of the power-ups are the forms they give.
// An item's sprite doubles as its identity: a pick-up knows its form from its sprite,
// and a sprout or a prize shows what it holds by its sprite before it becomes the item.

#include "runtime/world.h"

#include <string_view>
#include <vector>

namespace tulo {

// An item code, as blocks, prizes and the item box hold it.
using ItemCode = int;

namespace item {
constexpr int coin = -1;
constexpr int nothing = 0;
constexpr int mushroom = 1;
constexpr int fireflower = 2;
constexpr int hammersuit = 3;
constexpr int leaf = 4;
constexpr int ferrupsuit = 5;
constexpr int frogsuit = 6;
constexpr int bombshroom = 7;
constexpr int iceflower = 8;
constexpr int ninjasuit = 11;
constexpr int green_egg = -10;
constexpr int red_egg = -11;
constexpr int oneup = -18;
constexpr int threeupmoon = -19;
constexpr int beanstalk = -28;
} // namespace item

// A code some item has, or the coin or nothing (an empty slot of a prize or the item box).
bool is_item_code(ItemCode code);
// The item's sprite for a code; none for a code no item has (the coin and nothing too).
SpriteId constant_get_sprite(const World& world, ItemCode code);
// The code of an item sprite; -1 for a sprite that is no item's.
ItemCode sprite_get_constant(const World& world, SpriteId sprite);
// Makes the item a sprite stands for at (x, y) and returns it. The leaf and the vine,
// which their makers bring out themselves, and a sprite that is no item's make nothing.
Instance* sprite_make_object(World& world, Real x, Real y, SpriteId sprite);

// The kind each item row makes, by name; none for the leaf and the vine.
std::vector<std::string_view> item_kinds();

void register_items(Registry& registry);

} // namespace tulo
