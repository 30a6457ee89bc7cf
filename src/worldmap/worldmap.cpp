#include "worldmap.h"

#include "mappelko.h"
#include "nodes.h"

namespace tulo {

void register_worldmap(Registry& r) {
    register_nodes(r);
    register_mappelko(r);
}

} // namespace tulo
