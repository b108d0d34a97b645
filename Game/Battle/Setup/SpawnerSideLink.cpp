/*
 * Connects spawners to a side by event. Start calls Link, which subscribes this object to the
 * UnitSpawned event of each live spawner; from then on OnUnitSpawned passes every reported unit to
 * the team. Units spawned before Start are not picked up.
 */
#include "Game/Battle/Setup/SpawnerSideLink.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Spawning/UnitSpawner.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* SpawnerArrayClass()
{
    return osk::GetArrayClass(UnitSpawner::GetClass(), 1);
}
} // namespace

void SpawnerSideLink::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
}

void SpawnerSideLink::Link()
{
    if (spawners == nullptr)
        return;
    for (uint64_t i = 0; i < spawners->length; ++i)
    {
        UnitSpawner* spawner = osk::ArrayElements<UnitSpawner*>(spawners)[i];
        // Empty slots and destroyed spawners are passed over, so one gap does not keep the others
        // from being linked.
        if (te::Object::op_Implicit(spawner))
            spawner->UnitSpawned.Subscribe<&SpawnerSideLink::OnUnitSpawned>(this);
    }
}

void SpawnerSideLink::OnUnitSpawned(CombatUnit* unit)
{
    // The team is checked at each spawn rather than in Link, so one set later still receives the
    // units that follow.
    if (te::Object::op_Implicit(team.Get()))
        team->AddUnit(unit);
}

void SpawnerSideLink::Start()
{
    Link();
}

OSK_DEFINE_CLASS(SpawnerSideLink, kGameImageName, kGameNamespace)
{
    OSK_FIELD(team);
    OSK_FIELD(spawners, osk::TypeIs(&SpawnerArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Link);
    OSK_METHOD(OnUnitSpawned, "unit");
    OSK_MESSAGE(Start);
}
} // namespace Game
