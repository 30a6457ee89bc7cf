#include "core/game_fixture.h"
#include "core/level/levelmanager.h"
#include "enemies/walkers/walkers.h"
#include "player/pelko.h"
#include "player/star.h"
#include "player/transitions.h"

namespace tulo::testing {
namespace {

struct StarPower : FloorLevels {
    RoomId room(const std::string& places) { return floor_level(places); }
    World play(const std::string& places, std::vector<std::string> sets = {"powerup=1"}) {
        return rooms.start(room(places), std::move(sets));
    }
    static bool star_music_on(World& w) { return w.is_playing(w.content().sound("starmusic")); }
    // Puts a star where the hero stands; he takes it in the frame that follows.
    void give_star(World& w) {
        Pelko& hero = only<Pelko>(w);
        w.make<Star>(hero.x - 8, hero.y + 12);
        frame(w);
    }
};

TEST_F(StarPower, ATakenStarGuardsTheHeroForAThousandFramesThenHeBlinks) {
    World w = play(R"({ kind = "pelko", at = [200, 160] },)");
    Pelko& hero = only<Pelko>(w);
    frames(w, 3);
    heard.clear();
    give_star(w);
    EXPECT_TRUE(star_music_on(w));
    EXPECT_EQ(times_heard("letsgo"), 1);
    EXPECT_EQ(times_heard("powerup"), 1);
    frame(w);
    Invincibility& power = only<Invincibility>(w);
    EXPECT_EQ(hero.invincible, int(Vulnerability::starpower));
    EXPECT_EQ(power.x, hero.x);
    // The hero flashes every 4 frames, and a hurt does nothing.
    int flashes = 0;
    for (int f = 0; f < 40; ++f) {
        int before = hero.isflashing;
        frame(w);
        flashes += hero.isflashing != before;
    }
    EXPECT_EQ(flashes, 10);
    int form = globals(w).powerup;
    hero.hurt();
    EXPECT_EQ(globals(w).powerup, form);

    // The thousandth frame ends it: the music stops, the level's comes back, 120 frames of
    // mercy follow and then he can be hurt again.
    frames(w, 1000 - 41 - 1);
    ASSERT_NE(star_power(w), nullptr);
    frame(w);
    EXPECT_EQ(star_power(w), nullptr);
    EXPECT_FALSE(star_music_on(w));
    EXPECT_EQ(hero.isflashing, 0);
    EXPECT_EQ(hero.invincible, int(Vulnerability::mercy));
    frames(w, 119);
    EXPECT_EQ(hero.invincible, int(Vulnerability::mercy));
    frame(w);
    EXPECT_EQ(hero.invincible, int(Vulnerability::vulnerable));
}

TEST_F(StarPower, ASecondStarRestartsTheClockQuietly) {
    World w = play(R"({ kind = "pelko", at = [200, 160] },)");
    frames(w, 3);
    give_star(w);
    frames(w, 500);
    heard.clear();
    give_star(w);
    EXPECT_EQ(times_heard("letsgo"), 0);
    EXPECT_EQ(times_heard("gotcha"), 1);
    EXPECT_EQ(times_heard("powerup"), 1);
    EXPECT_EQ(w.all(w.kind_of<Invincibility>()).size(), 1u);
    EXPECT_EQ(star_power(w)->frames_left(Invincibility::starend), 1000);
}

TEST_F(StarPower, DuringASwitchTheSwitchSongKeepsPlaying) {
    World w = play(R"({ kind = "pelko", at = [200, 160] },)");
    frames(w, 3);
    level_manager(w)->switchon = 1;
    give_star(w);
    EXPECT_FALSE(star_music_on(w));
    EXPECT_EQ(only<Pelko>(w).invincible, int(Vulnerability::vulnerable));
    frame(w);
    EXPECT_EQ(only<Pelko>(w).invincible, int(Vulnerability::starpower));
}

TEST_F(StarPower, ItKnocksOutWhatItTouchesAlongItsOwnChain) {
    // Three walkers come at the hero one after the other.
    World w = play(R"({ kind = "pelko", at = [200, 160] },
          { kind = "mukko", at = [240, 176] },
          { kind = "mukko", at = [272, 176] },
          { kind = "mukko", at = [304, 176] },)");
    frames(w, 3);
    only<Pelko>(w).hitpoint = 3; // a stomp chain of his own is no concern of the star's
    give_star(w);
    for (int f = 0; f < 400 && !w.all(w.kind_of<Walker>()).empty(); ++f) frame(w);
    EXPECT_TRUE(w.all(w.kind_of<Walker>()).empty());
    EXPECT_EQ(globals(w).score, 100 + 200 + 400);
    EXPECT_EQ(star_power(w)->hitpoint, 3);
}

TEST_F(StarPower, WithNoHeroItHidesAndHarmsNothing) {
    World w = play(R"({ kind = "pelko", at = [100, 160] },
          { kind = "mukko", at = [330, 176] },)");
    frames(w, 3);
    give_star(w);
    frame(w);
    Invincibility& power = only<Invincibility>(w);
    w.remove(only<Pelko>(w));
    frame(w);
    EXPECT_FALSE(power.visible);
    power.x = only<Walker>(w).x; // right on the walker
    power.y = only<Walker>(w).y;
    frame(w);
    EXPECT_EQ(w.all(w.kind_of<Walker>()).size(), 1u);
}

TEST_F(StarPower, ItGoesOnInTheNextRoomUnlessAlmostOver) {
    struct Case {
        int left;        // frames on the clock when the room ends
        int next_starts; // star power in the next room, 0 for none
    };
    for (Case c : {Case{600, 600}, Case{20, 30}, Case{6, 30}, Case{5, 0}, Case{1, 0}}) {
        SCOPED_TRACE(c.left);
        RoomId next = room(R"({ kind = "pelko", at = [100, 160] },)");
        World w = play(R"({ kind = "pelko", at = [200, 160] },)");
        frames(w, 3);
        give_star(w);
        star_power(w)->arm(Invincibility::starend, c.left + 1);
        w.goto_room(next);
        frame(w);
        EXPECT_EQ(globals(w).star, 0);
        Invincibility* power = star_power(w);
        if (c.next_starts == 0) {
            EXPECT_EQ(power, nullptr);
            EXPECT_FALSE(star_music_on(w));
            continue;
        }
        ASSERT_NE(power, nullptr);
        EXPECT_TRUE(star_music_on(w));
        EXPECT_EQ(power->frames_left(Invincibility::starend), c.next_starts);
    }
}

// Down a pipe into the next room: star power comes out with the pipe form, flashing it,
// before there is a hero again.
TEST_F(StarPower, ItComesOutOfAPipeWithHisPipeForm) {
    World w = play(R"({ kind = "pelko", at = [100, 160] },
          { kind = "up", at = [368, 208] },)",
                   {"powerup=1", "postchange=1", "postx=320", "posty=192", "star=600"});
    frame(w);
    ASSERT_TRUE(w.all(w.kind_of<Pelko>()).empty());
    auto forms = w.all(w.kind(KindName{"warppelko"}));
    ASSERT_EQ(forms.size(), 1u);
    auto& form = static_cast<WarpPelko&>(*forms.front());
    Invincibility* power = star_power(w);
    ASSERT_NE(power, nullptr);
    EXPECT_TRUE(star_music_on(w));
    int flashes = 0;
    for (int f = 0; f < 8; ++f) {
        int before = form.isflashing;
        frame(w);
        flashes += form.isflashing != before;
        EXPECT_TRUE(power->visible);
        EXPECT_EQ(power->depth, Invincibility::on_form_depth);
    }
    EXPECT_EQ(flashes, 2);
    EXPECT_LE(abs(power->x - form.x), abs(form.hspeed)); // on him, as he was this frame
    EXPECT_EQ(globals(w).star, 0);
}

} // namespace
} // namespace tulo::testing
