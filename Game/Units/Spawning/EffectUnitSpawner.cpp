/*
 * Turns a production request into a unit in two stages. StartProduction plays an arrival effect
 * and subscribes to it; OnEffectFinished later draws a prefab, spawns the copy and announces it.
 * Nothing about the request is stored here, because the effect passed to the handler carries the
 * pose.
 */
#include "Game/Units/Spawning/EffectUnitSpawner.h"
#include <algorithm>
#include <cstdint>
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Spawning/SpawnSteps.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace te = TevraEngine;

void EffectUnitSpawner::Ctor()
{
    UnitSpawner::Ctor();
}

void EffectUnitSpawner::StartProduction()
{
    ArrivalEffect* effect = PlayArrival(this, spawnPoint, arrivalEffect);
    // Without an effect nothing will call back, so the request ends here with no unit.
    if (effect != nullptr)
        effect->Finished.Subscribe<&EffectUnitSpawner::OnEffectFinished>(this);
}

void EffectUnitSpawner::OnEffectFinished(ArrivalEffect* effect)
{
    // The effect goes back to the pool and may serve another request; a handler left on it could
    // then run twice for one arrival.
    effect->Finished.Unsubscribe<&EffectUnitSpawner::OnEffectFinished>(this);
    Mech* prefab = PickPrefab();
    if (prefab == nullptr)
        return;
    Mech* unit = SpawnMechCopy(this, prefab, effect->GetPosition(), effect->GetRotation());
    // Listeners hear only of units that were really spawned.
    if (unit != nullptr)
        RaiseUnitSpawned(unit);
}

Mech* EffectUnitSpawner::PickPrefab()
{
    const uint64_t length = unitPrefabs != nullptr ? unitPrefabs->length : 0;
    // Drawing from an empty list would read past it: the request is dropped instead.
    if (length == 0)
    {
        LogSpawnerError(this, "has no unit prefabs; nothing spawns");
        return nullptr;
    }
    // The length is capped before the cast, as a value above INT32_MAX would not fit the signed
    // bound.
    const int32_t index = te::Random::RangeInt(0, static_cast<int32_t>(std::min<uint64_t>(length, INT32_MAX)));
    Mech* prefab = osk::ArrayElements<Mech*>(unitPrefabs)[index];
    // Catches a destroyed prefab as well as a null entry.
    if (!te::Object::op_Implicit(prefab))
    {
        LogSpawnerError(this, "drew an empty unit prefab entry; nothing spawns");
        return nullptr;
    }
    return prefab;
}

osk::Class* EffectUnitSpawner::PrefabArrayClass()
{
    return osk::GetArrayClass(Mech::GetClass(), 1);
}

OSK_DEFINE_CLASS(EffectUnitSpawner, kGameImageName, kGameNamespace)
{
    OSK_FIELD(spawnPoint);
    OSK_FIELD(arrivalEffect);
    OSK_FIELD(unitPrefabs, osk::TypeIs(&EffectUnitSpawner::PrefabArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(StartProduction, osk::kVirtual);
    OSK_METHOD(OnEffectFinished, "effect");
    OSK_METHOD(PickPrefab);
}
} // namespace Game
