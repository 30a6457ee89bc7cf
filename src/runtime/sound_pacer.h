#pragma once
// Paces the game's sound to the speaker. The game makes one frame of sound per frame it
// runs, but the speaker's clock and the game's drift apart, and steps come late or two at
// a time. The pacer keeps what is queued for the speaker between a low and a high mark by
// leaving out or putting in a whole frame now and then, always through a crossfade that
// begins where the stream left off and ends where the next frame begins, so the sound
// never jumps.

#include "sound.h"

#include <cstdint>
#include <vector>

namespace tulo {

class SoundPacer {
public:
    // Under `low` frames queued the speaker is about to starve and a frame is put in; at
    // `high` frames or more the sound lags the picture and a frame is left out.
    explicit SoundPacer(const std::vector<Sound>& sounds, int low = 1, int high = 3);

    // The sound to queue after the game has run `frame` with these voices, given how much
    // is queued already (in stereo pairs): none, one frame or two, as interleaved 16-bit
    // stereo.
    const std::vector<std::int16_t>& next(const std::vector<VoiceState>& voices, std::int64_t frame,
                                          int queued);
    // A new stream, on a new device: it begins from silence.
    void restart();

private:
    Mixer mixer_;
    int low_, high_; // in stereo pairs
    // A frame held back: mixed on the next call together with that call's frame.
    bool held_ = false;
    std::int64_t held_frame_ = 0;
    std::vector<VoiceState> held_voices_;
    std::vector<std::int16_t> last_; // the frame the stream ends on (silence at first)
    std::vector<std::int16_t> mixed_, out_;
};

} // namespace tulo
