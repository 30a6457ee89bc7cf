#include "core/effects/effects.h"
#include "core/entity/enemy.h"
#include "core/level/levelmanager.h"
#include "enemies/walkers/walkers.h"
#include "game_fixture.h"
#include "player/deadpelko.h"
#include "player/pelko.h"
#include "player/reserve.h"

#include <set>

namespace tulo::testing {
namespace {

// A level with a floor at y = 192 and whatever the test places on it.
std::string floor_room(const std::string& places, int width = 1280) {
    return "size = [" + std::to_string(width) + R"(, 216]
place = [ { kind = "levelmanager", at = [0, 0] },
          { kind = "solid", at = [0, 192], xscale = 200, yscale = 2 },
)" + places +
           "]\n";
}

struct Enemies : ::testing::Test {
    GameRooms rooms;
    std::vector<std::string> heard;
    int rooms_made = 0;
    World play(const std::string& toml, std::vector<std::string> sets = {}) {
        std::string name = "enemy_room_" + std::to_string(rooms_made++);
        return rooms.start(rooms.room(name, toml), std::move(sets));
    }
    void frame(World& w) {
        w.frame();
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    bool heard_sound(const std::string& name) const {
        return std::find(heard.begin(), heard.end(), name) != heard.end();
    }
    static std::vector<Instance*> all(World& w, KindName k) { return w.all(w.kind(k)); }
};

TEST_F(Enemies, TheStompTable) {
    struct Case {
        const char* name;
        StompClass stomp;
        int drop;        // px fallen before the feet reach the walker's top
        bool shoe;       // stompstyle 1, in the shoe
        bool stomped;    // the walker is gone
        bool hurt;       // the hero lost his form
        int score;       // points after the contact
        bool kick_sound; // the chain's kick sound
        bool bounced;    // the hero went up again
    };
    const Case cases[] = {
        {"a short drop stomps", StompClass::stompable, 4, false, true, false, 100, true, true},
        {"a long drop stomps", StompClass::stompable, 64, false, true, false, 100, true, true},
        {"quiet stomp scores without a kick", StompClass::quietstomp, 16, false, true, false, 100,
         false, true},
        {"own stomp scores nothing", StompClass::ownstomp, 16, false, true, false, 0, false, true},
        {"spiky hurts", StompClass::spiky, 16, false, false, true, 0, false, false},
        {"a hazard hurts", StompClass::hazard, 16, false, false, true, 0, false, false},
        {"the shoe crushes the spiky", StompClass::spiky, 16, true, true, false, 0, false, false},
        {"the shoe bounces off a hazard", StompClass::hazard, 16, true, false, false, 0, false,
         true},
        {"the shoe crushes the standable", StompClass::standable, 16, true, true, false, 0, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        // The walker's top is y = 176; the hero's feet are 31 px under his y.
        std::string places = R"({ kind = "mukko", at = [200, 176], stomp = )" +
                             std::to_string(int(c.stomp)) + R"( },
          { kind = "pelko", at = [208, )" +
                             std::to_string(176 - 32 - c.drop) + "] },\n";
        std::vector<std::string> sets = {"powerup=1"};
        if (c.shoe) sets.push_back("dravo=2");
        World w = play(floor_room(places), sets);
        Pelko& hero = only<Pelko>(w);
        if (c.shoe) hero.stompstyle = 1;
        bool bounced = false;
        for (int f = 0; f < 60 && !bounced; ++f) {
            frame(w);
            if (!w.find(hero.id)) break;
            bounced = hero.vspeed < 0;
            if (globals(w).powerup != 1 || all(w, {"mukko"}).empty()) break;
        }
        if (c.shoe) frame(w); // the crush's puff shows on the next frame
        EXPECT_EQ(all(w, {"mukko"}).empty(), c.stomped);
        EXPECT_EQ(globals(w).powerup == 0, c.hurt);
        EXPECT_EQ(globals(w).score, c.score);
        EXPECT_EQ(heard_sound("kick"), c.kick_sound);
        EXPECT_EQ(bounced, c.bounced);
    }
}

TEST_F(Enemies, FromAboveMeansTheFeetAtMostFourPixelsIntoTheTop) {
    for (int into : {4, 10}) {
        SCOPED_TRACE(into);
        World w = play(floor_room(R"({ kind = "mukko", at = [200, 176] },
          { kind = "pelko", at = [208, 100] },)"),
                       {"powerup=1"});
        auto& m = static_cast<Mukko&>(*all(w, {"mukko"}).front());
        Pelko& hero = only<Pelko>(w);
        hero.y = m.box().top + into - (hero.box().bottom - hero.y);
        m.meet_hero(hero);
        bool stomped = all(w, {"stomped"}).size() == 1;
        EXPECT_EQ(stomped, into == 4);
        EXPECT_EQ(globals(w).powerup, into == 4 ? 1 : 0);
    }
}

TEST_F(Enemies, ASwimmerNeitherStompsNorIsHurtFromAboveButIsHurtFromTheSide) {
    for (bool above : {true, false}) {
        SCOPED_TRACE(above ? "above" : "beside");
        World w = play(floor_room(R"({ kind = "mukko", at = [200, 176] },
          { kind = "pelko", at = [208, 100] },)"),
                       {"powerup=1"});
        auto& m = static_cast<Mukko&>(*all(w, {"mukko"}).front());
        Pelko& hero = only<Pelko>(w);
        hero.isswim = 1;
        if (above)
            hero.y = m.box().top - 2 - (hero.box().bottom - hero.y);
        else
            hero.y = m.y - 16; // feet level with the walker's feet
        m.meet_hero(hero);
        EXPECT_EQ(all(w, {"mukko"}).size(), 1u);
        EXPECT_EQ(hero.vspeed, 0);
        EXPECT_EQ(globals(w).powerup, above ? 1 : 0);
    }
}

TEST_F(Enemies, AStompOnARisingEnemyPutsBothBackBeforeTheBounce) {
    World w = play(floor_room(R"({ kind = "mukko", at = [200, 150] },
          { kind = "pelko", at = [208, 100] },)"),
                   {"powerup=1"});
    auto& m = static_cast<Mukko&>(*all(w, {"mukko"}).front());
    Pelko& hero = only<Pelko>(w);
    // The walker rose 3 px this frame and the hero fell 2 px onto its top.
    m.prevy = m.y + 3;
    m.vspeed = -3;
    hero.y = m.box().top - (hero.box().bottom - hero.y) - 1;
    hero.prevy = hero.y - 2;
    hero.vspeed = 2;
    Real hero_before = hero.prevy;
    m.meet_hero(hero);
    ASSERT_EQ(all(w, {"stomped"}).size(), 1u);
    EXPECT_EQ(all(w, {"stomped"}).front()->y, 153); // flattened where it rose from
    EXPECT_EQ(hero.y, hero_before - 1);             // back up, then the bounce's pixel
    EXPECT_EQ(hero.vspeed, -4);
}

TEST_F(Enemies, AWalkerWalkingIntoTheHeroHurtsHimAndTheMercyStopsARepeat) {
    World w = play(floor_room(R"({ kind = "mukko", at = [260, 176] },
          { kind = "pelko", at = [208, 160] },)"),
                   {"powerup=2"});
    Pelko& hero = only<Pelko>(w);
    int hit_frame = -1;
    for (int f = 0; f < 200 && hit_frame < 0; ++f) {
        frame(w);
        if (globals(w).powerup != 2) hit_frame = f;
    }
    ASSERT_GE(hit_frame, 0);
    EXPECT_EQ(globals(w).powerup, 1); // a suit steps down to the big form
    EXPECT_TRUE(heard_sound("warp"));
    EXPECT_TRUE(heard_sound("ow"));
    EXPECT_EQ(hero.invincible, 1);
    heard.clear();
    for (int f = 0; f < 119; ++f) frame(w);
    EXPECT_EQ(globals(w).powerup, 1); // still touching, but in mercy: nothing at all
    EXPECT_FALSE(heard_sound("ow"));
    EXPECT_EQ(hero.invincible, 1);
    frame(w);
    EXPECT_EQ(hero.invincible, 0); // 120 frames after the hit
}

TEST_F(Enemies, AHitShrinksTheBigFormAndDropsTheReserveOrKillsTheSmall) {
    {
        World w = play(floor_room(R"({ kind = "pelko", at = [208, 160] },)"),
                       {"powerup=1", "reserveitem=2"});
        frame(w);
        only<Pelko>(w).hurt();
        EXPECT_EQ(globals(w).powerup, 0);
        EXPECT_EQ(globals(w).reserveitem, 0);
        auto& item = only<ReserveItem>(w);
        EXPECT_EQ(item.x, w.view().x + 184);
        EXPECT_EQ(item.y, w.view().y + 8);
    }
    {
        World w = play(floor_room(R"({ kind = "pelko", at = [208, 160] },)"),
                       {"powerup=3", "reserveitem=2"});
        frame(w);
        only<Pelko>(w).hurt();
        EXPECT_EQ(globals(w).powerup, 1);
        EXPECT_EQ(globals(w).reserveitem, 2);
    }
    {
        World w = play(floor_room(R"({ kind = "pelko", at = [208, 160] },)"));
        frame(w);
        only<Pelko>(w).hurt();
        EXPECT_EQ(w.count(w.kind_of<Pelko>()), 0);
        EXPECT_EQ(w.count(w.kind_of<DeadPelko>()), 1);
    }
}

TEST_F(Enemies, TheFallingReserveIsTakenByTheHero) {
    // A fire charm stored: the item key drops it onto the big hero under the drop point.
    World w =
        play(floor_room(R"({ kind = "pelko", at = [192, 160] },)"), {"powerup=1", "reserveitem=2"});
    for (int f = 0; f < 5; ++f) frame(w);
    w.frame({{key::item, true}});
    EXPECT_EQ(w.count(w.kind_of<ReserveItem>()), 1);
    heard.clear();
    for (int f = 0; f < 200 && w.count(w.kind_of<ReserveItem>()) > 0; ++f) frame(w);
    EXPECT_EQ(globals(w).powerup, 2);
    EXPECT_EQ(globals(w).reserveitem, 1); // the big form went into the box
    EXPECT_TRUE(heard_sound("gotcha"));
    EXPECT_TRUE(heard_sound("retrieve"));
    EXPECT_EQ(only<Pelko>(w).invincible, 1);
}

TEST_F(Enemies, TwoWalkersMeetingTurnBack) {
    World w = play(floor_room(R"({ kind = "mukko", at = [200, 176], hspeed = 0.5 },
          { kind = "mukko", at = [240, 176], hspeed = -0.5 },
          { kind = "mukko", at = [320, 176], hspeed = 0.5 },
          { kind = "mukko", at = [320, 176], hspeed = 0.5 },)"));
    for (int f = 0; f < 60; ++f) frame(w);
    auto m = all(w, {"mukko"});
    ASSERT_EQ(m.size(), 4u);
    EXPECT_LT(m[0]->hspeed, 0);
    EXPECT_GT(m[1]->hspeed, 0);
    EXPECT_LT(m[0]->x, 200);
    EXPECT_GT(m[1]->x, 240);
    // The same place: the later one goes right, the earlier left.
    EXPECT_LT(m[2]->hspeed, 0);
    EXPECT_GT(m[3]->hspeed, 0);
}

TEST_F(Enemies, TurnsAtTheRoomSidesOnlyWhenHeadingForThem) {
    // Made 8 px from the left side and walking away from it: it must not jitter.
    World w = play(floor_room(R"({ kind = "mukko", at = [8, 176], hspeed = 0.5 },
          { kind = "mukko", at = [378, 176], hspeed = 0.5 },)",
                              400));
    auto m = all(w, {"mukko"});
    for (int f = 0; f < 20; ++f) frame(w);
    EXPECT_EQ(m[0]->hspeed, 0.5);
    EXPECT_EQ(m[0]->x, 18);
    EXPECT_EQ(m[1]->hspeed, -0.5); // x + 16 reached the room's width
}

TEST_F(Enemies, TurnsBeforeALedgeButNotOnASlope) {
    World w = play(R"(size = [800, 216]
legend = { "#" = "solid", "/" = "slope_right" }
grid = '''
.
.
.
.
.
.
.
.
.
.
......./###....
.....#######...
###############
'''
place = [ { kind = "levelmanager", at = [0, 0] },
          { kind = "mukko", at = [144, 144], hspeed = 0.5 },
          { kind = "mukko", at = [84, 160], hspeed = 0.5 },
          { kind = "mukko", at = [176, 160], hspeed = 0.5 } ]
)");
    auto m = all(w, {"mukko"});
    Real highest = m[1]->y, rightmost = m[2]->x, lowest = m[2]->y;
    for (int f = 0; f < 80; ++f) {
        frame(w);
        highest = min(highest, m[1]->y);
        rightmost = max(rightmost, m[2]->x);
        lowest = max(lowest, m[2]->y);
    }
    // On top of the three-cell block it turns at the drop of 16 px to the step.
    EXPECT_LT(m[0]->hspeed, 0);
    EXPECT_LE(m[0]->box().right, 176 + 6);
    // Up the slope it walks on.
    EXPECT_LT(highest, 160 - 8);
    // On the one-cell step beside the block it turns at the drop and at the wall, and
    // never falls.
    EXPECT_EQ(rightmost, 183);
    EXPECT_EQ(lowest, 160);
}

TEST_F(Enemies, AnExplosionStrikesByItsOwnChainAndSparesTheInvulnerable) {
    // The walkers stand just inside the region that is awake, right of the view.
    World w = play(floor_room(R"({ kind = "mukko", at = [404, 176] },
          { kind = "mukko", at = [410, 176] },
          { kind = "mukko", at = [407, 176], hardness = 99 },
          { kind = "pelko", at = [100, 160] },)"));
    frame(w);
    heard.clear();
    w.make<Explosion>(432, 184); // off the view: silent, but it still kills
    frame(w);
    EXPECT_EQ(all(w, {"mukko"}).size(), 1u);
    EXPECT_EQ(globals(w).score, 300);
    EXPECT_FALSE(heard_sound("explode"));
    EXPECT_EQ(w.count(w.kind_of<EnemyDead>()), 2);
}

// The enemies a blast spares are named by their exact kind; a misspelt name would leave
// one of them to die in the first blast, so each is a kind of the game or still to come.
TEST_F(Enemies, EveryKindABlastSparesExistsOrIsStillToCome) {
    const std::set<std::string_view> to_come = {"kaboom_red",    "kaboom_green", "ninja_black",
                                                "ninja_green",   "ninja_white",  "robotic_bones",
                                                "boxing_chicken"};
    auto registry = make_registry();
    for (std::string_view kind : blastproof_kinds())
        EXPECT_NE(bool(registry->find(kind)), to_come.count(kind) > 0) << kind;
}

} // namespace
} // namespace tulo::testing
