#include "carry.h"

#include "core/level/score.h"
#include "core/state/globals.h"
#include "scripts.h"
#include "terrain.h"

namespace tulo {

namespace {

constexpr const char* hah_sound = "hah";
constexpr const char* throw_sound = "throw";
constexpr const char* kick_sound = "kick";
constexpr const char* vegetable_sprite = "vegetable_small";
constexpr KindName puller_kind{"puller"};
constexpr int small_form = 0; // the form without a potion
// The push-out loop moves a pixel at a time; deeper than this it gives up.
constexpr int max_push = 64;

// Who has the hero's things now: the hero himself, or else the first of his stand-ins.
struct Bearer {
    PelkoFace* hero = nullptr;
    StandInFace* standin = nullptr;
    bool none() const { return !hero && !standin; }
};

Bearer bearer(World& w) {
    if (PelkoFace* h = the_hero(w)) return {h, nullptr};
    StandInFace* first = nullptr;
    for (Instance* i : w.all(w.kind_of<StandInFace>())) {
        auto* s = static_cast<StandInFace*>(i);
        if (!first || s->standin() < first->standin()) first = s;
    }
    return {nullptr, first};
}

// Gone from his hands: nothing travels along any more.
void empty_the_hands(World& w) {
    if (PelkoFace* h = the_hero(w)) h->holding = int(Hands::emptyhanded);
    for (Instance* i : w.all(w.kind_of<StandInFace>())) {
        auto* s = static_cast<StandInFace*>(i);
        if (s->standin() == StandIn::pipe || s->standin() == StandIn::door)
            s->holding = int(Hands::emptyhanded);
    }
}

// Nobody has it any more: it drops. A hero still to come, such as the one climbing in on
// a vine, must not come with hands full of a thing that has fallen.
void let_go(World& w) { globals(w).shallihold = int(Holding::none); }

// Word for the next room of what was in his hands.
void remember(const Instance& item) {
    Globals& g = globals(item.world());
    g.carrieditem = item.kind.index;
    g.carriedsprite = item.sprite ? item.sprite.index : noinstance_id;
}

} // namespace

void StandInFace::describe(Describe<StandInFace> d) {
    Instance::describe(d);
    d.field("holding", &StandInFace::holding)
        .field("myitem", &StandInFace::myitem)
        .field("direct", &StandInFace::direct);
}

// --- carried over the head -------------------------------------------------------------

void CarryParent::describe(Describe<CarryParent> d) {
    PhysicsParent::describe(d);
    d.band(EndBand::follower)
        .field("held", &CarryParent::held)
        .field("hitpoint", &CarryParent::hitpoint);
    d.touch<BlockFace, &CarryParent::pass_block>();
    d.touch<EnemyParent, &CarryParent::fall_on>();
}

void CarryParent::create() { framespeed = 0; }

void CarryParent::step() {
    if (held != int(Carried::thrown)) return;
    if (vspeed > max_fall) vspeed = max_fall;
    if (tulo::outside_view(*this)) world().remove(*this);
}

void CarryParent::sit_over(const Instance& bearer, int below) {
    const Sprite* look = world().content().get(sprite);
    int width = look ? look->width : 0;
    int xorigin = look ? look->xorigin : 0;
    x = bearer.x - Real(width) / 2 + xorigin;
    y = bearer.y + below;
}

void CarryParent::end_step() {
    if (held != int(Carried::overhead)) return;
    World& w = world();
    Bearer b = bearer(w);
    if (b.none()) {
        held = int(Carried::thrown);
        gravity = thrown_gravity;
        let_go(w);
        return;
    }
    if (b.hero) {
        PelkoFace& h = *b.hero;
        sit_over(h, grip);
        h.holding = int(Hands::overhead);
        if (w.keys().pressed(key::action) && h.disablecontrols == 0) {
            held = int(Carried::thrown);
            w.play(w.content().sound(hah_sound));
            w.play(w.content().sound(throw_sound));
            h.arm(PelkoFace::handsfree, empty_hands_after);
            gravity = thrown_gravity;
            toss();
        }
        visible = true;
    } else {
        StandInFace& s = *b.standin;
        switch (s.standin()) {
        case StandIn::pipe:
        case StandIn::door: // the form draws the item itself
            s.myitem = sprite;
            sit_over(s, s.standin() == StandIn::door ? door_grip : 0);
            s.holding = int(Hands::infront);
            visible = false;
            break;
        case StandIn::noteblock:
            sit_over(s, grip);
            s.holding = int(Hands::overhead);
            visible = true;
            break;
        case StandIn::jumpup:
            sit_over(s, grip);
            visible = true;
            break;
        }
    }
    // An upright item stands on his hands; one upside down hangs from its origin.
    const Sprite* look = w.content().get(sprite);
    if (yscale == 1 && look) y -= look->height;
    if (globals(w).powerup == small_form) y += small_drop;
}

void CarryParent::toss() {
    const PelkoFace* h = the_hero(world());
    if (h) hspeed = h->hspeed + throw_push * h->direct;
    vspeed = 0;
}

void CarryParent::fall_on(EnemyParent& enemy) {
    if (held != int(Carried::thrown) || vspeed <= 0 ||
        enemy.hardness >= int(Hardness::invulnerable))
        return;
    musicalscale(*this, hitpoint, enemy, true);
    hspeed = hspeed / 2;
    vspeed = bounce_off;
    enemy.killed();
}

void CarryParent::destroy() {
    if (held == int(Carried::overhead)) empty_the_hands(world());
}

void CarryParent::room_end() {
    if (held == int(Carried::overhead)) remember(*this);
}

// --- held in front -----------------------------------------------------------------------

void HoldParent::describe(Describe<HoldParent> d) {
    PhysicsParent::describe(d);
    d.band(EndBand::follower)
        .field("held", &HoldParent::held)
        .field("direct", &HoldParent::direct)
        .field("double_click", &HoldParent::double_click)
        .field("double_click_count", &HoldParent::double_click_count)
        .field("disable_hold", &HoldParent::disable_hold);
    d.timer<&HoldParent::on_forget_tap>(forget_tap, "forget_tap");
    d.timer<&HoldParent::on_take_again>(take_again, "take_again");
    d.timer<&HoldParent::on_forget_tap>(forget_tap_late, "forget_tap_late");
    d.touch<PelkoFace, &HoldParent::meet_hero>();
    d.touch<BlockFace, &HoldParent::knocked_loose>();
}

void HoldParent::create() { framespeed = 0; }

void HoldParent::step() {
    if (held == int(Held::loose)) {
        wallbounce();
        verticalstep();
        slow_down();
    }
    count_taps();
}

void HoldParent::slow_down() {
    Real left = abs(hspeed) - slide_friction;
    if (left < 0) left = 0;
    hspeed = hspeed < 0 ? -left : left;
    if (abs(hspeed) < at_rest) hspeed = 0;
}

void HoldParent::count_taps() {
    if (!world().keys().pressed(key::action)) return;
    ++double_click_count;
    arm(forget_tap_late, double_tap);
    if (double_click_count >= 2) {
        double_click = 1;
        double_click_count = 0;
    }
}

// A single tap left alone too long does not count toward a double tap.
void HoldParent::on_forget_tap() {
    if (double_click_count != 1) return;
    double_click_count = 0;
    double_click = 0;
}

void HoldParent::meet_hero(PelkoFace& h) {
    if (held != int(Held::loose) || disable_hold != 0) return;
    bool from_above = h.box().bottom < box().top - vspeed + stomp_reach && h.vspeed > 0;
    if (from_above) {
        stompedon();
    } else if (canhold(world())) {
        h.holding = int(Hands::infront);
        held = int(Held::inhands);
        depth = held_depth;
        gravity = 0;
        set_speed(0);
    }
}

void HoldParent::knocked_loose(BlockFace& block) {
    if (held == int(Held::loose)) knocked_by(block);
}

void HoldParent::end_step() {
    if (disable_hold != 0 || held != int(Held::inhands)) return;
    World& w = world();
    Bearer b = bearer(w);
    if (b.none()) {
        held = int(Held::loose);
        let_go(w);
        return;
    }
    if (b.hero) {
        PelkoFace& h = *b.hero;
        x = h.x - hands_left + reach * h.direct;
        y = h.y + hands_y;
        direct = h.direct;
        visible = true;
        if (w.keys().held(key::action))
            h.holding = int(Hands::infront);
        else if (double_click == 1 && h.disablecontrols == 0)
            kick(h);
        return;
    }
    StandInFace& s = *b.standin;
    switch (s.standin()) {
    case StandIn::pipe:
    case StandIn::door: // the form draws the item itself
        s.myitem = sprite;
        x = s.x - hands_left;
        y = s.y + travel_y;
        s.holding = int(Hands::infront);
        visible = false;
        break;
    case StandIn::noteblock:
        x = s.x - hands_left + reach * s.direct;
        y = s.y + hands_y;
        s.holding = int(Hands::infront);
        visible = true;
        break;
    case StandIn::jumpup:
        x = s.x + jumpup_x;
        y = s.y + hands_y;
        visible = true;
        break;
    }
}

void HoldParent::kick(PelkoFace& h) {
    World& w = world();
    w.play(w.content().sound(kick_sound));
    h.kickpose();
    h.holding = int(Hands::emptyhanded);
    held = int(Held::loose);
    depth = 0;
    toss();
    double_click = 0;
    disable_hold = 1;
    arm(take_again, kick_pause);
}

void HoldParent::toss() {
    World& w = world();
    if (const PelkoFace* h = the_hero(w)) hspeed = h->hspeed + kick_push * h->direct;
    bool in_wall = w.first_meeting(*this, x, y, {w.kind_of<Solid>(), false, true, this});
    vspeed = in_wall ? Real(0) : kick_lift;
    KindId slope = w.kind_of<SlopeParent>();
    for (int i = 0; i < max_push && terrain_shape(slope, row(box().bottom)); ++i) y -= 1;
}

void HoldParent::destroy() {
    if (held == int(Held::inhands)) empty_the_hands(world());
}

void HoldParent::room_end() {
    if (held == int(Held::inhands)) remember(*this);
}

// --- pulled out of the ground ------------------------------------------------------------

void PullParent::describe(Describe<PullParent> d) {
    Instance::describe(d);
    d.field("isheavy", &PullParent::isheavy);
}

void PullParent::step() {
    World& w = world();
    PelkoFace* h = the_hero(w);
    if (!h || !stood_on(*h) || !canpull(w)) return;
    auto& puller = static_cast<PullerFace&>(w.make(w.kind(puller_kind), h->x, h->y));
    puller.pulled = id;
    puller.startpull();
}

bool PullParent::stood_on(const PelkoFace& h) const {
    Rect b = box();
    if (b.empty()) return false;
    bool in_band = h.box().meets({b.left, b.top - band_above, b.right, b.top + band_below});
    const Sprite* look = world().content().get(sprite);
    bool low = look && look->height < low_sprite;
    return in_band && h.y < y - (low ? stand_low : stand_high);
}

void PullerFace::describe(Describe<PullerFace> d) {
    Instance::describe(d);
    d.field("pulled", &PullerFace::pulled);
}

void PullParent::pluck() {
    World& w = world();
    if (PelkoFace* h = the_hero(w)) {
        w.make<VegetableSmall>(h->x + pluck_x, h->y + pluck_y);
        h->holding = int(Hands::overhead);
    }
    w.remove(*this);
}

void VegetableSmall::create() {
    CarryParent::create();
    sprite = world().content().sprite(vegetable_sprite);
}

// --- into the next room ------------------------------------------------------------------

Instance* bring_back_carried(World& w, Real at_x, Real at_y) {
    Globals& g = globals(w);
    // Only a kind that can be made: a word that names none, or a parent, brings nothing.
    if (g.carrieditem < 0 || std::size_t(g.carrieditem) >= w.registry().size()) return nullptr;
    KindId kind{g.carrieditem};
    if (w.registry().info(kind).abstract_kind) return nullptr;
    Instance& item = w.make(kind, at_x, at_y);
    if (item.is<CarryParent>()) {
        g.shallihold = int(Holding::overhead); // it stays `held` 0, carried
    } else {
        g.shallihold = int(Holding::infront);
        if (item.is<HoldParent>()) static_cast<HoldParent&>(item).held = int(Held::inhands);
    }
    if (g.carriedsprite != noinstance_id) {
        item.sprite = SpriteId{g.carriedsprite};
        g.carriedsprite = noinstance_id;
    }
    // No hero yet: the next one made, or the jump from below, takes it over.
    if (PelkoFace* h = the_hero(w)) {
        h->holding = g.shallihold;
        g.shallihold = int(Holding::none);
    }
    g.carrieditem = noinstance_id;
    return &item;
}

void register_carry(Registry& r) {
    r.add<StandInFace, Instance>("standinface", Registry::parent_only);
    r.add<CarryParent, PhysicsParent>("carryparent", Registry::parent_only);
    r.add<HoldParent, PhysicsParent>("holdparent", Registry::parent_only);
    r.add<PullParent, Instance>("pullparent", Registry::parent_only);
    r.add<PullerFace, Instance>("pullerface", Registry::parent_only);
    r.refer(puller_kind);
    r.add<VegetableSmall, CarryParent>("vegetable_small");
    for (const char* s : {hah_sound, throw_sound, kick_sound}) r.refer_sound(s);
    r.refer_sprite(vegetable_sprite);
}

} // namespace tulo
