// The route finder: from a plan of legs it searches for the keys that carry the hero
// through them, branching on copies of the game, and writes the playthrough.
//
// A plan holds the playthrough's own header lines (start, seed, set, expect) and legs:
//   #! keys 200; 1 jump            keys pressed as they stand (menus, waiting)
//   #! reach level1 x=1000:1100 y=0:200 toward=960,150
//                                  until the hero stands in that room (and box, where
//                                  given); `toward` is where to head while in another room
//   #! until gBigCoin1=1 toward=500,100
//                                  until a global has that value, heading for a point
//   #! restart                     the game ends and starts again with what it saved
//
// A `reach` or `until` leg may end in `walk`: the hero then never holds the action key
// while he moves, as a careful player who never runs.

#include "workbench.h"

#include "core/entity/hero.h"
#include "core/state/globals.h"
#include "game/playthrough.h"
#include "runtime/error.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace tulo::dev {

namespace {

struct Leg {
    enum class Kind { keys, reach, until, restart } kind = Kind::keys;
    Recording keys;
    std::string room;
    bool has_x = false, has_y = false, has_toward = false;
    bool walk = false; // no running: the action key only while standing still
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0, tx = 0, ty = 0;
    std::string global, value;
    int line = 0;
};

struct Plan {
    Playthrough header; // start, seed, sets
    std::vector<std::string> expect_lines;
    std::vector<Leg> legs;
};

std::pair<int, int> pair_of(const std::string& text, char sep, const std::string& file, int n) {
    auto at = text.find(sep);
    try {
        if (at == std::string::npos) throw std::invalid_argument(text);
        return {std::stoi(text.substr(0, at)), std::stoi(text.substr(at + 1))};
    } catch (const std::exception&) {
        throw ContentError(file, n, "'" + text + "' is two whole numbers with '" + sep + "'");
    }
}

Plan parse_plan(const std::string& text, const std::string& file) {
    Plan plan;
    std::string header;
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (!line.starts_with("#!")) continue;
        std::istringstream words(line.substr(2));
        std::string what;
        words >> what;
        if (what == "start" || what == "seed" || what == "set") {
            header += line + "\n";
            continue;
        }
        if (what == "expect") {
            plan.expect_lines.push_back(line);
            continue;
        }
        Leg leg;
        leg.line = n;
        if (what == "keys") {
            std::string rest;
            std::getline(words, rest);
            leg.kind = Leg::Kind::keys;
            leg.keys = parse_recording(rest, file);
        } else if (what == "restart") {
            leg.kind = Leg::Kind::restart;
        } else if (what == "reach" || what == "until") {
            leg.kind = what == "reach" ? Leg::Kind::reach : Leg::Kind::until;
            std::string target;
            words >> target;
            if (leg.kind == Leg::Kind::reach) {
                leg.room = target;
            } else {
                auto eq = target.find('=');
                if (eq == std::string::npos) throw ContentError(file, n, "until GLOBAL=VALUE");
                leg.global = target.substr(0, eq);
                leg.value = target.substr(eq + 1);
            }
            for (std::string opt; words >> opt;) {
                if (opt.starts_with("x=")) {
                    std::tie(leg.x0, leg.x1) = pair_of(opt.substr(2), ':', file, n);
                    leg.has_x = true;
                } else if (opt.starts_with("y=")) {
                    std::tie(leg.y0, leg.y1) = pair_of(opt.substr(2), ':', file, n);
                    leg.has_y = true;
                } else if (opt.starts_with("toward=")) {
                    std::tie(leg.tx, leg.ty) = pair_of(opt.substr(7), ',', file, n);
                    leg.has_toward = true;
                } else if (opt.starts_with("room=")) {
                    leg.room = opt.substr(5);
                } else if (opt == "walk") {
                    leg.walk = true;
                } else {
                    throw ContentError(file, n, "unknown option '" + opt + "'");
                }
            }
        } else {
            throw ContentError(file, n, "unknown leg '" + what + "'");
        }
        plan.legs.push_back(std::move(leg));
    }
    plan.header = parse_playthrough(header, file);
    return plan;
}

// The moves the search tries, each held for a few frames.
const std::vector<std::vector<int>> moves = {
    {},
    {key::right},
    {key::right, key::action},
    {key::right, key::jump},
    {key::right, key::action, key::jump},
    {key::left},
    {key::left, key::action},
    {key::left, key::jump},
    {key::left, key::action, key::jump},
    {key::jump},
    {key::down},
    {key::up},
    {key::action},
};

// The moves a leg may try: a walking leg leaves out those that hold the action key
// with an arrow.
std::vector<std::vector<int>> moves_for(const Leg& leg) {
    if (!leg.walk) return moves;
    std::vector<std::vector<int>> kept;
    for (const auto& m : moves) {
        bool arrow = std::ranges::find(m, key::left) != m.end() ||
                     std::ranges::find(m, key::right) != m.end();
        if (!(arrow && std::ranges::find(m, key::action) != m.end())) kept.push_back(m);
    }
    return kept;
}

struct Step {
    int parent = -1;
    std::vector<int> keys;
    int frames = 0;
};

struct Node {
    PlayedGame game;
    std::vector<int> held;
    int step = -1; // its last step in the history
    double score = 0;
    bool done = false;
    bool lost = false;
};

const Instance* hero_of(World& w) {
    auto all = w.all(w.kind_of<PelkoFace>());
    return all.empty() ? nullptr : all.front();
}

double distance_to(int lo, int hi, Real at) {
    if (at < lo) return double(lo - at.value());
    if (at > hi) return double(at.value() - hi);
    return 0;
}

std::string global_text(const World& w, const std::string& name) {
    std::vector<std::pair<std::string, FieldValue>> all;
    globals(w).list_globals(all);
    for (auto& [n, v] : all)
        if (n == name) {
            if (const Real* r = std::get_if<Real>(&v)) return std::to_string(rnd(*r));
            if (const std::string* s = std::get_if<std::string>(&v)) return *s;
        }
    return {};
}

// Scores a node against the leg: 0 reached, lower is nearer; marks it lost on a death.
void judge(Node& n, const Leg& leg, int lives_at_start) {
    World& w = n.game.world;
    n.done = false; // a node that ended the last leg starts this one afresh
    if (globals(w).lives < lives_at_start || globals(w).died != 0) {
        n.lost = true;
        return;
    }
    bool in_room = leg.room.empty() || w.room_def().name == leg.room;
    if (leg.kind == Leg::Kind::until && global_text(w, leg.global) == leg.value) {
        n.done = true;
        return;
    }
    const Instance* h = hero_of(w);
    if (!h && w.registry().find("deadpelko") && w.count(w.kind(KindName{"deadpelko"})) > 0) {
        n.lost = true;
        return;
    }
    if (leg.kind == Leg::Kind::reach && in_room && !leg.has_x && !leg.has_y) {
        n.done = true;
        return;
    }
    if (!h) return; // in a pipe or a door: as near as it was
    double d = 0;
    if (in_room && (leg.has_x || leg.has_y) && leg.kind == Leg::Kind::reach) {
        d += leg.has_x ? distance_to(leg.x0, leg.x1, h->x) : 0;
        d += leg.has_y ? distance_to(leg.y0, leg.y1, h->y) : 0;
        if (d == 0) {
            n.done = true;
            return;
        }
    } else if (leg.has_toward) {
        d = std::hypot(double((h->x - leg.tx).value()), double((h->y - leg.ty).value()));
        if (!in_room) d += 100000;
    } else if (!in_room) {
        d = 100000;
    }
    n.score = d;
}

// Where a node stands, coarsely: two nodes alike here are one for the search.
std::tuple<int, int, int, int, int> place_of(World& w) {
    const Instance* h = hero_of(w);
    int room = w.room().index;
    if (!h) return {room, -1, -1, 0, globals(w).powerup};
    return {room, rnd(h->x) / 3, rnd(h->y) / 3, h->vspeed < 0 ? -1 : (h->vspeed > 0 ? 1 : 0),
            globals(w).powerup};
}

} // namespace

int route(const RouteOptions& o) {
    std::ifstream in(o.plan, std::ios::binary);
    if (!in) throw std::invalid_argument("cannot read " + o.plan);
    std::stringstream text;
    text << in.rdbuf();
    Plan plan = parse_plan(text.str(), o.plan);
    auto content = load_game_content(o.content);

    std::vector<Step> history;
    std::vector<std::vector<int>> part_ends; // the last step of each finished part
    Node start{start_playthrough(content, plan.header), {}, -1, 0, false, false};
    auto add_step = [&](int parent, const std::vector<int>& keys, int frames) {
        history.push_back({parent, keys, frames});
        return int(history.size()) - 1;
    };
    auto play_for = [](Node& n, const std::vector<int>& keys, int frames) {
        for (int f = 0; f < frames && !n.game.world.ended(); ++f) play_frame(n.game, n.held, keys);
    };

    Node current = std::move(start);
    std::vector<int> part_last_steps;
    for (const Leg& leg : plan.legs) {
        if (leg.kind == Leg::Kind::keys) {
            for (const RecordingStep& s : leg.keys.steps) {
                play_for(current, s.keys, s.frames);
                current.step = add_step(current.step, s.keys, s.frames);
            }
            continue;
        }
        if (leg.kind == Leg::Kind::restart) {
            part_last_steps.push_back(current.step);
            finish_game(current.game);
            auto files = current.game.files;
            current = Node{start_playthrough(content, plan.header, files), {}, -1, 0, false, false};
            continue;
        }
        int lives = globals(current.game.world).lives;
        const std::vector<std::vector<int>> leg_moves = moves_for(leg);
        std::vector<Node> beam;
        beam.push_back(std::move(current));
        judge(beam.front(), leg, lives);
        bool found = beam.front().done;
        for (int round = 0; !found && round < o.max_steps; ++round) {
            std::vector<std::optional<Node>> next(beam.size() * leg_moves.size());
            std::atomic<std::size_t> cursor{0};
            auto work = [&] {
                for (std::size_t i; (i = cursor++) < next.size();) {
                    const Node& from = beam[i / leg_moves.size()];
                    Node n{from.game, from.held, from.step, from.score, false, false};
                    play_for(n, leg_moves[i % leg_moves.size()], o.step_frames);
                    judge(n, leg, lives);
                    next[i].emplace(std::move(n));
                }
            };
            std::vector<std::thread> pool;
            for (int t = 1; t < o.threads; ++t) pool.emplace_back(work);
            work();
            for (std::thread& t : pool) t.join();
            for (std::size_t i = 0; i < next.size(); ++i)
                if (!next[i]->lost)
                    next[i]->step = add_step(beam[i / leg_moves.size()].step,
                                             leg_moves[i % leg_moves.size()], o.step_frames);
            std::vector<std::size_t> order;
            for (std::size_t i = 0; i < next.size(); ++i)
                if (!next[i]->lost) order.push_back(i);
            if (order.empty()) break;
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return next[a]->done != next[b]->done ? next[a]->done
                                                      : next[a]->score < next[b]->score;
            });
            if (next[order.front()]->done) {
                current = std::move(*next[order.front()]);
                found = true;
                break;
            }
            std::set<std::tuple<int, int, int, int, int>> seen;
            std::vector<Node> kept;
            for (std::size_t i : order) {
                if (int(kept.size()) >= o.beam) break;
                if (!seen.insert(place_of(next[i]->game.world)).second) continue;
                kept.push_back(std::move(*next[i]));
            }
            beam = std::move(kept);
            if (round % 50 == 49) {
                std::cerr << "line " << leg.line << ": " << (round + 1) * o.step_frames
                          << " frames, nearest " << beam.front().score;
                if (const Instance* h = hero_of(beam.front().game.world))
                    std::cerr << " at " << rnd(h->x) << "," << rnd(h->y);
                std::cerr << "\n";
            }
        }
        if (!found) {
            std::cerr << o.plan << ":" << leg.line << ": no way found within "
                      << o.max_steps * o.step_frames << " frames\n";
            return 1;
        }
    }
    part_last_steps.push_back(current.step);

    // The keys, part by part, from the history.
    std::ostringstream out;
    out << playthrough_header(plan.header);
    for (const std::string& e : plan.expect_lines) out << e << "\n";
    for (std::size_t p = 0; p < part_last_steps.size(); ++p) {
        if (p > 0) out << "#! restart\n";
        std::vector<const Step*> steps;
        for (int s = part_last_steps[p]; s >= 0; s = history[std::size_t(s)].parent)
            steps.push_back(&history[std::size_t(s)]);
        std::reverse(steps.begin(), steps.end());
        RecordingWriter writer;
        for (const Step* s : steps)
            for (int f = 0; f < s->frames; ++f) writer.add(s->keys, {});
        out << format_recording(writer.recording());
    }
    std::ofstream(o.out) << out.str();

    // What the playthrough shows when it is replayed, as the tests will see it.
    Playthrough written = parse_playthrough(out.str(), o.out);
    PlayedGame end = replay_playthrough(content, written);
    int unmet_count = 0;
    for (const Expectation& e : written.expect)
        if (std::string why = unmet(end, e); !why.empty()) {
            std::cerr << o.out << ":" << e.source_line << ": " << why << "\n";
            ++unmet_count;
        }
    std::cout << "wrote " << o.out << ": " << written.parts.size() << " part(s), " << [&] {
        int frames = 0;
        for (const Recording& r : written.parts) frames += r.total_frames();
        return frames;
    }() << " frames\n";
    return unmet_count == 0 ? 0 : 1;
}

} // namespace tulo::dev
