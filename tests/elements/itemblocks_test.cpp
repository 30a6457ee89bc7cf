#include "core/entity/enemy.h"
#include "core/game_fixture.h"
#include "core/ui/menus.h"
#include "elements/blocks/itemblocks.h"
#include "player/pelko.h"
#include "player/powerups.h"

namespace tulo::testing {
namespace {

// A floor at y = 192; the hero stands with his feet on it at y = 160.
std::string floor_room(const std::string& places) {
    return R"(size = [640, 216]
place = [ { kind = "solid", at = [0, 192], xscale = 40, yscale = 2 },
)" + places +
           "]\n";
}

struct ItemBlocks : ::testing::Test {
    GameRooms rooms;
    std::vector<std::string> heard;
    int rooms_made = 0;

    World play(const std::string& places, std::vector<std::string> sets = {}) {
        std::string name = "itemblock_room_" + std::to_string(rooms_made++);
        return rooms.start(rooms.room(name, floor_room(places)), std::move(sets));
    }
    void frame(World& w, const std::vector<KeyEvent>& keys = {}) {
        w.frame(keys);
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    int heard_count(const std::string& name) const {
        return int(std::count(heard.begin(), heard.end(), name));
    }
    // Jumps with the key held until `done` (or 60 frames), then lets go; the frames taken.
    template <class F>
    int jump_until(World& w, F done) {
        frame(w, {{key::jump, true}});
        int f = 1;
        for (; f < 60 && !done(); ++f) frame(w);
        frame(w, {{key::jump, false}});
        return f;
    }
    // Jumps into the block above until it is struck, then waits for the hero to land.
    void strike(World& w, const BlockFace& block) {
        jump_until(w, [&] { return block.ready == 1; });
        ASSERT_EQ(block.ready, 1);
        for (int f = 0; f < 60 && !only<Pelko>(w).on_floor(); ++f) frame(w);
    }
    template <class K>
    static std::vector<K*> all(World& w) {
        std::vector<K*> out;
        for (Instance* i : w.all(w.kind_of<K>())) out.push_back(static_cast<K*>(i));
        return out;
    }
    static std::string sprite_name(const World& w, SpriteId s) {
        const Sprite* sp = w.content().get(s);
        return sp ? sp->name : "";
    }
};

TEST_F(ItemBlocks, WhatAPlainBlockGivesByContentAndForm) {
    struct Case {
        int content;
        int powerup;
        int coins;  // counted at the strike
        int gives;  // the sprout's item; 0 for none
        int dx, dy; // where the sprout starts, from the block
    };
    const Case cases[] = {
        {-1, 0, 1, 0, 0, 0}, // a coin, and nothing at the bump's end
        {2, 0, 0, 1, 0, 0},  // a suit for a small hero is the growing potion
        {2, 1, 0, 2, 0, 0},  // and for a big one the suit
        {7, 0, 0, 7, 0, 0},  // the bomb potion and the ninja suit stay
        {11, 0, 0, 11, 0, 0},   {-10, 0, 0, -10, 10, -7}, // an egg comes out off the corner
        {-14, 0, 0, -14, 0, 0},                           // a shoe is never downgraded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        World w = play(R"({ kind = "block", at = [100, 112], sprout = )" +
                           std::to_string(c.content) + R"( },
                       { kind = "pelko", at = [104, 160] },)",
                       {"powerup=" + std::to_string(c.powerup)});
        auto& block = only<ItemBlock>(w);
        frames(w, 3);
        jump_until(w, [&] { return block.ready == 1; });
        EXPECT_EQ(globals(w).coins, c.coins);
        EXPECT_EQ(w.count(w.kind_of<PowerupSprout>()), 0); // nothing rises at the strike
        for (int f = 0; f < 10; ++f) frame(w);
        EXPECT_EQ(globals(w).coins, c.coins);
        EXPECT_EQ(sprite_name(w, block.sprite), "qblock_empty");
        auto sprouts = all<PowerupSprout>(w);
        if (c.gives == 0) {
            EXPECT_TRUE(sprouts.empty());
            continue;
        }
        ASSERT_EQ(sprouts.size(), 1u);
        EXPECT_EQ(sprouts[0]->sprite, constant_get_sprite(w, c.gives));
        EXPECT_EQ(sprouts[0]->startx, 100 + c.dx);
        EXPECT_EQ(sprouts[0]->starty, 112 + c.dy);
    }
}

TEST_F(ItemBlocks, TheTripleBlockCoinsAtTheStrikeAndDowngradesEverySuit) {
    struct Case {
        const char* contents;
        int powerup;
        int coins;
        std::vector<int> gives; // by slot; 0 for none
    };
    const Case cases[] = {
        {"[11, 7, 2]", 0, 0, {1, 1, 1}},
        {"[-1, 2, -1]", 1, 2, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        World w = play(std::string(R"({ kind = "block_triple", at = [96, 112], sprout = )") +
                           c.contents + R"( },
                       { kind = "pelko", at = [116, 160] },)",
                       {"powerup=" + std::to_string(c.powerup)});
        auto& block = only<TripleBlock>(w);
        frames(w, 3);
        jump_until(w, [&] { return block.ready == 1; });
        EXPECT_EQ(globals(w).coins, c.coins);
        for (int f = 0; f < 10; ++f) frame(w);
        EXPECT_EQ(block.frame, TripleBlock::used_frame);
        std::vector<int> gives(3, 0);
        for (PowerupSprout* s : all<PowerupSprout>(w)) {
            int slot = int(((s->startx - 96) / 16).value());
            ASSERT_TRUE(slot >= 0 && slot < 3);
            gives[std::size_t(slot)] = sprite_get_constant(w, s->sprite);
        }
        EXPECT_EQ(gives, c.gives);
    }
}

TEST_F(ItemBlocks, TheFirstLevelsTiedMessageSpeaksOnlyAfterTheFullItem) {
    for (int powerup : {1, 0}) {
        SCOPED_TRACE(powerup);
        World w = play(R"({ kind = "block", at = [100, 112], sprout = 2, message_block = 900 },
                       { kind = "messageblock", at = [300, 112], id = 900, varmsg = "Hello" },
                       { kind = "pelko", at = [104, 160] },)",
                       {"powerup=" + std::to_string(powerup), "Level1Tutorial=true"});
        auto& block = only<ItemBlock>(w);
        frames(w, 3);
        jump_until(w, [&] { return block.ready == 1; });
        int since_bumpend = -1, spoke_at = -1;
        for (int f = 0; f < 120 && spoke_at < 0; ++f) {
            frame(w);
            if (since_bumpend < 0 && sprite_name(w, block.sprite) == "qblock_empty")
                since_bumpend = 0;
            else if (since_bumpend >= 0)
                ++since_bumpend;
            if (w.count(w.kind_of<MessageBox>()) > 0) spoke_at = since_bumpend;
        }
        ASSERT_GE(since_bumpend, 0);
        if (powerup == 1) {
            EXPECT_EQ(spoke_at, 41);
            EXPECT_EQ(only<MessageBox>(w).varmsg, "Hello");
            EXPECT_EQ(heard_count("hoohoo"), 1);
        } else {
            EXPECT_EQ(spoke_at, -1);
        }
        heard.clear();
    }
}

TEST_F(ItemBlocks, ARespawningBlockGivesItsContentThenTheNinjaSuitEveryTime) {
    World w = play(R"({ kind = "block", at = [100, 112], sprout = 2, respawn = 1 },
                   { kind = "pelko", at = [104, 160] },)");
    frames(w, 3);
    std::vector<int> given;
    for (int strike_no = 0; strike_no < 3; ++strike_no) {
        auto& block = only<ItemBlock>(w);
        ASSERT_EQ(block.ready, 0);
        strike(w, block);
        for (int f = 0; f < 10; ++f) frame(w);
        for (PowerupSprout* s : all<PowerupSprout>(w))
            given.push_back(sprite_get_constant(w, s->sprite));
        for (PowerupSprout* s : all<PowerupSprout>(w)) w.remove(*s);
    }
    EXPECT_EQ(given, (std::vector<int>{1, 11, 11})); // the first downgraded for a small hero
    auto& fresh = only<ItemBlock>(w);
    EXPECT_EQ(fresh.respawn, 1);
    EXPECT_EQ(fresh.x, 100);
    EXPECT_EQ(fresh.y, 112);
    EXPECT_EQ(sprite_name(w, fresh.sprite), "block_respawn"); // its own look, every time
}

// A room may give a block another look, the crate's; it keeps it until it is used, and
// through every return of a stone that comes back.
TEST_F(ItemBlocks, ABlockInTheCratesLookStaysACrateUntilUsed) {
    for (int respawn : {0, 1}) {
        SCOPED_TRACE(respawn);
        World w = play(R"({ kind = "block", at = [100, 112], sprite = "brick", respawn = )" +
                       std::to_string(respawn) + R"( },
                       { kind = "pelko", at = [104, 160] },)");
        auto* block = &only<ItemBlock>(w);
        EXPECT_EQ(sprite_name(w, block->sprite), "brick");
        frames(w, 3);
        strike(w, *block);
        for (int f = 0; f < 10; ++f) frame(w);
        block = &only<ItemBlock>(w);
        EXPECT_EQ(sprite_name(w, block->sprite), respawn ? "brick" : "qblock_empty");
    }
}

TEST_F(ItemBlocks, MultiCoinBlocksGiveCoinsUntilAStrikeAfterTheirWindow) {
    struct Case {
        const char* kind;
        int coins;   // after the second strike
        int sprouts; // the growing potion instead of the second coin
    };
    const Case cases[] = {{"block_multicoin", 2, 0}, {"block_multicoin_shroom", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        World w = play(std::string(R"({ kind = ")") + c.kind + R"(", at = [100, 112] },
                       { kind = "pelko", at = [104, 160] },)");
        auto& block = only<MultiCoinBlock>(w);
        EXPECT_EQ(sprite_name(w, block.sprite), c.kind); // each its own look
        frames(w, 3);
        strike(w, block);
        EXPECT_EQ(globals(w).coins, 1);
        EXPECT_EQ(block.ready, 0); // open for more
        for (int f = 0; f < 200; ++f) frame(w);
        ASSERT_EQ(block.cointime, int(MultiCoinBlock::CoinTime::closed));
        strike(w, block);
        for (int f = 0; f < 10; ++f) frame(w);
        EXPECT_EQ(globals(w).coins, c.coins);
        EXPECT_EQ(w.count(w.kind_of<PowerupSprout>()), c.sprouts);
        EXPECT_EQ(block.ready, 1);
        EXPECT_EQ(sprite_name(w, block.sprite), "qblock_empty");
    }
}

TEST_F(ItemBlocks, TheRouletteGivesWhatItShowsAndTheLeafAtOnce) {
    struct Case {
        int frame;
        const char* leaf_or_sprout;
        int gives;
    };
    const Case cases[] = {{0, "sprout", 1}, {3, "leaf", 0}, {25, "sprout", -18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // Held on one picture, so the strike lands on it.
        World w = play(R"({ kind = "block_view", at = [100, 112], framespeed = 0, frame = )" +
                       std::to_string(c.frame) + R"( },
                       { kind = "pelko", at = [104, 160] },)");
        auto& block = only<RouletteBlock>(w);
        frames(w, 3);
        jump_until(w, [&] { return block.ready == 1; });
        for (int f = 0; f < 8; ++f) frame(w);
        EXPECT_EQ(sprite_name(w, block.sprite), "viewblock_em");
        bool leaf = std::string(c.leaf_or_sprout) == "leaf";
        EXPECT_EQ(w.count(w.kind_of<Leaf>()), leaf ? 1 : 0);
        auto sprouts = all<PowerupSprout>(w);
        ASSERT_EQ(sprouts.size(), leaf ? 0u : 1u);
        if (!leaf) {
            EXPECT_EQ(sprite_get_constant(w, sprouts[0]->sprite), c.gives);
        }
    }
}

TEST_F(ItemBlocks, AHiddenBlockIsFoundOnlyByAHeroRisingIntoIt) {
    struct Case {
        const char* name;
        int hidden_y;
        int hero_y;
        bool jump;
        bool found;
    };
    const Case cases[] = {
        {"rising from below", 112, 160, true, true},
        {"falling through", 112, 80, false, false},
        {"standing in it", 176, 160, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = play(R"({ kind = "block_hidden", at = [100, )" + std::to_string(c.hidden_y) +
                           R"(], sprout = 2 },
                       { kind = "pelko", at = [104, )" +
                           std::to_string(c.hero_y) + "] },",
                       {"powerup=1"});
        frames(w, 2);
        if (c.jump) jump_until(w, [&] { return w.count(w.kind_of<ItemBlock>()) > 0; });
        // Found by touch after the hero's move, it bumps like a block struck from below
        // (seen from the frame after it was found, when the jump key is let go).
        std::vector<double> rise;
        for (int f = 0; f < 60; ++f) {
            if (f < 8 && c.found) rise.push_back((112 - only<ItemBlock>(w).y).value());
            frame(w);
        }
        if (c.found) {
            EXPECT_EQ(rise, (std::vector<double>{4, 6, 8, 6, 4, 2, 0, 0}));
        }
        EXPECT_EQ(w.count(w.kind_of<HiddenBlock>()), c.found ? 0 : 1);
        EXPECT_EQ(w.count(w.kind_of<ItemBlock>()), c.found ? 1 : 0);
        if (!c.found) continue;
        auto& block = only<ItemBlock>(w);
        EXPECT_EQ(block.y, 112);
        EXPECT_EQ(block.ready, 1);
        ASSERT_EQ(w.count(w.kind_of<PowerupSprout>()) + w.count(w.kind(KindName{"fireflower"})), 1);
        EXPECT_TRUE(only<Pelko>(w).on_floor()); // stopped by the new block's body, back down
    }
}

TEST_F(ItemBlocks, TheSpikedBlockIsStruckWithSpikesUpAndHurtsFromBelowWithSpikesDown) {
    for (int face : {0, 2}) {
        SCOPED_TRACE(face);
        World w = play(R"({ kind = "block_spiked", at = [100, 112], frame = )" +
                           std::to_string(face) + R"( },
                       { kind = "pelko", at = [104, 160] },)",
                       {"powerup=1"});
        frames(w, 3);
        jump_until(w,
                   [&] { return w.count(w.kind_of<ItemBlock>()) > 0 || globals(w).powerup == 0; });
        for (int f = 0; f < 10; ++f) frame(w);
        if (face == 0) {
            EXPECT_EQ(w.count(w.kind_of<SpikedBlock>()), 0);
            EXPECT_EQ(w.count(w.kind_of<ItemBlock>()), 1);
            EXPECT_EQ(globals(w).coins, 1); // its coin, at the strike
            EXPECT_EQ(globals(w).powerup, 1);
        } else {
            EXPECT_EQ(w.count(w.kind_of<SpikedBlock>()), 1);
            EXPECT_EQ(w.count(w.kind_of<ItemBlock>()), 0);
            EXPECT_EQ(globals(w).powerup, 0);
        }
    }
}

TEST_F(ItemBlocks, TheSpikedBlockTurnsAndThrowsOffAHeroStandingOnIt) {
    World w = play(R"({ kind = "block_spiked", at = [100, 176], frame = 1 },
                   { kind = "pelko", at = [104, 140] },)",
                   {"powerup=1"});
    auto& block = only<SpikedBlock>(w);
    frames(w, 20);
    Pelko& hero = only<Pelko>(w);
    ASSERT_TRUE(hero.on_floor());
    ASSERT_LT(hero.box().bottom, 176); // standing on it, unhurt with the spikes aside
    for (int f = 0; f < 100 && hero.on_floor(); ++f) frame(w);
    EXPECT_EQ(block.face(), SpikedBlock::Face::under);
    EXPECT_GT(hero.hspeed, 0);
    EXPECT_LT(hero.vspeed, 0);
    EXPECT_EQ(globals(w).powerup, 1);
}

TEST_F(ItemBlocks, LargeBlocksSendOutTheirSuitOrThreeLives) {
    struct Case {
        const char* kind;
        int gives;
        int count;
    };
    const Case cases[] = {{"largeblock_frog", 6, 1}, {"largeblock_1ups", -18, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        heard.clear();
        // Small, so a downgrade would show.
        World w = play(std::string(R"({ kind = ")") + c.kind + R"(", at = [96, 96] },
                       { kind = "pelko", at = [104, 160] },)");
        auto& block = only<LargeBlock>(w);
        frames(w, 3);
        jump_until(w, [&] { return block.ready != 0; });
        EXPECT_EQ(heard_count("klonter"), 1);
        int sprouts = 0;
        for (int f = 0; f < 200; ++f) {
            frame(w);
            for (PowerupSprout* s : all<PowerupSprout>(w)) {
                EXPECT_EQ(sprite_get_constant(w, s->sprite), c.gives);
                EXPECT_EQ(s->bounce, 1);
                EXPECT_EQ(s->startx, 104);
                ++sprouts;
                w.remove(*s);
            }
        }
        EXPECT_EQ(sprouts, c.count);
        EXPECT_EQ(block.frame, LargeBlock::used_frame);
    }
}

TEST_F(ItemBlocks, ThePowBlockClearsTheViewAtEveryBump) {
    World w = play(R"({ kind = "block_pow", at = [100, 112] },
                   { kind = "mukko", at = [300, 176] },
                   { kind = "mukko", at = [340, 176] },
                   { kind = "pelko", at = [104, 160] },)");
    auto& block = only<PowBlock>(w);
    frames(w, 3);
    strike(w, block);
    EXPECT_EQ(w.count(w.kind(KindName{"mukko"})), 0);
    EXPECT_EQ(globals(w).score, 100 + 200); // the wave's own chain
    for (int f = 0; f < 30; ++f) frame(w);
    EXPECT_EQ(w.count(w.kind_of<PowKiller>()), 0);
    EXPECT_EQ(block.ready, 0);
    strike(w, block);
    EXPECT_EQ(heard_count("klonter"), 2);
}

} // namespace
} // namespace tulo::testing
