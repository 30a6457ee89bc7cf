// Feeds arbitrary text to the sprite loader as one sprite file, with the game's own
// palette, so that real sprite files get past their first grid row. Any ContentError
// is a correct answer; a crash, a hang or a leak is not.

#include "runtime/sprite.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

tulo::Palette palette;
fs::path dir;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    palette = tulo::load_palette((fs::path(TULO_CONTENT_DIR) / "palette.toml").string());
    dir = fs::temp_directory_path() / ("tulo-fuzz-sprite-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The loader refuses bigger files itself; no need to write them out.
    if (size > std::size_t(tulo::max_sprite_file_bytes) + 1) return 0;
    {
        std::ofstream out(dir / "input.toml", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    try {
        auto sprites = tulo::load_sprites(dir.string(), palette);
        for (const tulo::Sprite& s : sprites)
            if (s.frames.empty() && s.width != 0) __builtin_trap();
    } catch (const tulo::ContentError&) {
    }
    return 0;
}
