#include "keys.h"

namespace tulo {

Keys::Keys() {
    for (int i = 0; i < key::count; ++i) map_[std::size_t(i)] = std::uint8_t(i);
}

void Keys::begin_frame(const std::vector<KeyEvent>& events) {
    pressed_.fill(0);
    released_.fill(0);
    cleared_.fill(0);
    pad_pressed_.fill(0);
    pad_released_.fill(0);
    for (const KeyEvent& e : events) {
        if (e.pad && e.code == pad::plugged)
            pad_connected_ = e.down;
        else if (e.pad)
            pad_event(e.code, e.down);
        else if (e.down)
            press(e.code);
        else
            release(e.code);
    }
}

void Keys::pad_event(int b, bool down) {
    if (!pad_ok(b)) return;
    std::size_t i = std::size_t(b);
    if (down && !pad_down_[i]) pad_pressed_[i] = 1;
    if (!down && pad_down_[i]) pad_released_[i] = 1;
    pad_down_[i] = down;
}

void Keys::press(int code) {
    code = mapped(code);
    if (!ok(code)) return;
    std::size_t k = std::size_t(code);
    if (!down_[k]) pressed_[k] = 1;
    down_[k] = 1;
}

void Keys::release(int code) {
    code = mapped(code);
    if (!ok(code)) return;
    std::size_t k = std::size_t(code);
    if (down_[k]) released_[k] = 1;
    down_[k] = 0;
}

void Keys::release_all() {
    for (std::size_t k = 0; k < down_.size(); ++k)
        if (down_[k]) {
            down_[k] = 0;
            released_[k] = 1;
        }
}

bool Keys::any_pressed() const {
    for (std::size_t k = 0; k < pressed_.size(); ++k)
        if (pressed_[k] && !cleared_[k]) return true;
    return false;
}

} // namespace tulo
