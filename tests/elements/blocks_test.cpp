#include "core/effects/effects.h"
#include "core/entity/terrain.h"
#include "core/game_fixture.h"
#include "elements/blocks/blocks.h"
#include "player/pelko.h"

namespace tulo::testing {
namespace {

// A block of the parent's own behaviour, counting its hits.
class CountingBlock : public BlockParent {
public:
    int hits = 0;
    static void describe(Describe<CountingBlock> d) { BlockParent::describe(d); }
    void create() override {
        BlockParent::create();
        sprite = world().content().sprite("mask_block");
    }
    void hit() override { ++hits; }
};

std::shared_ptr<const Content> block_content() {
    static const std::shared_ptr<const Content> content = [] {
        auto r = std::make_shared<Registry>();
        register_game_kinds(*r);
        r->add<CountingBlock, BlockParent>("countingblock");
        r->seal();
        return load_game_content(TULO_CONTENT_DIR, {}, r);
    }();
    return content;
}

struct Blocks : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tulo-blocks-" + std::to_string(::getpid()));
    std::shared_ptr<Content> content = std::make_shared<Content>(*block_content());
    int made = 0;
    std::vector<std::string> heard;
    Blocks() { std::filesystem::create_directories(dir); }
    ~Blocks() override { std::filesystem::remove_all(dir); }

    World room(const std::string& places) {
        std::filesystem::path p = dir / ("blocks" + std::to_string(made++) + ".toml");
        std::ofstream(p) << R"(size = [640, 216]
place = [ { kind = "solid", at = [0, 192], xscale = 40, yscale = 2 },
)" << places << "]\n";
        GameStart s;
        s.room = content->add_room_file(p.string());
        return new_game(content, s);
    }
    void frame(World& w, const std::vector<KeyEvent>& keys = {}) {
        w.frame(keys);
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    int heard_count(const std::string& name) const {
        return int(std::count(heard.begin(), heard.end(), name));
    }
};

TEST_F(Blocks, AJumpGrazingTheEdgeStrikesOnceAndTheBumpTakesEightFrames) {
    // The block's right edge is x = 175; the hero's box only just reaches under it.
    World w = room(R"({ kind = "countingblock", at = [160, 112] },
          { kind = "pelko", at = [179, 160] },)");
    auto& block = only<CountingBlock>(w);
    Pelko& hero = only<Pelko>(w);
    frames(w, 3);
    ASSERT_LE(hero.box().left, 175);
    ASSERT_GT(hero.box().left, 160);
    w.frame({{key::jump, true}});
    std::vector<double> rise;
    for (int f = 0; f < 40 && block.hits == 0; ++f) frame(w);
    ASSERT_EQ(block.hits, 1);
    rise.push_back((block.starty - block.y).value());
    for (int f = 0; f < 9; ++f) {
        frame(w);
        rise.push_back((block.starty - block.y).value());
    }
    EXPECT_EQ(rise, (std::vector<double>{2, 4, 6, 8, 6, 4, 2, 0, 0, 0}));
    EXPECT_EQ(block.hits, 1); // the hero was under it all along: no second hit while bumping
    EXPECT_EQ(heard_count("bump"), 1); // the hero's head on the body; the block adds none
    EXPECT_EQ(block.ready, 0);
}

TEST_F(Blocks, AStandingHeroUnderALowBlockDoesNotStrikeIt) {
    // The block's underside is one row above the hero's head.
    World w = room(R"({ kind = "countingblock", at = [100, 144] },
          { kind = "pelko", at = [108, 160] },)");
    frames(w, 30);
    EXPECT_EQ(only<CountingBlock>(w).hits, 0);
}

TEST_F(Blocks, ABumperStrikesEveryIdleBlockAndTossesTheHeroStandingOnOne) {
    World w = room(R"({ kind = "countingblock", at = [100, 176] },
          { kind = "countingblock", at = [116, 176] },
          { kind = "pelko", at = [108, 144] },)");
    frames(w, 5);
    Pelko& hero = only<Pelko>(w);
    ASSERT_TRUE(hero.on_floor());
    w.make<BlockBumper>(104, 176);
    frame(w);
    auto blocks = w.all(w.kind_of<CountingBlock>());
    EXPECT_EQ(static_cast<CountingBlock*>(blocks[0])->hits, 1);
    EXPECT_EQ(static_cast<CountingBlock*>(blocks[1])->hits, 1);
    EXPECT_EQ(heard_count("bump"), 2);
    frame(w);
    EXPECT_LT(hero.vspeed, 0); // thrown up by the rising block
    frames(w, 3);
    EXPECT_EQ(w.count(w.kind_of<BlockBumper>()), 0);
}

// A bumper and an explosion strike by touching, after the frame's motion; the bump is
// still the same 8 px up and back, never sinking below the block's rest.
TEST_F(Blocks, AStrikeByTouchBumpsJustLikeOneFromBelow) {
    for (const char* striker : {"blockbumper", "explosion"}) {
        SCOPED_TRACE(striker);
        World w = room(R"({ kind = "countingblock", at = [100, 112] },)");
        frame(w);
        auto& block = only<CountingBlock>(w);
        w.make(w.kind(KindName{striker}), 104, 116);
        std::vector<double> rise;
        for (int f = 0; f < 8; ++f) {
            frame(w);
            rise.push_back((block.starty - block.y).value());
        }
        EXPECT_EQ(rise, (std::vector<double>{2, 4, 6, 8, 6, 4, 2, 0}));
        EXPECT_EQ(block.hits, 1);
    }
}

TEST_F(Blocks, ThePoppedCoinCountsAtOnceAndScoresWhenItFallsBack) {
    World w = room("");
    frame(w);
    w.make<BlockCoin>(100, 100);
    EXPECT_EQ(globals(w).coins, 1);
    int scored_at = -1;
    for (int f = 0; f < 100 && scored_at < 0; ++f) {
        frame(w);
        if (globals(w).score == 100) scored_at = f;
    }
    // Up at 4 px a frame under 0.125, then down to 16 px above the start.
    EXPECT_GT(scored_at, 40);
    EXPECT_EQ(w.count(w.kind_of<BlockCoin>()), 0);
    EXPECT_EQ(w.count(w.kind_of<SparkleTrail>()), 1);
}

} // namespace
} // namespace tulo::testing
