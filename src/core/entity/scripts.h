#pragma once
// Small routines that kinds of every family call.

#include "core/entity/hero.h"
#include "runtime/canvas.h"
#include "runtime/world.h"

#include <string>
#include <string_view>
#include <vector>

namespace tulo {

// The hero in control, or none: in a pipe, a door or death a stand-in takes his place.
PelkoFace* the_hero(World& world);
// -1 when there is no hero or he is left of `x`, else 1: the way to set off toward him.
int toward_hero(World& world, Real x);

// A kind of a family not written yet, found by its name when it is wanted: an invalid id
// until that family is in. `all_named` gives its instances, none while there is no kind.
KindId kind_named(const World& world, std::string_view name);
std::vector<Instance*> all_named(World& world, std::string_view name);

// Whether the instance lies wholly more than 16 px outside the view on some side.
bool outside_view(const Instance& inst);

// The number as whole-number text, right-aligned in `width` characters with leading
// zeros (7 in 3 is "007"); a longer number is written in full.
std::string string_add_zeros(long long number, int width);

// The text word-wrapped to at most `width` pixels a line in `font`, "#" breaking the
// lines; it keeps a blank after its last word.
std::string string_make_width(const World& world, const Font& font, std::string_view text,
                              int width);

// Turns the instance's direction toward `target` by at most `step` degrees, the short way.
void turn_towards_direction(Instance& inst, Real target, Real step);

// Whether the hero may pull something out of the ground this frame: the action key just
// pressed, empty hands, not ducking, on the ground, controls on.
bool canpull(World& world);
// Whether the hero may take a hold item: the action key down, empty hands, not ducking,
// on the ground or in the air, not in the shoe, controls on.
bool canhold(World& world);

// Leaves the current room: for the game-over room when no lives are left, else the map.
void return_(World& world);

// The pieces of the text between separators; with `skip_empty`, empty pieces are left out.
// A text ending in a separator gives no empty last piece.
std::vector<std::string> split(std::string_view text, std::string_view separator, bool skip_empty);

void register_scripts(Registry& registry);

} // namespace tulo
