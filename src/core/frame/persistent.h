#pragma once
// The frame controller: one instance for the whole run, first in every room. It starts
// the game, keeps the display settings, draws the game picture through its filter,
// fades to black and back at every room change (and on request inside a room), turns
// the gamepad into keys, opens the save menu (on the map) or the pause menu (in a level)
// on the menu key and answers the Alt shortcuts.

#include "runtime/instance.h"

#include <string>

namespace tulo {

class Persistent : public Instance {
public:
    enum Timers {
        fadeturn = 0,
        freezeroom = 1,
        centrewindow = 2,
        clearmessage = 3,
        gototitle = 4,
        startdisplay = 5,
    };
    static constexpr int fade_frames = 30;
    static constexpr Real fade_step = Real(1.0 / fade_frames);
    static constexpr int message_frames = 60;
    static constexpr int title_wait = 200;
    static constexpr int fps_margin = 2, fps_line = 206; // the frame counter's place in the view
    static constexpr Real cover = 5000;                  // the fade rectangle covers everything
    // In front of everything: the fade's picture covers the room, and the shortcut
    // messages stay readable over the HUD and the menus.
    static constexpr int front_depth = -100000;

    int mode = 0;  // 1 while fading out (and while waiting black)
    Real done = 0; // fade progress; at 1 or above no fade is drawn
    int back = -1; // the snapshot of the view taken when a fade starts
    std::string message;
    int showfps = 0;
    int fullscreen = 0;
    int filter = 0; // 0 none, 1 hq2x, 2 hq4x
    int vsync = 0;
    int gamepad = 0; // 1: gamepad 0's buttons are turned into keys
    int padseen = 0; // 1 while gamepad 0 is connected, as of the last frame
    int lad = -1;    // the on-screen stick's angle, -1 when idle
    int fading = 0;  // 1 when this frame's picture shows the fade (done was below 1)

    static void describe(Describe<Persistent> d);

    void create() override;
    void game_start() override;
    void game_end() override;
    void room_start() override;
    void room_end() override;
    void step() override;
    void end_step() override;
    void draw(Canvas& canvas) const override;
    void draw_overlay(Canvas& canvas) const override;

    // Fades the picture out and back in inside the current room.
    virtual void transition();
    // Applies the filter and vertical sync to the window and the overlay.
    virtual void applydisplay();

    // The timers' handlers, which other kinds may also call.
    void on_fadeturn();
    void on_freezeroom();
    void on_centrewindow();
    void on_clearmessage();
    void on_gototitle();
    void on_startdisplay();

private:
    void take_up_new_pad();
    void map_gamepad();
    void alt_shortcuts();
    void menu_key();
    void take_snapshot();
    void drop_snapshot();
    int overlay_scale() const;
};

void register_frame(Registry& registry);

} // namespace tulo
