/*
 * Draws units from a source and counts how many are out and how many were made. Both the batches
 * and the timer in Update go through SpawnUnit, which subscribes to the unit's removal, raises the
 * two counts and announces it. OnUnitRemoved takes the unit off the alive count and decides
 * whether the wave is over. The limits are tested in Update alone, so SpawnUnit itself asks the
 * source whenever it is called.
 */
#include "Game/Units/Spawning/WaveSpawner.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Spawning/SpawnSteps.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void WaveSpawner::Ctor()
{
    UnitSpawner::Ctor();
    interval = 1.0f;
    maxAlive = 3;
    totalToSpawn = 50;
    paused = false;
    aliveCount = 0;
    spawnedCount = 0;
    timer = 0.0f;
}

int32_t WaveSpawner::GetAliveCount()
{
    return aliveCount;
}

void WaveSpawner::SetAliveCount(int32_t value)
{
    aliveCount = value;
}

int32_t WaveSpawner::GetSpawnedCount()
{
    return spawnedCount;
}

void WaveSpawner::SetSpawnedCount(int32_t value)
{
    spawnedCount = value;
}

int32_t WaveSpawner::GetLostCount()
{
    // Units that have left play: 10 spawned with 3 alive makes 7 lost.
    return spawnedCount - aliveCount;
}

void WaveSpawner::SpawnInitialBatch()
{
    if (!paused)
        SpawnBatch();
}

void WaveSpawner::StartProduction()
{
    SpawnBatch();
}

void WaveSpawner::SetRunning(bool run)
{
    paused = !run;
    if (run)
        SpawnBatch();
}

void WaveSpawner::SpawnBatch()
{
    // The virtual call lets a derived spawner's SpawnUnit fill the batch; a size of zero or less
    // spawns nothing.
    for (int32_t i = 0; i < batchSize; ++i)
        osk::CallVirtual<&UnitSpawner::SpawnUnit>(static_cast<UnitSpawner*>(this));
}

CombatUnit* WaveSpawner::SpawnUnit()
{
    CombatUnit* unit = nullptr;
    if (te::Object::op_Implicit(source))
        unit = osk::CallVirtual<&UnitSource::Produce>(source.Get());
    if (!te::Object::op_Implicit(unit))
        return unit;
    // Subscription and counts come before the announcement, so a listener that removes the unit at
    // once still leaves the counts balanced.
    unit->Removed.Subscribe<&WaveSpawner::OnUnitRemoved>(this);
    ++aliveCount;
    ++spawnedCount;
    RaiseUnitSpawned(unit);
    return unit;
}

void WaveSpawner::OnUnitRemoved(CombatUnit* unit)
{
    // Dropped so that a unit coming through SpawnUnit again is subscribed once; twice would take
    // two off aliveCount for one removal.
    if (unit != nullptr)
        unit->Removed.Unsubscribe<&WaveSpawner::OnUnitRemoved>(this);
    --aliveCount;
    // With a total of 50, the alive count reaching 0 after 49 spawns is only a lull; after 50 it
    // ends the wave.
    if (aliveCount <= 0 && spawnedCount >= totalToSpawn)
        Finished.Raise(this);
}

void WaveSpawner::Start()
{
    if (!te::Object::op_Implicit(source))
        LogSpawnerError(this, "has no unit source; nothing spawns");
    SpawnInitialBatch();
}

void WaveSpawner::Update()
{
    // The timer stands still while one of these holds, so a freed place waits only for what was
    // left of the interval.
    if (paused || spawnedCount >= totalToSpawn || aliveCount >= maxAlive)
        return;
    timer += te::Time::get_deltaTime();
    if (timer > interval)
    {
        // Set to zero, not reduced by interval: at 1.02 with an interval of 1 the extra 0.02 is
        // dropped. A source that answers null is therefore tried again only after another full
        // interval.
        timer = 0.0f;
        osk::CallVirtual<&UnitSpawner::SpawnUnit>(static_cast<UnitSpawner*>(this));
    }
}

OSK_DEFINE_CLASS(WaveSpawner, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Finished);
    OSK_FIELD(source);
    OSK_FIELD(interval);
    OSK_FIELD(maxAlive);
    OSK_FIELD(totalToSpawn);
    OSK_FIELD(batchSize);
    OSK_FIELD(paused);
    OSK_FIELD(aliveCount, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(spawnedCount, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(timer, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(StartProduction, osk::kVirtual);
    OSK_METHOD(SpawnUnit, osk::kVirtual);
    OSK_METHOD(GetAliveCount);
    OSK_METHOD(SetAliveCount, "value");
    OSK_METHOD(GetSpawnedCount);
    OSK_METHOD(SetSpawnedCount, "value");
    OSK_METHOD(GetLostCount);
    OSK_METHOD(SpawnInitialBatch);
    OSK_METHOD(SetRunning, "run");
    OSK_METHOD(SpawnBatch);
    OSK_METHOD(OnUnitRemoved, "unit");
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
