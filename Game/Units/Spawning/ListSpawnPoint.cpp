/*
 * Leaves the choice of transform to NextPoint, handing it the list, the choice between random and
 * in turn, and the index this behaviour holds.
 */
#include "Game/Units/Spawning/ListSpawnPoint.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void ListSpawnPoint::Ctor()
{
    SpawnPoint::Ctor();
}

TevraEngine::Transform* ListSpawnPoint::GetSpawnTransform()
{
    return NextPoint(points, randomOrder, nextIndex);
}

OSK_DEFINE_CLASS(ListSpawnPoint, kGameImageName, kGameNamespace)
{
    OSK_FIELD(points, osk::TypeIs(&SpawnPoint::PointArrayClass));
    OSK_FIELD(randomOrder);
    OSK_FIELD(nextIndex);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetSpawnTransform, osk::kVirtual);
}
} // namespace Game
