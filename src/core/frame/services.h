#pragma once
// The analytics screen views of the start-up and of each visit to the world map. A
// screen view is an outbox entry, so a trace shows it; the game ships no analytics
// client and no ad network, so the ads these places would show are left out.

#include "runtime/instance.h"

namespace tulo {

// The analytics name of a screen, sent as it is reached.
void screen_view(World& world, const char* name);

// Placed in the start-up room: the game has started.
class AdsControll : public Instance {
public:
    static constexpr const char* view_name = "Iniciou";
    static void describe(Describe<AdsControll> d) { Instance::describe(d); }
    void create() override;
};

// Placed on the world map: one screen view a visit.
class MapControll : public Instance {
public:
    static constexpr const char* view_name = "Mapa";
    static void describe(Describe<MapControll> d) { Instance::describe(d); }
    void create() override;
};

void register_services(Registry& registry);

} // namespace tulo
