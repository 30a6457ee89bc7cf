#pragma once
// The game value. Everything that changes while the game runs lives in one World, and
// a World is copied by its ordinary copy constructor: tests run side by side, and the
// route finder branches on copies. Content and the kind registry are shared read-only.
//
// A frame, in order: remember prevx/prevy; begin step; timers; step; built-in motion;
// leaving the room or view; touching; end step (in bands); the view follows its target;
// draw (by depth); draw overlay (creation order); animation; then a requested room
// change or game end. Within a phase instances run in creation order, and a phase walks
// the instances that were active when it began.

#include "canvas.h"
#include "content.h"
#include "instance.h"
#include "keys.h"
#include "scale.h"
#include "sound.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace tulo {

// Game state that the runtime carries but does not know (the globals): a kind of the
// game's own, copied with the World.
class Extension {
public:
    virtual ~Extension() = default;
    virtual std::unique_ptr<Extension> clone() const = 0;
    // The named globals, for the trace; and setting one by name (false: no such global).
    virtual void list_globals(std::vector<std::pair<std::string, FieldValue>>& out) const {}
    virtual bool set_global(const std::string& name, const FieldValue& value) { return false; }
};

struct View {
    int x = 0, y = 0, w = 384, h = 216;
    int border_x = 176, border_y = 96;
    Handle target;
    // A shake, added after the view has followed its target and been kept in the room.
    int shake_x = 0, shake_y = 0;
    int shaken_x = 0, shaken_y = 0;       // the offset applied this frame
    int shaken_at_x = 0, shaken_at_y = 0; // where that left the view
};

struct Voice {
    SoundId sound;
    std::int64_t started = 0;
    int frames = 0; // the sound's length at pitch 1
    bool loop = false;
    int priority = 0;
    double pitch = 1;
};

// A request for the world outside the game value: display changes and outside services.
struct OutboxEntry {
    std::string what; // "fullscreen", "vsync", "window", "achievement", "link", ...
    std::string value;
};

// The picture a frame is drawn into, owned by whoever shows it; none when headless.
struct Picture {
    Image view;    // the view at 1:1
    Image overlay; // the view's size times overlay_scale
    int overlay_scale = 2;
    Scaler scaler{picture_threads}; // runs the chosen filter over the view
    Image filtered;                 // the filter's output, kept between frames
};

// A small, fast, seedable random source (xoshiro256**), part of the value.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint64_t next();
    // 0 <= r < n, as a Real; whole numbers 0..n inclusive.
    Real real(Real n) { return Real(double(next() >> 11) * 0x1.0p-53 * n.value()); }
    int whole(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n + 1)); }
    int range(int lo, int hi) { return lo + whole(hi - lo); }

private:
    std::uint64_t s_[4]{};
};

class World {
public:
    World(std::shared_ptr<const Content> content, std::uint64_t seed = 1);
    World(const World& other);
    World& operator=(const World& other);
    World(World&&) noexcept;
    World& operator=(World&&) noexcept;
    ~World();

    // --- the frame ---
    // Builds the first room: creates and settings, game start, then room start.
    // `before`, when given, runs first: what it makes comes before the room's own.
    void start(RoomId first, const std::function<void(World&)>& before = {});
    // Runs one frame with the device events that arrived before it.
    void frame(const std::vector<KeyEvent>& events = {});
    std::int64_t frame_number() const { return frame_; }
    bool ended() const { return ended_; }
    void set_picture(Picture* picture) { picture_ = picture; }
    // Something outside the game that looks at each frame once all its phases have run,
    // before the room change or game end it asked for is carried out (the workbench's
    // trace: a room change decided in a frame shows from the next). Not copied.
    class FrameWatch {
    public:
        virtual ~FrameWatch() = default;
        virtual void phases_done(World& w) = 0; // to look at: it changes nothing
    };
    void set_frame_watch(FrameWatch* watch) { frame_watch_ = watch; }
    // Draws the room as it stands into `picture` (what the draw phases would draw);
    // changes nothing in the game.
    void draw_into(Picture& picture);
    // Ends the game now, between frames: game end runs for every active instance.
    void finish();
    // Whether the runtime draws the view onto the overlay itself before the overlay
    // phase; the frame controller turns it off and draws the picture through its filter.
    void set_auto_draw_view(bool on) { auto_draw_view_ = on; }
    Picture* picture() const { return picture_; }

    // --- content ---
    const Content& content() const { return *content_; }
    const Registry& registry() const { return *registry_; }
    template <class K>
    KindId kind_of() const;
    KindId kind(KindName name) const { return registry()[name]; }

    // --- making and removing ---
    template <class K>
    K& make(Real x, Real y) {
        return static_cast<K&>(make(kind_of<K>(), x, y));
    }
    Instance& make(KindId kind, Real x, Real y);
    void remove(Instance& inst);
    // The instance behind a handle; null when it was removed or is inactive.
    Instance* find(Handle h);
    const Instance* find(Handle h) const;
    template <class K>
    K* find_as(Handle h) {
        Instance* i = find(h);
        return i && i->is<K>() ? static_cast<K*>(i) : nullptr;
    }
    // Reaches an inactive instance too, for activate(handle) alone.
    Instance* find_any(Handle h);

    // --- queries: a kind matches its descendants unless `exact` ---
    struct Query {
        KindId kind;
        bool exact = false;
        bool precise = true;            // test pixels where a mask is precise
        const Instance* self = nullptr; // never found
    };
    // What a query found. Asked only whether there is one (as a condition, or compared
    // with a pointer), it hands nothing out; taken as an instance it is handed out, so
    // that whatever the handler then changes in it is seen by later queries (see expose).
    class Found {
    public:
        Found() = default;
        explicit operator bool() const { return inst_ != nullptr; }
        operator Instance*() const { return world_ ? world_->expose(inst_) : nullptr; }
        template <class T>
        requires std::is_base_of_v<Instance, T>
        explicit operator T*() const { return static_cast<T*>(static_cast<Instance*>(*this)); }
        Instance* operator->() const { return *this; }
        Instance& operator*() const { return *static_cast<Instance*>(*this); }
        friend bool operator==(const Found& f, const Instance* p) { return f.inst_ == p; }
        friend bool operator==(const Found& f, Instance* p) { return f.inst_ == p; }
        friend bool operator==(const Found& f, std::nullptr_t) { return !f.inst_; }

    private:
        friend class World;
        Found(World* world, Instance* inst) : world_(world), inst_(inst) {}
        World* world_ = nullptr;
        Instance* inst_ = nullptr;
    };

    // Instances whose box (and mask) meets the rectangle, in creation order.
    std::vector<Instance*> in_rect(Rect area, const Query& q);
    Instance* first_in_rect(Rect area, const Query& q);
    Instance* at_point(Real px, Real py, const Query& q);
    Instance* on_line(Real x1, Real y1, Real x2, Real y2, const Query& q);
    // Instances that `inst`'s mask would meet if it stood at (at_x, at_y).
    std::vector<Instance*> meeting(const Instance& inst, Real at_x, Real at_y, const Query& q);
    Found first_meeting(const Instance& inst, Real at_x, Real at_y, const Query& q) {
        // The common case, one kind without descendants by boxes alone, is told apart
        // here, where the query is mostly written out in full.
        if (!q.precise && q.kind.valid() && (q.exact || registry_->is_leaf(q.kind)))
            return {this, first_of_kind_meeting(inst, at_x.value(), at_y.value(), q.kind, q.self)};
        return {this, first_meeting_generally(inst, at_x, at_y, q)};
    }
    bool overlaps(const Instance& a, Real ax, Real ay, const Instance& b) const;
    Instance* nearest(Real px, Real py, const Query& q);
    int count(KindId kind, bool exact = false) const;
    // Every active instance of a kind as it stood when the walk began, in creation order.
    std::vector<Instance*> all(KindId kind, bool exact = false);
    std::vector<Instance*> all_active();

    // --- activation ---
    void deactivate(Instance& inst);
    void activate(Instance& inst);
    void deactivate_kind(KindId kind);
    void activate_kind(KindId kind);
    // Every instance but `keep`, and but those of `also_keep` (a kind, with its
    // descendants) when given: what is kept never misses a phase.
    void deactivate_all_but(const Instance* keep, KindId also_keep = {});
    void activate_all();
    void deactivate_region(Rect area, bool inside);
    void activate_region(Rect area, bool inside);
    // The level's per-frame pass in one call: members of `group` become inactive,
    // except those whose box meets `area`, which become active.
    void refresh_group(const std::string& group, Rect area);
    int count_group(const std::string& group) const;
    std::vector<Instance*> all_in_group(const std::string& group);

    // --- rooms ---
    RoomId room() const { return room_; }
    const RoomDef& room_def() const;
    int room_width() const { return room_width_; }
    int room_height() const { return room_height_; }
    // Takes place when the frame ends; of several requests the last wins.
    void goto_room(RoomId r) { requested_room_ = r; }
    void restart_room() { requested_room_ = room_; }
    std::optional<RoomId> requested_room() const { return requested_room_; }
    // The last room asked for that is named in the order but not made yet.
    std::optional<RoomId> missing_room() const { return missing_room_; }
    void end_game() { end_requested_ = true; }
    RoomId room_by_index(int index) const { return RoomId{index}; }
    View& view() { return view_; }
    const View& view() const { return view_; }
    std::vector<Backdrop>& backdrops() { return backdrops_; }
    const std::vector<Backdrop>& backdrops() const { return backdrops_; }
    Pixel& room_colour() { return room_colour_; }

    // --- timers of another instance ---
    void arm(Handle h, int slot, Real frames);

    // --- keys and touch ---
    Keys& keys() { return keys_; }
    const Keys& keys() const { return keys_; }
    // The device's tilt on its three axes. The machines the game runs on have no tilt
    // sensor, so it reads 0 on each.
    std::array<Real, 3> tilt() const { return {}; }
    std::array<TouchPoint, touch_points>& touches() { return touches_; }
    const std::array<TouchPoint, touch_points>& touches() const { return touches_; }
    void set_touch(int point, bool down, int ox, int oy); // device input, before a frame
    // A touch point's position in room pixels.
    std::pair<Real, Real> touch_in_room(int point) const;
    // A point was released this frame inside the instance's box.
    bool released_over(const Instance& inst) const;
    void add_virtual_key(Rect area, int code, Handle owner);
    // The phone layout: the on-screen controls always exist where the game makes them;
    // this only decides whether they are drawn and fed by touches.
    bool touch_layout() const { return touch_layout_; }
    void set_touch_layout(bool on) { touch_layout_ = on; }
    void clear_virtual_keys(Handle owner);

    // --- sound ---
    void play(SoundId s, bool loop = false, int priority = 0, double pitch = 1);
    void stop(SoundId s);
    void stop_all();
    bool is_playing(SoundId s) const;
    const std::vector<Voice>& voices() const { return voices_; }
    const std::vector<SoundId>& started_sounds() const { return started_; }

    // --- the world outside ---
    // What is posted while a room is built is handed out with the next frame's, as the
    // sounds started then are.
    void post(std::string what, std::string value = {}) {
        (building_room_ ? pending_outbox_ : outbox_).push_back({std::move(what), std::move(value)});
    }
    std::vector<OutboxEntry>& outbox() { return outbox_; }
    // Files of the save folder as text; what changed is written out after the frame.
    const std::string* read_file(const std::string& name) const;
    void write_file(const std::string& name, std::string text);
    void delete_file(const std::string& name);
    std::map<std::string, std::string>& files() { return files_; }
    std::set<std::string>& changed_files() { return changed_files_; }

    // --- pictures held by the game ---
    // A copy of the view as last composed; an id, or -1 when nothing was drawn yet.
    int snapshot();
    const Image* snapshot_image(int id) const;
    void free_snapshot(int id);

    // --- the rest of the value ---
    Random& random() { return random_; }
    // Scenery's own random source, so that drawing changes nothing in the game.
    Random& scenery_random() const { return scenery_random_; }
    template <class E>
    E& extension() {
        return static_cast<E&>(*extension_);
    }
    template <class E>
    const E& extension() const {
        return static_cast<const E&>(*extension_);
    }
    void set_extension(std::unique_ptr<Extension> e) { extension_ = std::move(e); }
    bool has_extension() const { return extension_ != nullptr; }

    int live_count() const { return live_count_; }

    // How fast the game really runs, for a frame counter on screen (drawn, never read
    // by the game): the steps a second, and the rate it could run at unthrottled.
    void set_rates(int steps, int unthrottled) { rates_ = {steps, unthrottled}; }
    std::pair<int, int> rates() const { return rates_; }

private:
    friend class Instance;
    // Plain numbers alone, so that the table is copied as one block of bytes.
    struct HandleEntry {
        std::int64_t id;
        std::int32_t kind, slot;
        Ref ref() const { return Ref{KindId{kind}, slot}; }
    };
    struct Grid;

    Instance& at(Ref r) { return pools_[std::size_t(r.kind.index)]->at(r.slot); }
    const Instance& at(Ref r) const { return pools_[std::size_t(r.kind.index)]->at(r.slot); }
    // The same instance in this World as `other` is in the World this was copied from.
    Instance* here(const Instance* other) { return &at(Ref{other->kind, other->slot_}); }
    PoolBase& pool(KindId k);
    Ref ref_of(const Instance& inst) const;
    Instance& allocate(KindId kind, Real x, Real y, std::int64_t id);
    void register_handle(std::int64_t id, Ref ref);
    void unregister_handle(std::int64_t id);
    void fix_pointers();
    void copy_lists(const World& o);
    void begin_phase();
    // The instances a phase walks: every active one, or those whose kind handles the
    // event, in creation order (the end step's in band order). Rebuilt when the active
    // list changes.
    enum class Walk { all, begin_step, step, leaving, touching, end_step, draw_overlay, count };
    const std::vector<Instance*>& walk(Walk w);
    void build_walks();
    // Runs f for each instance of the walk that was active when the phase began (and
    // still is), in its order, and bins again what the handler may have moved.
    template <class F>
    void each_active(F&& f, Walk w = Walk::all);
    // What a handler may change beyond the grid's knowledge: the instance running and
    // every instance the World hands out. Settling bins them again. The instance
    // running is kept apart from the list, as it is always there.
    Instance* expose(Instance* inst) {
        if (inst && !inst->exposed_) {
            inst->exposed_ = true;
            exposed_.push_back(inst);
        }
        return inst;
    }
    void settle();
    // The instance's entry in the table of what only some instances use, made on first use.
    Instance::Extra& extra(Instance& inst);
    // Gives up the entry of an instance that is gone.
    void release_extra(Instance& inst);
    // Runs one handler of `inst`, then bins again what it may have moved.
    template <class F>
    void run_handler(Instance& inst, F&& f);
    // Between frames anything may have been changed through a reference kept from
    // earlier: queries made then bin every instance again first.
    void settle_outside_frame();
    Instance* find_quiet(Handle h) const;
    // Every active instance of a kind (every kind, when it is not valid), in creation
    // order, exposing none.
    std::vector<Instance*> collect(KindId kind, bool exact) const;
    // Calls f for each existing instance of `kind`'s layer whose box meets `area`,
    // active or not (duplicates possible).
    template <class F>
    void visit_layer(KindId kind, Rect area, F&& f);
    template <class W, class F>
    void visit_exposed(Rect area, W&& wanted, F&& f);
    Instance* first_of_kind(KindId kind, Rect b, const Instance* self);
    Instance* first_of_kind_meeting(const Instance& inst, double at_x, double at_y, KindId kind,
                                    const Instance* self);
    Instance* first_meeting_generally(const Instance& inst, Real at_x, Real at_y, const Query& q);
    // Whether an exposed instance that the grid holds with a stale box matches the
    // query by its true box (meeting `area`).
    bool stale_match(const Instance& o, Rect area, const Query& q, const Instance* self) const;
    void run_timers();
    void run_motion();
    void speed_up(Instance& i); // friction and gravity, for one instance's built-in motion
    void drift_backdrops();
    void run_leaving();
    void run_touching();
    void run_end_step();
    void follow_view();
    void run_draw();
    void run_animation();
    void change_room(RoomId r);
    void build_room(RoomId r, bool first, const std::function<void(World&)>& before);
    void apply_touch_input();
    void retire_voices();
    // Bins the instance again if its box may have changed since it was binned.
    [[gnu::always_inline]] void rebin(Instance& inst) {
        if (!inst.binned_now()) rebin_moved(inst);
    }
    // The same, put off until the instance's kind is next looked for in the grid: a
    // kind that no query asks for is never binned again, however much it moves.
    [[gnu::always_inline]] void note_moved(Instance& inst) {
        if (!inst.stale_ && !inst.binned_now()) rebin_later(inst);
    }
    void rebin_later(Instance& inst);
    // Bins again every instance of the kind that may have moved since it was binned.
    void bring_up_to_date(KindId kind);
    void trim_stale(KindId kind);
    void rebin_moved(Instance& inst);
    void rebin_now(Instance& inst);
    void rebin_cells(Instance& inst, Rect b);
    void unbin(Instance& inst);
    void rebuild_grid();
    bool matches(const Instance& inst, const Query& q) const;
    // Calls f for each instance matching q whose box meets `area` (duplicates possible).
    template <class F>
    void visit_rect(Rect area, const Query& q, F&& f);
    bool pixels_meet(const Instance& a, Real ax, Real ay, const Instance& b) const;
    bool rect_meets_mask(const Instance& inst, Rect area) const;

    std::shared_ptr<const Content> content_;
    const Registry* registry_ = nullptr; // content_'s, for the hot paths
    std::vector<std::unique_ptr<PoolBase>> pools_;
    std::vector<Instance*> active_;       // sorted by creation order
    std::vector<Instance*> joining_;      // activated or made during a phase
    bool active_dirty_ = false;           // something left the active list since it was made
    std::vector<HandleEntry> handles_;    // sorted by id
    std::vector<Instance*> exposed_;      // see expose()
    std::vector<Instance::Extra> extras_; // see Instance::extra_
    std::vector<std::int32_t> free_extras_;
    Instance* running_ = nullptr; // exposed as the handler running, not in the list
    std::array<std::vector<Instance*>, std::size_t(Walk::count)> walks_;
    bool walks_stale_ = true;
    bool in_frame_ = false; // running a frame, starting or finishing the game
    int handler_depth_ = 0; // handlers running, one inside another
    // Instances with a timer counting down (or a few more): none, and the timer phase
    // walks nobody.
    int armed_count_ = 0;
    std::unique_ptr<Grid> grid_; // copied with the World: flat arrays
    std::int64_t frame_ = 0;
    std::int64_t phase_ = 0;
    std::int64_t next_id_ = 1;
    std::int64_t next_serial_ = 1;
    int live_count_ = 0;

    RoomId room_;
    int room_width_ = 384, room_height_ = 216;
    View view_;
    std::vector<Backdrop> backdrops_;
    Pixel room_colour_ = black;
    std::optional<RoomId> requested_room_;
    bool end_requested_ = false;
    bool ended_ = false;
    bool started_game_ = false;

    Keys keys_;
    std::array<TouchPoint, touch_points> touches_{};
    std::vector<VirtualKey> virtual_keys_;
    std::vector<Voice> voices_;
    std::vector<SoundId> started_;
    std::vector<OutboxEntry> outbox_, pending_outbox_;
    std::map<std::string, std::string> files_;
    std::set<std::string> changed_files_;
    std::vector<std::pair<int, std::shared_ptr<const Image>>> snapshots_;
    int next_snapshot_ = 0;
    Random random_;
    mutable Random scenery_random_{0x5ce4e};
    std::unique_ptr<Extension> extension_;
    Picture* picture_ = nullptr;
    FrameWatch* frame_watch_ = nullptr;
    struct PendingTouch {
        bool down = false;
        int x = 0, y = 0;
    };
    std::array<PendingTouch, touch_points> pending_touches_{};
    std::vector<SoundId> pending_started_; // started while a room was built: the next frame's
    bool building_room_ = false;
    bool auto_draw_view_ = true;
    int overlay_scale_ = 2;
    bool touch_layout_ = false;
    std::pair<int, int> rates_{60, 60};
    std::optional<RoomId> missing_room_;
};

template <class K>
KindId World::kind_of() const {
    KindId k = registry().template of<K>();
    if (!k) throw std::logic_error("kind not registered");
    return k;
}

template <class K>
bool Instance::is() const {
    return is_a(world_->kind_of<K>());
}

} // namespace tulo
