#include "coins.h"

#include "core/effects/effects.h"
#include "core/level/score.h"
#include "core/state/globals.h"
#include "player/shots.h"

namespace tulo {

namespace {

constexpr const char* coin_sprite = "coin";
constexpr const char* pcoin_sprite = "pcoin";
constexpr const char* popped_sprite = "blockcoin"; // a coin knocked into the air
constexpr const char* moon_sprite = "3upmoon";
constexpr const char* ace_sprite = "acecoin";
constexpr const char* coin_sound = "coin";
constexpr const char* ace_sound = "acecoin";
constexpr const char* voice_sound = "hoohoo";
constexpr int sparkle_x = 8, sparkle_above = 8; // where a taken coin glitters

void play(World& w, const char* sound) { w.play(w.content().sound(sound)); }

// A coin on a rising block: knocked up where it lay, in another look if given.
void knock_up(Instance& coin, SpriteId look = {}) {
    World& w = coin.world();
    VeggieCoin& popped = w.make<VeggieCoin>(coin.x, coin.y);
    if (look.valid()) popped.sprite = look;
    w.remove(coin);
}

} // namespace

void collect_coin(Instance& coin) {
    World& w = coin.world();
    play(w, coin_sound);
    globals(w).coins += 1;
    w.make<Score>(coin.x, coin.y).award100();
    w.make<SparkleTrail>(coin.x + sparkle_x, coin.y - sparkle_above);
    w.remove(coin);
}

Coin& coin_in_step(World& w, Real x, Real y) {
    Coin& coin = w.make<Coin>(x, y);
    for (Instance* other : w.all(w.kind_of<Coin>()))
        if (other != &coin) {
            coin.frame = other->frame;
            break;
        }
    return coin;
}

// --- the coins ------------------------------------------------------------------------

void Coin::describe(Describe<Coin> d) {
    Instance::describe(d);
    d.touch<PelkoFace, &Coin::taken>();
    d.touch<StandInFace, &Coin::passed>();
    d.touch<BoomerangB, &Coin::caught>();
    d.touch<BlockFace, &Coin::knocked>();
}

// Only the hero coming out of a pipe gathers coins on his way.
void Coin::passed(StandInFace& traveller) {
    if (traveller.standin() == StandIn::pipe) collect_coin(*this);
}

void Coin::create() {
    sprite = world().content().sprite(coin_sprite);
    framespeed = turning;
}

void Coin::knocked(BlockFace& block) {
    if (block.rising()) knock_up(*this);
}

void PCoin::describe(Describe<PCoin> d) {
    Instance::describe(d);
    d.touch<PelkoFace, &PCoin::taken>();
    d.touch<BlockFace, &PCoin::knocked>();
}

void PCoin::create() {
    sprite = world().content().sprite(pcoin_sprite);
    framespeed = turning;
    visible = false;
}

void PCoin::taken(PelkoFace&) {
    if (visible) collect_coin(*this);
}

void PCoin::knocked(BlockFace& block) {
    if (visible && block.rising()) knock_up(*this, sprite);
}

void VeggieCoin::create() {
    World& w = world();
    globals(w).coins += 1;
    play(w, coin_sound);
    sprite = w.content().sprite(popped_sprite);
    vspeed = toss;
    gravity = pull;
    framespeed = spin;
}

void VeggieCoin::step() {
    if (y <= starty) return;
    World& w = world();
    w.make<Score>(x, starty).award100();
    w.make<SparkleTrail>(x + sparkle_x, starty - sparkle_above);
    w.remove(*this);
}

// --- the vegetable's coins ------------------------------------------------------------

void MultiVeggieCoin::describe(Describe<MultiVeggieCoin> d) {
    PhysicsParent::describe(d);
    d.field("count", &MultiVeggieCoin::count);
    d.timer<&MultiVeggieCoin::on_dim>(dim, "dim");
    d.timer<&MultiVeggieCoin::on_bright>(bright, "bright");
    d.touch<PelkoFace, &MultiVeggieCoin::taken>();
}

void MultiVeggieCoin::create() {
    sprite = world().content().sprite(coin_sprite);
    framespeed = spin;
    vspeed = toss;
    count = 10;
    arm(dim, lasting_frames);
}

void MultiVeggieCoin::step() {
    PhysicsParent::step();
    if (standing())
        hspeed = 0;
    else
        gravity = pull;
}

void MultiVeggieCoin::taken(PelkoFace&) {
    if (vspeed >= 0) collect_coin(*this);
}

void MultiVeggieCoin::on_dim() {
    World& w = world();
    if (count == 0) {
        w.make<Smoke>(x, y);
        w.remove(*this);
        return;
    }
    --count;
    alpha = dim_alpha;
    arm(bright, blink_frames);
}

// --- the moon and the big coins -------------------------------------------------------

void ThreeUpMoon::describe(Describe<ThreeUpMoon> d) {
    Instance::describe(d);
    d.touch<PelkoFace, &ThreeUpMoon::taken>();
}

void ThreeUpMoon::create() { sprite = world().content().sprite(moon_sprite); }

void ThreeUpMoon::taken(PelkoFace&) {
    world().make<Score>(x, y).award3up();
    world().remove(*this);
}

void AceCoin::describe(Describe<AceCoin> d) {
    Instance::describe(d);
    d.field("number", &AceCoin::number);
    d.timer<&AceCoin::on_remember>(remember, "remember");
    d.timer<&AceCoin::on_glitter>(glitter, "glitter");
    d.touch<PelkoFace, &AceCoin::taken>();
    d.touch<BoomerangB, &AceCoin::caught>();
}

void AceCoin::create() {
    sprite = world().content().sprite(ace_sprite);
    framespeed = 0;
    frame = untaken;
    arm(remember, remember_frames);
}

int* AceCoin::flag() const {
    Globals& g = globals(world());
    switch (number) {
    case 1:
        return &g.gBigCoin1;
    case 2:
        return &g.gBigCoin2;
    case 3:
        return &g.gBigCoin3;
    }
    return nullptr;
}

void AceCoin::on_remember() {
    if (int* f = flag(); f && *f != 0) frame = taken_frame;
}

void AceCoin::take() {
    if (floor_int(frame) != untaken) return;
    World& w = world();
    frame = taken_frame;
    depth = in_front;
    play(w, ace_sound);
    if (int* f = flag()) *f = 1;
    w.make<Score>(x, y).award2000();
    play(w, voice_sound);
    arm(glitter, glitter_frames);
}

void AceCoin::on_glitter() { world().make<SparkleTrail>(x + sparkle_x, y - sparkle_above); }

std::vector<std::string_view> collectable_partners() { return {partner::muncher}; }

void register_collectables(Registry& r) {
    r.add<Coin, Instance>("coin");
    r.add<PCoin, Instance>("pcoin");
    r.add<VeggieCoin, Instance>("veggiecoin");
    r.add<MultiVeggieCoin, PhysicsParent>("multiveggiecoin");
    r.add<ThreeUpMoon, Instance>("3upmoon");
    r.add<AceCoin, Instance>("acecoin");
    for (const char* s : {coin_sprite, pcoin_sprite, popped_sprite, moon_sprite, ace_sprite})
        r.refer_sprite(s);
    for (const char* s : {coin_sound, ace_sound, voice_sound}) r.refer_sound(s);
    register_bubbles(r);
    register_ice(r);
}

} // namespace tulo
