#include "core/entity/terrain.h"
#include "core/level/levelmanager.h"
#include "elements/blocks/bricks.h"
#include "elements/collectables/coins.h"
#include "game_fixture.h"

#include <set>

namespace tulo::testing {
namespace {

// A level with crates, coins and silver coins about, the hero standing at x = 100.
std::string switch_level(const std::string& extra = "") {
    return R"(size = [1280, 216]
legend = { "B" = "brick", "b" = "brick_without_shine", "o" = "coin", "p" = "pcoin" }
grid = '''
........................
........................
........................
........................
........................
......ooo.....pp........
........................
....BBbB.......o........
'''
place = [ { kind = "levelmanager", at = [0, 0], levelmusic = 2 },
          { kind = "solid", at = [0, 192], xscale = 80, yscale = 2 },
          { kind = "pelko", at = [100, 160] },
)" + extra +
           "]\n";
}

using Places = std::set<std::pair<int, int>>;

Places places(World& w, KindId kind) {
    Places out;
    for (Instance* i : w.all(kind)) out.insert({int(i->x.value()), int(i->y.value())});
    return out;
}

struct PSwitch : ::testing::Test {
    GameRooms rooms;
    int made = 0;
    World play(const std::string& toml, std::vector<std::string> sets = {}) {
        return rooms.start(rooms.room("switch_room_" + std::to_string(made++), toml),
                           std::move(sets));
    }
    static bool heard(const World& w, const std::string& name) {
        for (SoundId s : w.started_sounds())
            if (w.content().get(s)->name == name) return true;
        return false;
    }
    static int shown(World& w, KindId kind) {
        int n = 0;
        for (Instance* i : w.all(kind)) n += i->visible ? 1 : 0;
        return n;
    }
};

TEST_F(PSwitch, CratesAndCoinsTradePlacesAndASecondSwapTradesThemBack) {
    World w = play(switch_level());
    frames(w, 2);
    KindId brick = w.kind_of<Brick>(), coin = w.kind_of<Coin>();
    const Places crates = places(w, brick), coins = places(w, coin);
    ASSERT_EQ(crates.size(), 4u);
    ASSERT_EQ(coins.size(), 4u);
    auto& manager = only<LevelManager>(w);
    manager.swapcoins();
    EXPECT_EQ(places(w, brick), coins);
    EXPECT_EQ(places(w, coin), crates);
    // The new crates are walls; where the old ones stood nothing is left of their bodies.
    for (auto [cx, cy] : coins) EXPECT_TRUE(w.at_point(cx + 8, cy + 8, {w.kind_of<Solid>()}));
    for (auto [cx, cy] : crates) EXPECT_FALSE(w.at_point(cx + 8, cy + 8, {w.kind_of<Solid>()}));
    manager.swapcoins();
    EXPECT_EQ(places(w, brick), crates);
    EXPECT_EQ(places(w, coin), coins);
    EXPECT_EQ(w.count(w.kind_of<Solid>()), 1 + 4); // the floor and the four crates' bodies
}

TEST_F(PSwitch, ASwitchBringsOutTheSilverCoinsAndItsSongUntilItsTimeIsUp) {
    World w = play(switch_level());
    frames(w, 5);
    auto& manager = only<LevelManager>(w);
    KindId pcoin = w.kind_of<PCoin>(), brick = w.kind_of<Brick>();
    const Places crates = places(w, brick);
    EXPECT_EQ(shown(w, pcoin), 0);
    manager.switchstart();
    manager.arm(LevelManager::switchend, 100);
    EXPECT_EQ(manager.switchon, 1);
    EXPECT_EQ(shown(w, pcoin), 2);
    EXPECT_TRUE(w.is_playing(w.content().sound("switchsong")));
    // A second switch while it runs changes nothing but the time left.
    manager.switchstart();
    EXPECT_NE(places(w, brick), crates);
    int ran = 0;
    for (; ran < 200 && manager.switchon == 1; ++ran) w.frame();
    EXPECT_GE(ran, 99);
    EXPECT_LE(ran, 100);
    EXPECT_EQ(shown(w, pcoin), 0);
    EXPECT_EQ(places(w, brick), crates);
    EXPECT_FALSE(w.is_playing(w.content().sound("switchsong")));
    w.frame();
    EXPECT_TRUE(heard(w, "meadow")); // the level's tune again, a frame later
}

// A switch running when the hero leaves the room runs on in the next one, for at least
// 30 frames; its song plays there instead of the level's tune until it ends.
TEST_F(PSwitch, ARunningSwitchCarriesIntoTheNextRoom) {
    struct Case {
        int left;    // frames left when the room changes
        int runs_on; // in the next room
    };
    for (const Case& c : {Case{10, 30}, Case{500, 500}}) {
        SCOPED_TRACE(c.left);
        World w = play(switch_level());
        RoomId next = rooms.room("switch_next_" + std::to_string(made++), switch_level());
        frames(w, 5);
        auto& manager = only<LevelManager>(w);
        manager.switchstart();
        manager.arm(LevelManager::switchend, c.left + 2);
        w.frame();
        w.goto_room(next);
        w.frame();
        ASSERT_EQ(w.room(), next);
        auto& there = only<LevelManager>(w);
        EXPECT_EQ(globals(w).pswitch, 0);
        EXPECT_EQ(there.switchon, 1);
        EXPECT_EQ(there.frames_left(LevelManager::switchend), c.runs_on);
        EXPECT_EQ(shown(w, w.kind_of<PCoin>()), 2);
        // The crates of the new room stand where its coins were.
        EXPECT_EQ(places(w, w.kind_of<Brick>()),
                  (Places{{96, 80}, {112, 80}, {128, 80}, {240, 112}}));
        // The room is held still while it fades in; the song and the time wait with it.
        EXPECT_TRUE(w.is_playing(w.content().sound("switchsong")));
        int off = -1, tune = -1;
        for (int f = 0; f < c.runs_on + 200 && tune < 0; ++f) {
            w.frame();
            if (off < 0 && there.switchon == 0) off = f;
            if (heard(w, "meadow")) tune = f;
        }
        ASSERT_GE(off, c.runs_on);
        EXPECT_EQ(tune, off + 1);
    }
}

TEST_F(PSwitch, EveryKindTheSwitchWakesByNameExistsOrIsStillToCome) {
    const std::set<std::string_view> to_come = {"pplatform", "conveyor_left", "conveyor_right"};
    auto registry = make_registry();
    for (std::string_view kind : switch_targets())
        EXPECT_TRUE(registry->find(kind) || to_come.count(kind)) << kind;
}

} // namespace
} // namespace tulo::testing
