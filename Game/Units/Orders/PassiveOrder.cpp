/*
 * Lets its sub-order act and does nothing itself. Start finds the side by tag and subscribes an
 * empty handler to the unit; Update passes on the base's result and clears the target when that is
 * true.
 */
#include "Game/Units/Orders/PassiveOrder.h"
#include "Game/Units/Orders/EnemyList.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/Mech.h"
#include "ScriptApi/CoreModule/Component.h"

namespace Game
{
void PassiveOrder::Ctor()
{
    UnitOrder::Ctor();
}

void PassiveOrder::Start()
{
    team = TeamInfo::FindByTag(TevraEngine::Component::get_tag(this));
    // Done in Start because OnEnable can run again for the same object and would add the handler a
    // second time.
    if (HasUnit())
        unit->Changed.Subscribe<&PassiveOrder::OnDamaged>(this);
}

void PassiveOrder::OnEnable()
{
    target = nullptr;
}

// A passive unit does not answer hits.
void PassiveOrder::OnDamaged(CombatUnit*, int32_t) {}

bool PassiveOrder::Update(float dt)
{
    if (!UnitOrder::Update(dt))
        return false;
    target = nullptr;
    return true;
}

CombatUnit* PassiveOrder::FindEnemyBySerial(int32_t serial)
{
    // An unset team gives null, since the enemy count is then 0.
    return FindEnemyWithSerial(team, serial);
}

OSK_DEFINE_CLASS(PassiveOrder, kGameImageName, kGameNamespace)
{
    OSK_FIELD(target);
    OSK_FIELD(team);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnEnable);
    OSK_METHOD(OnDamaged, "unit", "sourceSerial");
    OSK_METHOD_NAMED("UpdateOrder", Update, "dt", osk::kVirtual);
    OSK_METHOD(FindEnemyBySerial, "serial");
}
} // namespace Game
