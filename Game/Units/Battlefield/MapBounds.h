#pragma once
// Game.MapBounds: the square playable area of the map, `size` across in its own x and z. Points
// are clamped into it (y kept); at start it gives the minimap its size plus a margin.
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct MapBounds : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    float size;

    void Ctor();
    void Start();
    TevraEngine::Vector3 Clamp(TevraEngine::Vector3 point);
    void OnDrawGizmos();
};
} // namespace Game
