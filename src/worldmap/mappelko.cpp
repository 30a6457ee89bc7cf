#include "mappelko.h"

#include "core/entity/items.h"
#include "core/entity/scripts.h"
#include "core/entity/terrain.h"
#include "core/state/globals.h"
#include "core/state/progress.h"
#include "core/ui/menus.h"
#include "nodes.h"
#include "player/poses.h"
#include "runtime/canvas.h"
#include "runtime/world.h"

#include <algorithm>

namespace tulo {

namespace {

// His two looks, facing right and left; a form's own map look is shown as the first
// frame of facing right, still, until he next steps sideways.
constexpr const char* look_left = "mappelko_big_esq";
constexpr const char* look_right = "mappelko_big";
constexpr const char* busy_mark = "mapevent";
constexpr const char* box_sprite = "mapscreenbox";
constexpr const char* cursor_sprite = "mapboxcursor";
constexpr const char* big_coin_sprite = "big_coin_hud";
enum class BoxLook { closed = 0, open = 1 };

constexpr const char* bump_sound = "bump";
constexpr const char* move_sound = "move";
constexpr const char* box_sound = "inventory";
constexpr const char* map_music = "mapmusic";
constexpr const char* spin_sound = "spin";
constexpr const char* secret_sound = "openpath";
constexpr const char* enter_sounds[] = {"enterstage", "letsgo"};
constexpr const char* mount_sound = "dravo_happy";
constexpr const char* taken_sound = "retrieve";
constexpr const char* grown_sound = "jwin";
constexpr const char* suited_sound = "gotcha";

// The walker's keys in the map's record.
constexpr const char* return_x = "returnx";
constexpr const char* return_y = "returny";
constexpr const char* map_x = "mapx";
constexpr const char* map_y = "mapy";

constexpr const char* coin_separator = "|";
constexpr Pixel unselected_tint = from_rgb(0x9399ad);
constexpr Pixel unselected_rim = from_rgb(0xcdd3dc);

struct Arrow {
    int key;
    Heading heading;
};
// The arrows in the order they are heard when several are pressed at once.
constexpr Arrow arrows[] = {{key::up, Heading::up},
                            {key::down, Heading::down},
                            {key::left, Heading::left},
                            {key::right, Heading::right}};

// The side of a node a heading leaves by, and the side it comes in by.
Side exit_side(Heading h) {
    switch (h) {
    case Heading::up:
        return Side::up;
    case Heading::down:
        return Side::down;
    case Heading::left:
        return Side::left;
    case Heading::right:
        break;
    }
    return Side::right;
}
Side entry_side(Heading h) {
    switch (h) {
    case Heading::up:
        return Side::down;
    case Heading::down:
        return Side::up;
    case Heading::left:
        return Side::right;
    case Heading::right:
        break;
    }
    return Side::left;
}

} // namespace

void MapPelko::describe(Describe<MapPelko> d) {
    MapWalkerFace::describe(d);
    d.field("mytext", &MapPelko::mytext)
        .field("inventory", &MapPelko::inventory)
        .field("boxselection", &MapPelko::boxselection)
        .field("returnx", &MapPelko::returnx)
        .field("returny", &MapPelko::returny)
        .field("getBigCoinsInfo", &MapPelko::getBigCoinsInfo)
        .field("drawBigCoins", &MapPelko::drawBigCoins);
    d.timer<&MapPelko::on_stepend>(stepend, "stepend");
    d.timer<&MapPelko::on_eventstep>(eventstep, "eventstep");
    d.timer<&MapPelko::on_eventend>(eventend, "eventend");
    d.timer<&MapPelko::on_musicstart>(musicstart, "musicstart");
    d.timer<&MapPelko::on_spinstart>(spinstart, "spinstart");
}

// --- arriving on the map ----------------------------------------------------------------

void MapPelko::create() {
    World& w = world();
    Globals& g = globals(w);
    depth = map_box_depth;
    sprite = w.content().sprite(look_right);
    framespeed = 0;
    if (has_record(w, return_x)) {
        std::optional<Real> at_x = record_number(w, map_x), at_y = record_number(w, map_y);
        if (at_x && at_y) {
            x = *at_x;
            y = *at_y;
        }
    } else {
        // The first visit of a game: where he is placed is where a walk-back leads.
        set_record_number(w, return_x, x);
        set_record_number(w, return_y, y);
    }
    // A place that is no number (a slot damaged on the disk) is his placed one: never a
    // point out in the sea he could not walk from.
    returnx = record_number(w, return_x).value_or(startx);
    returny = record_number(w, return_y).value_or(starty);
    ready = int(WalkerReady::idle);
    mytext.clear();
    inventory = 0;
    boxselection = 1;
    if (g.died == 1 && g.clear == int(Clear::notcleared) && g.mapBattle == 1) {
        // A map battle lost: back in a straight line, over everything, to safe ground.
        ready = int(WalkerReady::walkingback);
        motion_set(point_direction(x, y, returnx, returny), walkback_speed);
        arm(spinstart, spin_delay);
        if (rnd(x) == rnd(returnx) && rnd(y) == rnd(returny)) arrive_back();
    } else if (g.clear > int(Clear::notcleared)) {
        ready = int(WalkerReady::busy);
        arm(eventstep, event_delay);
    } else {
        arm(musicstart, music_delay);
    }
    g.mapBattle = 0; // only the room a battle led to can walk him back
    // The next level starts afresh: its own clock and card, nothing carried in.
    g.timer = 0;
    g.pelkostart = 0;
    g.carrieditem = noinstance_id;
    g.carriedsprite = noinstance_id;
    g.shallihold = 0;
    g.pswitch = 0;
    g.star = 0;
    g.onoffblock = int(OnOff::onoffsolid);
    g.died = 0;
    if (g.dravo == int(Mount::inshoe)) g.dravo = int(Mount::onfoot); // the companion stays
    getBigCoinsInfo = 1;
    drawBigCoins = 0;
    w.view().target = id;
}

// The won level's node is marked (or a secret exit opens its locks), 30 frames after
// the map came in; 60 frames later he is free again.
void MapPelko::on_eventstep() {
    World& w = world();
    Globals& g = globals(w);
    arm(eventend, event_hold);
    WorldParent* node = node_under();
    if (!node) return;
    if (g.clear == int(Clear::cleared))
        node->complete();
    else if (g.clear == int(Clear::secretexit))
        w.play(w.content().sound(secret_sound));
}

void MapPelko::on_eventend() {
    World& w = world();
    Globals& g = globals(w);
    ready = int(WalkerReady::idle);
    bool offer = g.clear > int(Clear::notcleared) && on_a_save_spot();
    returnx = x;
    returny = y;
    for (auto [key, value] :
         {std::pair{map_x, x}, std::pair{map_y, y}, std::pair{return_x, x}, std::pair{return_y, y}})
        set_record_number(w, key, value);
    g.clear = int(Clear::notcleared);
    if (offer) {
        // The map's tune silences everything as it starts: under the save menu it starts
        // first, so that the menu's own sounds are heard over it.
        on_musicstart();
        offer_save();
    } else {
        arm(musicstart, music_delay);
    }
}

// Back on a save spot from a finished level: the save menu opens over the map.
void MapPelko::offer_save() {
    World& w = world();
    if (w.count(w.kind_of<SaveMenu>()) == 0) w.make<SaveMenu>(0, 0);
}

void MapPelko::on_musicstart() {
    World& w = world();
    w.stop_all();
    w.play(w.content().sound(map_music), true, music_priority);
}

void MapPelko::on_spinstart() {
    World& w = world();
    if (walking_back()) w.play(w.content().sound(spin_sound), true, spin_priority);
}

void MapPelko::arrive_back() {
    World& w = world();
    w.stop(w.content().sound(spin_sound));
    x = returnx;
    y = returny;
    set_speed(0);
    ready = int(WalkerReady::busy);
    arm(eventend, event_hold);
}

// --- every frame ------------------------------------------------------------------------

void MapPelko::step() {
    if (walking_back()) {
        // Tested before he moves, so a target reached by the last move holds him at once.
        if (rnd(x) == rnd(returnx) && rnd(y) == rnd(returny)) arrive_back();
        return;
    }
    if (inventory == 1) {
        item_box();
        return;
    }
    if (ready != int(WalkerReady::idle)) return;
    if (stepping()) {
        forget_node();
        return;
    }
    if (!try_arrows()) {
        Keys& k = world().keys();
        if (k.pressed(key::item)) {
            k.clear(key::item);
            World& w = world();
            w.play(w.content().sound(box_sound));
            const Globals& g = globals(w);
            ready = int(WalkerReady::busy);
            inventory = 1;
            boxselection = 1;
            if (g.inventory[0] == 0)
                boxselection = g.reserveitem != item::nothing ? reserve_slot : no_slot;
            return;
        }
        framespeed = 0;
        frame = 0;
    }
    if (ready == int(WalkerReady::idle) && !stepping()) read_node_under();
}

bool MapPelko::try_arrows() {
    Keys& k = world().keys();
    for (const Arrow& a : arrows) {
        if (!k.pressed(a.key)) continue;
        k.clear(a.key);
        try_step(a.heading);
        return true;
    }
    return false;
}

// A sideways press turns him that way whatever stops him; a wall or a side of an unwon
// level he has not opened keeps him where he is.
void MapPelko::try_step(Heading h) {
    World& w = world();
    if (h == Heading::left || h == Heading::right)
        sprite = w.content().sprite(h == Heading::left ? look_left : look_right);
    if (wall_ahead(h)) {
        w.play(w.content().sound(bump_sound));
        return;
    }
    framespeed = walk_animation;
    if (PanelParent* node = level_node_under(); node && !node->is_open(exit_side(h))) {
        w.play(w.content().sound(bump_sound));
        return;
    }
    w.play(w.content().sound(move_sound));
    switch (h) {
    case Heading::up:
        vspeed = -step_speed;
        break;
    case Heading::down:
        vspeed = step_speed;
        break;
    case Heading::left:
        hspeed = -step_speed;
        break;
    case Heading::right:
        hspeed = step_speed;
        break;
    }
    arm(stepend, step_frames);
}

// On a level node, the side he came in by is open from now on: the way back is never shut.
void MapPelko::on_stepend() {
    Heading came = vspeed < 0   ? Heading::up
                   : vspeed > 0 ? Heading::down
                   : hspeed < 0 ? Heading::left
                                : Heading::right;
    set_speed(0);
    if (PanelParent* node = level_node_under()) node->open_side(entry_side(came));
}

bool MapPelko::wall_ahead(Heading h) {
    Real px = x + centre, py = y + centre;
    switch (h) {
    case Heading::up:
        py = y + wall_above;
        break;
    case Heading::down:
        py = y + wall_below;
        break;
    case Heading::left:
        px = x + wall_left;
        break;
    case Heading::right:
        px = x + wall_right;
        break;
    }
    World& w = world();
    return w.at_point(px, py, {w.kind_of<Solid>()}) != nullptr;
}

WorldParent* MapPelko::node_under() {
    World& w = world();
    return static_cast<WorldParent*>(
        w.at_point(x + centre, y + centre, {w.kind_of<WorldParent>()}));
}

PanelParent* MapPelko::level_node_under() {
    World& w = world();
    return static_cast<PanelParent*>(
        w.at_point(x + centre, y + centre, {w.kind_of<PanelParent>()}));
}

// A save spot covers its whole square.
bool MapPelko::on_a_save_spot() {
    World& w = world();
    return w.at_point(x + centre, y + centre, {w.kind_of<Saver>(), false, false}) != nullptr;
}

void MapPelko::forget_node() {
    Globals& g = globals(world());
    mytext.clear();
    getBigCoinsInfo = 1;
    drawBigCoins = 0;
    g.gCurrentLevel = 0;
    g.gCurrentWorld = 0;
}

void MapPelko::read_node_under() {
    World& w = world();
    WorldParent* node = node_under();
    if (!node) return;
    mytext = node->levelname;
    if (node->is<PanelParent>() && node->levelnumb > 0 && node->levelworld > 0) {
        Globals& g = globals(w);
        g.gCurrentLevel = node->levelnumb;
        g.gCurrentWorld = node->levelworld;
        drawBigCoins = 1;
        // Once a stay: the record is read when he stops on the node, never every frame.
        if (getBigCoinsInfo == 1) {
            read_big_coins(node->levelworld, node->levelnumb);
            getBigCoinsInfo = 0;
        }
    }
    Keys& k = w.keys();
    if (k.pressed(key::jump) && node->can_enter()) {
        k.clear(key::jump);
        leavemap();
        node->enter();
    }
}

// A missing file, section or key reads as no big coin taken. A token's place says which
// coin it is, so an empty token still counts as one.
void MapPelko::read_big_coins(int levelworld, int levelnumb) {
    World& w = world();
    Globals& g = globals(w);
    g.gLevelInfo = split(read_progress(w, levels_section, level_key(levelworld, levelnumb), ""),
                         coin_separator, false);
    auto taken = [&](std::size_t i) {
        return i < g.gLevelInfo.size() && g.gLevelInfo[i] == token_true ? 1 : 0;
    };
    g.gBigCoin1 = taken(0);
    g.gBigCoin2 = taken(1);
    g.gBigCoin3 = taken(2);
}

void MapPelko::keep_map() {
    World& w = world();
    set_record_number(w, map_x, x);
    set_record_number(w, map_y, y);
    for (Instance* node : w.all(w.kind_of<PanelParent>()))
        static_cast<PanelParent*>(node)->keep_flags();
}

// --- leaving and the item box -----------------------------------------------------------

void MapPelko::leavemap() {
    World& w = world();
    set_record_number(w, map_x, x);
    set_record_number(w, map_y, y);
    w.stop(w.content().sound(map_music));
    for (const char* s : enter_sounds) w.play(w.content().sound(s));
    if (globals(w).dravo == int(Mount::ondravo)) w.play(w.content().sound(mount_sound));
}

void MapPelko::itemtaken() {
    World& w = world();
    w.play(w.content().sound(taken_sound));
    w.play(w.content().sound(globals(w).powerup == item::mushroom ? grown_sound : suited_sound));
    sprite = pelkomap(w);
    ready = int(WalkerReady::idle);
    inventory = 0;
}

void MapPelko::item_box() {
    World& w = world();
    Keys& k = w.keys();
    const Globals& g = globals(w);
    if (k.pressed(key::item)) {
        k.clear(key::item);
        w.play(w.content().sound(box_sound));
        ready = int(WalkerReady::idle);
        inventory = 0;
        return;
    }
    if (boxselection == no_slot) return;
    int stored = g.inventory[0];
    bool reserve = g.reserveitem != item::nothing;
    if (k.pressed(key::jump)) {
        k.clear(key::jump);
        take_selected();
    } else if (k.pressed(key::left)) {
        if (boxselection > 1 && stored > 0) {
            boxselection = boxselection == reserve_slot ? stored : boxselection - 1;
            w.play(w.content().sound(move_sound));
        }
    } else if (k.pressed(key::right) && boxselection < reserve_slot) {
        int was = boxselection;
        if (boxselection < stored)
            ++boxselection;
        else if (reserve)
            boxselection = reserve_slot;
        if (boxselection != was) w.play(w.content().sound(move_sound));
    }
}

// The form he wears and the one taken change places; a small Tulo has none to give back,
// so the slot goes and the items after it close up.
void MapPelko::take_selected() {
    Globals& g = globals(world());
    int was = g.powerup;
    if (boxselection == reserve_slot) {
        g.powerup = g.reserveitem;
        g.reserveitem = was;
    } else {
        std::size_t slot = std::size_t(boxselection);
        g.powerup = g.inventory[slot];
        if (was == item::nothing) {
            int& count = g.inventory[0];
            for (std::size_t i = slot; i < std::size_t(count); ++i)
                g.inventory[i] = g.inventory[i + 1];
            g.inventory[std::size_t(count)] = item::nothing;
            --count;
        } else {
            g.inventory[slot] = was;
        }
    }
    itemtaken();
}

// --- drawing ----------------------------------------------------------------------------

void MapPelko::draw(Canvas& canvas) const {
    const World& w = world();
    const Content& c = w.content();
    if (ready == int(WalkerReady::busy)) canvas.sprite(c.sprite(busy_mark), 0, x, y);
    bool own_look = false;
    for (const char* look : {look_left, look_right})
        own_look = own_look || sprite == c.sprite(look);
    if (own_look)
        draw_self(canvas);
    else
        canvas.sprite(c.sprite(look_right), 0, x, y);
    draw_map_box(canvas);
}

void MapPelko::draw_map_box(Canvas& canvas) const {
    const World& w = world();
    const Content& c = w.content();
    const Globals& g = globals(w);
    Real vx = w.view().x, vy = w.view().y;
    bool open = inventory == 1;
    canvas.sprite(c.sprite(box_sprite), int(open ? BoxLook::open : BoxLook::closed), vx + box_x,
                  vy + box_y, 1, 1, 0, white, box_alpha);
    // An item of the box, plain when chosen, greyed in a pale rim otherwise.
    auto put_item = [&](int code, Real at_x, Real at_y, bool chosen) {
        SpriteId s = constant_get_sprite(w, code);
        if (!s) return;
        if (chosen) {
            canvas.sprite(s, 0, at_x, at_y, 1, 1, 0, white, box_alpha);
            canvas.sprite(c.sprite(cursor_sprite), 0, at_x, at_y);
            return;
        }
        canvas.state.outline = true;
        canvas.state.outline_colour = unselected_rim;
        canvas.sprite(s, 0, at_x, at_y, 1, 1, 0, unselected_tint, box_alpha);
        canvas.state.outline = false;
        canvas.state.outline_colour = DrawState{}.outline_colour;
    };
    if (open) {
        for (int i = 1; i <= g.inventory[0] && i < int(g.inventory.size()); ++i)
            put_item(g.inventory[std::size_t(i)], vx + slot_x + slot_step * (i - 1), vy + slot_y,
                     boxselection == i);
        if (g.reserveitem != item::nothing)
            put_item(g.reserveitem, vx + reserve_x, vy + reserve_y, boxselection == reserve_slot);
        return;
    }
    canvas.state.alpha = box_alpha;
    // The longest names would run into the big coins: their letters close up instead.
    Font name_font = g.font;
    if (text_width(c.sprites, name_font, mytext) > name_room) name_font.spacing -= 1;
    canvas.text(name_font, vx + name_x, vy + name_y, mytext);
    std::string lives = std::to_string(g.lives);
    int blank = int(lives.size()) < lives_width ? text_width(c.sprites, g.wdigits, "0") : 0;
    canvas.text(g.wdigits, vx + lives_x + blank, vy + lives_y, lives);
    canvas.text(g.wdigits, vx + score_x, vy + score_y, string_add_zeros(g.score, score_width));
    canvas.state.alpha = 1;
    if (drawBigCoins == 1) {
        const int taken[] = {g.gBigCoin1, g.gBigCoin2, g.gBigCoin3};
        for (int i = 0; i < 3; ++i)
            canvas.sprite(c.sprite(big_coin_sprite), taken[i] ? 1 : 0,
                          vx + big_coin_x + big_coin_step * i, vy + big_coin_y);
    }
    if (g.reserveitem != item::nothing)
        canvas.sprite(constant_get_sprite(w, g.reserveitem), 0, vx + reserve_x, vy + reserve_y, 1,
                      1, 0, white, box_alpha);
}

void register_mappelko(Registry& r) {
    r.add<MapPelko, MapWalkerFace>("mappelko");
    for (const char* s :
         {look_left, look_right, busy_mark, box_sprite, cursor_sprite, big_coin_sprite})
        r.refer_sprite(s);
    for (const char* s : {bump_sound, move_sound, box_sound, map_music, spin_sound, secret_sound,
                          mount_sound, taken_sound, grown_sound, suited_sound})
        r.refer_sound(s);
    for (const char* s : enter_sounds) r.refer_sound(s);
}

} // namespace tulo
