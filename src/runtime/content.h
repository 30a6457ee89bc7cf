#pragma once
// Everything read from content/: the palette, sprites, sounds, rooms and the room
// order, with every name resolved once. Content is immutable while the game runs and
// shared by every copy of the game value.

#include "canvas.h"
#include "kind.h"
#include "sound.h"
#include "sprite.h"
#include "value.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tulo {

// A creation setting, resolved to its field and value.
struct Setting {
    int field = -1; // index into the kind's fields
    FieldValue value;
    int line = 0;
};

struct Placement {
    KindId kind;
    Real x, y;
    std::int64_t id = -4; // the placed identity
    std::vector<Setting> settings;
    int line = 0;
};

struct ViewSetup {
    int w = 384, h = 216;
    int border_x = 176, border_y = 96;
    KindId follow; // the view follows the first instance of this kind, when given
};

struct RoomDef {
    std::string name;
    std::string file; // empty while the room is named in the order but not made yet
    int width = 384, height = 216;
    ViewSetup view;
    Pixel colour = from_rgb(0x9fd2f8);
    std::string theme;
    std::vector<Backdrop> backdrops;
    std::vector<Tile> tiles;
    int tile_depth = 1000;
    // Pieces the theme draws in front of what passes through them (pipes), at this depth.
    std::vector<Tile> front_tiles;
    int front_tile_depth = 10;
    std::vector<Placement> placements;
    bool made() const { return !file.empty(); }
};

// A terrain theme: which sprite frames draw each cell of the grid's ground, and the
// sky behind it. `ground` draws the cells of `ground_kinds` with 16 frames, chosen by
// which of the four neighbours join them (up 1, right 2, down 4, left 8): ground, and
// the kinds in `joins` (the slopes, so that earth under a slope has no grass). Other
// kinds draw their piece: by the same neighbour rule among cells of their own kind
// when the piece has 16 frames, else its first frame; pieces listed together in one
// group of `piece_joins` join each other too (a road and its bridges). A piece may also
// join other kinds along one axis only: above and below (`joins_above_below`) or beside
// it (`joins_beside`), so that an upright pipe standing on the ground or lying against a
// wall runs on into it instead of ending in a mouth; such a piece runs on beyond the
// grid along that axis too. The kinds in `front` draw in front of what travels through
// them (the hero in a pipe), the rest behind everything.
struct Theme {
    using Kinds = std::set<std::string, std::less<>>;
    std::string name;
    std::string file;
    SpriteId ground;
    Kinds ground_kinds, joins, front;
    std::vector<Kinds> piece_joins;
    bool pieces_join(std::string_view a, std::string_view b) const {
        if (a == b) return true;
        for (const auto& group : piece_joins)
            if (group.count(a) && group.count(b)) return true;
        return false;
    }
    std::map<std::string, SpriteId, std::less<>> pieces; // kind name -> sprite
    std::map<std::string, Kinds, std::less<>> joins_above_below, joins_beside;
    std::vector<Backdrop> backdrops;
    Pixel colour = from_rgb(0x9fd2f8);
};

// A path: points an instance follows at a speed, relative to where it started.
struct Path {
    std::string name;
    std::string file;
    int line = 0;
    bool closed = false;
    std::vector<std::pair<double, double>> points;
    double length() const;
    // The point at a share 0..1 of the way along.
    std::pair<double, double> at(double share) const;
};

class Content {
public:
    // Reads content from `root` with kinds from `registry`. Throws ContentError at the
    // first mistake; with `errors`, notes every mistake there instead and reads on: a file
    // with a mistake adds no sprites or sounds, a room with one is not made.
    static std::shared_ptr<const Content> load(const std::string& root,
                                               std::shared_ptr<const Registry> registry,
                                               ContentErrors* errors = nullptr);

    std::string root;
    std::shared_ptr<const Registry> registry;
    Palette palette;
    std::vector<Sprite> sprites;
    std::vector<Sound> sounds;
    std::vector<Theme> themes;
    std::vector<RoomDef> rooms; // in the room order; rooms played by path follow
    std::vector<Path> paths;
    PathId path(std::string_view name) const;
    // Tunes by number (content/music/numbers.toml): rooms name their music by number.
    std::map<int, SoundId> music_numbers;
    SoundId music(int number) const {
        auto it = music_numbers.find(number);
        return it == music_numbers.end() ? SoundId{} : it->second;
    }
    // Background images by number: rooms and room effects name them by number.
    std::map<int, SpriteId> background_numbers;
    SpriteId background(int number) const {
        auto it = background_numbers.find(number);
        return it == background_numbers.end() ? SpriteId{} : it->second;
    }
    // The outside services' settings (content/services.toml): web addresses and ids, by
    // name. Empty for a name the file does not give.
    std::map<std::string, std::string, std::less<>> settings;
    const std::string& setting(std::string_view name) const;
    const Path* get(PathId p) const {
        return p.valid() && std::size_t(p.index) < paths.size() ? &paths[std::size_t(p.index)]
                                                                : nullptr;
    }

    SpriteId sprite(std::string_view name) const;
    SoundId sound(std::string_view name) const;
    RoomId room(std::string_view name) const;
    const Theme* theme(std::string_view name) const;
    const Sprite* get(SpriteId s) const {
        return s.valid() && std::size_t(s.index) < sprites.size() ? &sprites[std::size_t(s.index)]
                                                                  : nullptr;
    }
    const Sound* get(SoundId s) const {
        return s.valid() && std::size_t(s.index) < sounds.size() ? &sounds[std::size_t(s.index)]
                                                                 : nullptr;
    }
    const RoomDef* get(RoomId r) const {
        return r.valid() && std::size_t(r.index) < rooms.size() ? &rooms[std::size_t(r.index)]
                                                                : nullptr;
    }

    // Reads a room file given by path and adds it after the room order (for trying a
    // room, and for test rooms that lead to each other by path).
    RoomId add_room_file(const std::string& path);

    std::map<std::string, SpriteId, std::less<>> sprite_names;
    std::map<std::string, SoundId, std::less<>> sound_names;
    std::map<std::string, RoomId, std::less<>> room_names;
    std::map<std::string, RoomId, std::less<>> room_paths; // rooms read by path, canonical
    std::vector<std::string> order_file_names;             // the room order as written

    // Tables the game works out from content once, after loading (the hero's poses by
    // form): immutable, shared like the rest, found by name.
    template <class T>
    const T* derived(std::string_view name) const {
        auto it = derived_.find(name);
        return it == derived_.end() ? nullptr : static_cast<const T*>(it->second.get());
    }
    template <class T>
    void derive(std::string name, T table) {
        derived_[std::move(name)] = std::make_shared<const T>(std::move(table));
    }

private:
    std::map<std::string, std::shared_ptr<const void>, std::less<>> derived_;
};

// Reads one room file; `order_index` is its place in the room order, for the
// identities of placed instances the file does not write.
RoomDef load_room(const std::string& path, Content& content, int order_index);

// What holds across rooms: every placed identity is used once in the whole game, and
// every handle in a room's settings names an instance placed in that room (or one of a
// kind that goes on from room to room). Content::load checks it; rooms added by path
// afterwards are checked by calling it again. Throws ContentError, or notes each mistake
// in `errors` when given.
void check_placements(const Content& content, ContentErrors* errors = nullptr);

} // namespace tulo
