// Scores: the line format of content/sounds and content/music (see docs/sounds.md),
// read into sections of notes, then rendered once by a small synthesiser.

#include "sound.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>

namespace tulo {
namespace {

// Time inside a score is counted in ticks, so that bar checks and section lengths are
// exact: every allowed note length is a whole number of them.
constexpr std::int64_t ticks_per_whole = 1920;
constexpr std::int64_t beats_per_whole = 4;
constexpr std::int64_t ticks_per_beat = ticks_per_whole / beats_per_whole;
constexpr int longest_length = 64; // the shortest note is a 1/64

constexpr double max_seconds = 600;                   // longer scores are surely a mistake
constexpr std::uintmax_t max_score_bytes = 64 * 1024; // a long tune is a few KiB
constexpr int max_channels = 16;
constexpr double min_tempo = 20, max_tempo = 1000;
constexpr int min_bar = 1, max_bar = 16;
constexpr int max_repeat = 99;
constexpr int default_octave = 4;
constexpr int min_octave = 0;
constexpr int semitones_per_octave = 12;
constexpr double seconds_per_minute = 60;
constexpr double default_tempo = 120;
constexpr int default_bar = 4;
constexpr int middle_c = 60;
constexpr int max_volume_percent = 100;
constexpr int min_table = 4, max_table = 64;

// Envelope and filter limits, in seconds and hertz.
constexpr double max_envelope_time = 10;
constexpr double max_release = 4;
constexpr double min_ramp = 0.002; // attack and release never shorter: no clicks
constexpr double cut_fade = 0.003; // a note stopped by the next one in its channel
constexpr double max_vibrato = 12; // semitones
constexpr double max_rate = 50;    // vibrato, hertz
constexpr double max_slide = 96;   // semitones
constexpr double min_duty = 0.05, max_duty = 0.95;
constexpr double default_cutoff = 10000, min_cutoff = 100, max_cutoff = 20000;
constexpr double highest_pitch = 20000;   // slides stop here, below half the sample rate
constexpr double noise_clock_per_hz = 16; // noise register steps per cycle of the note
constexpr double default_rate = 5.5;
constexpr double default_release = 0.03;
constexpr int a4_midi = 69;
constexpr double a4_hz = 440;

// Loudness. Effects are matched on their loudest moment, tunes on their average, and
// tunes sit under the effects; no sound peaks above its cap.
constexpr double effect_window = 0.03; // seconds
constexpr double effect_rms = 0.26, effect_peak = 0.75;
constexpr double tune_rms = 0.13, tune_peak = 0.6;

enum class Wave { pulse, triangle, noise, table };

struct Instrument {
    std::string name;
    int line = 0;
    Wave wave = Wave::pulse;
    double duty = 0.5;
    bool short_noise = false;
    std::vector<float> table;
    double attack = 0, decay = 0, sustain = 1, release = default_release;
    double volume = 1;
    double vibrato = 0, rate = default_rate, delay = 0;
    double slide = 0, slide_time = 0; // slide_time 0: over the held note
    double gate = 1;
    double cutoff = default_cutoff;
    int note = middle_c; // the pitch of a drum hit
};

struct Note {
    std::int64_t at = 0, ticks = 0; // within its section
    int midi = 0;
    int glide_to = -1;
    int instrument = 0;
    double volume = 1;
    bool rest = false;
    bool tie = false; // joins the next note of the same pitch
    bool hit = false; // written as a drum hit
    int line = 0;
};

struct ChannelDecl {
    std::string name;
    int instrument = -1;
    double volume = 1;
    int line = 0;
};

// One channel's part in one section, and the cursor that writes it.
struct Part {
    std::vector<Note> notes;
    std::int64_t now = 0;
    std::int64_t length = ticks_per_beat;
    int octave = default_octave;
    int instrument = -1;
    double volume = 1;
    int first_line = 0;
    struct Open {
        std::size_t from;
        std::int64_t at;
        int line;
    };
    std::vector<Open> repeats;
};

struct Section {
    std::string name;
    int line = 0;
    double tempo = 0;
    int bar = default_bar;
    std::map<int, Part> parts; // by channel index
    bool started = false;      // a channel line has been read
};

} // namespace

struct SoundScore {
    double tempo = default_tempo;
    int bar = default_bar;
    double volume = 1;
    std::vector<Instrument> instruments;
    std::vector<ChannelDecl> channels;
    std::vector<Section> sections;
    std::vector<int> song;
    int song_line = 0;
    int loop_at = -1; // index into song where the loop starts
};

namespace {

std::string show(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    SoundScore read(std::istream& in) {
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            line_ = ++number;
            statement(words(text));
        }
        line_ = std::max(1, number);
        finish();
        return std::move(score_);
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw ContentError(file_, line_, what);
    }
    [[noreturn]] void fail_at(int line, const std::string& what) const {
        throw ContentError(file_, line, what);
    }

private:
    std::string file_;
    int line_ = 0;
    SoundScore score_;
    int last_instrument_ = -1; // for settings continued on the next lines
    bool song_seen_ = false;

    static std::vector<std::string> words(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream s(text);
        std::string w;
        while (s >> w) {
            if (w[0] == '#') break; // '#' inside a word is a sharp
            out.push_back(w);
        }
        return out;
    }

    double number(const std::string& text, const std::string& what) const {
        double v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
            fail(what + " must be a number, not '" + text + "'");
        return v;
    }

    double ranged(const std::string& text, const std::string& what, double lo, double hi) const {
        double v = number(text, what);
        if (v < lo || v > hi) fail(what + " must be from " + show(lo) + " to " + show(hi));
        return v;
    }

    int whole(const std::string& text, const std::string& what, int lo, int hi) const {
        int v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size())
            fail(what + " must be a whole number, not '" + text + "'");
        if (v < lo || v > hi)
            fail(what + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
        return v;
    }

    // "c4", "f#3", "bb", with the octave optional. Returns the semitone in the octave
    // and the octave (or -1), or nothing when the text is no note name.
    static std::optional<std::pair<int, int>> note_name(const std::string& t) {
        static constexpr int steps[] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
        if (t.empty() || t[0] < 'a' || t[0] > 'g') return std::nullopt;
        int semitone = steps[t[0] - 'a'];
        std::size_t i = 1;
        if (i < t.size() && t[i] == '#')
            ++semitone, ++i;
        else if (i < t.size() && t[i] == 'b')
            --semitone, ++i;
        int octave = -1;
        if (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) octave = t[i++] - '0';
        if (i != t.size()) return std::nullopt;
        return std::pair{semitone, octave};
    }

    static bool is_volume_word(const std::string& t) {
        return t.size() > 1 && t[0] == 'v' &&
               std::all_of(t.begin() + 1, t.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    void check_name(const std::string& name, const std::string& what) const {
        bool ok = !name.empty() && name[0] >= 'a' && name[0] <= 'z' &&
                  std::all_of(name.begin(), name.end(), [](char c) {
                      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
                  });
        if (!ok)
            fail(what + " name '" + name +
                 "' must be lower-case letters, digits and '_', starting with a letter");
    }

    int find_instrument(const std::string& name) const {
        for (std::size_t i = 0; i < score_.instruments.size(); ++i)
            if (score_.instruments[i].name == name) return int(i);
        return -1;
    }
    int find_channel(const std::string& name) const {
        for (std::size_t i = 0; i < score_.channels.size(); ++i)
            if (score_.channels[i].name == name) return int(i);
        return -1;
    }
    int find_section(const std::string& name) const {
        for (std::size_t i = 0; i < score_.sections.size(); ++i)
            if (score_.sections[i].name == name) return int(i);
        return -1;
    }

    void statement(const std::vector<std::string>& w) {
        if (w.empty()) return;
        const std::string& head = w[0];
        if (head.find('=') != std::string::npos) return settings(w, 0);
        last_instrument_ = -1;
        if (head == "tempo") return tempo(w);
        if (head == "bar") return bar(w);
        if (head == "volume") {
            expect_args(w, 1, "volume VALUE");
            score_.volume = ranged(w[1], "volume", 0, 1);
            return;
        }
        if (head == "instrument") return instrument(w);
        if (head == "channel") return channel(w);
        if (head == "section") return section(w);
        if (head == "song") return song(w);
        auto colon = head.find(':');
        if (colon != std::string::npos) {
            std::vector<std::string> tokens;
            if (colon + 1 < head.size()) tokens.push_back(head.substr(colon + 1));
            tokens.insert(tokens.end(), w.begin() + 1, w.end());
            return channel_line(head.substr(0, colon), tokens);
        }
        fail("unknown statement '" + head +
             "' (expected tempo, bar, volume, instrument, channel, section, song, "
             "or a channel line 'name: notes')");
    }

    void expect_args(const std::vector<std::string>& w, std::size_t n, const char* form) const {
        if (w.size() != n + 1) fail(std::string("expected '") + form + "'");
    }

    Section* open_section() { return score_.sections.empty() ? nullptr : &score_.sections.back(); }

    void tempo(const std::vector<std::string>& w) {
        expect_args(w, 1, "tempo BEATS_A_MINUTE");
        double t = ranged(w[1], "tempo", min_tempo, max_tempo);
        if (Section* s = open_section()) {
            if (s->started) fail("tempo may change only at the start of a section");
            s->tempo = t;
        } else {
            score_.tempo = t;
        }
    }

    void bar(const std::vector<std::string>& w) {
        expect_args(w, 1, "bar BEATS");
        int b = whole(w[1], "bar", min_bar, max_bar);
        if (Section* s = open_section()) {
            if (s->started) fail("bar may change only at the start of a section");
            s->bar = b;
        } else {
            score_.bar = b;
        }
    }

    void instrument(const std::vector<std::string>& w) {
        if (w.size() < 3) fail("expected 'instrument NAME WAVE [setting=value ...]'");
        Instrument in;
        in.name = w[1];
        in.line = line_;
        check_name(in.name, "an instrument");
        if (note_name(in.name) || in.name == "r" || is_volume_word(in.name))
            fail("instrument name '" + in.name + "' reads as a note, a rest or a volume");
        if (find_instrument(in.name) >= 0) fail("instrument '" + in.name + "' is defined twice");
        const std::string& wave = w[2];
        if (wave == "pulse")
            in.wave = Wave::pulse;
        else if (wave == "triangle")
            in.wave = Wave::triangle;
        else if (wave == "noise")
            in.wave = Wave::noise;
        else if (wave == "wave")
            in.wave = Wave::table;
        else
            fail("unknown wave '" + wave + "' (expected pulse, triangle, noise or wave)");
        score_.instruments.push_back(in);
        last_instrument_ = int(score_.instruments.size()) - 1;
        settings(w, 3);
    }

    void settings(const std::vector<std::string>& w, std::size_t from) {
        if (last_instrument_ < 0) fail("settings '" + w[from] + "' without an instrument above");
        Instrument& in = score_.instruments[std::size_t(last_instrument_)];
        for (std::size_t i = from; i < w.size(); ++i) {
            auto eq = w[i].find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == w[i].size())
                fail("expected 'setting=value', not '" + w[i] + "'");
            setting(in, w[i].substr(0, eq), w[i].substr(eq + 1));
        }
    }

    void setting(Instrument& in, const std::string& key, const std::string& v) {
        auto only = [&](Wave wave, const char* kind) {
            if (in.wave != wave) fail("'" + key + "' is only for " + kind + " instruments");
        };
        if (key == "duty")
            only(Wave::pulse, "pulse"), in.duty = ranged(v, key, min_duty, max_duty);
        else if (key == "period") {
            only(Wave::noise, "noise");
            if (v != "long" && v != "short") fail("period must be long or short");
            in.short_noise = v == "short";
        } else if (key == "table") {
            only(Wave::table, "wave");
            in.table.clear();
            if (int(v.size()) < min_table || int(v.size()) > max_table)
                fail("a table is " + std::to_string(min_table) + " to " +
                     std::to_string(max_table) + " hex digits, not " + std::to_string(v.size()));
            for (char c : v) {
                int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                        : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                                    : -1;
                if (d < 0) fail(std::string("a table is hex digits 0-9 and a-f, not '") + c + "'");
                in.table.push_back(float(d));
            }
        } else if (key == "attack")
            in.attack = ranged(v, key, 0, max_envelope_time);
        else if (key == "decay")
            in.decay = ranged(v, key, 0, max_envelope_time);
        else if (key == "sustain")
            in.sustain = ranged(v, key, 0, 1);
        else if (key == "release")
            in.release = ranged(v, key, 0, max_release);
        else if (key == "volume")
            in.volume = ranged(v, key, 0, 1);
        else if (key == "vibrato")
            in.vibrato = ranged(v, key, 0, max_vibrato);
        else if (key == "rate")
            in.rate = ranged(v, key, 0, max_rate);
        else if (key == "delay")
            in.delay = ranged(v, key, 0, max_envelope_time);
        else if (key == "slide")
            in.slide = ranged(v, key, -max_slide, max_slide);
        else if (key == "slide_time")
            in.slide_time = ranged(v, key, 0, max_envelope_time);
        else if (key == "gate")
            in.gate = ranged(v, key, 0.01, 1);
        else if (key == "cutoff")
            in.cutoff = ranged(v, key, min_cutoff, max_cutoff);
        else if (key == "note") {
            auto n = note_name(v);
            if (!n || n->second < 0) fail("note must be a note with its octave, like c4");
            in.note = midi(n->first, n->second);
        } else {
            fail("unknown setting '" + key +
                 "' (expected duty, period, table, attack, decay, sustain, release, volume, "
                 "vibrato, rate, delay, slide, slide_time, gate, cutoff or note)");
        }
    }

    static int midi(int semitone, int octave) {
        return (octave + 1) * semitones_per_octave + semitone;
    }

    void channel(const std::vector<std::string>& w) {
        if (w.size() < 3 || w.size() > 4) fail("expected 'channel NAME INSTRUMENT [volume=V]'");
        check_name(w[1], "a channel");
        if (find_channel(w[1]) >= 0) fail("channel '" + w[1] + "' is declared twice");
        ChannelDecl c{w[1], find_instrument(w[2]), 1, line_};
        if (c.instrument < 0) fail("unknown instrument '" + w[2] + "'");
        if (w.size() == 4) {
            if (w[3].rfind("volume=", 0) != 0) fail("expected 'volume=V', not '" + w[3] + "'");
            c.volume = ranged(w[3].substr(7), "volume", 0, 1);
        }
        add_channel(c);
    }

    int add_channel(const ChannelDecl& c) {
        if (int(score_.channels.size()) >= max_channels)
            fail("a score has at most " + std::to_string(max_channels) + " channels");
        score_.channels.push_back(c);
        return int(score_.channels.size()) - 1;
    }

    void section(const std::vector<std::string>& w) {
        expect_args(w, 1, "section NAME");
        check_name(w[1], "a section");
        if (find_section(w[1]) >= 0) fail("section '" + w[1] + "' is defined twice");
        close_section();
        score_.sections.push_back(Section{w[1], line_, score_.tempo, score_.bar, {}, false});
    }

    void song(const std::vector<std::string>& w) {
        if (song_seen_) fail("a score has one song line");
        song_seen_ = true;
        score_.song_line = line_;
        // Sections may be defined below the song line: names are resolved at the end.
        song_words_.assign(w.begin() + 1, w.end());
        if (song_words_.empty()) fail("expected 'song SECTION ... [| SECTION ...]'");
    }
    std::vector<std::string> song_words_;

    Part& part_for(const std::string& name) {
        int c = find_channel(name);
        if (c < 0) {
            check_name(name, "a channel");
            int in = find_instrument(name);
            if (in < 0)
                fail("unknown channel '" + name + "': declare it with 'channel " + name +
                     " INSTRUMENT' or name an instrument");
            c = add_channel(ChannelDecl{name, in, 1, line_});
        }
        if (score_.sections.empty())
            score_.sections.push_back(Section{"main", line_, score_.tempo, score_.bar, {}, false});
        Section& s = score_.sections.back();
        s.started = true;
        auto [it, fresh] = s.parts.try_emplace(c);
        if (fresh) {
            it->second.first_line = line_;
            it->second.instrument = score_.channels[std::size_t(c)].instrument;
        }
        return it->second;
    }

    std::int64_t limit_ticks(const Section& s) const {
        return std::int64_t(max_seconds * s.tempo / seconds_per_minute * double(ticks_per_beat));
    }

    void channel_line(const std::string& name, const std::vector<std::string>& tokens) {
        Part& p = part_for(name);
        const Section& s = score_.sections.back();
        for (const std::string& t : split_repeats(tokens)) {
            token(p, s, t);
            if (p.now > limit_ticks(s))
                fail("the section plays longer than " + show(max_seconds / seconds_per_minute) +
                     " minutes");
        }
    }

    // Repeat brackets may touch the notes they enclose: "[c4 e4]3".
    static std::vector<std::string> split_repeats(const std::vector<std::string>& words) {
        std::vector<std::string> out;
        for (const std::string& w : words) {
            std::size_t i = 0;
            while (i < w.size() && w[i] == '[') out.push_back("["), ++i;
            while (i < w.size()) {
                std::size_t close = w.find(']', i + 1);
                if (close == std::string::npos) close = w.size();
                out.push_back(w.substr(i, close - i));
                i = close;
            }
        }
        return out;
    }

    void token(Part& p, const Section& s, const std::string& t) {
        if (t == "|") {
            std::int64_t bar_ticks = s.bar * ticks_per_beat;
            if (p.now % bar_ticks != 0)
                fail("bar line at beat " + show(double(p.now) / ticks_per_beat) +
                     " of the section, not on a bar of " + std::to_string(s.bar) + " beats");
            return;
        }
        if (t == "[") {
            if (pending_tie(p)) fail("a tie cannot lead into a repeat");
            p.repeats.push_back({p.notes.size(), p.now, line_});
            return;
        }
        if (t[0] == ']') {
            if (p.repeats.empty()) fail("']' without a '[' before it in this channel");
            int times = t.size() == 1 ? 2 : whole(t.substr(1), "a repeat count", 1, max_repeat);
            if (pending_tie(p)) fail("a tie cannot end a repeat");
            auto open = p.repeats.back();
            p.repeats.pop_back();
            std::int64_t span = p.now - open.at;
            if (span * (times - 1) > limit_ticks(s))
                fail("the section plays longer than " + show(max_seconds / seconds_per_minute) +
                     " minutes");
            std::size_t end = p.notes.size();
            for (int k = 1; k < times; ++k)
                for (std::size_t i = open.from; i < end; ++i) {
                    Note n = p.notes[i];
                    n.at += span * k;
                    p.notes.push_back(n);
                }
            p.now += span * (times - 1);
            return;
        }
        if (t[0] == '@') {
            int in = find_instrument(t.substr(1));
            if (in < 0) fail("unknown instrument '" + t.substr(1) + "'");
            p.instrument = in;
            return;
        }
        if (is_volume_word(t)) {
            p.volume =
                whole(t.substr(1), "a volume", 0, max_volume_percent) / double(max_volume_percent);
            return;
        }
        event(p, t);
    }

    static bool pending_tie(const Part& p) { return !p.notes.empty() && p.notes.back().tie; }

    // HEAD [>NOTE] [/N] [.] [~]
    void event(Part& p, const std::string& t) {
        std::size_t i = 0;
        while (i < t.size() && t[i] != '>' && t[i] != '/' && t[i] != '.' && t[i] != '~') ++i;
        std::string head = t.substr(0, i);
        std::string glide;
        if (i < t.size() && t[i] == '>') {
            std::size_t j = ++i;
            while (i < t.size() && t[i] != '/' && t[i] != '.' && t[i] != '~') ++i;
            glide = t.substr(j, i - j);
            if (glide.empty()) fail("'>' must be followed by the note to glide to");
        }
        std::int64_t length = p.length;
        if (i < t.size() && t[i] == '/') {
            std::size_t j = ++i;
            while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
            if (i == j) fail("'/' must be followed by a length, like /8");
            int n = whole(t.substr(j, i - j), "a length", 1, longest_length);
            if (ticks_per_whole % n != 0)
                fail("length /" + std::to_string(n) +
                     " does not divide a whole note; use 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48 "
                     "or 64");
            length = ticks_per_whole / n;
            p.length = length;
        }
        bool dotted = i < t.size() && t[i] == '.';
        if (dotted) ++i, length = length * 3 / 2;
        bool tie = i < t.size() && t[i] == '~';
        if (tie) ++i;
        if (i != t.size() || head.empty()) fail("cannot read '" + t + "' as a note");

        if (head == "-") {
            if (!glide.empty() || tie) fail("a hold '-' takes only a length");
            if (p.notes.empty() || p.notes.back().at + p.notes.back().ticks != p.now)
                fail("a hold '-' needs a note or rest just before it in this section");
            if (pending_tie(p)) fail("a tie must be followed by a note of the same pitch");
            p.notes.back().ticks += length;
            p.now += length;
            return;
        }

        Note n;
        n.at = p.now;
        n.ticks = length;
        n.instrument = p.instrument;
        n.volume = p.volume;
        n.line = line_;
        n.tie = tie;
        if (head == "r") {
            if (!glide.empty() || tie) fail("a rest takes only a length");
            n.rest = true;
        } else if (auto name = note_name(head)) {
            int octave = name->second >= 0 ? name->second : p.octave;
            p.octave = octave;
            n.midi = midi(name->first, octave);
            if (n.midi < midi(0, min_octave)) fail("'" + head + "' is below c0");
            if (!glide.empty()) {
                auto g = note_name(glide);
                if (!g) fail("cannot read '" + glide + "' as a note to glide to");
                int go = g->second >= 0 ? g->second : octave;
                n.glide_to = midi(g->first, go);
                if (n.glide_to < midi(0, min_octave)) fail("'" + glide + "' is below c0");
            }
        } else if (int in = find_instrument(head); in >= 0) {
            if (!glide.empty() || tie) fail("a drum hit takes only a length");
            n.instrument = in;
            n.midi = score_.instruments[std::size_t(in)].note;
            n.hit = true;
        } else {
            fail("cannot read '" + head + "' as a note, a rest or an instrument");
        }
        if (pending_tie(p)) {
            Note& prev = p.notes.back();
            if (n.rest || n.hit || n.midi != prev.midi || n.instrument != prev.instrument ||
                prev.glide_to >= 0)
                fail("a tie must be followed by a note of the same pitch");
            prev.ticks += length;
            prev.tie = tie;
            prev.glide_to = n.glide_to;
        } else {
            p.notes.push_back(n);
        }
        p.now += length;
    }

    void close_section() {
        if (score_.sections.empty()) return;
        Section& s = score_.sections.back();
        if (s.parts.empty()) fail_at(s.line, "section " + s.name + " has no channel lines");
        const Part* first = nullptr;
        for (auto& [c, p] : s.parts) {
            if (!p.repeats.empty()) fail_at(p.repeats.back().line, "this '[' is never closed");
            if (pending_tie(p)) fail_at(p.notes.back().line, "a tie at the end of a section");
            if (!first) {
                first = &p;
            } else if (p.now != first->now) {
                fail_at(p.first_line,
                        "channel " + score_.channels[std::size_t(c)].name + " plays " +
                            show(double(p.now) / ticks_per_beat) + " beats in section " + s.name +
                            ", the channels above it " + show(double(first->now) / ticks_per_beat));
            }
        }
    }

    void finish() {
        close_section();
        if (score_.sections.empty()) fail("the score plays nothing: it has no channel lines");
        if (song_words_.empty()) {
            for (std::size_t i = 0; i < score_.sections.size(); ++i) score_.song.push_back(int(i));
        } else {
            line_ = score_.song_line;
            for (const std::string& w : song_words_) {
                if (w == "|") {
                    if (score_.loop_at >= 0) fail("a song has one loop point '|'");
                    score_.loop_at = int(score_.song.size());
                    continue;
                }
                std::string name = w;
                int times = 1;
                if (auto star = w.find('*'); star != std::string::npos) {
                    name = w.substr(0, star);
                    times = whole(w.substr(star + 1), "a section count", 1, max_repeat);
                }
                int s = find_section(name);
                if (s < 0) fail("unknown section '" + name + "'");
                for (int k = 0; k < times; ++k) score_.song.push_back(s);
            }
            if (score_.loop_at == int(score_.song.size()))
                fail("the loop point '|' is at the end of the song: nothing would loop");
            if (score_.song.empty()) fail("the song plays no section");
        }
        double seconds = 0;
        for (int s : score_.song) seconds += section_seconds(score_.sections[std::size_t(s)]);
        if (seconds > max_seconds)
            fail_at(score_.song_line ? score_.song_line : 1,
                    "the song plays longer than " + show(max_seconds / seconds_per_minute) +
                        " minutes");
        if (seconds <= 0) fail("the score plays nothing: its sections are empty");
    }

public:
    static std::int64_t section_ticks(const Section& s) {
        return s.parts.empty() ? 0 : s.parts.begin()->second.now;
    }
    static double section_seconds(const Section& s) {
        return double(section_ticks(s)) / ticks_per_beat * seconds_per_minute / s.tempo;
    }
};

// ---- Rendering ----

// A note placed in the whole song, in samples.
struct Placed {
    std::int64_t start = 0, held = 0;
    std::int64_t cut = -1; // where the next note of the channel takes over
    int midi = 0, glide_to = -1;
    const Instrument* in = nullptr;
    double volume = 1;
};

// Smooths the corners of a naive pulse: the correction for a step at phase 0.
double blep(double t, double dt) {
    if (t < dt) {
        double x = t / dt;
        return x + x - x * x - 1;
    }
    if (t > 1 - dt) {
        double x = (t - 1) / dt;
        return x * x + x + x + 1;
    }
    return 0;
}

struct Lfsr {
    // Two maximal-length registers: a long one for hiss, a short one for a buzzy tone.
    static constexpr std::uint32_t long_seed = 0x7fff, long_bits = 15, long_tap = 14;
    static constexpr std::uint32_t short_seed = 0x7f, short_bits = 7, short_tap = 6;
    std::uint32_t state;
    bool is_short;
    explicit Lfsr(bool s) : state(s ? short_seed : long_seed), is_short(s) {}
    void step() {
        std::uint32_t bits = is_short ? short_bits : long_bits;
        std::uint32_t tap = is_short ? short_tap : long_tap;
        std::uint32_t fb = ((state >> (bits - 1)) ^ (state >> (tap - 1))) & 1u;
        state = ((state << 1) | fb) & ((1u << bits) - 1);
    }
    float out() const { return (state & 1u) ? 1.f : -1.f; }
};

double envelope(const Instrument& in, double t) {
    double attack = std::max(in.attack, min_ramp);
    if (t < attack) return t / attack;
    double d = t - attack;
    if (in.decay > 0 && d < in.decay) {
        double k = 1 - d / in.decay;
        return in.sustain + (1 - in.sustain) * k * k;
    }
    return in.sustain;
}

void render_note(const Placed& n, std::vector<float>& out) {
    const Instrument& in = *n.in;
    const double sr = sample_rate;
    double release = std::max(in.release, min_ramp);
    std::int64_t release_samples = std::int64_t(std::llround(release * sr));
    std::int64_t end = n.held + release_samples;
    std::int64_t fade = std::int64_t(std::llround(cut_fade * sr));
    if (n.cut >= 0) end = std::min(end, n.cut + fade);
    double held_seconds = double(n.held) / sr;
    double level_at_release = envelope(in, held_seconds);
    double slide_time = in.slide_time > 0 ? in.slide_time : held_seconds;
    double table_mean = 0;
    for (float v : in.table) table_mean += v;
    if (!in.table.empty()) table_mean /= double(in.table.size());
    constexpr double table_top = 15;
    const double lowpass = 1 - std::exp(-2 * std::numbers::pi * in.cutoff / sr);

    double phase = 0, noise_phase = 0, smooth = 0, smoother = 0; // two poles of softening
    Lfsr noise(in.short_noise);
    for (std::int64_t i = 0; i < end; ++i) {
        std::int64_t at = n.start + i;
        if (at >= std::int64_t(out.size())) break;
        double t = double(i) / sr;
        double semis = n.midi;
        if (n.glide_to >= 0) semis += (n.glide_to - n.midi) * std::min(1.0, t / held_seconds);
        if (in.slide != 0) semis += in.slide * std::min(1.0, slide_time > 0 ? t / slide_time : 1);
        if (in.vibrato > 0 && t > in.delay)
            semis += in.vibrato * std::sin(2 * std::numbers::pi * in.rate * (t - in.delay));
        double hz =
            std::min(highest_pitch, a4_hz * std::exp2((semis - a4_midi) / semitones_per_octave));
        double dt = hz / sr;

        double osc = 0;
        switch (in.wave) {
        case Wave::pulse: {
            osc = phase < in.duty ? 1 : -1;
            osc += blep(phase, dt);
            double off = phase - in.duty;
            if (off < 0) off += 1;
            osc -= blep(off, dt);
            osc -= 2 * in.duty - 1; // no offset, so envelopes do not thump
            break;
        }
        case Wave::triangle:
            osc = 4 * std::abs(phase - 0.5) - 1;
            break;
        case Wave::noise:
            noise_phase += hz * noise_clock_per_hz / sr;
            while (noise_phase >= 1) noise.step(), noise_phase -= 1;
            osc = noise.out();
            break;
        case Wave::table: {
            double pos = phase * double(in.table.size());
            std::size_t a = std::size_t(pos);
            std::size_t b = (a + 1) % in.table.size();
            double f = pos - double(a);
            double v = in.table[a] * (1 - f) + in.table[b] * f;
            osc = (v - table_mean) / (table_top / 2);
            break;
        }
        }
        phase += dt;
        if (phase >= 1) phase -= std::floor(phase);

        double level;
        if (i < n.held) {
            level = envelope(in, t);
        } else {
            double k = 1 - double(i - n.held) / double(release_samples);
            level = level_at_release * k * k;
        }
        if (n.cut >= 0 && at >= n.start + n.cut)
            level *= 1 - double(at - n.start - n.cut) / double(fade);
        smooth += lowpass * (osc - smooth);
        smoother += lowpass * (smooth - smoother);
        out[std::size_t(at)] += float(smoother * level * in.volume * n.volume);
    }
}

void normalise(std::vector<float>& s, bool music, double trim) {
    double peak = 0, sum = 0;
    for (float v : s) peak = std::max(peak, double(std::abs(v))), sum += double(v) * v;
    if (peak <= 0) return;
    double loudness;
    if (music) {
        loudness = std::sqrt(sum / double(s.size()));
    } else {
        std::size_t window = std::size_t(effect_window * sample_rate);
        window = std::min(window, s.size());
        double run = 0, best = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            run += double(s[i]) * s[i];
            if (i >= window) run -= double(s[i - window]) * s[i - window];
            best = std::max(best, run);
        }
        loudness = std::sqrt(std::max(best, 0.0) / double(window));
    }
    double target = music ? tune_rms : effect_rms;
    double cap = music ? tune_peak : effect_peak;
    double gain = std::min(loudness > 0 ? target / loudness : 1, cap / peak) * trim;
    for (float& v : s) v = float(v * gain);
}

// Places every note, then (when `synthesise`) renders them; the length comes either way.
// With a `limit`, only that many samples from the start are made, and the loudness is
// set by them alone.
Sound render(const SoundScore& score, const std::string& file, bool music, bool synthesise,
             std::int64_t limit = -1) {
    Sound sound;
    sound.file = file;
    sound.line = 1;
    sound.music = music;
    const double sr = sample_rate;

    // Where each section of the song starts, in whole samples, so that every pass of a
    // section renders alike.
    std::vector<std::int64_t> starts;
    double now = 0;
    std::int64_t loop_start = 0;
    for (std::size_t k = 0; k < score.song.size(); ++k) {
        if (int(k) == score.loop_at) loop_start = std::llround(now * sr);
        starts.push_back(std::llround(now * sr));
        now += Reader::section_seconds(score.sections[std::size_t(score.song[k])]);
    }
    std::int64_t song_end = std::llround(now * sr);
    bool loops = music || score.loop_at >= 0;

    std::vector<std::vector<Placed>> channels(score.channels.size());
    for (std::size_t k = 0; k < score.song.size(); ++k) {
        const Section& s = score.sections[std::size_t(score.song[k])];
        double seconds_per_tick = seconds_per_minute / s.tempo / double(ticks_per_beat);
        for (const auto& [c, part] : s.parts) {
            for (const Note& n : part.notes) {
                if (n.rest) continue;
                const Instrument& in = score.instruments[std::size_t(n.instrument)];
                double from = double(n.at) * seconds_per_tick;
                double to = from + double(n.ticks) * seconds_per_tick * in.gate;
                Placed p;
                p.start = starts[k] + std::llround(from * sr);
                p.held = std::max<std::int64_t>(1, starts[k] + std::llround(to * sr) - p.start);
                p.midi = n.midi;
                p.glide_to = n.glide_to;
                p.in = &in;
                p.volume = n.volume * score.channels[std::size_t(c)].volume;
                channels[std::size_t(c)].push_back(p);
            }
        }
    }

    std::int64_t tail = 0;
    for (const Instrument& in : score.instruments)
        tail = std::max<std::int64_t>(tail, std::llround(std::max(in.release, min_ramp) * sr));
    std::int64_t last_end = 0;
    const std::int64_t fade = std::llround(cut_fade * sr);
    for (auto& notes : channels) {
        for (std::size_t i = 0; i + 1 < notes.size(); ++i)
            notes[i].cut = notes[i + 1].start - notes[i].start;
        if (loops && !notes.empty()) {
            // The last note is stopped by the first of the loop, as if played on into it.
            auto next = std::find_if(notes.begin(), notes.end(),
                                     [&](const Placed& p) { return p.start >= loop_start; });
            if (next != notes.end()) {
                Placed& last = notes.back();
                last.cut = song_end + (next->start - loop_start) - last.start;
            }
        }
        // Nothing from before the loop rings into it, so the loop's start sounds the same
        // on every pass, and its end runs on into it without a seam.
        if (loops && loop_start > 0)
            for (Placed& p : notes)
                if (p.start < loop_start) {
                    std::int64_t stop = std::max<std::int64_t>(0, loop_start - fade - p.start);
                    p.cut = p.cut < 0 ? stop : std::min(p.cut, stop);
                }
        for (const Placed& p : notes)
            last_end = std::max<std::int64_t>(
                last_end, p.start + p.held + std::llround(std::max(p.in->release, min_ramp) * sr));
    }

    if (!synthesise) {
        sound.length = loops ? song_end : std::max(song_end, last_end);
        sound.loop_start = loop_start;
        return sound;
    }
    std::int64_t length = loops ? song_end : std::max(song_end, last_end);
    std::int64_t made = std::max(song_end, last_end) + tail;
    if (limit >= 0 && limit < length) made = length = limit;
    std::vector<float> out(std::size_t(made), 0.f);
    for (const auto& notes : channels)
        for (const Placed& p : notes) render_note(p, out);

    if (loops) {
        // What rings on past the end sounds again over the loop's start.
        for (std::size_t i = std::size_t(song_end); i < out.size(); ++i) {
            std::size_t to = std::size_t(loop_start) + (i - std::size_t(song_end));
            if (to < std::size_t(song_end)) out[to] += out[i];
        }
    }
    out.resize(std::size_t(length));
    sound.loop_start = loop_start;
    normalise(out, music, score.volume);
    sound.length = std::int64_t(out.size());
    sound.samples = std::move(out);
    return sound;
}

} // namespace

std::vector<Sound> load_sounds(const std::string& folder, bool music, Render when,
                               ContentErrors* errors) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return {};
    for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
        if (ec) break;
        if (it->is_regular_file() && it->path().extension() == ".score")
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());

    std::vector<Sound> sounds;
    std::map<std::string, std::string> seen;
    for (const fs::path& path : files) {
        std::string file = path.generic_string();
        std::string name = path.stem().string();
        if (auto it = seen.find(name); it != seen.end()) {
            note(errors,
                 ContentError(file, 1, "sound '" + name + "' is already defined in " + it->second));
            continue;
        }
        seen[name] = file;
        read_noting(errors, [&] { sounds.push_back(load_sound(file, music, when)); });
    }
    return sounds;
}

Sound load_sound(const std::string& file, bool music, Render when) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file, 1, "cannot read the file");
    std::error_code size_error;
    if (auto bytes = std::filesystem::file_size(file, size_error);
        !size_error && bytes > max_score_bytes)
        throw ContentError(
            file, 1, "a score may be at most " + std::to_string(max_score_bytes / 1024) + " KiB");
    auto score = std::make_shared<const SoundScore>(Reader(file).read(in));
    Sound sound = render(*score, file, music, when == Render::now);
    sound.name = std::filesystem::path(file).stem().string();
    sound.score = std::move(score);
    return sound;
}

Sound rendered(const Sound& sound) {
    if (sound.rendered() || !sound.score) return sound;
    Sound out = render(*sound.score, sound.file, sound.music, true);
    out.name = sound.name;
    out.line = sound.line;
    out.score = sound.score;
    return out;
}

std::vector<float> rendered_opening(const Sound& sound, int frames) {
    std::int64_t most = std::int64_t(std::max(frames, 0)) * samples_per_frame;
    if (!sound.score)
        return {sound.samples.begin(),
                sound.samples.begin() +
                    std::min<std::int64_t>(most, std::int64_t(sound.samples.size()))};
    return render(*sound.score, sound.file, sound.music, true, most).samples;
}

} // namespace tulo
