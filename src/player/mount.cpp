#include "mount.h"

#include "shoe.h"

namespace tulo {

void MountParent::describe(Describe<MountParent> d) {
    Instance::describe(d);
    d.band(EndBand::follower);
}

MountParent* the_mount(World& w) {
    auto all = w.all(w.kind_of<MountParent>());
    return all.empty() ? nullptr : static_cast<MountParent*>(all.front());
}

void register_mounts(Registry& r) {
    r.add<MountParent, Instance>("mountparent", Registry::parent_only);
    register_shoes(r);
}

} // namespace tulo
