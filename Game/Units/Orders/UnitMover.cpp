/*
 * Gives every movement operation a harmless default, so that a unit whose mover overrides nothing
 * stands still and reports no path. The one working part is the state: SetState stores it and
 * raises StateChanged, while SetStateField writes the same field silently.
 */
#include "Game/Units/Orders/UnitMover.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
using TevraEngine::Vector3;

void UnitMover::Ctor()
{
    BehaviourBase::Ctor();
}

Vector3 UnitMover::GetVelocity()
{
    return Vector3::get_zero();
}

float UnitMover::GetSpeed()
{
    return 0.0f;
}

float UnitMover::GetRemainingDistance()
{
    return 0.0f;
}

void UnitMover::SetSpeed(float) {}

float UnitMover::GetStoppingDistance()
{
    return 0.0f;
}

Vector3 UnitMover::GetDestination()
{
    // Answering with the unit's own position gives a caller that measures the way left a distance
    // of zero.
    return GetPosition();
}

bool UnitMover::HasPath()
{
    return false;
}

void UnitMover::MoveTo(Vector3) {}

void UnitMover::Stop() {}

void UnitMover::Release() {}

void UnitMover::SetAreaMode(int32_t) {}

int32_t UnitMover::GetState()
{
    return state;
}

void UnitMover::SetStateField(int32_t value)
{
    // A later SetState with this value raises nothing: after SetStateField(1), SetState(1) returns
    // at its comparison.
    state = value;
}

void UnitMover::SetState(int32_t value)
{
    if (state == value)
        return;
    // Stored before the event is raised, so a listener that calls GetState sees the new value.
    state = value;
    StateChanged.Raise(value);
}

OSK_DEFINE_CLASS(UnitMover, kGameImageName, kGameNamespace)
{
    OSK_FIELD(StateChanged);
    OSK_FIELD(state, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetVelocity, osk::kVirtual);
    OSK_METHOD(GetSpeed, osk::kVirtual);
    OSK_METHOD(GetRemainingDistance, osk::kVirtual);
    OSK_METHOD(SetSpeed, "speed", osk::kVirtual);
    OSK_METHOD(GetStoppingDistance, osk::kVirtual);
    OSK_METHOD(GetDestination, osk::kVirtual);
    OSK_METHOD(HasPath, osk::kVirtual);
    OSK_METHOD(MoveTo, "goal", osk::kVirtual);
    OSK_METHOD(Stop, osk::kVirtual);
    OSK_METHOD(Release, osk::kVirtual);
    OSK_METHOD(SetAreaMode, "mode", osk::kVirtual);
    OSK_METHOD(GetState);
    OSK_METHOD(SetStateField, "value");
    OSK_METHOD(SetState, "value");
}
} // namespace Game
