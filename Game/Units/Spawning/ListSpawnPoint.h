#pragma once
// Game.ListSpawnPoint: units appear at one of several transforms, chosen at random or in turn.
#include <cstdint>
#include "Game/Units/Spawning/SpawnPoint.h"

namespace Game
{
struct ListSpawnPoint : SpawnPoint
{
    OSK_CLASS(SpawnPoint);

    osk::Ref<osk::Array> points; // Transform[]
    bool randomOrder;
    int32_t nextIndex;

    void Ctor();
    // Override: the next point; null (logged) for no points or an empty entry.
    TevraEngine::Transform* GetSpawnTransform();
};
} // namespace Game
