#include "runtime/sound_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tulo {
namespace {

// A steady tone at half scale, long enough for every run here. Its pitch is chosen so that
// none of the first dozen frames begins near a zero crossing, where a gap would hide.
std::vector<Sound> tone() {
    constexpr double hertz = 434;
    Sound s;
    for (int i = 0; i < 60 * samples_per_frame; ++i)
        s.samples.push_back(float(0.5 * std::sin(2 * std::numbers::pi * hertz * i / sample_rate)));
    return {s};
}

std::vector<VoiceState> the_tone() {
    VoiceState v;
    v.sound.index = 0;
    return {v};
}

void append_left(std::vector<int>& to, const std::int16_t* stereo, std::size_t values) {
    for (std::size_t i = 0; i < values; i += 2) to.push_back(stereo[i]);
}

int largest_step(const std::vector<int>& s) {
    int step = 0;
    for (std::size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
    return step;
}

// The tone as the mixer makes it frame after frame, with nothing left out or put in.
std::vector<int> unpaced(int frames) {
    auto sounds = tone();
    Mixer mixer(sounds);
    std::vector<std::int16_t> out(samples_per_frame * 2);
    std::vector<int> left;
    for (int f = 0; f < frames; ++f) {
        mixer.mix(the_tone(), f, out.data());
        append_left(left, out.data(), out.size());
    }
    return left;
}

// A joint is heard as a click when it steps further than the tone itself ever does.
constexpr double margin = 1.1;

TEST(SoundPacer, LeavesOutAndPutsInFramesWithoutAJump) {
    struct Case {
        const char* what;
        std::vector<int> queued; // frames queued at each call
        int frames;              // frames of sound queued in all
    };
    const Case cases[] = {
        {"too full", {2, 2, 2, 3, 2, 2, 2, 2}, 7},
        {"running low", {2, 2, 2, 0, 2, 2, 2, 2}, 9},
        {"at the marks", {1, 2, 1, 2, 2}, 5},
        {"too full and then low", {2, 2, 3, 2, 2, 0, 2, 2}, 8},
        {"too full three times running", {2, 3, 3, 3, 2, 2}, 4},
        {"too full, then starved", {2, 2, 3, 0, 2, 2}, 6},
        {"starved from the start", {0, 0, 2, 2}, 6},
    };
    for (const Case& c : cases) {
        auto sounds = tone();
        SoundPacer pacer(sounds);
        std::vector<int> stream;
        for (std::size_t f = 0; f < c.queued.size(); ++f) {
            const auto& out =
                pacer.next(the_tone(), std::int64_t(f), c.queued[f] * samples_per_frame);
            ASSERT_EQ(out.size() % (samples_per_frame * 2), 0u) << c.what;
            append_left(stream, out.data(), out.size());
        }
        int calls = int(c.queued.size());
        std::vector<int> steady = unpaced(calls);
        EXPECT_EQ(int(stream.size()), c.frames * samples_per_frame) << c.what;
        EXPECT_LE(largest_step(stream), largest_step(steady) * margin) << c.what;
        // After the joins the stream is the game's own sound again.
        ASSERT_GE(stream.size(), std::size_t(samples_per_frame)) << c.what;
        EXPECT_TRUE(std::equal(stream.end() - samples_per_frame, stream.end(),
                               steady.end() - samples_per_frame))
            << c.what;
    }
}

TEST(SoundPacer, ANewStreamBeginsFromSilence) {
    auto sounds = tone();
    SoundPacer pacer(sounds);
    for (int f = 0; f < 5; ++f) pacer.next(the_tone(), f, 2 * samples_per_frame);
    pacer.restart();
    const auto& out = pacer.next(the_tone(), 5, 0);
    std::vector<int> stream = {0};
    append_left(stream, out.data(), out.size());
    EXPECT_EQ(stream.size(), 1u + 2 * samples_per_frame);
    EXPECT_LE(largest_step(stream), largest_step(unpaced(6)) * margin);
    EXPECT_GT(*std::max_element(stream.begin(), stream.end()), 16384 * 9 / 10);
}

} // namespace
} // namespace tulo
