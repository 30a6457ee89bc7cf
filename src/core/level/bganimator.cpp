#include "bganimator.h"

#include "core/state/globals.h"
#include "runtime/world.h"

namespace tulo {

namespace {

constexpr char tutorial_off = '0'; // any token but "true" keeps the hints off

} // namespace

void BgAnimator::describe(Describe<BgAnimator> d) {
    Instance::describe(d);
    d.field("anibg", &BgAnimator::anibg).field("shown", &BgAnimator::shown);
    d.timer<&BgAnimator::on_nextimage>(nextimage, "nextimage");
}

// Wherever one stands (the map has one), the first level's hints are off from there on,
// until the first level reads its own flag again.
void BgAnimator::create() {
    visible = false;
    globals(world()).Level1Tutorial.assign(1, tutorial_off);
    arm(nextimage, first_delay);
}

void BgAnimator::on_nextimage() {
    World& w = world();
    arm(nextimage, image_frames);
    if (anibg.empty()) return;
    shown = (shown + 1) % int(anibg.size());
    SpriteId image = w.content().background(rnd(anibg[std::size_t(shown)]));
    if (image && !w.backdrops().empty()) w.backdrops().front().sprite = image;
}

void register_bganimator(Registry& r) { r.add<BgAnimator, Instance>("bganimator"); }

} // namespace tulo
