#include "loop.h"

#include "outbox.h"
#include "step_clock.h"

#include <chrono>
#include <thread>

namespace tulo {

namespace {

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::int64_t ns_per_ms = 1'000'000;

// Sleeps what can be slept of `ns`; the clock absorbs a late wake-up.
void wait(std::int64_t ns) {
    if (ns >= ns_per_ms)
        SDL_Delay(Uint32(ns / ns_per_ms));
    else
        std::this_thread::yield();
}

void read_events(Frontend& s) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            s.world.end_game();
            break; // the game's own end then runs
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) s.input.release_all();
            break;
        case SDL_AUDIODEVICEADDED:
        case SDL_AUDIODEVICEREMOVED:
            s.audio.handle(e);
            break;
        default:
            s.input.handle(e, s.window);
            break;
        }
    }
}

void step(Frontend& s) {
    read_events(s);
    std::vector<KeyEvent> events = s.input.before_frame(s.world);
    if (s.recording) s.recording->add_frame(events, s.input.frame_touches(s.picture.overlay_scale));
    s.world.frame(events);
    s.audio.after_frame(s.world);
    OutboxContext outside{s.window, s.picture, s.windowed};
    carry_out(s.world.outbox(), outside);
    s.saves.write_changed(s.world.files(), s.world.changed_files());
    s.world.changed_files().clear();
}

} // namespace

void run(Frontend& s) {
    StepClock clock(now_ns(), frames_per_second);
    while (!s.world.ended()) {
        int steps = clock.take(now_ns());
        if (steps == 0) {
            wait(clock.until_next(now_ns()));
            continue;
        }
        for (int i = 0; i < steps && !s.world.ended(); ++i) step(s);
        // A minimised window is not drawn: some systems would block the present.
        if (!s.window.minimised()) s.window.show(s.picture);
    }
}

} // namespace tulo
