// Blocks of ice with something frozen inside, which fire lets out.

#include "coins.h"

#include "core/effects/effects.h"
#include "core/entity/scripts.h"
#include "core/entity/terrain.h"

namespace tulo {

namespace {

constexpr KindName spring_kind{"spring"};
constexpr const char* cell_mask = "mask_block";
constexpr const char* stiff_muncher = "muncher_b"; // the plant's look once thawed, still stiff
constexpr const char* ice_kinds[] = {"icecoin", "icemuncher", "icespring", "ice_small"};

} // namespace

void IceParent::describe(Describe<IceParent> d) {
    IceFace::describe(d);
    d.field("myslip", &IceParent::myslip);
}

// Each ice block's look is its kind's name.
void IceParent::create() {
    World& w = world();
    sprite = w.content().sprite(info().name);
    mask = w.content().sprite(cell_mask);
    myslip = w.make<Slippery>(x, y).id;
}

void IceParent::destroy() {
    if (Instance* top = world().find(myslip)) world().remove(*top);
}

void IceParent::melt() {
    World& w = world();
    w.make<Smoke>(x, y);
    w.remove(*this);
}

void IceCoin::melt() {
    coin_in_step(world(), x, y);
    IceParent::melt();
}

// The plant comes out stiff, snapping in time with the others of its kind.
void IceMuncher::melt() {
    World& w = world();
    if (KindId k = kind_named(w, partner::muncher)) {
        auto others = w.all(k);
        Instance& plant = w.make(k, x, y);
        if (SpriteId look = w.content().sprite(stiff_muncher)) plant.sprite = look;
        if (!others.empty()) plant.frame = others.front()->frame;
    }
    IceParent::melt();
}

void IceSpring::melt() {
    World& w = world();
    w.make(w.kind(spring_kind), x, y);
    IceParent::melt();
}

void register_ice(Registry& r) {
    r.add<IceParent, IceFace>("iceparent", Registry::parent_only);
    r.add<IceCoin, IceParent>("icecoin");
    r.add<IceMuncher, IceParent>("icemuncher");
    r.add<IceSpring, IceParent>("icespring");
    r.add<IceSmall, IceParent>("ice_small");
    r.refer(spring_kind);
    r.refer_sprite(cell_mask);
    for (const char* s : ice_kinds) r.refer_sprite(s);
}

} // namespace tulo
