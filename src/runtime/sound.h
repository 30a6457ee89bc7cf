#pragma once
// Sounds and tunes: text scores for one small synthesiser, rendered once at load into
// samples, then mixed voice by voice. The game value only holds which voices sound
// (see Voices in world.h); mixing is a pure function of that list and the frame,
// so the audio device never changes what the game does.

#include "error.h"
#include "ids.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tulo {

constexpr int sample_rate = 48000;
constexpr int frames_per_second = 60;
constexpr int samples_per_frame = sample_rate / frames_per_second;

struct SoundScore; // a score as read, kept so a tune can be rendered when first played

struct Sound {
    std::string name;
    std::string file;
    int line = 0;
    bool music = false;          // a tune (content/music) rather than an effect
    std::vector<float> samples;  // mono, -1..1, at sample_rate; empty until rendered
    std::int64_t length = 0;     // in samples, known without rendering
    std::int64_t loop_start = 0; // where a looped voice goes back to, in samples
    std::shared_ptr<const SoundScore> score;
    // Length in frames of the game, rounded up.
    int frames() const { return int((length + samples_per_frame - 1) / samples_per_frame); }
    bool rendered() const { return !samples.empty() || length == 0; }
};

// When a sound's samples are made: at once, or when it is first played (tunes are long,
// and neither the workbench nor the tests ever hear them).
enum class Render { now, when_played };

// Reads every score under each folder (recursively, sorted by path). `music` marks tunes.
// Throws ContentError, or with `errors` notes each file's mistake there and goes on
// without that file.
std::vector<Sound> load_sounds(const std::string& folder, bool music, Render when = Render::now,
                               ContentErrors* errors = nullptr);
// One score file, named by its stem.
Sound load_sound(const std::string& file, bool music, Render when = Render::now);
// The same sound with its samples made.
Sound rendered(const Sound& sound);
// The first `frames` game frames of a sound (all of it when shorter), made alone, for a
// look at a long tune without making all of it. Its loudness is set by that part alone.
std::vector<float> rendered_opening(const Sound& sound, int frames);

// One voice as the mixer sees it.
struct VoiceState {
    SoundId sound;
    std::int64_t started = 0; // frame in which it was started
    bool loop = false;
    int priority = 0;
    double pitch = 1;
    double gain = 1;
};

// Mixes the voices sounding in frame `frame` into `out` (samples_per_frame stereo pairs,
// interleaved, 16-bit). At most `max_voices` sound at once; the lowest priorities (then
// the oldest) are left out. Voices are faded in and out over a few milliseconds so that
// starting, stopping and leaving out never click, and the sum is limited, never clipped.
class Mixer {
public:
    explicit Mixer(const std::vector<Sound>& sounds, int max_voices = 16);
    void mix(const std::vector<VoiceState>& voices, std::int64_t frame, std::int16_t* out);
    // Forgets every voice heard, for a stream that begins again from silence: the voices
    // of the next frame mixed fade in.
    void restart() { fades_.clear(); }

private:
    // A voice the mixer has heard, kept until it has faded out after leaving the list
    // or being left out, so that no voice ever stops on a hard edge.
    struct Fade {
        VoiceState voice;
        int twin = 0;        // tells apart identical voices started together
        float presence = 0;  // 0..1, ramps toward 1 while it sounds, 0 when it does not
        float gain = 0;      // the voice's gain, ramped so changes do not click
        bool wanted = false; // listed and chosen in this frame
    };
    const Sound& playable(SoundId s);
    const std::vector<Sound>& sounds_;
    std::vector<std::unique_ptr<Sound>> late_; // tunes rendered when first played
    int max_voices_;
    std::vector<Fade> fades_;
};

// One pass of a sound (or of a tune, up to its loop) as a 16-bit stereo WAV file.
bool write_wav(const std::string& path, const Sound& sound);

} // namespace tulo
