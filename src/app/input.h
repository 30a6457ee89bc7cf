#pragma once
// The input devices: keyboard, gamepad 0, mouse and fingers. Their SDL events become the
// game's key events and touch points, handed to the game value right before a frame.

#include "window.h"

#include "runtime/keys.h"
#include "runtime/recording.h"
#include "runtime/world.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tulo {

class Input {
public:
    // Extra gamepad mappings are read from `pad_mappings` (a file that may be missing);
    // SDL itself reads those in the SDL_GAMECONTROLLERCONFIG environment variable.
    explicit Input(const std::string& pad_mappings);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Takes one event; events of other kinds are ignored.
    void handle(const SDL_Event& event, const Window& window);
    // Lets go of every key, button and touch (the window lost focus).
    void release_all();

    // The key and pad events gathered since the last frame (the pad's plugging in and
    // out among them), with the touch points set on the world.
    std::vector<KeyEvent> before_frame(World& world);

    // The touches the last frame was handed, in view pixels, for a recording.
    std::vector<RecordedTouch> frame_touches(int overlay_scale) const;

private:
    struct Touch {
        bool down = false;
        int x = 0, y = 0;                   // overlay pixels
        std::optional<SDL_FingerID> finger; // none: the mouse, or free
        bool landed = false;                // went down since the last frame
        bool lift_later = false;            // and up again: the game sees it down for one frame
    };
    // A pad button may be held by the button itself and by the stick (the d-pad).
    enum Source : std::uint8_t { from_button = 1, from_stick = 2 };

    void key(SDL_Scancode code, bool down);
    void open_pad(int device_index);
    void close_pad();
    void pad_source(int button, Source source, bool on);
    void stick(SDL_GameControllerAxis axis, int value);
    void finger(const SDL_TouchFingerEvent& e, const Window& window);
    static void land(Touch& t);
    static void lift(Touch& t);

    std::vector<KeyEvent> events_;
    std::array<bool, SDL_NUM_SCANCODES> scancode_down_{};
    std::array<std::uint8_t, key::count> key_sources_{}; // scancodes holding each key

    SDL_GameController* pad_ = nullptr;
    SDL_JoystickID pad_id_ = -1;
    std::array<std::uint8_t, pad::count> pad_sources_{};
    int stick_x_ = 0, stick_y_ = 0; // -1, 0 or 1 on each axis, past the dead zone

    std::array<Touch, touch_points> touches_{};
    bool mouse_down_ = false;
    std::array<Touch, touch_points> frame_touches_{};
};

} // namespace tulo
