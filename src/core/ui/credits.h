#pragma once
// The credits: pages of who made the game and what it is made with, turned with two
// round buttons, and beside each library a small button that opens its home page.

#include "core/ui/title.h"

#include <string>

namespace tulo {

// Turns the credits a page on or back: to the room beside this one in the room order,
// when that room is a page of the credits too (it has page buttons); past the first or
// the last page, back to the title, so the credits never hold anyone. A tap on it, or
// the arrow key its way, turns.
class PageButton : public TitleButton {
public:
    enum Look { to_a_page = 0, to_the_title = 1 }; // the frames: an arrow, or the lodge

    static void describe(Describe<PageButton> d) { TitleButton::describe(d); }

    void create() override;
    void step() override;
    void pressed() override;
    const char* caption() const override;

    // Where a press goes.
    RoomId destination() const;

protected:
    // Which way it turns (+1 on, -1 back), by which arrow, and its caption for a page.
    virtual int way() const { return 0; }
    virtual int turn_key() const { return -1; }
    virtual const char* page_caption() const { return ""; }
};

class BtnRight final : public PageButton {
public:
    static void describe(Describe<BtnRight> d) { PageButton::describe(d); }

protected:
    int way() const override { return 1; }
    int turn_key() const override;
    const char* page_caption() const override { return "Next"; }
};

class BtnLeft final : public PageButton {
public:
    static void describe(Describe<BtnLeft> d) { PageButton::describe(d); }

protected:
    int way() const override { return -1; }
    int turn_key() const override;
    const char* page_caption() const override { return "Back"; }
};

// The small button beside a credited library: a tap opens `link` in the browser. Rooms
// give each its address; unset, it is the default of the services' settings.
class Link1 final : public TitleButton {
public:
    std::string link;

    static void describe(Describe<Link1> d);

    void create() override;
    void pressed() override;
};

// A line of the credits in the message font, cream on the board; "#" breaks it.
class CreditsLine : public Instance {
public:
    static constexpr int text_depth = -200; // over the board

    std::string text;

    static void describe(Describe<CreditsLine> d);

    void create() override;
    void draw(Canvas& canvas) const override;
};

// A name of the credits in the menu font, white, left-aligned.
class CreditsName final : public CreditsLine {
public:
    static void describe(Describe<CreditsName> d) { CreditsLine::describe(d); }
    void draw(Canvas& canvas) const override;
};

// A page's heading in the menu font, gold, centred on the instance.
class CreditsHeading final : public CreditsLine {
public:
    static void describe(Describe<CreditsHeading> d) { CreditsLine::describe(d); }
    void draw(Canvas& canvas) const override;
};

void register_credits(Registry& registry);

} // namespace tulo
