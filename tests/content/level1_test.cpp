// The first level's stones: with the hints on, the welcome, the potion's and the fire
// flower's stones speak where the room ties them, and with the hints off none does.

#include "core/game_fixture.h"
#include "core/state/progress.h"
#include "core/ui/menus.h"
#include "elements/blocks/itemblocks.h"
#include "player/pelko.h"

namespace tulo::testing {
namespace {

constexpr int welcome_stone = 1202, potion_block = 1210, flower_block = 1240;

World first_level(bool hints, const std::vector<std::string>& sets = {}) {
    GameStart s;
    s.room = game_content()->room("level1");
    s.sets = sets;
    if (hints) s.files[progress_file] = "[Level1]\n1=true\n";
    World w = new_game(game_content(), s);
    // The acorns keep away: this is about the stones.
    for (Instance* m : w.all(w.kind(KindName{"mukko"}))) w.remove(*m);
    return w;
}

// The box's text once one opens within the wait, or nothing.
std::string spoken(World& w, int wait) {
    for (int f = 0; f < wait; ++f) {
        auto boxes = w.all(w.kind_of<MessageBox>());
        if (!boxes.empty()) {
            w.frame();
            return static_cast<MessageBox&>(*boxes.front()).varmsg;
        }
        w.frame();
    }
    return {};
}

// Read while the room runs: a box freezes the stones, and frozen ones are not found.
std::string stone_text(World& w, std::int64_t id) {
    Instance* stone = w.find(Handle{id});
    return stone ? static_cast<MessageBlock&>(*stone).varmsg
                 : "(no stone " + std::to_string(id) + ")";
}

TEST(FirstLevel, TheStonesSpeakOfTheWelcomeThePotionAndTheFlowerOnlyWithTheHints) {
    struct Case {
        const char* what;
        std::int64_t block; // struck from below, or none for the welcome walk
        std::int64_t stone; // whose text the box must show
        int powerup;        // big, so that the flower is not a potion instead
        bool hints;
    };
    const Case cases[] = {
        {"welcome", -4, welcome_stone, 0, true},  {"potion", potion_block, 1211, 0, true},
        {"flower", flower_block, 1241, 1, true},  {"potion, hints off", potion_block, -4, 0, false},
        {"welcome, hints off", -4, -4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w = first_level(c.hints, {"powerup=" + std::to_string(c.powerup)});
        frames(w, 3);
        std::string expected = c.stone == -4 ? "" : stone_text(w, c.stone);
        Pelko& hero = only<Pelko>(w);
        if (c.block == -4) {
            w.frame({{key::right, true}});
        } else {
            const Instance& block = *w.find(Handle{c.block});
            // Under the block, with the view along: the manager keeps him inside it.
            hero.x = block.x + 8;
            w.view().x = rnd(block.x) - w.view().w / 2;
            frames(w, 2);
            w.frame({{key::jump, true}});
            frames(w, 20);
            w.frame({{key::jump, false}});
        }
        EXPECT_EQ(spoken(w, 240), expected);
    }
}

} // namespace
} // namespace tulo::testing
