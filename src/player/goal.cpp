#include "goal.h"

#include "poses.h"

#include "core/effects/effects.h"
#include "core/entity/enemy.h"
#include "core/entity/items.h"
#include "core/entity/scripts.h"
#include "core/level/levelmanager.h"
#include "core/level/score.h"
#include "core/state/achievements.h"
#include "core/state/globals.h"
#include "core/state/progress.h"

#include <array>

namespace tulo {

namespace {

constexpr const char* furled_sprite = "checkpoint";
constexpr const char* raised_sprite = "flag_tulo";
constexpr const char* pole_sprite = "flagpole";
constexpr const char* pennant_sprite = "flag";
constexpr const char* secret_pennant_sprite = "flag_secret";
constexpr const char* door_sprite = "goalmarker";
constexpr const char* happy_sprite = "tulo_happy";
constexpr const char* whistle_sound = "whistle";
constexpr const char* cheer_sound = "gotcha";
constexpr const char* slide_sound = "flagpole";
constexpr const char* goal_song = "flagsong";
constexpr const char* hop_voice = "yahoo";
constexpr const char* count_sound = "count";
constexpr const char* count_end_sound = "countend";
constexpr const char* tutorial_goal_room = "level1_part2";
// The growing potion a small Tulo gets at the trail flag, made on him.
constexpr KindName potion_kind{"mushroom"};
// Of families still to come: Tulo's slide, held back at the pole with him, and the
// scrolling camera, which the finish stops.
constexpr const char* slider_kind = "slider";
constexpr const char* autoscroll_kind = "autoscroll";
constexpr int pole_depth = 5, pennant_depth = 4, door_depth = 6;

// The grab's award by how far under the pole's top Tulo's y is; lower pays 100.
struct GrabAward {
    int below; // the award holds while the grab is less than this far down
    void (Score::*award)();
};
constexpr std::array<GrabAward, 7> grab_awards{{
    {16, &Score::award1up},
    {32, &Score::award4000},
    {48, &Score::award2000},
    {64, &Score::award1000},
    {80, &Score::award800},
    {96, &Score::award400},
    {112, &Score::award200},
}};

// A big coin counts as collected when it was taken on this visit or on an earlier one
// (the map sets the global from the record).
bool collected(int big_coin) { return big_coin != 0; }

} // namespace

// --- the trail flag ---------------------------------------------------------------

void Checkpoint::describe(Describe<Checkpoint> d) {
    Instance::describe(d);
    d.field("reached", &Checkpoint::reached);
    d.touch<PelkoFace, &Checkpoint::touched>();
}

void Checkpoint::create() {
    framespeed = wave_speed;
    show(false);
}

void Checkpoint::show(bool up) {
    reached = up ? 1 : 0;
    sprite = world().content().sprite(up ? raised_sprite : furled_sprite);
}

void Checkpoint::room_start() {
    if (globals(world()).checkpoint == id.id) show(true);
}

void Checkpoint::touched(PelkoFace& hero) {
    if (reached) return;
    World& w = world();
    for (Instance* other : w.all(w.kind_of<Checkpoint>()))
        static_cast<Checkpoint*>(other)->show(false);
    show(true);
    Globals& g = globals(w);
    g.checkpoint = int(id.id);
    g.checkpointroom = w.room().index;
    w.play(w.content().sound(whistle_sound));
    if (current_form(w) == Form::small) {
        w.make(w.kind(potion_kind), hero.x, hero.y + potion_below);
    } else {
        w.play(w.content().sound(cheer_sound));
    }
    w.make<SpinThump>(x + thump_x, y + thump_y);
}

// --- the summit pole --------------------------------------------------------------

void FlagPole::describe(Describe<FlagPole> d) {
    Instance::describe(d);
    d.field("flag", &FlagPole::flag);
    d.touch<PelkoFace, &FlagPole::grabbed>();
}

const char* FlagPole::pennant() const { return pennant_sprite; }
const char* FlagPoleSecret::pennant() const { return secret_pennant_sprite; }

void FlagPole::create() {
    World& w = world();
    sprite = w.content().sprite(pole_sprite);
    frame = own_frame();
    framespeed = 0;
    depth = pole_depth;
    Flag& f = w.make<Flag>(x + flag_x, y + flag_y);
    f.sprite = w.content().sprite(pennant());
    flag = f.id;
}

void FlagPole::step() {
    World& w = world();
    Rect b = box();
    Rect over_the_top{b.left, above_top, b.right, floor_int(y)};
    Instance* hero = w.first_in_rect(over_the_top, {w.kind_of<PelkoFace>(), false, false});
    if (!hero) return;
    std::vector<Instance*> held = all_named(w, slider_kind);
    held.push_back(hero);
    for (Instance* i : held)
        if (i->x > x) i->x = x;
}

void FlagPole::grabbed(PelkoFace& hero) {
    World& w = world();
    Globals& g = globals(w);
    Real below = hero.y - y;
    Score& pop = w.make<Score>(x, hero.y);
    auto row = std::find_if(grab_awards.begin(), grab_awards.end(),
                            [&](const GrabAward& a) { return below < a.below; });
    (pop.*(row == grab_awards.end() ? &Score::award100 : row->award))();
    if (row == grab_awards.begin() && achievements_available(w)) {
        std::string id = level_achievement(w.content(), LevelAchievement::pole_top, g.gCurrentWorld,
                                           g.gCurrentLevel);
        if (!id.empty()) post_achievement(w, id);
    }
    w.make<GoalPelko>(x + walker_x, hero.y);
    w.remove(hero);
}

void Flag::describe(Describe<Flag> d) {
    Instance::describe(d);
    d.group("animated_decoration");
}

void Flag::create() {
    sprite = world().content().sprite(pennant_sprite);
    framespeed = wave_speed;
    depth = pennant_depth;
}

void GoalMarker::create() {
    sprite = world().content().sprite(door_sprite);
    depth = door_depth;
}

// --- the goal walk ----------------------------------------------------------------

void GoalPelko::describe(Describe<GoalPelko> d) {
    PhysicsParent::describe(d);
    d.band(EndBand::hero)
        .field("ready", &GoalPelko::ready)
        .field("countdone", &GoalPelko::countdone);
    d.timer<&GoalPelko::on_hopoff>(hopoff, "hopoff");
    d.timer<&GoalPelko::on_fadeout>(fadeout, "fadeout");
    d.timer<&GoalPelko::on_tallytick>(tallytick, "tallytick");
    d.timer<&GoalPelko::on_songwait>(songwait, "songwait");
    d.timer<&GoalPelko::on_saverecord>(saverecord, "saverecord");
    d.timer<&GoalPelko::on_leavelevel>(leavelevel, "leavelevel");
    d.timer<&GoalPelko::on_victorypose>(victorypose, "victorypose");
    d.touch<FlagPole, &GoalPelko::slide_to_the_foot>();
    d.touch<GoalMarker, &GoalPelko::reach_the_door>();
}

void GoalPelko::create() {
    World& w = world();
    Globals& g = globals(w);
    if (LevelManager* m = level_manager(w)) {
        m->silence();
        m->stop_clock();
    }
    for (Instance* camera : all_named(w, autoscroll_kind)) w.remove(*camera);
    g.clear = int(w.count(w.kind_of<FlagPoleSecret>()) > 0 ? Clear::secretexit : Clear::cleared);
    g.checkpoint = noinstance_id;
    ready = int(GoalPhase::sliding);
    sprite = pelkogoal(w);
    frame = 0;
    framespeed = 0;
    // The small form keeps its own box; the others collide by the pose they show.
    if (current_form(w) == Form::small) mask = poses(w).smallmask;
    vspeed = slide_speed;
    arm(hopoff, hang_frames);
    w.play(w.content().sound(slide_sound));
}

void GoalPelko::slide_to_the_foot(FlagPole& pole) {
    if (ready != int(GoalPhase::sliding) || y <= pole.y + pole_foot) return;
    vspeed = 0;
    y = pole.y + pole_foot;
    ready = int(GoalPhase::hanging);
    x -= round_the_pole;
    xscale = -1;
}

void GoalPelko::on_hopoff() {
    World& w = world();
    ready = int(GoalPhase::walking);
    w.play(w.content().sound(goal_song), false, song_priority);
    w.play(w.content().sound(hop_voice));
    xscale = 1;
    hspeed = hop_hspeed;
    vspeed = hop_vspeed;
    framespeed = walk_animation;
}

void GoalPelko::step() {
    smoke_the_enemies();
    if (ready == int(GoalPhase::walking) || ready == int(GoalPhase::stopped)) walk();
    // The cheer ends on its raised fist.
    if (ready == int(GoalPhase::finished) && rnd(frame) == cheer_hold_frame) framespeed = 0;
}

// Nothing spoils the finish: every enemy still about goes up in smoke.
void GoalPelko::smoke_the_enemies() {
    World& w = world();
    for (Instance* e : w.all(w.kind_of<EnemyParent>())) {
        w.make<Smoke>(e->x, e->y);
        w.remove(*e);
    }
}

void GoalPelko::walk() {
    World& w = world();
    // Fallen out of the room: he waits out of sight just above its bottom.
    if (box().top > w.room_height()) {
        if (ready == int(GoalPhase::walking)) hspeed = -hop_hspeed;
        y = w.room_height() - fallen_height;
        visible = false;
    }
    wallbounce();
    verticalstep();
    // Turned back by a wall, or out of the room: he stops where he is.
    if (ready == int(GoalPhase::walking) && hspeed < 0) {
        ready = int(GoalPhase::stopped);
        tally();
        hspeed = 0;
    }
    if (standing()) {
        sprite = pelkowalk(w);
        if (frames_left(victorypose) == 0) arm(victorypose, cheer_frames);
    } else {
        sprite = pelkojump(w);
        frame = 0;
    }
}

void GoalPelko::reach_the_door(GoalMarker& door) {
    if (ready != int(GoalPhase::walking) || !standing() || x <= door.x) return;
    x = door.x;
    ready = int(GoalPhase::finished);
    tally();
    hspeed = 0;
    arm(fadeout, fade_delay);
    sprite = pelkowarp(world());
    frame = 0;
    framespeed = 0;
}

void GoalPelko::on_fadeout() {
    alpha = std::max(Real(0), alpha - fade_step);
    if (alpha > 0) arm(fadeout, 1);
}

void GoalPelko::on_victorypose() {
    ready = int(GoalPhase::finished);
    sprite = world().content().sprite(happy_sprite);
    frame = 0;
    framespeed = walk_animation;
    hspeed = 0;
    tally();
}

// --- the count, the record and the way out ------------------------------------------

void GoalPelko::tally() {
    if (globals(world()).timer > 0) {
        arm(tallytick, 1);
        return;
    }
    // An empty clock still closes the count with its chime, once.
    if (countdone == 0) {
        World& w = world();
        w.play(w.content().sound(count_end_sound));
        countdone = 1;
    }
    arm(songwait, 1);
}

void GoalPelko::on_tallytick() {
    World& w = world();
    Globals& g = globals(w);
    if (g.timer == 0) {
        w.play(w.content().sound(count_end_sound));
        countdone = 1;
        arm(songwait, 1);
        return;
    }
    if (g.timer >= big_step) {
        g.score += big_step_points;
        g.timer -= big_step;
    } else {
        g.score += small_step_points;
        g.timer -= small_step;
    }
    w.play(w.content().sound(count_sound));
    arm(tallytick, tick_frames);
}

void GoalPelko::on_songwait() {
    World& w = world();
    if (w.is_playing(w.content().sound(goal_song)))
        arm(songwait, 1);
    else
        arm(saverecord, record_delay);
}

void GoalPelko::on_saverecord() {
    World& w = world();
    Globals& g = globals(w);
    std::array<bool, 3> taken{collected(g.gBigCoin1), collected(g.gBigCoin2),
                              collected(g.gBigCoin3)};
    {
        ProgressFile file(w);
        if (file.has_section(levels_section))
            file.set(levels_section, level_key(g.gCurrentWorld, g.gCurrentLevel),
                     big_coin_tokens(taken));
        if (taken[0] && taken[1] && taken[2] && achievements_available(w)) {
            std::string id = level_achievement(w.content(), LevelAchievement::big_coins,
                                               g.gCurrentWorld, g.gCurrentLevel);
            if (!id.empty()) post_achievement(w, id);
        }
        // Finishing the first level turns its hints off for good.
        if (w.room() == w.content().room(tutorial_goal_room))
            file.set(tutorial_section, tutorial_key, token_false);
    }
    arm(leavelevel, leave_delay);
}

void GoalPelko::on_leavelevel() { return_(world()); }

std::vector<std::string_view> goal_partners() { return {slider_kind, autoscroll_kind}; }

void register_goal(Registry& r) {
    refer_level_achievements(r);
    r.add<Checkpoint, Instance>("checkpoint");
    r.add<Flag, Instance>("flag");
    r.add<FlagPole, Instance>("flagpole");
    r.add<FlagPoleSecret, FlagPole>("flagpole_secret");
    r.add<GoalMarker, Instance>("goalmarker");
    r.add<GoalPelko, PhysicsParent>("goalpelko");
    r.refer(potion_kind);
    for (const char* s : {furled_sprite, raised_sprite, pole_sprite, pennant_sprite,
                          secret_pennant_sprite, door_sprite, happy_sprite})
        r.refer_sprite(s);
    for (const char* s : {whistle_sound, cheer_sound, slide_sound, goal_song, hop_voice,
                          count_sound, count_end_sound})
        r.refer_sound(s);
    r.refer_room(tutorial_goal_room);
}

} // namespace tulo
