#pragma once
// Playthroughs: recordings with a header that says where the game starts and what a
// player sees at the end. The route finder writes them, the tests replay them.
//
//   #! start boot            the room the game starts in (by name)
//   #! seed 1                the random seed
//   #! set powerup=1         a global set after the new-game reset (any number of these)
//   #! expect room worldmap  at the end: the room,
//   #! expect global gBigCoin1 1          a global's value,
//   #! expect record 1-1 true|true|true   an entry of the map's progress record,
//   #! expect line SaveA.sav 3 MQ==       a line of a saved file (counted from 1; the
//                                         text runs to the end, one space between words).
//   #! restart               the game ends here and starts again from the start room
//                            with the files it saved
//
// Everything else is the recording itself.

#include "game.h"
#include "runtime/recording.h"

#include <string>
#include <vector>

namespace tulo {

struct Expectation {
    enum class What { room, global, record, line } what = What::room;
    std::string name;  // the room, global, record key or file
    int line = 0;      // for a file line
    std::string value; // what it must be
    int source_line = 0;
};

struct Playthrough {
    std::string start = "boot";
    std::uint64_t seed = 1;
    std::vector<std::string> sets;
    std::vector<Recording> parts; // one for each run of the game, split by restarts
    std::vector<Expectation> expect;
};

// Reads a playthrough; `file` names it in messages. Throws ContentError.
Playthrough parse_playthrough(const std::string& text, const std::string& file);
// The header lines that say how a playthrough starts.
std::string playthrough_header(const Playthrough& p);

// A game being played through: the world, and what it saved.
struct PlayedGame {
    World world;
    std::map<std::string, std::string> files;
};

// Starts the game as the playthrough says, with these files in the save folder.
PlayedGame start_playthrough(std::shared_ptr<const Content> content, const Playthrough& p,
                             std::map<std::string, std::string> files = {});
// Plays one frame with these keys held (and the ones held last frame let go).
void play_frame(PlayedGame& g, std::vector<int>& held, const std::vector<int>& keys);
// Replays every part (restarting between them) and answers the game at the end.
PlayedGame replay_playthrough(std::shared_ptr<const Content> content, const Playthrough& p);

// What differs from an expectation, or nothing.
std::string unmet(const PlayedGame& g, const Expectation& e);

} // namespace tulo
