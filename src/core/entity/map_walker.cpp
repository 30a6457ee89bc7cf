#include "map_walker.h"

#include "runtime/world.h"

namespace tulo {

void MapWalkerFace::describe(Describe<MapWalkerFace> d) {
    Instance::describe(d);
    d.field("ready", &MapWalkerFace::ready);
}

MapWalkerFace* map_walker(World& w) {
    auto all = w.all(w.kind_of<MapWalkerFace>());
    return all.empty() ? nullptr : static_cast<MapWalkerFace*>(all.front());
}

bool save_menu_may_open(World& w) {
    const MapWalkerFace* walker = map_walker(w);
    return walker && walker->stands_ready();
}

void register_map_walker_face(Registry& r) {
    r.add<MapWalkerFace, Instance>("mapwalkerface", Registry::parent_only);
}

} // namespace tulo
