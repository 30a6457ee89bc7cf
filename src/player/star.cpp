#include "star.h"

#include "core/effects/effects.h"
#include "core/entity/scripts.h"
#include "core/level/levelmanager.h"
#include "core/level/score.h"
#include "core/state/globals.h"
#include "pelko.h"

namespace tulo {

namespace {

constexpr const char* star_music = "starmusic";
constexpr const char* again_sound = "gotcha";
constexpr const char* voice_sound = "letsgo";
constexpr const char* taken_sound = "powerup";
constexpr const char* power_mask = "bigmask";
// What a pipe takes the hero's place with; star power flashes it too.
constexpr const char* pipe_form = "warppelko";

bool switch_running(World& w) {
    LevelManager* manager = level_manager(w);
    return manager && manager->switchon == 1;
}

// Every one of the hero's looks that star power flashes: the hero and his pipe form.
void set_flashing(World& w, int flashing, bool toggle) {
    std::vector<Instance*> looks = w.all(w.kind_of<Pelko>());
    if (KindId form = w.registry().find(pipe_form))
        for (Instance* i : w.all(form)) looks.push_back(i);
    for (Instance* i : looks) {
        const FieldInfo* f = i->info().field("isflashing");
        if (!f) continue;
        int now = rnd(std::get<Real>(f->get(*i)));
        f->set(*i, Real(toggle ? 1 - now : flashing));
    }
}

} // namespace

Invincibility* star_power(World& w) {
    auto all = w.all(w.kind_of<Invincibility>());
    return all.empty() ? nullptr : static_cast<Invincibility*>(all.front());
}

// --- the star --------------------------------------------------------------------------

void Star::describe(Describe<Star> d) {
    PhysicsParent::describe(d);
    d.touch<PelkoFace, &Star::taken_by>();
}

void Star::create() {
    sprite = world().content().sprite("star");
    hspeed = roll * toward_hero(world(), x);
    framespeed = twinkle;
}

void Star::step() {
    PhysicsParent::step();
    if (standing()) {
        vspeed = hop;
        y -= 1;
    } else {
        gravity = float_gravity;
    }
}

void Star::taken_by(PelkoFace&) {
    World& w = world();
    if (Invincibility* running = star_power(w)) {
        running->arm(Invincibility::starend, Invincibility::lasts);
        w.play(w.content().sound(again_sound));
    } else {
        w.make<Invincibility>(x, y);
        if (!switch_running(w))
            w.play(w.content().sound(star_music), true, LevelManager::music_priority);
        w.play(w.content().sound(voice_sound));
        if (LevelManager* manager = level_manager(w)) manager->arm(LevelManager::musicstop, 1);
    }
    w.play(w.content().sound(taken_sound));
    w.remove(*this);
}

// --- star power ------------------------------------------------------------------------

void Invincibility::describe(Describe<Invincibility> d) {
    Instance::describe(d);
    d.field("hitpoint", &Invincibility::hitpoint);
    d.timer<&Invincibility::on_starend>(starend, "starend");
    d.timer<&Invincibility::on_sparkle>(sparkle, "sparkle");
    d.timer<&Invincibility::on_flash>(flash, "flash");
    d.touch<EnemyParent, &Invincibility::strike>();
}

void Invincibility::create() {
    mask = world().content().sprite(power_mask);
    hitpoint = 0;
    arm(starend, lasts);
    arm(sparkle, 1);
    arm(flash, flash_frames);
}

void Invincibility::step() {
    World& w = world();
    auto heroes = w.all(w.kind_of<Pelko>());
    if (!heroes.empty()) {
        Pelko& hero = static_cast<Pelko&>(*heroes.front());
        x = hero.x;
        y = hero.y;
        depth = on_hero_depth;
        hero.invincible = int(Vulnerability::starpower);
        visible = true;
        return;
    }
    if (KindId form = w.registry().find(pipe_form)) {
        auto forms = w.all(form);
        if (!forms.empty()) {
            x = forms.front()->x;
            y = forms.front()->y;
            depth = on_form_depth;
            visible = true;
            return;
        }
    }
    visible = false;
}

void Invincibility::on_flash() {
    set_flashing(world(), 0, true);
    arm(flash, flash_frames);
}

void Invincibility::on_sparkle() {
    arm(sparkle, sparkle_frames);
    if (!visible) return;
    World& w = world();
    Random& r = w.random();
    Real sx = x - sparkle_reach + r.real(2 * sparkle_reach);
    Real sy = y - sparkle_reach + r.real(2 * sparkle_reach);
    w.make<SparkleTrail>(sx, sy).depth = depth;
}

void Invincibility::strike(EnemyParent& enemy) {
    if (!visible || enemy.hardness >= int(Hardness::invulnerable)) return;
    musicalscale(*this, hitpoint, enemy, true);
    if (const FieldInfo* f = enemy.info().field("hitpoints")) f->set(enemy, Real(0));
    enemy.killed();
}

void Invincibility::on_starend() {
    World& w = world();
    w.stop(w.content().sound(star_music));
    if (LevelManager* manager = level_manager(w)) manager->arm(LevelManager::musicstart, 1);
    set_flashing(w, 0, false);
    for (Instance* i : w.all(w.kind_of<Pelko>())) {
        Pelko& hero = static_cast<Pelko&>(*i);
        hero.invincible = int(Vulnerability::mercy);
        hero.blink();
    }
    w.remove(*this);
}

void Invincibility::room_end() {
    World& w = world();
    int left = frames_left(starend);
    if (left > carried_above)
        globals(w).star = left;
    else
        w.stop(w.content().sound(star_music));
}

void register_star(Registry& r) {
    r.add<Star, PhysicsParent>("star");
    r.add<Invincibility, Instance>("invincibility");
    r.refer_sprite("star");
    r.refer_sprite(power_mask);
    for (const char* s : {star_music, again_sound, voice_sound, taken_sound}) r.refer_sound(s);
}

} // namespace tulo
