#include "modal.h"

#include "core/frame/persistent.h"
#include "core/state/globals.h"
#include "runtime/canvas.h"
#include "runtime/world.h"

#include <cctype>
#include <string>

namespace tulo {

namespace {

constexpr const char* move_sound = "move";
constexpr const char* panel_sprite = "pause";
constexpr const char* pointer_sprite = "menupointer";
constexpr Pixel chosen_tint = from_rgb(0xfbc53a);
constexpr int entry_band_above = 3; // an entry's band for a pointer starts this far above its text

std::string in_case(std::string_view text, bool lower) {
    std::string out(text);
    for (char& c : out)
        c = char(lower ? std::tolower(static_cast<unsigned char>(c))
                       : std::toupper(static_cast<unsigned char>(c)));
    return out;
}

Real entry_top(Real cy, int i) { return cy + MenuLook::first_top + MenuLook::entry_step * i; }

// The entry whose band holds a point of the room; -1 outside them all.
int entry_at(Real cx, Real cy, Real px, Real py) {
    if (px < cx - MenuLook::reach || px > cx + MenuLook::reach) return -1;
    for (int i = 0; i < MenuLook::entries; ++i) {
        Real top = entry_top(cy, i) - entry_band_above;
        if (py >= top && py < top + MenuLook::entry_step) return i;
    }
    return -1;
}

} // namespace

int freeze_room(Instance& screen) {
    World& w = screen.world();
    int picture = w.snapshot();
    w.deactivate_all_but(&screen);
    w.activate_kind(w.kind_of<Persistent>());
    return picture;
}

void release_room(World& world, int& picture) {
    world.activate_all();
    drop_picture(world, picture);
}

void drop_picture(World& world, int& picture) {
    if (picture >= 0) world.free_snapshot(picture);
    picture = -1;
}

void draw_frozen_room(Canvas& canvas, const World& world, int picture) {
    const Image* image = world.snapshot_image(picture);
    if (!image) return;
    canvas.state.opaque = true;
    canvas.image(*image, world.view().x, world.view().y);
    canvas.state.opaque = false;
}

void draw_menu(Canvas& canvas, const World& world, int panel, Real cx, Real cy,
               const MenuEntries& entries, int choice) {
    const Content& c = world.content();
    const Font& font = globals(world).font;
    canvas.sprite(c.sprite(panel_sprite), panel, cx, cy, 1, 1, 0, white, MenuLook::alpha);
    canvas.state.halign = HAlign::centre;
    canvas.state.alpha = MenuLook::alpha;
    for (int i = 0; i < MenuLook::entries; ++i) {
        bool chosen = i == choice;
        std::string text = in_case(entries[std::size_t(i)], chosen);
        canvas.state.colour = chosen ? chosen_tint : white;
        canvas.text(font, cx, entry_top(cy, i), text);
        if (!chosen) continue;
        // The pointers stand either side of the text, facing it, at full strength.
        Real half = text_width(c.sprites, font, text) / 2 + MenuLook::pointer_gap;
        SpriteId pointer = c.sprite(pointer_sprite);
        canvas.state.alpha = 1;
        canvas.sprite(pointer, 0, cx - half, entry_top(cy, i));
        canvas.sprite(pointer, 0, cx + half, entry_top(cy, i), -1);
        canvas.state.alpha = MenuLook::alpha;
    }
    canvas.state.colour = white;
    canvas.state.alpha = 1;
    canvas.state.halign = HAlign::left;
}

int steer_menu(World& w, Real cx, Real cy, int& choice) {
    Keys& k = w.keys();
    int was = choice;
    if (k.pressed(key::down) && choice < MenuLook::entries - 1) ++choice;
    if (k.pressed(key::up) && choice > 0) --choice;
    int taken = -1;
    for (int p = 0; p < touch_points; ++p) {
        const TouchPoint& t = w.touches()[std::size_t(p)];
        if (!t.down && !t.released) continue;
        auto [px, py] = w.touch_in_room(p);
        int under = entry_at(cx, cy, px, py);
        if (under < 0) continue;
        choice = under;
        if (t.released) taken = under;
    }
    if (choice != was) w.play(w.content().sound(move_sound));
    if (taken < 0 && k.pressed(key::jump)) taken = choice;
    return taken;
}

void register_modal(Registry& r) {
    r.refer_sound(move_sound);
    r.refer_sprite(panel_sprite);
    r.refer_sprite(pointer_sprite);
}

} // namespace tulo
