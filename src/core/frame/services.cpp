#include "services.h"

#include "runtime/world.h"

namespace tulo {

void screen_view(World& w, const char* name) { w.post("screen_view", name); }

void AdsControll::create() { screen_view(world(), view_name); }

void MapControll::create() { screen_view(world(), view_name); }

void register_services(Registry& r) {
    r.add<AdsControll, Instance>("ads_controll");
    r.add<MapControll, Instance>("map_controll");
}

} // namespace tulo
