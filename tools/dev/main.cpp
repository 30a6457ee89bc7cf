// tulo-dev: the workbench. It needs no display and no sound device.

#include "workbench.h"

#include "runtime/error.h"

#include <CLI/CLI.hpp>
#include <iostream>

using namespace tulo;

int main(int argc, char** argv) {
    CLI::App app{"Tulo World's workbench"};
    app.set_version_flag("--version", TULO_VERSION);
    app.require_subcommand(1);
    app.fallthrough(); // --content may also follow the command
    std::string content = TULO_CONTENT_DIR;
    app.add_option("--content", content, "another content root (for test fixtures)");

    dev::PlayOptions po;
    auto* play = app.add_subcommand("play", "run a room and print one JSON line a frame");
    play->add_option("room", po.room, "a room's name, or a path to a room file")->required();
    play->add_option("--frames", po.frames, "frames to run; 0 prints the room as built");
    play->add_option("--keys", po.keys, "a recording or playthrough: a file, or the text itself");
    play->add_option("--fields", po.fields, "only these watched fields")->delimiter(',');
    play->add_option("--set", po.sets, "GLOBAL=VALUE, applied after the new-game reset");
    play->add_option("--watch", po.watch, "kinds whose active instances are listed");
    auto* seed = play->add_option("--seed", po.seed, "the random seed");
    play->add_option("--save-dir", po.save_dir, "the save folder (a fresh temporary one if not)");
    play->add_flag("--touch", po.touch, "the phone layout");
    play->add_option("--shot", po.shot, "write the last frame's view to this PNG");
    play->add_flag("--boxes", po.boxes, "draw every instance's box on the shot");
    play->add_flag("--last", po.last, "print only the last line");

    std::string what;
    bool long_form = false;
    auto* list = app.add_subcommand("list", "kinds, sprites, sounds or rooms, one a line");
    list->add_option("what", what)
        ->required()
        ->check(CLI::IsMember({"kinds", "sprites", "sounds", "rooms"}));
    list->add_flag("--long", long_form, "a kind's parent, box and creation settings");

    std::vector<std::string> paths;
    auto* check = app.add_subcommand("check", "check every content file (or those given)");
    check->add_option("paths", paths);

    std::string a, b;
    auto* diff = app.add_subcommand("diff", "the first frame and field where two traces differ");
    diff->add_option("a", a)->required();
    diff->add_option("b", b)->required();

    std::string room, out;
    bool boxes = false;
    auto* room_cmd = app.add_subcommand("room", "the whole room as one picture");
    room_cmd->add_option("room", room)->required();
    room_cmd->add_option("out", out)->required();
    room_cmd->add_flag("--boxes", boxes, "draw every instance's box");

    std::string pattern;
    auto* sheet = app.add_subcommand("sheet", "matching sprites, every frame, enlarged");
    sheet->add_option("pattern", pattern)->required();
    sheet->add_option("out", out)->required();

    std::string name;
    auto* sound = app.add_subcommand("sound", "a sound, or one pass of a tune, as WAV");
    sound->add_option("name", name)->required();
    sound->add_option("out", out)->required();

    int factor = 2;
    std::string in;
    auto* scale = app.add_subcommand("scale", "a picture through the hq2x or hq4x filter");
    scale->add_option("factor", factor)->required()->check(CLI::IsMember({2, 4}));
    scale->add_option("in", in)->required();
    scale->add_option("out", out)->required();

    dev::SoakOptions so;
    auto* soak =
        app.add_subcommand("soak", "plays rooms with seeded random keys, checking each frame");
    soak->add_option("rooms", so.rooms, "rooms by name (every room that is made if none)");
    soak->add_option("--seeds", so.seeds, "seeds a room, counting from --seed");
    soak->add_option("--seed", so.first_seed, "the first seed");
    soak->add_option("--frames", so.frames, "frames a run");
    soak->add_option("--threads", so.threads, "runs side by side");
    soak->add_option("--out", so.out_dir, "where a failing run's keys are written");

    dev::RouteOptions ro;
    auto* route = app.add_subcommand("route", "searches for the keys of a plan's legs");
    route->add_option("plan", ro.plan, "the plan: header lines and legs")->required();
    route->add_option("out", ro.out, "the playthrough to write")->required();
    route->add_option("--beam", ro.beam, "nodes kept each round");
    route->add_option("--step", ro.step_frames, "frames a move is held");
    route->add_option("--max-steps", ro.max_steps, "rounds a leg may take");
    route->add_option("--threads", ro.threads, "searches side by side");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    try {
        po.content = content;
        po.seed_given = seed->count() > 0;
        if (*play) return dev::play(po);
        so.content = content;
        if (*soak) return dev::soak(so);
        ro.content = content;
        if (*route) return dev::route(ro);
        if (*list) return dev::list(content, what, long_form);
        if (*check) return dev::check(content, paths);
        if (*diff) return dev::diff(a, b);
        if (*room_cmd) return dev::room_picture(content, room, out, boxes);
        if (*sheet) return dev::sheet(content, pattern, out);
        if (*sound) return dev::sound(content, name, out);
        if (*scale) return dev::scale(factor, in, out);
    } catch (const ContentError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "tulo-dev: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
