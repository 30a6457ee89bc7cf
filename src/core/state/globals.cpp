#include "globals.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace tulo {

namespace {

// The largest counter the workbench may set: what the game's whole numbers hold.
constexpr double whole_limit = 1e9;

// The numeric globals by name, for the trace and the workbench's --set.
struct NamedInt {
    std::string_view name;
    int Globals::*member;
};

constexpr NamedInt named_ints[] = {
    {"timer", &Globals::timer},
    {"world", &Globals::world},
    {"coins", &Globals::coins},
    {"lives", &Globals::lives},
    {"score", &Globals::score},
    {"pelkostart", &Globals::pelkostart},
    {"clear", &Globals::clear},
    {"died", &Globals::died},
    {"powerup", &Globals::powerup},
    {"reserveitem", &Globals::reserveitem},
    {"checkpoint", &Globals::checkpoint},
    {"checkpointroom", &Globals::checkpointroom},
    {"palacered", &Globals::palacered},
    {"palaceblue", &Globals::palaceblue},
    {"palaceyellow", &Globals::palaceyellow},
    {"palacegreen", &Globals::palacegreen},
    {"postchange", &Globals::postchange},
    {"dravo", &Globals::dravo},
    {"ycolor", &Globals::ycolor},
    {"cardscore", &Globals::cardscore},
    {"pswitch", &Globals::pswitch},
    {"star", &Globals::star},
    {"onoffblock", &Globals::onoffblock},
    {"pipetype", &Globals::pipetype},
    {"carrieditem", &Globals::carrieditem},
    {"carriedsprite", &Globals::carriedsprite},
    {"shallihold", &Globals::shallihold},
    {"levelmusic", &Globals::levelmusic},
    {"mapBattle", &Globals::mapBattle},
    {"d_Left", &Globals::d_Left},
    {"d_Right", &Globals::d_Right},
    {"d_Up", &Globals::d_Up},
    {"d_Down", &Globals::d_Down},
    {"gBigCoin1", &Globals::gBigCoin1},
    {"gBigCoin2", &Globals::gBigCoin2},
    {"gBigCoin3", &Globals::gBigCoin3},
    {"gCurrentWorld", &Globals::gCurrentWorld},
    {"gCurrentLevel", &Globals::gCurrentLevel},
};

template <std::size_t N>
std::vector<Real> numbers(const std::array<int, N>& a) {
    return std::vector<Real>(a.begin(), a.end());
}

template <std::size_t N>
bool set_numbers(std::array<int, N>& a, const FieldValue& v) {
    const auto* list = std::get_if<std::vector<Real>>(&v);
    if (!list) return false;
    for (std::size_t i = 0; i < N && i < list->size(); ++i) a[i] = to_int((*list)[i].value());
    return true;
}

} // namespace

void init_globals(Globals& g) {
    Globals fresh;
    g.timer = fresh.timer;
    g.world = fresh.world;
    g.coins = fresh.coins;
    g.lives = fresh.lives;
    g.score = fresh.score;
    g.pelkostart = fresh.pelkostart;
    g.clear = fresh.clear;
    g.died = fresh.died;
    g.powerup = fresh.powerup;
    g.reserveitem = fresh.reserveitem;
    g.checkpoint = fresh.checkpoint;
    g.checkpointroom = fresh.checkpointroom;
    g.palacered = g.palaceblue = g.palaceyellow = g.palacegreen = 0;
    g.postchange = fresh.postchange;
    g.postx = g.posty = 0;
    g.dravo = fresh.dravo;
    g.ycolor = fresh.ycolor;
    g.cardscore = fresh.cardscore;
    g.pswitch = fresh.pswitch;
    g.star = fresh.star;
    g.onoffblock = fresh.onoffblock;
    g.prize.fill(0);
    g.pipetype = fresh.pipetype;
    g.inventory.fill(0);
}

void Globals::list_globals(std::vector<std::pair<std::string, FieldValue>>& out) const {
    for (const NamedInt& n : named_ints)
        out.emplace_back(std::string(n.name), Real(this->*n.member));
    out.emplace_back("postx", postx);
    out.emplace_back("posty", posty);
    out.emplace_back("prize", numbers(prize));
    out.emplace_back("inventory", numbers(inventory));
    out.emplace_back("file", file);
    out.emplace_back("Level1Tutorial", Level1Tutorial);
}

bool Globals::set_global(const std::string& name, const FieldValue& value) {
    for (const NamedInt& n : named_ints)
        if (n.name == name) {
            this->*n.member = to_int(number_of(value).value());
            return true;
        }
    if (name == "postx")
        postx = number_of(value);
    else if (name == "posty")
        posty = number_of(value);
    else if (name == "prize")
        return set_numbers(prize, value);
    else if (name == "inventory")
        return set_numbers(inventory, value);
    else if (name == "file") {
        if (auto s = std::get_if<std::string>(&value)) file = *s;
    } else if (name == "Level1Tutorial") {
        if (auto s = std::get_if<std::string>(&value)) Level1Tutorial = *s;
    } else
        return false;
    return true;
}

namespace {

// A number as the workbench writes it, whole and within what a counter holds when asked.
std::optional<double> number_in(std::string_view text, bool whole) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return {};
    if (whole && (v != std::floor(v) || std::fabs(v) > whole_limit)) return {};
    return v;
}

// The value of "name=text" for a global that now holds `now`: a number, a list of
// numbers ("1,2,3", brackets allowed) or a text, like the global; empty with `problem`
// filled in when the text is none of that.
std::optional<FieldValue> trial_value(const std::string& name, const std::string& text,
                                      const FieldValue& now, std::string& problem) {
    if (std::holds_alternative<std::string>(now)) return text;
    if (const auto* list = std::get_if<std::vector<Real>>(&now)) {
        std::string_view rest = text;
        if (rest.starts_with('[') && rest.ends_with(']')) rest = rest.substr(1, rest.size() - 2);
        std::vector<Real> numbers;
        bool ok = true;
        for (std::size_t start = 0;;) {
            std::size_t comma = rest.find(',', start);
            std::string_view item =
                rest.substr(start, comma == rest.npos ? rest.npos : comma - start);
            while (item.starts_with(' ')) item.remove_prefix(1);
            while (item.ends_with(' ')) item.remove_suffix(1);
            auto v = number_in(item, true);
            if (!v)
                ok = false;
            else
                numbers.push_back(*v);
            if (!ok || comma == rest.npos) break;
            start = comma + 1;
        }
        if (!ok || numbers.size() > list->size()) {
            problem = name + " is a list of up to " + std::to_string(list->size()) +
                      " whole numbers (" + name + "=1,0,2), not \"" + text + "\"";
            return {};
        }
        return numbers;
    }
    // Every numeric global but the two positions counts in whole numbers.
    bool whole = name != "postx" && name != "posty";
    if (auto v = number_in(text, whole)) return Real(*v);
    problem = name + " takes " + (whole ? "a whole number" : "a number") + ", not \"" + text + "\"";
    return {};
}

} // namespace

bool apply_trial_sets(Globals& g, std::string* problem) {
    std::vector<std::pair<std::string, FieldValue>> all;
    g.list_globals(all);
    std::string why;
    for (const std::string& set : g.trial_sets) {
        auto eq = set.find('=');
        std::string name = set.substr(0, eq);
        auto it =
            std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.first == name; });
        if (it == all.end())
            why = "no global is named \"" + name + "\"";
        else if (eq == std::string::npos)
            why = "\"" + set + "\" gives no value: write " + name + "=VALUE";
        else if (auto value = trial_value(name, set.substr(eq + 1), it->second, why))
            g.set_global(name, *value);
        if (!why.empty()) {
            if (problem) *problem = why;
            return false;
        }
    }
    return true;
}

} // namespace tulo
