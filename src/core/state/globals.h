#pragma once
// The globals: progress, and everything that passes from one room to the next. They
// live in the game value (as its Extension), so a copy of the game has its own.

#include "runtime/canvas.h"
#include "runtime/world.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace tulo {

// The codes the globals hold.
enum class Clear { notcleared = 0, cleared = 1, secretexit = 2 };
enum class PostChange {
    defaultstart = -1,
    placedstart = 0,
    pipestart = 1,
    jumpstart = 2,
    vinestart = 3
};
enum class Mount { onfoot = 0, ondravo = 1, inshoe = 2 };
enum class OnOff { onoffsolid = 0, onoffpassable = 1 };
enum class Holding { none = 0, overhead = 1, infront = 2 };
enum class PipeType { nearend = 0, farend = 1 }; // which end of the map-pipe area was used
constexpr int noinstance_id = -4;

struct Globals : Extension {
    // --- reset by init_globals, the new game ---
    int timer = 0; // the level clock, in units of 60 frames
    int world = 1;
    int coins = 0;
    int lives = 5;
    int score = 0;
    int pelkostart = 0; // 0: the next level room start is a fresh entry
    int clear = 0;      // a Clear
    int died = 0;
    int powerup = 0; // the hero's form, 0..17
    int reserveitem = 0;
    int checkpoint = noinstance_id;
    int checkpointroom = noinstance_id;
    int palacered = 0, palaceblue = 0, palaceyellow = 0, palacegreen = 0;
    int postchange = -1; // a PostChange
    Real postx, posty;
    int dravo = 0;  // a Mount
    int ycolor = 0; // the companion's colour, the shoe's kind: 0..3
    int cardscore = 80000;
    int pswitch = 0; // P-switch frames left when a level room ended
    int star = 0;    // star-power frames left when a level room ended
    int onoffblock = 0;
    std::array<int, 3> prize{};
    int pipetype = 0;
    std::array<int, 16> inventory{}; // [0] the count, [1..15] item codes

    // --- set once at start by the frame controller ---
    int carrieditem = noinstance_id;
    int carriedsprite = noinstance_id;
    int shallihold = 0;
    int levelmusic = 20;
    std::map<std::string, std::string> worldmap, cardgame; // the progress records
    Font messagefont, font, wdigits, gdigits;
    int mapBattle = 0;
    int d_Left = 1, d_Right = 2, d_Up = 3, d_Down = 4;

    // --- the rest ---
    std::string file = "SaveA.sav";
    std::string Level1Tutorial = "0"; // the progress file's token; the hints are on at "true"
    int gBigCoin1 = 0, gBigCoin2 = 0, gBigCoin3 = 0;
    int gCurrentWorld = 0, gCurrentLevel = 0;
    std::vector<std::string> gLevelInfo;

    // --- kept for the game's own rules, not globals of the game ---
    int hurried = 0;                     // the hurry-up of this level's clock has sounded
    int timeup = 0;                      // this level's clock ran out; the death is still due
    int achievements_service = 1;        // the achievements service answers: ours always does
    bool direct_start = false;           // a room tried directly: no start-up, no title
    std::vector<std::string> trial_sets; // "name=value" for the workbench, after each reset

    std::unique_ptr<Extension> clone() const override { return std::make_unique<Globals>(*this); }
    void list_globals(std::vector<std::pair<std::string, FieldValue>>& out) const override;
    bool set_global(const std::string& name, const FieldValue& value) override;
};

inline Globals& globals(World& w) { return w.extension<Globals>(); }
inline const Globals& globals(const World& w) { return w.extension<Globals>(); }

// The new game: every global of the first group back to its new-game value, nothing else.
void init_globals(Globals& g);

// Applies the workbench's "name=value" settings; false at the first one that names no
// global or gives it a value it cannot hold, with what is wrong in `problem`.
bool apply_trial_sets(Globals& g, std::string* problem = nullptr);

} // namespace tulo
