#pragma once
// The workbench's commands, one function each; main.cpp parses the command line.

#include <cstdint>
#include <string>
#include <vector>

namespace tulo::dev {

struct PlayOptions {
    std::string room;
    std::string content;
    int frames = -1; // -1: as long as the keys, else 1
    std::string keys;
    std::vector<std::string> fields;
    std::vector<std::string> sets;
    std::vector<std::string> watch;
    std::uint64_t seed = 1;
    bool seed_given = false; // --seed stands over a playthrough's own seed
    std::string save_dir;
    bool touch = false;
    std::string shot;
    bool boxes = false;
    bool last = false;
};

struct SoakOptions {
    std::string content;
    std::vector<std::string> rooms; // none: every room that is made
    int seeds = 3;
    std::uint64_t first_seed = 1;
    int frames = 3600;
    int threads = 1;
    std::string out_dir = ".";
};

struct RouteOptions {
    std::string content;
    std::string plan;     // the legs to search
    std::string out;      // the playthrough written
    int beam = 48;        // nodes kept each round
    int step_frames = 6;  // frames a move is held
    int max_steps = 3000; // rounds a leg may take
    int threads = 1;
};

int play(const PlayOptions& o);
// Searches for the keys of a plan's legs and writes the playthrough; 1 if none is found
// or what it shows at the end differs from the plan's expectations.
int route(const RouteOptions& o);
// Plays rooms with seeded random keys, checking every frame; 1 when any run failed.
int soak(const SoakOptions& o);
int list(const std::string& content, const std::string& what, bool long_form);
int check(const std::string& content, const std::vector<std::string>& paths);
int diff(const std::string& a, const std::string& b);
int room_picture(const std::string& content, const std::string& room, const std::string& out,
                 bool boxes);
int sheet(const std::string& content, const std::string& pattern, const std::string& out);
int sound(const std::string& content, const std::string& name, const std::string& out);
int scale(int factor, const std::string& in, const std::string& out);

} // namespace tulo::dev
