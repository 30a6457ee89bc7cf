// build/tulo: the game in a window, with its keyboard, gamepad, touch, sound and save
// folder.

#include "audio.h"
#include "input.h"
#include "loop.h"
#include "options.h"
#include "save_folder.h"
#include "window.h"

#include "atomic_write.h"
#include "game/game.h"
#include "runtime/recording.h"

#include <SDL.h>

#include <filesystem>
#include <iostream>

namespace tulo {

namespace {

namespace fs = std::filesystem;

constexpr int start_failure = 1;
constexpr int usage_error = 2;
// The first window shows the view at most this many times, less when the screen is small.
constexpr int first_window_factor = 3;
// Every game starts from the same seed, so a recording of it plays back the same.
constexpr std::uint64_t game_seed = 1;

// SDL for the time the program runs.
struct SdlLibrary {
    bool ok = false;
    SdlLibrary() {
        // Pad buttons by position, as the game knows them, whatever their labels say.
        SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
        ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) == 0;
        // No sound device is no reason to stop: the game runs the same in silence.
        if (ok && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) SDL_Log("no sound: %s", SDL_GetError());
    }
    ~SdlLibrary() { SDL_Quit(); }
};

fs::path save_folder(const Options& o) {
    if (!o.save_dir.empty()) return o.save_dir;
    char* pref = SDL_GetPrefPath("tulo", "tulo-world");
    if (!pref) return {};
    fs::path folder(pref);
    SDL_free(pref);
    return folder;
}

// The largest whole factor of the view, up to first_window_factor, that fits the screen.
std::pair<int, int> first_window_size(int view_w, int view_h) {
    int factor = first_window_factor;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        while (factor > 1 && (view_w * factor > usable.w || view_h * factor > usable.h)) --factor;
    return {view_w * factor, view_h * factor};
}

int play(const Options& o) {
    std::shared_ptr<const Content> content;
    RoomId first{0};
    try {
        bool room_file = !o.room.empty() && fs::is_regular_file(o.room);
        content = load_game_content(TULO_CONTENT_DIR, room_file ? o.room : "");
        if (!o.room.empty()) {
            first = room_named(*content, o.room);
            if (!content->get(first)) {
                std::cerr << "tulo: there is no room named " << o.room << '\n';
                return usage_error;
            }
        }
    } catch (const ContentError& e) {
        std::cerr << e.what() << '\n';
        return start_failure;
    }
    if (!content->get(first)) {
        std::cerr << "tulo: the room order names no room\n";
        return start_failure;
    }
    // A room the order names ahead of its file cannot be played yet.
    if (!content->get(first)->made()) {
        std::cerr << "tulo: the room " << content->get(first)->name << " is not made yet\n";
        return o.room.empty() ? start_failure : usage_error;
    }

    SdlLibrary sdl;
    if (!sdl.ok) {
        std::cerr << "tulo: " << SDL_GetError() << '\n';
        return start_failure;
    }
    fs::path folder = save_folder(o);
    if (folder.empty()) {
        std::cerr << "tulo: no save folder: " << SDL_GetError() << '\n';
        return start_failure;
    }
    SaveFolder saves(folder, std::cerr);

    std::optional<World> world;
    try {
        GameStart start;
        start.room = first;
        start.seed = game_seed;
        start.files = saves.read_all();
        // The phone layout, when asked for or when the device has a touch screen.
        start.touch = o.touch || SDL_GetNumTouchDevices() > 0;
        world.emplace(new_game(content, start));
    } catch (const ContentError& e) {
        std::cerr << e.what() << '\n';
        return start_failure;
    } catch (const std::exception& e) {
        std::cerr << "tulo: " << e.what() << '\n';
        return start_failure;
    }

    const ViewSetup& view = content->get(first)->view;
    auto [w, h] = first_window_size(view.w, view.h);
    std::string error;
    std::unique_ptr<Window> window = Window::open("Tulo World", w, h, error);
    if (!window) {
        std::cerr << "tulo: no window: " << error << '\n';
        return start_failure;
    }
    Picture picture;
    world->set_picture(&picture);
    Input input((folder / pad_mappings_file).string());
    Audio audio(content->sounds);
    RecordingWriter recording;

    Frontend frontend{*world, *window, input,      audio,
                      saves,  picture, o.windowed, o.record.empty() ? nullptr : &recording};
    run(frontend);

    if (!o.record.empty()) {
        std::string failed = write_atomically(o.record, format_recording(recording.recording()));
        if (!failed.empty()) {
            std::cerr << "tulo: the recording was not written: " << failed << '\n';
            return start_failure;
        }
    }
    return 0;
}

} // namespace

} // namespace tulo

int main(int argc, char** argv) {
    tulo::ParsedOptions parsed = tulo::parse_options(argc, argv);
    if (parsed.exit_code) return *parsed.exit_code;
    return tulo::play(parsed.options);
}
