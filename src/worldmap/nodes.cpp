#include "nodes.h"

#include "core/effects/effects.h"
#include "core/entity/map_walker.h"
#include "core/state/globals.h"
#include "runtime/canvas.h"
#include "runtime/world.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace tulo {

namespace {

constexpr const char* beaten_mark = "W";
constexpr char flag_closed = '0', flag_open = '1';

constexpr const char* panel_sprite = "levelpanel";
constexpr const char* beaten_sprite = "levelbeat";
constexpr const char* digits_sprite = "levelnumbers";
constexpr const char* beaten_sound = "inventory";
constexpr const char* castle_sprite = "levelcastle";
constexpr const char* castle_smoke_sprite = "castlesmoke";
constexpr const char* castle_sound = "castlebreak";
constexpr const char* start_sprite = "mapstart";
constexpr const char* start_name = "start";
constexpr const char* saver_sprite = "saver";
constexpr const char* coin_sprite = "mapcoin";
constexpr const char* home_room = "title";
constexpr const char* map_room = "worldmap";

std::string in_case(std::string text, bool upper) {
    for (char& c : text)
        c = char(upper ? std::toupper(static_cast<unsigned char>(c))
                       : std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "0000" to "1111": the open flags, down, up, right, left.
std::string flags_text(const std::array<int, side_count>& open) {
    std::string s;
    for (int f : open) s += f == 1 ? flag_open : flag_closed;
    return s;
}

} // namespace

// --- the progress record ----------------------------------------------------------------

bool has_record(const World& w, const std::string& key) { return globals(w).worldmap.count(key); }

std::string record(const World& w, const std::string& key) {
    const auto& map = globals(w).worldmap;
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second;
}

void set_record(World& w, const std::string& key, const std::string& value) {
    globals(w).worldmap[key] = value;
}

std::string record_key(const Instance& node) { return std::to_string(node.id.id); }

std::optional<Real> record_number(const World& w, const std::string& key) {
    std::string text = record(w, key);
    double v = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || stop != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

void set_record_number(World& w, const std::string& key, Real value) {
    // Whole numbers are written without a point, the way the rest of the game writes them.
    if (value == round(value)) {
        set_record(w, key, std::to_string(rnd(value)));
        return;
    }
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.value());
    set_record(w, key, std::string(buffer, end));
}

// --- every node -------------------------------------------------------------------------

void WorldParent::describe(Describe<WorldParent> d) {
    Instance::describe(d);
    d.field("levelname", &WorldParent::levelname)
        .field("ready", &WorldParent::ready)
        .field("levelworld", &WorldParent::levelworld)
        .field("levelnumb", &WorldParent::levelnumb);
}

// --- the level nodes --------------------------------------------------------------------

void PanelParent::describe(Describe<PanelParent> d) {
    WorldParent::describe(d);
    d.field("myroom", &PanelParent::myroom)
        .field("beaten", &PanelParent::beaten)
        .field(
            "open", FieldType::numbers,
            [](const PanelParent& p) {
                return FieldValue(std::vector<Real>(p.open.begin(), p.open.end()));
            },
            [](PanelParent& p, const FieldValue& v) {
                if (auto list = std::get_if<std::vector<Real>>(&v))
                    for (std::size_t i = 0; i < p.open.size() && i < list->size(); ++i)
                        p.open[i] = rnd((*list)[i]);
            })
        .field("cpoint", &PanelParent::cpoint);
    d.timer<&PanelParent::on_takeover>(takeover, "takeover");
}

// Runs after the node kind's own defaults: the node as the record left it.
void PanelParent::create() {
    World& w = world();
    std::string key = record_key(*this);
    if (!has_record(w, key)) set_record(w, key, flags_text({}));
    std::string value = record(w, key);
    if (value == beaten_mark) {
        beaten = 1;
        open.fill(1);
        showbeaten();
    } else {
        beaten = 0;
        for (std::size_t i = 0; i < open.size(); ++i)
            open[i] = i < value.size() && value[i] == flag_open ? 1 : 0;
    }
    ready = int(Enterable::yes);
    cpoint = noinstance_id;
    arm(takeover, takeover_delay);
}

// Back from a level left with a trail flag reached and the level not won (a fall, the
// pause menu, a keyhole): the node under the walker keeps the flag for the next try.
void PanelParent::on_takeover() {
    World& w = world();
    Globals& g = globals(w);
    if (g.checkpoint == noinstance_id) return;
    MapWalkerFace* walker = map_walker(w);
    if (!walker || !w.overlaps(*this, x, y, *walker)) return;
    cpoint = g.checkpoint;
    g.checkpoint = noinstance_id;
}

// The open flags reach the record when the map is left (or saved); the beaten mark went
// at once.
void PanelParent::room_end() { keep_flags(); }

void PanelParent::keep_flags() {
    if (beaten == 0) set_record(world(), record_key(*this), flags_text(open));
}

RoomId PanelParent::room_to_enter() const {
    return cpoint == noinstance_id ? myroom : RoomId{globals(world()).checkpointroom};
}

// A level whose rooms are not made yet is there to walk past, not to enter.
bool PanelParent::can_enter() const {
    if (!WorldParent::can_enter()) return false;
    const RoomDef* room = world().content().get(room_to_enter());
    return room && room->made();
}

void PanelParent::enter() {
    World& w = world();
    if (cpoint != noinstance_id) globals(w).checkpoint = cpoint;
    w.goto_room(room_to_enter());
}

void PanelParent::complete() {
    if (beaten == 1) return;
    beaten = 1;
    set_record(world(), record_key(*this), beaten_mark);
    animatebeaten();
}

void LevelPanel::create() {
    levelnumb = 1;
    levelworld = 0;
    levelname.clear();
    myroom = RoomId{};
    sprite = world().content().sprite(panel_sprite);
    framespeed = glint_speed;
    PanelParent::create();
}

void LevelPanel::room_start() { levelname = in_case(levelname, true); }

// The stone shows its level's number until it is won.
void LevelPanel::draw(Canvas& canvas) const {
    draw_self(canvas);
    const Content& c = world().content();
    if (sprite != c.sprite(panel_sprite)) return;
    const Sprite* digits = c.get(c.sprite(digits_sprite));
    int digit = levelnumb - 1;
    if (digit < 0 || digit >= digits->frame_count()) return;
    canvas.sprite(c.sprite(digits_sprite), digit, x + digit_x, y + digit_y);
}

void LevelPanel::showbeaten() {
    sprite = world().content().sprite(beaten_sprite);
    frame = beaten_frame;
    framespeed = 0;
}

void LevelPanel::animatebeaten() {
    World& w = world();
    sprite = w.content().sprite(beaten_sprite);
    frame = 0;
    framespeed = glint_speed;
    w.play(w.content().sound(beaten_sound));
}

void LevelPanel::animation_end() {
    if (sprite != world().content().sprite(beaten_sprite)) return;
    frame = beaten_frame;
    framespeed = 0;
}

void LevelCastle::create() {
    levelname.clear();
    myroom = RoomId{};
    sprite = world().content().sprite(castle_sprite);
    framespeed = 0;
    frame = int(Look::standing);
    PanelParent::create();
}

void LevelCastle::room_start() { levelname = in_case(levelname, false); }

void LevelCastle::showbeaten() { frame = int(Look::ruined); }

void LevelCastle::animatebeaten() {
    World& w = world();
    frame = int(Look::ruined);
    w.play(w.content().sound(castle_sound));
    w.make<Smoke>(x, y).sprite = w.content().sprite(castle_smoke_sprite);
}

// --- the other pieces -------------------------------------------------------------------

void StartNode::create() {
    levelname = start_name;
    ready = int(Enterable::no);
    sprite = world().content().sprite(start_sprite);
    framespeed = wave_speed;
}

void Saver::create() {
    sprite = world().content().sprite(saver_sprite);
    depth = behind_the_nodes;
}

void MapCoin::create() {
    sprite = world().content().sprite(coin_sprite);
    framespeed = spin_speed;
}

void MapButton::create() {
    World& w = world();
    sprite = w.content().sprite(w.registry().info(kind).name);
    depth = button_depth;
}

// Where the view was drawn last is where a finger found it.
void MapButton::begin_step() {
    const View& v = world().view();
    x = v.x + startx;
    y = v.y + starty;
}

void MapButton::step() {
    if (world().released_over(*this)) pressed();
}

void MapButton::draw(Canvas& canvas) const {
    const View& v = world().view();
    canvas.sprite(sprite, 0, v.x + startx, v.y + starty);
}

void BtnHomeMap::pressed() {
    World& w = world();
    init_globals(globals(w));
    w.goto_room(w.content().room(home_room));
}

void BtnLeftMap::pressed() { world().goto_room(world().content().room(map_room)); }

void register_nodes(Registry& r) {
    r.add<WorldParent, Instance>("worldparent", Registry::parent_only);
    r.add<PanelParent, WorldParent>("panelparent", Registry::parent_only);
    r.add<LevelPanel, PanelParent>("levelpanel");
    r.add<LevelCastle, PanelParent>("levelcastle");
    r.add<StartNode, WorldParent>("start");
    r.add<Saver, Instance>("saver");
    r.add<MapCoin, Instance>("mapcoin");
    r.add<MapScenery, Scenery>("mapscenery");
    r.add<MapLand, Solid>("mapland");
    r.add<MapPath, Terrain>("mappath");
    r.add<MapBridge, MapPath>("mapbridge");
    r.add<MapButton, Instance>("mapbutton", Registry::parent_only);
    r.add<BtnHomeMap, MapButton>("btn_home_map");
    r.add<BtnLeftMap, MapButton>("btn_left_map");
    for (const char* s : {"btn_home_map", "btn_left_map"}) r.refer_sprite(s);
    for (const char* room : {home_room, map_room}) r.refer_room(room);
    for (const char* s : {panel_sprite, beaten_sprite, digits_sprite, castle_sprite,
                          castle_smoke_sprite, start_sprite, saver_sprite, coin_sprite})
        r.refer_sprite(s);
    for (const char* s : {beaten_sound, castle_sound}) r.refer_sound(s);
}

} // namespace tulo
