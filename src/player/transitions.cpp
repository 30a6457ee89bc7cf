#include "transitions.h"

#include "pelko.h"
#include "poses.h"

#include "core/entity/markers.h"
#include "core/entity/terrain.h"
#include "core/state/globals.h"
#include "runtime/canvas.h"

namespace tulo {

namespace {

constexpr KindName beanstalk_kind{"beanstalk"};
constexpr const char* warp_sound = "warp";
constexpr const char* explode_sound = "explode";
constexpr const char* doorway_sprite = "door_inside";
constexpr const char* pipe_form_mask = "mask_pipe_form";

// An item that goes along, centred on `centre_x` with its bottom row on `bottom`.
void draw_item(Canvas& canvas, const World& w, SpriteId item, Real centre_x, int bottom) {
    const Sprite* s = w.content().get(item);
    if (!s) return;
    canvas.sprite(item, 0, rnd(centre_x) - s->width / 2 + s->xorigin,
                  bottom + 1 - s->height + s->yorigin);
}

Pelko& make_hero(Instance& form) { return form.world().make<Pelko>(form.x, form.y); }

SpriteId hero_mask(const World& w) {
    return current_form(w) == Form::small ? poses(w).smallmask : poses(w).bigmask;
}

// The carry and hold poses in the air, for the forms that fly up with something.
void pose_with_hands(Instance& form, int hands) {
    const World& w = form.world();
    if (hands == int(Hands::overhead)) form.sprite = pelkocarry(w);
    if (hands == int(Hands::infront)) form.sprite = pelkohold(w);
    if (hands != int(Hands::emptyhanded))
        form.frame = current_form(w) == Form::small ? small_air_frame : air_frame;
}

// The room after this one in the room order: where a way out without a destination leads.
RoomId next_room(const World& w) { return RoomId{w.room().index + 1}; }

} // namespace

// --- through a pipe -------------------------------------------------------------------

void WarpPelko::describe(Describe<WarpPelko> d) {
    StandInFace::describe(d);
    d.band(EndBand::hero)
        .field("ready", &WarpPelko::ready)
        .field("cannon", &WarpPelko::cannon)
        .field("isflashing", &WarpPelko::isflashing);
    d.timer<&WarpPelko::on_emergeready>(emergeready, "emergeready");
    d.timer<&WarpPelko::on_cannonup>(cannonup, "cannonup");
    d.timer<&WarpPelko::on_cannondiag>(cannondiag, "cannondiag");
    d.timer<&WarpPelko::on_cannonfall>(cannonfall, "cannonfall");
    d.touch<DirectionMarker, &WarpPelko::steer>();
}

void WarpPelko::create() {
    World& w = world();
    depth = pipe_depth;
    mask = w.content().sprite(pipe_form_mask);
    sprite = pelkowarp(w);
    framespeed = walk_animation;
    set_speed(creep);
    arm(emergeready, ready_frames);
}

void WarpPelko::step() {
    if (cannon == int(Cannon::diagonal)) {
        if (vspeed > 0) emerge();
        return;
    }
    if (!travelling()) return;
    pose();
    pass_through_walls();
    World& w = world();
    if (ready == 1 && !w.first_meeting(*this, x, y, {w.kind_of<Solid>(), false, true, this}))
        emerge();
}

// Sideways he walks, or walks backwards pulling an item along; up or down he faces us.
void WarpPelko::pose() {
    const World& w = world();
    if (sideways()) {
        int way = hspeed > 0 ? 1 : -1;
        direct = holding != 0 ? -way : way;
        sprite = holding != 0 ? pelkohold(w) : pelkowalk(w);
        framespeed = walk_animation;
    } else {
        sprite = pelkowarp(w);
        frame = 0;
        framespeed = 0;
    }
}

// Wholly inside the pipe's walls he is out of sight and hurries.
void WarpPelko::pass_through_walls() {
    World& w = world();
    Rect b = box();
    World::Query walls{w.kind_of<Solid>(), false, true, this};
    bool inside = w.at_point(b.left, b.top, walls) && w.at_point(b.right, b.top, walls) &&
                  w.at_point(b.left, b.bottom, walls) && w.at_point(b.right, b.bottom, walls);
    if (inside) {
        set_speed(rush);
        visible = false;
        return;
    }
    if (speed() == rush) w.play(w.content().sound(warp_sound));
    set_speed(creep);
    visible = true;
}

// A marker he already follows leaves him be: only a turn sets him on the pipes' grid,
// so he can move on over a marker under him instead of being held on it.
void WarpPelko::steer(DirectionMarker& marker) {
    if (cannon == int(Cannon::straight) && marker.is<Down>()) {
        emerge();
        return;
    }
    if (!travelling() || direction() == marker.heading()) return;
    set_direction(marker.heading());
    x = rnd(x / turn_grid) * turn_grid;
    y = rnd(y / turn_grid) * turn_grid;
}

void WarpPelko::emerge() {
    Pelko& hero = make_hero(*this);
    hero.hspeed = hspeed;
    hero.vspeed = vspeed;
    hero.direct = direct;
    hero.holding = holding;
    world().remove(*this);
}

void WarpPelko::load_cannon(Cannon kind) {
    if (!travelling()) return;
    const World& w = world();
    cannon = int(kind);
    set_speed(0);
    framespeed = 0;
    frame = 0;
    if (kind == Cannon::straight) {
        sprite = pelkowarp(w);
        arm(cannonup, straight_wait);
    } else {
        sprite = holding != 0 ? pelkohold(w) : pelkorunjump(w);
        direct = 1;
        arm(cannondiag, diagonal_wait);
    }
}

void WarpPelko::on_cannonup() {
    World& w = world();
    w.play(w.content().sound(explode_sound));
    vspeed = straight_rise;
    visible = true;
}

void WarpPelko::on_cannondiag() {
    World& w = world();
    w.play(w.content().sound(explode_sound));
    hspeed = diagonal_h;
    vspeed = diagonal_v;
    visible = true;
    arm(cannonfall, fall_wait);
}

// Pulled along sideways, the item goes ahead of him; up or down it is held before him.
void WarpPelko::draw(Canvas& canvas) const {
    const World& w = world();
    bool pulled = holding != 0 && sideways();
    int feet = box().bottom;
    if (pulled) draw_item(canvas, w, myitem, x + item_ahead * direct, feet - item_lift);
    canvas.state.invert = isflashing == 1;
    canvas.sprite(sprite, frame, rnd(x), y, direct, 1, 0, white, 1);
    canvas.state.invert = false;
    if (holding != 0 && !pulled) draw_item(canvas, w, myitem, x, feet);
}

// --- in from below ----------------------------------------------------------------------

void JumpSpawn::describe(Describe<JumpSpawn> d) {
    StandInFace::describe(d);
    d.band(EndBand::hero);
}

void JumpSpawn::create() {
    World& w = world();
    sprite = pelkojump(w);
    framespeed = 0;
    y = w.room_height();
    vspeed = leap;
}

// The item he brings along is known once the room has made it.
void JumpSpawn::room_start() { pose_with_hands(*this, globals(world()).shallihold); }

void JumpSpawn::step() {
    if (!(y < starty)) return;
    Pelko& hero = make_hero(*this);
    hero.vspeed = leap;
    world().remove(*this);
}

void VineSpawn::describe(Describe<VineSpawn> d) {
    Instance::describe(d);
    d.band(EndBand::hero);
    d.timer<&VineSpawn::on_climbstart>(climbstart, "climbstart");
    d.timer<&VineSpawn::on_climbend>(climbend, "climbend");
}

void VineSpawn::create() {
    World& w = world();
    sprite = pelkoclimb(w);
    framespeed = climb_animation;
    y = w.room_height();
    w.make(w.kind(beanstalk_kind), x - vine_left, w.room_height());
    arm(climbstart, grow_frames);
    arm(climbend, grow_frames + climb_frames);
}

void VineSpawn::on_climbend() {
    Pelko& hero = make_hero(*this);
    hero.gravity = 0;
    hero.state = int(HeroState::climbing);
    world().remove(*this);
}

// --- off the top, from a note block --------------------------------------------------------

void WarpNoteBlock::describe(Describe<WarpNoteBlock> d) {
    StandInFace::describe(d);
    d.band(EndBand::hero).field("myroom", &WarpNoteBlock::myroom);
    d.timer<&WarpNoteBlock::on_takepose>(takepose, "takepose");
}

void WarpNoteBlock::create() {
    sprite = pelkojump(world());
    framespeed = 0;
    vspeed = leap;
    holding = int(Hands::emptyhanded);
    arm(takepose, 1);
}

void WarpNoteBlock::on_takepose() { pose_with_hands(*this, holding); }

void WarpNoteBlock::step() {
    World& w = world();
    if (y < gone_above) w.goto_room(myroom.valid() ? myroom : next_room(w));
}

void WarpNoteBlock::draw(Canvas& canvas) const {
    canvas.sprite(sprite, frame, rnd(x), y, direct, 1, 0, white, 1);
}

// --- through a door ------------------------------------------------------------------------

void DoorPelko::describe(Describe<DoorPelko> d) {
    StandInFace::describe(d);
    d.band(EndBand::hero);
    d.timer<&DoorPelko::on_stepinside>(stepinside, "stepinside");
}

void DoorPelko::create() {
    World& w = world();
    mask = hero_mask(w);
    sprite = pelkowarp(w);
    framespeed = 0;
    holding = int(Hands::emptyhanded);
    myitem = {};
    arm(stepinside, inside_frames);
}

// Once behind the door he stands in its dark doorway while it shuts in front of him,
// his back to us.
void DoorPelko::draw(Canvas& canvas) const {
    const World& w = world();
    if (behind_the_door())
        canvas.sprite(w.content().sprite(doorway_sprite), 0, x + doorway_x, y + doorway_y);
    if (holding != 0) draw_item(canvas, w, myitem, x, box().bottom);
    canvas.sprite(sprite, back_frame, x, y);
}

void register_transitions(Registry& r) {
    r.add<WarpPelko, StandInFace>("warppelko");
    r.add<JumpSpawn, StandInFace>("jumpspawn");
    r.add<VineSpawn, Instance>("vinespawn");
    r.add<WarpNoteBlock, StandInFace>("warpnoteblock");
    r.add<DoorPelko, StandInFace>("doorpelko");
    r.refer(beanstalk_kind);
    r.refer_sound(warp_sound);
    r.refer_sound(explode_sound);
    r.refer_sprite(doorway_sprite);
    r.refer_sprite(pipe_form_mask);
}

} // namespace tulo
