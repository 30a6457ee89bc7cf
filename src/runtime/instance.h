#pragma once
// The instance: one live object of a kind. Every kind derives from Instance, and the
// events below are what the runtime calls, phase by phase, in creation order.

#include "ids.h"
#include "image.h"
#include "kind.h"
#include "real.h"
#include "sprite.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace tulo {

class Canvas;
class World;

struct Timer {
    int left = 0;                 // frames to go; 0 when not armed
    std::int64_t armed_frame = 0; // a timer does not count down in the frame it was armed
};

// Where an instance lives: its kind's pool and its slot there.
struct Ref {
    KindId kind;
    std::int32_t slot = -1;
    friend constexpr bool operator==(Ref, Ref) = default;
};

// The data every instance has, apart from what its kind adds: all of it plain values
// in one block, so that copying an instance (and the game value) copies a block. What
// the phases read of every instance comes first, so that a phase walking the instances
// touches the first few cache lines of each; what only some kinds use comes last.
class InstanceFields {
public:
    // What following a path does at its end.
    enum class PathEnd : std::uint8_t { stop, restart, go_on, reverse };
    // What only some instances use, kept apart (see extra_).
    struct Extra {
        // Frames to go on each timer (0 when not armed), and which were armed in the
        // frame `armed_in_frame`: a timer does not count down in the frame it was armed in.
        std::array<std::int32_t, timer_count> alarm{};
        std::int64_t armed_in_frame = -1;
        std::uint16_t armed_now = 0;
        PathEnd path_end = PathEnd::stop;
        Real path_position, path_speed;
        double path_x = 0, path_y = 0; // where the path's first point lands
    };

    // --- the fields every instance has ---
    Real x, y, prevx, prevy;
    Real hspeed, vspeed;
    KindId kind;
    SpriteId sprite, mask;

private:
    friend class Instance;
    friend class World;
    friend class PoolBase;
    std::int32_t slot_ = -1; // where it lives in its kind's pool
    std::int64_t joins_phase_ = 0;
    std::int64_t serial_ = 0; // creation order
    std::uint16_t armed_ = 0; // one bit a timer that is counting down
    bool active_ = true;
    bool removed_ = false;
    // Handed out by the World (or running a handler) since the grid last binned it: its
    // fields may have changed, so queries test its true box rather than the grid's.
    bool exposed_ = false;
    bool binned_any_ = false;
    // The box cache was not made again since the grid binned it, so with the position
    // unchanged the grid holds the box the fields make now.
    mutable bool bin_fresh_ = false;
    // In its kind's list of instances the grid may hold with a stale box, which are
    // binned again before the kind is next looked for.
    bool stale_ = false;

public:
    Real gravity, friction;
    Real frame, framespeed = 1;
    Real xscale = 1, yscale = 1;

private:
    // The box relative to the rounded position, and what it was made from: the sprite
    // and the mask (one in each half) and the scales, as bits, compared without branches.
    struct BoxCache {
        std::uint64_t sprites = ~std::uint64_t(1) << 32 | ~std::uint32_t(1); // none made yet
        std::uint64_t xscale = 0, yscale = 0;
        Rect local;
    };
    mutable BoxCache box_cache_;
    // The position it was binned at, as bits: compared without branches (a zero that
    // changed sign counts as a change, which only makes the same box again). The two
    // are apart, so that they are written one at a time: side by side, they would be
    // copied from x and y with one wide read, which waits for the two narrow writes
    // that just moved the instance.
    std::uint64_t bin_x_ = 0;
    PathId path_;
    // What only some instances use, their timers and the path they follow, lives in a
    // table of the World (this is its entry, or none), so that an instance stays small.
    std::int32_t extra_ = -1;
    std::uint64_t bin_y_ = 0;
    // The direction survives a speed of 0: it is kept as the last velocity that was not
    // zero (or a unit vector along a direction set at speed 0).
    double last_h_ = 1, last_v_ = 0;
    World* world_ = nullptr;

public:
    Handle id;
    Real startx, starty;
    Real gravity_direction = 270;
    Real angle;
    Real alpha = 1;
    Real depth;
    Pixel blend = white;
    bool visible = true;

private:
    bool in_room_ = false;
    bool in_view_ = false;

    static std::uint64_t bits(Real r) { return std::bit_cast<std::uint64_t>(r.value()); }
};
static_assert(std::is_trivially_copyable_v<InstanceFields>);

class Instance : public InstanceFields {
public:
    // Not virtual: pools own their instances and end them as their own kind, and a kind
    // made only of plain values is then trivially destructible, which lets a pool copy
    // it as bytes.
    ~Instance() = default;
    // The fields every instance has, as creation settings and the trace see them.
    static void describe(Describe<Instance> d);

    // --- events; the defaults do nothing, except draw, which draws the sprite ---
    virtual void create() {}
    virtual void destroy() {}
    virtual void begin_step() {}
    virtual void step() {}
    virtual void end_step() {}
    virtual void draw(Canvas& canvas) const;
    virtual void draw_overlay(Canvas& canvas) const {}
    virtual void room_start() {}
    virtual void room_end() {}
    virtual void game_start() {}
    virtual void game_end() {}
    virtual void animation_end() {}
    virtual void outside_room() {}
    virtual void outside_view() {}

    // --- motion: hspeed/vspeed and speed/direction are two views of one velocity ---
    Real speed() const;
    void set_speed(Real s);
    Real direction() const;
    void set_direction(Real d);
    void motion_set(Real dir, Real spd);
    void motion_add(Real dir, Real spd);

    // --- following a path instead of the motion above ---
    void path_start(PathId path, Real speed, PathEnd at_end);
    void path_stop() { path_ = PathId{}; }
    bool on_path() const { return path_.valid(); }
    Real path_position() const;

    // --- the box, from the mask (or else the sprite) at the rounded position ---
    Rect box() const { return box_at(x, y); }
    Rect box_at(Real at_x, Real at_y) const { return box_here(at_x.value(), at_y.value()); }
    int boxleft() const { return box().left; }
    int boxtop() const { return box().top; }
    int boxright() const { return box().right; }
    int boxbottom() const { return box().bottom; }

    // --- timers: twelve countdowns, armed by name (a slot number) ---
    void arm(int slot, Real frames);
    int frames_left(int slot) const;

    // --- context ---
    World& world() const { return *world_; }
    const KindInfo& info() const;
    bool is_a(KindId k) const;
    template <class K>
    bool is() const;
    bool active() const { return active_ && !removed_; }
    bool removed() const { return removed_; }
    std::int64_t serial() const { return serial_; }

    // Draws the sprite as the instance stands: frame, position, scale, angle, blend, alpha.
    void draw_self(Canvas& canvas) const;

private:
    friend class World;
    // The box at (at_x, at_y), inline wherever the runtime asks for it: a box handed
    // back from a call is written out and read back whole, which stalls.
    [[gnu::always_inline]] Rect box_here(double at_x, double at_y) const {
        const BoxCache& c = box_cache_;
        if (!box_cache_current()) refresh_box_cache();
        if (c.local.empty()) return {};
        int rx = round_edge(at_x), ry = round_edge(at_y);
        return {c.local.left + rx, c.local.top + ry, c.local.right + rx, c.local.bottom + ry};
    }
    // The same, except that an empty box keeps its offset rather than being the empty
    // Rect: for the runtime's own hot paths, which test it for emptiness once.
    [[gnu::always_inline]] Rect box_raw(double at_x, double at_y) const {
        const BoxCache& c = box_cache_;
        if (!box_cache_current()) refresh_box_cache();
        int rx = round_edge(at_x), ry = round_edge(at_y);
        return {c.local.left + rx, c.local.top + ry, c.local.right + rx, c.local.bottom + ry};
    }
    Rect local_box() const;
    std::uint64_t sprites_now() const {
        return std::uint64_t(std::uint32_t(mask.index)) << 32 | std::uint32_t(sprite.index);
    }
    [[gnu::always_inline]] bool box_cache_current() const {
        const BoxCache& c = box_cache_;
        return ((c.sprites ^ sprites_now()) | (c.xscale ^ bits(xscale)) |
                (c.yscale ^ bits(yscale))) == 0;
    }
    void refresh_box_cache() const;
    // rnd() of a position, as a box takes it: the common case (not near a half) inline,
    // the rest out of line so that the common case keeps its registers.
    [[gnu::always_inline]] static int round_edge(double v) {
        constexpr double magic = 6755399441055744.0; // 1.5 * 2^52: adding it drops the fraction
        // Scaled by this, a position past about 5e8 counts as near a half: one test sends
        // both it and a true near half the slow way, which also saturates what is far out.
        constexpr double far = 0x1p-30;
        double r = (v + magic) - magic;
        double d = std::fabs(v - r); // not a number when v is none, or infinite
        if (std::max(d, std::fabs(v) * far) < 0.5 - Real::epsilon) return int(r);
        return round_edge_slowly(v);
    }
    static int round_edge_slowly(double v);
    // Whether the grid holds this instance with the box its fields make now.
    [[gnu::always_inline]] bool binned_now() const {
        return ((bin_x_ ^ bits(x)) | (bin_y_ ^ bits(y))) == 0 && binned_any_ && bin_fresh_ &&
               box_cache_current();
    }
    void remember_direction() {
        if ((bits(hspeed) | bits(vspeed)) << 1) { // either is not zero, of either sign
            last_h_ = hspeed.value();
            last_v_ = vspeed.value();
        }
    }
    void follow_path();
};

// One pool a kind: slots keep their addresses, and a freed slot is reused only after
// the frame, so a handler that removes an instance may finish safely. Instances live
// in chunks of a fixed size, so copying a pool copies few, large blocks.
class PoolBase {
public:
    virtual ~PoolBase() = default;
    // A copy whose instances belong to `world`.
    virtual std::unique_ptr<PoolBase> clone(World* world) const = 0;
    // Becomes a copy of `other` (a pool of the same kind) whose instances belong to
    // `world`, keeping the chunks it has.
    virtual void assign(const PoolBase& other, World* world) = 0;
    virtual std::int32_t allocate() = 0;
    Instance& at(std::int32_t slot) { return *slots_[std::size_t(slot)]; }
    const Instance& at(std::int32_t slot) const { return *slots_[std::size_t(slot)]; }
    std::int32_t capacity() const { return std::int32_t(slots_.size()); }
    const std::vector<std::int32_t>& pending() const { return pending_; }
    Instance* const* slot_table() const { return slots_.data(); }
    void release(std::int32_t slot) { pending_.push_back(slot); }
    void recycle() {
        if (pending_.empty()) return;
        free_.insert(free_.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }
    int live = 0;  // existing instances, active or not
    int awake = 0; // active instances

protected:
    static void attach(InstanceFields& inst, World* world) { inst.world_ = world; }
    std::vector<Instance*> slots_;
    std::vector<std::int32_t> free_, pending_;
};

template <class T>
class Pool final : public PoolBase {
    static constexpr std::size_t chunk = 32;
    // A kind made only of plain values, as the game value asks of every kind, is copied
    // as bytes: member by member an instance at a time costs twice as much. An instance
    // is made in its slot when the slot is first handed out, and the slots past the last
    // one handed out are never copied.
    static constexpr bool plain = std::is_trivially_destructible_v<T>;
    // On a cache line, so that copies of chunks line up with each other.
    struct alignas(std::max<std::size_t>(alignof(T), 64)) Chunk {
        std::byte bytes[sizeof(T) * chunk];
    };

public:
    Pool() = default;
    Pool(const Pool& o, World* world) { take(o, world); }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() override { end_all(); }
    std::unique_ptr<PoolBase> clone(World* world) const override {
        return std::make_unique<Pool>(*this, world);
    }
    void assign(const PoolBase& other, World* world) override {
        end_all();
        take(static_cast<const Pool&>(other), world);
    }
    std::int32_t allocate() override {
        if (!free_.empty()) {
            std::int32_t slot = free_.back();
            free_.pop_back();
            static_cast<T&>(at(slot)) = T();
            return slot;
        }
        std::size_t slot = slots_.size();
        if (slot == chunks_.size() * chunk) grow(1);
        slots_.push_back(new (address(slot)) T());
        return std::int32_t(slot);
    }

private:
    T* address(std::size_t slot) const {
        return std::launder(
            reinterpret_cast<T*>(chunks_[slot / chunk]->bytes + slot % chunk * sizeof(T)));
    }
    // Room for `n` more chunks, in one block.
    void grow(std::size_t n) {
        blocks_.push_back(std::make_unique_for_overwrite<Chunk[]>(n));
        chunks_.reserve(chunks_.size() + n);
        for (std::size_t i = 0; i < n; ++i) chunks_.push_back(&blocks_.back()[i]);
    }
    // Becomes a copy of `o`, in the chunks it has and one more block for what they do not
    // hold: the instances go over a chunk at a time, and each is made this pool's (its
    // slot points at it, it points at `world`) while the chunk is fresh in the cache.
    void take(const Pool& o, World* world) {
        free_ = o.free_;
        pending_ = o.pending_;
        live = o.live;
        awake = o.awake;
        std::size_t used = o.slots_.size();
        std::size_t needed = (used + chunk - 1) / chunk;
        if (chunks_.size() < needed) grow(needed - chunks_.size());
        slots_ = o.slots_; // then pointed at this pool's instances
        Instance** slots = slots_.data();
        for (std::size_t first = 0; first < used; first += chunk) {
            std::size_t end = std::min(first + chunk, used);
            std::byte* bytes = chunks_[first / chunk]->bytes;
            if constexpr (plain)
                std::memcpy(bytes, o.chunks_[first / chunk]->bytes, (end - first) * sizeof(T));
            for (std::size_t s = first; s < end; ++s, bytes += sizeof(T)) {
                T* inst = std::launder(reinterpret_cast<T*>(bytes));
                if constexpr (!plain) inst = new (inst) T(static_cast<const T&>(*o.slots_[s]));
                slots[s] = inst;
                attach(*inst, world);
            }
        }
    }
    // Ends every instance made (removed ones included) and hands back no storage.
    void end_all() {
        if constexpr (!plain)
            for (Instance* inst : slots_) static_cast<T*>(inst)->T::~T(); // its own kind
        slots_.clear();
    }

    std::vector<std::unique_ptr<Chunk[]>> blocks_;
    std::vector<Chunk*> chunks_; // chunk i holds slots i * chunk onwards
};

template <class T, class P>
KindId Registry::add(std::string name, bool only_a_parent) {
    static_assert(std::derived_from<T, P> || std::is_same_v<T, Instance>);
    KindInfo info;
    info.name = std::move(name);
    info.key = kind_key<T>();
    info.abstract_kind = only_a_parent;
    info.make_pool = [] { return std::unique_ptr<PoolBase>(std::make_unique<Pool<T>>()); };
    // Phases pass by the kinds that do not handle their event.
    info.handles.begin_step = !std::is_same_v<decltype(&T::begin_step), void (Instance::*)()>;
    info.handles.step = !std::is_same_v<decltype(&T::step), void (Instance::*)()>;
    info.handles.end_step = !std::is_same_v<decltype(&T::end_step), void (Instance::*)()>;
    info.handles.animation_end = !std::is_same_v<decltype(&T::animation_end), void (Instance::*)()>;
    info.handles.outside_room = !std::is_same_v<decltype(&T::outside_room), void (Instance::*)()>;
    info.handles.outside_view = !std::is_same_v<decltype(&T::outside_view), void (Instance::*)()>;
    info.handles.draw_overlay =
        !std::is_same_v<decltype(&T::draw_overlay), void (Instance::*)(Canvas&) const>;
    return add_info(std::move(info), kind_key<P>(),
                    [](KindInfo& i, const Registry& r) { T::describe(Describe<T>(i, r)); });
}

} // namespace tulo
