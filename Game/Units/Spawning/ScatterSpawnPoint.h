#pragma once
// Game.ScatterSpawnPoint: units appear at a random spot around one of several points (chosen at
// random or in turn), with that point's rotation.
#include <cstdint>
#include "Game/Units/Spawning/SpawnPoint.h"

namespace Game
{
struct ScatterSpawnPoint : SpawnPoint
{
    OSK_CLASS(SpawnPoint);

    static constexpr const char* kSpawnTransformName = "Scatter Spawn Transform";

    float radius;
    osk::Ref<osk::Array> points; // Transform[]
    bool randomOrder;
    int32_t nextIndex;
    osk::Ref<TevraEngine::Transform> spawnTransform; // made at start, not parented

    void Ctor();
    // Made on demand when asked before start.
    void CreateSpawnTransform();
    // Override: the spawn transform at a random spot within radius of the next point, with its
    // rotation; null (logged) for no points or an empty entry.
    TevraEngine::Transform* GetSpawnTransform();
    void DrawGizmo();

    // Engine messages.
    void Start();
    void OnDrawGizmos();
};
} // namespace Game
