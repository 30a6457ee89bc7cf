// The requests the app carries out, by `what` (with its `value`):
//
//   fullscreen      "1" or "0": the desktop's own fullscreen (never a mode switch), or a
//                   window; ignored while the game runs --windowed
//   vsync           "1" or "0": presenting waits for the display, or not
//   window_size     "W H": the window's size, in the window system's units
//   centre_window   (no value) the window moves to the middle of its display
//   overlay_scale   "2" or "4": the overlay's size against the view, from the next frame
//   open_link       a URL, opened in the player's browser
//
// Anything else belongs to the game's own service layers and is left alone here:
//
//   screen_view     a screen's name for analytics: a level room's, the start-up's, the
//                   map's (no analytics client here: the trace shows them)
//   achievement     "ID 100": already kept by the game in its own record in the save
//                   folder, which the game shows; the entry is there for the trace

#include "outbox.h"

#include <SDL.h>

#include <sstream>

namespace tulo {

namespace {

bool on(const std::string& value) { return value == "1"; }

} // namespace

void carry_out(std::vector<OutboxEntry>& outbox, OutboxContext& context) {
    for (const OutboxEntry& e : outbox) {
        if (e.what == "fullscreen") {
            if (!context.windowed) context.window.set_fullscreen(on(e.value));
        } else if (e.what == "vsync") {
            context.window.set_vsync(on(e.value));
        } else if (e.what == "window_size") {
            std::istringstream in(e.value);
            int w = 0, h = 0;
            if (in >> w >> h) context.window.set_size(w, h);
        } else if (e.what == "centre_window") {
            context.window.centre();
        } else if (e.what == "overlay_scale") {
            if (e.value == "2" || e.value == "4") context.picture.overlay_scale = e.value[0] - '0';
        } else if (e.what == "open_link") {
            if (!e.value.empty()) SDL_OpenURL(e.value.c_str());
        }
    }
    outbox.clear();
}

} // namespace tulo
