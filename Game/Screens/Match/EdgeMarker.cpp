/*
 * Takes markers from the object pool and returns them, leaving both steps to the shared helpers
 * SpawnPooled and DespawnInactive.
 */
#include "Game/Screens/Match/EdgeMarker.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Common/SceneLookups.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void EdgeMarker::Ctor()
{
    BehaviourBase::Ctor();
}

EdgeMarker* EdgeMarker::Spawn(EdgeMarker* prefab, te::Vector3 position, te::Quaternion rotation)
{
    return SpawnPooled<EdgeMarker>(prefab, position, rotation);
}

// The holder must drop its pointer after this call, since the pool may hand the same object out
// again.
void EdgeMarker::Despawn()
{
    DespawnInactive(this);
}

OSK_DEFINE_CLASS(EdgeMarker, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Spawn, "prefab", "position", "rotation");
    OSK_METHOD(Despawn);
}
} // namespace Game
