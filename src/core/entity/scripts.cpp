#include "scripts.h"

#include "core/entity/hero.h"
#include "core/state/globals.h"

#include <cstdio>

namespace tulo {

namespace {

constexpr int view_margin = 16;
constexpr const char* gameover_room = "gameover";
constexpr const char* map_room = "worldmap";
constexpr KindName pelko_kind{"pelko"};

bool hands_free(const PelkoFace& h) {
    return h.holding == int(Hands::emptyhanded) && h.isduck == 0 && h.disablecontrols == 0;
}

} // namespace

PelkoFace* the_hero(World& w) {
    auto all = w.all(w.kind(pelko_kind));
    return all.empty() ? nullptr : static_cast<PelkoFace*>(all.front());
}

int toward_hero(World& w, Real x) {
    const PelkoFace* h = the_hero(w);
    return !h || h->x < x ? -1 : 1;
}

KindId kind_named(const World& w, std::string_view name) { return w.registry().find(name); }

std::vector<Instance*> all_named(World& w, std::string_view name) {
    KindId k = kind_named(w, name);
    return k ? w.all(k) : std::vector<Instance*>{};
}

bool outside_view(const Instance& inst) {
    const View& v = inst.world().view();
    Rect b = inst.box();
    return b.right < v.x - view_margin || b.left > v.x + v.w + view_margin ||
           b.bottom < v.y - view_margin || b.top > v.y + v.h + view_margin;
}

std::string string_add_zeros(long long number, int width) {
    std::string digits = std::to_string(number);
    if (int(digits.size()) >= width) return digits;
    return std::string(std::size_t(width) - digits.size(), '0') + digits;
}

std::string string_make_width(const World& world, const Font& font, std::string_view text,
                              int width) {
    std::string rest(text);
    rest += ' ';
    std::string result;
    std::size_t from = 0;
    while (from < rest.size()) {
        std::size_t blank = rest.find(' ', from);
        std::string word = rest.substr(from, blank - from);
        from = blank + 1;
        std::string candidate = result + word + " ";
        if (text_width(world.content().sprites, font, candidate) > width)
            candidate = result + "#" + word + " ";
        result = std::move(candidate);
    }
    return result;
}

void turn_towards_direction(Instance& inst, Real target, Real step) {
    Real d = inst.direction();
    if (abs(target - d) > 180) {
        if (target > 180) {
            if (abs(target - 360 - d) > step)
                inst.set_direction(d - step);
            else
                inst.set_direction(target);
        } else {
            if (abs(target + 360 - d) > step)
                inst.set_direction(d + step);
            else
                inst.set_direction(target);
        }
    } else if (abs(target - d) > step) {
        inst.set_direction(target > d ? d + step : d - step);
    } else {
        inst.set_direction(target);
    }
}

void return_(World& world) {
    globals(world).timeup = 0; // the level is left: a clock that ran out is done with
    const char* room = globals(world).lives == 0 ? gameover_room : map_room;
    world.goto_room(world.content().room(room));
}

std::vector<std::string> split(std::string_view text, std::string_view separator, bool skip_empty) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        if (!text.empty()) pieces.emplace_back(text);
        return pieces;
    }
    while (!text.empty()) {
        std::size_t at = text.find(separator);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text);
            break;
        }
        if (at > 0 || !skip_empty) pieces.emplace_back(text.substr(0, at));
        text.remove_prefix(at + separator.size());
    }
    return pieces;
}

bool canpull(World& w) {
    const PelkoFace* h = the_hero(w);
    return h && w.keys().pressed(key::action) && hands_free(*h) &&
           h->state < int(HeroState::airborne);
}

bool canhold(World& w) {
    const PelkoFace* h = the_hero(w);
    return h && w.keys().held(key::action) && hands_free(*h) &&
           h->state < int(HeroState::climbing) && h->stompstyle == 0;
}

void register_scripts(Registry& r) {
    r.refer(pelko_kind);
    r.refer_room(gameover_room);
    r.refer_room(map_room);
}

} // namespace tulo
