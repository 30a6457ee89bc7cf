#include "playthrough.h"

#include "core/state/globals.h"
#include "runtime/error.h"

#include <algorithm>
#include <sstream>

namespace tulo {

namespace {

// The overlay a game draws on is twice the view's size.
constexpr int touch_scale = 2;

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::vector<KeyEvent> events_between(const std::vector<int>& before, const std::vector<int>& now) {
    std::vector<KeyEvent> events;
    for (int k : before)
        if (std::find(now.begin(), now.end(), k) == now.end()) events.push_back({k, false});
    for (int k : now)
        if (std::find(before.begin(), before.end(), k) == before.end()) events.push_back({k, true});
    return events;
}

std::string nth_line(const std::string& text, int n) {
    std::istringstream in(text);
    std::string line;
    for (int i = 1; std::getline(in, line); ++i)
        if (i == n) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
    return {};
}

} // namespace

Playthrough parse_playthrough(const std::string& text, const std::string& file) {
    Playthrough p;
    std::istringstream in(text);
    std::string part_text;
    int part_first_line = 1;
    auto end_part = [&] {
        Recording r = parse_recording(part_text, file);
        for (RecordingStep& s : r.steps) s.line += part_first_line - 1;
        p.parts.push_back(std::move(r));
        part_text.clear();
    };
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (!line.starts_with("#!")) {
            part_text += line + "\n";
            continue;
        }
        part_text += "\n"; // keeps the recording's line numbers
        std::vector<std::string> w = words_of(line.substr(2));
        auto fail = [&](const std::string& what) { throw ContentError(file, n, what); };
        if (w.empty()) fail("an empty directive");
        if (w[0] == "start" && w.size() == 2) {
            p.start = w[1];
            p.names_start = true;
        } else if (w[0] == "seed" && w.size() == 2) {
            p.names_seed = true;
            try {
                p.seed = std::stoull(w[1]);
            } catch (const std::exception&) {
                fail("the seed is a whole number");
            }
        } else if (w[0] == "set" && w.size() == 2) {
            p.sets.push_back(w[1]);
        } else if (w[0] == "restart" && w.size() == 1) {
            end_part();
            part_first_line = n + 1;
        } else if (w[0] == "expect" && w.size() >= 3) {
            Expectation e;
            e.source_line = n;
            e.name = w[2];
            if (w[1] == "room" && w.size() == 3) {
                e.what = Expectation::What::room;
            } else if (w[1] == "global" && w.size() == 4) {
                e.what = Expectation::What::global;
                e.value = w[3];
            } else if (w[1] == "record" && w.size() == 4) {
                e.what = Expectation::What::record;
                e.value = w[3];
            } else if (w[1] == "line" && w.size() >= 5) {
                e.what = Expectation::What::line;
                try {
                    e.line = std::stoi(w[3]);
                } catch (const std::exception&) {
                    fail("a file line is counted by a whole number");
                }
                // The text runs to the end of the line: an INI line has spaces in it.
                e.value = w[4];
                for (std::size_t i = 5; i < w.size(); ++i) e.value += " " + w[i];
            } else {
                fail("expect room NAME, global NAME VALUE, record KEY VALUE or line FILE N TEXT");
            }
            p.expect.push_back(std::move(e));
        } else {
            fail("unknown directive '" + w[0] + "'");
        }
    }
    end_part();
    return p;
}

std::string playthrough_header(const Playthrough& p) {
    std::string s = "#! start " + p.start + "\n#! seed " + std::to_string(p.seed) + "\n";
    for (const std::string& set : p.sets) s += "#! set " + set + "\n";
    return s;
}

PlayedGame start_playthrough(std::shared_ptr<const Content> content, const Playthrough& p,
                             GameStart base) {
    base.room = room_named(*content, p.start);
    if (!base.room) throw std::invalid_argument("no room is named \"" + p.start + "\"");
    base.seed = p.seed;
    base.sets.insert(base.sets.begin(), p.sets.begin(), p.sets.end());
    std::map<std::string, std::string> files = base.files;
    return PlayedGame{new_game(std::move(content), base), std::move(files), {}};
}

PlayedGame start_playthrough(std::shared_ptr<const Content> content, const Playthrough& p,
                             std::map<std::string, std::string> files) {
    GameStart base;
    base.files = std::move(files);
    return start_playthrough(std::move(content), p, std::move(base));
}

namespace {

// What the game wrote or deleted, into the files it keeps.
void keep_files(PlayedGame& g) {
    for (const std::string& name : g.world.changed_files()) {
        auto it = g.world.files().find(name);
        if (it == g.world.files().end())
            g.files.erase(name);
        else
            g.files[name] = it->second;
        g.changed.insert(name);
    }
    g.world.changed_files().clear();
}

} // namespace

void play_frame(PlayedGame& g, std::vector<int>& held, const std::vector<int>& keys) {
    g.world.frame(events_between(held, keys));
    held = keys;
    g.world.outbox().clear();
    keep_files(g);
}

void finish_game(PlayedGame& g) {
    g.world.finish();
    keep_files(g);
}

PlaythroughPlayer::PlaythroughPlayer(std::shared_ptr<const Content> content, Playthrough p,
                                     GameStart base)
    : content_(std::move(content)), p_(std::move(p)), base_(std::move(base)),
      game_(start_playthrough(content_, p_, base_)) {
    base_.files.clear(); // a restart starts with what the game saved
    if (p_.parts.empty()) p_.parts.emplace_back();
    recording_ = RecordingPlayer(p_.parts[0]);
}

int PlaythroughPlayer::frames() const {
    int total = 0;
    for (const Recording& r : p_.parts) total += r.total_frames();
    return total;
}

void PlaythroughPlayer::set_picture(Picture* picture) {
    picture_ = picture;
    game_.world.set_picture(picture);
}

void PlaythroughPlayer::set_frame_watch(World::FrameWatch* watch) {
    watch_ = watch;
    game_.world.set_frame_watch(watch);
}

bool PlaythroughPlayer::play() {
    for (;;) {
        if (!recording_.done() && !game_.world.ended()) {
            frame();
            return true;
        }
        if (part_ + 1 >= p_.parts.size()) return false;
        finish_game(game_);
        GameStart again = base_;
        again.files = game_.files;
        std::set<std::string> unwritten = std::move(game_.changed);
        game_ = start_playthrough(content_, p_, std::move(again));
        game_.changed = std::move(unwritten);
        if (picture_) game_.world.set_picture(picture_);
        game_.world.set_frame_watch(watch_);
        ++part_;
        recording_ = RecordingPlayer(p_.parts[part_]);
        last_at_ = {};
        fresh_ = true;
    }
}

// Past its end the recording holds nothing and touches nothing.
void PlaythroughPlayer::idle() { frame(); }

void PlaythroughPlayer::frame() {
    World& w = game_.world;
    if (!fresh_) w.outbox().clear();
    fresh_ = false;
    std::vector<RecordedTouch> touches;
    std::vector<KeyEvent> events = recording_.next(touches);
    for (int i = 0; i < touch_points; ++i) {
        auto n = std::size_t(i);
        bool down = n < touches.size();
        auto& [x, y] = last_at_[n];
        if (down) {
            // Recorded in view pixels; the game reads touches in overlay pixels.
            x = touches[n].x * touch_scale;
            y = touches[n].y * touch_scale;
        }
        w.set_touch(i, down, x, y);
    }
    w.frame(events);
    keep_files(game_);
}

PlayedGame replay_playthrough(std::shared_ptr<const Content> content, const Playthrough& p) {
    PlaythroughPlayer player(std::move(content), p);
    while (player.play()) {
    }
    player.game().world.outbox().clear();
    return std::move(player.game());
}

std::string unmet(const PlayedGame& g, const Expectation& e) {
    const World& w = g.world;
    std::string now;
    switch (e.what) {
    case Expectation::What::room:
        now = w.room_def().name;
        if (now == e.name) return {};
        return "the room is " + now + ", not " + e.name;
    case Expectation::What::global: {
        std::vector<std::pair<std::string, FieldValue>> all;
        globals(w).list_globals(all);
        for (auto& [name, value] : all)
            if (name == e.name) {
                if (const Real* r = std::get_if<Real>(&value))
                    now = std::to_string(rnd(*r));
                else if (const std::string* s = std::get_if<std::string>(&value))
                    now = *s;
                if (now == e.value) return {};
                return e.name + " is " + now + ", not " + e.value;
            }
        return "no global is named " + e.name;
    }
    case Expectation::What::record: {
        const auto& record = globals(w).worldmap;
        auto it = record.find(e.name);
        now = it == record.end() ? "(none)" : it->second;
        if (now == e.value) return {};
        return "the record " + e.name + " is " + now + ", not " + e.value;
    }
    case Expectation::What::line: {
        auto it = g.files.find(e.name);
        if (it == g.files.end()) return e.name + " was never saved";
        now = nth_line(it->second, e.line);
        if (now == e.value) return {};
        return e.name + " line " + std::to_string(e.line) + " is \"" + now + "\", not \"" +
               e.value + "\"";
    }
    }
    return {};
}

} // namespace tulo
