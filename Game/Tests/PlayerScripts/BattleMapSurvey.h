#pragma once
// What the player-side probe reports of the battle map once every behaviour has started: each
// control area (by name) with its owner, its neighbours (and whether each lists it back) and its
// spawn points; for each side, the areas ranked from its home (the area it owns) by path length
// over the game's ground, whether every area is reachable, and whether the two sides' orders
// mirror each other across x = 0; and whether every spawn point gives a spot on the game's ground.
#include <string>

namespace PlayerTests
{
void SurveyBattleMap(void (*say)(const std::string& line));
} // namespace PlayerTests
