/*
 * Turns a turret over a computed time and then keeps it on a world heading. AimAt records the
 * start, the goal and the duration; Tick moves along that path each frame through TurnTowardAim,
 * and StopAiming ends it. The aiming flag decides whether the rotation is written at all.
 */
#include "Game/Units/Weapons/HoldingTurret.h"
#include <algorithm>
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
using TevraEngine::Quaternion;
using TevraEngine::Vector3;

void HoldingTurret::Ctor()
{
    TurretAimer::Ctor();
    turnSpeed = 360.0f;
    tolerance = 5.0f;
    aimFrom = Quaternion::get_identity();
    aimRotation = Quaternion::get_identity();
}

// An aim given before Start is dropped here.
void HoldingTurret::Start()
{
    StopAiming();
}

bool HoldingTurret::IsAimed()
{
    // The comparison is strict, so a tolerance of 0 would never count as aimed.
    return Quaternion::Angle(aimRotation, GetRotation()) < tolerance;
}

void HoldingTurret::AimAt(Vector3 direction)
{
    // Dropping the height keeps the turret level, however far above or below the target is.
    aimRotation = Quaternion::LookRotation({direction.x, 0.0f, direction.z}, Vector3::get_up());
    // Starting from the present rotation lets a new aim take over in the middle of a turn without
    // a jump. It has to be stored before turnTime, which is worked out from it: 90 degrees at 360
    // degrees per second take 0.25 s.
    aimFrom = GetRotation();
    elapsed = 0.0f;
    // A turn speed of 0 or less would divide by nothing: such a turret snaps to the aim.
    turnTime = turnSpeed > 0.0f ? Quaternion::Angle(aimRotation, aimFrom) / turnSpeed : 0.0f;
    aiming = true;
}

void HoldingTurret::StopAiming()
{
    aimRotation = Quaternion::get_identity();
    aiming = false;
}

bool HoldingTurret::TurnTowardAim(float dt)
{
    if (!aiming)
        return false;
    elapsed += dt;
    const float t = turnTime > 0.0f ? elapsed / turnTime : 1.0f;
    // Once the turn is over t stays at 1, and writing the aim again each frame is what holds the
    // world heading while the parent turns.
    SetRotation(Quaternion::Lerp(aimFrom, aimRotation, std::clamp(t, 0.0f, 1.0f)));
    return true;
}

void HoldingTurret::Update()
{
    // The virtual call lets a derived turret's own Tick run.
    osk::CallVirtual<&HoldingTurret::Tick>(this);
}

void HoldingTurret::Tick()
{
    const float dt = TevraEngine::Time::get_deltaTime();
    // With no time passing, even a turret that snaps waits for the next running frame.
    if (dt == 0.0f)
        return;
    // Not aiming: the turret keeps its local rotation and turns with its parent.
    TurnTowardAim(dt);
}

OSK_DEFINE_CLASS(HoldingTurret, kGameImageName, kGameNamespace)
{
    OSK_FIELD(turnSpeed);
    OSK_FIELD(tolerance);
    OSK_FIELD(turnTime, osk::kNotSerialized);
    OSK_FIELD(elapsed, osk::kNotSerialized);
    OSK_FIELD(aimFrom, osk::kNotSerialized);
    OSK_FIELD(aimRotation, osk::kNotSerialized);
    OSK_FIELD(aiming, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(IsAimed, osk::kVirtual);
    OSK_METHOD(AimAt, "direction", osk::kVirtual);
    OSK_METHOD(StopAiming, osk::kVirtual);
    OSK_METHOD(Tick, osk::kVirtual);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
