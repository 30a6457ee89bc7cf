#pragma once
// The map walker's public face: what the frame controller and the menus over the world
// map act on. The walker itself (`mappelko`) lives with the world map family and
// derives from this, so the core can hold it without including it.

#include "runtime/instance.h"

namespace tulo {

enum class WalkerReady { idle = 0, busy = 1, walkingback = 2 };

class MapWalkerFace : public Instance {
public:
    int ready = 0; // a WalkerReady

    static void describe(Describe<MapWalkerFace> d);

    // Idle and standing on a square: no step, no event, no walk-back, no box open. A menu
    // over the map may open only now, or it would free the walker from an event it owes.
    virtual bool stands_ready() const { return ready == int(WalkerReady::idle); }
    // A menu holds the walker while it is open and frees it when it closes.
    void hold() { ready = int(WalkerReady::busy); }
    void release() { ready = int(WalkerReady::idle); }
    // Before a save: the map's record takes what the map shows now (where the walker
    // stands, the ways the level nodes have opened), which it would otherwise learn only
    // when the map is left.
    virtual void keep_map() {}
};

// The room's map walker, if it has one.
MapWalkerFace* map_walker(World& world);

// Whether the menu key may open the save menu now: a walker stands ready.
bool save_menu_may_open(World& world);

void register_map_walker_face(Registry& registry);

} // namespace tulo
