#pragma once
// The level manager: every level room holds one. It is the room's runtime: the camera
// target, the activation region, the clock, the music, the P-meter and the HUD, and it
// places the hero when the room starts.

#include "runtime/instance.h"

#include <string_view>
#include <vector>

namespace tulo {

// Where a crate stood while a P-switch trades crates and coins: it becomes a coin once
// every coin has become a crate. Never seen.
class CoinChange final : public Instance {
public:
    static void describe(Describe<CoinChange> d) { Instance::describe(d); }
    void draw(Canvas&) const override {}
};

class LevelManager : public Instance {
public:
    enum Timers {
        musicstart = 0,
        musicstop = 1,
        timertick = 2,
        hurrywarning = 3,
        timeover = 4,
        animtick = 5,
        barrierend = 6,
        pmeterfill = 7,
        pmeterhold = 8,
        pmeterblink = 9,
        switchend = 10,
        screenshake = 11,
    };
    // --- the clock, in units of 60 frames ---
    static constexpr int tick_frames = 60;
    static constexpr int hurry_at = 101; // the warning comes a tick after the clock shows this
    static constexpr int overtime_frames = 61;
    static constexpr int music_restart = 120;
    static constexpr int music_start_delay = 2;
    static constexpr double hurried_pitch = 1.2;
    static constexpr int music_priority = 99;
    // --- the camera and the region that is awake ---
    static constexpr int hero_eye = 16; // the camera looks at the hero's middle
    static constexpr int region_before = 96, region_after = 32;
    static constexpr int view_clamp = 5;
    static constexpr int anim_frames = 7;
    static constexpr int barrier_frames = 3;
    static constexpr int shake_frames = 7, shake_idle = 2, shake_pixels = 4;
    // --- the P-meter ---
    static constexpr int pmeter_tick = 15, pmeter_full = 6, pmeter_blink = 7;
    static constexpr int pmeter_hold = 300, pmeter_recheck = 100;
    static constexpr Real fast_run = 2.8;
    static constexpr int coins_for_a_life = 100;
    static constexpr int reserve_drop_x = 184, reserve_drop_y = 8; // from the view's corner
    // --- the room start ---
    static constexpr int carried_left = 8, carried_down = 15; // where a carried item is made
    static constexpr int flag_right = 8, flag_up = -16;       // where he starts again at a flag
    // The HUD is drawn over the playfield, its pop-ups included; the start card, the
    // menus and the fades still cover it.
    static constexpr Real hud_depth = -1000;
    // --- the P-switch ---
    static constexpr int switch_carried_least = 30; // frames a P-switch runs on into a room
    static constexpr Real conveyor_running = 0.5;   // the belts' speed while no switch runs

    int leveltime = 0;  // the clock's start, 0 leaves it as it is
    int levelmusic = 0; // the room's music number
    int musicdisabled = 0;
    int anim = 0;
    int barrier = 1;
    int switchon = 0;
    int pmeter = 0;
    int slowdown = 0;
    int shake = 0; // the view's offset from the shake this frame

    static void describe(Describe<LevelManager> d);

    void create() override;
    void room_start() override;
    void room_end() override;
    // The pause key opens the pause menu.
    void step() override;
    void end_step() override;
    // The HUD, in room space at fixed places from the view's corner.
    void draw(Canvas& canvas) const override;

    // --- what other kinds invoke ---
    virtual void clearspawns();
    virtual void silence();
    // A P-switch starts: crates and coins trade places, the silver coins, the blue springs,
    // the hidden doors and the switch platforms come out, the belts stop and its song
    // plays. The switch arms `switchend` itself.
    virtual void switchstart();
    // Crates and coins trade places; a second call trades them back.
    virtual void swapcoins();
    // The P-switch's time is up: everything it brought out goes back.
    void on_switchend();
    // The reserve box's item falls into play from the top of the view.
    virtual void dropreserve();
    void stop_clock() { arm(timertick, 0); }
    // The music timers' handlers, which other kinds may also run at once.
    void on_musicstart();
    void on_musicstop();

private:
    void on_timertick();
    void on_hurrywarning();
    void on_timeover();
    void on_animtick();
    void on_barrierend();
    void on_pmeterfill();
    void on_pmeterhold();
    void on_pmeterblink();
    void on_screenshake();

    void follow_the_hero();
    // What is awake: the view, and 96 px beyond its left and top, 32 px beyond the rest.
    Rect activation_region() const;
    void wake_the_region();
    void keep_the_hero_in_view();
    void coins_to_lives();
    void arm_time_over_if_due();
    Instance* hero() const;
    SoundId music() const;
};

// The room's level manager, if it has one.
LevelManager* level_manager(World& world);
const LevelManager* level_manager(const World& world);

// The kinds a room's start makes by name, whose families may not be in yet.
std::vector<std::string_view> arrival_partners();

// The kinds a P-switch acts on by name, whose families may not be in yet.
std::vector<std::string_view> switch_targets();

void register_level(Registry& registry);
void register_pswitch(Registry& registry);

} // namespace tulo
