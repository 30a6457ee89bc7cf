#include "tutorial.h"

#include "core/entity/block_face.h"
#include "core/entity/hero.h"
#include "core/state/globals.h"
#include "core/state/progress.h"
#include "runtime/world.h"

namespace tulo {

namespace {

constexpr const char* cell_mask = "mask_block"; // one cell; rooms stretch it with a scale

} // namespace

void ShowTutorialMessage::describe(Describe<ShowTutorialMessage> d) {
    Instance::describe(d);
    d.field("activated", &ShowTutorialMessage::activated)
        .field("message_block", &ShowTutorialMessage::message_block);
    d.touch<PelkoFace, &ShowTutorialMessage::walked_in>();
}

void ShowTutorialMessage::create() {
    mask = world().content().sprite(cell_mask);
    visible = false;
    activated = 0;
}

// The stone speaks the way a strike would make it, through its own bump timer.
void ShowTutorialMessage::walked_in(PelkoFace&) {
    if (activated) return;
    activated = 1;
    World& w = world();
    if (globals(w).Level1Tutorial == token_true)
        w.arm(message_block, BlockFace::bumpend, speak_after);
}

void register_tutorial(Registry& r) {
    r.add<ShowTutorialMessage, Instance>("show_tutorial_message");
    r.refer_sprite(cell_mask);
}

} // namespace tulo
