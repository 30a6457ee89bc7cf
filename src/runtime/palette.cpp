// Reads content/palette.toml: colours that stand alone and ramps of four tones, each
// colour with the one letter that sprite grids use for it.

#include "sprite.h"
#include "toml_file.h"

#include <cctype>
#include <filesystem>

namespace tulo {

namespace {

constexpr char transparent_letter = '.';
constexpr std::size_t rgb_digits = 6;
constexpr std::size_t max_palette_bytes = 64 * 1024; // a palette is a few dozen lines

int line_of(const toml::node& node) { return int(node.source().begin.line); }

Pixel parse_colour(const std::string& file, const toml::node& node) {
    auto text = node.value<std::string>();
    if (!text || text->size() != rgb_digits ||
        text->find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw ContentError(file, line_of(node), "a colour is written as \"rrggbb\"");
    return from_rgb(std::uint32_t(std::stoul(*text, nullptr, 16)));
}

bool usable_letter(char c) {
    return std::isgraph(static_cast<unsigned char>(c)) && c != transparent_letter;
}

void add_letter(Palette& palette, const std::string& file, int line, char letter, Pixel colour) {
    if (!usable_letter(letter))
        throw ContentError(file, line, std::string("'") + letter + "' cannot name a colour");
    if (!palette.colours.emplace(letter, colour).second)
        throw ContentError(file, line, std::string("letter '") + letter + "' is used twice");
}

} // namespace

Palette load_palette(const std::string& path) {
    toml::table root = parse_toml(read_content_text(path, max_palette_bytes), path);
    Palette palette;
    for (auto&& [key, value] : root) {
        int line = int(key.source().begin.line);
        if (key == "ink") {
            auto letter = value.value<std::string>();
            if (!letter || letter->size() != 1) throw ContentError(path, line, "ink is one letter");
            palette.ink = (*letter)[0];
        } else if (key == "colours") {
            auto* table = value.as_table();
            if (!table) throw ContentError(path, line, "colours is a table of letter = \"rrggbb\"");
            for (auto&& [letter, colour] : *table) {
                int at = int(letter.source().begin.line);
                if (letter.str().size() != 1)
                    throw ContentError(path, at, "a colour's name is one letter");
                add_letter(palette, path, at, letter.str()[0], parse_colour(path, colour));
            }
        } else if (key == "ramps") {
            auto* table = value.as_table();
            if (!table) throw ContentError(path, line, "ramps is a table of ramps");
            for (auto&& [name, ramp] : *table) {
                int at = int(name.source().begin.line);
                auto* fields = ramp.as_table();
                const toml::array* colours =
                    fields ? fields->get_as<toml::array>("colours") : nullptr;
                auto letters = fields ? fields->get_as<std::string>("letters") : nullptr;
                if (!colours || !letters || fields->size() != 2)
                    throw ContentError(path, at,
                                       "a ramp is { letters = \"....\", colours = [...] }");
                const std::string& chars = letters->get();
                if (chars.size() != colours->size() || chars.empty())
                    throw ContentError(path, at, "a ramp needs one letter for each colour");
                for (std::size_t i = 0; i < chars.size(); ++i)
                    add_letter(palette, path, at, chars[i], parse_colour(path, *colours->get(i)));
                palette.ramps.emplace(std::string(name.str()), chars);
            }
        } else {
            throw ContentError(path, line, "unknown key '" + std::string(key.str()) + "'");
        }
    }
    if (!palette.colours.count(palette.ink))
        throw ContentError(path, 1,
                           std::string("the ink letter '") + palette.ink + "' has no colour");
    return palette;
}

} // namespace tulo
