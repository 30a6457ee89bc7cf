#pragma once
// The end of a level and the place to come back to. The trail flag halfway through a
// level: touched, it is where Tulo starts again after a fall. The summit pole at the
// end: the higher he grabs it the more it pays, and the goal walk takes his place,
// slides him down, hops him off towards the lodge, counts the clock into the score,
// records the level's big coins and leaves for the map.

#include "core/entity/hero.h"
#include "core/entity/physics.h"

#include <string_view>
#include <vector>

namespace tulo {

// The trail flag. Touching it makes it the restart of the level: the other flags of the
// room are furled again, a small Tulo gets a growing potion, a bigger one a cheer.
class Checkpoint : public Instance {
public:
    static constexpr Real wave_speed = 0.15;
    static constexpr int restart_x = 8, restart_y = -16; // where Tulo comes back
    static constexpr int potion_below = 16;              // under Tulo's y
    static constexpr int thump_x = 18, thump_y = 24;

    int reached = 0; // 1: the flag is up

    static void describe(Describe<Checkpoint> d);
    void create() override;
    void room_start() override;
    void touched(PelkoFace& hero);

private:
    void show(bool up);
};

// The summit pole. Nobody jumps past it: a hero above its top is held on its near side.
// Grabbed, it pays by the height of the grab and hands over to the goal walk.
class FlagPole : public Instance {
public:
    static constexpr int above_top = -96; // the held-back zone reaches this high in the room
    static constexpr int flag_x = 10, flag_y = 17;
    static constexpr int walker_x = 9; // the goal walk starts this far right of the pole
    static constexpr int top_band = 16;

    Handle flag; // the pennant it flies

    static void describe(Describe<FlagPole> d);
    void create() override;
    void step() override;
    void grabbed(PelkoFace& hero);

protected:
    // The pennant's sprite, and the pole's own frame.
    virtual const char* pennant() const;
    virtual int own_frame() const { return 0; }
};

// The hidden summit's pole: a crystal on top and a moon pennant. A goal in a room that
// holds one, at whichever pole, is the secret exit.
class FlagPoleSecret : public FlagPole {
public:
    static void describe(Describe<FlagPoleSecret> d) { FlagPole::describe(d); }

protected:
    const char* pennant() const override;
    int own_frame() const override { return 1; }
};

// The pennant on a pole: it only waves.
class Flag : public Instance {
public:
    static constexpr Real wave_speed = 0.15;
    static void describe(Describe<Flag> d);
    void create() override;
};

// The lodge door at the end of the goal walk.
class GoalMarker : public Instance {
public:
    static void describe(Describe<GoalMarker> d) { Instance::describe(d); }
    void create() override;
};

enum class GoalPhase { sliding = 0, hanging = 1, walking = 2, stopped = 3, finished = 4 };

// The goal walk: stands in for Tulo from the grab until the level is left.
class GoalPelko : public PhysicsParent {
public:
    enum Timers {
        hopoff = 0,
        fadeout = 1,
        tallytick = 2,
        songwait = 3,
        saverecord = 4,
        leavelevel = 5,
        victorypose = 10,
    };
    // --- down the pole ---
    static constexpr Real slide_speed = 1.5;
    static constexpr int pole_foot = 128; // the slide ends this far under the pole's top
    static constexpr int round_the_pole = 3;
    static constexpr int hang_frames = 130;
    // --- the walk ---
    static constexpr Real hop_hspeed = 1, hop_vspeed = -3;
    static constexpr Real walk_animation = 0.15;
    static constexpr int cheer_frames = 90; // after the first landing
    static constexpr int cheer_hold_frame = 14;
    static constexpr int fade_delay = 10;
    static constexpr Real fade_step = 0.05;
    static constexpr int song_priority = 1;
    // --- the count ---
    static constexpr int tick_frames = 4;
    static constexpr int big_step = 5, big_step_points = 500; // while more than 4 are left
    static constexpr int small_step = 1, small_step_points = 100;
    static constexpr int record_delay = 15, leave_delay = 30;
    static constexpr int fallen_height = 32; // above the room's bottom, once fallen out

    int ready = 0;     // a GoalPhase
    int countdone = 0; // 1 once the count's end has sounded

    static void describe(Describe<GoalPelko> d);
    void create() override;
    void step() override;

    void slide_to_the_foot(FlagPole& pole);
    void reach_the_door(GoalMarker& door);
    // Counts what is left on the clock into the score, then waits for the song, writes
    // the record and leaves. Started again, it only goes on with what it is doing.
    virtual void tally();

    void on_hopoff();
    void on_fadeout();
    void on_tallytick();
    void on_songwait();
    void on_saverecord();
    void on_leavelevel();
    void on_victorypose();

private:
    void smoke_the_enemies();
    void walk();
    void end_of_count();
};

// The kinds of families still to come that the goal meets by name.
std::vector<std::string_view> goal_partners();

void register_goal(Registry& registry);

} // namespace tulo
