#include "poses.h"

namespace tulo {

namespace {

constexpr const char* pose_names[pose_count] = {
    "walk",  "jump", "run",  "runjump", "skid",  "climb", "swim", "swim2", "swim3", "hold",
    "carry", "duck", "goal", "warp",    "shoot", "slide", "kick", "ride",  "map",   "pull",
};
constexpr const char* table_name = "player poses";

SpriteId required(const Content& c, const std::string& name) {
    SpriteId s = c.sprite(name);
    if (!s) throw ContentError(c.root + "/sprites/player", 0, "the hero has no sprite " + name);
    return s;
}

} // namespace

bool has_pose(Form f, Pose p) {
    switch (p) {
    case Pose::swim2:
    case Pose::swim3:
        return free_swimmer(f);
    case Pose::shoot:
        return shoots(f);
    case Pose::duck:
        return traits(f).ducks;
    default:
        return true;
    }
}

namespace {

// The frog's one sprite for walking, running and skidding, and one for both jumps.
Pose drawn_as(Form f, Pose p) {
    if (f != Form::frogsuit) return p;
    if (p == Pose::run || p == Pose::skid) return Pose::walk;
    if (p == Pose::runjump) return Pose::jump;
    return p;
}

} // namespace

void derive_pose_table(Content& c) {
    PoseTable t;
    for (int f = 0; f < form_count; ++f)
        for (int p = 0; p < pose_count; ++p) {
            Form form = Form(f);
            Pose pose = Pose(p);
            if (!has_pose(form, pose)) continue;
            std::string name = std::string("pelko_") + form_name(form) + "_" +
                               pose_names[int(drawn_as(form, pose))];
            t.sprites[std::size_t(f * pose_count + p)] = required(c, name);
        }
    t.bigmask = required(c, "bigmask");
    t.smallmask = required(c, "smallmask");
    t.dead_big = required(c, "pelko_dead_big");
    t.dead_small = required(c, "pelko_dead_small");
    t.ninja_wallclimb = required(c, "pelko_ninja_wallclimb");
    t.penguin_shoot2 = required(c, "pelko_penguin_shoot2");
    t.penguin_swim = required(c, "pelko_penguin_swim");
    t.shell_ducking = required(c, "pelko_shell_ducking");
    t.inshell = required(c, "inshell");
    c.derive(table_name, t);
}

const PoseTable& poses(const World& w) {
    static const PoseTable none{}; // content read without the game's tables draws nothing
    const PoseTable* t = w.content().derived<PoseTable>(table_name);
    return t ? *t : none;
}

SpriteId pose_sprite(const World& w, Pose p) { return poses(w).at(current_form(w), p); }

} // namespace tulo
