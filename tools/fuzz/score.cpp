// Feeds arbitrary text to the score reader, as an effect and as a tune: it must either
// load or throw ContentError, never crash or hang. What loads is placed in full (its
// length comes from that) but made only for its first seconds, which must not clip:
// a tune may run for minutes, and making all of it for every input would leave the
// fuzzer no time to look at anything else.

#include "runtime/sound.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t max_input = 16384; // a hand-written score is far smaller
constexpr int opening_frames = 2 * tulo::frames_per_second;

std::filesystem::path file;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto dir =
        std::filesystem::temp_directory_path() / ("tulo-fuzz-score-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    file = dir / "fuzz.score";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > max_input) return 0;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    for (bool music : {false, true}) {
        try {
            tulo::Sound sound = tulo::load_sound(file.string(), music, tulo::Render::when_played);
            std::vector<float> opening = tulo::rendered_opening(sound, opening_frames);
            std::int64_t expected = std::min<std::int64_t>(
                sound.length, std::int64_t(opening_frames) * tulo::samples_per_frame);
            if (std::int64_t(opening.size()) != expected) __builtin_trap();
            if (sound.loop_start < 0 || sound.loop_start > sound.length) __builtin_trap();
            for (float v : opening)
                if (!(v > -1 && v < 1)) __builtin_trap(); // made sounds never clip
        } catch (const tulo::ContentError&) {
        }
    }
    return 0;
}
