#include "recording.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>

namespace tulo {

namespace {

struct NamedKey {
    const char* name;
    int code;
};

constexpr std::array<NamedKey, 20> named_keys{{
    {"left", key::left},   {"right", key::right},   {"up", key::up},     {"down", key::down},
    {"jump", key::jump},   {"action", key::action}, {"item", key::item}, {"pause", key::pause},
    {"menu", key::menu},   {"x", key::x},           {"z", key::z},       {"alt", key::alt},
    {"enter", key::pause}, {"f4", key::f4},         {"r", key::r},       {"v", key::v},
    {"g", key::g},         {"f", key::f},           {"1", key::one},     {"2", key::two},
}};
constexpr NamedKey key_three{"3", key::three};

constexpr std::array<NamedKey, 10> named_buttons{{
    {"pad-a", pad::a},
    {"pad-b", pad::b},
    {"pad-x", pad::x},
    {"pad-y", pad::y},
    {"pad-back", pad::back},
    {"pad-start", pad::start},
    {"pad-up", pad::up},
    {"pad-down", pad::down},
    {"pad-left", pad::left},
    {"pad-right", pad::right},
}};
constexpr const char* pad_word = "pad";

// A recording is short text; anything larger is a mistake, not a playthrough.
constexpr std::size_t max_recording = 4 << 20;
constexpr int max_step_frames = 10'000'000;

std::optional<int> whole(const std::string& word) {
    int v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return v;
}

void add_once(std::vector<int>& codes, int code) {
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
}

bool has(const std::vector<int>& codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The presses and releases of one frame: each key goes from `held` to `now`, and one
// struck turns the other way and back first. The keys held before come first, so that a
// plain change lets go before it presses.
void changes(const std::vector<int>& held, const std::vector<int>& now,
             const std::vector<int>& struck, bool pad, std::vector<KeyEvent>& events) {
    std::vector<int> codes = held;
    for (int k : now) add_once(codes, k);
    for (int k : struck) add_once(codes, k);
    for (int k : codes) {
        bool down = has(held, k);
        auto turn = [&] {
            down = !down;
            events.push_back({k, down, pad});
        };
        if (has(struck, k)) {
            turn();
            turn();
        }
        if (down != has(now, k)) turn();
    }
}

} // namespace

std::optional<int> key_named(const std::string& name) {
    for (const NamedKey& k : named_keys)
        if (name == k.name) return k.code;
    if (name == key_three.name) return key_three.code;
    return std::nullopt;
}

std::string key_name(int code) {
    for (const NamedKey& k : named_keys)
        if (k.code == code && std::string(k.name) != "enter") return k.name;
    if (code == key_three.code) return key_three.name;
    return std::to_string(code);
}

std::optional<int> button_named(const std::string& name) {
    for (const NamedKey& b : named_buttons)
        if (name == b.name) return b.code;
    return std::nullopt;
}

std::string button_name(int button) {
    for (const NamedKey& b : named_buttons)
        if (b.code == button) return b.name;
    return std::string(pad_word) + "-" + std::to_string(button);
}

int Recording::total_frames() const {
    long long n = 0;
    for (const RecordingStep& s : steps) n += s.frames;
    return int(std::min<long long>(n, 1 << 30));
}

Recording parse_recording(const std::string& text, const std::string& file) {
    if (text.size() > max_recording) throw ContentError(file, 1, "the recording is too large");
    Recording r;
    int line = 1;
    std::string piece;
    auto finish = [&](std::string part) {
        if (auto hash = part.find('#'); hash != std::string::npos) part.erase(hash);
        std::istringstream words(part);
        std::string word;
        if (!(words >> word)) return;
        RecordingStep step;
        step.line = line;
        auto frames = whole(word);
        if (!frames || *frames < 0 || *frames > max_step_frames)
            throw ContentError(file, line,
                               "a line must start with its number of frames, not \"" + word + "\"");
        step.frames = *frames;
        while (words >> word) {
            if (word[0] == '@') {
                auto comma = word.find(',');
                auto tx =
                    comma == std::string::npos ? std::nullopt : whole(word.substr(1, comma - 1));
                auto ty = comma == std::string::npos ? std::nullopt : whole(word.substr(comma + 1));
                if (!tx || !ty)
                    throw ContentError(file, line, "a touch is written @X,Y, not " + word);
                if (step.touches.size() >= std::size_t(touch_points))
                    throw ContentError(file, line, "at most four touch points at once");
                step.touches.push_back({*tx, *ty});
                continue;
            }
            bool struck = word.size() > 1 && word.back() == '!';
            std::string name = struck ? word.substr(0, word.size() - 1) : word;
            if (name == pad_word && !struck) {
                step.pad = true;
            } else if (auto button = button_named(name)) {
                step.pad = true;
                add_once(struck ? step.button_taps : step.buttons, *button);
            } else if (auto code = key_named(name)) {
                add_once(struck ? step.key_taps : step.keys, *code);
            } else {
                throw ContentError(file, line, "no key is named \"" + word + "\"");
            }
        }
        r.steps.push_back(std::move(step));
    };
    bool comment = false; // a `;` after `#` is part of the comment
    for (char c : text) {
        if (c == '\n' || (c == ';' && !comment)) {
            finish(piece);
            piece.clear();
            if (c == '\n') {
                ++line;
                comment = false;
            }
        } else if (c != '\r') {
            comment = comment || c == '#';
            piece += c;
        }
    }
    finish(piece);
    return r;
}

std::string format_recording(const Recording& r) {
    std::string out;
    for (const RecordingStep& s : r.steps) {
        out += std::to_string(s.frames);
        for (int k : s.keys) out += " " + key_name(k);
        for (int k : s.key_taps) out += " " + key_name(k) + "!";
        if (s.pad) out += std::string(" ") + pad_word;
        for (int b : s.buttons) out += " " + button_name(b);
        for (int b : s.button_taps) out += " " + button_name(b) + "!";
        for (const RecordedTouch& t : s.touches)
            out += " @" + std::to_string(t.x) + "," + std::to_string(t.y);
        out += "\n";
    }
    return out;
}

bool RecordingPlayer::done() const {
    for (std::size_t i = step_; i < recording_.steps.size(); ++i)
        if (recording_.steps[i].frames > (i == step_ ? into_step_ : 0)) return false;
    return true;
}

std::vector<KeyEvent> RecordingPlayer::next(std::vector<RecordedTouch>& touches) {
    while (step_ < recording_.steps.size() && into_step_ >= recording_.steps[step_].frames) {
        ++step_;
        into_step_ = 0;
    }
    RecordingStep now;
    now.pad = pad_;
    if (step_ < recording_.steps.size()) {
        now = recording_.steps[step_];
        ++into_step_;
    }
    touches = now.touches;
    std::vector<KeyEvent> events;
    if (now.pad && !pad_) events.push_back({pad::plugged, true, true});
    changes(held_, now.keys, now.key_taps, false, events);
    changes(buttons_held_, now.buttons, now.button_taps, true, events);
    if (!now.pad && pad_) events.push_back({pad::plugged, false, true});
    held_ = std::move(now.keys);
    buttons_held_ = std::move(now.buttons);
    pad_ = now.pad;
    return events;
}

void RecordingWriter::add_frame(const std::vector<KeyEvent>& events,
                                const std::vector<RecordedTouch>& touches) {
    // How often each key and button turned: twice or more, and it was struck.
    std::vector<std::pair<int, int>> key_turns, button_turns;
    for (const KeyEvent& e : events) {
        if (e.pad && e.code == pad::plugged) {
            pad_ = e.down;
            continue;
        }
        std::vector<int>& held = e.pad ? buttons_held_ : held_;
        if (has(held, e.code) == e.down) continue; // the game passes it by too
        if (e.down)
            held.push_back(e.code);
        else
            held.erase(std::find(held.begin(), held.end(), e.code));
        auto& turns = e.pad ? button_turns : key_turns;
        auto it = std::find_if(turns.begin(), turns.end(),
                               [&](const std::pair<int, int>& t) { return t.first == e.code; });
        if (it == turns.end())
            turns.push_back({e.code, 1});
        else
            ++it->second;
    }
    RecordingStep frame;
    frame.keys = held_;
    frame.buttons = buttons_held_;
    for (auto [code, n] : key_turns)
        if (n >= 2) frame.key_taps.push_back(code);
    for (auto [code, n] : button_turns)
        if (n >= 2) frame.button_taps.push_back(code);
    frame.pad = pad_ || !frame.buttons.empty() || !frame.button_taps.empty();
    frame.touches = touches;
    append(std::move(frame));
}

void RecordingWriter::add(const std::vector<int>& keys, const std::vector<RecordedTouch>& touches) {
    RecordingStep frame;
    frame.keys = keys;
    frame.touches = touches;
    append(std::move(frame));
}

void RecordingWriter::append(RecordingStep frame) {
    frame.frames = 1;
    std::sort(frame.keys.begin(), frame.keys.end());
    std::sort(frame.buttons.begin(), frame.buttons.end());
    std::sort(frame.key_taps.begin(), frame.key_taps.end());
    std::sort(frame.button_taps.begin(), frame.button_taps.end());
    if (!recording_.steps.empty()) {
        RecordingStep& last = recording_.steps.back();
        bool same_touches =
            last.touches.size() == frame.touches.size() &&
            std::equal(frame.touches.begin(), frame.touches.end(), last.touches.begin(),
                       [](const RecordedTouch& a, const RecordedTouch& b) {
                           return a.x == b.x && a.y == b.y;
                       });
        if (last.keys == frame.keys && same_touches && last.pad == frame.pad &&
            last.buttons == frame.buttons && last.key_taps == frame.key_taps &&
            last.button_taps == frame.button_taps) {
            ++last.frames;
            return;
        }
    }
    recording_.steps.push_back(std::move(frame));
}

} // namespace tulo
