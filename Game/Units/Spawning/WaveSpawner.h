#pragma once
// Game.WaveSpawner: spawns units from its source, a batch when it starts (unless paused) and one
// every interval after that while fewer than maxAlive of its units are in play and fewer than
// totalToSpawn have been spawned. Batches ignore both limits. Finished is raised when the total
// has been reached and the last unit spawned has left play.
#include <cstdint>
#include "Game/Units/Spawning/UnitSource.h"
#include "Game/Units/Spawning/UnitSpawner.h"

namespace Game
{
struct WaveSpawner : UnitSpawner
{
    OSK_CLASS(UnitSpawner);

    osk::Event<WaveSpawner*> Finished;
    osk::Ref<UnitSource> source;
    float interval;       // seconds between two timed spawns
    int32_t maxAlive;     // no timed spawn while this many are alive
    int32_t totalToSpawn; // no timed spawn once this many were spawned
    int32_t batchSize;    // units spawned by one batch
    bool paused;          // stops timed spawning
    int32_t aliveCount;
    int32_t spawnedCount;
    float timer; // seconds since the last timed spawn

    void Ctor();

    int32_t GetAliveCount();
    void SetAliveCount(int32_t value);
    int32_t GetSpawnedCount();
    void SetSpawnedCount(int32_t value);
    int32_t GetLostCount();

    // When the behaviour starts: a batch, unless paused.
    void SpawnInitialBatch();
    // Override: a batch.
    void StartProduction();
    // Pauses or resumes timed spawning; resuming spawns a batch at once.
    void SetRunning(bool run);
    // batchSize units, whatever the limits.
    void SpawnBatch();
    // Override: a unit from the source, counted and announced; a null unit changes nothing.
    CombatUnit* SpawnUnit();
    void OnUnitRemoved(CombatUnit* unit);

    // Engine messages.
    void Start();
    void Update();
};
} // namespace Game
