#include "input.h"

#include <algorithm>
#include <filesystem>

namespace tulo {

namespace {

// The stick counts as a d-pad press past 40% of its travel, and lets go under 30%, so a
// thumb resting near the edge does not flicker.
constexpr int stick_press = 32767 * 40 / 100;
constexpr int stick_release = 32767 * 30 / 100;
// The mouse's left button is touch point 0.
constexpr int mouse_point = 0;

int game_key(SDL_Scancode code) {
    switch (code) {
    case SDL_SCANCODE_LEFT:
        return key::left;
    case SDL_SCANCODE_UP:
        return key::up;
    case SDL_SCANCODE_RIGHT:
        return key::right;
    case SDL_SCANCODE_DOWN:
        return key::down;
    case SDL_SCANCODE_LSHIFT:
        return key::jump;
    case SDL_SCANCODE_LCTRL:
        return key::action;
    case SDL_SCANCODE_SPACE:
        return key::item;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return key::pause;
    case SDL_SCANCODE_Q:
        return key::menu;
    case SDL_SCANCODE_X:
        return key::x;
    case SDL_SCANCODE_Z:
        return key::z;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return key::alt;
    case SDL_SCANCODE_F4:
        return key::f4;
    case SDL_SCANCODE_R:
        return key::r;
    case SDL_SCANCODE_V:
        return key::v;
    case SDL_SCANCODE_G:
        return key::g;
    case SDL_SCANCODE_F:
        return key::f;
    case SDL_SCANCODE_1:
        return key::one;
    case SDL_SCANCODE_2:
        return key::two;
    case SDL_SCANCODE_3:
        return key::three;
    default:
        return -1;
    }
}

int pad_button(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return pad::a;
    case SDL_CONTROLLER_BUTTON_B:
        return pad::b;
    case SDL_CONTROLLER_BUTTON_X:
        return pad::x;
    case SDL_CONTROLLER_BUTTON_Y:
        return pad::y;
    case SDL_CONTROLLER_BUTTON_BACK:
        return pad::back;
    case SDL_CONTROLLER_BUTTON_START:
        return pad::start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return pad::up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return pad::down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return pad::left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return pad::right;
    default:
        return -1;
    }
}

// -1, 0 or 1 for an axis value, given where it stood before.
int stick_state(int before, int value) {
    if (value <= -stick_press) return -1;
    if (value >= stick_press) return 1;
    if (before < 0 && value <= -stick_release) return -1;
    if (before > 0 && value >= stick_release) return 1;
    return 0;
}

} // namespace

Input::Input(const std::string& pad_mappings) {
    if (std::filesystem::exists(pad_mappings) &&
        SDL_GameControllerAddMappingsFromFile(pad_mappings.c_str()) < 0)
        SDL_Log("gamepad mappings in %s not read: %s", pad_mappings.c_str(), SDL_GetError());
    // A pad already plugged in before the mappings were added gets no event of its own.
    for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
        if (SDL_IsGameController(i)) open_pad(i);
}

Input::~Input() {
    if (pad_) SDL_GameControllerClose(pad_);
}

void Input::handle(const SDL_Event& e, const Window& window) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!e.key.repeat) key(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        if (!pad_) open_pad(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pad_ && e.cdevice.which == pad_id_) {
            close_pad();
            for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
                if (SDL_IsGameController(i)) open_pad(i);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (pad_ && e.cbutton.which == pad_id_) {
            int b = pad_button(e.cbutton.button);
            if (b >= 0) pad_source(b, from_button, e.type == SDL_CONTROLLERBUTTONDOWN);
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (pad_ && e.caxis.which == pad_id_)
            stick(SDL_GameControllerAxis(e.caxis.axis), e.caxis.value);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Fingers come as touch events; SDL's mouse copies of them are left out.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (touches_[mouse_point].finger) break;
        mouse_down_ = e.type == SDL_MOUSEBUTTONDOWN;
        mouse_down_ ? land(touches_[mouse_point]) : lift(touches_[mouse_point]);
        std::tie(touches_[mouse_point].x, touches_[mouse_point].y) =
            window.overlay_at(e.button.x, e.button.y);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || touches_[mouse_point].finger) break;
        std::tie(touches_[mouse_point].x, touches_[mouse_point].y) =
            window.overlay_at(e.motion.x, e.motion.y);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        finger(e.tfinger, window);
        break;
    default:
        break;
    }
}

void Input::key(SDL_Scancode code, bool down) {
    int game = game_key(code);
    if (game < 0 || code >= SDL_NUM_SCANCODES || scancode_down_[code] == down) return;
    scancode_down_[code] = down;
    // Two keys (both Alts, both Enters) share a code: it is held while either is.
    std::uint8_t& sources = key_sources_[std::size_t(game)];
    sources = std::uint8_t(down ? sources + 1 : sources - 1);
    if (sources == (down ? 1 : 0)) events_.push_back({game, down, false});
}

void Input::open_pad(int device_index) {
    pad_ = SDL_GameControllerOpen(device_index);
    if (!pad_) return;
    pad_id_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
    events_.push_back({pad::plugged, true, true});
}

void Input::close_pad() {
    for (int b = 0; b < pad::count; ++b) {
        pad_source(b, from_button, false);
        pad_source(b, from_stick, false);
    }
    stick_x_ = stick_y_ = 0;
    SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    pad_id_ = -1;
    events_.push_back({pad::plugged, false, true});
}

void Input::pad_source(int button, Source source, bool on) {
    std::uint8_t& sources = pad_sources_[std::size_t(button)];
    bool before = sources != 0;
    sources = std::uint8_t(on ? sources | source : sources & ~source);
    if (before != (sources != 0)) events_.push_back({button, sources != 0, true});
}

void Input::stick(SDL_GameControllerAxis axis, int value) {
    auto move = [&](int& state, int negative, int positive) {
        int now = stick_state(state, value);
        if (now == state) return;
        state = now;
        pad_source(negative, from_stick, now < 0);
        pad_source(positive, from_stick, now > 0);
    };
    // SDL's stick reads negative upward.
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) move(stick_x_, pad::left, pad::right);
    if (axis == SDL_CONTROLLER_AXIS_LEFTY) move(stick_y_, pad::up, pad::down);
}

void Input::finger(const SDL_TouchFingerEvent& e, const Window& window) {
    Touch* slot = nullptr;
    for (Touch& t : touches_)
        if (t.finger == e.fingerId) slot = &t;
    if (!slot && e.type == SDL_FINGERDOWN) {
        for (int i = 0; i < touch_points && !slot; ++i) {
            Touch& t = touches_[std::size_t(i)];
            bool mouse_holds = i == mouse_point && mouse_down_;
            if (!t.finger && !t.down && !mouse_holds) slot = &t;
        }
    }
    if (!slot) return; // a fifth finger, or one we never saw land
    std::tie(slot->x, slot->y) = window.overlay_at_fraction(e.x, e.y);
    if (e.type == SDL_FINGERUP) {
        lift(*slot);
        slot->finger.reset();
    } else {
        land(*slot);
        slot->finger = e.fingerId;
    }
}

void Input::land(Touch& t) {
    if (!t.down) t.landed = true;
    t.down = true;
    t.lift_later = false;
}

// A tap quicker than a frame would otherwise never reach the game.
void Input::lift(Touch& t) {
    if (t.landed)
        t.lift_later = true;
    else
        t.down = false;
}

void Input::release_all() {
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
        if (scancode_down_[std::size_t(code)]) key(SDL_Scancode(code), false);
    for (int b = 0; b < pad::count; ++b) {
        pad_source(b, from_button, false);
        pad_source(b, from_stick, false);
    }
    stick_x_ = stick_y_ = 0;
    for (Touch& t : touches_) {
        lift(t);
        t.finger.reset();
    }
    mouse_down_ = false;
}

std::vector<KeyEvent> Input::before_frame(World& world) {
    for (int i = 0; i < touch_points; ++i) {
        const Touch& t = touches_[std::size_t(i)];
        world.set_touch(i, t.down, t.x, t.y);
    }
    frame_touches_ = touches_;
    for (Touch& t : touches_) {
        t.landed = false;
        if (std::exchange(t.lift_later, false)) t.down = false;
    }
    return std::exchange(events_, {});
}

std::vector<RecordedTouch> Input::frame_touches(int overlay_scale) const {
    int s = std::max(1, overlay_scale);
    std::vector<RecordedTouch> held;
    for (const Touch& t : frame_touches_)
        if (t.down) held.push_back({t.x / s, t.y / s});
    return held;
}

} // namespace tulo
