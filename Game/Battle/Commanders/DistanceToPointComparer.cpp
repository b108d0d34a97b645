/*
 * Holds a fixed point and orders two units by how far they are from it, reading their positions
 * afresh at each comparison.
 */
#include "Game/Battle/Commanders/DistanceToPointComparer.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Orders/UnitAI.h"

namespace Game
{
namespace te = TevraEngine;

void DistanceToPointComparer::Ctor(te::Vector3 value)
{
    point = value;
}

DistanceToPointComparer* DistanceToPointComparer::New(te::Vector3 value)
{
    auto* comparer = static_cast<DistanceToPointComparer*>(osk::AllocateObject(GetClass()));
    comparer->Ctor(value);
    return comparer;
}

int32_t DistanceToPointComparer::Compare(UnitAI* a, UnitAI* b)
{
    // Squared lengths give the same order as lengths and spare the square root: distances 3 and 4
    // compare as 9 and 16.
    const float da = te::Vector3::op_Subtraction(a->GetPosition(), point).get_sqrMagnitude();
    const float db = te::Vector3::op_Subtraction(b->GetPosition(), point).get_sqrMagnitude();
    return da < db ? -1 : (db < da ? 1 : 0);
}

OSK_DEFINE_CLASS(DistanceToPointComparer, kGameImageName, kGameNamespace)
{
    OSK_FIELD(point);
    OSK_METHOD_NAMED(".ctor", Ctor, "point");
    OSK_METHOD(Compare, "a", "b");
}
} // namespace Game
