#pragma once
// The world map family: the walker, the nodes and the map's ground.

#include "runtime/kind.h"

namespace tulo {

void register_worldmap(Registry& registry);

} // namespace tulo
