#include "forms.h"

#include "core/state/globals.h"
#include "shots.h"

namespace tulo {

namespace {

using A = AirAbility;
using D = DownMove;

// name, ducks, statue, air, free swimmer, wall climber, DOWN, small mask
constexpr FormTraits table[form_count] = {
    {"small", false, false, A::none, false, false, D::slopeslide, true},
    {"mushroom", true, false, A::none, false, false, D::slopeslide, false},
    {"fireflower", true, false, A::none, false, false, D::slopeslide, false},
    {"hammersuit", true, false, A::none, false, false, D::slopeslide, false},
    {"leaf", true, false, A::tailwag, false, false, D::slopeslide, false},
    {"ferrupsuit", true, true, A::tailwag, false, false, D::slopeslide, false},
    {"frogsuit", false, false, A::none, true, false, D::slopeslide, false},
    {"bombshroom", true, false, A::none, false, false, D::slopeslide, false},
    {"iceflower", true, false, A::none, false, false, D::slopeslide, false},
    {"superflower", true, false, A::none, false, false, D::slopeslide, false},
    {"carrot", true, false, A::floating, false, false, D::slopeslide, false},
    {"ninjasuit", true, false, A::none, false, true, D::slopeslide, false},
    {"beeshroom", true, false, A::beeflight, false, false, D::slopeslide, false},
    {"blueshell", true, false, A::none, false, false, D::shellslide, false},
    {"penguinsuit", true, false, A::none, true, false, D::bellyslide, false},
    {"propellershroom", true, false, A::propeller, false, false, D::slopeslide, false},
    {"boomerangflower", true, false, A::none, false, false, D::slopeslide, false},
    // The climbing gloves grant nothing the others lack: only the looks change.
    {"walljumpshroom", true, false, A::none, false, false, D::slopeslide, false},
};

} // namespace

const FormTraits& traits(Form f) { return table[int(f)]; }

bool shoots(Form f) { return shot_row(int(f)) != nullptr; }

Form current_form(const World& w) {
    int p = globals(w).powerup;
    return Form(p < 0 || p >= form_count ? 0 : p);
}

} // namespace tulo
