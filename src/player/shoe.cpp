#include "shoe.h"

#include "deadpelko.h"
#include "goal.h"
#include "pelko.h"

#include "core/effects/effects.h"
#include "core/entity/scripts.h"
#include "core/entity/terrain.h"
#include "core/level/score.h"
#include "core/state/globals.h"
#include "runtime/canvas.h"

#include <array>

namespace tulo {

namespace {

constexpr std::array<const char*, 4> looks = {"zeppushoe", "emberushoe", "gravokshoe",
                                              "nubiroshoe"};
constexpr const char* magic_sound = "magic";
constexpr const char* flap_sound = "lick";
constexpr const char* quake_sound = "stomp2";
constexpr const char* quake_sprite = "stomp";
// The push out of a wall moves a pixel at a time; deeper than this it gives up.
constexpr int max_push = 64;

Pelko* the_pelko(World& w) { return static_cast<Pelko*>(the_hero(w)); }

// Who has him while he is away: the pipe, the warp note block or the jump from below.
// Through a door he goes alone, and the shoe stays where it stood.
StandInFace* taken_along_by(World& w) {
    StandInFace* first = nullptr;
    for (Instance* i : w.all(w.kind_of<StandInFace>())) {
        auto* s = static_cast<StandInFace*>(i);
        if (s->standin() == StandIn::door) continue;
        if (!first || s->standin() < first->standin()) first = s;
    }
    return first;
}

} // namespace

SpriteId shoe_look(const World& w, ShoeKind kind) {
    return w.content().sprite(looks[std::size_t(kind)]);
}

// --- the shoe he wears -----------------------------------------------------------------

void ZeppuShoe::describe(Describe<ZeppuShoe> d) {
    MountParent::describe(d);
    d.field("offset", &ZeppuShoe::offset)
        .field("offsetnext", &ZeppuShoe::offsetnext)
        .field("stateprev", &ZeppuShoe::stateprev)
        .field("flying", &ZeppuShoe::flying);
    d.timer<&ZeppuShoe::on_bob>(bob_timer, "bob");
    d.timer<&ZeppuShoe::on_flap>(flap_timer, "flap");
}

ShoeKind ZeppuShoe::shoe() const {
    int c = globals(world()).ycolor;
    return c < 0 || c >= int(looks.size()) ? ShoeKind::plain : ShoeKind(c);
}

void ZeppuShoe::create() {
    World& w = world();
    globals(w).dravo = int(Mount::inshoe);
    framespeed = 0;
    sprite = shoe_look(w, shoe());
    depth = shoe_depth;
    arm(bob_timer, bob_frames);
}

void ZeppuShoe::on_bob() {
    arm(bob_timer, bob_frames);
    const Pelko* h = the_pelko(world());
    if (h && h->state == int(HeroState::moving)) {
        offset = bob[offsetnext];
        offsetnext = (offsetnext + 1) % int(std::size(bob));
    } else {
        offset = 0;
        offsetnext = 0;
    }
}

void ZeppuShoe::on_flap() {
    if (flying == 0) return;
    World& w = world();
    w.play(w.content().sound(flap_sound));
    arm(flap_timer, flap_frames);
}

void ZeppuShoe::end_step() {
    World& w = world();
    if (Pelko* h = the_pelko(w)) {
        ride(*h);
        return;
    }
    if (!w.all(w.kind_of<GoalPelko>()).empty() || !w.all(w.kind_of<DeadPelko>()).empty()) {
        vanish();
        return;
    }
    if (StandInFace* s = taken_along_by(w)) follow(*s);
}

void ZeppuShoe::ride(Pelko& h) {
    x = h.x;
    y = h.y + below_hero;
    h.visible = false;
    h.holding = int(Hands::riding);
    h.stompstyle = 1;
    if (h.state == int(HeroState::standing)) {
        frame = 0;
        framespeed = 0;
    } else if (h.state == int(HeroState::moving) || flying == 1) {
        framespeed = hop_animation;
    } else {
        frame = airborne_frame;
        framespeed = 0;
    }
    use_power(h);
    depth = shoe_depth;
    visible = true;
}

void ZeppuShoe::use_power(Pelko& h) {
    World& w = world();
    switch (shoe()) {
    case ShoeKind::plain:
    case ShoeKind::ember: // the ember slipper's fire comes with its crushes
        break;
    case ShoeKind::quake:
        if (stateprev == int(HeroState::airborne) && h.state != int(HeroState::airborne))
            w.make<Stomp>(x, y);
        stateprev = h.state;
        break;
    case ShoeKind::flight:
        if (!w.keys().held(key::jump) || h.isswim != 0) {
            flying = 0;
            break;
        }
        if (flying == 0 && h.vspeed > 0) {
            flying = 1;
            w.play(w.content().sound(flap_sound));
            arm(flap_timer, flap_frames);
        }
        if (flying == 1) {
            Rect b = h.box();
            Rect above{b.left, b.top - headroom, b.right, b.top - 1};
            if (!w.first_in_rect(above, {w.kind_of<Solid>(), false, true, &h})) h.vspeed = lift;
        }
        break;
    }
}

void ZeppuShoe::follow(StandInFace& s) {
    x = s.x;
    y = s.y + below_hero;
    s.visible = false;
    if (s.standin() == StandIn::pipe) {
        depth = pipe_depth;
        visible = s.speed() != pipe_travel;
    } else {
        depth = shoe_depth;
        visible = true;
    }
}

void ZeppuShoe::vanish() {
    World& w = world();
    w.play(w.content().sound(magic_sound));
    w.make<StatueSmoke>(x, y);
    w.remove(*this);
}

void ZeppuShoe::draw_rider(Canvas& canvas, int facing, Real rider_alpha, Real shoe_frame,
                           int bob_up, bool mirrored) const {
    const World& w = world();
    int face = mirrored ? facing : 1;
    int up = bob_up + (current_form(w) == Form::small ? small_higher : 0);
    canvas.sprite(pelkoslide(w), 0, rnd(x) - face, y - rider_above - up, face, 1, 0, white,
                  rider_alpha);
    canvas.sprite(sprite, shoe_frame, rnd(x) - half_width * face, y - bob_up, face, 1, 0, white, 1);
}

void ZeppuShoe::draw(Canvas& canvas) const {
    World& w = world();
    if (const Pelko* h = the_pelko(w)) {
        canvas.state.invert = h->isflashing == 1;
        draw_rider(canvas, h->direct, h->alpha, frame, offset, true);
        canvas.state.invert = false;
        return;
    }
    const StandInFace* s = taken_along_by(w);
    if (!s) { // left standing while he goes through a door
        canvas.sprite(sprite, 0, rnd(x) - half_width, y);
        return;
    }
    switch (s->standin()) {
    case StandIn::pipe:
        draw_rider(canvas, s->direct, 1, 0, 0, true);
        break;
    case StandIn::noteblock:
        draw_rider(canvas, s->direct, 1, frame, 0, true);
        break;
    case StandIn::jumpup:
    case StandIn::door:
        draw_rider(canvas, 1, 1, frame, 0, false);
        break;
    }
}

void ZeppuShoe::destroy() {
    World& w = world();
    globals(w).dravo = int(Mount::onfoot);
    if (PelkoFace* h = the_hero(w)) h->holding = int(Hands::emptyhanded);
}

void ZeppuShoe::dismount() {
    World& w = world();
    PelkoFace* h = the_hero(w);
    GetShoe& empty = w.make<GetShoe>(x - half_width, y);
    empty.sprite = shoe_look(w, shoe());
    empty.direct = h ? h->direct : 1;
    World::Query walls{w.kind_of<Solid>(), false, true, &empty};
    auto edge = [&](bool right) {
        Rect b = empty.box();
        int col = right ? b.right : b.left;
        return w.first_in_rect({col, b.top + wall_inset, col, b.bottom - wall_inset}, walls);
    };
    for (int i = 0; i < max_push && edge(true); ++i) empty.x -= 1;
    for (int i = 0; i < max_push && edge(false); ++i) empty.x += 1;
    if (h) {
        h->visible = true;
        h->stompstyle = 1; // his stomp stays a shoe's until he lands
    }
    w.remove(*this);
}

// --- the empty shoe ----------------------------------------------------------------------

void GetShoe::describe(Describe<GetShoe> d) {
    HoldParent::describe(d);
    d.touch<PelkoFace, &GetShoe::landed_on>();
}

void GetShoe::create() {
    HoldParent::create();
    sprite = shoe_look(world(), ShoeKind::plain);
}

void GetShoe::landed_on(PelkoFace& h) {
    if (held != int(Held::loose) || disable_hold != 0) return;
    if (h.vspeed > 0 && h.box().bottom < box().top - vspeed + stomp_reach) stompedon();
}

void GetShoe::stompedon() {
    World& w = world();
    PelkoFace* h = the_hero(w);
    if (!h || h->holding != int(Hands::emptyhanded) || !h->visible) return;
    h->x = x + rider_x;
    h->y = y + rider_y;
    h->holding = int(Hands::riding);
    Globals& g = globals(w);
    g.ycolor = int(ShoeKind::plain);
    for (std::size_t k = 0; k < looks.size(); ++k)
        if (sprite == shoe_look(w, ShoeKind(k))) g.ycolor = int(k);
    w.play(w.content().sound(magic_sound));
    w.make<ZeppuShoe>(x, y);
    w.make<StatueSmoke>(x + smoke_x, y);
    w.remove(*this);
}

void GetShoe::draw(Canvas& canvas) const {
    constexpr int half = ZeppuShoe::half_width;
    canvas.sprite(sprite, frame, rnd(x) + half - half * direct, y, direct, yscale, angle, blend,
                  alpha);
}

// --- the landing quake ---------------------------------------------------------------------

void Stomp::describe(Describe<Stomp> d) {
    Instance::describe(d);
    d.field("hitpoint", &Stomp::hitpoint);
    d.touch<EnemyParent, &Stomp::shake>();
}

void Stomp::create() {
    World& w = world();
    sprite = w.content().sprite(quake_sprite);
    framespeed = settle;
    hitpoint = 0;
    w.play(w.content().sound(quake_sound));
    for (int side : {-1, 1}) {
        Smoke& dust = w.make<Smoke>(x + side * dust_x, y + dust_y);
        dust.hspeed = side * dust_speed;
        dust.depth = dust_depth;
    }
}

void Stomp::shake(EnemyParent& enemy) {
    if (enemy.hardness >= int(Hardness::invulnerable)) return;
    musicalscale(*this, hitpoint, enemy, true);
    enemy.killed();
}

void register_shoes(Registry& r) {
    r.add<ZeppuShoe, MountParent>("zeppushoe");
    r.add<GetShoe, HoldParent>("getshoe");
    r.add<Stomp, Instance>("stomp");
    for (const char* look : looks) r.refer_sprite(look);
    r.refer_sprite(quake_sprite);
    for (const char* s : {magic_sound, flap_sound, quake_sound}) r.refer_sound(s);
}

} // namespace tulo
