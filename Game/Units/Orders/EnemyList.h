#pragma once
// The enemies of a side as the unit behaviours walk them: the units of the side's opponent, in
// list order, skipping entries that are gone.
#include <cstdint>
#include "Game/Battle/Commanders/TeamInfo.h"

namespace Game
{
// The number of entries of the opponent's unit list (0 without a side, opponent or list).
int32_t EnemyCount(TeamInfo* side);
// Entry index of that list; null when the entry is null or destroyed.
CombatUnit* EnemyAt(TeamInfo* side, int32_t index);
// The first enemy whose serial equals serial, or null.
CombatUnit* FindEnemyWithSerial(TeamInfo* side, int32_t serial);
// Whether the unit is set, not destroyed, and in play.
bool IsUnitInPlay(CombatUnit* unit);
} // namespace Game
