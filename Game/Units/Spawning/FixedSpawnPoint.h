#pragma once
// Game.FixedSpawnPoint: units appear at the spawn point itself, with its rotation.
#include "Game/Units/Spawning/SpawnPoint.h"

namespace Game
{
struct FixedSpawnPoint : SpawnPoint
{
    OSK_CLASS(SpawnPoint);

    void Ctor();
    // Override: the behaviour's own transform.
    TevraEngine::Transform* GetSpawnTransform();
};
} // namespace Game
