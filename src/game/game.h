#pragma once
// Putting a game together: every family's kinds, the content, and a new game value.
// The game itself (build/tulo) and the workbench (build/tulo-dev) start here.

#include "runtime/world.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tulo {

// Every family's kinds, registered in the one list of families, and sealed.
std::shared_ptr<const Registry> make_registry();
// The same kinds into a registry not sealed yet (tests add kinds of their own).
void register_game_kinds(Registry& registry);

// The content under `root` (normally the project's content/ folder), with every kind.
// `extra_room`, when given, is a room file read by path after the room order. Throws
// ContentError at the first mistake, or with `errors` notes every mistake there (see
// Content::load).
std::shared_ptr<const Content> load_game_content(const std::string& root,
                                                 const std::string& extra_room = {},
                                                 std::shared_ptr<const Registry> kinds = {},
                                                 ContentErrors* errors = nullptr);

struct GameStart {
    RoomId room; // where the game starts
    std::uint64_t seed = 1;
    std::map<std::string, std::string> files; // the save folder's files, as text
    // Globals to set after the new-game reset, before the room is built ("name=value").
    std::vector<std::string> sets;
    bool touch = false;         // the phone layout: on-screen controls drawn and fed by touches
    bool pad_connected = false; // gamepad 0 is there at start
};

// A new game value with the game's own state in place, its first room built.
World new_game(std::shared_ptr<const Content> content, const GameStart& start);

// The room named (by its name in the room order, or a path to a room file already read).
RoomId room_named(const Content& content, const std::string& name_or_path);

} // namespace tulo
