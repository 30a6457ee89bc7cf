#pragma once
// The background animator: turns a room's first background through a list of numbered
// images, a few pictures each, round and round (water that glitters, clouds that drift).

#include "runtime/instance.h"

#include <vector>

namespace tulo {

class BgAnimator : public Instance {
public:
    enum Timers { nextimage = 0 };
    static constexpr int first_delay = 1;
    static constexpr int image_frames = 7;
    static constexpr int no_image = -1;

    std::vector<Real> anibg{Real(no_image)}; // the images' numbers, in turn; rooms set it
    int shown = -1;                          // the place in `anibg` shown now

    static void describe(Describe<BgAnimator> d);
    void create() override;

private:
    void on_nextimage();
};

void register_bganimator(Registry& registry);

} // namespace tulo
