#include "runtime/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <unistd.h>

namespace tulo {
namespace {

namespace fs = std::filesystem;

// A folder of scores written by the test, removed afterwards.
class ScoreFolder {
public:
    ScoreFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               (std::string("tulo-sound-") + info->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~ScoreFolder() { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& text) {
        fs::path path = dir_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path.generic_string();
    }
    std::string path() const { return dir_.string(); }

private:
    fs::path dir_;
};

Sound load_one(const std::string& text, bool music = false) {
    ScoreFolder folder;
    folder.write("one.score", text);
    auto sounds = load_sounds(folder.path(), music);
    EXPECT_EQ(sounds.size(), 1u);
    return sounds.empty() ? Sound{} : sounds[0];
}

constexpr const char* triangle = "instrument t triangle release=0.1\n";

TEST(Score, EveryMistakeNamesItsLine) {
    struct Case {
        const char* text;
        const char* error; // "line: message"
    };
    const Case cases[] = {
        {"tempo fast\n", "1: tempo must be a number, not 'fast'"},
        {"tempo 5000\n", "1: tempo must be from 20 to 1000"},
        {"temp 120\n", "1: unknown statement 'temp' (expected tempo, bar, volume, instrument, "
                       "channel, section, song, or a channel line 'name: notes')"},
        {"instrument a pulse\n", "1: instrument name 'a' reads as a note, a rest or a volume"},
        {"instrument lead saw\n",
         "1: unknown wave 'saw' (expected pulse, triangle, noise or wave)"},
        {"instrument lead triangle duty=0.3\n", "1: 'duty' is only for pulse instruments"},
        {"# a pad\ninstrument pad pulse\n    decay=slow\n",
         "3: decay must be a number, not 'slow'"},
        {"attack=0.1\n", "1: settings 'attack=0.1' without an instrument above"},
        {"instrument voice wave table=12g4\n", "1: a table is hex digits 0-9 and a-f, not 'g'"},
        {"lead: c4\n", "1: unknown channel 'lead': declare it with 'channel lead INSTRUMENT' "
                       "or name an instrument"},
        {"instrument t triangle\nt: c4 h4\n",
         "2: cannot read 'h4' as a note, a rest or an instrument"},
        {"instrument t triangle\nt: c4/7\n",
         "2: length /7 does not divide a whole note; use 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48 "
         "or 64"},
        {"instrument t triangle\nt: c4 d e f | g a b c5 |\nt: c5/8 | c5\n",
         "3: bar line at beat 8.5 of the section, not on a bar of 4 beats"},
        {"instrument t triangle\nt: c4~ d4\n",
         "2: a tie must be followed by a note of the same pitch"},
        {"instrument t triangle\nt: - c4\n",
         "2: a hold '-' needs a note or rest just before it in this section"},
        {"instrument t triangle\nt: c4 ]3\n", "2: ']' without a '[' before it in this channel"},
        {"instrument t triangle\nsection a\nt: c4\nt: [d4 e4\nsection b\nt: c4\n",
         "4: this '[' is never closed"},
        {"instrument t triangle\ninstrument b2 triangle\n", "2: instrument name 'b2' reads as "
                                                            "a note, a rest or a volume"},
        {"instrument t triangle\ninstrument u pulse\nt: c4 d4 e4 f4\nu: c4 d4 e4\n",
         "4: channel u plays 3 beats in section main, the channels above it 4"},
        {"instrument t triangle\nsection a\nt: c4\nsong a chorus\n", "4: unknown section 'chorus'"},
        {"instrument t triangle\nsection a\nt: c4\nsong a |\n",
         "4: the loop point '|' is at the end of the song: nothing would loop"},
        {"tempo 20\ninstrument t triangle\nt: [c4/1]99\n",
         "3: the section plays longer than 10 minutes"},
        {"tempo 20\ninstrument t triangle\nsection a\nt: c4/1\nsong a*60\n",
         "5: the song plays longer than 10 minutes"},
        {"instrument t triangle\nsection a\nt: c4\ntempo 90\n",
         "4: tempo may change only at the start of a section"},
        {"", "1: the score plays nothing: it has no channel lines"},
    };
    for (const Case& c : cases) {
        ScoreFolder folder;
        std::string file = folder.write("broken.score", c.text);
        try {
            load_sounds(folder.path(), true);
            ADD_FAILURE() << "no error for:\n" << c.text;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.what(), file + ":" + c.error) << c.text;
        }
    }
}

TEST(Score, TwoFilesCannotShareAName) {
    ScoreFolder folder;
    std::string first = folder.write("a/coin.score", std::string(triangle) + "t: c4\n");
    std::string second = folder.write("b/coin.score", std::string(triangle) + "t: c4\n");
    try {
        load_sounds(folder.path(), false);
        ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.what(), second + ":1: sound 'coin' is already defined in " + first);
    }
}

TEST(Score, LengthsFollowTempoLengthsRepeatsAndSections) {
    struct Case {
        const char* body;
        bool music;
        int frames;
        std::int64_t loop_start;
    };
    // At tempo 120 a beat is 30 frames; an effect rings on for its 0.1 s release.
    const Case cases[] = {
        {"t: c4/4\n", false, 36, 0},
        {"t: [c4/8. d4/16]2 e4/4~ e4/8 - r/4\n", false, 150, 0},
        {"t: c4/12 d e f g a\n", false, 60 + 6, 0},
        {"section a\nt: c4/1\nsection b\nt: d4/2 e4\nsong a | b*2\n", true, 360, 2 * sample_rate},
        {"section a\nt: c4/1\nsection b\ntempo 60\nbar 3\nt: d4/4 e f | g/2 a/4 |\nsong a | b\n",
         true, 120 + 360, 2 * sample_rate},
        {"t: c4/1\n", true, 120, 0},
    };
    for (const Case& c : cases) {
        Sound s = load_one(std::string("tempo 120\n") + triangle + c.body, c.music);
        EXPECT_EQ(s.frames(), c.frames) << c.body;
        EXPECT_EQ(s.loop_start, c.loop_start) << c.body;
        EXPECT_EQ(s.name, "one");
        EXPECT_EQ(s.music, c.music);
    }
}

// Counts upward zero crossings in the middle of a held note.
double pitch_of(const Sound& s) {
    std::size_t from = s.samples.size() / 4, to = s.samples.size() * 3 / 4;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (s.samples[i - 1] < 0 && s.samples[i] >= 0) ++crossings;
    return crossings * double(sample_rate) / double(to - from);
}

TEST(Score, NotesSoundAtTheirPitchAndRenderTheSameEveryTime) {
    struct Case {
        const char* instrument;
        const char* note;
        double hz;
    };
    const Case cases[] = {
        {"pulse duty=0.25", "a4", 440},
        {"pulse", "c6", 1046.5},
        {"triangle", "a2", 110},
        {"wave table=9bdfffedccbbbbba9876543211001246", "f#3", 185},
        {"triangle vibrato=0.3 rate=6", "a4", 440},
    };
    for (const Case& c : cases) {
        std::string text =
            std::string("tempo 60\ninstrument i ") + c.instrument + "\ni: " + c.note + "/1\n";
        Sound s = load_one(text);
        EXPECT_NEAR(pitch_of(s), c.hz, c.hz * 0.01) << text;
        EXPECT_EQ(load_one(text).samples, s.samples);
    }
    std::string noise = "instrument n noise decay=0.2 sustain=0\nn: c6/8 n c4\n";
    EXPECT_EQ(load_one(noise).samples, load_one(noise).samples);
}

TEST(Score, ATuneLoopsOnAsIfPlayedTwice) {
    // Long releases and a count-in, so tails from both sides of each seam matter.
    const std::string head = "tempo 150\n"
                             "instrument lead pulse duty=0.25 decay=0.2 sustain=0.5 release=0.3\n"
                             "instrument hiss noise decay=0.1 sustain=0 release=0.2\n"
                             "section intro\nlead: g4/2 d5\nhiss: hiss/4 r r hiss\n"
                             "section a\nlead: c5/8 e g c6 b5/4 g5\nhiss: [hiss/8 r]4\n"
                             "section b\nlead: a5/4 f5 d5 b4\nhiss: hiss/4 hiss hiss hiss/8 hiss\n";
    Sound once = load_one(head + "song intro | a b\n", true);
    Sound twice = load_one(head + "song intro | a b a b\n", true);
    const std::size_t end = once.samples.size(), loop = std::size_t(once.loop_start);
    ASSERT_GT(loop, 0u);
    ASSERT_GT(twice.samples.size(), end + (end - loop) - 1);
    // The two are normalised apart: compare their shapes.
    double cross = 0, own = 0;
    for (std::size_t i = 0; i < end - loop; ++i) {
        cross += double(once.samples[loop + i]) * twice.samples[end + i];
        own += double(twice.samples[end + i]) * twice.samples[end + i];
    }
    double scale = cross / own, worst = 0;
    for (std::size_t i = 0; i < end - loop; ++i)
        worst = std::max(worst, std::abs(once.samples[loop + i] - scale * twice.samples[end + i]));
    EXPECT_LT(worst, 1e-4);
}

double loudest_window_rms(const Sound& s) {
    const std::size_t window = sample_rate * 3 / 100;
    double run = 0, best = 0;
    for (std::size_t i = 0; i < s.samples.size(); ++i) {
        run += double(s.samples[i]) * s.samples[i];
        if (i >= window) run -= double(s.samples[i - window]) * s.samples[i - window];
        best = std::max(best, run);
    }
    return std::sqrt(best / double(std::min(window, s.samples.size())));
}

double rms(const Sound& s) {
    double sum = 0;
    for (float v : s.samples) sum += double(v) * v;
    return std::sqrt(sum / double(s.samples.size()));
}

double peak(const Sound& s) {
    double p = 0;
    for (float v : s.samples) p = std::max(p, double(std::abs(v)));
    return p;
}

TEST(Score, ContentSoundsAreMatchedInLoudnessAndNeverClip) {
    auto effects = load_sounds(TULO_CONTENT_DIR "/sounds", false);
    auto tunes = load_sounds(TULO_CONTENT_DIR "/music", true);
    ASSERT_FALSE(effects.empty());
    ASSERT_FALSE(tunes.empty());
    double quietest = 1, loudest = 0;
    for (const Sound& s : effects) {
        EXPECT_LT(peak(s), 0.8) << s.name;
        quietest = std::min(quietest, loudest_window_rms(s));
        loudest = std::max(loudest, loudest_window_rms(s));
    }
    EXPECT_LT(20 * std::log10(loudest / quietest), 3.0) << "effects differ too much";
    // Tunes that play under a room or a screen run half a minute before they loop; the
    // jingles only last as long as what they go with.
    const std::map<std::string, int> jingle_seconds = {
        {"starmusic", 8}, {"switchsong", 8}, {"flagsong", 4}};
    for (const Sound& s : tunes) {
        EXPECT_LT(peak(s), 0.7) << s.name;
        EXPECT_LT(rms(s), quietest) << s.name << " is not under the effects";
        auto jingle = jingle_seconds.find(s.name);
        int seconds = jingle == jingle_seconds.end() ? 30 : jingle->second;
        EXPECT_GE(s.frames(), seconds * frames_per_second) << s.name;
    }
}

TEST(Sound, WavHoldsOnePassAsStereo16Bit) {
    Sound s = load_one(std::string("tempo 120\n") + triangle + "t: c4/4\n");
    ScoreFolder folder;
    std::string path = folder.path() + "/one.wav";
    ASSERT_TRUE(write_wav(path, s));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::size_t header = 44, bytes_per_pair = 4;
    EXPECT_EQ(bytes.size(), header + s.samples.size() * bytes_per_pair);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
}

// ---- The mixer, on sounds made in the test ----

Sound constant(float level, int frames) {
    Sound s;
    s.samples.assign(std::size_t(frames * samples_per_frame), level);
    return s;
}

// Plays `frames` frames, asking `voices` for each frame's list; returns the left channel.
template <class Voices>
std::vector<int> play(Mixer& mixer, int frames, Voices voices) {
    std::vector<int> left;
    std::vector<std::int16_t> out(samples_per_frame * 2);
    for (int f = 0; f < frames; ++f) {
        mixer.mix(voices(f), f, out.data());
        for (int i = 0; i < samples_per_frame; ++i) {
            EXPECT_EQ(out[std::size_t(i) * 2], out[std::size_t(i) * 2 + 1]);
            left.push_back(out[std::size_t(i) * 2]);
        }
    }
    return left;
}

int largest_step(const std::vector<int>& s) {
    int step = s.empty() ? 0 : std::abs(s[0]);
    for (std::size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
    return step;
}

int at_frame(const std::vector<int>& s, int frame, int sample = samples_per_frame / 2) {
    return s[std::size_t(frame * samples_per_frame + sample)];
}

VoiceState voice(int sound, std::int64_t started, int priority = 0, bool loop = false) {
    VoiceState v;
    v.sound.index = sound;
    v.started = started;
    v.priority = priority;
    v.loop = loop;
    return v;
}

constexpr int click = 1000; // a step between samples this large is heard as a click
constexpr int half_scale = 16384;

TEST(Mixer, NothingClicksAtAnyEdge) {
    std::vector<Sound> sounds = {constant(0.5f, 30), constant(0.f, 30), constant(0.5f, 8)};
    // A smooth rise whose loop seam jumps from +0.5 back to -0.5.
    Sound seam = constant(0.f, 6);
    for (std::size_t i = 0; i < seam.samples.size(); ++i)
        seam.samples[i] = float(i) / float(seam.samples.size()) - 0.5f;
    sounds.push_back(seam);

    struct Case {
        const char* what;
        std::function<std::vector<VoiceState>(int)> voices;
        int loud_frame; // where the voice is at full level
    };
    const Case cases[] = {
        {"start", [](int) { return std::vector{voice(0, 2)}; }, 10},
        {"stop", [](int f) { return f < 6 ? std::vector{voice(0, 0)} : std::vector<VoiceState>{}; },
         5},
        {"natural end", [](int) { return std::vector{voice(2, 1)}; }, 5},
        {"loop seam", [](int) { return std::vector{voice(3, 0, 0, true)}; }, 11},
        {"left out",
         [](int f) {
             std::vector v{voice(0, 0, 0)};
             if (f >= 6) v.push_back(voice(1, 6, 1));
             return v;
         },
         5},
        {"gain change",
         [](int f) {
             std::vector v{voice(0, 0)};
             v[0].gain = f < 6 ? 1 : 0.1;
             return v;
         },
         5},
    };
    for (const Case& c : cases) {
        Mixer mixer(sounds, 1);
        auto left = play(mixer, 20, c.voices);
        EXPECT_LT(largest_step(left), click) << c.what;
        EXPECT_GT(std::abs(at_frame(left, c.loud_frame)), half_scale * 3 / 4) << c.what;
    }
}

TEST(Mixer, ALoopPlaysOnFromItsLoopStart) {
    Sound s;
    for (int i = 0; i < 10 * samples_per_frame; ++i) s.samples.push_back(float(i) * 1e-5f);
    s.loop_start = 4 * samples_per_frame;
    std::vector<Sound> sounds = {s};
    Mixer mixer(sounds);
    auto left = play(mixer, 30, [](int) { return std::vector{voice(0, 0, 0, true)}; });
    // Frame 13 is 3 frames into the second pass of the loop, so frame 7 of the sound.
    EXPECT_NEAR(at_frame(left, 13), at_frame(left, 7), 1);
    EXPECT_GT(at_frame(left, 29), 0);
}

TEST(Mixer, PositionFollowsStartFrameAndPitch) {
    Sound ramp;
    for (int i = 0; i < 40 * samples_per_frame; ++i) ramp.samples.push_back(float(i) * 1e-5f);
    std::vector<Sound> sounds = {ramp};
    Mixer mixer(sounds);
    auto left = play(mixer, 8, [](int) {
        auto v = voice(0, 3);
        v.pitch = 1.5;
        return std::vector{v};
    });
    for (int frame : {5, 7}) {
        double position = double((frame - 3) * samples_per_frame + 100) * 1.5;
        EXPECT_NEAR(at_frame(left, frame, 100), position * 1e-5 * 32767, 1.5) << frame;
    }
}

TEST(Mixer, AVoiceAtPitchTwoEndsInHalfTheFrames) {
    std::vector<Sound> sounds = {constant(0.5f, 10)};
    for (double pitch : {1.0, 2.0}) {
        Mixer mixer(sounds);
        auto left = play(mixer, 12, [&](int) {
            auto v = voice(0, 0);
            v.pitch = pitch;
            return std::vector{v};
        });
        int last = int(10 / pitch) - 1;
        EXPECT_GT(at_frame(left, last), half_scale * 3 / 4) << pitch;
        for (int i = 0; i < samples_per_frame; ++i)
            EXPECT_EQ(at_frame(left, last + 1, i), 0) << pitch;
    }
}

TEST(Mixer, LeavesOutTheLowestPriorityThenTheOldest) {
    std::vector<Sound> sounds = {constant(0.1f, 60), constant(0.2f, 60), constant(0.3f, 60)};
    struct Case {
        int priorities[3];
        double heard; // the sum of the two voices kept
    };
    const Case cases[] = {{{1, 1, 1}, 0.5}, {{2, 1, 1}, 0.4}, {{1, 1, 0}, 0.3}, {{0, 3, 2}, 0.5}};
    for (const Case& c : cases) {
        Mixer mixer(sounds, 2);
        auto left = play(mixer, 10, [&](int) {
            return std::vector{voice(0, 0, c.priorities[0]), voice(1, 1, c.priorities[1]),
                               voice(2, 2, c.priorities[2])};
        });
        EXPECT_NEAR(at_frame(left, 9) / 32767.0, c.heard, 0.002)
            << c.priorities[0] << c.priorities[1] << c.priorities[2];
    }
}

TEST(Mixer, SixteenLoudVoicesAreDeterministicAndNeverClip) {
    Sound square;
    for (int i = 0; i < 120 * samples_per_frame; ++i)
        square.samples.push_back((i / 50) % 2 ? 0.9f : -0.9f);
    std::vector<Sound> sounds = {square};
    auto voices = [](int f) {
        std::vector<VoiceState> v;
        for (int k = 0; k < 16; ++k) v.push_back(voice(0, k < 12 ? 0 : f / 10, k % 3, k % 2));
        return v;
    };
    Mixer a(sounds), b(sounds);
    auto first = play(a, 90, voices);
    auto second = play(b, 90, voices);
    EXPECT_EQ(first, second);
    int loudest = 0;
    for (int v : first) loudest = std::max(loudest, std::abs(v));
    EXPECT_LT(loudest, 32767);
    EXPECT_GT(loudest, 30000);
}

} // namespace
} // namespace tulo

namespace tulo {
namespace {

TEST(Score, ATuneRenderedWhenFirstPlayedKnowsItsLengthBeforehand) {
    auto later = load_sounds(TULO_CONTENT_DIR "/music", true, Render::when_played);
    auto now = load_sounds(TULO_CONTENT_DIR "/music", true, Render::now);
    ASSERT_EQ(later.size(), now.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
        EXPECT_TRUE(later[i].samples.empty());
        EXPECT_EQ(later[i].frames(), now[i].frames()) << now[i].name;
        EXPECT_EQ(later[i].loop_start, now[i].loop_start) << now[i].name;
        EXPECT_EQ(rendered(later[i]).samples, now[i].samples) << now[i].name;
    }
}

// A look at the start of a tune makes only that much; an effect shorter than the look
// comes out whole, exactly as loading made it.
TEST(Score, TheOpeningOfASoundIsMadeUpToItsLengthAndNoFurther) {
    constexpr int look = 30;
    for (const Sound& tune : load_sounds(TULO_CONTENT_DIR "/music", true, Render::when_played)) {
        std::vector<float> opening = rendered_opening(tune, look);
        EXPECT_EQ(std::int64_t(opening.size()),
                  std::min<std::int64_t>(tune.length, look * samples_per_frame))
            << tune.name;
        for (float v : opening) ASSERT_TRUE(v > -1 && v < 1) << tune.name;
    }
    int whole = 0;
    for (const Sound& effect : load_sounds(TULO_CONTENT_DIR "/sounds", false)) {
        if (effect.frames() > look) continue;
        EXPECT_EQ(rendered_opening(effect, look), effect.samples) << effect.name;
        Sound unmade = load_sound(effect.file, false, Render::when_played);
        EXPECT_EQ(rendered_opening(unmade, look), effect.samples) << effect.name;
        ++whole;
    }
    EXPECT_GT(whole, 0);
    EXPECT_TRUE(
        rendered_opening(load_sounds(TULO_CONTENT_DIR "/sounds", false).front(), 0).empty());
}

} // namespace
} // namespace tulo
