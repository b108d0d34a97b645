#pragma once
// Game.PassiveOrder: an order of its own does nothing: it runs its sub-order and forgets its
// target whenever the sub-order handles a frame.
#include <cstdint>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Orders/UnitOrder.h"

namespace Game
{
struct PassiveOrder : UnitOrder
{
    OSK_CLASS(UnitOrder);

    osk::Ref<CombatUnit> target; // or null
    osk::Ref<TeamInfo> team;

    void Ctor();
    void Start();
    void OnEnable();
    void OnDamaged(CombatUnit* damaged, int32_t sourceSerial);
    // Virtual override.
    bool Update(float dt);
    CombatUnit* FindEnemyBySerial(int32_t serial);
};
} // namespace Game
