/*
 * Offers the behaviour's own transform as the spawn pose, so moving or turning its object changes
 * where the next units appear.
 */
#include "Game/Units/Spawning/FixedSpawnPoint.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void FixedSpawnPoint::Ctor()
{
    SpawnPoint::Ctor();
}

TevraEngine::Transform* FixedSpawnPoint::GetSpawnTransform()
{
    return GetTransform();
}

OSK_DEFINE_CLASS(FixedSpawnPoint, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetSpawnTransform, osk::kVirtual);
}
} // namespace Game
