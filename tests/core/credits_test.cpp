#include "core/frame/persistent.h"
#include "core/frame/services.h"
#include "core/ui/credits.h"
#include "game_fixture.h"

#include <set>

namespace tulo::testing {
namespace {

// The game's own credits pages and title.
struct Credits : ::testing::Test {
    GameRooms rooms;
    RoomId title = rooms.content()->room("title");
    RoomId pages[3] = {rooms.content()->room("credits"), rooms.content()->room("credits2"),
                       rooms.content()->room("credits3")};

    // A page as a player finds it: live, the fade over.
    World open(int page) {
        World w = rooms.start(pages[page]);
        frames(w, 2);
        return w;
    }
    // A tap on a point of the view (room pixels; the view stands at the room's corner).
    static void tap(World& w, Real x, Real y) {
        int ox = 2 * int(x.value()), oy = 2 * int(y.value());
        w.set_touch(0, true, ox, oy);
        w.frame();
        w.set_touch(0, false, ox, oy);
        w.frame();
    }
    template <class B>
    static void tap_button(World& w) {
        B& b = only<B>(w);
        tap(w, b.x, b.y);
    }
    // Waits out the fade into whatever room the last frame went to.
    static void settle(World& w) { frames(w, Persistent::fade_frames + 2); }
};

TEST_F(Credits, ThePagesTurnOnAndBackAndEitherEndLeadsHomeToTheTitle) {
    struct Way {
        const char* name;
        std::function<void(World&, bool on)> turn;
    };
    const Way ways[] = {
        {"a tap", [](World& w, bool on) { on ? tap_button<BtnRight>(w) : tap_button<BtnLeft>(w); }},
        {"the arrows",
         [](World& w, bool on) {
             int code = on ? key::right : key::left;
             w.frame({{code, true}});
             w.frame({{code, false}});
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // On from the first page to the last, then on once more: home.
        World w = open(0);
        for (RoomId next : {pages[1], pages[2], title}) {
            way.turn(w, true);
            EXPECT_EQ(w.room(), next);
            settle(w);
        }
        // Back from the last page to the first, then back once more: home too.
        World back = open(2);
        for (RoomId previous : {pages[1], pages[0], title}) {
            way.turn(back, false);
            EXPECT_EQ(back.room(), previous);
            settle(back);
        }
    }
}

TEST_F(Credits, TheButtonsThatLeadHomeShowTheLodgeAndSaySo) {
    struct Case {
        int page;
        bool left_home, right_home;
    };
    for (Case c : {Case{0, true, false}, Case{1, false, false}, Case{2, false, true}}) {
        SCOPED_TRACE(c.page);
        World w = open(c.page);
        auto look = [](bool home) {
            return home ? PageButton::to_the_title : PageButton::to_a_page;
        };
        EXPECT_EQ(only<BtnLeft>(w).frame, look(c.left_home));
        EXPECT_EQ(only<BtnRight>(w).frame, look(c.right_home));
        EXPECT_EQ(std::string(only<BtnLeft>(w).caption()), c.left_home ? "Title" : "Back");
        EXPECT_EQ(std::string(only<BtnRight>(w).caption()), c.right_home ? "Title" : "Next");
    }
}

TEST_F(Credits, EachLinkOpensItsOwnHomePage) {
    std::set<std::string> opened;
    const std::size_t links_on[] = {1, 3, 4};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        World w = open(page);
        auto links = w.all(w.kind_of<Link1>());
        ASSERT_EQ(links.size(), links_on[page]);
        for (Instance* i : links) {
            const Link1& link = static_cast<const Link1&>(*i);
            std::size_t posted = w.outbox().size();
            tap(w, link.x, link.y);
            ASSERT_EQ(w.outbox().size(), posted + 1);
            EXPECT_EQ(w.outbox().back().what, "open_link");
            EXPECT_EQ(w.outbox().back().value, link.link);
            EXPECT_EQ(link.link.rfind("https://", 0), 0u) << link.link;
            opened.insert(link.link);
            EXPECT_EQ(w.room(), pages[page]); // a link never turns the page
        }
    }
    EXPECT_EQ(opened.size(), 8u); // no two libraries share an address
    // The first page's link gives no address of its own: the settings' default.
    EXPECT_EQ(opened.count(rooms.content()->setting("credits_link")), 1u);
}

TEST_F(Credits, TheStartUpAndTheMapSendTheirScreenViews) {
    auto views = [](World& w) {
        std::vector<std::string> names;
        for (const OutboxEntry& e : w.outbox())
            if (e.what == "screen_view") names.push_back(e.value);
        return names;
    };
    World boot = rooms.start(rooms.content()->room("boot"));
    boot.frame();
    EXPECT_EQ(views(boot), std::vector<std::string>{AdsControll::view_name});

    RoomId map = rooms.room("credits_test_map", R"(size = [384, 216]
place = [ { kind = "map_controll", at = [0, 0] } ]
)");
    World w = rooms.start(map);
    w.frame();
    w.restart_room(); // every visit counts
    w.frame();
    w.frame(); // what a room posts while it is built comes out with the next frame
    EXPECT_EQ(views(w), (std::vector<std::string>{MapControll::view_name, MapControll::view_name}));
}

} // namespace
} // namespace tulo::testing
