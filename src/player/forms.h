#pragma once
// Tulo's eighteen forms and what each can do. The current form is the global
// `powerup`; every form but the small one is given by the potion, charm or garment whose
// item code is the form's number, and that item kind carries the form's name.

#include "runtime/real.h"

namespace tulo {

class World;

enum class Form {
    small,
    mushroom,
    fireflower,
    hammersuit,
    leaf,
    ferrupsuit,
    frogsuit,
    bombshroom,
    iceflower,
    superflower,
    carrot,
    ninjasuit,
    beeshroom,
    blueshell,
    penguinsuit,
    propellershroom,
    boomerangflower,
    walljumpshroom,
};
constexpr int form_count = 18;

// What the jump key does in the air, beyond the wall grab every form has.
enum class AirAbility {
    none,
    tailwag,   // a wag: flight with a full P-meter, else a pause in the fall
    floating,  // the jump key held while falling sinks slowly
    beeflight, // the jump key held flies upward, on a meter that landing refills
    propeller, // a fresh jump at every press of the jump key
};

// What DOWN does while walking, beyond the slope slide every form has.
enum class DownMove { slopeslide, shellslide, bellyslide };

// What each form can do; what the throwing forms throw is the shots' own table.
struct FormTraits {
    const char* name; // also the item kind that gives the form; none for the small one
    bool ducks;
    bool statue; // with DOWN held the action key turns him to stone
    AirAbility air;
    bool free_swimmer; // swims in eight directions while his hands are free
    bool wall_climber; // climbs up and down walls instead of sliding down them
    DownMove down;
    bool small_mask; // the small collision shape even when not ducking
};

const FormTraits& traits(Form f);
inline const char* form_name(Form f) { return traits(f).name; }
// The forms whose action key throws something.
bool shoots(Form f);
inline bool free_swimmer(Form f) { return traits(f).free_swimmer; }
inline bool tail_form(Form f) { return traits(f).air == AirAbility::tailwag; }

// The form the global `powerup` names; a value out of range counts as small.
Form current_form(const World& w);

// The frog on foot: his top speed whatever the action key, and every jump high.
constexpr Real frog_speed = 1.5;

} // namespace tulo
