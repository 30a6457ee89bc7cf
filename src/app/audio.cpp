#include "audio.h"

namespace tulo {

namespace {

constexpr int channels = 2;
constexpr int pair_bytes = channels * int(sizeof(std::int16_t));
// The device pulls this many samples at a time: small, for a short way to the speaker.
constexpr Uint16 device_buffer = 512;
constexpr std::uint32_t retry_ms = 1000;

} // namespace

Audio::Audio(const std::vector<Sound>& sounds) : pacer_(sounds) {
    if (SDL_WasInit(SDL_INIT_AUDIO)) open();
}

Audio::~Audio() { close(); }

void Audio::open() {
    tried_ = true;
    last_try_ = SDL_GetTicks();
    SDL_AudioSpec want{};
    want.freq = sample_rate;
    want.format = AUDIO_S16SYS;
    want.channels = channels;
    want.samples = device_buffer;
    SDL_AudioSpec got{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (!device_) return;
    pacer_.restart();
    SDL_PauseAudioDevice(device_, 0);
}

void Audio::close() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void Audio::handle(const SDL_Event& e) {
    if (e.type == SDL_AUDIODEVICEREMOVED && !e.adevice.iscapture && e.adevice.which == device_)
        close();
    else if (e.type == SDL_AUDIODEVICEADDED && !e.adevice.iscapture && !device_ &&
             SDL_WasInit(SDL_INIT_AUDIO))
        open();
}

void Audio::after_frame(const World& world) {
    if (!device_) {
        if (SDL_WasInit(SDL_INIT_AUDIO) && (!tried_ || SDL_GetTicks() - last_try_ >= retry_ms))
            open();
        if (!device_) return;
    }
    // Some drivers report a lost device only by stopping.
    if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
        close();
        return;
    }
    voices_.clear();
    for (const Voice& v : world.voices())
        voices_.push_back({v.sound, v.started, v.loop, v.priority, v.pitch, 1.0});
    int queued = int(SDL_GetQueuedAudioSize(device_)) / pair_bytes;
    const std::vector<std::int16_t>& out = pacer_.next(voices_, world.frame_number(), queued);
    if (!out.empty())
        SDL_QueueAudio(device_, out.data(), Uint32(out.size() * sizeof(std::int16_t)));
}

} // namespace tulo
