#pragma once
// Achievements, kept by the game itself: a record in the save folder of what the player
// has earned, which the achievements screen reads. Posting one writes it into that
// record and notes it in the outbox, so that a trace shows the moment it was earned.

#include "runtime/world.h"

#include <string>
#include <utility>
#include <vector>

namespace tulo {

constexpr const char* achievements_file = "Achievements.ini";
constexpr int achievement_complete = 100;

// The two achievements each level of the map may give.
enum class LevelAchievement { pole_top, big_coins };

// The id of a level's achievement, from the services' settings; empty for a level
// without one.
std::string level_achievement(const Content& content, LevelAchievement which, int world, int level);
// Names every level achievement's setting, so that a missing one fails the check.
void refer_level_achievements(Registry& registry);

// Whether the achievements service answers (an input of the run; ours always does).
bool achievements_available(const World& world);
// Records the achievement as complete; posting it again changes nothing in the record.
void post_achievement(World& world, const std::string& id);
// Every achievement in the record with its progress (100: complete), in the order earned.
std::vector<std::pair<std::string, int>> achievements_earned(const World& world);

} // namespace tulo
