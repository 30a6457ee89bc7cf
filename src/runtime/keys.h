#pragma once
// Key state, indexed by the game's key codes. Every source (keyboard, gamepad, touch,
// a recording) ends as presses and releases fed in before a frame.

#include "sprite.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tulo {

namespace key {
constexpr int pause = 13; // Enter
constexpr int jump = 16;
constexpr int action = 17;
constexpr int alt = 18;
constexpr int item = 32;
constexpr int left = 37;
constexpr int up = 38;
constexpr int right = 39;
constexpr int down = 40;
constexpr int one = 49;
constexpr int two = 50;
constexpr int three = 51;
constexpr int f = 70;
constexpr int g = 71;
constexpr int menu = 81; // Q
constexpr int r = 82;
constexpr int v = 86;
constexpr int x = 88;
constexpr int z = 90;
constexpr int f4 = 115;
constexpr int count = 256;
} // namespace key

// A gamepad's buttons, by position rather than by label.
namespace pad {
constexpr int a = 0; // the bottom face button
constexpr int b = 1; // the right face button
constexpr int x = 2; // the left face button
constexpr int y = 3; // the top face button
constexpr int back = 4;
constexpr int start = 6;
constexpr int up = 11;
constexpr int down = 12;
constexpr int left = 13;
constexpr int right = 14;
constexpr int count = 21;
// Not a button: an event with this code plugs gamepad 0 in (down) or takes it out (up).
constexpr int plugged = count;
} // namespace pad

struct KeyEvent {
    int code = 0;
    bool down = false;
    bool pad = false; // a button of gamepad 0 (or its plug) rather than a key
};

constexpr int touch_points = 4;

struct TouchPoint {
    bool down = false, pressed = false, released = false;
    int x = 0, y = 0; // overlay pixels
};

// A rectangle of the overlay bound to a key, held down while a point lies inside it
// and its owner is active.
struct VirtualKey {
    Rect area;
    int code = 0;
    std::int64_t owner = -4;
    bool holding = false;
};

class Keys {
public:
    Keys();

    // Applies a frame's device events: presses and releases through the key map.
    void begin_frame(const std::vector<KeyEvent>& events);

    bool held(int code) const { return ok(code) && down_[std::size_t(code)] && !cleared(code); }
    bool pressed(int code) const {
        return ok(code) && pressed_[std::size_t(code)] && !cleared(code);
    }
    bool released(int code) const {
        return ok(code) && released_[std::size_t(code)] && !cleared(code);
    }
    bool any_pressed() const;

    // Acts at once for every later read in the frame; goes through the key map too.
    void press(int code);
    void release(int code);
    // The key reads neither pressed, held nor released for the rest of the frame.
    void clear(int code) {
        if (ok(code)) cleared_[std::size_t(code)] = 1;
    }
    // Releases every key (focus lost).
    void release_all();
    // Presses of `from` act on `to` (keyboard X onto the jump key, Z onto action).
    void map(int from, int to) {
        if (ok(from) && ok(to)) map_[std::size_t(from)] = std::uint8_t(to);
    }
    int mapped(int code) const { return ok(code) ? map_[std::size_t(code)] : code; }

    // Gamepad 0, which the game itself turns into keys.
    bool pad_connected() const { return pad_connected_; }
    void set_pad_connected(bool on) { pad_connected_ = on; }
    bool pad_held(int b) const { return pad_ok(b) && pad_down_[std::size_t(b)]; }
    bool pad_pressed(int b) const { return pad_ok(b) && pad_pressed_[std::size_t(b)]; }
    bool pad_released(int b) const { return pad_ok(b) && pad_released_[std::size_t(b)]; }

private:
    static bool ok(int code) { return code >= 0 && code < key::count; }
    static bool pad_ok(int b) { return b >= 0 && b < pad::count; }
    void pad_event(int b, bool down);
    std::array<std::uint8_t, pad::count> pad_down_{}, pad_pressed_{}, pad_released_{};
    bool pad_connected_ = false;
    bool cleared(int code) const { return cleared_[std::size_t(code)] != 0; }
    std::array<std::uint8_t, key::count> down_{}, pressed_{}, released_{}, cleared_{};
    std::array<std::uint8_t, key::count> map_{};
};

} // namespace tulo
