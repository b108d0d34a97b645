#pragma once
// A pooled scene with what mech production needs: inactive prefabs of a mech body (a recording
// mover, health), of chassis and weapon parts at given costs and of an arrival effect (a landing
// from height 1), and a fixed spawn point at (3, 0, -1) facing +x. Every game object the test
// made, pooled copies included, is destroyed after it. SpawnWatcher logs what a spawner reports.
//
//   auto* line = MakeLine();               // a production line on that point with those prefabs
//   auto* watcher = Watch(line);           // logs "spawned <name>" for each unit
#include <cstdint>
#include <vector>
#include "Game/Tests/Fixtures/PooledSceneFixture.h"
#include "Game/Units/Spawning/ArrivalEffect.h"
#include "Game/Units/Spawning/FixedSpawnPoint.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Spawning/MechProductionLine.h"
#include "Game/Units/Spawning/UnitSource.h"
#include "Game/Units/Spawning/WaveSpawner.h"

namespace gametests
{
// GameTests.SpawnWatcher: logs "spawned <unit name>" (or "spawned none") and "finished".
struct SpawnWatcher : Game::BehaviourBase
{
    OSK_CLASS(Game::BehaviourBase);

    void OnSpawned(Game::CombatUnit* unit);
    void OnFinished(Game::WaveSpawner* spawner);
};

// GameTests.ListSource: produces the units of its list in turn, then null.
struct ListSource : Game::UnitSource
{
    OSK_CLASS(Game::UnitSource);
    osk::Ref<osk::ListObject> units; // List<CombatUnit>
    int32_t next;

    Game::CombatUnit* Produce();
};
} // namespace gametests

class ProductionTest : public PooledSceneTest
{
protected:
    void SetUp() override;

    ::GameObject* Inactive(const char* name);
    Game::MechPart* MakeChassis(const char* name, int32_t index, int32_t cost);
    Game::MechPart* MakeWeapon(const char* name, int32_t index, int32_t cost);
    Game::MechProductionLine* MakeLine();
    gametests::SpawnWatcher* Watch(Game::UnitSpawner* spawner);
    // Arrival effects now playing.
    static int PlayingArrivals();
    // The effect's landing takes this many frames at most.
    static constexpr int kArrivalFrames = 200;

    Game::Mech* mechPrefab = nullptr;
    Game::ArrivalEffect* arrivalPrefab = nullptr;
    Game::FixedSpawnPoint* point = nullptr;

private:
};
