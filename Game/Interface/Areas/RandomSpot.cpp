/*
 * Picks a point by scaling a random point of the unit disc with a second random factor, keeping
 * the object's height.
 */
#include "Game/Interface/Areas/RandomSpot.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
void RandomSpot::Ctor()
{
    BehaviourBase::Ctor();
    radius = 1.0f;
}

TevraEngine::Vector3 RandomSpot::GetRandomPoint()
{
    const TevraEngine::Vector2 u = TevraEngine::Random::get_insideUnitCircle();
    const float s = TevraEngine::Random::Range(-radius, radius);
    const TevraEngine::Vector3 position = GetPosition();
    // The disc's y becomes world z. With radius 4, u = (0.5, 0) and s = -2, the point lies 1 unit
    // toward negative x.
    return TevraEngine::Vector3{position.x + u.x * s, position.y, position.z + u.y * s};
}

OSK_DEFINE_CLASS(RandomSpot, kGameImageName, kGameNamespace)
{
    OSK_FIELD(radius);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetRandomPoint);
}
} // namespace Game
