#include "workbench.h"

#include "app/save_folder.h"
#include "game/game.h"
#include "game/playthrough.h"
#include "runtime/canvas.h"
#include "runtime/recording.h"
#include "runtime/scale.h"
#include "runtime/trace.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tulo::dev {

namespace {

constexpr int overlay_scale = 2;
constexpr int sheet_scale = 4;
constexpr Pixel box_colour = argb(255, 255, 40, 200);

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in || fs::is_directory(path)) throw std::invalid_argument("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool is_room_path(const std::string& room) {
    return room.ends_with(".toml") || room.find('/') != std::string::npos;
}

void draw_boxes(World& w, Image& view) {
    Canvas c(w.content().sprites, view);
    c.set_offset(w.view().x, w.view().y);
    c.state.colour = box_colour;
    for (Instance* inst : w.all_active()) {
        Rect b = inst->box();
        if (!b.empty()) c.rect(b.left, b.top, b.right, b.bottom, true);
    }
}

std::string temporary_save_dir() {
    fs::path base = fs::temp_directory_path();
    for (int i = 0;; ++i) {
        fs::path p =
            base / ("tulo-dev-save-" + std::to_string(::getpid()) + "-" + std::to_string(i));
        if (fs::create_directory(p)) return p.string();
    }
}

std::shared_ptr<const Content> content_for(const std::string& root, const std::string& room) {
    return load_game_content(root, is_room_path(room) ? room : "");
}

RoomId room_or_fail(const Content& c, const std::string& room) {
    RoomId r = room_named(c, room);
    if (!r) throw std::invalid_argument("no room is named \"" + room + "\"");
    if (!c.get(r)->made()) throw std::invalid_argument("the room \"" + room + "\" is not made yet");
    return r;
}

Font label_font(const Content& c) {
    Font f;
    f.sprite = c.sprite("menufont");
    for (char ch = '!'; ch <= '~'; ++ch) f.chars += ch;
    f.proportional = true;
    f.spacing = -1;
    return f;
}

} // namespace

int play(const PlayOptions& o) {
    auto content = content_for(o.content, o.room);
    RoomId room = room_or_fail(*content, o.room);
    TraceOptions trace{o.watch, o.fields};
    if (std::string why = trace_options_problem(*content->registry, trace); !why.empty())
        throw std::invalid_argument(why);

    // The keys, and the header of a playthrough when they have one: its seed and sets
    // (after which --seed and --set still count) and its restarts.
    Playthrough p;
    if (!o.keys.empty())
        p = fs::is_regular_file(o.keys) ? parse_playthrough(read_whole(o.keys), o.keys)
                                        : parse_playthrough(o.keys, "--keys");
    if (p.names_start && room_named(*content, p.start) != room)
        throw std::invalid_argument(o.keys + " starts in " + p.start + ", not in " + o.room);
    p.start = o.room;
    if (o.seed_given || !p.names_seed) p.seed = o.seed;

    std::string save_dir = o.save_dir.empty() ? temporary_save_dir() : o.save_dir;
    SaveFolder saves(save_dir, std::cerr);
    GameStart base;
    base.files = saves.read_all();
    base.sets = o.sets;
    base.touch = o.touch;
    PlaythroughPlayer player(content, p, base);
    int frames = o.frames >= 0 ? o.frames : (o.keys.empty() ? 1 : player.frames());
    auto write_changed = [&] {
        PlayedGame& g = player.game();
        saves.write_changed(g.files, g.changed);
        g.changed.clear();
    };

    Picture picture;
    picture.overlay_scale = overlay_scale;
    if (!o.shot.empty()) player.set_picture(&picture);
    if (frames == 0) {
        std::cout << trace_line(player.game().world, trace) << "\n";
        player.game().world.outbox().clear();
    }
    // A frame's line is taken once its phases have run, before the room change it asked
    // for is made: that shows from the next line.
    struct TraceWatch : World::FrameWatch {
        const TraceOptions& options;
        std::string line;
        explicit TraceWatch(const TraceOptions& o) : options(o) {}
        void phases_done(World& w) override { line = trace_line(w, options); }
    } watch(trace);
    player.set_frame_watch(&watch);
    std::string line;
    for (int f = 0; f < frames; ++f) {
        if (!player.play()) {
            if (player.game().world.ended()) break;
            player.idle();
        }
        line = watch.line;
        if (!o.last) std::cout << line << "\n";
        write_changed();
    }
    player.set_frame_watch(nullptr);
    if (o.last && !line.empty()) std::cout << line << "\n";
    World& w = player.game().world;
    if (!o.shot.empty()) {
        if (picture.view.empty()) w.draw_into(picture);
        if (o.boxes) draw_boxes(w, picture.view);
        if (!write_png(o.shot, picture.view)) throw std::runtime_error("cannot write " + o.shot);
    }
    finish_game(player.game());
    write_changed();
    if (o.save_dir.empty()) fs::remove_all(save_dir);
    return 0;
}

int list(const std::string& root, const std::string& what, bool long_form) {
    auto c = load_game_content(root);
    if (what == "kinds") {
        // Each kind is made once, in a game standing in the title room, to show its
        // box and the values its create leaves.
        GameStart start;
        start.room = c->room("title");
        World scratch = new_game(c, start);
        for (const KindInfo& k : c->registry->all()) {
            if (k.id.index == 0) continue; // the root of every kind
            if (!long_form) {
                std::cout << k.name << "\n";
                continue;
            }
            std::cout << k.name << " < " << c->registry->info(k.parent).name;
            if (!k.abstract_kind) {
                Instance& inst = scratch.make(k.id, 0, 0);
                Rect b = inst.box();
                if (!b.empty())
                    std::cout << "  box " << b.left << "," << b.top << "," << b.right << ","
                              << b.bottom;
                for (const FieldInfo& f : k.fields) {
                    if (f.builtin) continue;
                    FieldValue v = f.get(inst);
                    std::cout << "\n    " << f.name << " = ";
                    if (auto r = std::get_if<Real>(&v))
                        std::cout << r->value();
                    else if (auto s = std::get_if<std::string>(&v))
                        std::cout << '"' << *s << '"';
                    else
                        std::cout << "[" << std::get<std::vector<Real>>(v).size() << " numbers]";
                }
            }
            std::cout << "\n";
        }
    } else if (what == "sprites") {
        for (const Sprite& s : c->sprites)
            std::cout << s.name
                      << (long_form
                              ? "  " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                                    " x" + std::to_string(s.frame_count())
                              : "")
                      << "\n";
    } else if (what == "sounds") {
        for (const Sound& s : c->sounds)
            std::cout << s.name << (long_form ? "  " + std::to_string(s.frames()) + " frames" : "")
                      << "\n";
    } else {
        for (std::size_t i = 0; i < c->rooms.size(); ++i) {
            const RoomDef& r = c->rooms[i];
            if (long_form) std::cout << i << "  ";
            std::cout << r.name << (long_form && !r.made() ? "  (not made yet)" : "") << "\n";
        }
    }
    return 0;
}

namespace {

// The files the content reads besides its rooms, sprites and sounds.
constexpr std::array content_files{"palette.toml",      "themes.toml",   "paths.toml",
                                   "backgrounds.toml",  "services.toml", "rooms/order.toml",
                                   "music/numbers.toml"};

enum class Given { room, sprites, sound, read_with_content, unknown };

// What a file given to check is: inside the content root, by where it stands there;
// elsewhere by its ending and whether it stands in a folder named like the content's.
Given given_kind(const fs::path& file, const fs::path& root) {
    std::string ext = file.extension().string();
    fs::path rel = fs::weakly_canonical(file).lexically_relative(fs::weakly_canonical(root));
    if (!rel.empty() && *rel.begin() != "..") {
        std::string top = rel.begin()->string();
        bool read = (top == "sprites" && ext == ".toml") || (top == "rooms" && ext == ".toml") ||
                    ((top == "sounds" || top == "music") && ext == ".score") ||
                    std::find(content_files.begin(), content_files.end(), rel.generic_string()) !=
                        content_files.end();
        return read ? Given::read_with_content : Given::unknown;
    }
    if (ext == ".score") return Given::sound;
    if (ext != ".toml") return Given::unknown;
    for (fs::path p = file.parent_path(); !p.empty() && p != p.parent_path(); p = p.parent_path())
        if (p.filename() == "sprites") return Given::sprites;
    return Given::room;
}

bool in_a_music_folder(const fs::path& file) {
    for (fs::path p = file.parent_path(); !p.empty() && p != p.parent_path(); p = p.parent_path())
        if (p.filename() == "music") return true;
    return false;
}

// Checks one file given by path against the content, noting its mistakes in `errors`.
void check_given(const Content& loaded, const fs::path& file, ContentErrors& errors) {
    switch (given_kind(file, loaded.root)) {
    case Given::read_with_content:
        return; // read and checked with the content as a whole, its mistakes noted there
    case Given::room: {
        Content c = loaded;
        if (read_noting(&errors, [&] { c.add_room_file(file.string()); }))
            check_placements(c, &errors);
        return;
    }
    case Given::sprites: {
        std::vector<std::string> paths = sprite_files((fs::path(loaded.root) / "sprites").string());
        paths.push_back(file.generic_string());
        std::set<std::string> named;
        for (const Sprite& s : load_sprite_files(paths, loaded.palette, &errors))
            if (!named.insert(s.name).second)
                note(&errors,
                     ContentError(s.file, s.line, "a second sprite is named \"" + s.name + "\""));
        return;
    }
    case Given::sound: {
        bool music = in_a_music_folder(file);
        read_noting(&errors, [&] {
            load_sound(file.generic_string(), music, music ? Render::when_played : Render::now);
        });
        return;
    }
    case Given::unknown:
        break;
    }
    throw std::invalid_argument(file.string() + " is not a room, sprite or sound file");
}

} // namespace

int check(const std::string& root, const std::vector<std::string>& paths) {
    // Every mistake is shown, each once: a given file's may be the content's too.
    std::set<std::string> shown;
    int failed = 0;
    auto report = [&](const std::string& line) {
        if (shown.insert(line).second) std::cerr << line << "\n";
        ++failed;
    };
    ContentErrors errors;
    auto c = load_game_content(root, {}, {}, &errors);
    for (const ContentError& e : errors) report(e.what());
    // Folders stand for the content files in them.
    std::vector<fs::path> files;
    for (const std::string& p : paths) {
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            std::vector<fs::path> inside;
            for (auto& e : fs::recursive_directory_iterator(p, ec))
                if (e.is_regular_file() &&
                    (e.path().extension() == ".toml" || e.path().extension() == ".score"))
                    inside.push_back(e.path());
            std::sort(inside.begin(), inside.end());
            files.insert(files.end(), inside.begin(), inside.end());
        } else if (fs::is_regular_file(p, ec)) {
            files.emplace_back(p);
        } else {
            report("tulo-dev: there is no file or folder " + p);
        }
    }
    for (const fs::path& f : files) {
        ContentErrors found;
        try {
            check_given(*c, f, found);
        } catch (const ContentError& e) {
            found.push_back(e);
        } catch (const std::exception& e) {
            report(std::string("tulo-dev: ") + e.what());
        }
        for (const ContentError& e : found) report(e.what());
    }
    if (failed) return 1;
    int unmade = 0;
    for (const RoomDef& r : c->rooms)
        if (!r.made()) {
            std::cout << "not made yet: " << r.name << "\n";
            ++unmade;
        }
    if (!paths.empty()) std::cout << files.size() << " files given, none with a mistake\n";
    std::cout << c->rooms.size() << " rooms (" << unmade << " not made yet), " << c->sprites.size()
              << " sprites, " << c->sounds.size() << " sounds, " << c->registry->size() - 1
              << " kinds: every name resolves\n";
    return 0;
}

int diff(const std::string& a, const std::string& b) {
    std::string ta, tb;
    try {
        ta = read_whole(a);
        tb = read_whole(b);
    } catch (const std::exception& e) {
        // Not "they differ": that is exit 1.
        std::cerr << "tulo-dev: " << e.what() << "\n";
        return 2;
    }
    std::string d = trace_difference(ta, tb);
    if (d.empty()) {
        std::cout << "the same\n";
        return 0;
    }
    std::cout << d << "\n";
    return 1;
}

int room_picture(const std::string& root, const std::string& room, const std::string& out,
                 bool boxes) {
    auto c = content_for(root, room);
    GameStart start;
    start.room = room_or_fail(*c, room);
    World w = new_game(c, start);
    w.view().x = w.view().y = 0;
    w.view().w = w.room_width();
    w.view().h = w.room_height();
    Picture picture;
    picture.overlay_scale = 1;
    w.draw_into(picture);
    if (boxes) draw_boxes(w, picture.view);
    if (!write_png(out, picture.view)) throw std::runtime_error("cannot write " + out);
    return 0;
}

int sheet(const std::string& root, const std::string& pattern, const std::string& out) {
    auto c = load_game_content(root);
    if (std::none_of(c->sprites.begin(), c->sprites.end(),
                     [&](const Sprite& s) { return name_matches(pattern, s.name); }))
        throw std::invalid_argument("no sprite matches \"" + pattern + "\"");
    Image image = render_sheet(c->sprites, pattern, sheet_scale, label_font(*c));
    if (!write_png(out, image)) throw std::runtime_error("cannot write " + out);
    return 0;
}

int sound(const std::string& root, const std::string& name, const std::string& out) {
    auto c = load_game_content(root);
    const Sound* s = c->get(c->sound(name));
    if (!s) throw std::invalid_argument("no sound is named \"" + name + "\"");
    if (!write_wav(out, *s)) throw std::runtime_error("cannot write " + out);
    return 0;
}

int scale(int factor, const std::string& in, const std::string& out) {
    Image source = read_png(in);
    if (source.empty()) throw std::invalid_argument("cannot read the picture " + in);
    Image result = factor == 4 ? hq4x(source) : hq2x(source);
    if (!write_png(out, result)) throw std::runtime_error("cannot write " + out);
    return 0;
}

} // namespace tulo::dev
