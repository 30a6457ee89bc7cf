// The soak: every room played with seeded random keys, every frame checked for the
// faults a player would meet first. On a failure it names the room, the seed and the
// frame, and writes what was pressed up to that frame as a recording, so the failure
// replays with `tulo-dev play ROOM --keys FILE --seed N`.

#include "workbench.h"

#include "core/entity/hero.h"
#include "core/level/levelmanager.h"
#include "core/state/globals.h"
#include "game/game.h"
#include "runtime/recording.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

namespace tulo::dev {

namespace {

constexpr int most_instances = 10000;
constexpr int room_margin = 64; // the hero may stand this far outside the room's sides
constexpr int above_room = 96;
constexpr int below_room = 64;

// The forms that stand in for the hero: death, the goal walk, the ways through pipes
// and doors.
constexpr const char* hero_forms[] = {"deadpelko", "goalpelko", "warppelko"};

struct Range {
    const char* name;
    int Globals::*value;
    int lo, hi;
};
constexpr int unbounded = 1 << 30;
const Range ranges[] = {
    {"timer", &Globals::timer, 0, 999},
    {"coins", &Globals::coins, 0, 99},
    {"lives", &Globals::lives, 0, unbounded},
    {"score", &Globals::score, 0, unbounded},
    {"powerup", &Globals::powerup, 0, 17},
    {"clear", &Globals::clear, 0, 2},
    {"died", &Globals::died, 0, 1},
    {"dravo", &Globals::dravo, 0, 2},
    {"ycolor", &Globals::ycolor, 0, 3},
    {"pswitch", &Globals::pswitch, 0, unbounded},
    {"star", &Globals::star, 0, unbounded},
    {"postchange", &Globals::postchange, -1, 3},
    {"onoffblock", &Globals::onoffblock, 0, 1},
};

// Keys a restless player might hold: mostly running and jumping, now and then the rest.
std::vector<int> random_keys(Random& r) {
    std::vector<int> keys;
    auto maybe = [&](int key, int percent) {
        if (r.whole(99) < percent) keys.push_back(key);
    };
    int way = r.whole(9);
    if (way < 5)
        keys.push_back(key::right);
    else if (way < 8)
        keys.push_back(key::left);
    maybe(key::jump, 45);
    maybe(key::action, 35);
    maybe(key::down, 10);
    maybe(key::up, 10);
    maybe(key::item, 3);
    maybe(key::pause, 1);
    return keys;
}

std::vector<KeyEvent> events_between(const std::vector<int>& before, const std::vector<int>& now) {
    std::vector<KeyEvent> events;
    for (int k : before)
        if (std::find(now.begin(), now.end(), k) == now.end()) events.push_back({k, false});
    for (int k : now)
        if (std::find(before.begin(), before.end(), k) == before.end()) events.push_back({k, true});
    return events;
}

// What is wrong with the game as it stands after a frame, or nothing.
std::string fault_in(World& w) {
    if (w.live_count() > most_instances)
        return std::to_string(w.live_count()) + " instances are alive";
    const Globals& g = globals(w);
    for (const Range& r : ranges) {
        int v = g.*r.value;
        if (v < r.lo || v > r.hi) return std::string(r.name) + " is " + std::to_string(v);
    }
    if (g.inventory[0] < 0 || g.inventory[0] > 15)
        return "the inventory holds " + std::to_string(g.inventory[0]) + " items";
    // In a level room at play, the hero is in the room or one of his forms stands in;
    // once the level is won (a goal, a keyhole) he may be gone.
    LevelManager* manager = level_manager(w);
    if (!manager || !manager->active() || g.clear != 0) return {};
    for (Instance* h : w.all(w.kind_of<PelkoFace>())) {
        Rect b = h->box();
        if (b.right < -room_margin || b.left > w.room_width() + room_margin ||
            b.bottom < -above_room || b.top > w.room_height() + below_room)
            return "the hero stands outside the room, at " + std::to_string(rnd(h->x)) + ", " +
                   std::to_string(rnd(h->y));
        return {};
    }
    if (!w.all(w.kind_of<StandInFace>()).empty()) return {};
    for (const char* form : hero_forms)
        if (KindId k = w.registry().find(form); k && w.count(k) > 0) return {};
    return "no hero and nothing standing in for him";
}

struct Failure {
    std::string room;
    std::uint64_t seed = 0;
    int frame = 0;
    std::string what;
    Recording keys;
};

// One room with one seed; the failure, if any.
std::optional<Failure> soak_one(const std::shared_ptr<const Content>& content, RoomId room,
                                std::uint64_t seed, int frames, std::atomic<long>& played) {
    GameStart start;
    start.room = room;
    start.seed = seed;
    Random keys_random(seed * 0x9e3779b97f4a7c15ull + std::uint64_t(room.index));
    RecordingWriter writer;
    std::vector<int> held;
    const std::string name = content->get(room)->name;
    auto failed = [&](int frame, std::string what) {
        return Failure{name, seed, frame, std::move(what), writer.recording()};
    };
    try {
        World w = new_game(content, start);
        int left_in_step = 0;
        std::vector<int> keys;
        for (int f = 1; f <= frames && !w.ended(); ++f, ++played) {
            if (left_in_step == 0) {
                keys = random_keys(keys_random);
                left_in_step = 1 + keys_random.whole(39);
            }
            --left_in_step;
            writer.add(keys, {});
            w.frame(events_between(held, keys));
            held = keys;
            w.outbox().clear();
            w.changed_files().clear();
            if (std::string what = fault_in(w); !what.empty()) return failed(f, what);
        }
    } catch (const std::exception& e) {
        return failed(writer.recording().total_frames(), std::string("it threw: ") + e.what());
    }
    return std::nullopt;
}

} // namespace

int soak(const SoakOptions& o) {
    auto content = load_game_content(o.content);
    std::vector<RoomId> rooms;
    if (o.rooms.empty()) {
        for (std::size_t i = 0; i < content->rooms.size(); ++i)
            if (content->rooms[i].made()) rooms.push_back(RoomId{int(i)});
    } else {
        for (const std::string& name : o.rooms) {
            RoomId r = room_named(*content, name);
            if (!r || !content->get(r)->made())
                throw std::invalid_argument("no room \"" + name + "\" is made");
            rooms.push_back(r);
        }
    }
    struct Job {
        RoomId room;
        std::uint64_t seed;
    };
    std::vector<Job> jobs;
    for (RoomId r : rooms)
        for (int s = 0; s < o.seeds; ++s) jobs.push_back({r, o.first_seed + std::uint64_t(s)});

    std::atomic<std::size_t> next{0};
    std::atomic<long> played{0};
    std::mutex lock;
    std::vector<Failure> failures;
    auto work = [&] {
        for (std::size_t j; (j = next++) < jobs.size();)
            if (auto f = soak_one(content, jobs[j].room, jobs[j].seed, o.frames, played)) {
                std::lock_guard<std::mutex> g(lock);
                failures.push_back(std::move(*f));
            }
    };
    int threads = std::max(1, std::min<int>(o.threads, int(jobs.size())));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();

    std::sort(failures.begin(), failures.end(), [](const Failure& a, const Failure& b) {
        return std::tie(a.room, a.seed) < std::tie(b.room, b.seed);
    });
    for (const Failure& f : failures) {
        std::string file = o.out_dir + "/soak-" + f.room + "-" + std::to_string(f.seed) + ".keys";
        std::ofstream(file) << "# " << f.room << ", seed " << f.seed << ", frame " << f.frame
                            << ": " << f.what << "\n"
                            << format_recording(f.keys);
        std::cout << f.room << " seed " << f.seed << " frame " << f.frame << ": " << f.what
                  << " (keys in " << file << ")\n";
    }
    std::cout << jobs.size() << " runs of up to " << o.frames << " frames in " << rooms.size()
              << " rooms, " << played.load() << " frames played: " << failures.size()
              << " failed\n";
    return failures.empty() ? 0 : 1;
}

} // namespace tulo::dev
