/*
 * Moves a unit forward every frame while its state is kMoving, turning it gradually toward a
 * stored direction. MoveTo sets direction and state, and Tick reads both. Nothing here tests for
 * arrival, so the flight goes on until Stop.
 */
#include "Game/Units/Orders/SteeringMover.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
using TevraEngine::Quaternion;
using TevraEngine::Vector3;

void SteeringMover::Ctor()
{
    UnitMover::Ctor();
}

void SteeringMover::MoveTo(Vector3 goal)
{
    direction = goal;
    SetState(kMoving);
}

void SteeringMover::Stop()
{
    SetState(kIdle);
}

void SteeringMover::Release()
{
    TevraEngine::Object::Destroy(this);
}

void SteeringMover::Update()
{
    Tick();
}

void SteeringMover::Tick()
{
    if (state != kMoving)
        return;
    const float dt = TevraEngine::Time::get_deltaTime();
    const Vector3 forward = GetForward();
    // Covers a share of the remaining turn: with a turnRate of 2 and a frame of 0.02 seconds, 4
    // percent of it.
    const Vector3 heading = Vector3::Slerp(forward, direction, dt * turnRate);
    Rotate(Quaternion::FromToRotation(forward, heading).get_eulerAngles(), 0);
    // Read again after the rotation, so the step follows the new heading.
    const Vector3 ahead = GetForward();
    const float step = speed * dt;
    const Vector3 position = GetPosition();
    SetPosition({position.x + ahead.x * step, position.y + ahead.y * step, position.z + ahead.z * step});
}

OSK_DEFINE_CLASS(SteeringMover, kGameImageName, kGameNamespace)
{
    OSK_FIELD(speed);
    OSK_FIELD(turnRate);
    OSK_FIELD(direction);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(MoveTo, "goal", osk::kVirtual);
    OSK_METHOD(Stop, osk::kVirtual);
    OSK_METHOD(Release, osk::kVirtual);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Update);
}
} // namespace Game
