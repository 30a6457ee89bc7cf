#pragma once
// The squares of the world map the walker can stand on and name: the level stones that
// lead into a level and remember whether it is won and which ways are open, the castles,
// the start, and the save spots. Also the map's ground: the land and the water the walker
// cannot cross, and the paths and bridges it walks on.

#include "core/entity/terrain.h"
#include "core/level/scenery.h"
#include "core/state/globals.h"
#include "runtime/instance.h"

#include <array>
#include <optional>
#include <string>

namespace tulo {

// Every map node: what the walker shows in the box while it stands on it, and whether
// the jump key takes it in.
class WorldParent : public Instance {
public:
    enum class Enterable { yes = 0, no = 1 };

    std::string levelname;
    int ready = 0; // an Enterable
    int levelworld = 0;
    int levelnumb = 0;

    static void describe(Describe<WorldParent> d);

    // Whether the jump key takes the walker in now: enterable, and its room made.
    virtual bool can_enter() const { return ready == int(Enterable::yes); }
    // The room behind the node was finished (clear 1).
    virtual void complete() {}
    // Goes to the room behind the node.
    virtual void enter() {}
};

// The sides of a level node, in the order of its open flags and of its record.
enum class Side { down = 0, up = 1, right = 2, left = 3 };
constexpr int side_count = 4;

// A level node: leads into a level's first room, or back to the trail flag Tulo reached
// before he fell. Unbeaten, it lets the walker leave only by the sides it has opened;
// beaten, by every side.
class PanelParent : public WorldParent {
public:
    enum Timers { takeover = 0 };
    static constexpr int takeover_delay = 1; // once the walker has taken its place

    RoomId myroom; // the level's first room
    int beaten = 0;
    std::array<int, side_count> open{}; // by Side
    int cpoint = noinstance_id;         // a trail flag taken over from the level, or none

    static void describe(Describe<PanelParent> d);
    void create() override;
    void room_end() override;

    bool can_enter() const override;
    void complete() override;
    void enter() override;

    bool is_open(Side s) const { return beaten == 1 || open[std::size_t(s)] == 1; }
    void open_side(Side s) { open[std::size_t(s)] = 1; }
    // An unbeaten node's open sides into the record (a beaten one's mark is there already).
    void keep_flags();

    // The beaten look at once, and with its animation and sound.
    virtual void showbeaten() {}
    virtual void animatebeaten() {}

private:
    void on_takeover();
    RoomId room_to_enter() const;
};

// The numbered level stone.
class LevelPanel final : public PanelParent {
public:
    static constexpr Real glint_speed = 0.15;
    static constexpr int digit_x = 7, digit_y = 7;
    static constexpr int beaten_frame = 3;

    static void describe(Describe<LevelPanel> d) { PanelParent::describe(d); }
    void create() override;
    void room_start() override;
    void draw(Canvas& canvas) const override;
    void animation_end() override;
    void showbeaten() override;
    void animatebeaten() override;
};

// A castle at the end of a road: it falls into ruin when beaten.
class LevelCastle final : public PanelParent {
public:
    enum class Look { standing = 0, ruined = 1 };

    static void describe(Describe<LevelCastle> d) { PanelParent::describe(d); }
    void create() override;
    void room_start() override;
    void showbeaten() override;
    void animatebeaten() override;
};

// Where the road starts: named, never entered.
class StartNode final : public WorldParent {
public:
    static constexpr Real wave_speed = 0.15;
    static void describe(Describe<StartNode> d) { WorldParent::describe(d); }
    void create() override;
};

// A save spot: a post by a node; the walker offers to save when it comes back to the
// node from a level it finished. It covers the node's 16 x 16 square.
class Saver final : public Instance {
public:
    static constexpr int behind_the_nodes = 100;
    static void describe(Describe<Saver> d) { Instance::describe(d); }
    void create() override;
};

// The map's props (peaks, woods, houses): scenery in front of the ground.
class MapScenery final : public Scenery {
public:
    static constexpr int in_front_of_the_ground = 500;
    static void describe(Describe<MapScenery> d) { Scenery::describe(d); }
    void create() override { depth = in_front_of_the_ground; }
};

// A coin lying on the map for the look of it.
class MapCoin final : public Instance {
public:
    static constexpr Real spin_speed = 0.15;
    static void describe(Describe<MapCoin> d) { Instance::describe(d); }
    void create() override;
};

// A round stone button for a finger or the mouse, which keeps its place in the view as
// the map scrolls under it: it is placed where it stands in the view, from its corner.
// Let go over it, it goes to its room.
class MapButton : public Instance {
public:
    static constexpr int button_depth = -2000; // in front of the map box

    static void describe(Describe<MapButton> d) { Instance::describe(d); }
    void create() override;
    void begin_step() override;
    void step() override;
    void draw(Canvas& canvas) const override;

    virtual void pressed() {}
};

// Home to the title. The game is left as a quit leaves it: what was not saved is gone,
// and the title starts the next game from a new-game reset.
class BtnHomeMap final : public MapButton {
public:
    static void describe(Describe<BtnHomeMap> d) { MapButton::describe(d); }
    void pressed() override;
};

// Back to the first map, from the map beyond the pipe.
class BtnLeftMap final : public MapButton {
public:
    static void describe(Describe<BtnLeftMap> d) { MapButton::describe(d); }
    void pressed() override;
};

// The ground of the map. Land and water are walls to the walker (land is drawn by the
// room's theme, the water is the background); the paths and bridges are what it walks
// on, drawn by the theme and never tested.
class MapLand final : public Solid {
public:
    static void describe(Describe<MapLand> d) { Solid::describe(d); }
};
class MapPath : public Terrain {
public:
    static void describe(Describe<MapPath> d) { Terrain::describe(d); }
};
class MapBridge final : public MapPath {
public:
    static void describe(Describe<MapBridge> d) { MapPath::describe(d); }
};

// The progress record of the map: text keyed by placed identities and a few names.
bool has_record(const World& world, const std::string& key);
std::string record(const World& world, const std::string& key);
void set_record(World& world, const std::string& key, const std::string& value);
// A node's key: its placed identity as decimal text.
std::string record_key(const Instance& node);
// Positions are kept as numbers in text; a missing key, or a text that is no number
// (a record damaged on the disk), gives none.
std::optional<Real> record_number(const World& world, const std::string& key);
void set_record_number(World& world, const std::string& key, Real value);

void register_nodes(Registry& registry);

} // namespace tulo
