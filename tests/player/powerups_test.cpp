#include "core/effects/effects.h"
#include "core/entity/items.h"
#include "core/game_fixture.h"
#include "player/goal.h"
#include "player/pelko.h"
#include "player/powerups.h"

#include <algorithm>
#include <set>

namespace tulo::testing {
namespace {

// A level with a floor at y = 192, the hero standing on it at x = 208, and what the
// test places.
std::string floor_room(const std::string& places) {
    return R"(size = [1280, 216]
place = [ { kind = "levelmanager", at = [0, 0] },
          { kind = "solid", at = [0, 192], xscale = 80, yscale = 2 },
          { kind = "pelko", at = [208, 160] },
)" + places +
           "]\n";
}

struct Powerups : ::testing::Test {
    GameRooms rooms;
    std::vector<std::string> heard;
    int rooms_made = 0;
    World play(const std::string& toml, std::vector<std::string> sets = {}) {
        std::string name = "powerup_room_" + std::to_string(rooms_made++);
        return rooms.start(rooms.room(name, toml), std::move(sets));
    }
    void frame(World& w) {
        w.frame();
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    bool heard_sound(const std::string& name) const {
        return std::find(heard.begin(), heard.end(), name) != heard.end();
    }
    static std::vector<Instance*> all(World& w, const char* kind) { return w.all(w.kind({kind})); }
};

TEST_F(Powerups, ThePickUpRuleSetsTheFormAndTheReserve) {
    struct Case {
        const char* name;
        const char* item;
        int form, reserve;             // before
        int form_after, reserve_after; // after
        const char* sound;             // besides the growing sound
    };
    const Case cases[] = {
        {"small takes a mushroom", "mushroom", 0, 0, 1, 0, "jwin"},
        {"big keeps a mushroom in the empty box", "mushroom", 1, 0, 1, 1, "jwin"},
        {"a suit keeps a mushroom in the empty box", "mushroom", 2, 0, 2, 1, "jwin"},
        {"a stored suit stays when a mushroom comes", "mushroom", 2, 3, 2, 3, "jwin"},
        {"small takes a suit and leaves the box alone", "fireflower", 0, 3, 2, 3, "gotcha"},
        {"big takes a suit and stores the mushroom", "fireflower", 1, 0, 2, 1, "gotcha"},
        {"big keeps what the box held", "fireflower", 1, 3, 2, 3, "gotcha"},
        {"a suit goes into the box in place of a mushroom", "fireflower", 3, 1, 2, 3, "gotcha"},
        {"the bomb potion by the same rule", "bombshroom", 2, 0, 7, 2, "gotcha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        World w =
            play(floor_room(R"({ kind = ")" + std::string(c.item) + R"(", at = [200, 176] },)"),
                 {"powerup=" + std::to_string(c.form), "reserveitem=" + std::to_string(c.reserve)});
        frame(w);
        const Globals& g = globals(w);
        EXPECT_EQ(g.powerup, c.form_after);
        EXPECT_EQ(g.reserveitem, c.reserve_after);
        EXPECT_EQ(g.score, 100);
        EXPECT_TRUE(all(w, c.item).empty());
        EXPECT_TRUE(heard_sound("powerup"));
        EXPECT_TRUE(heard_sound(c.sound));
        EXPECT_EQ(only<Pelko>(w).invincible, int(Vulnerability::mercy));
    }
}

// The small hero's box top is at y + 17: a ceiling from y to y + 15 is in the way of
// growing, and the items pass him by.
TEST_F(Powerups, TheSmallHeroUnderALowCeilingTakesNothing) {
    for (const char* item : {"mushroom", "fireflower"}) {
        SCOPED_TRACE(item);
        World w = play(floor_room(R"({ kind = "solid", at = [160, 160], xscale = 6 },
          { kind = ")" + std::string(item) +
                                  R"(", at = [200, 176] },)"));
        for (int f = 0; f < 60; ++f) frame(w);
        EXPECT_EQ(globals(w).powerup, 0);
        EXPECT_EQ(globals(w).score, 0);
        ASSERT_EQ(all(w, item).size(), 1u);
    }
    // A mushroom walks on through him and out the other side.
    World w = play(floor_room(R"({ kind = "solid", at = [160, 160], xscale = 6 },
          { kind = "mushroom", at = [240, 176] },)"));
    for (int f = 0; f < 80; ++f) frame(w);
    EXPECT_LT(all(w, "mushroom").front()->x, 180);
}

TEST_F(Powerups, TheItemsThatWalkSetOffTowardTheHero) {
    World w = play(floor_room(R"({ kind = "mushroom", at = [120, 176] },
          { kind = "1up", at = [400, 176] },
          { kind = "poison", at = [300, 176] },
          { kind = "fireflower", at = [500, 176] },)"));
    EXPECT_EQ(all(w, "mushroom").front()->hspeed, 1);
    EXPECT_EQ(all(w, "1up").front()->hspeed, -1);
    EXPECT_EQ(all(w, "poison").front()->hspeed, -1);
    EXPECT_EQ(all(w, "fireflower").front()->hspeed, 0);
}

TEST_F(Powerups, APoisonPotionHurtsAndGoesEvenInTheMercy) {
    for (bool mercy : {false, true}) {
        SCOPED_TRACE(mercy);
        World w = play(floor_room(R"({ kind = "poison", at = [200, 176] },)"), {"powerup=2"});
        if (mercy) only<Pelko>(w).blink();
        frame(w);
        EXPECT_EQ(globals(w).powerup, mercy ? 2 : 1);
        EXPECT_TRUE(all(w, "poison").empty());
        EXPECT_EQ(globals(w).score, 0);
    }
}

// Turned to stone, Tulo is not hurt by the bad potion, and it is still there for him when
// the statue is gone.
TEST(PowerupsAndKindsToCome, ThePoisonWaitsWhileTuloIsAStatue) {
    GameRooms rooms(content_with_stand_ins({"statue"}));
    World w = rooms.start(
        rooms.room("poison_and_statue", floor_room(R"({ kind = "poison", at = [200, 176] },
          { kind = "statue", at = [208, 160] },)")),
        {"powerup=2"});
    KindId poison = w.kind(KindName{"poison"}), statue = w.kind(KindName{"statue"});
    only<Pelko>(w).blink(); // the statue's own mercy
    frames(w, 3);
    EXPECT_EQ(w.count(poison), 1);
    w.remove(*w.all(statue).front());
    frames(w, 1);
    EXPECT_EQ(w.count(poison), 0);
    EXPECT_EQ(globals(w).powerup, 2);
}

TEST(PowerupsAndKindsToCome, EveryKindThePowerUpsAndTheGoalMeetByNameExistsOrIsStillToCome) {
    const std::set<std::string_view> to_come = {"statue", "slider", "autoscroll"};
    auto registry = make_registry();
    std::vector<std::string_view> names = powerup_partners();
    for (std::string_view name : goal_partners()) names.push_back(name);
    for (std::string_view name : names)
        EXPECT_TRUE(registry->find(name) || to_come.count(name)) << name;
}

TEST_F(Powerups, AOneUpGivesALife) {
    World w = play(floor_room(R"({ kind = "1up", at = [200, 176] },)"));
    int lives = globals(w).lives;
    frame(w);
    EXPECT_EQ(globals(w).lives, lives + 1);
    EXPECT_EQ(globals(w).powerup, 0);
    EXPECT_TRUE(heard_sound("1up"));
    EXPECT_TRUE(all(w, "1up").empty());
}

// The block's cell is at (160, 96); the sprout looks above it and to each side.
TEST_F(Powerups, TheSproutComesOutWhereTheBlockIsOpen) {
    struct Case {
        const char* name;
        bool above, left, right;
        int hero_x; // 0: no hero
        Real hspeed, vspeed;
    };
    const Case cases[] = {
        {"open above: up", false, false, false, 400, 0, -0.5},
        {"walled in above and on both sides: down", true, true, true, 400, 0, 0.5},
        {"a wall on the left: right", true, true, false, 0, 0.5, 0},
        {"a wall on the right: left", true, false, true, 400, -0.5, 0},
        {"only a ceiling: toward the hero on the right", true, false, false, 400, 0.5, 0},
        {"only a ceiling: toward the hero on the left", true, false, false, 60, -0.5, 0},
        {"only a ceiling and no hero: left", true, false, false, 0, -0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string places;
        if (c.above) places += R"({ kind = "solid", at = [160, 80] },)";
        if (c.left) places += R"({ kind = "solid", at = [144, 96] },)";
        if (c.right) places += R"({ kind = "solid", at = [176, 96] },)";
        if (c.hero_x)
            places += R"({ kind = "pelko", at = [)" + std::to_string(c.hero_x) + ", 160] },";
        World w = play("size = [640, 216]\nplace = [" + places + "]\n");
        auto& sprout = w.make<PowerupSprout>(160, 96);
        EXPECT_EQ(sprout.hspeed, c.hspeed);
        EXPECT_EQ(sprout.vspeed, c.vspeed);
    }
}

TEST_F(Powerups, TheSproutRisesFor32FramesThenBecomesTheItem) {
    for (int bounce : {0, 1}) {
        SCOPED_TRACE(bounce);
        heard.clear();
        World w = play(floor_room(""));
        auto& sprout = w.make<PowerupSprout>(160, 96);
        sprout.sprite = w.content().sprite("mushroom");
        sprout.bounce = bounce;
        frame(w);
        EXPECT_TRUE(heard_sound("sprout"));
        for (int f = 1; f < 31; ++f) frame(w);
        EXPECT_TRUE(all(w, "mushroom").empty());
        EXPECT_NEAR(sprout.y.value(), 96 - 15.5, 1e-9);
        frame(w); // 32 frames after it was made; it had moved 31 times
        EXPECT_TRUE(all(w, "powerupsprout").empty());
        ASSERT_EQ(all(w, "mushroom").size(), 1u);
        // Made where the sprout stood, before this frame's step and motion.
        Instance& item = *all(w, "mushroom").front();
        EXPECT_EQ(item.startx.value(), 160);
        EXPECT_EQ(item.starty.value(), 96 - 15.5);
        EXPECT_EQ(item.vspeed.value(), (bounce ? -3 : 0) + PhysicsParent::air_gravity.value());
        EXPECT_EQ((item.y - item.vspeed).value(), 96 - 15.5 - bounce);
    }
}

TEST_F(Powerups, AnItemsSpriteMakesTheItemButTheLeafMakesNothing) {
    World w = play(floor_room(""));
    auto made = [&](const char* sprite) {
        return sprite_make_object(w, 48, 64, w.content().sprite(sprite));
    };
    Instance* mushroom = made("mushroom");
    ASSERT_TRUE(mushroom);
    EXPECT_TRUE(mushroom->is<Mushroom>());
    EXPECT_EQ(std::pair(mushroom->x, mushroom->y), std::pair(Real(48), Real(64)));
    EXPECT_EQ(w.registry().info(made("hammersuit")->kind).name, "hammersuit");
    EXPECT_EQ(made("leaf"), nullptr);
    EXPECT_EQ(made("beanstalk"), nullptr);
    EXPECT_EQ(made("mukko"), nullptr);
    EXPECT_TRUE(all(w, "leaf").empty());

    // Out of a block the sprout lets the leaf out itself, at once and without a sound.
    heard.clear();
    auto& sprout = w.make<PowerupSprout>(160, 96);
    sprout.sprite = w.content().sprite("leaf");
    frame(w);
    EXPECT_TRUE(all(w, "powerupsprout").empty());
    ASSERT_EQ(all(w, "leaf").size(), 1u);
    EXPECT_EQ(all(w, "leaf").front()->x, 160);
    EXPECT_FALSE(heard_sound("sprout"));
}

// Kinds the item table names that come with families still to be written. A name
// here that is registered, or one in the table that is neither registered nor here,
// is a mistake in the table.
TEST_F(Powerups, EveryKindTheItemTableMakesExistsOrIsStillToCome) {
    const std::vector<std::string_view> to_come = {
        "hatch",
        "pswitch",
        "eswitch",
    };
    auto registry = make_registry();
    for (std::string_view kind : item_kinds()) {
        bool coming = std::find(to_come.begin(), to_come.end(), kind) != to_come.end();
        EXPECT_NE(bool(registry->find(kind)), coming) << kind;
    }
}

// Thrown up out of the grass, it becomes the item at the top of its flight, and the
// item keeps the throw's speeds whatever its own creation chose.
TEST_F(Powerups, TheGrassItemBecomesTheItemAtTheTopOfItsFlight) {
    World w = play(floor_room(""));
    auto& thrown = w.make<GrassPowerup>(300, 160);
    thrown.sprite = w.content().sprite("mushroom");
    thrown.hspeed = 1;
    Real top = thrown.y;
    int flight = 0;
    while (all(w, "mushroom").empty() && flight < 100) {
        frame(w);
        top = min(top, thrown.y);
        ++flight;
    }
    ASSERT_EQ(all(w, "mushroom").size(), 1u);
    EXPECT_TRUE(all(w, "grasspowerup").empty());
    EXPECT_EQ(flight, 34); // -4 slowed by 0.125 a frame
    Instance& item = *all(w, "mushroom").front();
    EXPECT_EQ(item.hspeed.value(), 1);
    EXPECT_GT(item.vspeed.value(), 0);
    EXPECT_NEAR(item.starty.value(), top.value(), 0.125);
}

TEST_F(Powerups, TheLeafFluttersUpThenSwingsDown) {
    World w = play(floor_room(""));
    auto& leaf = w.make<Leaf>(400, 96);
    // Made between frames, it rises in 15 of them; made by a sprout's timer, in 16.
    for (int f = 1; f < Leaf::flutter_frames; ++f) frame(w);
    EXPECT_EQ(leaf.y.value(), 96 - 3 * 15);
    EXPECT_EQ(leaf.depth.value(), Leaf::in_the_block.value());
    EXPECT_EQ(leaf.frame.value(), Leaf::swing_right);
    frame(w);
    EXPECT_EQ(leaf.depth.value(), 0);
    EXPECT_TRUE(leaf.on_path());
    bool left = false, right = false;
    Real lowest = leaf.y;
    for (int f = 0; f < 300; ++f) {
        frame(w);
        EXPECT_GE(leaf.x, 400);
        EXPECT_LE(leaf.x, 432);
        lowest = max(lowest, leaf.y);
        left = left || leaf.frame == Leaf::swing_left;
        right = right || leaf.frame == Leaf::swing_right;
    }
    EXPECT_TRUE(left && right);
    EXPECT_GT(lowest.value(), 96 - 45 + 72); // three passes, 24 px lower each
}

TEST_F(Powerups, TheClimbingGlovesHopAtAWall) {
    World w = play(floor_room(R"({ kind = "solid", at = [240, 160], yscale = 2 },
          { kind = "walljumpshroom", at = [280, 176] },)"));
    Instance& gloves = *all(w, "walljumpshroom").front();
    bool hopped = false;
    for (int f = 0; f < 60 && !hopped; ++f) {
        frame(w);
        hopped = gloves.vspeed < 0;
    }
    EXPECT_TRUE(hopped);
    EXPECT_EQ(gloves.hspeed.value(), 1);
    EXPECT_EQ(gloves.vspeed.value(), WallJumpShroom::hop.value());
}

TEST_F(Powerups, AChestPrizeGoesIntoTheInventoryOrGivesALifeAtTheHero) {
    struct Case {
        const char* sprite;
        int stored; // items in the inventory before
        int count_after, slot;
    };
    const Case cases[] = {{"fireflower", 0, 1, 1}, {"fireflower", 4, 5, 5}, {"leaf", 15, 15, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        World w = play(floor_room(""));
        Globals& g = globals(w);
        g.inventory[0] = c.stored;
        for (int i = 1; i <= c.stored; ++i) g.inventory[std::size_t(i)] = 1;
        auto& prize = w.make<GetPowerup>(300, 100);
        prize.sprite = w.content().sprite(c.sprite);
        for (int f = 0; f < GetPowerup::rise_frames; ++f) frame(w);
        EXPECT_EQ(g.inventory[0], c.count_after);
        EXPECT_EQ(g.inventory[std::size_t(c.slot)], sprite_get_constant(w, prize.sprite));
        EXPECT_EQ(g.clear, 1);
        ASSERT_EQ(all(w, "inventoryprev").size(), 1u);
        auto& preview = static_cast<InventoryPrev&>(*all(w, "inventoryprev").front());
        EXPECT_EQ(preview.boxselection, c.count_after);
        EXPECT_EQ(all(w, "smoke").size(), 1u);
    }
    World w = play(floor_room(""));
    auto& prize = w.make<GetPowerup>(300, 100);
    prize.sprite = w.content().sprite("1up");
    int lives = globals(w).lives;
    for (int f = 0; f < GetPowerup::rise_frames + 1; ++f) frame(w);
    EXPECT_EQ(globals(w).inventory[0], 0);
    EXPECT_EQ(globals(w).lives, lives + 1); // made at his feet, so taken at once
    EXPECT_EQ(globals(w).clear, 1);
    // A prize of no item (a battle's prize left at 0) gives nothing and fills no slot.
    World empty = play(floor_room(""));
    empty.make<GetPowerup>(300, 100);
    for (int f = 0; f < GetPowerup::rise_frames; ++f) frame(empty);
    EXPECT_EQ(globals(empty).inventory[0], 0);
    EXPECT_EQ(globals(empty).inventory[1], 0);
    EXPECT_TRUE(all(empty, "inventoryprev").empty());
    EXPECT_EQ(globals(empty).clear, 1);
}

} // namespace
} // namespace tulo::testing
