#include "core/game_fixture.h"
#include "core/level/levelmanager.h"
#include "player/pelko.h"

#include <cmath>

namespace tulo::testing {
namespace {

// A meadow floor at y = 192 under a level manager (for the P-meter), with the hero on
// it at x = 100, or dropped from high above it.
std::string meadow(int hero_y = 160) {
    return R"(size = [3200, 216]
place = [ { kind = "levelmanager", at = [0, 0] },
          { kind = "solid", at = [0, 192], xscale = 200, yscale = 2 },
          { kind = "pelko", at = [100, )" +
           std::to_string(hero_y) + "] } ]\n";
}

struct Forms : ::testing::Test {
    GameRooms rooms;
    std::vector<std::string> heard;
    World play(int form, int hero_y = 160) {
        return rooms.start(rooms.room("forms_room", meadow(hero_y)),
                           {"powerup=" + std::to_string(form)});
    }
    static Pelko& hero(World& w) { return only<Pelko>(w); }
    void frame(World& w, const std::vector<KeyEvent>& keys = {}) {
        w.frame(keys);
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    int times_heard(const std::string& name) const {
        return int(std::count(heard.begin(), heard.end(), name));
    }
};

constexpr const char* shot_kinds[] = {"fireball",  "hammer",   "minibomb",   "iceball",
                                      "superball", "shuriken", "boomerang_b"};

TEST_F(Forms, EachRunsJumpsDucksAndThrowsByItsOwnNumbers) {
    struct Case {
        Form form;
        double run;        // top speed with the action key held
        double stand_jump; // launch from a standstill
        double run_jump;   // launch at that top speed
        bool ducks;
        const char* throws; // what the action key throws, standing
    };
    const Case cases[] = {
        {Form::small, 3, -3.85, -4.5, false, nullptr},
        {Form::mushroom, 3, -3.85, -4.5, true, nullptr},
        {Form::fireflower, 3, -3.85, -4.5, true, "fireball"},
        {Form::hammersuit, 3, -3.85, -4.5, true, "hammer"},
        {Form::leaf, 3, -3.85, -4.5, true, nullptr},
        {Form::ferrupsuit, 3, -3.85, -4.5, true, nullptr},
        {Form::frogsuit, 1.5, -4.5, -4.5, false, nullptr}, // slow, but every jump is high
        {Form::bombshroom, 3, -3.85, -4.5, true, "minibomb"},
        {Form::iceflower, 3, -3.85, -4.5, true, "iceball"},
        {Form::superflower, 3, -3.85, -4.5, true, "superball"},
        {Form::carrot, 3, -3.85, -4.5, true, nullptr},
        {Form::ninjasuit, 3, -3.85, -4.5, true, "shuriken"},
        {Form::beeshroom, 3, -3.85, -4.5, true, nullptr},
        {Form::blueshell, 3, -3.85, -4.5, true, nullptr},
        {Form::penguinsuit, 3, -3.85, -4.5, true, "iceball"},
        {Form::propellershroom, 3, -3.85, -4.5, true, nullptr},
        {Form::boomerangflower, 3, -3.85, -4.5, true, "boomerang_b"},
        {Form::walljumpshroom, 3, -3.85, -4.5, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(form_name(c.form));
        World w = play(int(c.form));
        Pelko& p = hero(w);
        for (int f = 0; f < 5; ++f) frame(w);
        frame(w, {{key::action, true}});
        frame(w, {{key::action, false}});
        for (int f = 0; f < 10; ++f) frame(w);
        for (const char* kind : shot_kinds) {
            auto shots = w.all(w.kind(KindName{kind}), true);
            EXPECT_EQ(shots.size(), c.throws && kind == std::string(c.throws) ? 1u : 0u) << kind;
            for (Instance* shot : shots) w.remove(*shot); // out of the way of what follows
        }
        frame(w, {{key::jump, true}});
        EXPECT_EQ(p.vspeed - p.gravity, c.stand_jump);
        for (int f = 0; f < 80; ++f)
            frame(w, f == 0 ? std::vector<KeyEvent>{{key::jump, false}} : std::vector<KeyEvent>{});
        ASSERT_LT(p.state, int(HeroState::airborne));
        frame(w, {{key::right, true}, {key::action, true}});
        for (int f = 0; f < 80; ++f) frame(w);
        EXPECT_EQ(p.hspeed, c.run);
        frame(w, {{key::jump, true}});
        EXPECT_EQ(p.vspeed - p.gravity, c.run_jump);
        for (int f = 0; f < 80; ++f)
            frame(w, f == 0 ? std::vector<KeyEvent>{{key::jump, false},
                                                    {key::right, false},
                                                    {key::action, false}}
                            : std::vector<KeyEvent>{});
        for (int f = 0; f < 100; ++f) frame(w);
        ASSERT_EQ(p.state, int(HeroState::standing));
        frame(w, {{key::down, true}});
        EXPECT_EQ(p.isduck, c.ducks ? 1 : 0);
        EXPECT_EQ(p.mask, c.ducks || c.form == Form::small ? poses(w).smallmask : poses(w).bigmask);
    }
}

// Dropped from high up, he presses the jump key once he is falling and keeps it down:
// what that does is the form's air ability.
TEST_F(Forms, TheJumpKeyInTheAirIsEachFormsOwn) {
    constexpr double falls_on = 99; // the key does nothing: he falls as he would
    struct Case {
        Form form;
        double vspeed; // after the frame of the press
        double moved;  // down (positive) over the next 12 frames, key held
        int tail_frame;
    };
    const Case cases[] = {
        {Form::mushroom, falls_on, falls_on, 0},
        {Form::frogsuit, falls_on, falls_on, 0},
        // A wag without the P-meter only checks the fall, and the tail swings up.
        {Form::leaf, -0.5 + 0.3, -0.2 * 12 + 0.3 * 78, 3},
        {Form::ferrupsuit, -0.5 + 0.3, -0.2 * 12 + 0.3 * 78, 3},
        // The carrot's leaves hold him to a slow sink.
        {Form::carrot, 0.5 + 0.3, 0.8 * 12, 0},
        // The bee's wings lift him.
        {Form::beeshroom, -1.5 + 0.3, -1.2 * 12, 0},
        // The propeller cap jumps afresh, in the air too, with the key held.
        {Form::propellershroom, -3.85 + 0.1, -3.75 * 12 + 0.1 * 78, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(form_name(c.form));
        World w = play(int(c.form), 8);
        Pelko& p = hero(w);
        for (int f = 0; f < 10; ++f) frame(w);
        ASSERT_EQ(p.state, int(HeroState::airborne));
        ASSERT_GT(p.vspeed, 0);
        double falling = p.vspeed.value();
        frame(w, {{key::jump, true}});
        if (c.vspeed == falls_on)
            EXPECT_EQ(p.vspeed, min(Real(falling), Real(4)) + 0.3);
        else
            EXPECT_EQ(p.vspeed, c.vspeed);
        if (tail_form(c.form)) {
            EXPECT_EQ(p.frame, c.tail_frame);
        }
        double y = p.y.value();
        for (int f = 0; f < 12; ++f) frame(w);
        if (c.moved == falls_on)
            EXPECT_GT(p.y.value() - y, 3.5 * 12);
        else
            EXPECT_NEAR(p.y.value() - y, c.moved, 1e-6);
    }
}

TEST_F(Forms, ATailFliesOnAFullMeterAndOnlyAfterTheKeyWasLetGo) {
    World w = play(int(Form::leaf));
    Pelko& p = hero(w);
    frame(w, {{key::right, true}, {key::action, true}});
    for (int f = 0; f < 150; ++f) frame(w);
    ASSERT_EQ(level_manager(w)->pmeter, 6);
    frame(w, {{key::jump, true}});
    frame(w); // the key still down: no wag yet
    EXPECT_EQ(p.wiggle, 0);
    frame(w, {{key::jump, false}});
    double ground = 160;
    // A wag every 8 frames keeps him climbing as long as the meter stays full.
    for (int wag = 0; wag < 12; ++wag) {
        frame(w, {{key::jump, true}});
        EXPECT_EQ(p.vspeed, -4 + 0.3);
        EXPECT_EQ(p.sprite, pelkorunjump(w));
        EXPECT_EQ(p.frame, 3);
        frame(w, {{key::jump, false}});
        for (int f = 0; f < 6; ++f) frame(w);
    }
    EXPECT_LT(p.y.value(), ground - 6.5 * 16); // above the highest running jump
    EXPECT_EQ(times_heard("spin"), 12);
}

TEST_F(Forms, TheBeeFliesFor121FramesAFillAndLandingRefills) {
    World w = play(int(Form::beeshroom), 8);
    Pelko& p = hero(w);
    for (int f = 0; f < 10; ++f) frame(w);
    frame(w, {{key::jump, true}});
    SoundId spin = w.content().sound("spin");
    int flying = 0;
    while (p.isfloating == 1 && flying < 400) {
        EXPECT_TRUE(w.is_playing(spin));
        EXPECT_EQ(p.framespeed, 0.15); // the wings beat
        frame(w);
        ++flying;
    }
    EXPECT_EQ(flying, 121);
    EXPECT_EQ(p.beefly, 128);
    EXPECT_EQ(p.isfloating, 0);
    EXPECT_FALSE(w.is_playing(spin));
    // A new flap on the empty meter does nothing.
    frame(w, {{key::jump, false}});
    frame(w, {{key::jump, true}});
    EXPECT_EQ(p.isfloating, 0);
    for (int f = 0; f < 200 && p.state == int(HeroState::airborne); ++f) frame(w);
    EXPECT_EQ(p.beefly, 0);
    // While flying he is held to a slow pace.
    frame(w, {{key::jump, false}, {key::right, true}, {key::action, true}});
    for (int f = 0; f < 80; ++f) frame(w);
    frame(w, {{key::jump, true}});
    for (int f = 0; f < 100; ++f) frame(w);
    EXPECT_EQ(p.isfloating, 1);
    EXPECT_EQ(p.hspeed, 1);
}

TEST_F(Forms, ThePropellerCapGlidesOutOfTheShoeAndDives) {
    World w = play(int(Form::propellershroom), 8);
    Pelko& p = hero(w);
    for (int f = 0; f < 10; ++f) frame(w);
    p.stompstyle = 1; // as the shoe leaves him when he jumps out of it
    for (int f = 0; f < 30; ++f) {
        frame(w);
        EXPECT_LE(p.vspeed, 1 + p.gravity);
    }
    EXPECT_EQ(p.gravity, 0.15); // halved
    frame(w, {{key::down, true}});
    EXPECT_EQ(p.vspeed, 4 + 0.15);
    EXPECT_EQ(times_heard("spin"), 1);
    // A press of the jump key makes no new jump while he glides.
    frame(w, {{key::down, false}, {key::jump, true}});
    EXPECT_GT(p.vspeed, 0);
    for (int f = 0; f < 120 && p.state == int(HeroState::airborne); ++f) frame(w);
    EXPECT_EQ(p.stompstyle, 0); // landed: a plain stomp again
}

TEST_F(Forms, TakingAFormChangesTheSpriteAndKeepsThePose) {
    World w = play(int(Form::mushroom));
    Pelko& p = hero(w);
    frame(w, {{key::right, true}});
    for (int f = 0; f < 40; ++f) frame(w);
    ASSERT_EQ(p.sprite, pelkowalk(w));
    Real at = p.frame;
    globals(w).powerup = int(Form::hammersuit);
    frame(w);
    EXPECT_EQ(p.sprite, poses(w).at(Form::hammersuit, Pose::walk));
    EXPECT_NEAR(p.frame.value(), (at + p.hspeed / 10).value(), 1e-9);
    frame(w, {{key::down, true}});
    EXPECT_EQ(p.sprite, poses(w).at(Form::hammersuit, Pose::duck));
}

// The frog walks in his skid sprite: from the wall pose to standing the sprite stays
// the same, and still the skid sound stops.
TEST_F(Forms, TheFrogStopsSkiddingWhenHisSpriteStaysTheSame) {
    World w = play(int(Form::frogsuit));
    Pelko& p = hero(w);
    for (int f = 0; f < 5; ++f) frame(w);
    SoundId skid = w.content().sound("skid");
    p.state = int(HeroState::onwall); // as the wall grab leaves him
    p.end_step();
    ASSERT_TRUE(w.is_playing(skid));
    ASSERT_EQ(p.sprite, pelkowalk(w));
    p.state = int(HeroState::standing);
    p.end_step();
    EXPECT_FALSE(w.is_playing(skid));
    EXPECT_EQ(p.skidnow, 0);
    // Played: the floor under his feet ends the cling, and the next frame he stands.
    p.state = int(HeroState::onwall);
    p.end_step();
    ASSERT_TRUE(w.is_playing(skid));
    frame(w);
    EXPECT_EQ(p.state, int(HeroState::airborne));
    frame(w);
    ASSERT_EQ(p.state, int(HeroState::standing));
    EXPECT_EQ(p.sprite, pelkowalk(w));
    EXPECT_FALSE(w.is_playing(skid));
    EXPECT_EQ(p.skidnow, 0);
}

} // namespace
} // namespace tulo::testing

namespace tulo::testing {
namespace {

struct FormLooks : ::testing::Test {
    const Content& content = *game_content();
    const PoseTable& table = *content.derived<PoseTable>("player poses");
};

TEST_F(FormLooks, EveryPoseOfEveryFormIsItsOwnSpriteButTheFrogs) {
    std::map<SpriteId, std::pair<Form, Pose>> seen;
    for (int f = 0; f < form_count; ++f)
        for (int p = 0; p < pose_count; ++p) {
            Form form = Form(f);
            Pose pose = Pose(p);
            SpriteId s = table.at(form, pose);
            SCOPED_TRACE(std::string(form_name(form)) + " pose " + std::to_string(p));
            if (!has_pose(form, pose)) {
                EXPECT_FALSE(s.valid()); // never asked for: no sprite at all
                continue;
            }
            ASSERT_TRUE(s.valid());
            auto [it, fresh] = seen.emplace(s, std::pair{form, pose});
            if (fresh) continue;
            // The frog walks, runs and skids in one sprite and jumps in another.
            bool frog_shares =
                form == Form::frogsuit && it->second.first == Form::frogsuit &&
                ((it->second.second == Pose::walk && (pose == Pose::run || pose == Pose::skid)) ||
                 (it->second.second == Pose::jump && pose == Pose::runjump));
            EXPECT_TRUE(frog_shares) << "shares " << content.get(s)->name;
        }
    EXPECT_EQ(content.get(table.at(Form::leaf, Pose::jump))->frame_count(), 4); // the wag
    EXPECT_EQ(content.get(table.at(Form::carrot, Pose::runjump))->frame_count(), 4);
}

// Shape alone must tell the forms apart: the big forms' outlines, standing side on and
// facing the viewer and in the jump, differ from one another.
TEST_F(FormLooks, NoTwoBigFormsShareASilhouette) {
    constexpr int least_difference = 12; // a dozen pixels of outline, at the least
    for (Pose pose : {Pose::walk, Pose::warp, Pose::jump}) {
        for (int a = int(Form::mushroom); a < form_count; ++a)
            for (int b = a + 1; b < form_count; ++b) {
                const Sprite* sa = content.get(table.at(Form(a), pose));
                const Sprite* sb = content.get(table.at(Form(b), pose));
                ASSERT_EQ(sa->masks[0].size(), sb->masks[0].size());
                int differ = 0;
                for (std::size_t i = 0; i < sa->masks[0].size(); ++i)
                    differ += sa->masks[0][i] != sb->masks[0][i];
                EXPECT_GE(differ, least_difference)
                    << form_name(Form(a)) << " and " << form_name(Form(b)) << " in " << sa->name;
            }
    }
}

} // namespace
} // namespace tulo::testing
