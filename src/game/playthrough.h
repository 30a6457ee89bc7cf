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

#include <array>
#include <set>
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
    bool names_start = false, names_seed = false; // the header gives them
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
    std::set<std::string> changed; // files changed since whoever keeps them wrote them out
};

// Starts the game as the playthrough says (room, seed, sets) on top of `base` (the save
// folder's files, the layout).
PlayedGame start_playthrough(std::shared_ptr<const Content> content, const Playthrough& p,
                             GameStart base);
// The same with these files in the save folder.
PlayedGame start_playthrough(std::shared_ptr<const Content> content, const Playthrough& p,
                             std::map<std::string, std::string> files = {});
// Plays one frame with these keys held (and the ones held last frame let go).
void play_frame(PlayedGame& g, std::vector<int>& held, const std::vector<int>& keys);
// Ends the game as a player does (its game end runs), keeping what it saves then.
void finish_game(PlayedGame& g);

// Plays a playthrough frame by frame: each part's keys, pad and touches, the game
// ending and starting again from the start room with the files it saved wherever a
// part ends.
// After each frame the outbox holds what that frame asked of the outside world (the
// first frame's also what building the room asked); the next frame clears it.
class PlaythroughPlayer {
public:
    PlaythroughPlayer(std::shared_ptr<const Content> content, Playthrough p, GameStart base = {});

    // Plays the recording's next frame, restarting first where a part has ended; false,
    // with no frame played, once the recording is over: every part played to its end or
    // to its game's end.
    bool play();
    // A frame with nothing held or touched, to run on past the end of the recording.
    void idle();
    // The frames the recording holds, over all its parts.
    int frames() const;

    PlayedGame& game() { return game_; }
    // Every game of the playthrough draws into this picture.
    void set_picture(Picture* picture);
    // And every game of it is watched by this after each frame's phases.
    void set_frame_watch(World::FrameWatch* watch);

private:
    void frame(); // the recording's next frame, or one past its end

    std::shared_ptr<const Content> content_;
    Playthrough p_;
    GameStart base_;
    PlayedGame game_;
    std::size_t part_ = 0;
    RecordingPlayer recording_{Recording{}}; // the part being played
    // A point is let go where it last was, so that a tap lands on what it touched.
    std::array<std::pair<int, int>, touch_points> last_at_{};
    bool fresh_ = true; // no frame played yet in this game
    Picture* picture_ = nullptr;
    World::FrameWatch* watch_ = nullptr;
};

// Replays every part (restarting between them) and answers the game at the end.
PlayedGame replay_playthrough(std::shared_ptr<const Content> content, const Playthrough& p);

// What differs from an expectation, or nothing.
std::string unmet(const PlayedGame& g, const Expectation& e);

} // namespace tulo
