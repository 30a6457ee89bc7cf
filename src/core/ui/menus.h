#pragma once
// The screens that stop play: the message box that types a text page by page over the
// frozen room, the pause menu of a level, and the save menu over the world map.

#include "runtime/instance.h"

#include <string>

namespace tulo {

// A text in a wooden frame over the frozen room, typed a letter a picture with a tick,
// page by page. The jump key (or a tap on the box) completes a page, turns to the next
// and, after the last, closes the box and gives the room back. Made at (0, 0) by whoever
// has something to say, who sets `varmsg` at once.
class MessageBox : public Instance {
public:
    enum Timers { layout = 0, typing = 1 };
    // --- where it stands, from the view's corner ---
    static constexpr int panel_x = 80, panel_y = 27;
    static constexpr int text_x = 86, text_y = 31;
    static constexpr Real panel_alpha = 0.7;
    // --- the page ---
    static constexpr int page_width = 210, page_height = 70;
    static constexpr int layout_frames = 1; // the maker sets the text meanwhile
    static constexpr int tick_frames = 7;   // between two typing ticks
    // --- the "more" mark at the lower right of a finished page, bobbing ---
    static constexpr int mark_x = 214, mark_y = 72; // from the panel's corner
    static constexpr int mark_bob_frames = 16;

    std::string varmsg = "No message set!";
    std::string text;     // the page, wrapped ("#" breaks a line)
    std::string new_text; // what follows this page; empty on the last
    int a = 0;            // characters of the page shown so far
    int showing = 0;      // 1 once the text is laid out
    int back = -1;        // the picture of the frozen room

    static void describe(Describe<MessageBox> d);

    void create() override;
    void destroy() override;
    void room_end() override;
    void step() override;
    void end_step() override;
    void draw(Canvas& canvas) const override;

    // Cuts `text` after the last line that fits the box; the rest waits in `new_text`.
    virtual void nextpage();

    void on_layout();
    void on_typing();

private:
    bool page_complete() const { return a >= int(text.size()); }
    Rect panel() const; // the box, in room pixels
    void close();
};

// The level's pause menu over the frozen room: go on playing, go back to the world map
// with what the level gave lost, or quit to the title. Made at (0, 0) by the level
// manager on the pause key.
class PauseMenu : public Instance {
public:
    enum class Entry { resume_play = 0, to_the_map = 1, quit_game = 2 };
    static constexpr int centre_x = 192, centre_y = 108; // from the view's corner
    static constexpr Real shade_alpha = 0.7;             // the black laid over the room

    int menu_choice = 0;
    int back = -1; // the picture of the frozen room

    static void describe(Describe<PauseMenu> d);

    void create() override;
    void destroy() override;
    void room_end() override;
    void step() override;
    void draw(Canvas& canvas) const override;

    // Closes the menu and gives the room back.
    virtual void resume();

private:
    void take(Entry entry);
    void to_the_map();
    void quit_game();
};

// The world map's save menu: save and go on, save and quit to the title, or go on
// without saving. The map is not frozen under it (its water glitters on), but the
// walker is held until the menu closes. Made at (0, 0) by the walker when he comes back
// to a save spot from a finished level, and by the frame controller on the menu key
// while the walker stands ready.
class SaveMenu : public Instance {
public:
    enum class Entry { save_and_continue = 0, save_and_quit = 1, continue_unsaved = 2 };
    static constexpr int centre_x = 192, centre_y = 108; // from the view's corner
    static constexpr Real shade_alpha = 0.7;

    int menu_choice = 0;

    static void describe(Describe<SaveMenu> d);

    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;

private:
    void take(Entry entry);
};

void register_ui(Registry& registry);

} // namespace tulo
