#include "springs.h"

#include "core/effects/effects.h"
#include "core/entity/scripts.h"
#include "core/entity/terrain.h"

namespace tulo {

namespace {

constexpr const char* spring_sound = "spring";
constexpr const char* superspring_sound = "superspring";
constexpr const char* yahoo_sound = "yahoo";
constexpr const char* bump_sound = "bump";

constexpr const char* spot_mask = "mask_block";

void stop_at_rest(Instance& inst) {
    inst.framespeed = 0;
    inst.frame = 0;
}

} // namespace

// --- the plain spring --------------------------------------------------------------------

void Spring::create() {
    HoldParent::create();
    sprite = world().content().sprite("spring");
}

void Spring::stompedon() {
    PelkoFace* hero = the_hero(world());
    if (!hero) return;
    framespeed = spring_anim;
    hero->bounce();
    hero->vspeed = throw_up(*hero);
}

Real Spring::throw_up(PelkoFace&) {
    world().play(world().content().sound(spring_sound));
    return launch;
}

void Spring::animation_end() { stop_at_rest(*this); }

// --- the super spring --------------------------------------------------------------------

void SpringSuper::create() {
    HoldParent::create();
    sprite = world().content().sprite("spring_super");
}

// The bounce has just read the jump key: held, he goes higher, and says so.
Real SpringSuper::throw_up(PelkoFace& hero) {
    if (hero.jumpnow != int(JumpKey::jumpheld)) return Spring::throw_up(hero);
    World& w = world();
    w.play(w.content().sound(superspring_sound));
    w.play(w.content().sound(yahoo_sound));
    return high_launch;
}

// --- the timed spring --------------------------------------------------------------------

void SpringTimed::describe(Describe<SpringTimed> d) {
    Spring::describe(d);
    d.field("timed", &SpringTimed::timed);
    d.timer<&SpringTimed::on_fade>(fade, "fade");
    d.timer<&SpringTimed::on_blinkdim>(blinkdim, "blinkdim");
    d.timer<&SpringTimed::on_blinkbright>(blinkbright, "blinkbright");
    d.timer<&SpringTimed::on_wearout>(wearout, "wearout");
}

void SpringTimed::create() {
    HoldParent::create();
    sprite = world().content().sprite("spring_timed");
}

void SpringTimed::end_step() {
    Spring::end_step();
    if (held != int(Held::inhands) || timed != 0) return;
    timed = 1;
    arm(fade, fade_after);
    arm(wearout, gone_after);
}

void SpringTimed::on_fade() { on_blinkdim(); }

void SpringTimed::on_blinkdim() {
    alpha = dim_alpha;
    arm(blinkbright, blink_frames);
}

void SpringTimed::on_blinkbright() {
    alpha = 1;
    arm(blinkdim, blink_frames);
}

void SpringTimed::on_wearout() {
    World& w = world();
    if (!tulo::outside_view(*this)) w.play(w.content().sound(bump_sound));
    w.remove(*this);
}

void SpringTimed::destroy() {
    Spring::destroy();
    World& w = world();
    w.make<SpringTimed>(startx, starty);
    w.make<Smoke>(startx, starty);
}

// --- the blue spring and its spot --------------------------------------------------------

void SpringBlue::create() {
    HoldParent::create();
    sprite = world().content().sprite("spring_blue");
}

void SpringHidden::create() {
    mask = world().content().sprite(spot_mask);
    visible = false;
}

// --- the propeller crate -----------------------------------------------------------------

void PropellerBlock::create() {
    HoldParent::create();
    sprite = world().content().sprite("propellerblock");
}

void PropellerBlock::end_step() {
    HoldParent::end_step();
    PelkoFace* hero = the_hero(world());
    if (held == int(Held::inhands) && hero && hero->state == int(HeroState::airborne)) {
        framespeed = spin;
        hero->vspeed -= hero->gravity / 2;
        return;
    }
    stop_at_rest(*this);
}

// --- the bouncer -------------------------------------------------------------------------

void Bouncer::describe(Describe<Bouncer> d) {
    Instance::describe(d);
    d.touch<PelkoFace, &Bouncer::meet_hero>();
}

void Bouncer::create() {
    World& w = world();
    sprite = w.content().sprite("bouncer");
    framespeed = 0;
    if (w.at_point(x + wall_x, y + wall_y, {w.kind_of<Solid>()})) xscale = -1;
}

void Bouncer::meet_hero(PelkoFace& hero) {
    if (hero.y <= y - window_high || hero.y >= y - window_low || hero.vspeed <= 0) return;
    World& w = world();
    framespeed = Spring::spring_anim;
    w.play(w.content().sound(spring_sound));
    hero.bounce();
    hero.vspeed = Spring::launch;
}

void Bouncer::animation_end() { stop_at_rest(*this); }

void register_springs(Registry& r) {
    r.add<Spring, HoldParent>("spring");
    r.add<SpringSuper, Spring>("spring_super");
    r.add<SpringTimed, Spring>("spring_timed");
    r.add<SpringBlue, Spring>("spring_blue");
    r.add<SpringHidden, Instance>("spring_hidden");
    r.add<PropellerBlock, HoldParent>("propellerblock");
    r.add<Bouncer, Instance>("bouncer");
    for (const char* s : {"spring", "spring_super", "spring_timed", "spring_blue", "propellerblock",
                          "bouncer", spot_mask})
        r.refer_sprite(s);
    for (const char* s : {spring_sound, superspring_sound, yahoo_sound, bump_sound})
        r.refer_sound(s);
}

} // namespace tulo
