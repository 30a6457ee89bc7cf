// Fuzzes the room reader against the game's own content: any bytes as a room file give
// a room or a ContentError. The real kinds, themes, sprites and room order are there,
// so a room that is nearly right gets as far into its grid and place tables as a real
// one does.

#include "game/game.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("tulo-fuzz-room-" + std::to_string(::getpid()) + ".toml"))
                                        .string();
    static tulo::Content content = *tulo::load_game_content(TULO_CONTENT_DIR);
    // A room may read other rooms by path, which adds them to the content: they go again
    // after each input, so that every input meets the same content.
    static const auto rooms = content.rooms;
    static const auto room_names = content.room_names;
    static const auto room_paths = content.room_paths;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    try {
        tulo::load_room(path, content, int(rooms.size()));
    } catch (const tulo::ContentError&) {
    }
    if (content.rooms.size() != rooms.size()) {
        content.rooms = rooms;
        content.room_names = room_names;
        content.room_paths = room_paths;
    }
    return 0;
}
