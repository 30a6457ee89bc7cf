#pragma once
// Recordings: what a player pressed, as lines of `FRAMES [KEY...] [@X,Y...]` (hold
// exactly these keys, and touch these points of the view, for so many frames).
// `;` also ends a line and `#` starts a comment: "30; 50 right action; 20 right jump".
// Gamepad 0 is written the way the game reads it, before it turns the buttons into
// keys: `pad` while it is plugged in, and `pad-a`, `pad-start`, `pad-left`, ... for its
// buttons held (a button implies the pad): "60 pad; 20 pad pad-right pad-a".
// A key or button written with a `!` was struck within each of the step's frames, in
// the gap before it: `jump!` alone is a tap (pressed and let go), `jump! jump` a key let
// go and pressed again, so held with a fresh press: "1 pad pad-a!; 1 right right!".

#include "error.h"
#include "keys.h"

#include <optional>
#include <string>
#include <vector>

namespace tulo {

struct RecordedTouch {
    int x = 0, y = 0; // view pixels
};

struct RecordingStep {
    int frames = 0;
    std::vector<int> keys; // game key codes, raw x and z included
    std::vector<RecordedTouch> touches;
    int line = 0;
    bool pad = false;         // gamepad 0 is plugged in
    std::vector<int> buttons; // and these of its buttons are held
    // Struck within each frame: these went the other way and back (or back again).
    std::vector<int> key_taps, button_taps;
};

struct Recording {
    std::vector<RecordingStep> steps;
    int total_frames() const;
};

// Reads a recording; `file` names it in messages. Throws ContentError.
Recording parse_recording(const std::string& text, const std::string& file);
std::string format_recording(const Recording& r);
// The key code for a recording's key name ("jump", "x", "f4"), if any.
std::optional<int> key_named(const std::string& name);
std::string key_name(int code);
// The same for gamepad buttons ("pad-a", "pad-start").
std::optional<int> button_named(const std::string& name);
std::string button_name(int button);

// Plays a recording frame by frame as device input.
class RecordingPlayer {
public:
    explicit RecordingPlayer(Recording r) : recording_(std::move(r)) {}
    // Every frame of the recording has been played.
    bool done() const;
    // The events for the next frame (presses and releases against the last frame, the
    // pad's among them), and the touch points to hold, in view pixels. Past the end
    // nothing is held or touched, and the pad stays as the last frame left it.
    std::vector<KeyEvent> next(std::vector<RecordedTouch>& touches);

private:
    Recording recording_;
    std::size_t step_ = 0;
    int into_step_ = 0;
    std::vector<int> held_, buttons_held_;
    bool pad_ = false;
};

// Builds a recording frame by frame.
class RecordingWriter {
public:
    // A frame by the device events it was handed: what they leave held, whether the pad
    // is plugged in, and what they struck within the frame.
    void add_frame(const std::vector<KeyEvent>& events, const std::vector<RecordedTouch>& touches);
    // A frame by the keys held in it.
    void add(const std::vector<int>& keys, const std::vector<RecordedTouch>& touches);
    const Recording& recording() const { return recording_; }

private:
    void append(RecordingStep frame);
    Recording recording_;
    std::vector<int> held_, buttons_held_; // after the frames added by their events
    bool pad_ = false;
};

} // namespace tulo
