// The one list of families. Each family registers its kinds in its own
// register_kinds(), and this list calls them in the order the folders stand, so a
// family can name its parents (and touch kinds) from the families before it.

#include "game.h"

#include "core/effects/effects.h"
#include "core/entity/carry.h"
#include "core/entity/enemy.h"
#include "core/entity/items.h"
#include "core/entity/map_walker.h"
#include "core/entity/markers.h"
#include "core/entity/physics.h"
#include "core/entity/scripts.h"
#include "core/entity/terrain.h"
#include "core/frame/persistent.h"
#include "core/frame/services.h"
#include "core/level/bganimator.h"
#include "core/level/levelmanager.h"
#include "core/level/scenery.h"
#include "core/level/score.h"
#include "core/state/globals.h"
#include "core/state/progress.h"
#include "core/ui/menus.h"
#include "elements/blocks/blocks.h"
#include "elements/blocks/bricks.h"
#include "elements/collectables/coins.h"
#include "elements/platforms/platforms.h"
#include "elements/springs/springs.h"
#include "elements/warps/warps.h"
#include "enemies/walkers/walkers.h"
#include "player/deadpelko.h"
#include "player/goal.h"
#include "player/pelko.h"
#include "player/shots.h"
#include "player/star.h"
#include "runtime/instance.h"
#include "worldmap/worldmap.h"

#include <filesystem>
#include <stdexcept>

namespace tulo {

void register_game_kinds(Registry& registry) {
    register_terrain(registry);
    register_markers(registry);
    register_scripts(registry);
    register_scenery(registry);
    register_bganimator(registry);
    register_physics(registry);
    register_map_walker_face(registry);
    register_items(registry);
    register_enemy_parent(registry);
    register_carry(registry);
    register_effects(registry);
    register_frame(registry);
    register_services(registry);
    register_progress(registry);
    register_score(registry);
    register_level(registry);
    register_ui(registry);
    register_player(registry);
    register_death(registry);
    register_goal(registry);
    register_star(registry);
    register_shots(registry);
    register_blocks(registry);
    register_bricks(registry);
    register_collectables(registry);
    register_platforms(registry);
    register_springs(registry);
    register_warps(registry);
    register_walkers(registry);
    register_worldmap(registry);
}

std::shared_ptr<const Registry> make_registry() {
    auto registry = std::make_shared<Registry>();
    register_game_kinds(*registry);
    registry->seal();
    return registry;
}

std::shared_ptr<const Content> load_game_content(const std::string& root,
                                                 const std::string& extra_room,
                                                 std::shared_ptr<const Registry> kinds,
                                                 ContentErrors* errors) {
    if (!kinds) kinds = make_registry();
    auto content = std::make_shared<Content>(*Content::load(root, std::move(kinds), errors));
    read_noting(errors, [&] { derive_pose_table(*content); });
    if (!extra_room.empty() && read_noting(errors, [&] { content->add_room_file(extra_room); }))
        check_placements(*content, errors);
    return content;
}

World new_game(std::shared_ptr<const Content> content, const GameStart& start) {
    // A room other than the first is tried by itself: the frame controller is made
    // ahead of it, and the start-up (title and all) is left out.
    bool direct = start.room != RoomId{0};
    auto state = std::make_unique<Globals>();
    // A room tried by itself counts as a level under way: no start card, unless asked.
    if (direct) state->trial_sets.push_back("pelkostart=1");
    state->trial_sets.insert(state->trial_sets.end(), start.sets.begin(), start.sets.end());
    state->direct_start = direct;
    std::string problem;
    if (Globals scratch = *state; !apply_trial_sets(scratch, &problem))
        throw std::invalid_argument("--set: " + problem);

    World world(std::move(content), start.seed);
    world.set_extension(std::move(state));
    world.set_touch_layout(start.touch);
    world.keys().set_pad_connected(start.pad_connected);
    for (const auto& [name, text] : start.files) world.files()[name] = text;
    world.start(start.room, [direct](World& w) {
        if (direct) w.make<Persistent>(0, 0);
    });
    return world;
}

RoomId room_named(const Content& content, const std::string& name_or_path) {
    namespace fs = std::filesystem;
    if (fs::exists(name_or_path) && fs::is_regular_file(name_or_path)) {
        auto it = content.room_paths.find(fs::weakly_canonical(name_or_path).string());
        if (it != content.room_paths.end()) return it->second;
    }
    return content.room(name_or_path);
}

} // namespace tulo
