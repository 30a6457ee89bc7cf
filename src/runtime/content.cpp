#include "content.h"

#include "instance.h"
#include "toml_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace tulo {

namespace {

constexpr int cell = 16; // grid cells are 16 x 16 room pixels
constexpr std::int64_t ids_per_room = 100000;
constexpr std::size_t max_room_file = 4 << 20;
constexpr int max_room_side = 1 << 16;

int line_of(const toml::node& n) { return int(n.source().begin.line); }

[[noreturn]] void fail(const std::string& file, const toml::node& n, const std::string& what) {
    throw ContentError(file, line_of(n), what);
}

toml::table parse(const std::string& path, std::size_t limit) {
    return parse_toml(read_content_text(path, limit), path);
}

// The keys of a table in the order they stand in the file.
std::vector<std::pair<std::string, const toml::node*>> in_file_order(const toml::table& t) {
    std::vector<std::pair<std::string, const toml::node*>> keys;
    for (auto&& [k, v] : t) keys.emplace_back(std::string(k.str()), &v);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        auto pa = a.second->source().begin, pb = b.second->source().begin;
        return pa.line != pb.line ? pa.line < pb.line : pa.column < pb.column;
    });
    return keys;
}

double number(const std::string& file, const toml::node& n, const std::string& what) {
    if (n.is_number())
        if (auto v = n.value<double>()) return *v;
    fail(file, n, what + " must be a number");
}

std::pair<double, double> pair_of(const std::string& file, const toml::node& n,
                                  const std::string& what) {
    const toml::array* a = n.as_array();
    if (!a || a->size() != 2) fail(file, n, what + " must be two numbers, [x, y]");
    return {number(file, *a->get(0), what), number(file, *a->get(1), what)};
}

bool flag(const std::string& file, const toml::node& n, const std::string& what) {
    if (n.is_boolean()) return *n.value<bool>();
    fail(file, n, what + " must be true or false");
}

std::string text(const std::string& file, const toml::node& n, const std::string& what) {
    if (auto v = n.value<std::string>()) return *v;
    fail(file, n, what + " must be a text");
}

SpriteId sprite_named(const Content& c, const std::string& file, const toml::node& n) {
    std::string name = text(file, n, "a sprite");
    SpriteId s = c.sprite(name);
    if (!s) fail(file, n, "no sprite is named \"" + name + "\"");
    return s;
}

Backdrop read_backdrop(const Content& c, const std::string& file, const toml::node& n) {
    const toml::table* t = n.as_table();
    if (!t) fail(file, n, "a backdrop must be a table");
    Backdrop b;
    bool has_sprite = false;
    for (auto& [key, v] : in_file_order(*t)) {
        if (key == "sprite") {
            b.sprite = sprite_named(c, file, *v);
            has_sprite = true;
        } else if (key == "offset") {
            auto [x, y] = pair_of(file, *v, key);
            b.x = x;
            b.y = y;
        } else if (key == "scroll") {
            auto [x, y] = pair_of(file, *v, key);
            b.xfactor = x;
            b.yfactor = y;
        } else if (key == "speed") {
            auto [x, y] = pair_of(file, *v, key);
            b.hspeed = x;
            b.vspeed = y;
        } else if (key == "tile") {
            const toml::array* a = v->as_array();
            if (!a || a->size() != 2) fail(file, *v, "tile must be [across, down]");
            b.htile = flag(file, *a->get(0), key);
            b.vtile = flag(file, *a->get(1), key);
        } else if (key == "visible") {
            b.visible = flag(file, *v, key);
        } else {
            fail(file, *v, "a backdrop has no setting \"" + key + "\"");
        }
    }
    if (!has_sprite) fail(file, n, "a backdrop needs a sprite");
    return b;
}

Pixel colour_of(const std::string& file, const toml::node& n) {
    auto v = n.value<std::int64_t>();
    if (!v || *v < 0 || *v > 0xffffff) fail(file, n, "a colour must be a number 0xBBGGRR");
    return from_bgr(std::uint32_t(*v));
}

void load_themes(Content& c, const std::string& path) {
    if (!fs::exists(path)) return;
    toml::table root = parse(path, max_room_file);
    for (auto& [name, node] : in_file_order(root)) {
        const toml::table* t = node->as_table();
        if (!t) fail(path, *node, "a theme must be a table");
        Theme theme;
        theme.name = name;
        theme.file = path;
        for (auto& [key, v] : in_file_order(*t)) {
            if (key == "ground") {
                theme.ground = sprite_named(c, path, *v);
                if (c.get(theme.ground)->frame_count() < 16)
                    fail(path, *v, "the ground sprite needs 16 frames, one a neighbour pattern");
            } else if (key == "ground_kinds" || key == "joins" || key == "front") {
                const toml::array* a = v->as_array();
                if (!a) fail(path, *v, key + " must be a list of kind names");
                auto& kinds = key == "joins"   ? theme.joins
                              : key == "front" ? theme.front
                                               : theme.ground_kinds;
                for (const toml::node& n : *a) {
                    std::string kind = text(path, n, "a kind");
                    if (!c.registry->find(kind)) fail(path, n, "no kind is named \"" + kind + "\"");
                    kinds.insert(kind);
                }
            } else if (key == "joins_above_below" || key == "joins_beside") {
                const toml::table* p = v->as_table();
                if (!p) fail(path, *v, key + " must be a table of kind = [kinds]");
                auto& table = key == "joins_beside" ? theme.joins_beside : theme.joins_above_below;
                for (auto& [piece, list] : in_file_order(*p)) {
                    if (!c.registry->find(piece))
                        fail(path, *list, "no kind is named \"" + std::string(piece) + "\"");
                    const toml::array* a = list->as_array();
                    if (!a) fail(path, *list, key + " lists the kinds a piece joins");
                    Theme::Kinds& kinds = table[std::string(piece)];
                    for (const toml::node& n : *a) {
                        std::string kind = text(path, n, "a kind");
                        if (!c.registry->find(kind))
                            fail(path, n, "no kind is named \"" + kind + "\"");
                        kinds.insert(kind);
                    }
                }
            } else if (key == "piece_joins") {
                const toml::array* a = v->as_array();
                if (!a) fail(path, *v, "piece_joins must be a list of lists of kind names");
                for (const toml::node& g : *a) {
                    const toml::array* names = g.as_array();
                    if (!names) fail(path, g, "each group of piece_joins must be a list of kinds");
                    Theme::Kinds group;
                    for (const toml::node& n : *names) {
                        std::string kind = text(path, n, "a kind");
                        if (!c.registry->find(kind))
                            fail(path, n, "no kind is named \"" + kind + "\"");
                        group.insert(kind);
                    }
                    theme.piece_joins.push_back(std::move(group));
                }
            } else if (key == "pieces") {
                const toml::table* p = v->as_table();
                if (!p) fail(path, *v, "pieces must be a table of kind = sprite");
                for (auto& [kind, s] : in_file_order(*p)) {
                    if (!c.registry->find(kind))
                        fail(path, *s, "no kind is named \"" + kind + "\"");
                    theme.pieces[kind] = sprite_named(c, path, *s);
                }
            } else if (key == "backdrops") {
                const toml::array* a = v->as_array();
                if (!a) fail(path, *v, "backdrops must be a list");
                for (const toml::node& b : *a) theme.backdrops.push_back(read_backdrop(c, path, b));
            } else if (key == "colour") {
                theme.colour = colour_of(path, *v);
            } else {
                fail(path, *v, "a theme has no setting \"" + key + "\"");
            }
        }
        if (!theme.ground) fail(path, *node, "a theme needs a ground sprite");
        c.themes.push_back(std::move(theme));
    }
}

// A table of numbered content: `[numbers]` with one "N" = "name" a row, each name
// resolved by `resolve` (invalid when there is no such thing).
template <class Id, class Resolve>
void load_numbers(const std::string& file, const char* what, std::map<int, Id>& out,
                  Resolve&& resolve) {
    if (!fs::exists(file)) return;
    toml::table root = parse(file, max_room_file);
    for (auto& [key, node] : in_file_order(root)) {
        const toml::table* t = node->as_table();
        if (key != "numbers" || !t) fail(file, *node, "the file holds one table, [numbers]");
        for (auto& [number, entry] : in_file_order(*t)) {
            int n = 0;
            auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
            if (ec != std::errc() || end != number.data() + number.size())
                fail(file, *entry,
                     std::string("a ") + what + " number must be a whole number, not \"" + number +
                         "\"");
            std::string name = text(file, *entry, std::string("a ") + what);
            Id id = resolve(name);
            if (!id) fail(file, *entry, std::string("no ") + what + " is named \"" + name + "\"");
            out[n] = id;
        }
    }
}

void load_music_numbers(Content& c, const std::string& file) {
    load_numbers(file, "tune", c.music_numbers, [&](const std::string& n) { return c.sound(n); });
}

void load_background_numbers(Content& c, const std::string& file) {
    load_numbers(file, "background", c.background_numbers,
                 [&](const std::string& n) { return c.sprite(n); });
}

// One table of names and texts: `store_page = "https://..."`.
void load_settings(Content& c, const std::string& file) {
    if (!fs::exists(file)) return;
    toml::table root = parse(file, max_room_file);
    for (auto& [name, node] : in_file_order(root))
        c.settings[std::string(name)] = text(file, *node, "a setting");
}

// The room order: each room by name, or pinned at its index, { room = "level1", at = 12 }.
void load_order(Content& c, const std::string& file) {
    toml::table t = parse(file, max_room_file);
    for (auto& [key, v] : in_file_order(t))
        if (key != "rooms") fail(file, *v, "the room order has no setting \"" + key + "\"");
    const toml::array* names = t["rooms"].as_array();
    if (!names) throw ContentError(file, 1, "the order needs rooms = [names]");
    for (const toml::node& n : *names) {
        // A room the content addresses by index is pinned there. A room added or dropped
        // before it shows here, not in play.
        std::string name;
        if (const toml::table* pin = n.as_table()) {
            const toml::node* room = pin->get("room");
            const toml::node* at = pin->get("at");
            if (!room || !at || pin->size() != 2)
                fail(file, n, "a pinned room is { room = \"name\", at = index }");
            name = text(file, *room, "a room name");
            std::optional<std::int64_t> index = at->value<std::int64_t>();
            if (!index) fail(file, *at, "a room's index must be a whole number");
            if (*index != std::int64_t(c.rooms.size()))
                fail(file, n,
                     "\"" + name + "\" must stand at " + std::to_string(*index) + ", not at " +
                         std::to_string(c.rooms.size()));
        } else {
            name = text(file, n, "a room name");
        }
        if (c.room_names.count(name)) fail(file, n, "\"" + name + "\" is named twice");
        RoomDef r;
        r.name = name;
        c.room_names[name] = RoomId{std::int32_t(c.rooms.size())};
        c.rooms.push_back(r);
        c.order_file_names.push_back(name);
    }
}

void load_paths(Content& c, const std::string& file) {
    if (!fs::exists(file)) return;
    toml::table root = parse(file, max_room_file);
    for (auto& [name, node] : in_file_order(root)) {
        const toml::table* t = node->as_table();
        if (!t) fail(file, *node, "a path must be a table");
        Path p;
        p.name = name;
        p.file = file;
        p.line = line_of(*node);
        for (auto& [key, v] : in_file_order(*t)) {
            if (key == "closed")
                p.closed = flag(file, *v, key);
            else if (key == "points") {
                const toml::array* a = v->as_array();
                if (!a) fail(file, *v, "points must be a list of [x, y]");
                for (const toml::node& pt : *a) p.points.push_back(pair_of(file, pt, "a point"));
            } else
                fail(file, *v, "a path has no setting \"" + key + "\"");
        }
        if (p.points.size() < 2) fail(file, *node, "a path needs two points or more");
        if (c.path(name)) fail(file, *node, "a second path is named \"" + name + "\"");
        c.paths.push_back(std::move(p));
    }
}

// A room reference: an index of the room order, a room's name, or a path relative to
// the file that refers to it.
RoomId room_reference(Content& c, const std::string& file, const toml::node& n) {
    if (auto i = n.value<std::int64_t>()) {
        if (*i < 0 || std::size_t(*i) >= c.rooms.size())
            fail(file, n, "no room has the index " + std::to_string(*i));
        return RoomId{std::int32_t(*i)};
    }
    std::string name = text(file, n, "a room");
    if (name.find('/') != std::string::npos || name.ends_with(".toml")) {
        fs::path p = fs::path(file).parent_path() / name;
        if (!fs::exists(p)) fail(file, n, "no room file " + name);
        return c.add_room_file(p.string());
    }
    RoomId r = c.room(name);
    if (!r) fail(file, n, "no room is named \"" + name + "\"");
    return r;
}

FieldValue setting_value(Content& c, const std::string& file, const FieldInfo& f,
                         const toml::node& n) {
    auto whole = [&](const toml::node& v) -> Real {
        if (v.is_boolean()) return *v.value<bool>() ? 1 : 0;
        return number(file, v, "\"" + f.name + "\"");
    };
    switch (f.type) {
    case FieldType::number:
    case FieldType::flag:
    case FieldType::handle:
        return whole(n);
    case FieldType::text:
        return text(file, n, "\"" + f.name + "\"");
    case FieldType::sprite:
        return Real(sprite_named(c, file, n).index);
    case FieldType::sound: {
        std::string name = text(file, n, "\"" + f.name + "\"");
        SoundId s = c.sound(name);
        if (!s) fail(file, n, "no sound is named \"" + name + "\"");
        return Real(s.index);
    }
    case FieldType::room:
        return Real(room_reference(c, file, n).index);
    case FieldType::numbers: {
        const toml::array* a = n.as_array();
        if (!a) fail(file, n, "\"" + f.name + "\" must be a list of numbers");
        std::vector<Real> out;
        for (const toml::node& v : *a) out.push_back(whole(v));
        return out;
    }
    }
    return Real(0);
}

// One placed instance from a table: kind, at, id and the creation settings.
Placement read_place(Content& c, const std::string& file, const toml::table& t,
                     const toml::node& where, std::string kind_name, double at_x, double at_y) {
    Placement p;
    p.line = line_of(where);
    p.x = at_x;
    p.y = at_y;
    std::vector<std::pair<std::string, const toml::node*>> rest;
    for (auto& [key, v] : in_file_order(t)) {
        if (key == "kind")
            kind_name = text(file, *v, "kind");
        else if (key == "at") {
            auto [x, y] = pair_of(file, *v, "at");
            p.x = at_x + x;
            p.y = at_y + y;
        } else if (key == "id") {
            auto id = v->value<std::int64_t>();
            if (!id || *id < 0 || *id >= ids_per_room)
                fail(file, *v,
                     "id must be a whole number from 0 to " + std::to_string(ids_per_room - 1));
            p.id = *id;
        } else
            rest.emplace_back(key, v);
    }
    if (kind_name.empty()) fail(file, where, "a placed instance needs a kind");
    p.kind = c.registry->find(kind_name);
    if (!p.kind) fail(file, where, "no kind is named \"" + kind_name + "\"");
    const KindInfo& k = c.registry->info(p.kind);
    if (k.abstract_kind) fail(file, where, "\"" + kind_name + "\" is a parent kind, never placed");
    for (auto& [key, v] : rest) {
        if (key == "scale") { // both scales at once: scale = [x, y]
            auto [sx, sy] = pair_of(file, *v, "scale");
            for (auto [name, value] : {std::pair{"xscale", sx}, std::pair{"yscale", sy}}) {
                Setting s;
                s.field = int(k.field(name) - k.fields.data());
                s.value = Real(value);
                s.line = line_of(*v);
                p.settings.push_back(std::move(s));
            }
            continue;
        }
        const FieldInfo* f = k.field(key);
        if (!f || key == "id")
            fail(file, *v, "the kind \"" + kind_name + "\" has no field \"" + key + "\"");
        Setting s;
        s.field = int(f - k.fields.data());
        s.value = setting_value(c, file, *f, *v);
        s.line = line_of(*v);
        p.settings.push_back(std::move(s));
    }
    return p;
}

struct LegendEntry {
    std::string kind;
    const toml::table* settings = nullptr;
    const toml::node* where = nullptr;
};

// Where the rows of a string stand in the file's text: a one-line string holds them all
// on its line; a multi-line string starts on the line of its opening quotes, or on the
// next when a line break follows them at once (that one is not part of the string).
struct StringRows {
    int first_line = 0;
    bool multiline = false;
    int line(int row) const { return multiline ? first_line + row : first_line; }
};

StringRows rows_in_text(std::string_view source, const toml::node& n) {
    toml::source_position begin = n.source().begin;
    StringRows out{int(begin.line), false};
    std::size_t at = 0;
    for (toml::source_index line = 1; line < begin.line; ++line) {
        at = source.find('\n', at);
        if (at == std::string_view::npos) return out;
        ++at;
    }
    // Columns count characters, not bytes.
    for (toml::source_index col = 1; col < begin.column && at < source.size(); ++col) {
        ++at;
        while (at < source.size() && (static_cast<unsigned char>(source[at]) & 0xc0) == 0x80) ++at;
    }
    std::string_view value = source.substr(std::min(at, source.size()));
    if (value.starts_with("\"\"\"") || value.starts_with("'''")) {
        out.multiline = true;
        value.remove_prefix(3);
        if (value.starts_with('\n') || value.starts_with("\r\n")) ++out.first_line;
    }
    return out;
}

// The grid: each character a 16-px cell; a row run of one terrain kind is one scaled
// instance; the theme draws each terrain cell's tile. `source` is the file's text.
void read_grid(Content& c, RoomDef& room, const std::string& file, std::string_view source,
               const toml::node& grid_node, const toml::table* legend_table, double gx, double gy) {
    std::string grid = text(file, grid_node, "grid");
    StringRows where = rows_in_text(source, grid_node);
    std::vector<std::string> rows;
    std::istringstream in(grid);
    for (std::string row; std::getline(in, row);) {
        if (!row.empty() && row.back() == '\r') row.pop_back();
        rows.push_back(row);
    }
    std::map<char, LegendEntry> legend;
    legend['.'] = {};
    legend[' '] = {};
    if (legend_table)
        for (auto& [key, v] : in_file_order(*legend_table)) {
            if (key.size() != 1) fail(file, *v, "a legend key must be one character");
            LegendEntry e;
            e.where = v;
            if (auto name = v->value<std::string>())
                e.kind = *name;
            else if (const toml::table* t = v->as_table()) {
                e.settings = t;
                if (auto k = t->get("kind"); k && k->is_string()) e.kind = *k->value<std::string>();
            }
            if (e.kind.empty()) fail(file, *v, "a legend entry needs a kind");
            if (!c.registry->find(e.kind)) fail(file, *v, "no kind is named \"" + e.kind + "\"");
            legend[key[0]] = e;
        }
    auto entry_at = [&](int r, int col) -> const LegendEntry* {
        if (r < 0 || r >= int(rows.size()) || col < 0 || col >= int(rows[std::size_t(r)].size()))
            return nullptr;
        auto it = legend.find(rows[std::size_t(r)][std::size_t(col)]);
        return it == legend.end() || it->second.kind.empty() ? nullptr : &it->second;
    };
    const Theme* theme = room.theme.empty() ? nullptr : c.theme(room.theme);
    // What a piece joins along one axis besides itself; none when the theme says nothing.
    auto joined_along = [&](const std::string& kind, bool vertical) -> const Theme::Kinds* {
        const auto& table = vertical ? theme->joins_above_below : theme->joins_beside;
        auto it = table.find(kind);
        return it == table.end() ? nullptr : &it->second;
    };
    // Whether the cell (r, col) joins a cell of `kind` for drawing: ground joins ground
    // (and what the theme says it joins), a piece joins the same piece and what it joins
    // along that axis. Ground runs on beyond the grid's sides and bottom, never above its
    // top; a piece that joins along an axis runs on beyond the grid that way.
    auto joins = [&](int r, int col, const std::string& kind, bool ground, bool vertical) {
        const Theme::Kinds* along = ground ? nullptr : joined_along(kind, vertical);
        if (r < 0) return along != nullptr;
        if (r >= int(rows.size()) || col < 0 || col >= int(rows[std::size_t(r)].size()))
            return ground || along;
        const LegendEntry* e = entry_at(r, col);
        if (!e) return false;
        if (!ground) return theme->pieces_join(e->kind, kind) || (along && along->count(e->kind));
        return theme->ground_kinds.count(e->kind) || theme->joins.count(e->kind);
    };
    auto neighbours = [&](int r, int col, const std::string& kind, bool ground) {
        return (joins(r - 1, col, kind, ground, true) ? 1 : 0) |
               (joins(r, col + 1, kind, ground, false) ? 2 : 0) |
               (joins(r + 1, col, kind, ground, true) ? 4 : 0) |
               (joins(r, col - 1, kind, ground, false) ? 8 : 0);
    };
    for (int r = 0; r < int(rows.size()); ++r) {
        const std::string& row = rows[std::size_t(r)];
        int line = where.line(r);
        for (int col = 0; col < int(row.size());) {
            char ch = row[std::size_t(col)];
            auto it = legend.find(ch);
            if (it == legend.end())
                throw ContentError(file, line,
                                   std::string("the grid's '") + ch + "' is not in the legend");
            const LegendEntry& e = it->second;
            if (e.kind.empty()) {
                ++col;
                continue;
            }
            KindId kind = c.registry->find(e.kind);
            const KindInfo& k = c.registry->info(kind);
            int run = 1;
            if (k.terrain && !e.settings)
                while (col + run < int(row.size()) && row[std::size_t(col + run)] == ch) ++run;
            double x = gx + col * cell, y = gy + r * cell;
            Placement p;
            if (e.settings)
                p = read_place(c, file, *e.settings, *e.where, e.kind, x, y);
            else {
                p.kind = kind;
                p.x = x;
                p.y = y;
            }
            p.line = line;
            if (run > 1) {
                const FieldInfo* xs = k.field("xscale");
                p.settings.push_back({int(xs - k.fields.data()), Real(run), line});
            }
            room.placements.push_back(std::move(p));
            bool ground = theme && theme->ground_kinds.count(e.kind);
            auto piece = theme ? theme->pieces.find(e.kind) : decltype(theme->pieces.end()){};
            bool front = theme && theme->front.count(e.kind);
            if (ground || (theme && piece != theme->pieces.end()))
                for (int i = 0; i < run; ++i) {
                    Tile t;
                    t.x = int(x) + i * cell;
                    t.y = int(y);
                    t.sprite = ground ? theme->ground : piece->second;
                    // A sprite of sixteen frames is drawn by its neighbours, else its first.
                    if (c.get(t.sprite)->frame_count() >= 16)
                        t.frame = neighbours(r, col + i, e.kind, ground);
                    (front ? room.front_tiles : room.tiles).push_back(t);
                }
            col += run;
        }
    }
    // Pieces draw after the ground, so a slope's grass may reach into the earth below it.
    if (theme)
        std::stable_partition(room.tiles.begin(), room.tiles.end(),
                              [&](const Tile& t) { return t.sprite == theme->ground; });
}

} // namespace

RoomDef load_room(const std::string& path, Content& c, int order_index) {
    std::string source = read_content_text(path, max_room_file);
    toml::table root = parse_toml(source, path);
    RoomDef room;
    room.file = path;
    room.name = fs::path(path).stem().string();
    const toml::node* grid = nullptr;
    const toml::table* legend = nullptr;
    double gx = 0, gy = 0;
    const toml::array* place = nullptr;
    bool sized = false;
    for (auto& [key, v] : in_file_order(root)) {
        if (key == "size") {
            auto [w, h] = pair_of(path, *v, "size");
            if (w < 1 || h < 1 || w > max_room_side || h > max_room_side)
                fail(path, *v, "a room's size must be 1 to 65536 pixels each way");
            room.width = int(w);
            room.height = int(h);
            sized = true;
        } else if (key == "view") {
            const toml::table* t = v->as_table();
            if (!t) fail(path, *v, "view must be a table");
            for (auto& [vk, vv] : in_file_order(*t)) {
                if (vk == "follow") {
                    std::string kind = text(path, *vv, "follow");
                    room.view.follow = c.registry->find(kind);
                    if (!room.view.follow) fail(path, *vv, "no kind is named \"" + kind + "\"");
                    continue;
                }
                auto [a, b] = pair_of(path, *vv, vk);
                if (vk == "size") {
                    if (a < 1 || b < 1 || a > 4096 || b > 4096)
                        fail(path, *vv, "a view is 1 to 4096 px");
                    room.view.w = int(a);
                    room.view.h = int(b);
                } else if (vk == "border") {
                    room.view.border_x = int(a);
                    room.view.border_y = int(b);
                } else
                    fail(path, *vv, "a view has no setting \"" + vk + "\"");
            }
        } else if (key == "theme") {
            room.theme = text(path, *v, "theme");
            const Theme* t = c.theme(room.theme);
            if (!t) fail(path, *v, "no theme is named \"" + room.theme + "\"");
            room.colour = t->colour;
            if (room.backdrops.empty()) room.backdrops = t->backdrops;
        } else if (key == "colour") {
            room.colour = colour_of(path, *v);
        } else if (key == "backdrops") {
            const toml::array* a = v->as_array();
            if (!a) fail(path, *v, "backdrops must be a list");
            room.backdrops.clear();
            for (const toml::node& b : *a) room.backdrops.push_back(read_backdrop(c, path, b));
        } else if (key == "tile_depth") {
            room.tile_depth = int(number(path, *v, "tile_depth"));
        } else if (key == "grid") {
            grid = v;
        } else if (key == "grid_at") {
            std::tie(gx, gy) = pair_of(path, *v, "grid_at");
        } else if (key == "legend") {
            legend = v->as_table();
            if (!legend) fail(path, *v, "legend must be a table of character = kind");
        } else if (key == "place") {
            place = v->as_array();
            if (!place) fail(path, *v, "place must be a list of tables");
        } else {
            fail(path, *v, "a room has no setting \"" + key + "\"");
        }
    }
    if (!sized) throw ContentError(path, 1, "a room needs a size");
    // `place` first, in file order, then the grid row by row. A placed identity keys the
    // saved progress of its instance, so two instances of a room never share one.
    std::set<std::int64_t> ids;
    if (place)
        for (const toml::node& n : *place) {
            const toml::table* t = n.as_table();
            if (!t) fail(path, n, "each placed instance must be a table");
            const toml::node* at = t->get("at");
            if (!at) fail(path, n, "a placed instance needs at = [x, y]");
            room.placements.push_back(read_place(c, path, *t, n, "", 0, 0));
            std::int64_t id = room.placements.back().id;
            if (id >= 0 && !ids.insert(id).second)
                fail(path, n, "the id " + std::to_string(id) + " is placed twice");
        }
    if (grid)
        read_grid(c, room, path, source, *grid, legend, gx, gy);
    else if (legend)
        fail(path, root, "a legend without a grid");
    for (std::size_t i = 0; i < room.placements.size(); ++i)
        if (room.placements[i].id < 0)
            room.placements[i].id = (order_index + 1) * ids_per_room + std::int64_t(i);
    return room;
}

SpriteId Content::sprite(std::string_view name) const {
    auto it = sprite_names.find(name);
    return it == sprite_names.end() ? SpriteId{} : it->second;
}

SoundId Content::sound(std::string_view name) const {
    auto it = sound_names.find(name);
    return it == sound_names.end() ? SoundId{} : it->second;
}

const std::string& Content::setting(std::string_view name) const {
    static const std::string none;
    auto it = settings.find(name);
    return it == settings.end() ? none : it->second;
}

RoomId Content::room(std::string_view name) const {
    auto it = room_names.find(name);
    return it == room_names.end() ? RoomId{} : it->second;
}

PathId Content::path(std::string_view name) const {
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (paths[i].name == name) return PathId{std::int32_t(i)};
    return {};
}

double Path::length() const {
    double total = 0;
    std::size_t n = points.size();
    for (std::size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
        auto [x1, y1] = points[i];
        auto [x2, y2] = points[(i + 1) % n];
        total += std::hypot(x2 - x1, y2 - y1);
    }
    return total;
}

std::pair<double, double> Path::at(double share) const {
    double want = std::clamp(share, 0.0, 1.0) * length();
    std::size_t n = points.size();
    for (std::size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
        auto [x1, y1] = points[i];
        auto [x2, y2] = points[(i + 1) % n];
        double seg = std::hypot(x2 - x1, y2 - y1);
        if (want <= seg && seg > 0)
            return {x1 + (x2 - x1) * want / seg, y1 + (y2 - y1) * want / seg};
        want -= seg;
    }
    return closed ? points.front() : points.back();
}

const Theme* Content::theme(std::string_view name) const {
    for (const Theme& t : themes)
        if (t.name == name) return &t;
    return nullptr;
}

RoomId Content::add_room_file(const std::string& path) {
    std::string canonical = fs::weakly_canonical(path).string();
    if (auto it = room_paths.find(canonical); it != room_paths.end()) return it->second;
    RoomId id{std::int32_t(rooms.size())};
    RoomDef placeholder;
    placeholder.name = fs::path(path).stem().string();
    placeholder.file = path;
    rooms.push_back(placeholder); // so rooms that lead to each other resolve
    room_paths[canonical] = id;
    if (!room_names.count(placeholder.name)) room_names[placeholder.name] = id;
    try {
        RoomDef def = load_room(path, *this, id.index); // may add rooms it leads to
        rooms[std::size_t(id.index)] = std::move(def);
    } catch (const ContentError&) {
        rooms[std::size_t(id.index)].file.clear(); // a room with a mistake is not made
        throw;
    }
    return id;
}

void check_placements(const Content& c, ContentErrors* errors) {
    std::map<std::int64_t, std::pair<std::string, int>> seen;
    std::set<std::int64_t> lasting; // placed instances that go on from room to room
    for (const RoomDef& r : c.rooms)
        for (const Placement& p : r.placements) {
            auto [it, fresh] = seen.emplace(p.id, std::pair{r.file, p.line});
            if (!fresh)
                note(errors, ContentError(r.file, p.line,
                                          "the identity " + std::to_string(p.id) +
                                              " is used again (first at " + it->second.first + ":" +
                                              std::to_string(it->second.second) + ")"));
            if (c.registry->info(p.kind).persistent) lasting.insert(p.id);
        }
    // A handle is looked up among the instances that exist while its room is played: the
    // room's own, and those that go on from room to room.
    for (const RoomDef& r : c.rooms) {
        std::set<std::int64_t> here;
        for (const Placement& p : r.placements) here.insert(p.id);
        for (const Placement& p : r.placements)
            for (const Setting& s : p.settings) {
                const FieldInfo& f = c.registry->info(p.kind).fields[std::size_t(s.field)];
                if (f.type != FieldType::handle) continue;
                double v = number_of(s.value).value();
                auto id = std::int64_t(v);
                if (double(id) == v && (here.count(id) || lasting.count(id))) continue;
                std::ostringstream named;
                named << v;
                note(errors, ContentError(r.file, s.line,
                                          f.name + " = " + named.str() +
                                              " names no instance placed in this room"));
            }
    }
}

std::shared_ptr<const Content> Content::load(const std::string& root_dir,
                                             std::shared_ptr<const Registry> registry,
                                             ContentErrors* errors) {
    auto c = std::make_shared<Content>();
    c->root = root_dir;
    c->registry = std::move(registry);
    fs::path root(root_dir);
    // Each file is read on its own: with a list of errors, one with a mistake is noted
    // and adds nothing (or what it read before the mistake, for the small tables), and
    // the files after it are read all the same.
    auto read = [&](auto&& what) { return read_noting(errors, what); };
    // Without the palette no sprite's letters mean anything.
    if (read([&] { c->palette = load_palette((root / "palette.toml").string()); }))
        c->sprites = load_sprites((root / "sprites").string(), c->palette, errors);
    for (std::size_t i = 0; i < c->sprites.size(); ++i) {
        const Sprite& s = c->sprites[i];
        if (!c->sprite_names.emplace(s.name, SpriteId{std::int32_t(i)}).second)
            note(errors,
                 ContentError(s.file, s.line, "a second sprite is named \"" + s.name + "\""));
    }
    auto add_sounds = [&](const fs::path& folder, bool music) {
        if (!fs::exists(folder)) return;
        for (Sound& s : load_sounds(folder.string(), music,
                                    music ? Render::when_played : Render::now, errors)) {
            SoundId id{std::int32_t(c->sounds.size())};
            if (!c->sound_names.emplace(s.name, id).second) {
                note(errors,
                     ContentError(s.file, s.line, "a second sound is named \"" + s.name + "\""));
                continue;
            }
            c->sounds.push_back(std::move(s));
        }
    };
    add_sounds(root / "sounds", false);
    add_sounds(root / "music", true);
    read([&] { load_themes(*c, (root / "themes.toml").string()); });
    read([&] { load_paths(*c, (root / "paths.toml").string()); });
    read([&] { load_music_numbers(*c, (root / "music" / "numbers.toml").string()); });
    read([&] { load_background_numbers(*c, (root / "backgrounds.toml").string()); });
    read([&] { load_settings(*c, (root / "services.toml").string()); });

    // The room order names every room; files come after, so rooms can refer to any.
    fs::path order = root / "rooms" / "order.toml";
    if (fs::exists(order)) read([&] { load_order(*c, order.string()); });
    std::vector<fs::path> room_files;
    if (fs::exists(root / "rooms"))
        for (auto& e : fs::recursive_directory_iterator(root / "rooms"))
            if (e.is_regular_file() && e.path().extension() == ".toml" && e.path() != order)
                room_files.push_back(e.path());
    std::sort(room_files.begin(), room_files.end());
    // Rooms outside the order (rooms for trying things) follow it, named by their stem.
    for (const fs::path& p : room_files) {
        std::string name = p.stem().string();
        if (c->room_names.count(name)) {
            RoomDef& r = c->rooms[std::size_t(c->room_names[name].index)];
            if (!r.file.empty() && r.file != p.string()) {
                note(errors,
                     ContentError(p.string(), 1, "a second room is named \"" + name + "\""));
                continue;
            }
            r.file = p.string();
        } else {
            RoomDef r;
            r.name = name;
            r.file = p.string();
            c->room_names[name] = RoomId{std::int32_t(c->rooms.size())};
            c->rooms.push_back(r);
        }
    }
    for (std::size_t i = 0; i < c->rooms.size(); ++i)
        if (!c->rooms[i].file.empty())
            c->room_paths[fs::weakly_canonical(c->rooms[i].file).string()] =
                RoomId{std::int32_t(i)};
    for (std::size_t i = 0; i < c->rooms.size(); ++i) {
        if (c->rooms[i].file.empty()) continue;
        std::string file = c->rooms[i].file, name = c->rooms[i].name;
        if (!read([&] {
                RoomDef def = load_room(file, *c, int(i));
                def.name = name;
                c->rooms[i] = std::move(def);
            }))
            c->rooms[i].file.clear(); // a room with a mistake stays unmade
    }
    check_placements(*c, errors);
    // Every name the code uses must be here.
    const Registry& kinds = *c->registry;
    for (const std::string& n : kinds.sprites_named())
        if (!c->sprite(n))
            note(errors,
                 ContentError(root_dir, 0,
                              "the game draws a sprite \"" + n + "\" that content/sprites lacks"));
    for (const std::string& n : kinds.sounds_named())
        if (!c->sound(n))
            note(errors, ContentError(root_dir, 0,
                                      "the game plays a sound \"" + n + "\" that content lacks"));
    for (const std::string& n : kinds.settings_named())
        if (c->setting(n).empty())
            note(errors,
                 ContentError(root_dir, 0,
                              "the game needs a setting \"" + n + "\" that services.toml lacks"));
    for (const std::string& n : kinds.rooms_named())
        if (!c->room(n))
            note(errors,
                 ContentError(root_dir, 0,
                              "the game goes to a room \"" + n + "\" that the room order lacks"));
    return c;
}

} // namespace tulo
