#pragma once
// The hero's sprites: every pose exists once per form, and the pose functions give the
// sprite of a pose for the current form (the global `powerup`).

#include "forms.h"
#include "runtime/world.h"

#include <array>

namespace tulo {

enum class Pose {
    walk,
    jump,
    run,
    runjump,
    skid,
    climb,
    swim,
    swim2,
    swim3,
    hold,
    carry,
    duck,
    goal,
    warp,
    shoot,
    slide,
    kick,
    ride,
    map,
    pull,
};
constexpr int pose_count = 20;

// The table behind the pose functions, worked out once when content is read, with the
// few single sprites that belong to one form's move.
struct PoseTable {
    std::array<SpriteId, form_count * pose_count> sprites{};
    SpriteId bigmask, smallmask, dead_big, dead_small;
    SpriteId ninja_wallclimb; // the ninja on a wall, facing it
    SpriteId penguin_shoot2;  // the penguin's throw in the air
    SpriteId penguin_swim;    // the penguin's belly slide
    SpriteId shell_ducking;   // the shell form tucking into his shell, then spinning in it
    SpriteId inshell;
    SpriteId at(Form f, Pose p) const { return sprites[std::size_t(int(f) * pose_count + int(p))]; }
};

// Whether a form has a pose at all: only the free swimmers swim up and down, only the
// shooting forms throw, and the forms that never duck have no duck.
bool has_pose(Form f, Pose p);

// Fills the table from the sprites named pelko_<form>_<pose>; throws ContentError when
// one is missing. The frog is the one form that shares: his walk serves for running
// and skidding, and his jump for the running jump.
void derive_pose_table(Content& content);

SpriteId pose_sprite(const World& w, Pose p);
const PoseTable& poses(const World& w);

inline SpriteId pelkowalk(const World& w) { return pose_sprite(w, Pose::walk); }
inline SpriteId pelkojump(const World& w) { return pose_sprite(w, Pose::jump); }
inline SpriteId pelkorun(const World& w) { return pose_sprite(w, Pose::run); }
inline SpriteId pelkorunjump(const World& w) { return pose_sprite(w, Pose::runjump); }
inline SpriteId pelkoskid(const World& w) { return pose_sprite(w, Pose::skid); }
inline SpriteId pelkoclimb(const World& w) { return pose_sprite(w, Pose::climb); }
inline SpriteId pelkoswim(const World& w) { return pose_sprite(w, Pose::swim); }
inline SpriteId pelkoswim2(const World& w) { return pose_sprite(w, Pose::swim2); }
inline SpriteId pelkoswim3(const World& w) { return pose_sprite(w, Pose::swim3); }
inline SpriteId pelkohold(const World& w) { return pose_sprite(w, Pose::hold); }
inline SpriteId pelkocarry(const World& w) { return pose_sprite(w, Pose::carry); }
inline SpriteId pelkoduck(const World& w) { return pose_sprite(w, Pose::duck); }
inline SpriteId pelkogoal(const World& w) { return pose_sprite(w, Pose::goal); }
inline SpriteId pelkowarp(const World& w) { return pose_sprite(w, Pose::warp); }
inline SpriteId pelkoshoot(const World& w) { return pose_sprite(w, Pose::shoot); }
inline SpriteId pelkoslide(const World& w) { return pose_sprite(w, Pose::slide); }
inline SpriteId pelkokick(const World& w) { return pose_sprite(w, Pose::kick); }
inline SpriteId pelkoride(const World& w) { return pose_sprite(w, Pose::ride); }
inline SpriteId pelkomap(const World& w) { return pose_sprite(w, Pose::map); }
inline SpriteId pelkopull(const World& w) { return pose_sprite(w, Pose::pull); }

} // namespace tulo
