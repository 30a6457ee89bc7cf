#include "warps.h"

#include "doors.h"

#include "core/entity/hero.h"
#include "core/entity/scripts.h"
#include "core/frame/persistent.h"
#include "core/state/globals.h"

#include <stdexcept>
#include <string>

namespace tulo {

namespace {

constexpr const char* cell_mask = "mask_block";
constexpr const char* vine_sprite = "vine";
constexpr const char* beanstalk_sprite = "beanstalk";
constexpr const char* warp_sound = "warp";

// The four mouths: on top of a pipe (down takes him in), under one hanging from above
// (up), at the left end of one on its side (right) and at its right end (left).
constexpr PipeMouth pipe_mouths[] = {
    {"warptop", key::down, 0, -2, 2, 1, 16, -32, 270},
    {"warpbottom", key::up, 0, 2, 2, 1, 16, 16, 90},
    {"warpleft", key::right, -2, 0, 1, 2, -16, 0, 0},
    {"warpright", key::left, 2, 0, 1, 2, 32, 0, 180},
};

// The room after this one in the room order: where a way out without a destination leads.
RoomId next_room(const World& w) { return RoomId{w.room().index + 1}; }

} // namespace

void fade_within_room(World& w) {
    auto frame = w.all(w.kind_of<Persistent>());
    if (!frame.empty()) static_cast<Persistent*>(frame.front())->transition();
}

void WarpMarker::create() {
    mask = world().content().sprite(cell_mask);
    visible = false;
}

// --- the pipes' mouths ------------------------------------------------------------------

void PipeEntrance::create() {
    WarpMarker::create();
    const std::string& name = world().registry().info(kind).name;
    for (const PipeMouth& m : pipe_mouths)
        if (name == m.kind) {
            mouth = int(&m - pipe_mouths);
            xscale = m.cells_x;
            yscale = m.cells_y;
            return;
        }
    throw std::logic_error("no pipe mouth for " + name);
}

const PipeMouth& PipeEntrance::row() const { return pipe_mouths[mouth]; }

void PipeEntrance::step() {
    World& w = world();
    const PipeMouth& m = row();
    if (!w.keys().held(m.key)) return;
    Instance* hero = w.first_meeting(*this, x + m.reach_x, y + m.reach_y, {w.kind_of<PelkoFace>()});
    if (!hero) return;
    w.play(w.content().sound(warp_sound));
    WarpPelko& traveller = w.make<WarpPelko>(x + m.start_x, y + m.start_y);
    traveller.set_direction(m.heading);
    w.remove(*hero);
}

// --- where ways lead ----------------------------------------------------------------------

void WarpRoom::describe(Describe<WarpRoom> d) {
    WarpMarker::describe(d);
    d.field("myroom", &WarpRoom::myroom)
        .field("postchange", &WarpRoom::postchange)
        .field("postx", &WarpRoom::postx)
        .field("posty", &WarpRoom::posty);
    d.touch<WarpPelko, &WarpRoom::pipe_reached>();
}

void WarpRoom::create() {
    WarpMarker::create();
    myroom = next_room(world());
}

void WarpRoom::lead_on(int right_of) {
    World& w = world();
    Globals& g = globals(w);
    if (postchange != int(PostChange::defaultstart)) {
        g.postchange = postchange;
        g.postx = postx + right_of;
        g.posty = posty;
    }
    w.goto_room(myroom);
}

void WarpRoom::pipe_reached(WarpPelko&) { lead_on(pipe_through); }

void Postchange::describe(Describe<Postchange> d) {
    WarpMarker::describe(d);
    d.field("postx", &Postchange::postx).field("posty", &Postchange::posty);
    d.touch<WarpPelko, &Postchange::pipe_reached>();
}

void Postchange::pipe_reached(WarpPelko& traveller) {
    fade_within_room(world());
    traveller.x = postx + WarpRoom::pipe_through;
    traveller.y = posty;
}

void PipeCannon::describe(Describe<PipeCannon> d) {
    WarpMarker::describe(d);
    d.touch<WarpPelko, &PipeCannon::loaded>();
}

void DiagonalCannon::describe(Describe<DiagonalCannon> d) {
    WarpMarker::describe(d);
    d.touch<WarpPelko, &DiagonalCannon::loaded>();
}

// --- the vine --------------------------------------------------------------------------------

void Beanstalk::describe(Describe<Beanstalk> d) {
    Instance::describe(d);
    d.field("myroom", &Beanstalk::myroom);
    d.timer<&Beanstalk::on_growtick>(growtick, "growtick");
    d.touch<Solid, &Beanstalk::stop_under>();
}

void Beanstalk::create() {
    World& w = world();
    sprite = w.content().sprite(beanstalk_sprite);
    framespeed = sway;
    vspeed = rise;
    depth = vine_depth - 1;
    arm(growtick, cell);
    auto* warp =
        static_cast<WarpRoom*>(w.at_point(x + warp_probe, y + warp_probe, {w.kind_of<WarpRoom>()}));
    myroom = warp ? warp->myroom : RoomId{};
}

void Beanstalk::on_growtick() {
    y = rnd(y / cell) * cell;
    world().make<Vine>(x, y);
    arm(growtick, cell);
}

// The block it grew from stands where it started; anything else above stops it.
void Beanstalk::stop_under(Solid& ceiling) {
    if (ceiling.y != starty) world().remove(*this);
}

void Beanstalk::step() {
    if (!(y < 0)) return;
    World& w = world();
    if (myroom.valid()) w.make<VineWarp>(x, -cell).myroom = myroom;
    w.remove(*this);
}

void Vine::create() {
    Climb::create();
    mask = sprite; // the whole cell is climbed
    sprite = world().content().sprite(vine_sprite);
    visible = true;
    framespeed = sway;
    depth = Beanstalk::vine_depth;
}

void VineWarp::describe(Describe<VineWarp> d) {
    WarpMarker::describe(d);
    d.field("myroom", &VineWarp::myroom);
    d.touch<PelkoFace, &VineWarp::climbed_out>();
}

void VineWarp::climbed_out(PelkoFace& hero) {
    if (hero.state == int(HeroState::climbing) && hero.box().bottom < out_of_room)
        world().goto_room(myroom);
}

void register_warps(Registry& r) {
    r.add<Pipe, Solid>("pipe");
    r.add<PipeSide, Solid>("pipe_side");
    r.add<WarpMarker, Instance>("warpmarker", Registry::parent_only);
    r.add<PipeEntrance, WarpMarker>("pipeentrance", Registry::parent_only);
    for (const PipeMouth& m : pipe_mouths) r.add<PipeEntrance, PipeEntrance>(m.kind);
    r.add<WarpRoom, WarpMarker>("warproom");
    r.add<Postchange, WarpMarker>("postchange");
    r.add<PipeCannon, WarpMarker>("pipecannon");
    r.add<DiagonalCannon, WarpMarker>("diagonalcannon");
    r.add<Beanstalk, Instance>("beanstalk");
    r.add<Vine, Climb>("vine");
    r.add<VineWarp, WarpMarker>("vinewarp");
    for (const char* s : {cell_mask, vine_sprite, beanstalk_sprite}) r.refer_sprite(s);
    r.refer_sound(warp_sound);
    register_doors(r);
}

} // namespace tulo
