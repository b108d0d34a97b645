#pragma once
// Game.SpawnPoint: tells a unit spawner where, and facing which way, its next unit appears. The
// kinds answer GetSpawnTransform with a transform whose pose the spawner copies, or null when
// they have nothing to offer (an empty point list, no zone of the owner's side); the spawner then
// skips the request.
#include <cstdint>
#include "Game/Units/Common/BehaviourBase.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct SpawnPoint : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    void Ctor();
    // Abstract, the first after those of BehaviourBase.
    TevraEngine::Transform* GetSpawnTransform();

    // (Range(-radius, radius), 0, Range(-radius, radius)) from the engine's random, x drawn first.
    static TevraEngine::Vector3 RandomOffset(float radius);
    // The index of the next of `length` points: a random one when randomOrder, otherwise the
    // points in turn from nextIndex (which moves on by one); -1 for no points.
    static int32_t NextIndex(bool randomOrder, int32_t& nextIndex, int32_t length);
    // The next of the points (Transform[]) by NextIndex; null, with a warning naming this spawn
    // point, for no points or an empty entry.
    TevraEngine::Transform* NextPoint(osk::Array* points, bool randomOrder, int32_t& nextIndex);
    // Transform[], the type of the kinds' point lists.
    static osk::Class* PointArrayClass();
    // The transform of a new game object of that name at the world origin.
    static TevraEngine::Transform* CreateTransform(const char* name);
};
} // namespace Game
