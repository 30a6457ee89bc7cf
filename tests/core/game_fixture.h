#pragma once
// Tiny rooms of the real game: the game's kinds and content, with rooms written in the
// test itself. The content is read once and shared, read-only, by every test.

#include "core/state/globals.h"
#include "game/game.h"
#include "runtime/trace.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace tulo::testing {

inline std::shared_ptr<const Content> game_content() {
    static const std::shared_ptr<const Content> content = load_game_content(TULO_CONTENT_DIR);
    return content;
}

// A bare kind standing in for one of a family the game does not have yet.
class StandInKind : public Instance {
public:
    static void describe(Describe<StandInKind> d) { Instance::describe(d); }
};

// The game's content with a stand-in under each name the game has no kind for, so that a
// test can show how the game meets a kind still to come; a name the game has keeps its
// own kind.
inline std::shared_ptr<const Content>
content_with_stand_ins(const std::vector<std::string_view>& names) {
    auto r = std::make_shared<Registry>();
    register_game_kinds(*r);
    for (std::string_view name : names)
        if (!r->find(name)) r->add<StandInKind, Instance>(std::string(name));
    r->seal();
    return load_game_content(TULO_CONTENT_DIR, {}, r);
}

class GameRooms {
public:
    explicit GameRooms(std::shared_ptr<const Content> base = game_content()) {
        dir_ = std::filesystem::temp_directory_path() /
               ("tulo-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial()++));
        std::filesystem::create_directories(dir_);
        content_ = std::make_shared<Content>(*base);
    }
    ~GameRooms() { std::filesystem::remove_all(dir_); }

    // Adds a room (TOML text) by name; a name of the room order replaces that room.
    RoomId room(const std::string& name, const std::string& toml) {
        std::filesystem::path p = dir_ / (name + ".toml");
        std::ofstream(p) << toml;
        RoomId existing = content_->room(name);
        if (existing && std::size_t(existing.index) < content_->order_file_names.size()) {
            RoomDef def = load_room(p.string(), *content_, existing.index);
            def.name = name;
            content_->rooms[std::size_t(existing.index)] = std::move(def);
            return existing;
        }
        return content_->add_room_file(p.string());
    }

    World start(RoomId r, std::vector<std::string> sets = {}, std::uint64_t seed = 1) {
        GameStart s;
        s.room = r;
        s.sets = std::move(sets);
        s.seed = seed;
        return new_game(content_, s);
    }

    std::shared_ptr<Content> content() { return content_; }

private:
    static int& serial() {
        static int n = 0;
        return n;
    }
    std::filesystem::path dir_;
    std::shared_ptr<Content> content_;
};

template <class K>
K& only(World& w) {
    auto all = w.all(w.kind_of<K>());
    if (all.size() != 1) throw std::logic_error("expected exactly one instance");
    return static_cast<K&>(*all.front());
}

// A level 1280 x 216 with a floor at y = 192 and whatever the test places on it.
inline std::string level_on_a_floor(const std::string& places) {
    return R"(size = [1280, 216]
place = [ { kind = "levelmanager", at = [0, 0] },
          { kind = "solid", at = [0, 192], xscale = 80, yscale = 2 },
)" + places +
           "]\n";
}

// Plays levels written in the test on a floor, and keeps what was heard.
class FloorLevels : public ::testing::Test {
protected:
    GameRooms rooms;
    std::vector<std::string> heard;

    RoomId floor_level(const std::string& places) {
        return rooms.room("floor_level_" + std::to_string(made_++), level_on_a_floor(places));
    }
    void frame(World& w, const std::vector<KeyEvent>& keys = {}) {
        w.frame(keys);
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    void frames(World& w, int n) {
        for (int i = 0; i < n; ++i) frame(w);
    }
    int times_heard(const std::string& name) const {
        return int(std::count(heard.begin(), heard.end(), name));
    }

private:
    int made_ = 0;
};

inline void frames(World& w, int n, const std::vector<KeyEvent>& first = {}) {
    for (int i = 0; i < n; ++i) w.frame(i == 0 ? first : std::vector<KeyEvent>{});
}

} // namespace tulo::testing
