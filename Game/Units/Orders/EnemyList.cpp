/*
 * Walks the units of a side's opponent for the order code: a caller takes the count, asks for each
 * index and skips the nulls.
 */
#include "Game/Units/Orders/EnemyList.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
int32_t EnemyCount(TeamInfo* side)
{
    if (!TevraEngine::Object::op_Implicit(side))
        return 0;
    osk::ListObject* units = side->GetOpponentUnits();
    return units != nullptr ? units->size : 0;
}

CombatUnit* EnemyAt(TeamInfo* side, int32_t index)
{
    // The side must be set here. A loop bounded by EnemyCount keeps to that, since the count is 0
    // without a side.
    osk::ListObject* units = side->GetOpponentUnits();
    if (units == nullptr || index < 0 || index >= units->size)
        return nullptr;
    CombatUnit* unit = *static_cast<CombatUnit**>(osk::ListElementAddress(units, index));
    return TevraEngine::Object::op_Implicit(unit) ? unit : nullptr;
}

CombatUnit* FindEnemyWithSerial(TeamInfo* side, int32_t serial)
{
    const int32_t count = EnemyCount(side);
    for (int32_t i = 0; i < count; ++i)
    {
        CombatUnit* enemy = EnemyAt(side, i);
        if (enemy != nullptr && enemy->serial == serial)
            return enemy;
    }
    return nullptr;
}

bool IsUnitInPlay(CombatUnit* unit)
{
    // The first test keeps the virtual call off a null or destroyed unit.
    return TevraEngine::Object::op_Implicit(unit) && osk::CallVirtual<&CombatUnit::IsInPlay>(unit);
}
} // namespace Game
