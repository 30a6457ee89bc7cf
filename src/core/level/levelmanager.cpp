#include "levelmanager.h"

#include "core/entity/carry.h"
#include "core/entity/hero.h"
#include "core/entity/items.h"
#include "core/entity/scripts.h"
#include "core/frame/services.h"
#include "core/level/card.h"
#include "core/level/score.h"
#include "core/state/globals.h"
#include "core/state/progress.h"
#include "runtime/canvas.h"
#include "runtime/world.h"

#include <iterator>

namespace tulo {

namespace {

constexpr KindName pelko_kind{"pelko"};
constexpr KindName goal_walk_kind{"goalpelko"};
constexpr KindName pipe_kind{"warppelko"};
constexpr KindName jump_in_kind{"jumpspawn"};
constexpr KindName vine_in_kind{"vinespawn"};
// What the camera looks at when there is no hero, the first that exists.
constexpr KindName stand_ins[] = {goal_walk_kind, pipe_kind, jump_in_kind, vine_in_kind};
// The hero and the forms he arrives in, by the PostChange that makes each: standing,
// out of a pipe, jumping in from below, climbing in on a vine. A room's start removes
// them all to make him afresh.
constexpr KindName arrivals[] = {pelko_kind, pipe_kind, jump_in_kind, vine_in_kind};
constexpr KindName reserve_kind{"reserveitem"};
constexpr KindName pause_menu_kind{"pausemenu"};
constexpr KindName shoe_kind{"zeppushoe"};
// The companion he rides, which comes with its family: found by name until then.
constexpr const char* companion_kind = "dravo";
constexpr const char* fire_battle_room = "firebattle";
constexpr const char* every_enemy_awake_room = "level10_part2";
constexpr const char* tutorial_room = "level1";
constexpr const char* hurry_sound = "hurryup";
constexpr const char* star_music = "starmusic";
// Star power, as the room start hands it on.
constexpr KindName star_power_kind{"invincibility"};
constexpr int star_end_timer = 0;
constexpr int star_at_least = 30;
constexpr const char* pmeter_sound = "pmeter";
constexpr const char* shake_sound = "klonter";
constexpr const char* switch_song = "switchsong";
constexpr int fire_battle_music = 8;
constexpr int hurry_priority = 1;
// The groups the manager freezes outside the region that is awake.
constexpr const char* frozen_groups[] = {"deactenemyparent", "deactivation", "minibossparent",
                                         "animated_decoration", "animated_decoration_solid"};

bool room_is(const World& w, const char* name) { return w.room() == w.content().room(name); }

} // namespace

void LevelManager::describe(Describe<LevelManager> d) {
    Instance::describe(d);
    d.band(EndBand::manager)
        .field("leveltime", &LevelManager::leveltime)
        .field("levelmusic", &LevelManager::levelmusic)
        .field("musicdisabled", &LevelManager::musicdisabled)
        .field("anim", &LevelManager::anim)
        .field("barrier", &LevelManager::barrier)
        .field("switchon", &LevelManager::switchon)
        .field("pmeter", &LevelManager::pmeter)
        .field("slowdown", &LevelManager::slowdown);
    d.timer<&LevelManager::on_musicstart>(musicstart, "musicstart");
    d.timer<&LevelManager::on_musicstop>(musicstop, "musicstop");
    d.timer<&LevelManager::on_timertick>(timertick, "timertick");
    d.timer<&LevelManager::on_hurrywarning>(hurrywarning, "hurrywarning");
    d.timer<&LevelManager::on_timeover>(timeover, "timeover");
    d.timer<&LevelManager::on_animtick>(animtick, "animtick");
    d.timer<&LevelManager::on_barrierend>(barrierend, "barrierend");
    d.timer<&LevelManager::on_pmeterfill>(pmeterfill, "pmeterfill");
    d.timer<&LevelManager::on_pmeterhold>(pmeterhold, "pmeterhold");
    d.timer<&LevelManager::on_pmeterblink>(pmeterblink, "pmeterblink");
    d.timer<&LevelManager::on_switchend>(switchend, "switchend");
    d.timer<&LevelManager::on_screenshake>(screenshake, "screenshake");
}

LevelManager* level_manager(World& w) {
    auto all = w.all(w.kind_of<LevelManager>());
    return all.empty() ? nullptr : static_cast<LevelManager*>(all.front());
}

const LevelManager* level_manager(const World& w) { return level_manager(const_cast<World&>(w)); }

Instance* LevelManager::hero() const {
    auto all = world().all(world().kind(pelko_kind));
    return all.empty() ? nullptr : all.front();
}

SoundId LevelManager::music() const { return world().content().music(levelmusic); }

// --- the room starts -----------------------------------------------------------------

void LevelManager::create() {
    World& w = world();
    Globals& g = globals(w);
    w.stop_all();
    for (int k : {key::up, key::down, key::left, key::right, key::jump, key::action})
        w.keys().release(k);
    leveltime = 0;
    levelmusic = room_is(w, fire_battle_room) ? fire_battle_music : 0;
    if (g.pswitch == 0 && g.star == 0) arm(musicstart, music_start_delay);
    w.view().target = id;
    depth = hud_depth;
    musicdisabled = 0;
    anim = 0;
    arm(animtick, anim_frames);
    barrier = 1;
    arm(barrierend, barrier_frames);
    switchon = 0;
    pmeter = 0;
    slowdown = 0;
    arm(pmeterfill, pmeter_tick);
    g.onoffblock = int(OnOff::onoffsolid);
    if (room_is(w, tutorial_room))
        g.Level1Tutorial = read_progress(w, tutorial_section, tutorial_key, "0");
    screen_view(w, w.room_def().name.c_str());
}

void LevelManager::room_start() {
    World& w = world();
    Globals& g = globals(w);
    if (g.levelmusic != levelmusic) {
        w.stop(w.content().music(g.levelmusic));
        g.levelmusic = levelmusic;
    }
    // The clock runs on across the rooms of a level. One that ran out just before the
    // room changed is a time over still due, clock of its own here or not: the change
    // would otherwise restart the clock or leave him playing on at 000.
    if (g.timeup != 0 && g.timer == 0) {
        arm(timeover, 1);
    } else {
        if (leveltime > 0 && g.timer == 0) {
            g.timer = leveltime;
            // A clock that starts at the hurry mark or below never ticks onto it.
            g.hurried = leveltime <= hurry_at ? 1 : 0;
            g.timeup = 0;
        }
        if (g.timer > 0) arm(timertick, tick_frames);
        // A hurry-up due in the last room is not lost on the way.
        if (g.hurried == 0 && g.timer > 0 && g.timer <= hurry_at) arm(hurrywarning, tick_frames);
    }
    if (g.pelkostart == 0) {
        g.pelkostart = 1;
        if (Instance* flag = w.find(Handle{g.checkpoint})) {
            clearspawns();
            w.make(w.kind(pelko_kind), flag->x + flag_right, flag->y + flag_up);
        }
        w.make<PelkoStart>(0, 0);
    }
    if (g.postchange != int(PostChange::defaultstart)) {
        if (g.postchange >= 0 && g.postchange < int(std::size(arrivals))) {
            clearspawns();
            w.make(w.kind(arrivals[g.postchange]), g.postx, g.posty);
        }
        g.postchange = int(PostChange::defaultstart);
    }
    // Still riding: the mount finds him at the end of the first frame, and the companion
    // brings back what it carried in its mouth. On foot, the hero's hands do.
    if (g.dravo == int(Mount::inshoe)) {
        w.make(w.kind(shoe_kind), 0, 0);
    } else if (g.dravo == int(Mount::ondravo)) {
        if (KindId companion = kind_named(w, companion_kind)) w.make(companion, 0, 0);
    } else {
        bring_back_carried(w, x - carried_left, y + carried_down);
    }
    // A P-switch that was running when the last room ended runs on here, at least a little.
    if (g.pswitch > 0) {
        switchstart();
        arm(switchend, std::max(g.pswitch, switch_carried_least));
        g.pswitch = 0;
    }
    // Star power goes on from the last room; its music with it, unless a switch plays.
    if (g.star > 0) {
        Instance& power = w.make(w.kind(star_power_kind), x, y);
        power.arm(star_end_timer, std::max(g.star, star_at_least));
        if (switchon == 0) w.play(w.content().sound(star_music), true, music_priority);
        g.star = 0;
    }
}

std::vector<std::string_view> arrival_partners() { return {companion_kind}; }

void LevelManager::room_end() {
    World& w = world();
    if (switchon == 1) globals(w).pswitch = frames_left(switchend);
    SoundId meter = w.content().sound(pmeter_sound);
    if (w.is_playing(meter)) w.stop(meter);
}

void LevelManager::clearspawns() {
    World& w = world();
    for (KindName k : arrivals)
        for (Instance* p : w.all(w.kind(k))) w.remove(*p);
}

// --- every frame ----------------------------------------------------------------------

void LevelManager::step() {
    World& w = world();
    Keys& k = w.keys();
    // Alt and Enter together are the fullscreen shortcut, never the pause key.
    if (k.pressed(key::pause) && !k.held(key::alt)) {
        k.clear(key::pause);
        w.make(w.kind(pause_menu_kind), 0, 0);
    }
}

void LevelManager::end_step() {
    follow_the_hero();
    wake_the_region();
    keep_the_hero_in_view();
    coins_to_lives();
    if (!world().is_playing(world().content().sound(shake_sound))) {
        arm(screenshake, shake_idle);
        world().view().shake_y = 0;
    }
}

// The camera looks at the hero, or at what stands in for him.
void LevelManager::follow_the_hero() {
    World& w = world();
    Instance* h = hero();
    for (KindName k : stand_ins) {
        if (h) break;
        auto found = w.all(w.kind(k));
        if (!found.empty()) h = found.front();
    }
    if (h) {
        x = h->x;
        y = h->y + hero_eye;
    }
    x = round(x);
    y = round(y);
}

Rect LevelManager::activation_region() const {
    const View& v = world().view();
    return {v.x - region_before, v.y - region_before, v.x + v.w + region_after - 1,
            v.y + v.h + region_after - 1};
}

void LevelManager::wake_the_region() {
    World& w = world();
    Rect region = activation_region();
    if (!room_is(w, every_enemy_awake_room))
        for (const char* group : frozen_groups) w.refresh_group(group, region);
    w.activate_region(region, true);
}

void LevelManager::keep_the_hero_in_view() {
    if (barrier != 0) return;
    Instance* h = hero();
    if (!h) return;
    World& w = world();
    if (w.keys().pressed(key::item) && static_cast<PelkoFace*>(h)->disablecontrols == 0)
        dropreserve();
    const View& v = w.view();
    if (h->x < v.x + view_clamp) {
        h->x = v.x + view_clamp;
        if (h->hspeed < 0) h->hspeed = 0;
    } else if (h->x > v.x + v.w - view_clamp) {
        h->x = v.x + v.w - view_clamp;
        if (h->hspeed > 0) h->hspeed = 0;
    }
}

void LevelManager::dropreserve() {
    World& w = world();
    Globals& g = globals(w);
    if (g.reserveitem <= item::nothing) return;
    const View& v = w.view();
    Instance& falling = w.make(w.kind(reserve_kind), v.x + reserve_drop_x, v.y + reserve_drop_y);
    falling.sprite = constant_get_sprite(w, g.reserveitem);
    g.reserveitem = item::nothing;
}

void LevelManager::coins_to_lives() {
    World& w = world();
    Globals& g = globals(w);
    if (g.coins < coins_for_a_life) return;
    g.coins -= coins_for_a_life;
    Instance* h = hero();
    Real at_x = (h ? h->x : x) - 8, at_y = h ? h->y : y;
    w.make<Score>(at_x, at_y).award1up();
}

// --- music ----------------------------------------------------------------------------

void LevelManager::on_musicstart() {
    World& w = world();
    SoundId tune = music();
    if (w.is_playing(tune) || musicdisabled != 0 || switchon != 0) return;
    int t = globals(w).timer;
    w.play(tune, true, music_priority, t >= 1 && t <= 100 ? hurried_pitch : 1);
}

void LevelManager::on_musicstop() { world().stop(music()); }

void LevelManager::silence() {
    World& w = world();
    musicdisabled = 1;
    w.stop(music());
    w.stop(w.content().sound(star_music));
    w.stop(w.content().sound(switch_song));
}

// --- the clock ------------------------------------------------------------------------

void LevelManager::on_timertick() {
    Globals& g = globals(world());
    if (g.timer <= 0) return;
    --g.timer;
    arm(timertick, tick_frames);
    if (g.timer == hurry_at)
        arm(hurrywarning, tick_frames);
    else if (g.timer == 1)
        arm(timeover, overtime_frames);
    else if (g.timer == 0 && frames_left(timeover) == 0)
        arm(timeover, 1);
    if (g.timer == 0) g.timeup = 1;
}

// The warning waits for the star's tune or the switch's song to end.
void LevelManager::on_hurrywarning() {
    World& w = world();
    if (w.is_playing(w.content().sound(star_music)) ||
        w.is_playing(w.content().sound(switch_song))) {
        arm(hurrywarning, tick_frames);
        return;
    }
    globals(w).hurried = 1;
    w.play(w.content().sound(hurry_sound), false, hurry_priority);
    arm(musicstop, 1);
    arm(musicstart, music_restart);
}

// The hero's death comes with the death form; until one exists in the room the
// manager waits a frame at a time.
void LevelManager::on_timeover() {
    Instance* h = hero();
    if (!h) {
        arm(timeover, 1);
        return;
    }
    static_cast<PelkoFace*>(h)->die();
    globals(world()).timeup = 0;
}

// --- the P-meter ----------------------------------------------------------------------

void LevelManager::on_pmeterfill() {
    World& w = world();
    if (const Instance* h = hero()) {
        const auto* p = static_cast<const PelkoFace*>(h);
        if (abs(h->hspeed) > fast_run && p->state == int(HeroState::moving))
            pmeter = std::min(pmeter + 2, pmeter_full);
        else if (pmeter > 0 && slowdown == 2)
            --pmeter;
        slowdown = (slowdown + 1) % 3;
    } else if (pmeter > 0) {
        --pmeter;
    }
    if (pmeter == pmeter_full) {
        w.play(w.content().sound(pmeter_sound), true, music_priority);
        arm(pmeterhold, pmeter_hold);
        arm(pmeterblink, pmeter_blink);
    } else {
        arm(pmeterfill, pmeter_tick);
    }
}

void LevelManager::on_pmeterhold() {
    World& w = world();
    if (pmeter <= pmeter_full - 1) return;
    const Instance* h = hero();
    const auto* p = static_cast<const PelkoFace*>(h);
    if (h && abs(h->hspeed) > fast_run && p->state < int(HeroState::airborne)) {
        arm(pmeterhold, pmeter_recheck);
        return;
    }
    w.stop(w.content().sound(pmeter_sound));
    pmeter = pmeter_full - 1;
    arm(pmeterfill, pmeter_tick);
}

void LevelManager::on_pmeterblink() {
    World& w = world();
    const Instance* h = hero();
    const auto* p = static_cast<const PelkoFace*>(h);
    if (h && abs(h->hspeed) <= fast_run && p->state < int(HeroState::airborne)) {
        w.stop(w.content().sound(pmeter_sound));
        pmeter = pmeter_full - 1;
        arm(pmeterfill, pmeter_tick);
        return;
    }
    if (pmeter > pmeter_full - 1) {
        pmeter = pmeter == pmeter_full ? pmeter_full + 1 : pmeter_full;
        arm(pmeterblink, pmeter_blink);
    }
}

// --- the rest of the timers -----------------------------------------------------------

void LevelManager::on_animtick() {
    ++anim;
    arm(animtick, anim_frames);
}

void LevelManager::on_barrierend() { barrier = 0; }

// The shake moves the view after it has followed its target, so the follow and the
// room's edges cannot cancel it.
void LevelManager::on_screenshake() {
    World& w = world();
    if (!w.is_playing(w.content().sound(shake_sound))) return;
    w.view().shake_y = anim % 2 == 1 ? shake_pixels : -shake_pixels;
    arm(screenshake, shake_frames);
}

// --- the HUD ---------------------------------------------------------------------------

namespace {

constexpr Real hud_alpha = 0.7;
struct HudPlace {
    int x, y;
};
constexpr HudPlace hud_bar{36, 1}, lives_icon{90, 8}, lives_text{105, 12}, score_text{285, 10},
    coin_icon{208, 10}, coins_text{215, 10},
    big_coins[3] = {{237, 7}, {253, 7}, {269, 7}}, world_icon{42, 10}, world_number{74, 10},
    clock_icon{136, 10}, clock_text{146, 10}, reserve_item{184, 7};
constexpr int lives_width = 2, score_width = 7, coins_width = 2, clock_width = 3;
constexpr const char* hud_sprites[] = {"hudbar",   "pelkohud",    "coinhud", "big_coin_hud",
                                       "worldhud", "numbersgold", "timehud"};

} // namespace

void LevelManager::draw(Canvas& canvas) const {
    const World& w = world();
    const Globals& g = globals(w);
    const Content& c = w.content();
    Real vx = w.view().x, vy = w.view().y;
    canvas.state.alpha = hud_alpha;
    // The opacity is the canvas's for the whole HUD, sprites and text alike.
    auto put = [&](const char* sprite, HudPlace at, int frame) {
        canvas.sprite(c.sprite(sprite), frame, vx + at.x, vy + at.y);
    };
    auto text = [&](const Font& font, HudPlace at, const std::string& s) {
        canvas.text(font, vx + at.x, vy + at.y, s);
    };
    put("hudbar", hud_bar, 0);
    put("pelkohud", lives_icon, 0);
    // At least two places wide with a leading blank: " 5", "12", "100" from one place.
    std::string lives = std::to_string(g.lives);
    int blank = int(lives.size()) < lives_width ? text_width(c.sprites, g.wdigits, "0") : 0;
    text(g.wdigits, {lives_text.x + blank, lives_text.y}, lives);
    text(g.wdigits, score_text, string_add_zeros(g.score, score_width));
    put("coinhud", coin_icon, 0);
    text(g.wdigits, coins_text, string_add_zeros(g.coins, coins_width));
    const int taken[3] = {g.gBigCoin1, g.gBigCoin2, g.gBigCoin3};
    for (int i = 0; i < 3; ++i) put("big_coin_hud", big_coins[i], taken[i] ? 1 : 0);
    put("worldhud", world_icon, 0);
    put("numbersgold", world_number, g.world);
    put("timehud", clock_icon, 0);
    text(g.gdigits, clock_text, string_add_zeros(g.timer, clock_width));
    if (g.reserveitem > 0) {
        bool animated = g.reserveitem == item::fireflower || g.reserveitem == item::iceflower;
        canvas.sprite(constant_get_sprite(w, g.reserveitem), animated ? anim : 0,
                      vx + reserve_item.x, vy + reserve_item.y);
    }
    canvas.state.alpha = 1;
}

void register_level(Registry& r) {
    for (const char* s : hud_sprites) r.refer_sprite(s);
    r.add<LevelManager, Instance>("levelmanager");
    register_card(r);
    r.refer(pelko_kind);
    r.refer(goal_walk_kind);
    for (KindName k : stand_ins) r.refer(k);
    r.refer(reserve_kind);
    r.refer(pause_menu_kind);
    r.refer(shoe_kind);
    r.refer(star_power_kind);
    for (const char* s : {hurry_sound, pmeter_sound, shake_sound, star_music, switch_song})
        r.refer_sound(s);
    register_pswitch(r);
    for (const char* room : {fire_battle_room, every_enemy_awake_room, tutorial_room})
        r.refer_room(room);
}

} // namespace tulo
