#pragma once
// Recordings: what a player pressed, as lines of `FRAMES [KEY...] [@X,Y...]` (hold
// exactly these keys, and touch these points of the view, for so many frames).
// `;` also ends a line and `#` starts a comment: "30; 50 right action; 20 right jump".
// Gamepad 0 is written the way the game reads it, before it turns the buttons into
// keys: `pad` while it is plugged in, and `pad-a`, `pad-start`, `pad-left`, ... for its
// buttons held (a button implies the pad): "60 pad; 20 pad pad-right pad-a".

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
    bool done() const { return step_ >= recording_.steps.size(); }
    // The events for the next frame (presses and releases against the last frame, the
    // pad's among them), and the touch points to hold, in view pixels.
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
    // A frame by the device events it was handed: what they leave held, and what they
    // pressed and let go within the frame, which a recording can only hold for it.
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
