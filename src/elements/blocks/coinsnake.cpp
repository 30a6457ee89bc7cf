// The coin snake, let loose by the snake stone.

#include "bricks.h"

#include "core/level/levelmanager.h"
#include "elements/collectables/coins.h"

namespace tulo {

namespace {

constexpr const char* coin_look = "coin";
constexpr const char* brick_look = "brick";
constexpr const char* sprout_sound = "sprout";

// Where the snake looks for a wall, from its cell's corner, for each way it can go. Going
// down only a floor stops it, one-way floors too.
struct Ahead {
    int direction;
    int dx, dy;
    bool any_floor;
};
constexpr Ahead aheads[] = {
    {CoinChain::right, 24, 8, false},
    {CoinChain::up, 8, -8, false},
    {CoinChain::left, -8, 8, false},
    {CoinChain::down, 8, 24, true},
};

} // namespace

void CoinChain::describe(Describe<CoinChain> d) {
    Instance::describe(d);
    d.field("nextdir", &CoinChain::nextdir);
    d.timer<&CoinChain::on_crawl>(crawl, "crawl");
    d.timer<&CoinChain::on_surface>(surface, "surface");
    d.timer<&CoinChain::on_life>(life, "life");
    d.touch<SlopeParent, &CoinChain::on_slope>();
}

void CoinChain::create() {
    World& w = world();
    sprite = w.content().sprite(coin_look);
    vspeed = -pace;
    framespeed = glint;
    depth = in_the_stone;
    nextdir = up;
    w.play(w.content().sound(sprout_sound));
    arm(crawl, cell_frames);
    arm(surface, surface_frames);
    arm(life, life_frames);
}

bool CoinChain::laying_bricks() const {
    const LevelManager* manager = level_manager(world());
    return manager && manager->switchon == 1;
}

// Its look follows the switch; the arrows pressed this frame choose its next turn.
void CoinChain::end_step() {
    World& w = world();
    sprite = w.content().sprite(laying_bricks() ? brick_look : coin_look);
    const Keys& k = w.keys();
    if (k.pressed(key::up) || k.pressed(key::jump) || k.pressed(key::x))
        nextdir = up;
    else if (k.pressed(key::down))
        nextdir = down;
    else if (k.pressed(key::left))
        nextdir = left;
    else if (k.pressed(key::right))
        nextdir = right;
}

// A cell further on: it turns, lays what it lays here, and ends at a wall ahead.
void CoinChain::on_crawl() {
    x = round(x / cell) * cell;
    y = round(y / cell) * cell;
    motion_set(nextdir, pace);
    arm(crawl, cell_frames);
    lay();
    if (blocked_ahead()) world().remove(*this);
}

void CoinChain::lay() {
    World& w = world();
    constexpr int middle = cell / 2;
    if (laying_bricks()) {
        w.make<Brick>(x, y).frame = frame;
        return;
    }
    if (w.at_point(x + middle, y + middle, {w.kind_of<Coin>()})) return;
    w.make<Coin>(x, y).frame = frame;
}

bool CoinChain::blocked_ahead() {
    World& w = world();
    for (const Ahead& a : aheads) {
        if (a.direction != nextdir) continue;
        KindId wall = a.any_floor ? w.kind_of<SolidTop>() : w.kind_of<Solid>();
        return w.at_point(x + a.dx, y + a.dy, {wall}) != nullptr;
    }
    return false;
}

void register_coin_snake(Registry& r) {
    r.add<CoinChain, Instance>("coinchain");
    for (const char* s : {coin_look, brick_look}) r.refer_sprite(s);
    r.refer_sound(sprout_sound);
}

} // namespace tulo
