#pragma once
// Tulo, the hero, while the player controls him in a level room. His step runs the
// terrain rules and one movement operation; his end step chooses mask, sprite and
// animation. Kinds act on him through the face he derives from.

#include "core/entity/hero.h"
#include "poses.h"

#include <string>

namespace tulo {

struct ShotRow;
enum class SwimPose { swimside = 0, swimup = 1, swimdown = 2 };

class Pelko : public PelkoFace {
public:
    enum Timers {
        handsfree = 0,
        blinkdim = 1,
        blinkbright = 2,
        mercyend = 3,
        netsmackend = 4,
        skidpuff = 5,
        kickend = 6,
        bubbletimer = 9,
        fireattempt = 10,
        delayedshot = 11,
    };

    // --- the ground ---
    static constexpr int feet = 31;           // the feet stand on row y + 31
    static constexpr int frame_height = 32;   // a landing puts y at the floor's top - 32
    static constexpr int floor_tolerance = 5; // above the floor's previous top
    static constexpr int slope_step = 4;
    static constexpr int grace_frames = 5;   // without floor before airborne
    static constexpr int duck_headroom = 16; // a duck holds while something is this near
    static constexpr int wall_top_inset = 4;
    static constexpr Real top_of_room = -96;
    // --- running ---
    static constexpr Real walk_speed = 1.5;
    static constexpr Real run_speed = 3;
    static constexpr Real bee_flight_speed = 1;
    static constexpr Real accel = 0.06;
    static constexpr Real turn_push = 0.075;
    static constexpr Real ice_accel = 0.04;
    static constexpr Real friction = 0.05;
    static constexpr Real ice_friction = 0.025;
    static constexpr Real overspeed_brake = 0.025;
    static constexpr Real duck_friction = 0.05;
    static constexpr Real fast = 2.8; // above this the jump is highest and the P-meter fills
    // --- jumping ---
    static constexpr Real jump_slow = -3.85;
    static constexpr Real jump_walking = -4.05;
    static constexpr Real jump_fast = -4.5;
    static constexpr Real jump_hold_gravity = 0.1;
    static constexpr Real air_gravity = 0.3;
    static constexpr Real hold_until = -1; // the held jump's low gravity lasts while rising faster
    static constexpr Real max_fall = 4;
    static constexpr Real bounce_speed = -4;
    static constexpr Real slope_climb_limit = -0.8;
    // --- the forms' air abilities ---
    static constexpr int tail_flight_meter = 5; // a wag flies above this P-meter
    static constexpr Real tail_flight = -4, tail_pause = -0.5;
    static constexpr int wag_frames = 16;
    static constexpr Real float_sink = 0.5; // the carrot, and a bee with its head at a ceiling
    static constexpr Real bee_lift = -1.5;
    static constexpr int flap_cost = 8; // off the bee's meter at each new flap
    static constexpr Real bee_drag = 0.1;
    static constexpr Real propeller_glide_cap = 1, propeller_dive = 4;
    // --- the pose ---
    static constexpr Real walk_animation = 10; // frames advance by hspeed / 10
    static constexpr Real throw_animation = 0.2;
    static constexpr Real climb_animation = 0.15;
    static constexpr Real still = 0.001; // below this the hero does not move
    static constexpr int run_meter = 6;  // the P-meter from which he runs
    // --- the hurt and the blink ---
    static constexpr int mercy_frames = 120;
    static constexpr int blink_frames = 4;
    static constexpr Real dim_alpha = 0.4;
    static constexpr int kick_frames = 10;
    static constexpr int shoe_smoke_below = 16;
    // The companion's flight from a hit, a kind of the companion's family.
    static constexpr const char* runaway_kind = "dravo_runaway";
    static constexpr int beefly_full = 128;
    // --- swimming ---
    static constexpr Real free_swim = 1.5;
    static constexpr Real sink_gravity = 0.125;
    static constexpr Real sink_cap = 1.5, waterfall_sink_cap = 3;
    static constexpr Real stroke = -2.5, stroke_down = -1, stroke_waterfall = -0.5;
    static constexpr Real stroke_up_waterfall = -1;
    static constexpr Real swim_cap = 1.5, bottom_cap = 0.5;
    static constexpr Real waterfall_push = 0.25;
    static constexpr Real jump_out = -3.85;
    static constexpr int surface_reach = 2;
    // --- vines, nets and walls ---
    static constexpr Real climb_speed = 1; // each way
    static constexpr Real climb_jump = -3.75;
    static constexpr Real wall_slide = 1;
    static constexpr Real wall_climb_speed = 1; // the ninja, up or down
    static constexpr Real wall_jump = -3.75, wall_jump_push = 3;
    static constexpr Real wall_top_boost = 4; // the ninja climbing over a wall's top
    static constexpr int netsmack_frames = 2;

    // Fields beyond the face.
    int statedelay = 0; // frames without floor, 0..5
    Real hspeedmax;
    int isslip = 0;
    int swimtype = 0; // a SwimPose
    int noisy = 0;
    int onWaterfall = 0;
    int walljump = 1; // from a wall grab (and creation) until the next landing
    int skidnow = 0;  // 1 while the skid pose shows and its sound loops; 2 while sliding
    int iamkicking = 0;
    int firing = 0;
    std::string powerName;
    int wiggle = 0;
    int isfloating = 0;
    int floatnow = 0;
    int beefly = 0;
    int isflashing = 0;

    static void describe(Describe<Pelko> d);

    void create() override;
    void step() override;
    void end_step() override;
    void draw(Canvas& canvas) const override;
    void room_end() override;
    void destroy() override;

    // --- the operations others invoke ---
    void hurt() override;
    void bounce() override;
    void blink() override;
    void kickpose() override;
    void die() override;
    // --- the movement operations ---
    virtual void landmove();
    virtual void swimmove();
    virtual void climbmove();
    virtual void wallmove();

protected:
    // Terrain near the hero, by box or by precise shape.
    Instance* solid_at(Rect r) const;
    Instance* floor_at(Rect r) const; // a one-way floor or anything solid, by box
    Instance* slope_at(Rect r) const;
    bool in_water_at(Real px, Real py) const;
    Rect across(int row) const; // the box's width, on one row

    // The step, top to bottom.
    void land_on_floors();
    void walk_downhill();
    void settle_on_slopes();
    void move();
    void stop_at_walls();
    void bump_ceiling();
    void duck_and_act();
    void enter_water();
    void keep_in_room();

    // landmove's parts.
    void floor_test();
    void jump_start_and_release();
    void run_and_brake();
    void jump_gravity();
    void propeller_glide();
    void stomp_upkeep();
    void air_abilities();
    void wag_tail();
    void float_or_fly();
    void climb_start();
    bool wall_grab();

    // Terrain for vines, nets and walls.
    bool on_climb() const;
    bool on_net() const;
    bool floor_under_feet() const;
    bool wall_right() const;
    bool wall_left() const;

    // swimmove's parts.
    void swim_free();
    void swim_by_strokes(bool on_waterfall);
    void leave_water();

    // The end step's parts.
    void choose_pose();
    void pose_hands_free();
    void show_skid();
    void stop_skid_sound_unless_skidding();

    void landed();
    void leave_mount();
    bool controls() const { return disablecontrols == 0; }
    bool held(int code) const;
    bool pressed(int code) const;
    bool airborne() const { return state == int(HeroState::airborne); }
    Form form() const;
    int pmeter() const;
    void set_pose(SpriteId s, Real speed);
    void hold_pose(SpriteId s, Real at_frame);

private:
    // The skid pose was chosen in this end step. The frog walks in his skid sprite, so
    // the sprite alone cannot tell whether he still skids.
    bool skid_shown = false;

    void on_blinkdim();
    void on_blinkbright();
    void on_mercyend();
    void on_kickend();
    void on_handsfree();
    void on_netsmackend();
    void on_skidpuff();
    void on_bubbletimer();
    // The suits' throw (with the shots): the key's attempt, and a throw that waits.
    void on_fireattempt();
    void on_delayedshot();
    void throw_shot(const ShotRow& row);
};

void register_player(Registry& registry);

} // namespace tulo
