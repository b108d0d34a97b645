/*
 * Keeps a unit at, or on its way to, a stored destination by comparing it each frame with where
 * the mover is heading. OnDisable and OnEnable share leftPlay, so that a unit coming back into
 * play takes its current position as the destination.
 */
#include "Game/Units/Orders/MoveOrder.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/Mech.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void MoveOrder::Ctor()
{
    UnitOrder::Ctor();
    arrivalRadius = 1.0f;
}

// Without leftPlay set, the destination is kept, so a point given before the first enabling
// survives.
void MoveOrder::OnEnable()
{
    // The point of a unit's earlier life must not call it back across the map.
    if (leftPlay && HasUnit())
        destination = unit->GetPosition();
    leftPlay = false;
}

void MoveOrder::OnDisable()
{
    leftPlay = true;
}

bool MoveOrder::Update(float dt)
{
    if (UnitOrder::Update(dt))
        return true;
    if (!HasUnit() || !te::Object::op_Implicit(unit->mover))
        return true;
    UnitMover* mover = unit->mover;
    const te::Vector3 heading = osk::CallVirtual<&UnitMover::GetDestination>(mover);
    // The mover's goal is tested, not the unit's position, so a unit under way is not ordered
    // again each frame. With a radius of 1, a goal 0.5 off is left alone and one 4 off is
    // replaced.
    if (NavUtility::IsFartherThan(destination, heading, arrivalRadius) || mover->GetState() == UnitMover::kIdle)
        unit->MoveTo(destination);
    return true;
}

OSK_DEFINE_CLASS(MoveOrder, kGameImageName, kGameNamespace)
{
    OSK_FIELD(arrivalRadius);
    OSK_FIELD(destination);
    OSK_FIELD(leftPlay, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(OnDisable);
    OSK_METHOD_NAMED("UpdateOrder", Update, "dt", osk::kVirtual);
}
} // namespace Game
