#include "core/entity/carry.h"
#include "enemies/walkers/rounders.h"
#include "game_fixture.h"
#include "player/pelko.h"

namespace tulo::testing {
namespace {

// Stands in for the hero on his way somewhere; `form` says which of the stand-ins it is.
class Traveller : public StandInFace {
public:
    int form = 0; // a StandIn
    static void describe(Describe<Traveller> d) {
        StandInFace::describe(d);
        d.field("form", &Traveller::form);
    }
    StandIn standin() const override { return StandIn(form); }
};

// Stands in for a block: rises when told to.
class Stone : public BlockFace {
public:
    static void describe(Describe<Stone> d) { BlockFace::describe(d); }
    void create() override { sprite = world().content().sprite("mask_block"); }
};

// Something rooted in the ground, to be pulled out.
class Tuft : public PullParent {
public:
    static void describe(Describe<Tuft> d) { PullParent::describe(d); }
    void create() override {
        PullParent::create();
        sprite = world().content().sprite("vegetable_small");
    }
};

std::shared_ptr<const Content> carry_content() {
    static const std::shared_ptr<const Content> content = [] {
        auto r = std::make_shared<Registry>();
        register_game_kinds(*r);
        r->add<Traveller, StandInFace>("traveller");
        r->add<Stone, BlockFace>("stone");
        r->add<Tuft, PullParent>("tuft");
        r->seal();
        return load_game_content(TULO_CONTENT_DIR, {}, r);
    }();
    return content;
}

// A level with a floor at y = 192 and whatever the test places on it.
std::string floor_room(const std::string& places) {
    return R"(size = [1280, 216]
place = [ { kind = "levelmanager", at = [0, 0] },
          { kind = "solid", at = [0, 192], xscale = 80, yscale = 2 },
)" + places +
           "]\n";
}

struct Carry : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tulo-carry-" + std::to_string(::getpid()));
    std::shared_ptr<Content> content = std::make_shared<Content>(*carry_content());
    std::vector<std::string> heard;
    int rooms_made = 0;
    Carry() { std::filesystem::create_directories(dir); }
    ~Carry() override { std::filesystem::remove_all(dir); }

    RoomId room(const std::string& places) {
        std::filesystem::path p = dir / ("carry_room_" + std::to_string(rooms_made++) + ".toml");
        std::ofstream(p) << floor_room(places);
        return content->add_room_file(p.string());
    }
    World play(const std::string& places, std::vector<std::string> sets = {"powerup=1"}) {
        GameStart s;
        s.room = room(places);
        s.sets = std::move(sets);
        return new_game(content, s);
    }
    void frame(World& w, const std::vector<KeyEvent>& keys = {}) {
        w.frame(keys);
        for (SoundId s : w.started_sounds()) heard.push_back(w.content().get(s)->name);
    }
    bool heard_sound(const std::string& name) const {
        return std::find(heard.begin(), heard.end(), name) != heard.end();
    }
    static std::vector<Instance*> all(World& w, KindName k) { return w.all(w.kind(k)); }
    static std::string sprite_name(World& w, const Instance& i) {
        return w.content().get(i.sprite)->name;
    }
};

TEST_F(Carry, WhatIsInHisHandsAtTheEndOfARoomIsInHisHandsInTheNext) {
    struct Case {
        const char* name;
        const char* item;
        const char* settings; // the item's, in the first room
        int powerup;
        Hands hands;
        int held;
        const char* look;
        int dx, dy; // where it sits from his origin
    };
    const Case cases[] = {
        {"a vegetable, over his head", "vegetable_small", "", 1, Hands::overhead, 0,
         "vegetable_small", -8, 11 - 16},
        {"lower over a small hero", "vegetable_small", "", 0, Hands::overhead, 0, "vegetable_small",
         -8, 11 - 16 + 10},
        {"a stunned berry, in front", "roundmukko_hold", ", held = 1", 1, Hands::infront, 1,
         "roundmukko_hold", -8 + 10, 15},
        {"keeping the look it had", "roundmukko_hold", R"(, held = 1, sprite = "mukko")", 1,
         Hands::infront, 1, "mukko", -8 + 10, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = play(R"({ kind = "pelko", at = [200, 160] },
          { kind = ")" + std::string(c.item) +
                           R"(", at = [200, 140])" + c.settings + " },\n",
                       {"powerup=" + std::to_string(c.powerup)});
        frame(w);
        RoomId next = room(R"({ kind = "pelko", at = [600, 160] },)");
        w.goto_room(next);
        frame(w);
        ASSERT_EQ(w.room(), next);
        const Globals& g = globals(w);
        EXPECT_EQ(g.carrieditem, noinstance_id);
        EXPECT_EQ(g.carriedsprite, noinstance_id);
        EXPECT_EQ(g.shallihold, 0);
        Pelko& hero = only<Pelko>(w);
        EXPECT_EQ(hero.holding, int(c.hands));
        auto items = all(w, {c.item});
        ASSERT_EQ(items.size(), 1u);
        Instance& item = *items.front();
        EXPECT_EQ(sprite_name(w, item), c.look);
        EXPECT_EQ(number_of(w.registry().info(item.kind).field("held")->get(item)), c.held);
        // Once the room is awake it rides on him.
        for (int f = 0; f < 40; ++f) frame(w);
        EXPECT_EQ(hero.holding, int(c.hands));
        EXPECT_EQ(item.x, hero.x + c.dx);
        EXPECT_EQ(item.y, hero.y + c.dy);
    }
}

TEST_F(Carry, AThrowAndAKickAddToHisOwnSpeed) {
    struct Case {
        const char* name;
        const char* places;
        int facing;
        Real push;
        Real lift;
    };
    const Case cases[] = {
        {"thrown facing right", R"({ kind = "vegetable_small", at = [200, 140] },)", 1, 2, 0},
        {"thrown facing left", R"({ kind = "vegetable_small", at = [200, 140] },)", -1, 2, 0},
        {"kicked", R"({ kind = "roundmukko_hold", at = [200, 175], held = 1 },)", 1, 1.5, -1},
        {"kicked out of a wall", R"({ kind = "roundmukko_hold", at = [200, 175], held = 1 },
          { kind = "solid", at = [214, 160] },)",
         1, 1.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        World w = play(R"({ kind = "pelko", at = [200, 160] },)" + std::string(c.places));
        Pelko& hero = only<Pelko>(w);
        for (int f = 0; f < 3; ++f) frame(w);
        hero.direct = c.facing;
        hero.hspeed = 0.5 * c.facing;
        bool carried = !all(w, {"vegetable_small"}).empty();
        if (carried) {
            frame(w, {{key::action, true}});
        } else {
            only<RoundMukkoHold>(w).double_click = 1;
            frame(w);
        }
        Instance& item = *(carried ? all(w, {"vegetable_small"}) : all(w, {"roundmukko_hold"}))[0];
        EXPECT_EQ(item.hspeed, hero.hspeed + c.push * c.facing);
        EXPECT_EQ(item.vspeed, c.lift);
        if (carried) {
            EXPECT_TRUE(heard_sound("hah"));
            EXPECT_TRUE(heard_sound("throw"));
            // His hands are free two frames after the throw.
            EXPECT_EQ(hero.holding, int(Hands::overhead));
            frame(w);
            frame(w);
            EXPECT_EQ(hero.holding, int(Hands::emptyhanded));
        } else {
            EXPECT_TRUE(heard_sound("kick"));
            EXPECT_EQ(hero.holding, int(Hands::emptyhanded));
        }
    }
}

TEST_F(Carry, AThrownVegetableClimbsTheChainOnEachEnemyItFallsOn) {
    // Falling from the left with a push to the right: the first walker is hit, the bounce
    // carries the vegetable on to the second.
    World w = play(R"({ kind = "mukko", at = [200, 176] },
          { kind = "mukko", at = [224, 176] },
          { kind = "vegetable_small", at = [196, 150], held = 1, hspeed = 0.5, gravity = 0.25 },)");
    auto& veg = only<VegetableSmall>(w);
    std::vector<Real> bounces;
    for (int f = 0; f < 120 && !all(w, {"mukko"}).empty(); ++f) {
        Real before = veg.vspeed;
        frame(w);
        if (before > 0 && veg.vspeed < 0) bounces.push_back(veg.vspeed);
    }
    EXPECT_TRUE(all(w, {"mukko"}).empty());
    EXPECT_EQ(globals(w).score, 100 + 200);
    EXPECT_EQ(bounces.size(), 2u);
    EXPECT_EQ(veg.hspeed, 0.5 / 4); // halved at each
    // It falls on through the floor and is gone once out of sight.
    for (int f = 0; f < 60 && w.find(veg.id); ++f) frame(w);
    EXPECT_FALSE(w.find(veg.id));
}

TEST_F(Carry, OnTheWayThroughAPipeOrADoorTheStandInTakesItAlong) {
    struct Case {
        const char* name;
        StandIn form;
        bool carried; // a vegetable overhead, else a berry in front
        int dx, dy;   // from the stand-in's origin
        bool shown;
        Hands hands; // the stand-in's
    };
    const Case cases[] = {
        {"pipe, carried", StandIn::pipe, true, -8, -16, false, Hands::infront},
        {"door, carried", StandIn::door, true, -8, 0, false, Hands::infront},
        {"note block, carried", StandIn::noteblock, true, -8, -5, true, Hands::overhead},
        {"from below, carried", StandIn::jumpup, true, -8, -5, true, Hands::emptyhanded},
        {"pipe, held", StandIn::pipe, false, -8, 16, false, Hands::infront},
        {"door, held", StandIn::door, false, -8, 16, false, Hands::infront},
        {"note block, held", StandIn::noteblock, false, 2, 15, true, Hands::infront},
        {"from below, held", StandIn::jumpup, false, 2, 15, true, Hands::emptyhanded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string item = c.carried ? R"({ kind = "vegetable_small", at = [0, 0] },)"
                                     : R"({ kind = "roundmukko_hold", at = [0, 0], held = 1 },)";
        World w = play(R"({ kind = "traveller", at = [300, 100], form = )" +
                       std::to_string(int(c.form)) + " },\n" + item);
        auto& t = only<Traveller>(w);
        frame(w);
        Instance& it = *(c.carried ? all(w, {"vegetable_small"}) : all(w, {"roundmukko_hold"}))[0];
        EXPECT_EQ(it.x, t.x + c.dx);
        EXPECT_EQ(it.y, t.y + c.dy);
        EXPECT_EQ(it.visible, c.shown);
        EXPECT_EQ(t.holding, int(c.hands));
        if (!c.shown) {
            EXPECT_EQ(t.myitem, it.sprite);
        }
        // Gone from the hands while the pipe or door form has it: it has nothing to draw.
        w.remove(it);
        EXPECT_EQ(t.holding, c.shown ? int(c.hands) : int(Hands::emptyhanded));
    }
}

// Word of a parent kind, which no room can make, brings nothing rather than failing.
TEST_F(Carry, WordOfAKindThatCannotBeMadeBringsNothing) {
    int parent = content->registry->find("carryparent").index;
    World w = play(R"({ kind = "pelko", at = [200, 160] },)",
                   {"powerup=1", "carrieditem=" + std::to_string(parent)});
    frame(w);
    EXPECT_EQ(only<Pelko>(w).holding, int(Hands::emptyhanded));
    EXPECT_EQ(globals(w).shallihold, 0);
}

TEST_F(Carry, WithNobodyToHoldItItDrops) {
    World w = play(R"({ kind = "vegetable_small", at = [100, 100] },
          { kind = "roundmukko_hold", at = [300, 100], held = 1 },)");
    frame(w);
    auto& veg = only<VegetableSmall>(w);
    auto& berry = only<RoundMukkoHold>(w);
    EXPECT_EQ(veg.held, int(Carried::thrown));
    EXPECT_EQ(veg.gravity, CarryParent::thrown_gravity);
    EXPECT_EQ(berry.held, int(Held::loose));
    for (int f = 0; f < 60; ++f) frame(w);
    EXPECT_EQ(berry.box().bottom, 191); // it lies on the floor; the vegetable fell through
    EXPECT_FALSE(w.find(veg.id));
}

TEST_F(Carry, AStruckBlockThrowsUpWhatLiesLooseOnIt) {
    World w = play(R"({ kind = "stone", at = [200, 128] },
          { kind = "solid", at = [200, 128] },
          { kind = "roundmukko_hold", at = [200, 100] },)");
    auto& berry = only<RoundMukkoHold>(w);
    for (int f = 0; f < 30; ++f) frame(w);
    ASSERT_EQ(berry.box().bottom, 127);
    only<Stone>(w).vspeed = -2; // struck
    frame(w);
    EXPECT_EQ(berry.vspeed, PhysicsParent::knock_up);
}

TEST_F(Carry, StandingOnSomethingRootedTheActionKeyPullsItOut) {
    struct Case {
        const char* name;
        int isheavy;
        int down_first; // DOWN held this long first: a big hero ducks
        int jump_first; // a jump this long before the press
        int frames;     // 0: no pull starts
        const char* strain;
        const char* out;
    };
    const Case cases[] = {
        {"a light pull", 0, 0, 0, 20, "ya", "pickup"},
        {"a heavy pull", 1, 0, 0, 90, "eeegh", "yah"},
        {"ducking", 0, 10, 0, 0, "", ""},
        {"in the air", 0, 0, 8, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        // Its top 5 px above the floor: the hero stands just high enough over it.
        World w = play(R"({ kind = "pelko", at = [200, 160] },
          { kind = "tuft", at = [200, 187], isheavy = )" +
                       std::to_string(c.isheavy) + " },\n");
        Pelko& hero = only<Pelko>(w);
        for (int f = 0; f < 5; ++f) frame(w);
        std::vector<KeyEvent> press = {{key::action, true}};
        if (c.down_first) {
            frame(w, {{key::down, true}});
            for (int f = 1; f < c.down_first; ++f) frame(w);
            ASSERT_EQ(hero.isduck, 1);
        }
        if (c.jump_first) {
            frame(w, {{key::jump, true}});
            for (int f = 1; f < c.jump_first; ++f) frame(w);
        }
        frame(w, press);
        if (c.frames == 0) {
            EXPECT_TRUE(all(w, {"puller"}).empty());
            for (int f = 0; f < 100; ++f) frame(w);
            EXPECT_EQ(all(w, {"tuft"}).size(), 1u);
            continue;
        }
        ASSERT_EQ(all(w, {"puller"}).size(), 1u);
        EXPECT_FALSE(hero.visible);
        EXPECT_EQ(hero.disablecontrols, 1);
        EXPECT_TRUE(heard_sound(c.strain));
        for (int f = 1; f < c.frames; ++f) frame(w);
        EXPECT_EQ(all(w, {"tuft"}).size(), 1u);
        frame(w);
        EXPECT_TRUE(all(w, {"tuft"}).empty());
        EXPECT_TRUE(all(w, {"puller"}).empty());
        EXPECT_TRUE(heard_sound(c.out));
        EXPECT_TRUE(hero.visible);
        EXPECT_EQ(hero.disablecontrols, 0);
        EXPECT_EQ(hero.holding, int(Hands::overhead));
        auto& veg = only<VegetableSmall>(w);
        EXPECT_EQ(veg.x, hero.x - 8);
        EXPECT_EQ(veg.y, hero.y + 11 - 16);
    }
}

TEST_F(Carry, APullEndsAtOnceWhenTheHeroLeavesWhatHePulls) {
    World w = play(R"({ kind = "pelko", at = [200, 160] },
          { kind = "tuft", at = [200, 187] },)");
    Pelko& hero = only<Pelko>(w);
    for (int f = 0; f < 5; ++f) frame(w);
    frame(w, {{key::action, true}});
    ASSERT_EQ(all(w, {"puller"}).size(), 1u);
    hero.x = 260; // pushed off it
    frame(w);
    EXPECT_TRUE(all(w, {"puller"}).empty());
    EXPECT_TRUE(hero.visible);
    EXPECT_EQ(hero.disablecontrols, 0);
    EXPECT_EQ(all(w, {"tuft"}).size(), 1u);
    EXPECT_EQ(hero.holding, int(Hands::emptyhanded));
}

} // namespace
} // namespace tulo::testing
