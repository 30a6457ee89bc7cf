#include "world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace tulo {

// ---------------------------------------------------------------------------
// Random

void Random::reseed(std::uint64_t seed) {
    // splitmix64 spreads any seed, 0 included, over the whole state.
    for (auto& word : s_) {
        seed += 0x9e3779b97f4a7c15ull;
        std::uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        word = z ^ (z >> 31);
    }
}

std::uint64_t Random::next() {
    auto rotl = [](std::uint64_t v, int k) { return (v << k) | (v >> (64 - k)); };
    std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

// ---------------------------------------------------------------------------
// The spatial grid: every existing instance with a box, active or not, binned by the
// cells its box covers, with the box it was binned with. Instances are binned again
// after every handler that may have moved them (see World::expose), so the boxes held
// here are the true ones for every instance that is not exposed, and a query rejects
// candidates without reading the instances.

// One layer a kind, so that a query walks only instances of the kinds it asks for.
// Entries name a slot of the kind's pool, so a copy of the grid needs no fixing up, and
// copies share a layer until one of them changes it: the layers of what stands still
// (the ground) are never copied at all.
struct World::Grid {
    static constexpr int cell = 64;
    struct Entry {
        std::int32_t slot;
        std::int32_t next;
    };
    struct Layer {
        std::vector<std::int32_t> heads; // first entry of each cell, -1 when empty
        std::vector<Entry> entries;
        std::vector<Rect> boxes;         // by slot: the box binned, empty when not binned
        std::vector<std::int32_t> stale; // slots whose box may have changed since
        std::int32_t free_entry = -1;
        int count = 0; // instances binned
    };
    int columns = 1, rows = 1;
    std::vector<std::shared_ptr<Layer>> layers; // by kind; none until something is binned

    const Layer* layer(KindId kind) const { return layers[std::size_t(kind.index)].get(); }
    // The layer, to be changed: this grid's own.
    Layer& own(KindId kind) {
        std::shared_ptr<Layer>& l = layers[std::size_t(kind.index)];
        if (!l)
            l = std::make_shared<Layer>();
        else if (l.use_count() > 1)
            l = std::make_shared<Layer>(*l);
        return *l;
    }
    bool has_stale(KindId kind) const {
        const Layer* l = layer(kind);
        return l && !l->stale.empty();
    }

    Grid(int width, int height, std::size_t kinds) : layers(kinds) {
        columns = std::max(1, (width + cell - 1) / cell);
        rows = std::max(1, (height + cell - 1) / cell);
    }
    [[gnu::always_inline]] int column(int px) const {
        return std::min(std::max(floor_div(px), 0), columns - 1);
    }
    [[gnu::always_inline]] int row(int py) const {
        return std::min(std::max(floor_div(py), 0), rows - 1);
    }
    static constexpr int cell_shift = 6; // cell is 2 to this power
    static_assert(1 << cell_shift == cell);
    // A shift of a negative number rounds toward minus infinity.
    static int floor_div(int v) { return v >> cell_shift; }
    std::size_t at(int cx, int cy) const {
        return std::size_t(cy) * std::size_t(columns) + std::size_t(cx);
    }
    // Calls f(slot) for each entry whose binned box meets `r` (normalised).
    template <class F>
    [[gnu::always_inline]] void each(KindId kind, Rect r, F&& f) const {
        const Layer* l = layer(kind);
        if (!l || l->count == 0) return;
        const Rect* boxes = l->boxes.data();
        const Entry* entries = l->entries.data();
        const std::int32_t* heads = l->heads.data();
        // Inside the room the cells need no clamping; outside, the edge cells hold it all.
        int c0 = floor_div(r.left), c1 = floor_div(r.right);
        int r0 = floor_div(r.top), r1 = floor_div(r.bottom);
        if ((c0 | r0) < 0 || c1 >= columns || r1 >= rows) {
            c0 = column(r.left);
            c1 = column(r.right);
            r0 = row(r.top);
            r1 = row(r.bottom);
        }
        for (int cy = r0; cy <= r1; ++cy) {
            const std::int32_t* row_heads = heads + std::size_t(cy) * std::size_t(columns);
            for (int cx = c0; cx <= c1; ++cx)
                for (std::int32_t e = row_heads[cx]; e >= 0; e = entries[e].next) {
                    std::int32_t slot = entries[e].slot;
                    if (boxes[slot].meets(r)) f(slot);
                }
        }
    }
    void insert(KindId kind, Rect r, std::int32_t slot) {
        Layer& l = own(kind);
        if (l.heads.empty()) l.heads.assign(std::size_t(columns) * std::size_t(rows), -1);
        if (l.boxes.size() <= std::size_t(slot)) l.boxes.resize(std::size_t(slot) + 1);
        l.boxes[std::size_t(slot)] = r;
        ++l.count;
        for (int cy = row(r.top); cy <= row(r.bottom); ++cy)
            for (int cx = column(r.left); cx <= column(r.right); ++cx) {
                std::int32_t e;
                if (l.free_entry >= 0) {
                    e = l.free_entry;
                    l.free_entry = l.entries[std::size_t(e)].next;
                } else {
                    e = std::int32_t(l.entries.size());
                    l.entries.push_back({});
                }
                l.entries[std::size_t(e)] = {slot, l.heads[at(cx, cy)]};
                l.heads[at(cx, cy)] = e;
            }
    }
    void erase(KindId kind, Rect r, std::int32_t slot) {
        Layer& l = own(kind);
        l.boxes[std::size_t(slot)] = {};
        --l.count;
        for (int cy = row(r.top); cy <= row(r.bottom); ++cy)
            for (int cx = column(r.left); cx <= column(r.right); ++cx)
                for (std::int32_t* link = &l.heads[at(cx, cy)]; *link >= 0;
                     link = &l.entries[std::size_t(*link)].next) {
                    Entry& en = l.entries[std::size_t(*link)];
                    if (en.slot != slot) continue;
                    std::int32_t gone = *link;
                    *link = en.next;
                    en = {-1, l.free_entry};
                    l.free_entry = gone;
                    break;
                }
    }
    Rect box_of(KindId kind, std::int32_t slot) const {
        return layer(kind)->boxes[std::size_t(slot)];
    }
    // Whether two boxes cover the same cells. Mostly their edges differ only below the
    // cell size, which is quick to see; else they may still meet the same edge cells.
    [[gnu::always_inline]] bool same_cells(Rect a, Rect b) const {
        unsigned differ = unsigned((a.left ^ b.left) | (a.right ^ b.right) | (a.top ^ b.top) |
                                   (a.bottom ^ b.bottom));
        if (differ >> cell_shift == 0) return true;
        return column(a.left) == column(b.left) && column(a.right) == column(b.right) &&
               row(a.top) == row(b.top) && row(a.bottom) == row(b.bottom);
    }
};

// ---------------------------------------------------------------------------
// Construction and copying

World::World(std::shared_ptr<const Content> content, std::uint64_t seed)
    : content_(std::move(content)), registry_(content_->registry.get()), random_(seed) {
    if (!content_->registry->sealed()) throw std::logic_error("the kind registry is not sealed");
    pools_.resize(content_->registry->size());
    std::int64_t top = 0;
    for (const RoomDef& r : content_->rooms)
        for (const Placement& p : r.placements) top = std::max(top, p.id);
    next_id_ = top + 1;
    grid_ = std::make_unique<Grid>(room_width_, room_height_, pools_.size());
}

World::World(const World& o)
    : content_(o.content_), registry_(o.registry_), active_dirty_(o.active_dirty_),
      handles_(o.handles_), extras_(o.extras_), free_extras_(o.free_extras_),
      armed_count_(o.armed_count_), grid_(std::make_unique<Grid>(*o.grid_)), frame_(o.frame_),
      phase_(o.phase_), next_id_(o.next_id_), next_serial_(o.next_serial_),
      live_count_(o.live_count_), room_(o.room_), room_width_(o.room_width_),
      room_height_(o.room_height_), view_(o.view_), backdrops_(o.backdrops_),
      room_colour_(o.room_colour_), requested_room_(o.requested_room_),
      end_requested_(o.end_requested_), ended_(o.ended_), started_game_(o.started_game_),
      keys_(o.keys_), touches_(o.touches_), virtual_keys_(o.virtual_keys_), voices_(o.voices_),
      started_(o.started_), outbox_(o.outbox_), pending_outbox_(o.pending_outbox_),
      files_(o.files_), changed_files_(o.changed_files_), snapshots_(o.snapshots_),
      next_snapshot_(o.next_snapshot_), random_(o.random_), scenery_random_(o.scenery_random_),
      extension_(o.extension_ ? o.extension_->clone() : nullptr), picture_(nullptr),
      frame_watch_(nullptr), pending_touches_(o.pending_touches_),
      pending_started_(o.pending_started_), building_room_(o.building_room_),
      auto_draw_view_(o.auto_draw_view_), overlay_scale_(o.overlay_scale_),
      touch_layout_(o.touch_layout_), rates_(o.rates_), missing_room_(o.missing_room_) {
    pools_.reserve(o.pools_.size());
    for (const auto& p : o.pools_) pools_.push_back(p ? p->clone(this) : nullptr);
    copy_lists(o);
}

// The same as a fresh copy, but the pools keep their chunks and the vectors their room,
// so a search that restores a snapshot into a world it keeps allocates next to nothing.
World& World::operator=(const World& o) {
    if (this == &o) return *this;
    content_ = o.content_;
    registry_ = o.registry_;
    pools_.resize(o.pools_.size());
    for (std::size_t k = 0; k < o.pools_.size(); ++k) {
        if (!o.pools_[k])
            pools_[k].reset();
        else if (pools_[k])
            pools_[k]->assign(*o.pools_[k], this);
        else
            pools_[k] = o.pools_[k]->clone(this);
    }
    copy_lists(o);
    active_dirty_ = o.active_dirty_;
    handles_ = o.handles_;
    extras_ = o.extras_;
    free_extras_ = o.free_extras_;
    in_frame_ = false;
    armed_count_ = o.armed_count_;
    if (grid_)
        *grid_ = *o.grid_;
    else
        grid_ = std::make_unique<Grid>(*o.grid_);
    frame_ = o.frame_;
    phase_ = o.phase_;
    next_id_ = o.next_id_;
    next_serial_ = o.next_serial_;
    live_count_ = o.live_count_;
    room_ = o.room_;
    room_width_ = o.room_width_;
    room_height_ = o.room_height_;
    view_ = o.view_;
    backdrops_ = o.backdrops_;
    room_colour_ = o.room_colour_;
    requested_room_ = o.requested_room_;
    end_requested_ = o.end_requested_;
    ended_ = o.ended_;
    started_game_ = o.started_game_;
    keys_ = o.keys_;
    touches_ = o.touches_;
    virtual_keys_ = o.virtual_keys_;
    voices_ = o.voices_;
    started_ = o.started_;
    outbox_ = o.outbox_;
    pending_outbox_ = o.pending_outbox_;
    files_ = o.files_;
    changed_files_ = o.changed_files_;
    snapshots_ = o.snapshots_;
    next_snapshot_ = o.next_snapshot_;
    random_ = o.random_;
    scenery_random_ = o.scenery_random_;
    extension_ = o.extension_ ? o.extension_->clone() : nullptr;
    picture_ = nullptr;
    frame_watch_ = nullptr;
    pending_touches_ = o.pending_touches_;
    pending_started_ = o.pending_started_;
    building_room_ = o.building_room_;
    auto_draw_view_ = o.auto_draw_view_;
    overlay_scale_ = o.overlay_scale_;
    touch_layout_ = o.touch_layout_;
    rates_ = o.rates_;
    missing_room_ = o.missing_room_;
    return *this;
}

// Instances point at their World, so a move points them at the new one.
World::World(World&& o) noexcept
    : content_(std::move(o.content_)), registry_(o.registry_), pools_(std::move(o.pools_)),
      active_(std::move(o.active_)), joining_(std::move(o.joining_)),
      active_dirty_(o.active_dirty_), handles_(std::move(o.handles_)),
      exposed_(std::move(o.exposed_)), extras_(std::move(o.extras_)),
      free_extras_(std::move(o.free_extras_)), running_(o.running_), in_frame_(o.in_frame_),
      handler_depth_(o.handler_depth_), armed_count_(o.armed_count_), grid_(std::move(o.grid_)),
      frame_(o.frame_), phase_(o.phase_), next_id_(o.next_id_), next_serial_(o.next_serial_),
      live_count_(o.live_count_), room_(o.room_), room_width_(o.room_width_),
      room_height_(o.room_height_), view_(o.view_), backdrops_(std::move(o.backdrops_)),
      room_colour_(o.room_colour_), requested_room_(o.requested_room_),
      end_requested_(o.end_requested_), ended_(o.ended_), started_game_(o.started_game_),
      keys_(std::move(o.keys_)), touches_(o.touches_), virtual_keys_(std::move(o.virtual_keys_)),
      voices_(std::move(o.voices_)), started_(std::move(o.started_)), outbox_(std::move(o.outbox_)),
      pending_outbox_(std::move(o.pending_outbox_)), files_(std::move(o.files_)),
      changed_files_(std::move(o.changed_files_)), snapshots_(std::move(o.snapshots_)),
      next_snapshot_(o.next_snapshot_), random_(o.random_), scenery_random_(o.scenery_random_),
      extension_(std::move(o.extension_)), picture_(o.picture_), frame_watch_(o.frame_watch_),
      pending_touches_(o.pending_touches_), pending_started_(std::move(o.pending_started_)),
      building_room_(o.building_room_), auto_draw_view_(o.auto_draw_view_),
      overlay_scale_(o.overlay_scale_), touch_layout_(o.touch_layout_), rates_(o.rates_),
      missing_room_(o.missing_room_) {
    fix_pointers();
}

World& World::operator=(World&& o) noexcept {
    if (this == &o) return *this;
    std::destroy_at(this);
    std::construct_at(this, std::move(o));
    return *this;
}

World::~World() = default;

// The lists of instances, pointing into the other World's pools, made to point into
// this one's; the phase walks are made again when next needed.
void World::copy_lists(const World& o) {
    auto remap = [&](std::vector<Instance*>& to, const std::vector<Instance*>& from) {
        to = from;
        Instance** p = to.data();
        for (std::size_t i = 0, n = to.size(); i < n; ++i) p[i] = here(p[i]);
    };
    remap(active_, o.active_);
    remap(joining_, o.joining_);
    remap(exposed_, o.exposed_);
    running_ = o.running_ ? here(o.running_) : nullptr;
    walks_stale_ = true;
}

void World::fix_pointers() {
    for (auto& p : pools_) {
        if (!p) continue;
        for (std::int32_t s = 0; s < p->capacity(); ++s) p->at(s).world_ = this;
    }
}

PoolBase& World::pool(KindId k) {
    auto& p = pools_[std::size_t(k.index)];
    if (!p) p = registry().info(k).make_pool();
    return *p;
}

Ref World::ref_of(const Instance& inst) const { return Ref{inst.kind, inst.slot_}; }

void World::register_handle(std::int64_t id, Ref ref) {
    auto it = std::lower_bound(handles_.begin(), handles_.end(), id,
                               [](const HandleEntry& e, std::int64_t v) { return e.id < v; });
    if (it != handles_.end() && it->id == id)
        throw std::logic_error("two instances share the identity " + std::to_string(id));
    handles_.insert(it, HandleEntry{id, ref.kind.index, ref.slot});
}

void World::unregister_handle(std::int64_t id) {
    auto it = std::lower_bound(handles_.begin(), handles_.end(), id,
                               [](const HandleEntry& e, std::int64_t v) { return e.id < v; });
    if (it != handles_.end() && it->id == id) handles_.erase(it);
}

Instance* World::find_quiet(Handle h) const {
    if (!h.valid()) return nullptr;
    auto it = std::lower_bound(handles_.begin(), handles_.end(), h.id,
                               [](const HandleEntry& e, std::int64_t v) { return e.id < v; });
    if (it == handles_.end() || it->id != h.id) return nullptr;
    Instance& inst = const_cast<World*>(this)->at(it->ref());
    return inst.removed_ ? nullptr : &inst;
}

Instance* World::find_any(Handle h) { return expose(find_quiet(h)); }

Instance* World::find(Handle h) {
    Instance* i = find_quiet(h);
    return i && i->active_ ? expose(i) : nullptr;
}

const Instance* World::find(Handle h) const {
    const Instance* i = find_quiet(h);
    return i && i->active_ ? i : nullptr;
}

// ---------------------------------------------------------------------------
// Making and removing

Instance& World::allocate(KindId kind, Real x, Real y, std::int64_t id) {
    const KindInfo& info = registry().info(kind);
    if (info.abstract_kind) throw std::logic_error("cannot make the parent kind " + info.name);
    PoolBase& p = pool(kind);
    std::int32_t slot = p.allocate();
    Instance& inst = p.at(slot);
    inst.world_ = this;
    inst.id = Handle{id};
    inst.kind = kind;
    inst.x = inst.startx = inst.prevx = x;
    inst.y = inst.starty = inst.prevy = y;
    inst.serial_ = next_serial_++;
    inst.joins_phase_ = phase_ + 1;
    inst.slot_ = slot;
    ++p.live;
    ++p.awake;
    ++live_count_;
    register_handle(id, Ref{kind, slot});
    joining_.push_back(&inst);
    return inst;
}

Instance& World::make(KindId kind, Real x, Real y) {
    Instance& inst = allocate(kind, x, y, next_id_++);
    inst.create();
    if (!inst.removed_) {
        Rect b = inst.box();
        inst.in_room_ = b.meets({0, 0, room_width_ - 1, room_height_ - 1});
        inst.in_view_ = b.meets({view_.x, view_.y, view_.x + view_.w - 1, view_.y + view_.h - 1});
        rebin(inst);
    }
    expose(&inst);
    return inst;
}

void World::remove(Instance& inst) {
    if (inst.removed_) return;
    inst.removed_ = true;
    active_dirty_ = true;
    // Out of every query and count first, so that its own destroy no longer finds it.
    unbin(inst);
    unregister_handle(inst.id.id);
    PoolBase& p = pool(inst.kind);
    --p.live;
    if (inst.active_) --p.awake;
    --live_count_;
    if (inst.armed_) {
        inst.armed_ = 0; // a removed instance is never walked again
        --armed_count_;
    }
    inst.destroy();
    p.release(inst.slot_);
}

// ---------------------------------------------------------------------------
// The spatial grid

// Mostly a box moves within the cells it covered, and only the box the grid holds for
// it changes; going into other cells is done out of line.
[[gnu::always_inline]] inline void World::rebin_now(Instance& inst) {
    Rect b = inst.box_raw(inst.x.value(), inst.y.value()); // first: it may mark the bin stale
    inst.bin_x_ = Instance::bits(inst.x);
    inst.bin_y_ = Instance::bits(inst.y);
    inst.bin_fresh_ = true;
    if (inst.binned_any_ && !b.empty()) {
        Rect held = grid_->box_of(inst.kind, inst.slot_);
        if (grid_->same_cells(b, held)) {
            if (!(held == b)) grid_->own(inst.kind).boxes[std::size_t(inst.slot_)] = b;
            return;
        }
    }
    rebin_cells(inst, b);
}

void World::rebin_moved(Instance& inst) { rebin_now(inst); }

void World::rebin_cells(Instance& inst, Rect b) {
    std::int32_t slot = inst.slot_;
    if (inst.binned_any_) {
        grid_->erase(inst.kind, grid_->box_of(inst.kind, slot), slot);
        inst.binned_any_ = false;
    }
    if (b.empty()) return;
    grid_->insert(inst.kind, b, slot);
    inst.binned_any_ = true;
}

void World::unbin(Instance& inst) {
    if (!inst.binned_any_) return;
    std::int32_t slot = inst.slot_;
    grid_->erase(inst.kind, grid_->box_of(inst.kind, slot), slot);
    inst.binned_any_ = false;
}

void World::rebuild_grid() {
    settle();
    grid_ = std::make_unique<Grid>(room_width_, room_height_, pools_.size());
    for (const HandleEntry& e : handles_) {
        Instance& inst = at(e.ref());
        inst.binned_any_ = false;
        inst.stale_ = false;
        if (!inst.removed_) rebin(inst);
    }
}

Instance::Extra& World::extra(Instance& inst) {
    if (inst.extra_ < 0) {
        if (free_extras_.empty()) {
            inst.extra_ = std::int32_t(extras_.size());
            extras_.emplace_back();
        } else {
            inst.extra_ = free_extras_.back();
            free_extras_.pop_back();
            extras_[std::size_t(inst.extra_)] = {};
        }
    }
    return extras_[std::size_t(inst.extra_)];
}

void World::release_extra(Instance& inst) {
    if (inst.extra_ < 0) return;
    free_extras_.push_back(inst.extra_);
    inst.extra_ = -1;
}

void World::rebin_later(Instance& inst) {
    inst.stale_ = true;
    grid_->own(inst.kind).stale.push_back(inst.slot_);
}

void World::bring_up_to_date(KindId kind) {
    Grid::Layer& l = grid_->own(kind); // made this grid's first, so that binning keeps it
    PoolBase* p = pools_[std::size_t(kind.index)].get();
    for (std::size_t i = 0; i < l.stale.size(); ++i) {
        std::int32_t slot = l.stale[i];
        if (!p || slot >= p->capacity()) continue;
        Instance& inst = p->at(slot);
        if (!inst.stale_) continue; // listed twice, or the slot was handed out again
        inst.stale_ = false;
        if (!inst.removed_) rebin(inst);
    }
    l.stale.clear();
}

// A kind that nobody looks for keeps its list of moved instances for good, and a slot
// handed out again may be listed once more: past the size of the pool, the list loses
// its repeats and what no longer needs binning.
void World::trim_stale(KindId kind) {
    const Grid::Layer* l = grid_->layer(kind);
    PoolBase* p = pools_[std::size_t(kind.index)].get();
    if (!l || !p || l->stale.size() <= std::size_t(p->capacity())) return;
    std::vector<std::int32_t>& stale = grid_->own(kind).stale;
    std::erase_if(stale, [&](std::int32_t slot) {
        if (slot >= p->capacity() || !p->at(slot).stale_) return true;
        p->at(slot).stale_ = false; // so that a repeat is dropped
        return false;
    });
    for (std::int32_t slot : stale) p->at(slot).stale_ = true;
}

void World::settle() {
    // Inside a handler that runs others (ending the game from a handler), what the
    // outer one exposed stays exposed until it is done.
    if (handler_depth_ > 0) return;
    if (Instance* r = running_) {
        running_ = nullptr;
        r->exposed_ = false;
        if (!r->removed_) note_moved(*r);
    }
    for (std::size_t i = 0; i < exposed_.size(); ++i) {
        Instance& inst = *exposed_[i];
        inst.exposed_ = false;
        if (!inst.removed_) note_moved(inst);
    }
    exposed_.clear();
}

void World::settle_outside_frame() {
    settle();
    for (const HandleEntry& e : handles_) {
        Instance& inst = at(e.ref());
        if (!inst.removed_) rebin(inst);
    }
}

// ---------------------------------------------------------------------------
// Queries

bool World::matches(const Instance& inst, const Query& q) const {
    if (inst.removed_ || !inst.active_ || &inst == q.self) return false;
    if (!q.kind.valid()) return true;
    return q.exact ? inst.kind == q.kind : registry_->is_a(inst.kind, q.kind);
}

namespace {

const Sprite* mask_sprite(const Content& c, const Instance& i) {
    return c.get(i.mask.valid() ? i.mask : i.sprite);
}

// Whether the mask of `inst`, standing at (ix, iy), is solid at room pixel (px, py).
bool solid_at(const Sprite& s, const Instance& inst, Real ix, Real iy, int px, int py) {
    double xs = inst.xscale.value(), ys = inst.yscale.value();
    if (xs == 0 || ys == 0) return false;
    int lx = int(std::floor((px + 0.5 - rnd(ix)) / xs)) + s.xorigin;
    int ly = int(std::floor((py + 0.5 - rnd(iy)) / ys)) + s.yorigin;
    if (lx < 0 || ly < 0 || lx >= s.width || ly >= s.height) return false;
    if (s.masks.empty()) return s.box.contains(lx, ly);
    int f = s.frame_count() > 0
                ? ((int(std::floor(inst.frame.value())) % s.frame_count()) + s.frame_count()) %
                      s.frame_count()
                : 0;
    const auto& m = s.masks[std::size_t(std::min(f, int(s.masks.size()) - 1))];
    return m[std::size_t(ly) * std::size_t(s.width) + std::size_t(lx)] != 0;
}

bool is_precise(const Content& c, const Instance& i) {
    const Sprite* s = mask_sprite(c, i);
    return s && (s->precise || c.registry->info(i.kind).precise);
}

} // namespace

bool World::pixels_meet(const Instance& a, Real ax, Real ay, const Instance& b) const {
    Rect ra = a.box_at(ax, ay), rb = b.box();
    Rect o{std::max(ra.left, rb.left), std::max(ra.top, rb.top), std::min(ra.right, rb.right),
           std::min(ra.bottom, rb.bottom)};
    const Sprite* sa = mask_sprite(*content_, a);
    const Sprite* sb = mask_sprite(*content_, b);
    bool pa = is_precise(*content_, a), pb = is_precise(*content_, b);
    for (int py = o.top; py <= o.bottom; ++py)
        for (int px = o.left; px <= o.right; ++px)
            if ((!pa || solid_at(*sa, a, ax, ay, px, py)) &&
                (!pb || solid_at(*sb, b, b.x, b.y, px, py)))
                return true;
    return false;
}

bool World::overlaps(const Instance& a, Real ax, Real ay, const Instance& b) const {
    Rect ra = a.box_at(ax, ay), rb = b.box();
    if (ra.empty() || rb.empty() || !ra.meets(rb)) return false;
    if (!is_precise(*content_, a) && !is_precise(*content_, b)) return true;
    return pixels_meet(a, ax, ay, b);
}

bool World::rect_meets_mask(const Instance& inst, Rect area) const {
    if (!is_precise(*content_, inst)) return true;
    const Sprite* s = mask_sprite(*content_, inst);
    Rect b = inst.box();
    Rect o{std::max(area.left, b.left), std::max(area.top, b.top), std::min(area.right, b.right),
           std::min(area.bottom, b.bottom)};
    for (int py = o.top; py <= o.bottom; ++py)
        for (int px = o.left; px <= o.right; ++px)
            if (solid_at(*s, inst, inst.x, inst.y, px, py)) return true;
    return false;
}

namespace {

Rect normalised(Rect r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

} // namespace

template <class F>
[[gnu::always_inline]] inline void World::visit_layer(KindId kind, Rect area, F&& f) {
    const auto& p = pools_[std::size_t(kind.index)];
    if (!p) return;
    if (grid_->has_stale(kind)) bring_up_to_date(kind);
    Instance* const* slots = p->slot_table();
    grid_->each(kind, area, [&](std::int32_t slot) {
        Instance& inst = *slots[slot];
        if (!inst.exposed_ || inst.binned_now()) f(inst);
    });
}

// The exposed instances that the grid may hold with a stale box, tested by their true
// box; `wanted` is asked first, as it is cheaper than the box.
template <class W, class F>
void World::visit_exposed(Rect area, W&& wanted, F&& f) {
    auto visit = [&](Instance& inst) {
        if (inst.removed_ || !wanted(inst) || inst.binned_now()) return;
        Rect b = inst.box();
        if (!b.empty() && b.meets(area)) f(inst);
    };
    if (running_) visit(*running_);
    for (std::size_t i = 0, n = exposed_.size(); i < n; ++i) visit(*exposed_[i]);
}

template <class F>
void World::visit_rect(Rect area, const Query& q, F&& f) {
    if (!in_frame_) settle_outside_frame();
    area = normalised(area);
    auto visit = [&](Instance& inst) {
        if (!inst.active_ || &inst == q.self) return;
        if (q.precise && !rect_meets_mask(inst, area)) return;
        f(inst);
    };
    if (!q.kind.valid()) {
        for (std::size_t k = 0; k < pools_.size(); ++k) visit_layer(KindId{int(k)}, area, visit);
    } else if (q.exact) {
        visit_layer(q.kind, area, visit);
    } else {
        for (KindId k : registry_->info(q.kind).family) visit_layer(k, area, visit);
    }
    if (!running_ && exposed_.empty()) return;
    visit_exposed(
        area,
        [&](const Instance& inst) {
            return inst.active_ && &inst != q.self &&
                   (!q.kind.valid() ||
                    (q.exact ? inst.kind == q.kind : registry_->is_a(inst.kind, q.kind)));
        },
        visit);
}

std::vector<Instance*> World::in_rect(Rect area, const Query& q) {
    std::vector<Instance*> found;
    visit_rect(area, q, [&](Instance& inst) { found.push_back(&inst); });
    std::sort(found.begin(), found.end(),
              [](const Instance* a, const Instance* b) { return a->serial_ < b->serial_; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (Instance* i : found) expose(i);
    return found;
}

Instance* World::first_in_rect(Rect area, const Query& q) {
    Instance* best = nullptr;
    visit_rect(area, q, [&](Instance& inst) {
        if (!best || inst.serial_ < best->serial_) best = &inst;
    });
    return expose(best);
}

Instance* World::at_point(Real px, Real py, const Query& q) {
    int ix = floor_int(px), iy = floor_int(py);
    return first_in_rect({ix, iy, ix, iy}, q);
}

Instance* World::on_line(Real x1, Real y1, Real x2, Real y2, const Query& q) {
    Rect area = normalised({floor_int(x1), floor_int(y1), floor_int(x2), floor_int(y2)});
    Instance* best = nullptr;
    for (Instance* inst : in_rect(area, Query{q.kind, q.exact, false, q.self})) {
        // Walk the segment a pixel at a time against the box (and mask).
        double dx = (x2 - x1).value(), dy = (y2 - y1).value();
        int steps = int(std::max(std::fabs(dx), std::fabs(dy))) + 1;
        for (int i = 0; i <= steps; ++i) {
            double t = steps == 0 ? 0 : double(i) / steps;
            int px = int(std::floor(x1.value() + dx * t)),
                py = int(std::floor(y1.value() + dy * t));
            if (inst->box().contains(px, py) &&
                (!q.precise || rect_meets_mask(*inst, {px, py, px, py}))) {
                if (!best || inst->serial_ < best->serial_) best = inst;
                break;
            }
        }
    }
    return best;
}

std::vector<Instance*> World::meeting(const Instance& inst, Real at_x, Real at_y, const Query& q) {
    Rect b = inst.box_at(at_x, at_y);
    if (b.empty()) return {};
    Query box_query = q;
    box_query.precise = false;
    if (!box_query.self) box_query.self = &inst;
    std::vector<Instance*> found = in_rect(b, box_query);
    if (q.precise)
        std::erase_if(found, [&](Instance* o) { return !overlaps(inst, at_x, at_y, *o); });
    return found;
}

// The first (in creation order) active instance of `kind`, other than `self`, whose box
// meets `b`, found by the grid alone: whatever of that kind the handlers running may
// have moved is binned again first. Kept apart from the general query, so that the walk
// has the registers to itself.
[[gnu::always_inline]] inline Instance* World::first_of_kind(KindId kind, Rect b,
                                                             const Instance* self) {
    Grid& g = *grid_;
    if (g.has_stale(kind)) bring_up_to_date(kind);
    if (Instance* r = running_; r && r->kind == kind && !r->removed_) rebin(*r);
    for (Instance* o : exposed_)
        if (o->kind == kind && !o->removed_) rebin(*o);
    const Grid::Layer* layer = g.layer(kind); // after the binning, which may have made it anew
    if (!layer || layer->count == 0) return nullptr;
    const Grid::Layer& l = *layer;
    int c0 = Grid::floor_div(b.left), c1 = Grid::floor_div(b.right);
    int r0 = Grid::floor_div(b.top), r1 = Grid::floor_div(b.bottom);
    if ((c0 | r0) < 0 || c1 >= g.columns || r1 >= g.rows) {
        c0 = g.column(b.left);
        c1 = g.column(b.right);
        r0 = g.row(b.top);
        r1 = g.row(b.bottom);
    }
    Instance* const* slots = pools_[std::size_t(kind.index)]->slot_table();
    const Rect* boxes = l.boxes.data();
    const Grid::Entry* entries = l.entries.data();
    const std::int32_t* row = l.heads.data() + std::size_t(r0) * std::size_t(g.columns);
    Instance* best = nullptr;
    std::int64_t best_serial = std::numeric_limits<std::int64_t>::max();
    for (int cy = r0;; ++cy, row += g.columns) {
        for (int cx = c0;; ++cx) {
            for (std::int32_t e = row[cx]; e >= 0; e = entries[e].next) {
                std::int32_t slot = entries[e].slot;
                if (!boxes[slot].meets(b)) continue;
                Instance* o = slots[slot];
                if (o->serial_ < best_serial && o->active_ && o != self) {
                    best = o;
                    best_serial = o->serial_;
                }
            }
            if (cx == c1) break;
        }
        if (cy == r1) break;
    }
    return best;
}

Instance* World::first_of_kind_meeting(const Instance& inst, double at_x, double at_y, KindId kind,
                                       const Instance* self) {
    if (!in_frame_) return first_meeting_generally(inst, at_x, at_y, {kind, false, false, self});
    Rect b = inst.box_raw(at_x, at_y);
    if (b.empty()) return nullptr;
    return first_of_kind(kind, b, self ? self : &inst);
}

[[gnu::noinline]] Instance* World::first_meeting_generally(const Instance& inst, Real at_x,
                                                           Real at_y, const Query& q) {
    Rect b = inst.box_raw(at_x.value(), at_y.value());
    if (b.empty()) return nullptr;
    const Instance* self = q.self ? q.self : &inst;
    if (!in_frame_) settle_outside_frame();
    // The first in creation order wins, so a candidate made after the best so far is
    // passed by before anything else is asked of it.
    Instance* best = nullptr;
    std::int64_t best_serial = std::numeric_limits<std::int64_t>::max();
    auto consider = [&](Instance& o) {
        if (o.serial_ >= best_serial || !o.active_ || &o == self) return;
        if (q.precise && !overlaps(inst, at_x, at_y, o)) return;
        best = &o;
        best_serial = o.serial_;
    };
    // The common case, one kind without descendants, walks one layer.
    if (q.exact || (q.kind.valid() && registry_->is_leaf(q.kind))) {
        visit_layer(q.kind, b, consider);
    } else if (!q.kind.valid()) {
        for (std::size_t k = 0; k < pools_.size(); ++k) visit_layer(KindId{int(k)}, b, consider);
    } else {
        for (KindId k : registry_->info(q.kind).family) visit_layer(k, b, consider);
    }
    // Mostly the instance running is the one asking, and the grid knows the rest.
    // One binned as it stands now was seen as it is by the walk of the grid.
    if (running_ && running_ != self && running_->serial_ < best_serial &&
        !running_->binned_now() && stale_match(*running_, b, q, self))
        consider(*running_);
    for (std::size_t i = 0, n = exposed_.size(); i < n; ++i) {
        Instance& o = *exposed_[i];
        if (o.serial_ < best_serial && !o.binned_now() && stale_match(o, b, q, self)) consider(o);
    }
    return best; // handed out by the caller's Found, if it is taken
}

bool World::stale_match(const Instance& o, Rect area, const Query& q, const Instance* self) const {
    if (&o == self || o.removed_ || !o.active_) return false;
    if (q.kind.valid() && (q.exact ? o.kind != q.kind : !registry_->is_a(o.kind, q.kind)))
        return false;
    Rect ob = o.box();
    return !ob.empty() && ob.meets(area);
}

std::vector<Instance*> World::collect(KindId kind, bool exact) const {
    std::vector<Instance*> found;
    auto gather = [&](KindId k) {
        auto& p = pools_[std::size_t(k.index)];
        if (!p || p->awake == 0) return;
        for (std::int32_t s = 0; s < p->capacity(); ++s) {
            Instance& inst = p->at(s);
            if (!inst.removed_ && inst.active_) found.push_back(&inst);
        }
    };
    if (!kind.valid())
        for (std::size_t k = 0; k < pools_.size(); ++k) gather(KindId{int(k)});
    else if (exact)
        gather(kind);
    else
        for (KindId k : registry().info(kind).family) gather(k);
    std::sort(found.begin(), found.end(),
              [](const Instance* a, const Instance* b) { return a->serial_ < b->serial_; });
    return found;
}

std::vector<Instance*> World::all(KindId kind, bool exact) {
    std::vector<Instance*> found = collect(kind, exact);
    for (Instance* i : found) expose(i);
    return found;
}

std::vector<Instance*> World::all_active() { return all(KindId{}); }

Instance* World::nearest(Real px, Real py, const Query& q) {
    Instance* best = nullptr;
    double best_d = 0;
    for (Instance* inst : collect(q.kind, q.exact)) {
        if (inst == q.self) continue;
        double d = point_distance(px, py, inst->x, inst->y).value();
        if (!best || d < best_d) {
            best = inst;
            best_d = d;
        }
    }
    return expose(best);
}

int World::count(KindId kind, bool exact) const {
    int n = 0;
    auto add = [&](KindId k) {
        const auto& p = pools_[std::size_t(k.index)];
        if (p) n += p->awake;
    };
    if (exact)
        add(kind);
    else
        for (KindId k : registry().info(kind).family) add(k);
    return n;
}

// ---------------------------------------------------------------------------
// Activation

void World::deactivate(Instance& inst) {
    if (inst.removed_ || !inst.active_) return;
    inst.active_ = false;
    active_dirty_ = true;
    --pool(inst.kind).awake;
}

void World::activate(Instance& inst) {
    if (inst.removed_ || inst.active_) return;
    inst.active_ = true;
    inst.joins_phase_ = phase_ + 1;
    ++pool(inst.kind).awake;
    joining_.push_back(&inst);
    // Changed while asleep through a reference kept from before, it is binned afresh.
    if (!inst.exposed_) rebin(inst);
}

namespace {

template <class F>
void each_existing(std::vector<std::unique_ptr<PoolBase>>& pools, F&& f) {
    for (auto& p : pools) {
        if (!p || p->live == 0) continue;
        for (std::int32_t s = 0; s < p->capacity(); ++s) {
            Instance& inst = p->at(s);
            if (!inst.removed()) f(inst);
        }
    }
}

} // namespace

void World::deactivate_kind(KindId kind) {
    for (Instance* inst : collect(kind, false)) deactivate(*inst);
}

void World::activate_kind(KindId kind) {
    for (KindId k : registry().info(kind).family) {
        auto& p = pools_[std::size_t(k.index)];
        if (!p) continue;
        for (std::int32_t s = 0; s < p->capacity(); ++s) {
            Instance& inst = p->at(s);
            if (!inst.removed_) activate(inst);
        }
    }
}

void World::deactivate_all_but(const Instance* keep, KindId also_keep) {
    for (Instance* inst : collect(KindId{}, false))
        if (inst != keep && !(also_keep && registry().is_a(inst->kind, also_keep)))
            deactivate(*inst);
}

void World::activate_all() {
    each_existing(pools_, [&](Instance& inst) { activate(inst); });
}

// An instance without a box stands in no region, so a region never puts it to sleep
// (which no region could undo), as the frozen groups' refresh keeps it awake.
void World::deactivate_region(Rect area, bool inside) {
    area = normalised(area);
    for (Instance* inst : collect(KindId{}, false)) {
        Rect b = inst->box();
        if (!b.empty() && b.meets(area) == inside) deactivate(*inst);
    }
}

void World::activate_region(Rect area, bool inside) {
    area = normalised(area);
    if (inside) {
        if (!in_frame_) settle_outside_frame();
        // Gathered first: waking bins again, which must not happen under the walk.
        std::vector<Instance*> waking;
        auto wake = [&](Instance& inst) {
            if (!inst.active_) waking.push_back(&inst);
        };
        for (std::size_t k = 0; k < pools_.size(); ++k) visit_layer(KindId{int(k)}, area, wake);
        visit_exposed(
            area, [](const Instance& inst) { return !inst.active_; }, wake);
        for (Instance* inst : waking) activate(*inst);
        return;
    }
    each_existing(pools_, [&](Instance& inst) {
        if (!inst.active_ && !inst.box().meets(area)) activate(inst);
    });
}

namespace {

bool in_group(const KindInfo& k, const std::string& group) {
    return std::find(k.groups.begin(), k.groups.end(), group) != k.groups.end();
}

} // namespace

void World::refresh_group(const std::string& group, Rect area) {
    area = normalised(area);
    // Only the group's own pools are walked, in no particular order: putting members to
    // sleep has the same outcome in any order, and a frame pays for the group's members,
    // never for the rest of the room.
    for (const KindInfo& k : registry_->all()) {
        const auto& p = pools_[std::size_t(k.id.index)];
        if (!p || p->awake == 0 || !in_group(k, group)) continue;
        for (std::int32_t s = 0; s < p->capacity() && p->awake > 0; ++s) {
            Instance& inst = p->at(s);
            if (inst.removed_ || !inst.active_) continue;
            Rect b = inst.box();
            if (!b.empty() && !b.meets(area)) deactivate(inst);
        }
    }
    if (!in_frame_) settle_outside_frame();
    std::vector<Instance*> waking; // as in activate_region
    auto wake = [&](Instance& inst) {
        if (!inst.active_) waking.push_back(&inst);
    };
    for (const KindInfo& k : registry_->all())
        if (in_group(k, group)) visit_layer(k.id, area, wake);
    visit_exposed(
        area, [&](const Instance& inst) { return !inst.active_ && in_group(inst.info(), group); },
        wake);
    for (Instance* inst : waking) activate(*inst);
}

int World::count_group(const std::string& group) const {
    int n = 0;
    for (const KindInfo& k : registry().all())
        if (in_group(k, group) && pools_[std::size_t(k.id.index)])
            n += pools_[std::size_t(k.id.index)]->awake;
    return n;
}

std::vector<Instance*> World::all_in_group(const std::string& group) {
    std::vector<Instance*> found = collect(KindId{}, false);
    std::erase_if(found, [&](Instance* i) { return !in_group(i->info(), group); });
    for (Instance* i : found) expose(i);
    return found;
}

// ---------------------------------------------------------------------------
// Timers, sounds, touch, files, snapshots

void World::arm(Handle h, int slot, Real frames) {
    if (Instance* i = find(h)) i->arm(slot, frames);
}

void World::play(SoundId s, bool loop, int priority, double pitch) {
    const Sound* sound = content_->get(s);
    if (!sound) return;
    voices_.push_back({s, frame_, sound->frames(), loop, priority, pitch > 0 ? pitch : 1});
    (building_room_ ? pending_started_ : started_).push_back(s);
}

void World::stop(SoundId s) {
    std::erase_if(voices_, [&](const Voice& v) { return v.sound == s; });
}

void World::stop_all() { voices_.clear(); }

bool World::is_playing(SoundId s) const {
    for (const Voice& v : voices_) {
        if (v.sound != s) continue;
        if (v.loop) return true;
        if (frame_ - v.started < std::int64_t(std::ceil(v.frames / v.pitch))) return true;
    }
    return false;
}

void World::retire_voices() {
    std::erase_if(voices_, [&](const Voice& v) {
        return !v.loop && frame_ - v.started >= std::int64_t(std::ceil(v.frames / v.pitch));
    });
}

void World::set_touch(int point, bool down, int ox, int oy) {
    if (point < 0 || point >= touch_points) return;
    pending_touches_[std::size_t(point)] = {down, ox, oy};
}

void World::apply_touch_input() {
    for (int i = 0; i < touch_points; ++i) {
        TouchPoint& t = touches_[std::size_t(i)];
        const PendingTouch& p = pending_touches_[std::size_t(i)];
        t.pressed = p.down && !t.down;
        t.released = !p.down && t.down;
        t.down = p.down;
        t.x = p.x;
        t.y = p.y;
    }
    for (VirtualKey& vk : virtual_keys_) {
        const Instance* owner = find(Handle{vk.owner});
        bool inside = false;
        if (owner)
            for (const TouchPoint& t : touches_) inside |= t.down && vk.area.contains(t.x, t.y);
        if (inside && !vk.holding) keys_.press(vk.code);
        if (!inside && vk.holding) keys_.release(vk.code);
        vk.holding = inside;
    }
}

std::pair<Real, Real> World::touch_in_room(int point) const {
    const TouchPoint& t = touches_[std::size_t(std::clamp(point, 0, touch_points - 1))];
    int s = std::max(1, overlay_scale_);
    return {Real(view_.x) + Real(t.x) / s, Real(view_.y) + Real(t.y) / s};
}

bool World::released_over(const Instance& inst) const {
    Rect b = inst.box();
    for (int i = 0; i < touch_points; ++i) {
        if (!touches_[std::size_t(i)].released) continue;
        auto [rx, ry] = touch_in_room(i);
        if (b.contains(floor_int(rx), floor_int(ry))) return true;
    }
    return false;
}

void World::add_virtual_key(Rect area, int code, Handle owner) {
    virtual_keys_.push_back({normalised(area), code, owner.id, false});
}

void World::clear_virtual_keys(Handle owner) {
    for (VirtualKey& vk : virtual_keys_)
        if (vk.owner == owner.id && vk.holding) keys_.release(vk.code);
    std::erase_if(virtual_keys_, [&](const VirtualKey& vk) { return vk.owner == owner.id; });
}

const std::string* World::read_file(const std::string& name) const {
    auto it = files_.find(name);
    return it == files_.end() ? nullptr : &it->second;
}

void World::write_file(const std::string& name, std::string text) {
    auto it = files_.find(name);
    if (it != files_.end() && it->second == text) return;
    files_[name] = std::move(text);
    changed_files_.insert(name);
}

void World::delete_file(const std::string& name) {
    if (files_.erase(name)) changed_files_.insert(name);
}

int World::snapshot() {
    auto image = std::make_shared<const Image>(picture_ ? picture_->view : Image(view_.w, view_.h));
    snapshots_.emplace_back(next_snapshot_, std::move(image));
    return next_snapshot_++;
}

const Image* World::snapshot_image(int id) const {
    for (const auto& [sid, image] : snapshots_)
        if (sid == id) return image.get();
    return nullptr;
}

void World::free_snapshot(int id) {
    std::erase_if(snapshots_, [&](const auto& s) { return s.first == id; });
}

// ---------------------------------------------------------------------------
// Rooms

const RoomDef& World::room_def() const {
    const RoomDef* r = content_->get(room_);
    if (!r) throw std::logic_error("no room");
    return *r;
}

namespace {

// Marks a stretch of work (a frame, starting or ending the game) for as long as it runs.
class Scope {
public:
    explicit Scope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Scope() { flag_ = was_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    bool& flag_;
    bool was_;
};

class Depth {
public:
    explicit Depth(int& depth) : depth_(depth) { ++depth_; }
    ~Depth() { --depth_; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;

private:
    int& depth_;
};

} // namespace

template <class F>
void World::run_handler(Instance& inst, F&& f) {
    if (!inst.exposed_) {
        // A handler run inside another (ending the game from a handler): the outer
        // instance stays exposed, in the list, until the outer handler is done.
        if (running_) exposed_.push_back(running_);
        inst.exposed_ = true;
        running_ = &inst;
    }
    {
        Depth depth(handler_depth_);
        f();
    }
    // Mostly no other handler ran inside this one: what it may have moved is its own
    // instance and what it was handed, settled here rather than by a call.
    if (running_ == &inst && handler_depth_ == 0) {
        running_ = nullptr;
        inst.exposed_ = false;
        if (!inst.removed_) note_moved(inst);
        for (Instance* o : exposed_) {
            o->exposed_ = false;
            if (!o->removed_) note_moved(*o);
        }
        exposed_.clear();
        return;
    }
    settle();
}

void World::start(RoomId first, const std::function<void(World&)>& before) {
    Scope scope(in_frame_);
    build_room(first, true, before);
}

void World::build_room(RoomId r, bool first, const std::function<void(World&)>& before) {
    const RoomDef* def = content_->get(r);
    if (!def || !def->made()) throw std::logic_error("the room is not made yet");
    building_room_ = true;
    room_ = r;
    room_width_ = def->width;
    room_height_ = def->height;
    view_ = View{0, 0, def->view.w, def->view.h, def->view.border_x, def->view.border_y, {}};
    backdrops_ = def->backdrops;
    room_colour_ = def->colour;
    rebuild_grid();
    if (before) before(*this);

    // Every placed instance comes to exist, then each runs create and its settings.
    std::vector<std::pair<Instance*, const Placement*>> made;
    for (const Placement& p : def->placements) {
        const KindInfo& k = registry().info(p.kind);
        if (k.persistent && pools_[std::size_t(p.kind.index)] &&
            pools_[std::size_t(p.kind.index)]->live > 0)
            continue;
        Instance& inst = allocate(p.kind, p.x, p.y, p.id);
        made.emplace_back(&inst, &p);
    }
    for (auto& [inst, p] : made) {
        if (inst->removed_) continue;
        inst->create();
        const KindInfo& k = inst->info();
        for (const Setting& s : p->settings) k.fields[std::size_t(s.field)].set(*inst, s.value);
        if (!inst->removed_) {
            Rect b = inst->box();
            inst->in_room_ = b.meets({0, 0, room_width_ - 1, room_height_ - 1});
            inst->in_view_ =
                b.meets({view_.x, view_.y, view_.x + view_.w - 1, view_.y + view_.h - 1});
            rebin(*inst);
        }
    }

    if (def->view.follow)
        if (auto followed = all(def->view.follow); !followed.empty())
            view_.target = followed.front()->id;

    // Game start, then room start, reaching whatever exists when the pass gets to it.
    // Game start reaches the room's own instances; room start also those made
    // while it runs, when the pass gets to them.
    auto pass = [&](void (Instance::*event)(), bool reach_new) {
        begin_phase();
        std::vector<Instance*> order = active_;
        std::int64_t last_serial = order.empty() ? 0 : order.back()->serial_;
        for (std::size_t i = 0; i < order.size(); ++i) {
            Instance& inst = *order[i];
            if (inst.active()) run_handler(inst, [&] { (inst.*event)(); });
            if (!reach_new) continue;
            for (Instance* n : joining_)
                if (n->serial_ > last_serial) {
                    order.push_back(n);
                    last_serial = n->serial_;
                }
        }
    };
    if (first && !started_game_) {
        started_game_ = true;
        pass(&Instance::game_start, false);
    }
    pass(&Instance::room_start, true);
    building_room_ = false;
}

void World::change_room(RoomId r) {
    building_room_ = true;
    begin_phase();
    for (Instance* inst : std::vector<Instance*>(active_))
        if (inst->active()) run_handler(*inst, [&] { inst->room_end(); });
    settle();
    // Only persistent instances pass into the next room; the rest go without destroy.
    auto dropped = [&](const Instance* i) { return !registry_->info(i->kind).persistent; };
    std::erase_if(active_, dropped);
    std::erase_if(joining_, dropped);
    walks_stale_ = true;
    for (std::size_t k = 0; k < pools_.size(); ++k) {
        auto& p = pools_[k];
        if (!p || registry().info(KindId{std::int32_t(k)}).persistent) continue;
        for (std::int32_t s = 0; s < p->capacity(); ++s) {
            Instance& inst = p->at(s);
            if (!inst.removed_) unregister_handle(inst.id.id);
            release_extra(inst);
        }
        p.reset();
    }
    live_count_ = 0;
    for (auto& p : pools_)
        if (p) live_count_ += p->live;
    armed_count_ = 0;
    each_existing(pools_, [&](Instance& inst) { armed_count_ += inst.armed_ ? 1 : 0; });
    virtual_keys_.erase(
        std::remove_if(virtual_keys_.begin(), virtual_keys_.end(),
                       [&](const VirtualKey& vk) { return !find_quiet(Handle{vk.owner}); }),
        virtual_keys_.end());
    build_room(r, false, {});
}

// ---------------------------------------------------------------------------
// The frame

void World::begin_phase() {
    ++phase_;
    settle();
    auto gone = [](const Instance* i) { return i->removed_ || !i->active_; };
    if (active_dirty_) {
        std::erase_if(active_, gone);
        active_dirty_ = false;
        walks_stale_ = true;
    }
    if (!joining_.empty()) {
        std::erase_if(joining_, gone);
        auto by_serial = [](const Instance* a, const Instance* b) {
            return a->serial_ < b->serial_;
        };
        std::sort(joining_.begin(), joining_.end(), by_serial);
        std::vector<Instance*> merged;
        merged.reserve(active_.size() + joining_.size());
        std::merge(active_.begin(), active_.end(), joining_.begin(), joining_.end(),
                   std::back_inserter(merged), by_serial);
        merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
        active_ = std::move(merged);
        joining_.clear();
        walks_stale_ = true;
    }
}

const std::vector<Instance*>& World::walk(Walk w) {
    if (w == Walk::all) return active_;
    if (walks_stale_) build_walks();
    return walks_[std::size_t(w)];
}

void World::build_walks() {
    for (auto& list : walks_) list.clear();
    auto& end_step = walks_[std::size_t(Walk::end_step)];
    std::array<bool, end_band_count> used{};
    for (Instance* inst : active_) {
        const KindInfo& k = registry_->info(inst->kind);
        if (k.handles.begin_step) walks_[std::size_t(Walk::begin_step)].push_back(inst);
        if (k.handles.step) walks_[std::size_t(Walk::step)].push_back(inst);
        if (k.handles.outside_room || k.handles.outside_view)
            walks_[std::size_t(Walk::leaving)].push_back(inst);
        if (!k.touches.empty()) walks_[std::size_t(Walk::touching)].push_back(inst);
        if (k.handles.draw_overlay) walks_[std::size_t(Walk::draw_overlay)].push_back(inst);
        if (k.handles.end_step) used[std::size_t(k.band)] = true;
    }
    // The end step runs band by band, each in creation order.
    for (int band = 0; band < end_band_count; ++band) {
        if (!used[std::size_t(band)]) continue;
        for (Instance* inst : active_) {
            const KindInfo& k = registry_->info(inst->kind);
            if (k.handles.end_step && int(k.band) == band) end_step.push_back(inst);
        }
    }
    walks_stale_ = false;
}

template <class F>
void World::each_active(F&& f, Walk w) {
    begin_phase();
    const std::vector<Instance*>& list = walk(w);
    // A handler that ends the game walks again; the bound keeps this walk in range.
    std::size_t n = list.size();
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
        Instance& inst = *list[i];
        if (!inst.active() || inst.joins_phase_ > phase_) continue;
        run_handler(inst, [&] { f(inst); });
    }
}

void World::frame(const std::vector<KeyEvent>& events) {
    if (ended_) return;
    Scope scope(in_frame_);
    ++frame_;
    started_ = std::move(pending_started_);
    pending_started_.clear();
    outbox_.insert(outbox_.end(), pending_outbox_.begin(), pending_outbox_.end());
    pending_outbox_.clear();
    keys_.begin_frame(events);
    apply_touch_input();

    // Binning everything again here takes in what was changed between frames through
    // references kept from before.
    begin_phase();
    for (std::size_t a = 0, n = active_.size(); a < n; ++a) {
        Instance& i = *active_[a];
        if (!i.active() || i.joins_phase_ > phase_) continue;
        i.prevx = i.x;
        i.prevy = i.y;
        note_moved(i);
    }
    each_active([](Instance& i) { i.begin_step(); }, Walk::begin_step);
    run_timers();
    each_active([](Instance& i) { i.step(); }, Walk::step);
    run_motion();
    run_leaving();
    run_touching();
    run_end_step();
    follow_view();
    run_draw();
    run_animation();
    if (frame_watch_) frame_watch_->phases_done(*this);

    if (end_requested_) {
        each_active([](Instance& i) { i.game_end(); });
        ended_ = true;
    } else if (requested_room_) {
        RoomId r = *requested_room_;
        requested_room_.reset();
        const RoomDef* def = content_->get(r);
        if (def && def->made())
            change_room(r);
        else
            missing_room_ = r; // named in the order, not made yet: the game stays here
    }
    retire_voices();
    begin_phase();
    // A removed instance keeps what it had until its slot may be handed out again.
    for (std::size_t k = 0; k < pools_.size(); ++k) {
        PoolBase* p = pools_[k].get();
        if (!p) continue;
        for (std::int32_t slot : p->pending()) release_extra(p->at(slot));
        p->recycle();
        trim_stale(KindId{std::int32_t(k)});
    }
}

void World::run_timers() {
    begin_phase();
    if (armed_count_ == 0) return;
    for (std::size_t a = 0, n = active_.size(); a < n && a < active_.size(); ++a) {
        Instance& i = *active_[a];
        if (!i.armed_ || !i.active() || i.joins_phase_ > phase_) continue;
        const KindInfo& k = registry_->info(i.kind);
        run_handler(i, [&] {
            for (int s = 0; s < timer_count; ++s) {
                // Looked up afresh each time: a timer's handler may grow the table.
                Instance::Extra& e = extras_[std::size_t(i.extra_)];
                std::int32_t& left = e.alarm[std::size_t(s)];
                bool armed_now = e.armed_in_frame >= frame_ && (e.armed_now >> s & 1u);
                if (left <= 0 || armed_now) continue;
                if (--left > 0) continue;
                i.armed_ &= std::uint16_t(~(1u << s));
                if (!i.armed_) --armed_count_;
                if (auto fire = k.timers[std::size_t(s)].fire) fire(i);
                if (!i.active()) break;
            }
        });
    }
}

void World::run_motion() {
    begin_phase();
    for (std::size_t a = 0, n = active_.size(); a < n; ++a) {
        Instance& i = *active_[a];
        if (!i.active() || i.joins_phase_ > phase_) continue;
        if (i.path_.valid()) {
            i.follow_path();
            note_moved(i);
            continue;
        }
        // Whether friction, gravity and both speeds are all zero (of either sign), as bits.
        using I = Instance;
        std::uint64_t pulls = I::bits(i.friction) | I::bits(i.gravity);
        if (((pulls | I::bits(i.hspeed) | I::bits(i.vspeed)) << 1) == 0) continue;
        if (pulls << 1) speed_up(i);
        i.remember_direction();
        i.x += i.hspeed;
        i.y += i.vspeed;
        if (!i.stale_) rebin_later(i);
    }
    drift_backdrops();
}

// Backdrops drift by their speeds with the instances; a tiled one comes round again
// after its image's size, so its offset stays small however long the room is played.
void World::drift_backdrops() {
    for (Backdrop& b : backdrops_) {
        if (b.hspeed.value() == 0 && b.vspeed.value() == 0) continue;
        b.x += b.hspeed;
        b.y += b.vspeed;
        const Sprite* s = content_->get(b.sprite);
        if (!s) continue;
        if (b.htile && s->width > 0) b.x = std::fmod(b.x.value(), double(s->width));
        if (b.vtile && s->height > 0) b.y = std::fmod(b.y.value(), double(s->height));
    }
}

void World::speed_up(Instance& i) {
    if (i.friction.value() != 0) {
        Real s = i.speed();
        if (s > 0) i.set_speed(max(Real(0), s - i.friction));
    }
    if (i.gravity.value() != 0) i.motion_add(i.gravity_direction, i.gravity);
}

// Only the kinds that handle leaving are walked: whether an instance was inside is read
// by nothing else, so for the rest it is never kept.
void World::run_leaving() {
    Rect room{0, 0, room_width_ - 1, room_height_ - 1};
    Rect view{view_.x, view_.y, view_.x + view_.w - 1, view_.y + view_.h - 1};
    begin_phase();
    const std::vector<Instance*>& list = walk(Walk::leaving);
    for (std::size_t a = 0, n = list.size(); a < n && a < list.size(); ++a) {
        Instance& i = *list[a];
        if (!i.active() || i.joins_phase_ > phase_) continue;
        Rect b = i.box();
        if (b.empty()) b = {floor_int(i.x), floor_int(i.y), floor_int(i.x), floor_int(i.y)};
        bool in_room = b.meets(room);
        bool in_view = b.meets(view);
        if (in_room && in_view) {
            i.in_room_ = i.in_view_ = true;
            continue;
        }
        const KindInfo::Handles& h = registry_->info(i.kind).handles;
        if (i.in_room_ && !in_room) {
            i.in_room_ = false;
            if (h.outside_room) run_handler(i, [&] { i.outside_room(); });
        } else {
            i.in_room_ = in_room;
        }
        if (i.removed_) continue;
        if (i.in_view_ && !in_view) {
            i.in_view_ = false;
            if (h.outside_view) run_handler(i, [&] { i.outside_view(); });
        } else {
            i.in_view_ = in_view;
        }
    }
}

void World::run_touching() {
    each_active(
        [&](Instance& i) {
            const KindInfo& k = registry_->info(i.kind);
            for (const TouchRule& rule : k.touches) {
                if (!i.active()) return;
                for (Instance* o : meeting(i, i.x, i.y, Query{rule.other, false, true, &i})) {
                    if (!i.active()) return;
                    if (o->removed_ || !o->active_) continue;
                    if (!overlaps(i, i.x, i.y, *o)) continue; // moved apart earlier in the phase
                    rule.run(i, *o);
                }
            }
        },
        Walk::touching);
}

void World::run_end_step() {
    // The phase walks the instances that were active when it began, band by band.
    each_active([](Instance& i) { i.end_step(); }, Walk::end_step);
}

void World::follow_view() {
    // Last frame's shake comes off again, unless a kind has put the view somewhere since.
    if (view_.x == view_.shaken_at_x) view_.x -= view_.shaken_x;
    if (view_.y == view_.shaken_at_y) view_.y -= view_.shaken_y;
    if (const Instance* t = find(view_.target)) {
        int tx = rnd(t->x), ty = rnd(t->y);
        if (tx - view_.x < view_.border_x) view_.x = tx - view_.border_x;
        if (view_.x + view_.w - tx < view_.border_x) view_.x = tx + view_.border_x - view_.w;
        if (ty - view_.y < view_.border_y) view_.y = ty - view_.border_y;
        if (view_.y + view_.h - ty < view_.border_y) view_.y = ty + view_.border_y - view_.h;
    }
    view_.x = std::clamp(view_.x, 0, std::max(0, room_width_ - view_.w));
    view_.y = std::clamp(view_.y, 0, std::max(0, room_height_ - view_.h));
    view_.shaken_x = view_.shake_x;
    view_.shaken_y = view_.shake_y;
    view_.x += view_.shaken_x;
    view_.y += view_.shaken_y;
    view_.shaken_at_x = view_.x;
    view_.shaken_at_y = view_.y;
}

void World::run_draw() {
    if (!picture_) return;
    begin_phase();
    const RoomDef& def = room_def();
    Image& target = picture_->view;
    if (target.w != view_.w || target.h != view_.h) target = Image(view_.w, view_.h);
    Canvas canvas(content_->sprites, target);
    canvas.clear(room_colour_);
    for (const Backdrop& b : backdrops_)
        if (b.visible) canvas.backdrop(b, view_.x, view_.y);
    canvas.set_offset(view_.x, view_.y);

    std::vector<Instance*> drawn;
    for (Instance* inst : active_)
        if (inst->active() && inst->visible) drawn.push_back(inst);
    // By the exact depths: the near-enough comparison of numbers is no order to sort by.
    std::stable_sort(drawn.begin(), drawn.end(), [](const Instance* a, const Instance* b) {
        return a->depth.value() > b->depth.value();
    });
    // The tiles behind, then the tiles in front of what passes through them.
    struct Layer {
        const std::vector<Tile>* tiles;
        int depth;
    };
    const Layer layers[] = {{&def.tiles, def.tile_depth},
                            {&def.front_tiles, std::min(def.front_tile_depth, def.tile_depth)}};
    std::size_t layer = 0;
    auto tiles_down_to = [&](double depth) {
        for (; layer < std::size(layers) && depth <= layers[layer].depth; ++layer) {
            canvas.state = DrawState{};
            canvas.tiles(*layers[layer].tiles);
        }
    };
    for (const Instance* inst : drawn) {
        tiles_down_to(inst->depth.value());
        canvas.state = DrawState{};
        inst->draw(canvas);
    }
    tiles_down_to(-std::numeric_limits<double>::infinity());

    int s = std::max(1, picture_->overlay_scale);
    overlay_scale_ = s;
    Image& overlay = picture_->overlay;
    if (overlay.w != view_.w * s || overlay.h != view_.h * s)
        overlay = Image(view_.w * s, view_.h * s);
    Canvas over(content_->sprites, overlay);
    if (auto_draw_view_) {
        over.state.opaque = true;
        over.image(target, 0, 0, s, s);
        over.state = DrawState{};
    }
    for (Instance* inst : active_) {
        if (!inst->active() || !inst->visible) continue;
        if (!registry_->info(inst->kind).handles.draw_overlay) continue;
        over.state = DrawState{};
        inst->draw_overlay(over);
    }
}

void World::draw_into(Picture& picture) {
    Picture* saved = picture_;
    picture_ = &picture;
    run_draw();
    picture_ = saved;
}

void World::finish() {
    if (ended_) return;
    Scope scope(in_frame_);
    each_active([](Instance& i) { i.game_end(); });
    ended_ = true;
}

void World::run_animation() {
    begin_phase();
    const Sprite* sprites = content_->sprites.data();
    const std::size_t sprite_count = content_->sprites.size();
    // A handler that ends the game walks again; the bound keeps this walk in range.
    std::size_t n = active_.size();
    for (std::size_t a = 0; a < n; ++a) {
        Instance& i = *active_[a];
        if (!i.active() || i.joins_phase_ > phase_) continue;
        std::size_t sprite = std::size_t(std::uint32_t(i.sprite.index)); // none is past the end
        if (sprite >= sprite_count) continue;
        std::size_t count = sprites[sprite].frames.size();
        if (count == 0) continue;
        double frames = double(count);
        double f = i.frame.value() + i.framespeed.value();
        i.frame = f;
        // The ends are passed as Reals compare: ten steps of 0.1 reach 1 and wrap.
        constexpr double eps = Real::epsilon;
        if (f > frames - eps || f < -eps) {
            // With one frame, f / frames is f itself, and mostly f has just reached 1;
            // a hair under a whole turn counts as one, and lands on 0 rather than under it.
            double wrapped;
            if (count == 1)
                wrapped = f > 1 - eps && f < 2 - eps ? f - 1 : f - std::floor(f + eps);
            else
                wrapped = f - std::floor((f + eps) / frames) * frames;
            i.frame = wrapped < 0 && wrapped > -eps ? 0.0 : wrapped;
            if (registry_->info(i.kind).handles.animation_end) {
                run_handler(i, [&] { i.animation_end(); });
                n = std::min(n, active_.size());
            }
        }
    }
}

} // namespace tulo
