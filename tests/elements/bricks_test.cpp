#include "core/effects/effects.h"
#include "core/entity/terrain.h"
#include "core/game_fixture.h"
#include "core/level/levelmanager.h"
#include "elements/blocks/bricks.h"
#include "elements/blocks/itemblocks.h"
#include "elements/collectables/coins.h"
#include "player/pelko.h"

#include <set>

namespace tulo::testing {
namespace {

// A stand-in for the throwers' hammer, whose family is not written yet, under the name
// the hammer stone waits for. Once the family is in, its own kind answers to the name.
class TrialThrown : public Instance {
public:
    static void describe(Describe<TrialThrown> d) { Instance::describe(d); }
    void create() override { sprite = world().content().sprite("mask_block"); }
};

std::shared_ptr<const Content> brick_content() {
    static const std::shared_ptr<const Content> content = [] {
        auto r = std::make_shared<Registry>();
        register_game_kinds(*r);
        if (!r->find("foehammer")) r->add<TrialThrown, Instance>("foehammer");
        r->seal();
        return load_game_content(TULO_CONTENT_DIR, {}, r);
    }();
    return content;
}

// A floor at y = 192; a hero at y = 160 stands on it.
struct Bricks : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tulo-bricks-" + std::to_string(::getpid()));
    std::shared_ptr<Content> content = std::make_shared<Content>(*brick_content());
    int made = 0;
    std::vector<std::string> heard;
    Bricks() { std::filesystem::create_directories(dir); }
    ~Bricks() override { std::filesystem::remove_all(dir); }

    World room(const std::string& places, std::vector<std::string> sets = {}) {
        std::filesystem::path p = dir / ("bricks" + std::to_string(made++) + ".toml");
        std::ofstream(p) << R"(size = [640, 216]
place = [ { kind = "solid", at = [0, 192], xscale = 40, yscale = 2 },
)" << places << "]\n";
        GameStart s;
        s.room = content->add_room_file(p.string());
        s.sets = std::move(sets);
        heard.clear();
        return new_game(content, s);
    }
    void frame(World& w, const std::vector<KeyEvent>& keys = {}) {
        w.frame(keys);
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    void frames(World& w, int n) {
        for (int i = 0; i < n; ++i) frame(w);
    }
    int heard_count(const std::string& name) const {
        return int(std::count(heard.begin(), heard.end(), name));
    }
    // Jumps with the key held until `done` (or 60 frames), then lets go.
    template <class F>
    void jump_until(World& w, F done) {
        frame(w, {{key::jump, true}});
        for (int f = 1; f < 60 && !done(); ++f) frame(w);
        frame(w, {{key::jump, false}});
    }
    static int count(World& w, const char* kind) { return w.count(w.kind(KindName{kind})); }
    static bool solid_at(World& w, Real x, Real y) {
        return w.at_point(x, y, {w.kind_of<Solid>()}) != nullptr;
    }
    static std::string sprite_name(const World& w, SpriteId s) {
        const Sprite* sp = w.content().get(s);
        return sp ? sp->name : "";
    }
};

TEST_F(Bricks, ACrateStruckFromBelowBreaksUnderABigHeroAndOnlyBumpsUnderASmallOne) {
    struct Case {
        const char* name;
        int powerup;
        int unbreakable;
        bool breaks;
        bool goes_dull;
    };
    const Case cases[] = {
        {"small hero", 0, 0, false, false},
        {"big hero", 1, 0, true, false},
        {"big hero, unbreakable", 1, 1, false, true},
        {"small hero, unbreakable", 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = room(R"({ kind = "brick", at = [100, 112], unbreakable = )" +
                           std::to_string(c.unbreakable) + R"( },
                       { kind = "pelko", at = [108, 160] },)",
                       {"powerup=" + std::to_string(c.powerup)});
        frames(w, 3);
        Brick* brick = static_cast<Brick*>(w.all(w.kind_of<Brick>()).front());
        Handle brick_id = brick->id;
        Real highest = brick->y;
        jump_until(w, [&] {
            brick = w.find_as<Brick>(brick_id);
            if (brick) highest = std::min(highest, brick->y);
            return !brick || brick->ready == 1;
        });
        for (int f = 0; f < 12; ++f) {
            frame(w);
            if ((brick = w.find_as<Brick>(brick_id))) highest = std::min(highest, brick->y);
        }
        brick = w.find_as<Brick>(brick_id);
        EXPECT_EQ(brick == nullptr, c.breaks || c.goes_dull);
        EXPECT_EQ(heard_count("break"), c.breaks ? 1 : 0);
        EXPECT_EQ(count(w, "shard"), c.breaks ? 4 : 0);
        EXPECT_EQ(count(w, "block_used"), c.goes_dull ? 1 : 0);
        // Whatever is left there is a wall; nothing is left of a broken crate.
        EXPECT_EQ(solid_at(w, 108, 120), !c.breaks);
        if (c.goes_dull) {
            EXPECT_EQ(highest, 112); // turned dull at the strike, without a rise
        }
        if (brick) {
            EXPECT_LT(highest, 112); // bumped up and back down
            EXPECT_EQ(brick->y, 112);
            EXPECT_EQ(brick->ready, 0); // ready to be struck again
        }
    }
}

TEST_F(Bricks, ABumperBreaksACrateWhateverTheHerosSize) {
    World w = room(R"({ kind = "brick_without_shine", at = [200, 176] },
                   { kind = "pelko", at = [64, 160] },)");
    frames(w, 2);
    w.make<BlockBumper>(196, 176);
    frames(w, 6);
    EXPECT_EQ(w.count(w.kind_of<Brick>()), 0);
    EXPECT_EQ(heard_count("break"), 1);
    EXPECT_FALSE(solid_at(w, 208, 184));
}

TEST_F(Bricks, AStruckFlipPanelSpinsOpenAndClosesOnlyOnceTheHeroIsOut) {
    World w = room(R"({ kind = "flipblock", at = [100, 112] },
                   { kind = "pelko", at = [108, 160] },)",
                   {"powerup=1"});
    auto& flip = only<FlipBlock>(w);
    frames(w, 3);
    jump_until(w, [&] { return flip.ready == 1; });
    frames(w, 10);
    ASSERT_TRUE(flip.spinning());
    EXPECT_FALSE(solid_at(w, 108, 120)); // open while it spins
    // The hero waits inside it, held in the air, long past its nine turns.
    Pelko& hero = only<Pelko>(w);
    const int loop_frames = 27; // four pictures at 0.15 a frame
    for (int f = 0; f < 12 * loop_frames; ++f) {
        hero.x = 108;
        hero.y = 100;
        hero.vspeed = 0;
        frame(w);
    }
    EXPECT_TRUE(flip.spinning());
    EXPECT_EQ(flip.ready, 1);
    hero.x = 300;
    int closed_after = -1;
    for (int f = 0; f < 2 * loop_frames && closed_after < 0; ++f) {
        frame(w);
        if (!flip.spinning()) closed_after = f;
    }
    ASSERT_GE(closed_after, 0);
    EXPECT_EQ(flip.ready, 0);
    EXPECT_EQ(flip.frame, 0);
    EXPECT_TRUE(solid_at(w, 108, 120));
}

TEST_F(Bricks, ABigHeroJustOutOfTheShoeBreaksAFlipPanelHeLandsOn) {
    struct Case {
        const char* name;
        int powerup;
        int dravo;
        bool breaks;
    };
    const Case cases[] = {
        {"big, out of the shoe", 1, 0, true},
        {"small, out of the shoe", 0, 0, false},
        {"big, still in the shoe", 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w =
            room(R"({ kind = "flipblock", at = [100, 176] },
                       { kind = "pelko", at = [108, 100] },)",
                 {"powerup=" + std::to_string(c.powerup), "dravo=" + std::to_string(c.dravo)});
        Pelko& hero = only<Pelko>(w);
        bool bounced = false;
        for (int f = 0; f < 40; ++f) {
            if (hero.state == int(HeroState::airborne))
                hero.stompstyle = 1; // as just out of the shoe
            frame(w);
            if (hero.vspeed < 0) bounced = true;
        }
        EXPECT_EQ(w.count(w.kind_of<FlipBlock>()), c.breaks ? 0 : 1);
        EXPECT_EQ(heard_count("break"), c.breaks ? 1 : 0);
        EXPECT_EQ(bounced, c.breaks);
        for (Instance* s : w.all(w.kind_of<Shard>())) {
            EXPECT_EQ(sprite_name(w, s->sprite), "shard_y");
        }
    }
}

TEST_F(Bricks, EachGrayStoneGivesWayOnlyToItsOwnAttack) {
    enum class Shot { kept, spent, either };
    struct Case {
        const char* stone;
        const char* attack;
        bool shatters;
        Shot shot;
    };
    const Case cases[] = {
        {"flowerblock", "fireball", true, Shot::spent},
        {"iceblock", "fireball", false, Shot::kept},
        {"flowerblock", "iceball", false, Shot::either}, // not the fire's own kind
        {"hammerblock", "foehammer", true, Shot::kept},  // the thrower's hammer flies on
        {"bombblock", "explosion", true, Shot::either},
        {"shellblock", "blockbumper", false, Shot::either}, // no shell beside it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stone) + " and " + c.attack);
        World w = room(std::string(R"({ kind = ")") + c.stone + R"(", at = [200, 176] },
                       { kind = "pelko", at = [64, 160] },)");
        frame(w);
        Handle attack = w.make(w.kind(KindName{c.attack}), 200, 176).id;
        frames(w, 2);
        EXPECT_EQ(count(w, c.stone), c.shatters ? 0 : 1);
        EXPECT_EQ(count(w, "shard"), c.shatters ? 4 : 0);
        EXPECT_EQ(heard_count("break"), c.shatters ? 1 : 0);
        if (c.shot != Shot::either) {
            EXPECT_EQ(w.find(attack) == nullptr, c.shot == Shot::spent);
        }
        for (Instance* s : w.all(w.kind_of<Shard>())) {
            EXPECT_EQ(sprite_name(w, s->sprite), "shard_g");
        }
    }
}

TEST_F(Bricks, TheHerosOwnStonesNeedASwitchHisStarOrTheShoe) {
    // The switch stone gives way to his touch only while a P-switch runs.
    for (int switchon : {0, 1}) {
        SCOPED_TRACE(switchon);
        World w = room(R"({ kind = "levelmanager", at = [0, 0] },
                       { kind = "switchblock", at = [120, 176] },
                       { kind = "pelko", at = [128, 144] },)");
        frame(w);
        if (switchon) only<LevelManager>(w).switchstart();
        frames(w, 3);
        EXPECT_EQ(w.count(w.kind_of<SwitchBlock>()), 1 - switchon);
        EXPECT_EQ(heard_count("bump"), switchon);
    }
    // The star stone gives way to his star power coming close.
    for (bool star : {false, true}) {
        SCOPED_TRACE(star);
        World w = room(R"({ kind = "starblock", at = [120, 176] },
                       { kind = "pelko", at = [128, 144] },)");
        frame(w);
        if (star) w.make(w.kind(KindName{"invincibility"}), 128, 144);
        frames(w, 3);
        EXPECT_EQ(w.count(w.kind_of<StarBlock>()), star ? 0 : 1);
    }
    // The shoe stone breaks under a hero in the shoe coming down on it, who bounces off.
    for (int dravo : {0, 2}) {
        SCOPED_TRACE(dravo);
        World w = room(R"({ kind = "zeppublock", at = [100, 176] },
                       { kind = "pelko", at = [108, 100] },)",
                       {"dravo=" + std::to_string(dravo)});
        Pelko& hero = only<Pelko>(w);
        bool bounced = false;
        for (int f = 0; f < 40; ++f) {
            frame(w);
            if (hero.vspeed < 0) bounced = true;
        }
        EXPECT_EQ(w.count(w.kind_of<ZeppuBlock>()), dravo == 2 ? 0 : 1);
        EXPECT_EQ(bounced, dravo == 2);
    }
}

TEST_F(Bricks, TheSnakeStoneLetsTheSnakeOutWhenItsBumpIsOver) {
    World w = room(R"({ kind = "block_coinchain", at = [100, 112] },
                   { kind = "pelko", at = [108, 160] },)");
    auto& block = only<CoinChainBlock>(w);
    frames(w, 3);
    jump_until(w, [&] { return block.ready == 1; });
    EXPECT_EQ(w.count(w.kind_of<CoinChain>()), 0);
    frames(w, 10);
    auto& snake = only<CoinChain>(w);
    EXPECT_EQ(snake.startx, 100);
    EXPECT_EQ(snake.starty, 112);
    EXPECT_EQ(snake.vspeed, -1);
    EXPECT_EQ(sprite_name(w, block.sprite), "qblock_empty");
    EXPECT_EQ(heard_count("sprout"), 1);
    frames(w, 20);
    EXPECT_EQ(block.ready, 1); // used for good
}

// The snake crawls a cell every 16 frames and lays a coin in each; the arrows turn it.
TEST_F(Bricks, TheCoinSnakeLaysItsTrailWhereItIsSteered) {
    // A wall rises at x = 192; a one-way floor lies at y = 160 under the snake's field.
    const std::string walls = R"({ kind = "levelmanager", at = [0, 0] },
                   { kind = "solid", at = [192, 0], yscale = 12 },
                   { kind = "solidtop", at = [0, 160], xscale = 12 },
                   { kind = "pelko", at = [400, 160] },)";
    struct Turn {
        int after_cells; // pressed between this cell and the next
        int key;
    };
    using Cells = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        std::vector<Turn> turns;
        bool pswitch;
        Cells laid; // in the order laid, by their top-left corners
    };
    const Case cases[] = {
        {"right into the wall: the last coin beside it",
         {{0, key::right}},
         false,
         {{96, 112}, {112, 112}, {128, 112}, {144, 112}, {160, 112}, {176, 112}}},
        {"up, then down onto a one-way floor, passing its own coin",
         {{1, key::down}},
         false,
         {{96, 112}, {96, 96}, {96, 128}, {96, 144}}},
        {"round a ring and out: no second coin where one lies",
         {{1, key::right}, {2, key::down}, {3, key::left}, {4, key::up}, {6, key::right}},
         false,
         {{96, 112},
          {96, 96},
          {112, 96},
          {112, 112},
          {96, 80},
          {112, 80},
          {128, 80},
          {144, 80},
          {160, 80},
          {176, 80}}},
        {"during a P-switch: a crate in every cell, coins or not",
         {{0, key::right}},
         true,
         {{96, 112}, {112, 112}, {128, 112}, {144, 112}, {160, 112}, {176, 112}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = room(walls);
        frame(w);
        if (c.pswitch) {
            only<LevelManager>(w).switchstart();
            for (int cx : {112, 128}) w.make<Coin>(cx, 112);
        }
        KindId laid_kind = c.pswitch ? w.kind_of<Brick>() : w.kind_of<Coin>();
        std::set<Handle> before;
        for (Instance* i : w.all(laid_kind)) before.insert(i->id);
        Handle snake = w.make<CoinChain>(96, 128).id;
        Cells laid;
        // It crawls on frames 16, 32, ...; a turn is pressed half-way between two cells.
        for (int f = 1; f < 700 && w.find(snake); ++f) {
            std::vector<KeyEvent> keys;
            for (const Turn& t : c.turns)
                if (f == 16 * t.after_cells + 8) keys = {{t.key, true}};
            if (f % 16 == 9)
                for (int k : {key::right, key::down, key::left, key::up})
                    keys.push_back({k, false});
            frame(w, keys);
            for (Instance* i : w.all(laid_kind))
                if (before.insert(i->id).second)
                    laid.push_back({int(i->x.value()), int(i->y.value())});
        }
        EXPECT_FALSE(w.find(snake)) << "the snake ended";
        EXPECT_EQ(laid, c.laid);
    }
}

// Every attack the stones wait for by name is a kind of the game or one still to come, so
// that a misspelt name shows here rather than as a stone that never breaks.
TEST_F(Bricks, EveryAttackTheStonesWaitForExistsOrIsStillToCome) {
    const std::set<std::string_view> to_come = {
        "fireball",  "superball",   "foefire",   "iceball", "shuriken",      "hammer",
        "foehammer", "boomerang_b", "boomerang", "spinner", "invincibility", "shell",
    };
    auto registry = make_registry();
    for (std::string_view kind : gray_block_attackers())
        EXPECT_TRUE(registry->find(kind) || to_come.count(kind)) << kind;
}

} // namespace
} // namespace tulo::testing
