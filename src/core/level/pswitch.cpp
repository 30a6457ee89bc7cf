// The P-switch, as the level manager runs it: for its time crates turn into coins and
// coins into crates, and what it hides comes out.

#include "levelmanager.h"

#include "core/effects/effects.h"
#include "core/entity/scripts.h"
#include "core/entity/switchable.h"
#include "runtime/world.h"

#include <utility>

namespace tulo {

namespace {

constexpr KindName brick_kind{"brick"};
constexpr KindName coin_kind{"coin"};
constexpr KindName pcoin_kind{"pcoin"};
constexpr KindName hidden_spring{"spring_hidden"};
constexpr KindName blue_spring{"spring_blue"};
constexpr KindName star_power{"invincibility"};
constexpr const char* switch_song = "switchsong";
constexpr const char* star_music = "starmusic";

// Families not written yet: found by name while the switch runs, passed by until then.
constexpr const char* hidden_doors[] = {"door_hidden", "door_hidden_locked"};
constexpr const char* switch_platform = "pplatform";
constexpr const char* conveyors[] = {"conveyor_left", "conveyor_right"};

void show_all(World& w, KindName kind, bool on) {
    for (Instance* i : w.all(w.kind(kind))) i->visible = on;
}

void show_hidden_doors(World& w, bool on) {
    for (const char* door : hidden_doors)
        for (Instance* i : all_named(w, door)) i->visible = on;
}

void run_conveyors(World& w, Real speed) {
    for (const char* belt : conveyors)
        for (Instance* i : all_named(w, belt)) i->framespeed = speed;
}

template <class F>
void each_switch_platform(World& w, F&& f) {
    for (Instance* i : all_named(w, switch_platform))
        if (i->is<SwitchableFace>()) f(static_cast<SwitchableFace&>(*i));
}

} // namespace

std::vector<std::string_view> switch_targets() {
    std::vector<std::string_view> names{switch_platform};
    for (const char* door : hidden_doors) names.emplace_back(door);
    for (const char* belt : conveyors) names.emplace_back(belt);
    return names;
}

void LevelManager::switchstart() {
    if (switchon != 0) return;
    World& w = world();
    switchon = 1;
    swapcoins();
    show_all(w, pcoin_kind, true);
    for (Instance* spot : w.all(w.kind(hidden_spring)))
        w.make(w.kind(blue_spring), spot->x, spot->y);
    show_hidden_doors(w, true);
    each_switch_platform(w, [](SwitchableFace& p) { p.makesolid(); });
    run_conveyors(w, 0);
    SoundId song = w.content().sound(switch_song);
    if (!w.is_playing(song)) {
        w.play(song, true, music_priority);
        arm(musicstop, 1);
    }
    w.stop(w.content().sound(star_music));
}

void LevelManager::on_switchend() {
    if (switchon != 1) return;
    World& w = world();
    switchon = 0;
    swapcoins();
    show_all(w, pcoin_kind, false);
    for (Instance* spring : w.all(w.kind(blue_spring))) {
        w.make<Smoke>(spring->x, spring->y);
        w.remove(*spring);
    }
    show_hidden_doors(w, false);
    each_switch_platform(w, [](SwitchableFace& p) { p.makeoutline(); });
    run_conveyors(w, conveyor_running);
    w.stop(w.content().sound(switch_song));
    if (w.count(w.kind(star_power)) > 0)
        w.play(w.content().sound(star_music), true, music_priority);
    else
        arm(musicstart, 1);
}

// Every crate (of every sort) gives its place to a coin and every coin to a crate. A
// crate first becomes a place-holder, so no crate turns twice.
void LevelManager::swapcoins() {
    World& w = world();
    for (Instance* brick : w.all(w.kind(brick_kind))) {
        w.make<CoinChange>(brick->x, brick->y);
        w.remove(*brick);
    }
    for (Instance* coin : w.all(w.kind(coin_kind))) {
        w.make(w.kind(brick_kind), coin->x, coin->y);
        w.remove(*coin);
    }
    for (Instance* place : w.all(w.kind_of<CoinChange>())) {
        w.make(w.kind(coin_kind), place->x, place->y);
        w.remove(*place);
    }
}

void register_pswitch(Registry& r) {
    r.add<CoinChange, Instance>("coinchange");
    for (KindName k : {brick_kind, coin_kind, pcoin_kind, hidden_spring, blue_spring, star_power})
        r.refer(k);
    for (const char* s : {switch_song, star_music}) r.refer_sound(s);
}

} // namespace tulo
