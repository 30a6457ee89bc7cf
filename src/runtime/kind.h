#pragma once
// Kinds: each is a class deriving (singly) from Instance or from another kind, with
// a `describe` list that declares its fields, timers, touching rules and traits once.
// That one list serves creation settings, the trace and `list --long`.
//
//   void Brick::describe(Describe<Brick> d) {
//       BlockParent::describe(d);                      // the parent's list first
//       d.field("unbreakable", &Brick::unbreakable);   // a creation setting, also traced
//       d.timer<&Brick::on_sink>(sink, "sink");        // a timer's slot (0..11) and handler
//       d.touch<PelkoFace, &Brick::meet_hero>();       // runs while it overlaps the hero
//   }
//
// The registry built from the lists is immutable once the game starts and is shared
// read-only by every copy of the game value.

#include "ids.h"
#include "value.h"

#include <array>
#include <concepts>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tulo {

class Instance;
class PoolBase;
class Registry;

constexpr int timer_count = 12;

// How a creation setting's value is read and what names it may hold.
enum class FieldType { number, flag, text, handle, sprite, sound, room, numbers };

struct FieldInfo {
    std::string name;
    FieldType type = FieldType::number;
    bool builtin = false; // one of the fields every instance has
    std::function<FieldValue(const Instance&)> get;
    std::function<void(Instance&, const FieldValue&)> set;
    FieldValue initial; // the value right after create, for `list --long`
};

struct TimerInfo {
    std::string name;
    void (*fire)(Instance&) = nullptr;
};

struct TouchRule {
    KindId other;
    void (*run)(Instance& self, Instance& other) = nullptr;
};

// The end step runs in bands so that nothing trails by a frame on screen.
enum class EndBand { normal, carrier, hero, manager, follower };
constexpr int end_band_count = 5;

// What tells one kind's class from another's: the address of a constant of its own,
// which needs no hashing of the class's name to be looked up.
using KindKey = const void*;
template <class T>
inline constexpr char kind_key_of = 0;
template <class T>
constexpr KindKey kind_key() {
    return &kind_key_of<T>;
}

struct KindInfo {
    std::string name;
    KindId id;
    KindId parent;
    std::vector<KindId> lineage; // root first, this kind last
    std::vector<KindId> family;  // this kind and every descendant
    KindKey key = nullptr;       // the class
    std::function<std::unique_ptr<PoolBase>()> make_pool;
    std::vector<FieldInfo> fields;
    std::array<TimerInfo, timer_count> timers{};
    std::vector<TouchRule> touches;
    bool persistent = false;
    bool precise = false;            // test pixels of the mask, not only the box
    std::vector<std::string> groups; // frozen groups this kind belongs to
    EndBand band = EndBand::normal;
    bool abstract_kind = false; // never placed in a room (a parent only)
    // Ground of the grid: a row run of it in a room becomes one scaled instance, and a
    // room's theme draws its tiles.
    bool terrain = false;
    struct Handles {
        bool begin_step = true, step = true, end_step = true, animation_end = true,
             outside_room = true, outside_view = true, draw_overlay = true;
    } handles;

    bool is_a(KindId ancestor) const {
        for (KindId k : lineage)
            if (k == ancestor) return true;
        return false;
    }
    const FieldInfo* field(std::string_view field_name) const {
        for (const FieldInfo& f : fields)
            if (f.name == field_name) return &f;
        return nullptr;
    }
};

// A name of a kind that code refers to without including its class. Families list
// the names they refer to when they register, and the registry checks every one once
// all families are in, so a wrong name fails at start-up and in every test.
struct KindName {
    const char* name;
};

class Registry {
public:
    Registry();

    // A kind that is only ever a parent: never placed in a room, never made.
    static constexpr bool parent_only = true;

    // Registers T under `name` with parent P (Instance for a root kind). P must be in.
    template <class T, class P>
    KindId add(std::string name, bool only_a_parent = false);

    void refer(KindName name) { referred_.push_back(name.name); }
    // Content that code names: checked when the content is read.
    void refer_sprite(std::string name) { sprites_named_.push_back(std::move(name)); }
    void refer_sound(std::string name) { sounds_named_.push_back(std::move(name)); }
    void refer_room(std::string name) { rooms_named_.push_back(std::move(name)); }
    void refer_setting(std::string name) { settings_named_.push_back(std::move(name)); }
    const std::vector<std::string>& sprites_named() const { return sprites_named_; }
    const std::vector<std::string>& sounds_named() const { return sounds_named_; }
    const std::vector<std::string>& rooms_named() const { return rooms_named_; }
    const std::vector<std::string>& settings_named() const { return settings_named_; }
    // Fails (std::logic_error) if a referred name is unknown; fills in the families.
    void seal();

    const KindInfo& info(KindId k) const { return kinds_[std::size_t(k.index)]; }
    std::size_t size() const { return kinds_.size(); }
    KindId find(std::string_view name) const;
    KindId operator[](KindName name) const;
    template <class T>
    KindId of() const {
        return of_key(kind_key<T>());
    }
    // Called wherever code names a kind by its class, so an open table probed in place.
    KindId of_key(KindKey key) const {
        if (by_key_.empty()) return {};
        std::size_t mask = by_key_.size() - 1;
        for (std::size_t i = key_hash(key) & mask;; i = (i + 1) & mask) {
            if (by_key_[i].key == key) return by_key_[i].id;
            if (!by_key_[i].key) return {};
        }
    }
    const std::vector<KindInfo>& all() const { return kinds_; }
    bool sealed() const { return sealed_; }
    // Whether `kind` is `ancestor` or descends from it; a table lookup once sealed.
    bool is_a(KindId kind, KindId ancestor) const {
        return is_a_[std::size_t(kind.index) * kinds_.size() + std::size_t(ancestor.index)] != 0;
    }
    // Whether no kind descends from `kind`; a table lookup once sealed.
    bool is_leaf(KindId kind) const { return leaf_[std::size_t(kind.index)] != 0; }

private:
    KindId add_info(KindInfo info, KindKey parent, void (*describe)(KindInfo&, const Registry&));
    struct KeyEntry {
        KindKey key = nullptr;
        KindId id;
    };
    static std::size_t key_hash(KindKey key) {
        return std::size_t((std::uintptr_t(key) >> 3) * 0x9e3779b97f4a7c15ull >> 32);
    }
    void add_key(KindKey key, KindId id);
    std::vector<KindInfo> kinds_;
    std::unordered_map<std::string, KindId> by_name_;
    std::vector<KeyEntry> by_key_; // open addressing, at most half full, a power of two long
    std::vector<std::string> referred_;
    std::vector<std::string> sprites_named_, sounds_named_, rooms_named_, settings_named_;
    std::vector<std::uint8_t> is_a_;
    std::vector<std::uint8_t> leaf_;
    bool sealed_ = false;
};

template <class T>
class Describe {
public:
    Describe(KindInfo& info, const Registry& registry) : info_(info), registry_(registry) {}
    // A kind's describe takes its Describe by value and hands it to its parent's.
    template <class U>
    requires std::derived_from<U, T> Describe(const Describe<U>& child)
        : info_(child.info()), registry_(child.registry()) {}

    template <class M>
    Describe& field(std::string name, M T::*member, FieldType type = deduce<M>()) {
        FieldInfo f;
        f.name = std::move(name);
        f.type = type;
        f.get = [member](const Instance& i) -> FieldValue {
            return to_value(static_cast<const T&>(i).*member);
        };
        f.set = [member](Instance& i, const FieldValue& v) {
            from_value(static_cast<T&>(i).*member, v);
        };
        add(std::move(f));
        return *this;
    }
    // A field read and written through functions rather than a member.
    Describe& field(std::string name, FieldType type, std::function<FieldValue(const T&)> get,
                    std::function<void(T&, const FieldValue&)> set, bool builtin = false) {
        FieldInfo f;
        f.name = std::move(name);
        f.type = type;
        f.builtin = builtin;
        f.get = [get](const Instance& i) { return get(static_cast<const T&>(i)); };
        f.set = [set](Instance& i, const FieldValue& v) { set(static_cast<T&>(i), v); };
        add(std::move(f));
        return *this;
    }

    // A timer slot and its handler; a child naming a slot its parent used takes it over.
    template <void (T::*Handler)()>
    Describe& timer(int slot, std::string name) {
        info_.timers.at(std::size_t(slot)) = {std::move(name),
                                              [](Instance& i) { (static_cast<T&>(i).*Handler)(); }};
        return *this;
    }

    // What happens while this instance overlaps one of kind O (or its descendants).
    // A child's rule for a kind replaces its parent's rule for that kind.
    // O must be registered before T.
    template <class O, void (T::*Handler)(O&)>
    Describe& touch() {
        return add_touch({registry_.template of<O>(), [](Instance& self, Instance& o) {
                              (static_cast<T&>(self).*Handler)(static_cast<O&>(o));
                          }});
    }
    // The same for a kind named, not included: the handler sees a plain Instance.
    template <void (T::*Handler)(Instance&)>
    Describe& touch(KindName other) {
        return add_touch({registry_[other], [](Instance& self, Instance& o) {
                              (static_cast<T&>(self).*Handler)(o);
                          }});
    }

    Describe& persistent(bool on = true) {
        info_.persistent = on;
        return *this;
    }
    Describe& precise(bool on = true) {
        info_.precise = on;
        return *this;
    }
    // Membership of a frozen group is the kind's own, never passed to its children: only
    // the describe of the kind being registered adds it.
    Describe& group(std::string name) {
        if (info_.key == kind_key<T>()) info_.groups.push_back(std::move(name));
        return *this;
    }
    Describe& band(EndBand b) {
        info_.band = b;
        return *this;
    }
    Describe& terrain(bool on = true) {
        info_.terrain = on;
        return *this;
    }

    KindInfo& info() const { return info_; }
    const Registry& registry() const { return registry_; }

private:
    template <class M>
    static constexpr FieldType deduce() {
        if constexpr (std::is_same_v<M, bool>)
            return FieldType::flag;
        else if constexpr (std::is_same_v<M, std::string>)
            return FieldType::text;
        else if constexpr (std::is_same_v<M, Handle>)
            return FieldType::handle;
        else if constexpr (std::is_same_v<M, SpriteId>)
            return FieldType::sprite;
        else if constexpr (std::is_same_v<M, SoundId>)
            return FieldType::sound;
        else if constexpr (std::is_same_v<M, RoomId>)
            return FieldType::room;
        else if constexpr (std::is_same_v<M, std::vector<Real>>)
            return FieldType::numbers;
        else
            return FieldType::number;
    }
    template <class M>
    static FieldValue to_value(const M& m) {
        if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, std::vector<Real>>)
            return m;
        else if constexpr (std::is_same_v<M, Handle>)
            return Real(double(m.id));
        else if constexpr (requires { m.index; })
            return Real(m.index);
        else if constexpr (std::is_enum_v<M>)
            return Real(int(m));
        else
            return Real(m);
    }
    template <class M>
    static void from_value(M& m, const FieldValue& v) {
        if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, std::vector<Real>>) {
            if (auto p = std::get_if<M>(&v)) m = *p;
        } else {
            Real r = number_of(v);
            if constexpr (std::is_same_v<M, Handle>)
                m.id = std::int64_t(r.value());
            else if constexpr (requires { m.index; })
                m.index = std::int32_t(r.value());
            else if constexpr (std::is_same_v<M, bool>)
                m = bool(r);
            else if constexpr (std::is_enum_v<M>)
                m = M(int(r.value()));
            else if constexpr (std::is_integral_v<M>)
                m = M(r.value());
            else
                m = r;
        }
    }
    Describe& add_touch(TouchRule rule);
    void add(FieldInfo f) {
        for (FieldInfo& existing : info_.fields)
            if (existing.name == f.name) {
                existing = std::move(f);
                return;
            }
        info_.fields.push_back(std::move(f));
    }
    KindInfo& info_;
    const Registry& registry_;
};

template <class T>
Describe<T>& Describe<T>::add_touch(TouchRule rule) {
    if (!rule.other) throw std::logic_error(info_.name + ": touches a kind not registered yet");
    for (TouchRule& r : info_.touches)
        if (r.other == rule.other) {
            r = rule;
            return *this;
        }
    info_.touches.push_back(rule);
    return *this;
}

} // namespace tulo
