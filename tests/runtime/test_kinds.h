/*
 * Gives runtime tests a small world to run: test_content turns a list of TestRoom into Content
 * with the kinds of test_registry, and started_world starts its first room with an empty Log in
 * place. As the world runs, Logger and the kinds built on it append lines to that Log, and
 * lines_of_frame picks out those of one frame for comparison. The Log has to be set before the
 * start, since instances may write to it as they are created.
 */
#pragma once
// Test kinds: a small family of our own, registered only by the tests, and a fixture
// that builds content in code so that runtime tests need no content files.

#include "runtime/world.h"

#include <memory>
#include <string>
#include <vector>

namespace tulo::testing {

// What the test kinds saw, carried in the game value so copies keep their own.
struct Log : Extension {
    std::vector<std::string> lines;
    std::unique_ptr<Extension> clone() const override { return std::make_unique<Log>(*this); }
};

inline Log& log_of(World& w) { return w.extension<Log>(); }

// Writes "frame:name:event" for every event it gets.
class Logger : public Instance {
public:
    std::string name = "logger";
    Real arm_in_create = 0;
    Handle partner; // another placed instance, named by its identity

    // A kind describes its base first, then adds its own entries. The field names given here are
    // the ones a TestPlace uses in its settings, and the timer numbers are what arm takes: arm(0,
    // ...) leads to ring.
    static void describe(Describe<Logger> d) {
        Instance::describe(d);
        d.field("name", &Logger::name).field("arm_in_create", &Logger::arm_in_create);
        d.field("partner", &Logger::partner);
        d.timer<&Logger::ring>(0, "ring");
        d.timer<&Logger::ring_late>(11, "ring_late");
    }
    void note(const std::string& event) {
        log_of(world()).lines.push_back(std::to_string(world().frame_number()) + ":" + name + ":" +
                                        event);
    }
    void create() override {
        note("create");
        // The setting must be in place before create runs; at its default of 0 the timer stays
        // unarmed.
        if (arm_in_create > 0) arm(0, arm_in_create);
    }
    void destroy() override { note("destroy"); }
    void begin_step() override { note("begin_step"); }
    void step() override { note("step"); }
    void end_step() override { note("end_step"); }
    void room_start() override { note("room_start"); }
    void room_end() override { note("room_end"); }
    void game_start() override { note("game_start"); }
    void outside_room() override { note("outside_room"); }
    void animation_end() override { note("animation_end"); }
    void ring() { note("ring"); }
    void ring_late() { note("ring_late"); }
};

// A 16 x 16 block with its origin at the top-left.
class Block : public Instance {
public:
    static void describe(Describe<Block> d) {
        Instance::describe(d);
        d.terrain();
    }
    void create() override { sprite = world().content().sprite("block16"); }
};

class HeavyBlock : public Block {
public:
    static void describe(Describe<HeavyBlock> d) { Block::describe(d); }
};

// Falls with gravity and stops on a Block.
class Faller : public Logger {
public:
    int touches = 0;
    static void describe(Describe<Faller> d) {
        Logger::describe(d);
        d.field("touches", &Faller::touches);
        d.touch<Block, &Faller::hit>();
    }
    // Replaces Logger::create without calling it, so a Faller logs no create line and
    // arm_in_create has no effect on it.
    void create() override {
        sprite = world().content().sprite("block16");
        gravity = 0.5;
    }
    void hit(Block& b) {
        ++touches;
        vspeed = 0;
        gravity = 0;
        // block16 is 16 high with its origin at the top, so on a block at y = 100 the Faller rests
        // at 84 and covers rows 84 to 99.
        y = b.y - 16;
    }
};

class Keeper : public Logger {
public:
    int rooms_seen = 0;
    static void describe(Describe<Keeper> d) {
        Logger::describe(d);
        d.persistent().field("rooms_seen", &Keeper::rooms_seen);
    }
    void room_start() override {
        ++rooms_seen;
        Logger::room_start();
    }
};

inline std::shared_ptr<const Registry> test_registry() {
    auto r = std::make_shared<Registry>();
    // A base is added before the kinds built on it, and the registry is sealed before it is shared
    // as const.
    r->add<Logger, Instance>("logger");
    r->add<Block, Instance>("block");
    r->add<HeavyBlock, Block>("heavyblock");
    r->add<Faller, Logger>("faller");
    r->add<Keeper, Logger>("keeper");
    r->seal();
    return r;
}

inline Sprite square_sprite(std::string name, int size, int ox, int oy, int frames = 1) {
    Sprite s;
    s.name = std::move(name);
    s.width = s.height = size;
    s.xorigin = ox;
    s.yorigin = oy;
    // The box's edges are inclusive: size 16 gives 0 to 15. Frames, masks and columns get one
    // entry per frame and must stay equally long.
    s.box = {0, 0, size - 1, size - 1};
    for (int f = 0; f < frames; ++f) {
        s.frames.emplace_back(size, size, white);
        s.masks.emplace_back(std::size_t(size * size), 1);
        s.columns.emplace_back(0, size - 1);
    }
    return s;
}

// A disc of diameter 16 whose mask is precise.
inline Sprite disc_sprite() {
    Sprite s = square_sprite("disc16", 16, 8, 8);
    s.precise = true;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Measured from the pixel's middle to the centre at 8, with 64 the radius squared. In
            // row 0, x = 5 gives 6.25 + 56.25 = 62.5 and is in, x = 4 gives 68.5 and is out, so
            // the row is solid from 5 to 10.
            double dx = x + 0.5 - 8, dy = y + 0.5 - 8;
            s.masks[0][std::size_t(y * 16 + x)] = dx * dx + dy * dy <= 64 ? 1 : 0;
        }
    return s;
}

struct TestPlace {
    std::string kind;
    double x = 0, y = 0;
    std::vector<std::pair<std::string, FieldValue>> settings = {};
};

struct TestRoom {
    std::string name;
    int w = 384, h = 216;
    std::vector<TestPlace> places;
};

// Content made in code: three sprites and the given rooms, in order.
inline std::shared_ptr<const Content> test_content(const std::vector<TestRoom>& rooms) {
    auto c = std::make_shared<Content>();
    c->registry = test_registry();
    c->sprites = {square_sprite("block16", 16, 0, 0), square_sprite("centred16", 16, 8, 8, 4),
                  disc_sprite()};
    for (std::size_t i = 0; i < c->sprites.size(); ++i)
        c->sprite_names[c->sprites[i].name] = SpriteId{std::int32_t(i)};
    // Runs on from room to room, so identities are unique in the whole content: two rooms of two
    // places get 1, 2 and 3, 4.
    std::int64_t id = 1;
    for (const TestRoom& wanted : rooms) {
        RoomDef r;
        r.name = wanted.name;
        r.file = wanted.name + ".toml";
        r.width = wanted.w;
        r.height = wanted.h;
        for (const TestPlace& p : wanted.places) {
            Placement pl;
            pl.kind = c->registry->find(p.kind);
            pl.x = p.x;
            pl.y = p.y;
            pl.id = id++;
            const KindInfo& k = c->registry->info(pl.kind);
            for (auto& [field, value] : p.settings) {
                const FieldInfo* f = k.field(field);
                // A setting stores the field's index, found as its distance from the start of the
                // kind's fields, so `field` must be a name the kind describes.
                pl.settings.push_back({int(f - k.fields.data()), value, 0});
            }
            r.placements.push_back(pl);
        }
        // The size before the push is the index this room is about to get, and the name is read
        // before r is moved from.
        c->room_names[r.name] = RoomId{std::int32_t(c->rooms.size())};
        c->rooms.push_back(std::move(r));
    }
    return c;
}

// One room of `width` x 216 with the test sprites, placing these kinds of `registry` at
// (0, 0) with identities from 1.
inline std::shared_ptr<const Content> one_room_content(std::shared_ptr<const Registry> registry,
                                                       const std::vector<std::string>& kinds,
                                                       int width = 384) {
    // A copy that can be changed: content without rooms supplies the sprites. Its registry is
    // replaced, so kinds are looked up in the given one.
    auto c = std::make_shared<Content>(*test_content({}));
    c->registry = registry;
    RoomDef r;
    r.name = "r";
    r.file = "r.toml";
    r.width = width;
    for (const std::string& kind : kinds) {
        Placement p;
        p.kind = registry->find(kind);
        p.id = std::int64_t(r.placements.size()) + 1;
        r.placements.push_back(p);
    }
    c->room_names[r.name] = RoomId{0};
    c->rooms.push_back(std::move(r));
    return c;
}

inline World started_world(const std::vector<TestRoom>& rooms, std::uint64_t seed = 1) {
    World w(test_content(rooms), seed);
    w.set_extension(std::make_unique<Log>());
    w.start(RoomId{0});
    return w;
}

// The log's lines for one frame, without the frame number.
inline std::vector<std::string> lines_of_frame(World& w, std::int64_t frame) {
    std::vector<std::string> out;
    // The colon ends the number, so frame 1 does not pick up the lines of frame 10.
    std::string prefix = std::to_string(frame) + ":";
    for (const std::string& l : log_of(w).lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
}

} // namespace tulo::testing
