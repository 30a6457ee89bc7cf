#include "workbench.h"

#include "app/save_folder.h"
#include "game/game.h"
#include "runtime/canvas.h"
#include "runtime/recording.h"
#include "runtime/scale.h"
#include "runtime/trace.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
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
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool is_room_path(const std::string& room) {
    return room.ends_with(".toml") || room.find('/') != std::string::npos;
}

// The save folder's changed files, written the way the game writes them.
void write_changed(World& w, SaveFolder& saves) {
    saves.write_changed(w.files(), w.changed_files());
    w.changed_files().clear();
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
    GameStart start;
    start.room = room_or_fail(*content, o.room);
    start.seed = o.seed;
    std::string save_dir = o.save_dir.empty() ? temporary_save_dir() : o.save_dir;
    SaveFolder saves(save_dir, std::cerr);
    start.files = saves.read_all();
    start.sets = o.sets;
    start.touch = o.touch;

    Recording keys;
    if (!o.keys.empty())
        keys = fs::is_regular_file(o.keys) ? parse_recording(read_whole(o.keys), o.keys)
                                           : parse_recording(o.keys, "--keys");
    int frames = o.frames >= 0 ? o.frames : (o.keys.empty() ? 1 : keys.total_frames());

    Picture picture;
    picture.overlay_scale = overlay_scale;
    World w = new_game(content, start);
    if (!o.shot.empty()) w.set_picture(&picture);
    TraceOptions trace{o.watch, o.fields};
    if (frames == 0) {
        std::cout << trace_line(w, trace) << "\n";
        w.outbox().clear();
    }
    RecordingPlayer player(keys);
    std::string line;
    // A point is let go where it last was, so that a tap lands on what it touched.
    std::array<std::pair<int, int>, touch_points> last_at{};
    for (int f = 0; f < frames && !w.ended(); ++f) {
        std::vector<RecordedTouch> touches;
        std::vector<KeyEvent> events = player.next(touches);
        for (int p = 0; p < touch_points; ++p) {
            bool down = std::size_t(p) < touches.size();
            auto& [x, y] = last_at[std::size_t(p)];
            if (down) {
                x = touches[std::size_t(p)].x * overlay_scale;
                y = touches[std::size_t(p)].y * overlay_scale;
            }
            w.set_touch(p, down, x, y);
        }
        w.frame(events);
        line = trace_line(w, trace);
        if (!o.last) std::cout << line << "\n";
        w.outbox().clear();
        write_changed(w, saves);
    }
    if (o.last && !line.empty()) std::cout << line << "\n";
    if (!o.shot.empty()) {
        if (picture.view.empty()) w.draw_into(picture);
        if (o.boxes) draw_boxes(w, picture.view);
        if (!write_png(o.shot, picture.view)) throw std::runtime_error("cannot write " + o.shot);
    }
    w.finish();
    write_changed(w, saves);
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

int check(const std::string& root, const std::vector<std::string>& paths) {
    auto loaded = load_game_content(root);
    auto c = std::make_shared<Content>(*loaded);
    for (const std::string& p : paths)
        if (p.ends_with(".toml") && fs::path(p).parent_path().filename() != "sprites")
            c->add_room_file(p);
    int unmade = 0;
    for (const RoomDef& r : c->rooms)
        if (!r.made()) {
            std::cout << "not made yet: " << r.name << "\n";
            ++unmade;
        }
    std::cout << c->rooms.size() << " rooms (" << unmade << " not made yet), " << c->sprites.size()
              << " sprites, " << c->sounds.size() << " sounds, " << c->registry->size() - 1
              << " kinds: every name resolves\n";
    return 0;
}

int diff(const std::string& a, const std::string& b) {
    std::string d = trace_difference(read_whole(a), read_whole(b));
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
    Image image = render_sheet(c->sprites, pattern, sheet_scale, label_font(*c));
    if (image.empty()) throw std::invalid_argument("no sprite matches \"" + pattern + "\"");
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
