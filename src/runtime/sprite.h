#pragma once
// Sprites as the game uses them: frames of pixels with an origin, a box and an
// optional precise mask. They are read from palette-letter grids under content/sprites.

#include "error.h"
#include "ids.h"
#include "image.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tulo {

// Inclusive pixel edges.
struct Rect {
    int left = 0, top = 0, right = -1, bottom = -1;
    constexpr bool empty() const { return right < left || bottom < top; }
    constexpr bool meets(const Rect& o) const {
        return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
    constexpr bool contains(int x, int y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct Sprite {
    std::string name;
    std::string file; // where it was defined, for messages
    int line = 0;
    int width = 0, height = 0;
    int xorigin = 0, yorigin = 0;
    Rect box;             // collision box in sprite pixels
    bool precise = false; // collisions test pixels, not only the box
    std::vector<Image> frames;
    // Per frame, one byte a pixel: 1 where the frame is solid for precise collisions.
    std::vector<std::vector<std::uint8_t>> masks;
    // Per frame, the first and last opaque column (for proportional fonts); -1 when empty.
    std::vector<std::pair<int, int>> columns;

    int frame_count() const { return int(frames.size()); }
};

// The palette: named letters for each colour, read from content/palette.toml.
struct Palette {
    std::map<char, Pixel> colours;
    // Each ramp's letters, dark to light, so ramp swaps can map letter to letter.
    std::map<std::string, std::string> ramps;
    // The letter of the automatic outline.
    char ink = 'K';
};

// Limits that keep a broken or hostile sprite file from exhausting memory.
constexpr int max_sprite_side = 1024;
constexpr long long max_sprite_file_bytes = 256 * 1024;

// True when `name` matches `pattern`, where '*' matches any run of characters.
bool name_matches(std::string_view pattern, std::string_view name);

Palette load_palette(const std::string& path);

// Reads every sprite file under `folder` (recursively, sorted by path), in order.
// Throws ContentError for any mistake; with `errors`, notes each there and goes on: a
// file with a mistake gives no sprites, and a sprite that cannot be made is left out.
std::vector<Sprite> load_sprites(const std::string& folder, const Palette& palette,
                                 ContentErrors* errors = nullptr);
// The sprite files under `folder`, in the order load_sprites reads them.
std::vector<std::string> sprite_files(const std::string& folder);
// Reads these sprite files, in this order, as one set (a sprite may build on another's
// grids in any of them).
std::vector<Sprite> load_sprite_files(const std::vector<std::string>& paths, const Palette& palette,
                                      ContentErrors* errors = nullptr);

} // namespace tulo
