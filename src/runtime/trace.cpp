#include "trace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tulo {

namespace {

using Json = nlohmann::ordered_json;

// Whole values print without a decimal point.
Json number_json(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9e15) return std::int64_t(v);
    return v;
}

Json value_json(const FieldValue& v) {
    if (auto r = std::get_if<Real>(&v)) return number_json(r->value());
    if (auto s = std::get_if<std::string>(&v)) return *s;
    Json a = Json::array();
    for (Real r : std::get<std::vector<Real>>(v)) a.push_back(number_json(r.value()));
    return a;
}

// The fields every watched instance shows, in instance_json's order.
constexpr std::array<std::string_view, 13> builtin_fields{
    "id",        "kind",   "x",     "y",     "hspeed",  "vspeed", "gravity",
    "direction", "sprite", "frame", "alpha", "visible", "box"};

bool wanted(const TraceOptions& o, const std::string& field) {
    if (o.fields.empty() || field == "id" || field == "kind") return true;
    return std::find(o.fields.begin(), o.fields.end(), field) != o.fields.end();
}

Json instance_json(const World& w, const Instance& inst, const TraceOptions& o) {
    Json j;
    const KindInfo& k = inst.info();
    auto put = [&](const std::string& name, Json v) {
        if (wanted(o, name)) j[name] = std::move(v);
    };
    put("id", inst.id.id);
    put("kind", k.name);
    put("x", number_json(inst.x.value()));
    put("y", number_json(inst.y.value()));
    put("hspeed", number_json(inst.hspeed.value()));
    put("vspeed", number_json(inst.vspeed.value()));
    put("gravity", number_json(inst.gravity.value()));
    put("direction", number_json(inst.direction().value()));
    const Sprite* s = w.content().get(inst.sprite);
    put("sprite", s ? s->name : "");
    put("frame", number_json(inst.frame.value()));
    put("alpha", number_json(inst.alpha.value()));
    put("visible", inst.visible);
    Rect b = inst.box();
    put("box", b.empty() ? Json::array() : Json::array({b.left, b.top, b.right, b.bottom}));
    for (const FieldInfo& f : k.fields) {
        if (f.builtin) continue;
        if (f.type == FieldType::sprite) {
            const Sprite* fs = w.content().get(SpriteId{int(number_of(f.get(inst)).value())});
            put(f.name, fs ? fs->name : "");
            continue;
        }
        put(f.name, value_json(f.get(inst)));
    }
    return j;
}

} // namespace

std::string trace_options_problem(const Registry& registry, const TraceOptions& o) {
    for (const std::string& kind : o.watch)
        if (!registry.find(kind)) return "--watch: no kind is named \"" + kind + "\"";
    for (const std::string& field : o.fields) {
        bool known =
            std::find(builtin_fields.begin(), builtin_fields.end(), field) != builtin_fields.end();
        for (const std::string& kind : o.watch)
            for (KindId k : registry.info(registry.find(kind)).family) {
                const FieldInfo* f = registry.info(k).field(field);
                known = known || (f && !f->builtin);
            }
        if (!known)
            return "--fields: no watched kind has a field \"" + field + "\"" +
                   (o.watch.empty() ? " (nothing is watched: add --watch KIND)" : "");
    }
    return {};
}

std::string trace_line(World& w, const TraceOptions& o) {
    Json line;
    line["frame"] = w.frame_number();
    line["room"] = w.content().get(w.room()) ? w.content().get(w.room())->name : "";
    line["view"] = Json::array({w.view().x, w.view().y});
    Json globals = Json::object();
    if (w.has_extension()) {
        std::vector<std::pair<std::string, FieldValue>> list;
        w.extension<Extension>().list_globals(list);
        for (auto& [name, v] : list) globals[name] = value_json(v);
    }
    line["globals"] = globals;
    Json sounds = Json::array();
    for (SoundId s : w.started_sounds()) sounds.push_back(w.content().get(s)->name);
    line["sounds"] = sounds;
    Json outbox = Json::array();
    for (const OutboxEntry& e : w.outbox())
        outbox.push_back(e.value.empty() ? e.what : e.what + " " + e.value);
    line["outbox"] = outbox;
    Json watch = Json::object();
    for (const std::string& kind : o.watch) {
        Json list = Json::array();
        KindId k = w.registry().find(kind);
        if (k)
            for (Instance* inst : w.all(k)) list.push_back(instance_json(w, *inst, o));
        watch[kind] = list;
    }
    line["watch"] = watch;
    return line.dump();
}

namespace {

// The JSON pointer of the first place where two values differ; empty when equal.
std::string first_difference(const Json& a, const Json& b, const std::string& path) {
    if (a.type() != b.type()) return path.empty() ? "/" : path;
    if (a.is_object()) {
        for (auto& [k, v] : a.items()) {
            if (!b.contains(k)) return path + "/" + k;
            std::string d = first_difference(v, b[k], path + "/" + k);
            if (!d.empty()) return d;
        }
        for (auto& [k, v] : b.items())
            if (!a.contains(k)) return path + "/" + k;
        return "";
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            std::string d = first_difference(a[i], b[i], path + "/" + std::to_string(i));
            if (!d.empty()) return d;
        }
        return a.size() == b.size() ? ""
                                    : path + "/" + std::to_string(std::min(a.size(), b.size()));
    }
    return a == b ? "" : (path.empty() ? "/" : path);
}

std::string at(const Json& j, const std::string& pointer) {
    if (pointer == "/") return j.dump();
    Json::json_pointer p(pointer);
    return j.contains(p) ? j[p].dump() : "(nothing)";
}

} // namespace

std::string trace_difference(const std::string& a, const std::string& b) {
    std::istringstream ia(a), ib(b);
    std::string la, lb;
    for (int n = 1;; ++n) {
        bool ha = bool(std::getline(ia, la)), hb = bool(std::getline(ib, lb));
        if (!ha && !hb) return "";
        if (ha != hb) return "line " + std::to_string(n) + ": one trace ends here";
        if (la == lb) continue;
        Json ja = Json::parse(la, nullptr, false), jb = Json::parse(lb, nullptr, false);
        if (ja.is_discarded() || jb.is_discarded())
            return "line " + std::to_string(n) + ": not a trace line";
        std::string frame =
            ja.is_object() && ja.contains("frame") ? ja["frame"].dump() : std::to_string(n);
        std::string where = first_difference(ja, jb, "");
        if (where.empty()) where = "/";
        return "frame " + frame + ": " + where.substr(1) + ": " + at(ja, where) + " then " +
               at(jb, where);
    }
}

} // namespace tulo
