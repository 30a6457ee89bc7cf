#include "credits.h"

#include "core/state/globals.h"
#include "runtime/canvas.h"
#include "runtime/world.h"

#include <algorithm>

namespace tulo {

namespace {

constexpr const char* title_room = "title";
constexpr const char* default_link = "credits_link";
constexpr const char* home_caption = "Title";
constexpr Pixel line_tint = from_rgb(0xf2e4c8);    // cream, as paper
constexpr Pixel heading_tint = from_rgb(0xfbc53a); // gold, as the chosen menu entry

bool is_credits_page(const World& w, const RoomDef& room) {
    KindId page_button = w.kind_of<PageButton>();
    return std::any_of(room.placements.begin(), room.placements.end(),
                       [&](const Placement& p) { return w.registry().is_a(p.kind, page_button); });
}

void draw_text(Canvas& canvas, const Font& font, Real x, Real y, const std::string& text,
               Pixel tint, HAlign align) {
    canvas.state.colour = tint;
    canvas.state.halign = align;
    canvas.text(font, x, y, text);
    canvas.state.halign = HAlign::left;
    canvas.state.colour = white;
}

} // namespace

// --- the page buttons -----------------------------------------------------------------

void PageButton::create() {
    TitleButton::create();
    framespeed = 0;
    frame = destination() == world().content().room(title_room) ? to_the_title : to_a_page;
}

void PageButton::step() {
    TitleButton::step();
    if (world().keys().pressed(turn_key())) pressed();
}

RoomId PageButton::destination() const {
    const World& w = world();
    const Content& c = w.content();
    int beside = w.room().index + way();
    if (beside >= 0 && beside < int(c.order_file_names.size())) {
        const RoomDef* room = c.get(w.room_by_index(beside));
        if (room && is_credits_page(w, *room)) return w.room_by_index(beside);
    }
    return c.room(title_room);
}

void PageButton::pressed() { world().goto_room(destination()); }

const char* PageButton::caption() const {
    return frame == to_the_title ? home_caption : page_caption();
}

int BtnRight::turn_key() const { return key::right; }
int BtnLeft::turn_key() const { return key::left; }

// --- the links ------------------------------------------------------------------------

void Link1::describe(Describe<Link1> d) {
    TitleButton::describe(d);
    d.field("link", &Link1::link);
}

void Link1::create() {
    TitleButton::create();
    link = world().content().setting(default_link);
}

void Link1::pressed() { world().post("open_link", link); }

// --- the lines ------------------------------------------------------------------------

void CreditsLine::describe(Describe<CreditsLine> d) {
    Instance::describe(d);
    d.field("text", &CreditsLine::text);
}

void CreditsLine::create() { depth = text_depth; }

void CreditsLine::draw(Canvas& canvas) const {
    draw_text(canvas, globals(world()).messagefont, x, y, text, line_tint, HAlign::left);
}

void CreditsName::draw(Canvas& canvas) const {
    draw_text(canvas, globals(world()).font, x, y, text, white, HAlign::left);
}

void CreditsHeading::draw(Canvas& canvas) const {
    draw_text(canvas, globals(world()).font, x, y, text, heading_tint, HAlign::centre);
}

void register_credits(Registry& r) {
    r.add<PageButton, TitleButton>("pagebutton", Registry::parent_only);
    r.add<BtnRight, PageButton>("btn_right");
    r.add<BtnLeft, PageButton>("btn_left");
    r.add<Link1, TitleButton>("link1");
    r.add<CreditsLine, Instance>("credits_line");
    r.add<CreditsName, CreditsLine>("credits_name");
    r.add<CreditsHeading, CreditsLine>("credits_heading");
    for (const char* s : {"btn_right", "btn_left", "link1"}) r.refer_sprite(s);
    r.refer_room(title_room);
    r.refer_setting(default_link);
}

} // namespace tulo
