#include "walkers.h"

#include "core/effects/effects.h"
#include "hoppers.h"
#include "rounders.h"
#include "runtime/world.h"
#include "throwers.h"

#include <stdexcept>

namespace tulo {

namespace {

constexpr const char* frozen_enemies = "deactenemyparent";

const WalkerRow walkers[] = {
    {"mukko", Hardness::soft, StompClass::stompable, 0.1, "mukko"},
    {"paramukko", Hardness::soft, StompClass::stompable, 0.15, "paramukko"},
    {"roundmukko", Hardness::soft, StompClass::stompable, 0.15, "roundmukko"},
    {"vorx", Hardness::soft, StompClass::stompable, 0.15, "vorx"},
    {"grinder", Hardness::fireproof, StompClass::hazard, 0.15, "grinder"},
    {"spike", Hardness::soft, StompClass::stompable, 0.15, "spike"},
    {"shoemukko", Hardness::soft, StompClass::stompable, 0, "zeppuhead"},
};

// The flattened looks the stomps leave.
constexpr const char* mukko_flat = "mukko_sq";

} // namespace

void Walker::create() {
    const WalkerRow& r = row();
    hardness = int(r.hardness);
    stomp = int(r.stomp);
    direct = -1;
    framespeed = r.framespeed;
    sprite = world().content().sprite(r.sprite);
    arm(startwalk, walk_delay);
}

const WalkerRow& Walker::row() const {
    const std::string& name = world().registry().info(kind).name;
    for (const WalkerRow& r : walkers)
        if (name == r.kind) return r;
    throw std::logic_error("no walker row for " + name);
}

void Mukko::describe(Describe<Mukko> d) {
    Walker::describe(d);
    d.group(frozen_enemies);
}

void Mukko::stompedon() {
    World& w = world();
    Stomped& flat = w.make<Stomped>(rnd(x), y);
    flat.sprite = w.content().sprite(mukko_flat);
    w.remove(*this);
}

void register_walkers(Registry& r) {
    r.add<Walker, EnemyParent>("walker", Registry::parent_only);
    r.add<Mukko, Walker>("mukko");
    for (const WalkerRow& row : walkers) r.refer_sprite(row.sprite);
    r.refer_sprite(mukko_flat);
    register_throwers(r);
    register_hoppers(r);
    register_rounders(r);
}

} // namespace tulo
