/*
 * Compares two battle groups by the squared distance from each group's target to the stored point,
 * which gives the same order as real distances without square roots. The point is shared by all
 * comparisons of one sort, so it must stay fixed until the sort ends.
 */
#include "Game/Battle/Commanders/GroupTargetDistanceComparer.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void GroupTargetDistanceComparer::Ctor(TevraEngine::Vector3 value)
{
    point = value;
}

GroupTargetDistanceComparer* GroupTargetDistanceComparer::New(TevraEngine::Vector3 value)
{
    auto* comparer = static_cast<GroupTargetDistanceComparer*>(osk::AllocateObject(GetClass()));
    comparer->Ctor(value);
    return comparer;
}

int32_t GroupTargetDistanceComparer::Compare(BattleGroup* a, BattleGroup* b)
{
    // With the point at the origin, targets at (3,0,4) and (6,0,0) compare 25 with 36, so a comes
    // first.
    const float da = TevraEngine::Vector3::op_Subtraction(a->target, point).get_sqrMagnitude();
    const float db = TevraEngine::Vector3::op_Subtraction(b->target, point).get_sqrMagnitude();
    if (da < db)
        return -1;
    return da > db ? 1 : 0;
}

OSK_DEFINE_CLASS(GroupTargetDistanceComparer, kGameImageName, kGameNamespace)
{
    OSK_FIELD(point);
    OSK_METHOD_NAMED(".ctor", Ctor, "point");
    OSK_METHOD(New, "point");
    OSK_METHOD(Compare, "a", "b");
}
} // namespace Game
