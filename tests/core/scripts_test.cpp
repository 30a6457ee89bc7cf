#include "core/entity/hero.h"
#include "core/entity/items.h"
#include "core/entity/scripts.h"
#include "game_fixture.h"

namespace tulo::testing {
namespace {

TEST(Scripts, StringAddZeros) {
    struct Case {
        long long n;
        int width;
        const char* text;
    };
    for (Case c : {Case{7, 3, "007"},
                   {1234, 7, "0001234"},
                   {1234567, 7, "1234567"},
                   {12345678, 7, "12345678"},
                   {0, 2, "00"},
                   {9, 2, "09"}})
        EXPECT_EQ(string_add_zeros(c.n, c.width), c.text) << c.n;
}

TEST(Scripts, SplitKeepsOrSkipsEmptyPieces) {
    using V = std::vector<std::string>;
    EXPECT_EQ(split("true|false|true", "|", false), (V{"true", "false", "true"}));
    EXPECT_EQ(split("a||b", "|", false), (V{"a", "", "b"}));
    EXPECT_EQ(split("a||b", "|", true), (V{"a", "b"}));
    EXPECT_EQ(split("a|b|", "|", false), (V{"a", "b"})); // no empty last piece
    EXPECT_EQ(split("|a", "|", false), (V{"", "a"}));
    EXPECT_EQ(split("", "|", false), V{});
}

struct InARoom : ::testing::Test {
    GameRooms rooms;
    World w = rooms.start(rooms.room("scripts", R"(size = [1000, 216]
place = [ { kind = "solid", at = [100, 100] } ]
)"));
    Instance& block = *w.all(w.registry().find("solid")).front();
};

TEST_F(InARoom, OutsideViewMeansMoreThanSixteenPixelsOut) {
    block.x = -10 - 16; // its right edge 10 px left of the view
    EXPECT_FALSE(outside_view(block));
    block.x = -20 - 16;
    EXPECT_TRUE(outside_view(block));
    block.x = 384 + 16;
    EXPECT_FALSE(outside_view(block));
    block.x = 384 + 17;
    EXPECT_TRUE(outside_view(block));
}

TEST_F(InARoom, TurnsTheShortWayAcrossZero) {
    block.motion_set(10, 1);
    std::vector<double> seen;
    for (int i = 0; i < 5; ++i) {
        turn_towards_direction(block, 350, 5);
        seen.push_back(std::round(block.direction().value() * 1000) / 1000);
    }
    EXPECT_EQ(seen, (std::vector<double>{5, 0, 355, 350, 350}));
    block.motion_set(90, 1);
    turn_towards_direction(block, 100, 5);
    EXPECT_EQ(block.direction(), 95);
    turn_towards_direction(block, 97, 5);
    EXPECT_EQ(block.direction(), 97);
}

TEST_F(InARoom, WrapsMessagesToAWidth) {
    const Font& font = globals(w).messagefont;
    std::string text = "Press the jump key to jump over gaps and onto ledges.";
    int width = 150;
    std::string wrapped = string_make_width(w, font, text, width);
    for (const std::string& line : split(wrapped, "#", false))
        EXPECT_LE(text_width(w.content().sprites, font, line), width) << line;
    std::string joined = wrapped;
    for (char& c : joined)
        if (c == '#') c = ' ';
    EXPECT_EQ(joined.find("Press the jump"), 0u);
    EXPECT_EQ(wrapped.back(), ' ');
    // A word too wide for the line starts on a line of its own, even the first.
    std::string wide = string_make_width(w, font, "extraordinarily", 20);
    EXPECT_EQ(wide, "#extraordinarily ");
}

TEST_F(InARoom, ReturnGoesToTheMapOrTheGameOverRoom) {
    return_(w);
    EXPECT_EQ(w.requested_room(), w.content().room("worldmap"));
    globals(w).lives = 0;
    return_(w);
    EXPECT_EQ(w.requested_room(), w.content().room("gameover"));
}

TEST(Scripts, CanPullAndCanHoldReadTheHeroAndTheActionKey) {
    struct Case {
        const char* name;
        std::function<void(PelkoFace&)> change;
        bool pull, hold;
    };
    const Case cases[] = {
        {"ready", [](PelkoFace&) {}, true, true},
        {"hands full", [](PelkoFace& h) { h.holding = int(Hands::overhead); }, false, false},
        {"ducking", [](PelkoFace& h) { h.isduck = 1; }, false, false},
        {"in the air", [](PelkoFace& h) { h.state = int(HeroState::airborne); }, false, true},
        {"climbing", [](PelkoFace& h) { h.state = int(HeroState::climbing); }, false, false},
        {"in the shoe", [](PelkoFace& h) { h.stompstyle = 1; }, true, false},
        {"no controls", [](PelkoFace& h) { h.disablecontrols = 1; }, false, false},
    };
    GameRooms rooms;
    RoomId r = rooms.room("hands", R"(size = [400, 216]
place = [ { kind = "solid", at = [0, 192], xscale = 25 }, { kind = "pelko", at = [100, 160] } ]
)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w = rooms.start(r);
        frames(w, 3);
        w.frame({{key::action, true}});
        auto& hero = static_cast<PelkoFace&>(*w.all(w.registry().find("pelko")).front());
        c.change(hero);
        EXPECT_EQ(canpull(w), c.pull);
        EXPECT_EQ(canhold(w), c.hold);
        w.frame(); // still held, no longer pressed
        c.change(hero);
        EXPECT_FALSE(canpull(w));
        EXPECT_EQ(canhold(w), c.hold);
        w.remove(hero);
        EXPECT_FALSE(canpull(w) || canhold(w));
    }
}

// Every item code names one sprite and that sprite names the code back: the forms 1 to
// 17 and the others -10 to -28. The coin, nothing and the gaps have no sprite, and a
// sprite of no item (an enemy's, or none) reads as -1.
TEST_F(InARoom, ItemCodesAndTheirSpritesNameEachOther) {
    for (int code = -30; code <= 20; ++code) {
        SCOPED_TRACE(code);
        bool listed = (code >= 1 && code <= 17) || (code >= -28 && code <= -10);
        SpriteId sprite = constant_get_sprite(w, code);
        EXPECT_EQ(sprite.valid(), listed);
        EXPECT_EQ(is_item_code(code), listed || code == item::coin || code == item::nothing);
        if (listed) {
            EXPECT_EQ(sprite_get_constant(w, sprite), code);
        }
    }
    EXPECT_EQ(constant_get_sprite(w, item::leaf), w.content().sprite("leaf"));
    EXPECT_EQ(sprite_get_constant(w, w.content().sprite("hatch_r")), item::red_egg);
    EXPECT_EQ(sprite_get_constant(w, w.content().sprite("mukko")), -1);
    EXPECT_EQ(sprite_get_constant(w, SpriteId{}), -1);
}

} // namespace
} // namespace tulo::testing
