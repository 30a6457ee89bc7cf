#include "menus.h"

#include "core/entity/items.h"
#include "core/entity/map_walker.h"
#include "core/entity/scripts.h"
#include "core/level/levelmanager.h"
#include "core/state/globals.h"
#include "core/state/saves.h"
#include "core/ui/credits.h"
#include "core/ui/modal.h"
#include "core/ui/title.h"
#include "core/ui/tutorial.h"
#include "runtime/canvas.h"
#include "runtime/world.h"

#include <algorithm>

namespace tulo {

namespace {

constexpr const char* box_sprite = "messagebox";
constexpr const char* mark_sprite = "messagemore";
constexpr const char* tick_sound = "kick3";
constexpr const char* pause_sound = "pause";
constexpr const char* chosen_sound = "correct";
constexpr const char* title_room = "title";

constexpr const char* save_menu_sounds[] = {"message", "hoohoo"};
constexpr const char* saved_sound = "whistle";

constexpr MenuEntries pause_entries{"Continue", "Return to World Map", "Quit Game"};
constexpr MenuEntries save_entries{"Save and Continue", "Save and Quit", "Continue without Saving"};

// The black laid over the whole view, under a menu.
void shade_view(Canvas& canvas, const View& v, Real alpha) {
    canvas.state.colour = black;
    canvas.state.alpha = alpha;
    canvas.rect(v.x, v.y, v.x + v.w - 1, v.y + v.h - 1);
    canvas.state.alpha = 1;
    canvas.state.colour = white;
}

// A tap (the mouse's left button, or a finger) let go over the rectangle, in room pixels.
bool tapped(const World& w, Rect area) {
    for (int p = 0; p < touch_points; ++p) {
        if (!w.touches()[std::size_t(p)].released) continue;
        auto [px, py] = w.touch_in_room(p);
        if (area.contains(floor_int(px), floor_int(py))) return true;
    }
    return false;
}

} // namespace

// --- the message box ------------------------------------------------------------------

void MessageBox::describe(Describe<MessageBox> d) {
    Instance::describe(d);
    d.field("varmsg", &MessageBox::varmsg)
        .field("text", &MessageBox::text)
        .field("new_text", &MessageBox::new_text)
        .field("a", &MessageBox::a)
        .field("showing", &MessageBox::showing)
        .field("back", &MessageBox::back);
    d.timer<&MessageBox::on_layout>(layout, "layout");
    d.timer<&MessageBox::on_typing>(typing, "typing");
}

void MessageBox::create() {
    depth = modal_depth;
    back = freeze_room(*this);
    showing = 0;
    arm(layout, layout_frames);
}

void MessageBox::destroy() { drop_picture(world(), back); }

void MessageBox::room_end() { drop_picture(world(), back); }

void MessageBox::on_layout() {
    World& w = world();
    text = string_make_width(w, globals(w).messagefont, varmsg, page_width);
    new_text.clear();
    nextpage();
    showing = 1;
}

// A page ends before the line break that would make it taller than the box; that break
// is dropped, so the next page starts on its first line.
void MessageBox::nextpage() {
    const World& w = world();
    const Font& font = globals(w).messagefont;
    int n = int(text.size());
    for (int i = 1; i <= n; ++i) {
        std::string_view first(text.data(), std::size_t(std::min(i + 1, n)));
        if (text_height(w.content().sprites, font, first) <= page_height) continue;
        std::size_t rest = std::size_t(i);
        if (rest < text.size() && text[rest] == '#') ++rest;
        new_text = text.substr(rest);
        text.resize(std::size_t(i));
        break;
    }
    a = 0;
    arm(typing, 1);
}

void MessageBox::on_typing() {
    if (showing != 1 || page_complete()) return;
    World& w = world();
    SoundId tick = w.content().sound(tick_sound);
    w.stop(tick);
    w.play(tick);
    arm(typing, tick_frames);
}

void MessageBox::step() {
    if (showing != 1) return;
    World& w = world();
    Keys& k = w.keys();
    bool jump = k.pressed(key::jump);
    if (!jump && !tapped(w, panel())) return;
    k.clear(key::jump);
    if (!page_complete()) {
        a = int(text.size());
    } else if (!new_text.empty()) {
        text = std::move(new_text);
        new_text.clear();
        nextpage();
    } else {
        close();
    }
}

void MessageBox::close() {
    World& w = world();
    release_room(w, back);
    w.remove(*this);
}

// Typing goes on a letter a picture.
void MessageBox::end_step() {
    if (showing == 1 && visible && !page_complete()) ++a;
}

Rect MessageBox::panel() const {
    const World& w = world();
    const Sprite* s = w.content().get(w.content().sprite(box_sprite));
    int left = w.view().x + panel_x - s->xorigin, top = w.view().y + panel_y - s->yorigin;
    return {left, top, left + s->width - 1, top + s->height - 1};
}

void MessageBox::draw(Canvas& canvas) const {
    const World& w = world();
    const View& v = w.view();
    draw_frozen_room(canvas, w, back);
    Real left = v.x + panel_x, top = v.y + panel_y;
    canvas.sprite(w.content().sprite(box_sprite), 0, left, top, 1, 1, 0, white, panel_alpha);
    if (showing != 1) return;
    canvas.text(globals(w).messagefont, v.x + text_x, v.y + text_y,
                std::string_view(text).substr(0, std::size_t(a)));
    if (page_complete()) {
        int bob = int(w.frame_number() / mark_bob_frames % 2);
        canvas.sprite(w.content().sprite(mark_sprite), 0, left + mark_x, top + mark_y + bob);
    }
}

// --- the pause menu -------------------------------------------------------------------

void PauseMenu::describe(Describe<PauseMenu> d) {
    Instance::describe(d);
    d.field("menu_choice", &PauseMenu::menu_choice).field("back", &PauseMenu::back);
}

void PauseMenu::create() {
    World& w = world();
    depth = modal_depth;
    back = freeze_room(*this);
    w.play(w.content().sound(pause_sound));
    menu_choice = int(Entry::resume_play);
}

void PauseMenu::destroy() { drop_picture(world(), back); }

// Left by a shortcut or a quit, the picture goes with the room.
void PauseMenu::room_end() { drop_picture(world(), back); }

void PauseMenu::step() {
    World& w = world();
    Keys& k = w.keys();
    const View& v = w.view();
    int taken = steer_menu(w, v.x + centre_x, v.y + centre_y, menu_choice);
    if (taken >= 0) {
        take(Entry(taken));
        return;
    }
    // Alt and Enter together are the fullscreen shortcut, never the pause key.
    if (k.pressed(key::pause) && !k.held(key::alt)) {
        resume();
        k.clear(key::pause);
    }
}

void PauseMenu::take(Entry entry) {
    menu_choice = int(entry);
    switch (entry) {
    case Entry::resume_play:
        resume();
        world().keys().clear(key::jump);
        break;
    case Entry::to_the_map:
        to_the_map();
        break;
    case Entry::quit_game:
        quit_game();
        break;
    }
}

void PauseMenu::resume() {
    World& w = world();
    release_room(w, back);
    w.play(w.content().sound(pause_sound));
    w.remove(*this);
}

// Back to the map with no life lost, but with what the level gave taken back: a suit
// becomes the big form and the level's big coins are not counted.
void PauseMenu::to_the_map() {
    World& w = world();
    w.activate_kind(w.kind_of<LevelManager>());
    if (LevelManager* manager = level_manager(w)) manager->on_musicstop();
    w.stop_all();
    w.play(w.content().sound(chosen_sound));
    Globals& g = globals(w);
    g.powerup = std::min(g.powerup, item::mushroom); // the forms' codes are their items'
    g.gBigCoin1 = g.gBigCoin2 = g.gBigCoin3 = 0;
    w.keys().clear(key::jump);
    return_(w);
}

// The abandoned game ends here: the title starts the next one from a new-game reset,
// as the game over does, and the level's music does not play on under it.
void PauseMenu::quit_game() {
    World& w = world();
    w.stop_all();
    w.play(w.content().sound(chosen_sound));
    init_globals(globals(w));
    w.keys().clear(key::jump);
    w.goto_room(w.content().room(title_room));
}

void PauseMenu::draw(Canvas& canvas) const {
    const World& w = world();
    const View& v = w.view();
    draw_frozen_room(canvas, w, back);
    shade_view(canvas, v, shade_alpha);
    draw_menu(canvas, w, MenuLook::pause_panel, v.x + centre_x, v.y + centre_y, pause_entries,
              menu_choice);
}

// --- the save menu --------------------------------------------------------------------

void SaveMenu::describe(Describe<SaveMenu> d) {
    Instance::describe(d);
    d.field("menu_choice", &SaveMenu::menu_choice);
}

void SaveMenu::create() {
    World& w = world();
    depth = modal_depth;
    if (MapWalkerFace* walker = map_walker(w)) walker->hold();
    for (const char* s : save_menu_sounds) w.play(w.content().sound(s));
    menu_choice = int(Entry::save_and_continue);
}

void SaveMenu::step() {
    World& w = world();
    const View& v = w.view();
    int taken = steer_menu(w, v.x + centre_x, v.y + centre_y, menu_choice);
    if (taken >= 0) take(Entry(taken));
}

void SaveMenu::take(Entry entry) {
    World& w = world();
    menu_choice = int(entry);
    if (entry == Entry::continue_unsaved) {
        w.play(w.content().sound(chosen_sound));
    } else {
        w.play(w.content().sound(saved_sound));
        if (MapWalkerFace* walker = map_walker(w)) walker->keep_map();
        save(w, globals(w).file);
        if (entry == Entry::save_and_quit) {
            // The game is over once saved: the title starts the next from a new-game
            // reset, as the pause menu's quit does.
            init_globals(globals(w));
            w.goto_room(w.content().room(title_room));
        }
    }
    if (MapWalkerFace* walker = map_walker(w)) walker->release();
    w.keys().clear(key::jump);
    w.remove(*this);
}

void SaveMenu::draw(Canvas& canvas) const {
    const World& w = world();
    const View& v = w.view();
    shade_view(canvas, v, shade_alpha);
    draw_menu(canvas, w, MenuLook::save_panel, v.x + centre_x, v.y + centre_y, save_entries,
              menu_choice);
}

void register_ui(Registry& r) {
    register_modal(r);
    register_title(r);
    register_tutorial(r);
    register_credits(r);
    r.add<MessageBox, Instance>("messagebox");
    r.add<PauseMenu, Instance>("pausemenu");
    r.add<SaveMenu, Instance>("savemenu");
    for (const char* s : {box_sprite, mark_sprite}) r.refer_sprite(s);
    for (const char* s : {tick_sound, pause_sound, chosen_sound, saved_sound}) r.refer_sound(s);
    for (const char* s : save_menu_sounds) r.refer_sound(s);
    r.refer_room(title_room);
}

} // namespace tulo
