// Fuzzes the room reader against the game's own content: any bytes as a room file give
// a room or a ContentError. The real kinds, themes, sprites and room order are there,
// so a room that is nearly right gets as far into its grid and place tables as a real
// one does.

#include "game/game.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::string path;
std::unique_ptr<tulo::Content> content;
// A room may read other rooms by path, which adds them to the content: they go again
// after each input, so that every input meets the same content.
std::size_t order_size = 0;
std::map<std::string, tulo::RoomId, std::less<>> room_names, room_paths;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    path = (std::filesystem::temp_directory_path() /
            ("tulo-fuzz-room-" + std::to_string(::getpid()) + ".toml"))
               .string();
    content = std::make_unique<tulo::Content>(*tulo::load_game_content(TULO_CONTENT_DIR));
    order_size = content->rooms.size();
    room_names = content->room_names;
    room_paths = content->room_paths;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    try {
        tulo::load_room(path, *content, int(order_size));
    } catch (const tulo::ContentError&) {
    }
    if (content->rooms.size() != order_size) {
        content->rooms.resize(order_size);
        content->room_names = room_names;
        content->room_paths = room_paths;
    }
    return 0;
}
