// Reads the sprite files. Each file is parsed into definitions first; then every
// definition is composed in palette letters (parts, flips, swaps, shapes), and only
// at the end turned into pixels, outlined, and given its box, masks and columns.
// The format is described in docs/sprites.md.

#include "sprite.h"
#include "toml_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

namespace tulo {

// Walks both strings once, going back only to the last star seen. With "a*c" and "abcc", the star
// first takes "b" and the "c" after it matches; one letter of the name is then left over, so the
// star is widened to "bc" and the last "c" matches. An empty pattern matches only an empty name.
bool name_matches(std::string_view pattern, std::string_view name) {
    // Greedy matching with one remembered star: linear in practice.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        // The star is tested before the plain letter, so a '*' that stands in the name itself
        // cannot use up the pattern's star as an ordinary match.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            // A mismatch after a star gives the star one more letter and tries the rest of the
            // pattern again from there. Earlier stars need no second try, because widening the
            // last one covers the same cases.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so the match holds only if nothing but stars was left in the
    // pattern.
    return p == pattern.size();
}

namespace {

// Stands for a see-through pixel. check_letter accepts it without a palette entry, assemble lets
// lower parts show through it, and finish gives it no colour and no mask bit.
constexpr char clear_letter = '.';
// Checked in build as width x height x frames, before the padded copies are made. At the largest
// side, 1024 x 1024, a sprite can have 16 frames.
constexpr long long max_sprite_pixels = 1 << 24; // all frames of one sprite together
constexpr int max_frames = 4096;
// Bounds the tone key, which counts from 0 to 3. A ramp with fewer letters still works, since the
// tone is cut to the ramp's last letter when it is drawn.
constexpr int tones_per_ramp = 4;
// Drawing a polygon tests every edge for every pixel, so the number of points multiplies the cost
// of the shape.
constexpr std::size_t max_polygon_points = 64;
// Pixels composed in one load, all parts counted: nested parts could otherwise
// multiply without bound.
constexpr long long max_composed_pixels = 1LL << 26;

// Light falls from the upper left and a little from the front.
constexpr double light_x = -0.45, light_y = -0.55, light_z = 0.70;
// How lit a face turned to the viewer is: the second-lightest tone.
constexpr double flat_face = 0.75;

// A picture in palette letters, before it becomes pixels.
struct Letters {
    // px holds w * h letters row by row. The default is a 0 x 0 picture, which assemble takes as
    // an empty slot.
    int w = 0, h = 0;
    std::vector<char> px;
    Letters() = default;
    Letters(int width, int height)
        : w(width), h(height), px(std::size_t(width) * height, clear_letter) {}
    // There is no bounds check: callers keep x within 0..w-1 and y within 0..h-1.
    char& at(int x, int y) { return px[std::size_t(y) * w + x]; }
    char at(int x, int y) const { return px[std::size_t(y) * w + x]; }
};

// The place a definition came from, carried along with it so that a mistake found late, during
// composition, can still name a file and line.
struct Where {
    std::string file;
    int line = 0;
};

// Marked noreturn because callers go on to use the value they have just checked, such as an
// optional or a table pointer, with no branch after the call.
[[noreturn]] void fail(const Where& where, const std::string& what) {
    throw ContentError(where.file, where.line, what);
}

using Swap = std::map<char, char>;

// A recolouring and a mirroring that apply carries out together. On a part it works within the
// part's own rectangle; on a frame it works on the frame already padded to the sprite's size.
struct Transform {
    bool flipx = false, flipy = false;
    Swap swap;
};

enum class Source { sprite, grid, pixels, ellipse, rect, polygon };

// One thing to draw in a frame. The source decides which of the other fields matter: name and
// frame for a sprite, pixels for a grid written in place, numbers or points with ramp, tone and
// letter for a shape.
struct Part {
    Where where;
    Source source = Source::pixels;
    std::string name; // sprite or grid
    int frame = 0;
    Letters pixels;
    std::vector<double> numbers;                   // ellipse and rect
    std::vector<std::pair<double, double>> points; // polygon
    std::string ramp;
    // When several are given, draw_shape prefers the letter, then the tone, and only then the
    // computed light.
    int tone = -1;   // a flat tone of the ramp, -1 shaded
    char letter = 0; // a flat letter instead of a ramp
    double rim = 0;  // polygons: 0 shades each face whole, else only this deep
    // The list is never empty, since part_letters takes the frame's index modulo its size. With
    // two offsets, frames 0 and 2 use the first and frames 1 and 3 the second.
    std::vector<std::pair<int, int>> at{{0, 0}}; // one offset, or one a frame in turn
    Transform transform;
};

// The parts are drawn from first to last, later ones over earlier ones; the transform is applied
// once they are put together.
struct FrameDef {
    Where where;
    std::vector<Part> parts;
    Transform transform;
};

// A rule that makes new sprites out of those whose names match `from`. The one star in `from`
// catches a run of letters, which takes the place of the star in `to`; swap and replace then
// change how the base is composed.
struct Variant {
    Where where;
    std::string from, to;
    Swap swap;
    std::map<std::string, std::string> replace;
    // What the star matched in the sprites the variant leaves out (drawn by hand instead).
    std::vector<std::string> except;
};

// A sprite as read, before anything is drawn. One made by a variant holds only its place, its
// name, base and variant; its origin, box, precise flag and outline are taken from the base in
// finish.
struct Def {
    Where where;
    std::string name;
    // Optional only because a variant's sprite has none of its own. read_sprite refuses a written
    // sprite without it, so finish can dereference the base's origin unchecked.
    std::optional<std::pair<int, int>> origin;
    std::optional<Rect> box;
    std::optional<std::pair<int, int>> size;
    bool precise = false;
    bool outline = false;
    std::vector<FrameDef> frames;
    // frames_from: one frame for each frame of a sprite (or each grid), with `parts` over it.
    bool repeated = false;
    // Its name is set when one sprite is repeated and stays empty when repeat_grids is used. Only
    // its first offset is read, and it applies to every frame.
    Part repeat_source;
    std::vector<std::string> repeat_grids;
    std::vector<Part> repeat_parts;
    // Set for a sprite made by a variant from another.
    int base = -1;
    // Points to an object owned by Book::variants, so the book must outlive every use of the
    // definition.
    const Variant* variant = nullptr;
};

struct Grid {
    Where where;
    Letters letters;
};

// Everything read from every file, before composition.
struct Book {
    // Held by reference: the palette has to live as long as the book and the Composer that reads
    // it through the book.
    const Palette& palette;
    std::vector<Def> defs;
    // Gives positions in defs, so it has to be built again whenever definitions are moved or
    // dropped, as expand_variants does.
    std::map<std::string, int> by_name;
    std::map<std::string, Grid> grids;
    // Each variant is allocated on its own because definitions, and the list of pending variants,
    // keep plain pointers to it while this vector grows.
    std::vector<std::unique_ptr<Variant>> variants;
};

// One file being read: its name and its lines, so rows of multi-line strings can be
// given their own line numbers.
struct File {
    std::string name;
    std::vector<std::string> lines;
    const Palette& palette;

    Where at(const toml::node& node) const { return {name, int(node.source().begin.line)}; }
    Where at(const toml::key& key) const { return {name, int(key.source().begin.line)}; }
};

// Drops spaces, tabs and carriage returns at both ends, so indented rows and files with CRLF line
// ends give the same grid. Text of nothing but these becomes an empty string.
std::string trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// The rows of a string value with the file line of each.
std::vector<std::pair<std::string, int>> rows_of(const File& file, const toml::node& node) {
    // The node must be a string, or as_string() is null; callers check this before they call.
    const std::string& text = node.as_string()->get();
    int first = int(node.source().begin.line);
    auto col = std::size_t(node.source().begin.column);
    if (first >= 1 && std::size_t(first) <= file.lines.size()) {
        const std::string& opening = file.lines[std::size_t(first - 1)];
        // A multi-line string drops the line break right after its opening quotes.
        std::size_t after = col - 1 + 3;
        bool multiline = opening.size() >= after && (opening.compare(col - 1, 3, "'''") == 0 ||
                                                     opening.compare(col - 1, 3, "\"\"\"") == 0);
        if (multiline && trim(std::string_view(opening).substr(after)).empty()) ++first;
    }
    std::vector<std::pair<std::string, int>> rows;
    std::size_t start = 0;
    int line = first;
    // The test is <= so that text ending in a line break gives one last empty row and the loop
    // then stops: "AB\nCD\n" gives "AB", "CD" and "". The empty one is dropped below.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        rows.emplace_back(trim(std::string_view(text).substr(start, end - start)), line);
        if (rows.size() > std::size_t(max_sprite_side) * 2)
            fail({file.name, line},
                 "a grid may have at most " + std::to_string(max_sprite_side) + " rows");
        start = end + 1;
        ++line;
    }
    while (!rows.empty() && rows.back().first.empty()) rows.pop_back();
    // Blank rows go only from the two ends. One in the middle stays, and in a plain grid it fails
    // the width check, as it is shorter than the rest. Each row carries its own line number, so
    // dropping rows does not shift the numbers of the others.
    std::size_t lead = 0;
    while (lead < rows.size() && rows[lead].first.empty()) ++lead;
    rows.erase(rows.begin(), rows.begin() + std::ptrdiff_t(lead));
    return rows;
}

// Catching the letter here lets the message name the row it stands in. Otherwise it would come up
// only in finish, where colours.at throws without knowing any file or line.
void check_letter(const File& file, char c, int line) {
    if (c != clear_letter && !file.palette.colours.count(c))
        fail({file.name, line}, std::string("unknown letter '") + c + "'");
}

// The first row sets the width that all the others must have. No rows at all is allowed and gives
// a 0 x 0 picture, a part that draws nothing and takes no room.
Letters grid_from_rows(const File& file, const std::vector<std::pair<std::string, int>>& rows,
                       int line) {
    if (rows.empty()) return {};
    std::size_t width = rows[0].first.size();
    // The size is checked before the letters are allocated.
    if (int(rows.size()) > max_sprite_side || width > std::size_t(max_sprite_side))
        fail({file.name, line}, "a grid may be at most " + std::to_string(max_sprite_side) + " x " +
                                    std::to_string(max_sprite_side));
    Letters letters(int(width), int(rows.size()));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const auto& [row, at] = rows[y];
        if (row.size() != width)
            fail({file.name, at}, "this row is " + std::to_string(row.size()) +
                                      " wide, the grid's first row " + std::to_string(width));
        for (std::size_t x = 0; x < width; ++x) {
            check_letter(file, row[x], at);
            letters.at(int(x), int(y)) = row[x];
        }
    }
    return letters;
}

// The string test has to come first, because rows_of dereferences the node as a string.
Letters read_grid(const File& file, const toml::node& node) {
    if (!node.is_string()) fail(file.at(node), "a grid is a string of palette letters");
    return grid_from_rows(file, rows_of(file, node), file.at(node).line);
}

// value_exact does not convert, so 3.0 is refused where 3 is wanted. The range of a million either
// way leaves plenty of room when offsets and sizes are later added as int.
int read_int(const File& file, const toml::node& node, const char* what) {
    auto v = node.value_exact<std::int64_t>();
    if (!v) fail(file.at(node), std::string(what) + " must be a whole number");
    if (*v < -1000000 || *v > 1000000) fail(file.at(node), std::string(what) + " is out of range");
    return int(*v);
}

// Whole numbers and fractions are both accepted, each read by its exact type. TOML can also write
// inf and nan, which would upset the shape arithmetic, so the value must be finite.
double read_number(const File& file, const toml::node& node, const char* what) {
    if (auto i = node.value_exact<std::int64_t>()) {
        if (*i < -1000000 || *i > 1000000)
            fail(file.at(node), std::string(what) + " is out of range");
        return double(*i);
    }
    auto d = node.value_exact<double>();
    if (!d || !std::isfinite(*d) || std::fabs(*d) > 1e6)
        fail(file.at(node), std::string(what) + " must be a number");
    return *d;
}

std::vector<int> read_ints(const File& file, const toml::node& node, std::size_t count,
                           const char* what) {
    auto* array = node.as_array();
    if (!array || array->size() != count)
        fail(file.at(node),
             std::string(what) + " is a list of " + std::to_string(count) + " whole numbers");
    std::vector<int> out;
    for (auto& e : *array) out.push_back(read_int(file, e, what));
    return out;
}

std::pair<int, int> read_point(const File& file, const toml::node& node, const char* what) {
    auto v = read_ints(file, node, 2, what);
    return {v[0], v[1]};
}

bool read_bool(const File& file, const toml::node& node, const char* what) {
    auto v = node.value_exact<bool>();
    if (!v) fail(file.at(node), std::string(what) + " is true or false");
    return *v;
}

std::string read_string(const File& file, const toml::node& node, const char* what) {
    auto v = node.value_exact<std::string>();
    if (!v) fail(file.at(node), std::string(what) + " must be a string");
    return *v;
}

// The node serves only to place the error message. The result refers into the palette and is not a
// copy.
const std::string& ramp_letters(const File& file, const toml::node& node, const std::string& name) {
    auto it = file.palette.ramps.find(name);
    if (it == file.palette.ramps.end()) fail(file.at(node), "unknown ramp '" + name + "'");
    return it->second;
}

// `swap = { teal = "red", K = "W" }`: a ramp tone for tone, or one letter for another.
Swap read_swap(const File& file, const toml::node& node) {
    auto* table = node.as_table();
    if (!table) fail(file.at(node), "swap is a table such as { teal = \"red\" }");
    Swap swap;
    for (auto&& [key, value] : *table) {
        std::string from(key.str());
        std::string to = read_string(file, value, "a swap");
        // Two single letters are a letter swap; anything else is taken as two ramp names. A mixed
        // entry such as K = "red" therefore fails unless there is a ramp called K.
        if (from.size() == 1 && to.size() == 1) {
            check_letter(file, from[0], file.at(key).line);
            check_letter(file, to[0], file.at(value).line);
            swap[from[0]] = to[0];
            continue;
        }
        const std::string& a = ramp_letters(file, value, from);
        const std::string& b = ramp_letters(file, value, to);
        // The loop below pairs letters by position, so a longer first ramp would read past the end
        // of the second. Ramps "abcd" and "efgh" give a to e, b to f, c to g and d to h.
        if (a.size() != b.size())
            fail(file.at(value), "ramps '" + from + "' and '" + to + "' differ in length");
        for (std::size_t i = 0; i < a.size(); ++i) swap[a[i]] = b[i];
    }
    return swap;
}

void read_flip(const File& file, const toml::node& node, Transform& t) {
    std::string v = read_string(file, node, "flip");
    if (v != "x" && v != "y" && v != "xy") fail(file.at(node), "flip is \"x\", \"y\" or \"xy\"");
    t.flipx = v.find('x') != std::string::npos;
    t.flipy = v.find('y') != std::string::npos;
}

// Unknown keys are refused and not skipped, so a misspelt key shows up as an error instead of
// quietly having no effect.
[[noreturn]] void bad_key(const File& file, const toml::key& key, const char* where) {
    fail(file.at(key), "unknown key '" + std::string(key.str()) + "' in " + where);
}

// Reads a bare string as a grid at offset 0, 0, or a table key by key. Table entries need not come
// in the order they were written, so rules that involve more than one key are checked after the
// loop.
Part read_part(const File& file, const toml::node& node) {
    Part part;
    part.where = file.at(node);
    if (node.is_string()) {
        part.pixels = read_grid(file, node);
        return part;
    }
    auto* table = node.as_table();
    if (!table) fail(part.where, "a part is a table such as { sprite = \"name\", at = [0, 0] }");
    int sources = 0;
    bool shaded = false;
    for (auto&& [key, value] : *table) {
        std::string_view k = key.str();
        if (k == "sprite" || k == "grid") {
            part.source = k == "sprite" ? Source::sprite : Source::grid;
            part.name = read_string(file, value, k == "sprite" ? "sprite" : "grid");
            ++sources;
        } else if (k == "pixels") {
            part.source = Source::pixels;
            part.pixels = read_grid(file, value);
            ++sources;
        } else if (k == "ellipse" || k == "rect") {
            part.source = k == "ellipse" ? Source::ellipse : Source::rect;
            auto* array = value.as_array();
            if (!array || array->size() != 4)
                fail(file.at(value), k == "ellipse"
                                         ? "ellipse is [centre x, centre y, radius x, radius y]"
                                         : "rect is [left, top, right, bottom]");
            for (auto& e : *array) part.numbers.push_back(read_number(file, e, "a coordinate"));
            ++sources;
            shaded = true;
        } else if (k == "polygon") {
            part.source = Source::polygon;
            auto* array = value.as_array();
            if (!array || array->size() < 3 || array->size() > max_polygon_points)
                fail(file.at(value), "polygon is a list of 3 to " +
                                         std::to_string(max_polygon_points) + " points [x, y]");
            for (auto& e : *array) {
                auto* pt = e.as_array();
                if (!pt || pt->size() != 2) fail(file.at(e), "a polygon's point is [x, y]");
                part.points.emplace_back(read_number(file, *pt->get(0), "a coordinate"),
                                         read_number(file, *pt->get(1), "a coordinate"));
            }
            ++sources;
            shaded = true;
        } else if (k == "frame") {
            part.frame = read_int(file, value, "frame");
        } else if (k == "ramp") {
            part.ramp = read_string(file, value, "ramp");
            // Called only for its check that the ramp exists; draw_shape later looks the name up
            // with at() and has no place to report.
            ramp_letters(file, value, part.ramp);
        } else if (k == "tone") {
            part.tone = read_int(file, value, "tone");
            if (part.tone < 0 || part.tone >= tones_per_ramp)
                fail(file.at(value), "tone is 0 (dark) to 3 (light)");
        } else if (k == "letter") {
            std::string v = read_string(file, value, "letter");
            if (v.size() != 1) fail(file.at(value), "letter is one palette letter");
            check_letter(file, v[0], file.at(value).line);
            part.letter = v[0];
        } else if (k == "rim") {
            part.rim = read_number(file, value, "rim");
        } else if (k == "at") {
            auto* array = value.as_array();
            // The first element tells the two forms apart: [4, 2] is one offset for all frames,
            // [[4, 2], [4, 3]] is a list taken in turn.
            if (array && !array->empty() && array->get(0)->is_array()) {
                // The default offset 0, 0 must go first, or frame 0 would use it and the written
                // offsets would all come one frame late.
                part.at.clear();
                for (auto& e : *array) part.at.push_back(read_point(file, e, "at"));
            } else {
                part.at = {read_point(file, value, "at")};
            }
        } else if (k == "flip") {
            read_flip(file, value, part.transform);
        } else if (k == "swap") {
            part.transform.swap = read_swap(file, value);
        } else {
            bad_key(file, key, "a part");
        }
    }
    if (sources != 1)
        fail(part.where, "a part has exactly one of sprite, grid, pixels, ellipse, rect, polygon");
    // Without a letter, draw_shape picks from the ramp's letters even for a flat tone, so a shape
    // with neither has nothing to draw with.
    if (shaded && part.ramp.empty() && !part.letter)
        fail(part.where, "a shape needs a ramp or a letter");
    return part;
}

// A frame is a grid string, or a table with at most one base picture (pixels, grid or sprite) and
// a list of parts over it.
FrameDef read_frame(const File& file, const toml::node& node) {
    FrameDef frame;
    frame.where = file.at(node);
    if (node.is_string()) {
        Part part;
        part.where = frame.where;
        part.pixels = read_grid(file, node);
        frame.parts.push_back(std::move(part));
        return frame;
    }
    auto* table = node.as_table();
    if (!table) fail(frame.where, "a frame is a grid string or a table");
    std::vector<Part> base;
    // Kept until the loop is over, because the frame key may be visited before the sprite key it
    // belongs to.
    const toml::key* frame_key = nullptr;
    int frame_number = 0;
    for (auto&& [key, value] : *table) {
        std::string_view k = key.str();
        if (k == "pixels" || k == "grid" || k == "sprite") {
            Part part;
            part.where = file.at(value);
            if (k == "pixels") {
                part.pixels = read_grid(file, value);
            } else {
                part.source = k == "grid" ? Source::grid : Source::sprite;
                part.name = read_string(file, value, k == "grid" ? "grid" : "sprite");
            }
            base.push_back(std::move(part));
        } else if (k == "frame") {
            frame_key = &key;
            frame_number = read_int(file, value, "frame");
        } else if (k == "parts") {
            auto* array = value.as_array();
            if (!array) fail(file.at(value), "parts is a list of parts");
            for (auto& e : *array) frame.parts.push_back(read_part(file, e));
        } else if (k == "flip") {
            read_flip(file, value, frame.transform);
        } else if (k == "swap") {
            frame.transform.swap = read_swap(file, value);
        } else {
            bad_key(file, key, "a frame");
        }
    }
    if (base.size() > 1) fail(frame.where, "a frame has one of pixels, grid and sprite");
    if (frame_key) {
        if (base.empty() || base[0].source != Source::sprite)
            fail(file.at(*frame_key), "frame goes with sprite");
        base[0].frame = frame_number;
    }
    // The base goes in front of the parts, whichever key was visited first, since what comes first
    // is drawn underneath.
    frame.parts.insert(frame.parts.begin(), base.begin(), base.end());
    if (frame.parts.empty()) fail(frame.where, "this frame draws nothing");
    return frame;
}

// `sheet`: one grid cut into cells, left to right and top to bottom.
void read_sheet(const File& file, const toml::table& table, Def& def, const toml::node& sheet) {
    const toml::node* cell = table.get("cell");
    if (!cell) fail(file.at(sheet), "a sheet needs cell = [width, height]");
    auto [cw, ch] = read_point(file, *cell, "cell");
    if (cw < 1 || ch < 1 || cw > max_sprite_side || ch > max_sprite_side)
        fail(file.at(*cell),
             "a cell is from 1 x 1 to " + std::to_string(max_sprite_side) + " square");
    int gap = 0;
    if (const toml::node* g = table.get("gap")) {
        gap = read_int(file, *g, "gap");
        if (gap < 0 || gap > max_sprite_side) fail(file.at(*g), "gap is 0 or more");
    }
    int count = -1;
    if (const toml::node* c = table.get("count")) {
        count = read_int(file, *c, "count");
        if (count < 1) fail(file.at(*c), "count is 1 or more");
    }
    if (!sheet.is_string()) fail(file.at(sheet), "a sheet is a string of palette letters");
    auto rows = rows_of(file, sheet);
    std::size_t y = 0;
    // Each turn takes one band, `ch` rows high, until the rows run out or `count` frames have been
    // cut. Anything after the last counted cell is not looked at.
    while (y < rows.size() && (count < 0 || int(def.frames.size()) < count)) {
        if (y + std::size_t(ch) > rows.size())
            fail({file.name, rows[y].second}, "the last band of cells is " +
                                                  std::to_string(rows.size() - y) + " rows, not " +
                                                  std::to_string(ch));
        std::size_t width = rows[y].first.size();
        // Gaps stand only between cells, so adding one gap to the width makes it a whole number of
        // cell-and-gap steps. Three cells of 8 with a gap of 1 are 26 wide: 26 + 1 = 27, and 27 /
        // 9 = 3.
        if ((width + std::size_t(gap)) % std::size_t(cw + gap) != 0)
            fail({file.name, rows[y].second},
                 "this row is not a whole number of " + std::to_string(cw) + "-wide cells");
        std::size_t cells = (width + std::size_t(gap)) / std::size_t(cw + gap);
        std::vector<std::pair<std::string, int>> band(rows.begin() + std::ptrdiff_t(y),
                                                      rows.begin() + std::ptrdiff_t(y + ch));
        // The cells are cut with substr at positions worked out from the band's first row, so
        // every row of the band must have that width.
        for (auto& [row, at] : band)
            if (row.size() != width)
                fail({file.name, at}, "this row is " + std::to_string(row.size()) +
                                          " wide, the band's first row " + std::to_string(width));
        for (std::size_t c = 0; c < cells && (count < 0 || int(def.frames.size()) < count); ++c) {
            std::vector<std::pair<std::string, int>> piece;
            for (auto& [row, at] : band)
                piece.emplace_back(row.substr(c * std::size_t(cw + gap), std::size_t(cw)), at);
            FrameDef frame;
            frame.where = {file.name, band[0].second};
            Part part;
            part.where = frame.where;
            // Letters are checked only inside the cells. Gap columns are cut away and gap rows
            // stepped over, so those may hold other characters as a visible border.
            part.pixels = grid_from_rows(file, piece, band[0].second);
            frame.parts.push_back(std::move(part));
            def.frames.push_back(std::move(frame));
            if (def.frames.size() > std::size_t(max_frames))
                fail(file.at(sheet), "too many frames");
        }
        // Steps over the band and the gap rows under it: cells 8 high with a gap of 1 begin at
        // rows 0, 9 and 18. No gap is needed after the last band.
        y += std::size_t(ch + gap);
    }
    if (def.frames.empty()) fail(file.at(sheet), "the sheet is empty");
    if (count > 0 && int(def.frames.size()) < count)
        fail(file.at(sheet), "the sheet holds " + std::to_string(def.frames.size()) +
                                 " cells, not " + std::to_string(count));
}

// Fills in the frames_from form: either one sprite whose frames are all repeated, or a list of
// grids that give one frame each. The sprite's `parts` are handled by read_sprite.
void read_frames_from(const File& file, const toml::node& node, Def& def) {
    def.repeated = true;
    def.repeat_source.where = file.at(node);
    def.repeat_source.source = Source::sprite;
    if (node.is_string()) {
        def.repeat_source.name = read_string(file, node, "frames_from");
        return;
    }
    auto* table = node.as_table();
    if (!table)
        fail(file.at(node), "frames_from is a sprite's name or { sprite = ..., at = [x, y] }");
    for (auto&& [key, value] : *table) {
        std::string_view k = key.str();
        if (k == "sprite") {
            def.repeat_source.name = read_string(file, value, "sprite");
        } else if (k == "grids") {
            auto* array = value.as_array();
            if (!array || array->empty()) fail(file.at(value), "grids is a list of grid names");
            for (auto& e : *array)
                def.repeat_grids.push_back(read_string(file, e, "a grid's name"));
            def.repeat_source.source = Source::grid;
        } else if (k == "at") {
            def.repeat_source.at = {read_point(file, value, "at")};
        } else if (k == "flip") {
            read_flip(file, value, def.repeat_source.transform);
        } else if (k == "swap") {
            def.repeat_source.transform.swap = read_swap(file, value);
        } else {
            bad_key(file, key, "frames_from");
        }
    }
    // The two tests are equal just when both were named or neither was. In a valid definition
    // exactly one of them is empty, and build chooses between them by that.
    if (def.repeat_source.name.empty() == def.repeat_grids.empty())
        fail(file.at(node), "frames_from names one sprite or a list of grids");
}

Def read_sprite(const File& file, const std::string& name, const toml::key& key,
                const toml::node& node) {
    Def def;
    def.where = file.at(key);
    def.name = name;
    auto* table = node.as_table();
    if (!table) fail(def.where, "a sprite is a table: [" + name + "]");
    // The sheet and the parts are only remembered during the loop. What parts mean depends on
    // whether frames_from is present too, and that key may not have been visited yet.
    const toml::node* sheet = nullptr;
    const toml::node* parts = nullptr;
    int sources = 0;
    for (auto&& [k, value] : *table) {
        std::string_view s = k.str();
        if (s == "origin") {
            def.origin = read_point(file, value, "origin");
        } else if (s == "box") {
            auto v = read_ints(file, value, 4, "box");
            def.box = Rect{v[0], v[1], v[2], v[3]};
            if (def.box->empty())
                fail(file.at(value), "box is [left, top, right, bottom], inclusive");
        } else if (s == "size") {
            def.size = read_point(file, value, "size");
            if (def.size->first < 1 || def.size->second < 1 || def.size->first > max_sprite_side ||
                def.size->second > max_sprite_side)
                fail(file.at(value), "size is from [1, 1] to [" + std::to_string(max_sprite_side) +
                                         ", " + std::to_string(max_sprite_side) + "]");
        } else if (s == "precise") {
            def.precise = read_bool(file, value, "precise");
        } else if (s == "outline") {
            def.outline = read_bool(file, value, "outline");
        } else if (s == "frames") {
            auto* array = value.as_array();
            if (!array || array->empty()) fail(file.at(value), "frames is a list of frames");
            if (array->size() > std::size_t(max_frames)) fail(file.at(value), "too many frames");
            for (auto& e : *array) def.frames.push_back(read_frame(file, e));
            ++sources;
        } else if (s == "sheet") {
            sheet = &value;
            ++sources;
        } else if (s == "cell" || s == "gap" || s == "count") {
            // These keys are read by read_sheet; here they are only refused when there is no sheet
            // to use them.
            if (!table->get("sheet")) fail(file.at(k), std::string(s) + " goes with sheet");
        } else if (s == "parts") {
            parts = &value;
        } else if (s == "frames_from") {
            read_frames_from(file, value, def);
            ++sources;
        } else {
            bad_key(file, k, "a sprite");
        }
    }
    if (!def.origin) fail(def.where, "sprite '" + name + "' has no origin");
    if (parts) {
        auto* array = parts->as_array();
        if (!array || array->empty()) fail(file.at(*parts), "parts is a list of parts");
        std::vector<Part> list;
        for (auto& e : *array) list.push_back(read_part(file, e));
        // With frames_from, the parts are laid over every repeated frame and do not count as a
        // source. On their own they make a single frame and do count, so parts together with
        // frames gives 2 sources and is refused below.
        if (def.repeated) {
            def.repeat_parts = std::move(list);
        } else {
            FrameDef frame;
            frame.where = file.at(*parts);
            frame.parts = std::move(list);
            def.frames.push_back(std::move(frame));
            ++sources;
        }
    }
    if (sources != 1)
        fail(def.where,
             "sprite '" + name + "' needs exactly one of frames, sheet, parts, frames_from");
    // Cut only after the count of sources has passed, so at this point def.frames is still empty
    // and `count` applies to the sheet's cells alone.
    if (sheet) read_sheet(file, *table, def, *sheet);
    return def;
}

// Stores each variant in the book and lists it in `order` with its line, so that read_file can
// merge it among the sprites. No sprite is made yet, as the pattern may match sprites in files
// still to be read.
void read_variants(const File& file, const toml::node& node, Book& book,
                   std::vector<std::pair<int, Variant*>>& order) {
    auto* array = node.as_array();
    if (!array) fail(file.at(node), "variants is a list: [[variants]]");
    for (auto& e : *array) {
        auto* table = e.as_table();
        if (!table) fail(file.at(e), "a variant is a table");
        auto variant = std::make_unique<Variant>();
        variant->where = file.at(e);
        for (auto&& [key, value] : *table) {
            std::string_view k = key.str();
            if (k == "from") {
                variant->from = read_string(file, value, "from");
            } else if (k == "to") {
                variant->to = read_string(file, value, "to");
            } else if (k == "swap") {
                variant->swap = read_swap(file, value);
            } else if (k == "except") {
                auto* list = value.as_array();
                if (!list) fail(file.at(value), "except is a list of names");
                for (auto& n : *list) variant->except.push_back(read_string(file, n, "a name"));
            } else if (k == "replace") {
                auto* t = value.as_table();
                if (!t) fail(file.at(value), "replace is a table of old = \"new\" names");
                for (auto&& [old, now] : *t)
                    variant->replace[std::string(old.str())] = read_string(file, now, "a name");
            } else {
                bad_key(file, key, "a variant");
            }
        }
        // expand_variants splits both names at their one star. With none there would be no place
        // for the matched run, and with two the second would stay in the name as a plain letter.
        auto stars = [](const std::string& s) { return std::count(s.begin(), s.end(), '*'); };
        if (stars(variant->from) != 1 || stars(variant->to) != 1)
            fail(variant->where, "a variant's from and to each hold one '*'");
        // The plain pointer stays good after the move in the next line: only the ownership moves,
        // not the variant itself.
        order.emplace_back(variant->where.line, variant.get());
        book.variants.push_back(std::move(variant));
    }
}

// The size is asked for before anything is read, so a huge file is turned away without being
// loaded. Binary mode keeps the bytes as they are, carriage returns included, and trim removes
// those later.
std::string read_text(const std::string& path) {
    std::error_code ec;
    auto bytes = std::filesystem::file_size(path, ec);
    if (ec) throw ContentError(path, 1, "cannot be read");
    if (bytes > std::uintmax_t(max_sprite_file_bytes))
        throw ContentError(path, 1,
                           "a sprite file may be at most " +
                               std::to_string(max_sprite_file_bytes / 1024) + " KiB");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads one file into the book. Variants are expanded once every file is read.
void read_file(const std::string& path, Book& book,
               std::vector<std::pair<Variant*, std::size_t>>& pending) {
    std::string text = read_text(path);
    File file{path, {}, book.palette};
    {
        std::istringstream lines(text);
        // The raw lines are kept beside the parsed table because rows_of has to see how a string
        // was opened to number its rows.
        for (std::string line; std::getline(lines, line);) file.lines.push_back(line);
    }
    toml::table root = parse_toml(text, path);
    // Tables keep no order, so entries are put back in the order they stand.
    std::vector<std::pair<int, Def>> sprites;
    std::vector<std::pair<int, Variant*>> variants;
    for (auto&& [key, value] : root) {
        std::string name(key.str());
        if (name == "grids") {
            auto* table = value.as_table();
            if (!table) fail(file.at(key), "grids is a table of name = grid");
            for (auto&& [gname, grid] : *table) {
                std::string g(gname.str());
                // Grids of all files share one set of names, so the first definition may be in
                // another file, and the message gives its place.
                if (book.grids.count(g)) {
                    const Where& first = book.grids[g].where;
                    fail(file.at(gname), "grid '" + g + "' is already defined at " + first.file +
                                             ":" + std::to_string(first.line));
                }
                book.grids[g] = Grid{file.at(gname), read_grid(file, grid)};
            }
        } else if (name == "variants") {
            read_variants(file, value, book, variants);
        } else {
            // Every top-level key other than grids and variants is a sprite's name, so no sprite
            // can have either of those two names.
            sprites.emplace_back(file.at(key).line, read_sprite(file, name, key, value));
        }
    }
    std::sort(sprites.begin(), sprites.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t next = 0;
    std::sort(variants.begin(), variants.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t v = 0;
    auto add = [&](Def def) {
        // emplace leaves an existing entry alone, so after a clash `it` still leads to the first
        // sprite of that name.
        auto [it, fresh] = book.by_name.emplace(def.name, int(book.defs.size()));
        if (!fresh) {
            const Where& first = book.defs[std::size_t(it->second)].where;
            fail(def.where, "sprite '" + def.name + "' is already defined at " + first.file + ":" +
                                std::to_string(first.line));
        }
        book.defs.push_back(std::move(def));
    };
    while (next < sprites.size() || v < variants.size()) {
        if (v < variants.size() &&
            (next == sprites.size() || variants[v].first < sprites[next].first)) {
            // A variant's sprites take its place in the order; they are filled in later.
            pending.emplace_back(variants[v].second, book.defs.size());
            ++v;
        } else {
            add(std::move(sprites[next].second));
            ++next;
        }
    }
}

// Puts each variant's sprites in its place among the sprites read. With `errors`, a
// variant that goes wrong is noted and makes nothing, and of two sprites of one name the
// second is noted and left out (with the variants' sprites made from it).
void expand_variants(Book& book, const std::vector<std::pair<Variant*, std::size_t>>& pending,
                     ContentErrors* errors) {
    // Variants match against this copy, which holds only sprites written in the files. A sprite
    // made by one variant is therefore never the base of another.
    std::vector<Def> primary = book.defs;
    std::vector<Def> out;
    std::size_t p = 0;
    book.by_name.clear();
    // Takes a definition only if its name is new, and its result tells whether it went in.
    // Positions in by_name refer to `out` during this pass.
    auto add = [&](Def def) {
        auto [it, fresh] = book.by_name.emplace(def.name, int(out.size()));
        if (!fresh) {
            const Where& first = out[std::size_t(it->second)].where;
            note(errors, ContentError(def.where.file, def.where.line,
                                      "sprite '" + def.name + "' is already defined at " +
                                          first.file + ":" + std::to_string(first.line)));
            return false;
        }
        out.push_back(std::move(def));
        return true;
    };
    // Maps a position in primary to one in out; -1 marks a sprite left out because its name was
    // taken.
    std::vector<int> new_index(primary.size(), -1);
    // First pass: the primary sprites keep their relative order; variants slot in.
    for (std::size_t i = 0; i <= primary.size(); ++i) {
        // Several variants can wait at one position. The positions in pending never go down, as
        // files are read one after another and merged by line, so a single index is enough. The
        // outer loop runs one step past the last sprite for variants that stand after it.
        while (p < pending.size() && pending[p].second == i) {
            const Variant* variant = pending[p].first;
            ++p;
            std::size_t star_from = variant->from.find('*');
            std::size_t star_to = variant->to.find('*');
            std::string pre = variant->from.substr(0, star_from);
            std::string post = variant->from.substr(star_from + 1);
            std::vector<Def> made;
            std::vector<bool> left_out(variant->except.size());
            for (std::size_t j = 0; j < primary.size(); ++j) {
                const std::string& n = primary[j].name;
                // The length test keeps the text before and after the star from overlapping:
                // "ab*ba" must not match "aba", which has 3 letters where 4 are needed. It also
                // keeps the subtraction on the next line from wrapping round.
                if (n.size() < pre.size() + post.size() || n.compare(0, pre.size(), pre) != 0 ||
                    n.compare(n.size() - post.size(), post.size(), post) != 0)
                    continue;
                // From "hero_*" to "knight_*", the sprite "hero_walk" gives the run "walk" and so
                // the name "knight_walk". The names in except are compared with this run, not with
                // the full name.
                std::string run = n.substr(pre.size(), n.size() - pre.size() - post.size());
                auto skip = std::find(variant->except.begin(), variant->except.end(), run);
                if (skip != variant->except.end()) {
                    left_out[std::size_t(skip - variant->except.begin())] = true;
                    continue;
                }
                Def def;
                def.where = variant->where;
                def.name = variant->to.substr(0, star_to) + run + variant->to.substr(star_to + 1);
                def.base = int(j); // renumbered below
                def.variant = variant;
                made.push_back(std::move(def));
            }
            // The sprites are only collected above and join the list after these checks, so a
            // variant with a mistake adds none of them. An except name that matched nothing counts
            // as a mistake too.
            bool ok = read_noting(errors, [&] {
                if (made.empty()) fail(variant->where, "no sprite matches '" + variant->from + "'");
                for (std::size_t e = 0; e < left_out.size(); ++e)
                    if (!left_out[e])
                        fail(variant->where, "except names '" + variant->except[e] + "', which '" +
                                                 variant->from + "' does not match");
            });
            if (ok)
                for (Def& def : made) add(std::move(def));
        }
        // The position is noted only when the sprite went in; after the push it is the last one in
        // out. The size test comes first because i runs one past the end.
        if (i < primary.size() && add(primary[i])) new_index[i] = int(out.size()) - 1;
    }
    // Renumber the bases; a variant's sprite whose base was left out goes too.
    std::vector<Def> kept;
    std::vector<int> kept_index(out.size(), -1);
    // Drops the variants' sprites whose base did not get in. Written sprites have base -1 and all
    // stay, so any base that is still needed has a place in kept.
    for (std::size_t k = 0; k < out.size(); ++k)
        if (out[k].base < 0 || new_index[std::size_t(out[k].base)] >= 0) {
            kept_index[k] = int(kept.size());
            kept.push_back(std::move(out[k]));
        }
    // Goes through both maps, from primary to out to kept. A base at 2 in primary may sit at 4 in
    // out, behind two variants' sprites, and at 3 in kept if one of those was dropped.
    for (Def& def : kept)
        if (def.base >= 0) def.base = kept_index[std::size_t(new_index[std::size_t(def.base)])];
    // Dropping entries shifted the positions after them, so the names are indexed afresh to match
    // the list that becomes book.defs.
    book.by_name.clear();
    for (std::size_t k = 0; k < kept.size(); ++k) book.by_name.emplace(kept[k].name, int(k));
    book.defs = std::move(kept);
}

// ---- composition ----------------------------------------------------------------

void apply(Letters& img, const Transform& t) {
    // Each pixel is looked up once, by the letter it had before, so a swap of K to W and W to K
    // exchanges the two and does not run them together.
    if (!t.swap.empty())
        for (char& c : img.px) {
            auto it = t.swap.find(c);
            if (it != t.swap.end()) c = it->second;
        }
    if (t.flipx)
        for (int y = 0; y < img.h; ++y)
            std::reverse(img.px.begin() + std::ptrdiff_t(y) * img.w,
                         img.px.begin() + std::ptrdiff_t(y + 1) * img.w);
    // Goes only halfway down, since going on would swap the rows back. With 5 rows, 0 and 4 change
    // places, then 1 and 3, and row 2 stays.
    if (t.flipy)
        for (int y = 0; y < img.h / 2; ++y)
            std::swap_ranges(img.px.begin() + std::ptrdiff_t(y) * img.w,
                             img.px.begin() + std::ptrdiff_t(y + 1) * img.w,
                             img.px.begin() + std::ptrdiff_t(img.h - 1 - y) * img.w);
}

// Turns light into one of up to four letters, dark to light: 0.75 gives tone 2 and 0.1 gives tone
// 0.
char tone_letter(const std::string& ramp, double light) {
    // Most of a lit shape is the middle tones; the lightest is a highlight.
    int tone = light > 0.93 ? 3 : light > 0.6 ? 2 : light > 0.2 ? 1 : 0;
    // A ramp of two letters has no tone 2 or 3, so anything lighter than its last letter uses that
    // letter.
    tone = std::min(tone, int(ramp.size()) - 1);
    return ramp[std::size_t(tone)];
}

// A picture and where its top-left corner lands in the frame. The corner may be negative; assemble
// cuts off what falls outside.
struct Shape {
    Letters letters;
    int left = 0, top = 0;
};

// Called before the edges become int and before the letters are allocated. The edges are
// inclusive, so a difference of 1023 is 1024 pixels and still fits, while 1024 is one too many.
void check_shape_size(const Part& part, double left, double top, double right, double bottom) {
    if (right - left >= max_sprite_side || bottom - top >= max_sprite_side || right < left ||
        bottom < top)
        fail(part.where, "a shape must fit in " + std::to_string(max_sprite_side) + " x " +
                             std::to_string(max_sprite_side));
}

// Draws an ellipse, rectangle or polygon into the smallest whole-pixel rectangle around it and
// returns that with its corner. Pixels outside the shape keep the clear letter.
Shape draw_shape(const Part& part, const Palette& palette) {
    std::string ramp = part.ramp.empty() ? std::string() : palette.ramps.at(part.ramp);
    auto letter = [&](double light) {
        if (part.letter) return part.letter;
        if (part.tone >= 0) return ramp[std::size_t(std::min(part.tone, int(ramp.size()) - 1))];
        return tone_letter(ramp, light);
    };
    Shape shape;
    if (part.source == Source::ellipse) {
        double cx = part.numbers[0], cy = part.numbers[1], rx = part.numbers[2],
               ry = part.numbers[3];
        if (rx <= 0 || ry <= 0) fail(part.where, "an ellipse's radii are above 0");
        // Rounded outwards so that no covered pixel is lost. The outermost row or column can stay
        // clear: centre 8 with radius 4 gives columns 4 to 12, and the middle of column 12, at
        // 12.5, lies outside.
        double l = std::floor(cx - rx), t = std::floor(cy - ry);
        double r = std::ceil(cx + rx), b = std::ceil(cy + ry);
        check_shape_size(part, l, t, r, b);
        shape.left = int(l);
        shape.top = int(t);
        shape.letters = Letters(int(r - l) + 1, int(b - t) + 1);
        for (int y = 0; y < shape.letters.h; ++y)
            for (int x = 0; x < shape.letters.w; ++x) {
                // The pixel's middle, measured from the centre in radii, so every ellipse becomes
                // a circle of radius 1.
                double u = (l + x + 0.5 - cx) / rx, v = (t + y + 0.5 - cy) / ry;
                double d = u * u + v * v;
                if (d > 1) continue;
                // Treats the ellipse as a ball seen from the front: (u, v, w) is the direction its
                // surface faces, and its product with the light gives the brightness. The centre
                // gets about 0.70, tone 2; a point near u = -0.45, v = -0.55 gets almost 1 and the
                // highlight.
                double w = std::sqrt(1 - d);
                shape.letters.at(x, y) = letter(u * light_x + v * light_y + w * light_z);
            }
    } else if (part.source == Source::rect) {
        // The two corners may be written in either order. Both edges are inclusive: [2, 3, 5, 7]
        // is 4 wide and 5 high.
        double l = std::min(part.numbers[0], part.numbers[2]),
               r = std::max(part.numbers[0], part.numbers[2]);
        double t = std::min(part.numbers[1], part.numbers[3]),
               b = std::max(part.numbers[1], part.numbers[3]);
        l = std::floor(l), t = std::floor(t), r = std::floor(r), b = std::floor(b);
        check_shape_size(part, l, t, r, b);
        shape.left = int(l);
        shape.top = int(t);
        shape.letters = Letters(int(r - l) + 1, int(b - t) + 1);
        int w = shape.letters.w, h = shape.letters.h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A block: lit top and left edges, shaded bottom and right, a flat face.
                double light = flat_face;
                if (y == 0 || x == 0) light = 1;
                // Set after the lit edges, so the shade wins where they meet: the top-right and
                // bottom-left corners are dark, and a rectangle one pixel wide or high is dark all
                // over.
                if (y == h - 1 || x == w - 1) light = 0;
                shape.letters.at(x, y) = letter(light);
            }
    } else {
        // The starting bounds lie beyond any coordinate that read_number accepts, so the first
        // point replaces all four.
        double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
        for (auto [x, y] : part.points) {
            l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
        }
        l = std::floor(l), t = std::floor(t), r = std::ceil(r), b = std::ceil(b);
        check_shape_size(part, l, t, r, b);
        shape.left = int(l);
        shape.top = int(t);
        shape.letters = Letters(int(r - l) + 1, int(b - t) + 1);
        const auto& pts = part.points;
        // Twice the signed area, whose sign tells which way round the points run. The square
        // (0,0), (4,0), (4,4), (0,4) gives 32, so winding is 1.
        double area = 0;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            auto [x1, y1] = pts[i];
            auto [x2, y2] = pts[(i + 1) % pts.size()];
            area += x1 * y2 - x2 * y1;
        }
        double winding = area >= 0 ? 1 : -1;
        for (int y = 0; y < shape.letters.h; ++y)
            for (int x = 0; x < shape.letters.w; ++x) {
                // Each pixel is judged at its middle. One pass over the edges finds both whether
                // it is inside and which edge is nearest.
                double px = l + x + 0.5, py = t + y + 0.5;
                bool inside = false;
                double nearest = 1e18, facing = 0;
                for (std::size_t i = 0; i < pts.size(); ++i) {
                    auto [x1, y1] = pts[i];
                    auto [x2, y2] = pts[(i + 1) % pts.size()];
                    // Counts the edges crossed to the right of the pixel; an odd number means
                    // inside, so where a polygon overlaps itself there can be holes. Comparing
                    // both ends with > counts a shared corner once and skips level edges, which
                    // would divide by zero.
                    if ((y1 > py) != (y2 > py) && px < x1 + (py - y1) * (x2 - x1) / (y2 - y1))
                        inside = !inside;
                    double ex = x2 - x1, ey = y2 - y1, len2 = ex * ex + ey * ey;
                    // Two equal points in a row make an edge with no length and no direction,
                    // which would divide by zero below.
                    if (len2 == 0) continue;
                    // Clamped so that the distance is to the edge itself and not to the endless
                    // line through it. Squared distances are enough to compare, and on a tie the
                    // earlier edge is kept.
                    double s = std::clamp(((px - x1) * ex + (py - y1) * ey) / len2, 0.0, 1.0);
                    double dx = px - (x1 + s * ex), dy = py - (y1 + s * ey);
                    double dist = dx * dx + dy * dy;
                    if (dist < nearest) {
                        nearest = dist;
                        double len = std::sqrt(len2);
                        // Outward normal, whatever way round the points were written.
                        double nx = ey / len * winding, ny = -ex / len * winding;
                        facing = nx * light_x + ny * light_y;
                    }
                }
                if (!inside) continue;
                // Shades by the way the nearest edge faces. On the square above, the top edge
                // faces up, so facing is 0.55 and the light about 0.94, tone 3; the bottom edge
                // gets about 0.56, tone 1.
                double light = 0.75 + facing * 0.35;
                // Deeper inside than the rim, the face counts as turned to the viewer, so only a
                // band along the edges shows the shading.
                if (part.rim > 0 && std::sqrt(nearest) > part.rim) light = flat_face;
                shape.letters.at(x, y) = letter(light);
            }
    }
    return shape;
}

// Turns definitions into letter frames, calling itself for the sprites they are built from.
// Results are kept only for sprites composed outside any variant, because inside one the same
// sprite can come out with other pieces and colours.
class Composer {
public:
    // The tables are sized by the book's definitions, so the book must be fully expanded before
    // this and its definitions must not change afterwards.
    explicit Composer(Book& book)
        : book_(book), done_(book.defs.size()), state_(book.defs.size()) {}

    // Where a variant is being composed: the names it (and any variant around it)
    // exchanges, and their recolourings, outermost first. A costume's swap recolours
    // the body it borrows, never the pieces it puts in: a piece brought in by one
    // variant is recoloured only by the variants around that one.
    struct Rename {
        std::string to;
        std::size_t level; // the variant that brought it in, an index into swaps
    };
    struct Context {
        std::map<std::string, Rename> names;
        std::vector<const Swap*> swaps;
        bool empty() const { return names.empty() && swaps.empty(); }
    };

    // After a mistake thrown from within a composition: nothing is being composed now.
    void recover() {
        // compose raises state_ and stack_ and lowers them only on a normal return. Without this
        // reset, sprites left half composed would be reported as a cycle when a later sprite uses
        // them.
        std::fill(state_.begin(), state_.end(), 0);
        stack_.clear();
        where_ = {};
    }

    // Every frame of a definition, in letters, all of the sprite's size, before outline.
    const std::vector<Letters>& frames(int index) {
        if (!done_[std::size_t(index)]) {
            results_[index] = compose(index, {});
            done_[std::size_t(index)] = true;
        }
        return results_[index];
    }

private:
    // Composes one definition under the given context. A variant's sprite is its base composed
    // again with the variant's names and swap added; any other is built from its own frames.
    std::vector<Letters> compose(int index, const Context& ctx) {
        const Def& def = book_.defs[std::size_t(index)];
        // A sprite that is reached again while it is still being composed would go on for ever.
        // The message lists the path that led back to it.
        if (state_[std::size_t(index)] > 0) {
            std::string chain;
            for (int s : stack_) chain += book_.defs[std::size_t(s)].name + " -> ";
            fail(where_, "cycle of parts: " + chain + def.name);
        }
        ++state_[std::size_t(index)];
        stack_.push_back(index);
        std::vector<Letters> out;
        if (def.variant) {
            Context inner = ctx;
            std::size_t level = inner.swaps.size();
            inner.swaps.push_back(&def.variant->swap);
            // The level is the index of this variant's own swap, so a count of swaps up to it
            // takes in only the variants around this one. An inner variant's name replaces an
            // outer one's for the same piece.
            for (auto& [k, v] : def.variant->replace) inner.names[k] = Rename{v, level};
            out = sprite_frames(def.base, inner, def.where);
        } else {
            out = build(def, ctx);
        }
        stack_.pop_back();
        --state_[std::size_t(index)];
        return out;
    }

    std::vector<Letters> sprite_frames(int index, const Context& ctx, const Where& from) {
        // A finished result serves only when no variant is around, since that is how it was made.
        // This spares a sprite used as a part in many places from being composed each time.
        if (ctx.empty() && done_[std::size_t(index)]) return results_[index];
        Where saved = where_;
        // Remembers who asked for the sprite, so that a cycle is reported at the part that closes
        // it. It is put back afterwards for the parts that follow.
        where_ = from;
        auto out = compose(index, ctx);
        where_ = saved;
        if (ctx.empty()) {
            results_[index] = out;
            done_[std::size_t(index)] = true;
        }
        return out;
    }

    std::string renamed(const std::string& name, const Context& ctx) {
        // Looked up once only: the new name is not itself looked up again, so a variant can
        // exchange two pieces, a for b and b for a.
        auto it = ctx.names.find(name);
        return it == ctx.names.end() ? name : it->second.to;
    }

    // How many of the context's swaps reach a piece of that name: all of them for the
    // borrowed body, only those around the variant that brought a piece in.
    std::size_t swaps_reaching(const std::string& name, const Context& ctx) {
        auto it = ctx.names.find(name);
        return it == ctx.names.end() ? ctx.swaps.size() : it->second.level;
    }

    // Recolours letters by the innermost of those swaps first.
    static void recolour(Letters& letters, const Context& ctx, std::size_t reaching) {
        // The innermost swap is the last in the list, so the loop runs down. With two swaps, K to
        // W inside and W to Y outside, a K first becomes W and then Y.
        for (std::size_t i = reaching; i-- > 0;)
            if (!ctx.swaps[i]->empty()) apply(letters, Transform{false, false, *ctx.swaps[i]});
    }

    // The context inside a piece a variant brought in: only the swaps around it.
    static Context within(const Context& ctx, std::size_t reaching) {
        Context inner = ctx;
        inner.swaps.resize(reaching);
        return inner;
    }

    int find_sprite(const Part& part, const std::string& name) {
        auto it = book_.by_name.find(name);
        if (it == book_.by_name.end()) fail(part.where, "unknown part sprite '" + name + "'");
        return it->second;
    }

    const Letters& find_grid(const Part& part, const std::string& name) {
        auto it = book_.grids.find(name);
        if (it == book_.grids.end()) fail(part.where, "unknown grid '" + name + "'");
        return it->second.letters;
    }

    // A part as it lands in frame `frame_index`: its letters and its top-left corner.
    Shape part_letters(const Part& part, int frame_index, const Context& ctx) {
        Shape out;
        std::size_t reach = 0; // a sprite part is recoloured inside, piece by piece
        switch (part.source) {
        case Source::pixels:
            out.letters = part.pixels;
            reach = ctx.swaps.size();
            break;
        case Source::grid:
            out.letters = find_grid(part, renamed(part.name, ctx));
            reach = swaps_reaching(part.name, ctx);
            break;
        case Source::sprite: {
            int index = find_sprite(part, renamed(part.name, ctx));
            auto frames =
                sprite_frames(index, within(ctx, swaps_reaching(part.name, ctx)), part.where);
            // The frame number can be checked only now, as the number of frames is not known until
            // the other sprite has been composed.
            if (part.frame < 0 || part.frame >= int(frames.size()))
                fail(part.where,
                     "sprite '" + part.name + "' has no frame " + std::to_string(part.frame));
            out.letters = std::move(frames[std::size_t(part.frame)]);
            break;
        }
        default:
            out = draw_shape(part, book_.palette);
            reach = ctx.swaps.size();
            // A polygon is charged its pixels times its points, the work its loops did: 100 x 100
            // with 6 points costs 60000.
            spend(part.where,
                  (long long)out.letters.w * out.letters.h * (long long)part.points.size());
            break;
        }
        // The part's own flip and swap come before the context's swaps, so for a grid, pixels or a
        // shape the variant recolours the letters the part's swap has already changed. A flip
        // mirrors the part in its own rectangle and does not move its corner.
        apply(out.letters, part.transform);
        recolour(out.letters, ctx, reach);
        auto [ax, ay] = part.at[std::size_t(frame_index) % part.at.size()];
        // Added and not assigned, because a shape already has a corner from its coordinates; other
        // sources start at 0, 0.
        out.left += ax;
        out.top += ay;
        return out;
    }

    // Lays the pieces over one another in order. The frame always starts at 0, 0 and reaches as
    // far right and down as the pieces do.
    Letters assemble(const std::vector<Shape>& pieces, const Where& where) {
        long long w = 0, h = 0;
        for (const Shape& s : pieces) {
            if (s.letters.w == 0 || s.letters.h == 0) continue; // an empty slot takes no room
            w = std::max(w, (long long)s.left + s.letters.w);
            h = std::max(h, (long long)s.top + s.letters.h);
        }
        if (w > max_sprite_side || h > max_sprite_side)
            fail(where, "a frame may be at most " + std::to_string(max_sprite_side) + " x " +
                            std::to_string(max_sprite_side));
        // Charged before the allocation. The extra 1 makes even an empty frame cost something, so
        // endless nesting of empty parts meets the limit too.
        spend(where, w * h + 1);
        Letters out{int(w), int(h)};
        // The loops start at -top and -left when these are above 0, which cuts what lies above or
        // left of the frame. The right and bottom need no test, as the size was taken from these
        // same pieces.
        for (const Shape& s : pieces)
            for (int y = std::max(0, -s.top); y < s.letters.h; ++y)
                for (int x = std::max(0, -s.left); x < s.letters.w; ++x) {
                    char c = s.letters.at(x, y);
                    if (c != clear_letter) out.at(s.left + x, s.top + y) = c;
                }
        return out;
    }

    // Makes every frame of a definition that is not a variant's, then brings them all to one size.
    std::vector<Letters> build(const Def& def, const Context& ctx) {
        std::vector<Letters> frames;
        std::vector<Transform> transforms;
        if (def.repeated) {
            std::vector<Letters> sources;
            if (!def.repeat_grids.empty()) {
                for (const std::string& g : def.repeat_grids) {
                    sources.push_back(find_grid(def.repeat_source, renamed(g, ctx)));
                    recolour(sources.back(), ctx, swaps_reaching(g, ctx));
                }
            } else {
                const std::string& name = def.repeat_source.name;
                int index = find_sprite(def.repeat_source, renamed(name, ctx));
                sources = sprite_frames(index, within(ctx, swaps_reaching(name, ctx)),
                                        def.repeat_source.where);
            }
            for (std::size_t i = 0; i < sources.size(); ++i) {
                std::vector<Shape> pieces;
                Shape first{sources[i], def.repeat_source.at[0].first,
                            def.repeat_source.at[0].second};
                apply(first.letters, def.repeat_source.transform);
                pieces.push_back(std::move(first));
                // Part offsets are chosen by the index of the repeated frame, so a list of offsets
                // can follow the movement of the sprite underneath.
                for (const Part& part : def.repeat_parts)
                    pieces.push_back(part_letters(part, int(i), ctx));
                frames.push_back(assemble(pieces, def.where));
                transforms.emplace_back();
            }
        } else {
            for (std::size_t i = 0; i < def.frames.size(); ++i) {
                const FrameDef& frame = def.frames[i];
                std::vector<Shape> pieces;
                for (const Part& part : frame.parts)
                    pieces.push_back(part_letters(part, int(i), ctx));
                frames.push_back(assemble(pieces, frame.where));
                transforms.push_back(frame.transform);
            }
        }
        if (frames.size() > std::size_t(max_frames)) fail(def.where, "too many frames");
        // The sprite is as large as its widest and its highest frame. A written size replaces this
        // and can cut frames as well as enlarge them.
        int w = 0, h = 0;
        for (const Letters& f : frames) w = std::max(w, f.w), h = std::max(h, f.h);
        if (def.size) std::tie(w, h) = *def.size;
        if ((long long)w * h * (long long)frames.size() > max_sprite_pixels)
            fail(def.where, "sprite '" + def.name + "' is too big");
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // Smaller frames are filled with clear letters on the right and at the bottom, so each
            // pixel keeps its distance from the sprite's origin.
            Letters padded(w, h);
            for (int y = 0; y < std::min(h, frames[i].h); ++y)
                for (int x = 0; x < std::min(w, frames[i].w); ++x)
                    padded.at(x, y) = frames[i].at(x, y);
            // Done after the padding, so that a flip mirrors within the sprite's full width. In a
            // sprite 10 wide, column 0 of a frame 6 wide lands in column 9, not in 5.
            apply(padded, transforms[i]);
            frames[i] = std::move(padded);
        }
        return frames;
    }

    // Adds to one total for the whole load. Sprites composed anew inside a variant are charged
    // again, so the limit bounds the work done and not only the size of the results.
    void spend(const Where& where, long long pixels) {
        spent_ += pixels;
        if (spent_ > max_composed_pixels) fail(where, "the sprites are too big to compose");
    }

    Book& book_;
    long long spent_ = 0;
    std::vector<bool> done_;
    // A map, so that the reference frames() hands out stays valid when other results are added.
    std::map<int, std::vector<Letters>> results_;
    std::vector<int> state_;
    std::vector<int> stack_;
    Where where_;
};

// Adds one pixel on each side and puts ink on the clear pixels that touch a solid one to the left,
// right, above or below; touching at a corner is not enough.
Letters outlined(const Letters& in, char ink) {
    Letters out(in.w + 2, in.h + 2);
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x) out.at(x + 1, y + 1) = in.at(x, y);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            if (out.at(x, y) != clear_letter) continue;
            // Looks at the input and not at `out`, where ink has already been laid; otherwise the
            // outline would spread from pixel to pixel.
            auto solid = [&](int sx, int sy) {
                sx -= 1, sy -= 1;
                return sx >= 0 && sy >= 0 && sx < in.w && sy < in.h &&
                       in.at(sx, sy) != clear_letter;
            };
            if (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1))
                out.at(x, y) = ink;
        }
    return out;
}

// Takes name and place from `def` and geometry from `shape`. The two are the same for a written
// sprite; for a variant's sprite, `shape` is its base.
Sprite finish(const Def& def, const Def& shape, const std::vector<Letters>& letters,
              const Palette& palette) {
    Sprite s;
    s.name = def.name;
    s.file = def.where.file;
    s.line = def.where.line;
    s.precise = shape.precise;
    std::tie(s.xorigin, s.yorigin) = *shape.origin;
    // The outline moves every pixel one to the right and one down, so an origin of 4, 4 must
    // become 5, 5 to stay on the same spot of the picture.
    int grow = shape.outline ? 1 : 0;
    s.xorigin += grow;
    s.yorigin += grow;
    // Starts inside out, so any solid pixel sets all four edges; if there is none, it still counts
    // as empty below.
    Rect extent{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (const Letters& raw : letters) {
        Letters f = shape.outline ? outlined(raw, palette.ink) : raw;
        s.width = f.w;
        s.height = f.h;
        Image img(f.w, f.h);
        // Starts as all zeros and is filled for every sprite, precise or not. Outline pixels count
        // as solid, as they are already part of `f`.
        std::vector<std::uint8_t> mask(f.px.size());
        int first = -1, last = -1;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) {
                char c = f.at(x, y);
                if (c == clear_letter) continue;
                img.at(x, y) = palette.colours.at(c);
                mask[std::size_t(y) * f.w + x] = 1;
                if (first < 0 || x < first) first = x;
                last = std::max(last, x);
                extent.left = std::min(extent.left, x), extent.right = std::max(extent.right, x);
                extent.top = std::min(extent.top, y), extent.bottom = std::max(extent.bottom, y);
            }
        s.frames.push_back(std::move(img));
        s.masks.push_back(std::move(mask));
        s.columns.emplace_back(first, last);
    }
    if (shape.box) {
        s.box = *shape.box;
        // A written box is moved along with the picture but not widened, so it leaves the outline
        // out. A box found from the pixels covers the solid pixels of all frames together, outline
        // included.
        s.box.left += grow, s.box.right += grow, s.box.top += grow, s.box.bottom += grow;
    } else if (!extent.empty()) {
        s.box = extent;
    } else {
        s.box = Rect{};
    }
    return s;
}

} // namespace

std::vector<std::string> sprite_files(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    std::error_code ec;
    // The error_code forms of the constructor and of increment end the loop on a failure, which is
    // then reported once with the folder's name.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".toml")
            paths.push_back(it->path().generic_string());
    if (ec) throw ContentError(folder, 0, "cannot read the sprite folder");
    // The order in which a directory is listed is not fixed. Sorting makes the order of the
    // sprites, and which of two equal names counts as the first, the same on every run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<Sprite> load_sprites(const std::string& folder, const Palette& palette,
                                 ContentErrors* errors) {
    std::vector<std::string> paths;
    if (!read_noting(errors, [&] { paths = sprite_files(folder); })) return {};
    return load_sprite_files(paths, palette, errors);
}

std::vector<Sprite> load_sprite_files(const std::vector<std::string>& paths, const Palette& palette,
                                      ContentErrors* errors) {
    Book book{palette, {}, {}, {}, {}};
    std::vector<std::pair<Variant*, std::size_t>> pending;
    for (const std::string& path : paths) {
        // The sizes before the file is read mark how far to go back if it fails partway.
        std::size_t defs = book.defs.size(), variants = book.variants.size(),
                    waiting = pending.size();
        if (read_noting(errors, [&] { read_file(path, book, pending); })) continue;
        // A file with a mistake adds nothing: what it had put in the book comes out again.
        book.defs.erase(book.defs.begin() + std::ptrdiff_t(defs), book.defs.end());
        // Names whose position lies beyond the old size belonged to the failed file; left in, they
        // would point at definitions no longer there.
        std::erase_if(book.by_name, [&](const auto& e) { return std::size_t(e.second) >= defs; });
        // Grids have no position to go by, so they are found by their file. When the mistake was a
        // grid name used twice, the earlier file's grid stays.
        std::erase_if(book.grids, [&](const auto& e) { return e.second.where.file == path; });
        // Entries in pending point to variants, so both lists go back to their old lengths
        // together; expand_variants would otherwise follow pointers to destroyed variants.
        pending.erase(pending.begin() + std::ptrdiff_t(waiting), pending.end());
        book.variants.erase(book.variants.begin() + std::ptrdiff_t(variants), book.variants.end());
    }
    // Runs once every file is read, so a variant can match sprites from any of them, and before
    // the Composer is made, as this changes the positions of the definitions.
    expand_variants(book, pending, errors);

    // One Composer serves the whole load, so sprites share finished parts and draw on the same
    // pixel limit.
    Composer composer(book);
    std::vector<Sprite> sprites;
    sprites.reserve(book.defs.size());
    for (std::size_t i = 0; i < book.defs.size(); ++i) {
        const Def& def = book.defs[i];
        const Def& shape = def.base >= 0 ? book.defs[std::size_t(def.base)] : def;
        // A sprite that cannot be composed is left out; the sprites after it still are.
        if (!read_noting(errors, [&] {
                // The push comes last, after composing and finishing, so a sprite that fails
                // leaves nothing behind in the list.
                sprites.push_back(finish(def, shape, composer.frames(int(i)), palette));
            }))
            composer.recover();
    }
    return sprites;
}

} // namespace tulo
