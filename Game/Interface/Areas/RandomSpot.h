#pragma once
// Game.RandomSpot: random points on a horizontal disc round its object, denser towards the centre
// (for scattering things near a place).
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct RandomSpot : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    float radius;

    void Ctor();
    TevraEngine::Vector3 GetRandomPoint();
};
} // namespace Game
