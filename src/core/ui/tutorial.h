#pragma once
// The first level's welcome: a stretch of the ground that makes the welcome stone speak
// the first time Tulo walks into it, while the tutorial hints are on.

#include "runtime/instance.h"

namespace tulo {

class PelkoFace;

// An unseen column across the way. Reached once a visit (a new visit makes it afresh),
// it has the named message stone show its message a moment later, as if struck.
class ShowTutorialMessage : public Instance {
public:
    static constexpr int speak_after = 30; // frames from the touch to the message

    int activated = 0;    // 1 once Tulo has walked in
    Handle message_block; // the placed message stone that welcomes him

    static void describe(Describe<ShowTutorialMessage> d);

    void create() override;
    void walked_in(PelkoFace& hero);
};

void register_tutorial(Registry& registry);

} // namespace tulo
