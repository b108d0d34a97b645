#pragma once
// Game.HoldingTurret: turns its world rotation to the aim, horizontally, in the time its turn
// speed gives, then holds that world heading (also while the body turns under it) until aiming
// stops. Whether it aims is a flag of its own: an aim straight along world forward is the
// identity rotation and must still be turned to and held.
#include "Game/Units/Weapons/TurretAimer.h"
#include "ScriptApi/CoreModule/Quaternion.h"

namespace Game
{
struct HoldingTurret : TurretAimer
{
    OSK_CLASS(TurretAimer);

    float turnSpeed; // degrees per second
    float tolerance; // degrees within which the turret counts as aimed
    float turnTime;  // seconds the current turn takes
    float elapsed;   // seconds since the current turn began
    TevraEngine::Quaternion aimFrom;
    TevraEngine::Quaternion aimRotation;
    bool aiming;

    void Ctor();

    // Virtual overrides.
    bool IsAimed();
    void AimAt(TevraEngine::Vector3 direction);
    void StopAiming();

    // One frame's turn; nothing while paused (no delta time).
    void Tick();
    // The turn toward the aim, while aiming; true when it turned.
    bool TurnTowardAim(float dt);

    // Engine messages.
    void Start();
    void Update();
};
} // namespace Game
