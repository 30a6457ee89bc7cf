#include "achievements.h"

#include "globals.h"

#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <algorithm>

namespace tulo {

namespace {

constexpr const char* record_section = "Achievements";

// The achievements of the map's levels: reaching the top of the goal pole, and finishing
// with all three big coins; the tenth level gives only the second. Each names the
// setting that holds its id.
struct LevelIds {
    int world, level;
    const char* pole_top;
    const char* big_coins;
};
constexpr LevelIds level_ids[] = {
    {1, 1, "achievement_summit_1_1", "achievement_big_coins_1_1"},
    {1, 2, "achievement_summit_1_2", "achievement_big_coins_1_2"},
    {1, 3, "achievement_summit_1_3", "achievement_big_coins_1_3"},
    {1, 4, "achievement_summit_1_4", "achievement_big_coins_1_4"},
    {1, 5, "achievement_summit_1_5", "achievement_big_coins_1_5"},
    {1, 6, "achievement_summit_1_6", "achievement_big_coins_1_6"},
    {1, 7, "achievement_summit_1_7", "achievement_big_coins_1_7"},
    {1, 8, "achievement_summit_1_8", "achievement_big_coins_1_8"},
    {1, 9, "achievement_summit_1_9", "achievement_big_coins_1_9"},
    {1, 10, nullptr, "achievement_big_coins_1_10"},
    {1, 211, "achievement_summit_1_211", "achievement_big_coins_1_211"},
};

} // namespace

std::string level_achievement(const Content& content, LevelAchievement which, int world,
                              int level) {
    auto row = std::find_if(std::begin(level_ids), std::end(level_ids), [&](const LevelIds& r) {
        return r.world == world && r.level == level;
    });
    if (row == std::end(level_ids)) return {};
    const char* setting = which == LevelAchievement::pole_top ? row->pole_top : row->big_coins;
    return setting ? content.setting(setting) : "";
}

void refer_level_achievements(Registry& r) {
    for (const LevelIds& row : level_ids)
        for (const char* setting : {row.pole_top, row.big_coins})
            if (setting) r.refer_setting(setting);
}

bool achievements_available(const World& w) { return globals(w).achievements_service != 0; }

void post_achievement(World& w, const std::string& id) {
    w.post("achievement", id + " " + std::to_string(achievement_complete));
    CSimpleIniA ini;
    if (const std::string* text = w.read_file(achievements_file))
        if (ini.LoadData(*text) < 0) ini.Reset();
    if (ini.GetLongValue(record_section, id.c_str(), 0) >= achievement_complete) return;
    ini.SetLongValue(record_section, id.c_str(), achievement_complete);
    std::string text;
    if (ini.Save(text) >= 0) w.write_file(achievements_file, std::move(text));
}

std::vector<std::pair<std::string, int>> achievements_earned(const World& w) {
    std::vector<std::pair<std::string, int>> earned;
    const std::string* text = w.read_file(achievements_file);
    if (!text) return earned;
    CSimpleIniA ini;
    if (ini.LoadData(*text) < 0) return earned;
    CSimpleIniA::TNamesDepend keys;
    ini.GetAllKeys(record_section, keys);
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto& k : keys)
        earned.emplace_back(k.pItem, int(ini.GetLongValue(record_section, k.pItem, 0)));
    return earned;
}

} // namespace tulo
