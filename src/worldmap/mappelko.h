#pragma once
// Tulo on the world map: he walks from square to square of a 32-px grid on the arrows,
// shows the name of the node he stands on, goes into its level with the jump key and
// opens his item box with the item key. Made again at every visit to the map, he first
// answers how the last room ended: a won level is marked on the map, a lost map battle
// walks him back to where he last stood safe. He also draws the map box along the
// bottom of the view: the node's name, the level's big coins, lives, score and the
// reserve item, or the item box.

#include "core/entity/map_walker.h"

#include <string>

namespace tulo {

class WorldParent;
class PanelParent;

enum class Heading { up, down, left, right };

class MapPelko final : public MapWalkerFace {
public:
    enum Timers { stepend = 0, eventstep = 1, eventend = 2, musicstart = 3, spinstart = 4 };
    // --- walking: 32 px a press ---
    static constexpr Real step_speed = 2;
    static constexpr int step_frames = 16;
    static constexpr Real walk_animation = 0.35;
    // --- coming back from a room ---
    static constexpr int event_delay = 30; // before the node under him reacts
    static constexpr int event_hold = 60;  // before he is free again
    static constexpr Real walkback_speed = 1;
    static constexpr int spin_delay = 1;
    static constexpr int spin_priority = 1;
    static constexpr int music_delay = 1;
    static constexpr int music_priority = 99;
    // --- where he looks, from his look's top-left corner ---
    static constexpr int centre = 8;                       // the node or save spot he stands on
    static constexpr int wall_above = -8, wall_below = 23; // the walls a step would cross
    static constexpr int wall_left = -4, wall_right = 23;
    // --- the item box ---
    static constexpr int no_slot = 0, reserve_slot = 16;
    // --- the map box, from the view's corner ---
    static constexpr int box_x = 32, box_y = 186;
    static constexpr int name_x = 164, name_y = 197;
    static constexpr int name_room = 104; // up to the big coins' compartment
    static constexpr int big_coin_x = 277, big_coin_step = 15, big_coin_y = 194;
    static constexpr int lives_x = 64, lives_y = 198, lives_width = 2;
    static constexpr int score_x = 97, score_y = 198, score_width = 7;
    static constexpr int reserve_x = 330, reserve_y = 193;
    static constexpr int slot_x = 39, slot_step = 19, slot_y = 193;
    static constexpr Real box_alpha = 0.7;
    // In front of the whole map, behind the menus.
    static constexpr int map_box_depth = -1000;

    std::string mytext; // the name of the node under him; empty while he steps
    int inventory = 0;  // 1 while the item box is open
    int boxselection = 1;
    Real returnx, returny; // where a walk-back leads
    int getBigCoinsInfo = 1;
    int drawBigCoins = 0;

    static void describe(Describe<MapPelko> d);
    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;

    bool stands_ready() const override { return MapWalkerFace::stands_ready() && !stepping(); }
    // A game saved here comes back here, with every way he has opened.
    void keep_map() override;

    // Off the map into a room: where he stands is kept for the next visit.
    virtual void leavemap();
    // A form was taken from the item box.
    virtual void itemtaken();

    // The first node under his centre, the level node among them, the save spot.
    WorldParent* node_under();
    PanelParent* level_node_under();
    bool on_a_save_spot();

    void on_stepend();
    void on_eventstep();
    void on_eventend();
    void on_musicstart();
    void on_spinstart();

private:
    bool stepping() const { return hspeed != 0 || vspeed != 0; }
    bool walking_back() const { return ready == int(WalkerReady::walkingback); }
    bool wall_ahead(Heading h);
    bool try_arrows();
    void try_step(Heading h);
    void read_node_under();
    void read_big_coins(int levelworld, int levelnumb);
    void forget_node();
    void arrive_back();
    void item_box();
    void take_selected();
    void offer_save();
    void draw_map_box(Canvas& canvas) const;
};

void register_mappelko(Registry& registry);

} // namespace tulo
