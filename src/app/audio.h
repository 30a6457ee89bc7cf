#pragma once
// The sound device. Each game frame's voices are mixed into one frame of samples and
// queued, a few frames ahead of the speaker, paced so that the queue neither starves nor
// grows while the speaker's clock and the game's drift apart. The game value never learns
// whether a device exists: without one the game is silent and otherwise the same, and a
// device that vanishes is reopened when one comes back.

#include "runtime/sound.h"
#include "runtime/sound_pacer.h"
#include "runtime/world.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace tulo {

class Audio {
public:
    explicit Audio(const std::vector<Sound>& sounds);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Device events: one removed, one added.
    void handle(const SDL_Event& event);
    // Mixes and queues the frame the world has just run.
    void after_frame(const World& world);

private:
    void open();
    void close();

    SoundPacer pacer_;
    SDL_AudioDeviceID device_ = 0;
    std::uint32_t last_try_ = 0; // SDL ticks of the last attempt to open a device
    bool tried_ = false;
    std::vector<VoiceState> voices_;
};

} // namespace tulo
