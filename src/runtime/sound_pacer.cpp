#include "sound_pacer.h"

#include <algorithm>
#include <cmath>

namespace tulo {
namespace {

constexpr int channels = 2;
constexpr std::size_t frame_values = std::size_t(samples_per_frame * channels);

// One frame that begins as `from` and ends as `to`, the weight moving evenly between them:
// its first pair is `from`'s and its last is `to`'s.
void crossfade(const std::int16_t* from, const std::int16_t* to, std::int16_t* out) {
    for (int i = 0; i < samples_per_frame; ++i) {
        double w = double(i) / (samples_per_frame - 1);
        for (int c = 0; c < channels; ++c) {
            std::size_t k = std::size_t(i * channels + c);
            out[k] = std::int16_t(std::lround(from[k] * (1 - w) + to[k] * w));
        }
    }
}

} // namespace

SoundPacer::SoundPacer(const std::vector<Sound>& sounds, int low, int high)
    : mixer_(sounds), low_(low * samples_per_frame), high_(high * samples_per_frame),
      last_(frame_values, 0), mixed_(2 * frame_values) {}

void SoundPacer::restart() {
    mixer_.restart();
    held_ = false;
    std::fill(last_.begin(), last_.end(), std::int16_t(0));
}

const std::vector<std::int16_t>& SoundPacer::next(const std::vector<VoiceState>& voices,
                                                  std::int64_t frame, int queued) {
    out_.clear();
    std::int16_t* held = mixed_.data();
    std::int16_t* now = mixed_.data() + frame_values;

    if (held_) {
        // Two frames are due. Running low, both go as they are; otherwise one frame goes
        // in their place, the held one fading into this one. It starts where the stream
        // left off and ends where the next frame begins.
        held_ = false;
        mixer_.mix(held_voices_, held_frame_, held);
        mixer_.mix(voices, frame, now);
        if (queued < low_) {
            out_.assign(mixed_.begin(), mixed_.end());
        } else {
            out_.resize(frame_values);
            crossfade(held, now, out_.data());
        }
        last_.assign(now, now + frame_values);
        return out_;
    }

    if (queued >= high_) {
        // Nothing this time: the frame waits to be folded into the next.
        held_ = true;
        held_frame_ = frame;
        held_voices_ = voices;
        return out_;
    }

    mixer_.mix(voices, frame, now);
    if (queued < low_) {
        // A frame goes in first: it begins as this frame does, which is how the stream
        // would go on, and fades into the frame the stream ended on, so this frame follows
        // it as it followed that one.
        out_.resize(frame_values);
        crossfade(now, last_.data(), out_.data());
    }
    out_.insert(out_.end(), now, now + frame_values);
    last_.assign(now, now + frame_values);
    return out_;
}

} // namespace tulo
