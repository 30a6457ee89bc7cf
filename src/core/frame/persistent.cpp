#include "persistent.h"

#include "core/entity/map_walker.h"
#include "core/state/globals.h"
#include "core/state/settings.h"
#include "runtime/canvas.h"
#include "runtime/scale.h"
#include "runtime/world.h"

#include <array>

namespace tulo {

namespace {

constexpr const char* title_room = "title";
constexpr KindName card_kind{"pelkostart"};
constexpr KindName save_menu_kind{"savemenu"};
constexpr KindName pause_menu_kind{"pausemenu"};
constexpr KindName level_manager_kind{"levelmanager"};
constexpr const char* start_sound = "coin";

struct PadKey {
    int button;
    int key;
};

// Gamepad 0's buttons and the keys they press.
constexpr std::array<PadKey, 9> gamepad_table{{
    {pad::up, key::up},
    {pad::down, key::down},
    {pad::left, key::left},
    {pad::right, key::right},
    {pad::a, key::jump},
    {pad::b, key::action},
    {pad::x, key::z},
    {pad::start, key::pause},
    {pad::back, key::item},
}};

Font sprite_font(const World& w, const char* sprite, std::string chars, bool proportional,
                 int spacing) {
    Font f;
    f.sprite = w.content().sprite(sprite);
    f.chars = std::move(chars);
    f.proportional = proportional;
    f.spacing = spacing;
    return f;
}

std::string printable_characters() {
    std::string chars;
    for (char c = '!'; c <= '~'; ++c) chars += c;
    return chars;
}

const char* on_off(int v) { return v ? "ON" : "OFF"; }

} // namespace

void Persistent::describe(Describe<Persistent> d) {
    Instance::describe(d);
    d.persistent()
        .field("mode", &Persistent::mode)
        .field("done", &Persistent::done)
        .field("back", &Persistent::back)
        .field("message", &Persistent::message)
        .field("showfps", &Persistent::showfps)
        .field("fullscreen", &Persistent::fullscreen)
        .field("filter", &Persistent::filter)
        .field("vsync", &Persistent::vsync)
        .field("gamepad", &Persistent::gamepad)
        .field("padseen", &Persistent::padseen)
        .field("lad", &Persistent::lad)
        .field("fading", &Persistent::fading);
    d.timer<&Persistent::on_fadeturn>(fadeturn, "fadeturn");
    d.timer<&Persistent::on_freezeroom>(freezeroom, "freezeroom");
    d.timer<&Persistent::on_centrewindow>(centrewindow, "centrewindow");
    d.timer<&Persistent::on_clearmessage>(clearmessage, "clearmessage");
    d.timer<&Persistent::on_gototitle>(gototitle, "gototitle");
    d.timer<&Persistent::on_startdisplay>(startdisplay, "startdisplay");
}

void Persistent::create() {
    World& w = world();
    Globals& g = globals(w);
    depth = front_depth;
    init_globals(g);
    g.carrieditem = noinstance_id;
    g.carriedsprite = noinstance_id;
    g.shallihold = 0;
    g.levelmusic = 20;
    g.worldmap.clear();
    g.cardgame.clear();
    std::string printable = printable_characters();
    g.messagefont = sprite_font(w, "messagefont", printable, false, 0);
    g.font = sprite_font(w, "menufont", printable, true, -1);
    g.wdigits = sprite_font(w, "wdigits", "0123456789", false, 0);
    g.gdigits = sprite_font(w, "gdigits", "0123456789", false, 0);
    g.mapBattle = 0;
    g.d_Left = 1;
    g.d_Right = 2;
    g.d_Up = 3;
    g.d_Down = 4;
    w.keys().map(key::x, key::jump);
    w.keys().map(key::z, key::action);
    gamepad = w.keys().pad_connected() ? 1 : 0;
    padseen = gamepad;
    w.set_auto_draw_view(false); // this kind draws the game picture itself
    apply_trial_sets(g);
}

void Persistent::game_start() {
    World& w = world();
    DisplaySettings s = read_settings(w.read_file(settings_file));
    if (globals(w).direct_start) {
        // A room tried by itself: live at once, no start-up, the settings kept as they are.
        fullscreen = s.fullscreen;
        filter = s.filter;
        vsync = s.vsync;
        done = 1;
        return;
    }
    fullscreen = 1; // the game always starts fullscreen and unfiltered
    filter = 0;
    vsync = s.vsync;
    arm(startdisplay, 1);
    w.play(w.content().sound(start_sound));
    arm(gototitle, title_wait);
}

void Persistent::game_end() {
    world().write_file(settings_file, write_settings({fullscreen, filter, vsync}));
}

void Persistent::room_end() {
    mode = 1;
    take_snapshot();
    arm(freezeroom, 1);
}

void Persistent::room_start() {
    if (mode == 1) transition();
}

void Persistent::transition() {
    if (mode == 0) {
        take_snapshot();
        world().deactivate_all_but(this);
    }
    done = 0;
    mode = 1;
    arm(fadeturn, fade_frames);
}

void Persistent::applydisplay() {
    World& w = world();
    int s = overlay_scale();
    w.post("vsync", vsync ? "1" : "0");
    w.post("overlay_scale", std::to_string(s));
    w.post("window_size", std::to_string(w.view().w * s) + " " + std::to_string(w.view().h * s));
    arm(centrewindow, 1);
}

int Persistent::overlay_scale() const { return filter == 2 ? 4 : 2; }

void Persistent::take_snapshot() {
    drop_snapshot();
    back = world().snapshot();
}

void Persistent::drop_snapshot() {
    if (back >= 0) world().free_snapshot(back);
    back = -1;
}

void Persistent::on_fadeturn() {
    mode = 0;
    // A level-start card holds the room until it ends and starts the fade-in itself.
    World& w = world();
    if (w.count(w.kind(card_kind)) == 0) {
        done = 0;
        w.activate_all();
    }
    drop_snapshot();
}

// Everything but this and the level-start card, which goes on counting its frames.
void Persistent::on_freezeroom() {
    World& w = world();
    w.deactivate_all_but(this, w.kind(card_kind));
    w.activate_kind(w.kind(card_kind));
}

void Persistent::on_centrewindow() { world().post("centre_window"); }

void Persistent::on_clearmessage() { message.clear(); }

void Persistent::on_gototitle() { world().goto_room(world().content().room(title_room)); }

void Persistent::on_startdisplay() {
    world().post("fullscreen", fullscreen ? "1" : "0");
    applydisplay();
}

void Persistent::step() {
    take_up_new_pad();
    map_gamepad();
    alt_shortcuts();
    menu_key();
}

// A pad plugged in during the run drives the game at once, as one there at the start
// does; Alt+G still turns it off until the next one is plugged in.
void Persistent::take_up_new_pad() {
    int connected = world().keys().pad_connected() ? 1 : 0;
    if (connected && !padseen) gamepad = 1;
    padseen = connected;
}

// A button can go down and up again between two frames: its key is then pressed for
// this frame and let go, as a key tapped that quickly is. One let go and pressed again
// stays down, its key let go first so that the press is a new one.
void Persistent::map_gamepad() {
    if (gamepad != 1) return;
    Keys& k = world().keys();
    for (const PadKey& row : gamepad_table) {
        bool down = k.pad_held(row.button);
        bool released = k.pad_released(row.button);
        if (released && down) k.release(row.key);
        if (k.pad_pressed(row.button)) k.press(row.key);
        if (released && !down) k.release(row.key);
    }
}

// On the world map the menu key opens the save menu, but only while the walker stands
// ready: in the middle of a step, an event or a walk-back the menu would free him from
// what he owes (a won level not yet marked, a walk-back not yet home). In a level it
// opens the pause menu, while the level runs (not under a fade, the start card or a
// message).
void Persistent::menu_key() {
    World& w = world();
    if (!w.keys().pressed(key::menu)) return;
    KindId menu = w.kind(save_menu_kind);
    if (w.count(menu) == 0 && save_menu_may_open(w)) w.make(menu, 0, 0);
    KindId pause = w.kind(pause_menu_kind);
    if (w.count(w.kind(level_manager_kind)) > 0 && w.count(pause) == 0) w.make(pause, 0, 0);
}

// While Alt is held, the first listed key pressed this frame acts; its press is
// used up, so that Alt+Enter never opens a menu.
void Persistent::alt_shortcuts() {
    World& w = world();
    Keys& k = w.keys();
    if (!k.held(key::alt)) return;
    auto pressed = [&](int code) {
        if (!k.pressed(code)) return false;
        k.clear(code);
        return true;
    };
    if (pressed(key::f4)) {
        w.end_game();
    } else if (pressed(key::r)) {
        w.stop_all();
        init_globals(globals(w));
        w.goto_room(w.content().room(title_room));
    } else if (pressed(key::pause)) {
        fullscreen = !fullscreen;
        w.post("fullscreen", fullscreen ? "1" : "0");
        applydisplay();
        message = std::string("FULLSCREEN ") + on_off(fullscreen);
    } else if (pressed(key::v)) {
        vsync = !vsync;
        applydisplay();
        message = std::string("VSYNC ") + on_off(vsync);
    } else if (pressed(key::g)) {
        gamepad = !gamepad;
        applydisplay();
        message = std::string("GAMEPAD ") + on_off(gamepad);
    } else if (pressed(key::f)) {
        showfps = !showfps;
    } else if (pressed(key::one)) {
        filter = 0;
        applydisplay();
        message = "NO FILTERING";
    } else if (pressed(key::two)) {
        filter = 1;
        applydisplay();
        message = "HQ2X FILTERING";
    } else if (pressed(key::three)) {
        filter = 2;
        applydisplay();
        message = "HQ4X FILTERING";
    } else {
        return;
    }
    arm(clearmessage, message_frames);
}

// A fade advances once a picture, at the end of the frame's work; the picture that
// takes it to 1 is the last one it darkens.
void Persistent::end_step() {
    fading = done < 1 ? 1 : 0;
    if (fading) done += fade_step;
}

void Persistent::draw(Canvas& canvas) const {
    const World& w = world();
    const View& v = w.view();
    if (const Image* snapshot = w.snapshot_image(back)) {
        canvas.state.opaque = true;
        canvas.image(*snapshot, v.x, v.y);
        canvas.state.opaque = false;
    }
    const Globals& g = globals(w);
    if (!message.empty()) canvas.text(g.font, v.x, v.y, message);
    if (showfps) {
        auto [steps, unthrottled] = w.rates();
        canvas.state.halign = HAlign::right;
        canvas.text(g.font, v.x + v.w - fps_margin, v.y + fps_line,
                    "FPS: " + std::to_string(steps) + " MAX FPS: " + std::to_string(unthrottled));
        canvas.state.halign = HAlign::left;
    }
}

void Persistent::draw_overlay(Canvas& canvas) const {
    Picture* picture = world().picture();
    if (picture && !picture->view.empty()) {
        const Image& view = picture->view;
        int target_w = canvas.target().w;
        canvas.state.opaque = true;
        if (filter == 1 || filter == 2) {
            // The picture keeps the filter's workers and output from frame to frame.
            Image& big = picture->filtered;
            if (filter == 1)
                picture->scaler.hq2x(view, big);
            else
                picture->scaler.hq4x(view, big);
            canvas.image(big, 0, 0, Real(target_w) / big.w, Real(target_w) / big.w);
        } else {
            canvas.image(view, 0, 0, Real(target_w) / view.w, Real(target_w) / view.w);
        }
        canvas.state.opaque = false;
    }
    if (fading) {
        canvas.state.colour = black;
        canvas.state.alpha = mode == 1 ? min(done, 1) : max(1 - done, 0);
        canvas.rect(0, 0, cover, cover);
        canvas.state.alpha = 1;
        canvas.state.colour = white;
    }
}

void register_frame(Registry& r) {
    r.add<Persistent, Instance>("persistent");
    r.refer_sound(start_sound);
    r.refer_room(title_room);
    r.refer(card_kind);
    r.refer(save_menu_kind);
    r.refer(pause_menu_kind);
    r.refer(level_manager_kind);
    for (const char* font : {"messagefont", "menufont", "wdigits", "gdigits"}) r.refer_sprite(font);
}

} // namespace tulo
