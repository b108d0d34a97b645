#pragma once
// Game.GroupTargetDistanceComparer: orders battle groups by how near their target lies to a point,
// nearer first. Commanders set the point before each sort.
#include <cstdint>
#include "Game/Battle/Commanders/BattleGroup.h"

namespace Game
{
struct GroupTargetDistanceComparer : osk::Object
{
    OSK_CLASS(osk::Object);

    TevraEngine::Vector3 point;

    void Ctor(TevraEngine::Vector3 value);
    static GroupTargetDistanceComparer* New(TevraEngine::Vector3 point);
    // -1 when a's target is nearer to the point (squared distances), 1 when farther, 0 when equal.
    int32_t Compare(BattleGroup* a, BattleGroup* b);
};
} // namespace Game
