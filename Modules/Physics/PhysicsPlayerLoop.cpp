/*
 * Binds three physics functions to named player loop slots and unbinds them through the same
 * table. The functions keep no state of their own: each checks that the world is playing, then
 * passes the time manager's clock or step length on to the simulation code.
 */
#include "Modules/Physics/PhysicsPlayerLoop.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsSimulation.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
struct PhysicsSystem
{
    const char* name;
    PlayerLoopNativeFunction function;
};

constexpr PhysicsSystem kSystems[] = {
    {"EarlyUpdate/PhysicsResetInterpolatedTransformPosition", &PhysicsResetInterpolatedTransformPosition},
    {"FixedUpdate/PhysicsFixedUpdate", &PhysicsFixedUpdate},
    {"PreUpdate/PhysicsUpdate", &PhysicsUpdate},
};
} // namespace

void PhysicsResetInterpolatedTransformPosition()
{
    const TimeManager* time = GetTimeManagerPtr();
    // Only a fixed step needs the simulated poses back; in other frames PhysicsUpdate simply
    // blends again.
    if (time == nullptr || !IsWorldPlayingThisFrame() || !time->IsFixedStepDue())
        return;
    ResetInterpolatedTransformPositions();
}

void PhysicsFixedUpdate()
{
    if (!IsWorldPlayingThisFrame())
    {
        // Outside play nothing is stepped, but moved transforms still reach the kit.
        SyncTransforms();
        return;
    }
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const TimeManager* time = GetTimeManagerPtr();
    // With automatic simulation off, stepping is left to direct SimulatePhysicsScene calls.
    if (manager == nullptr || time == nullptr || !manager->GetAutoSimulation())
        return;
    SimulatePhysicsScene(GetDefaultPhysicsSceneHandle(), time->GetFixedDeltaTime());
}

void PhysicsUpdate()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr || !IsWorldPlayingThisFrame())
        return;
    // For an interpolated body, a last step stamped 1.00 with length 0.02 and a current time of
    // 1.015 give a blend of 0.015 / 0.02 = 0.75.
    InterpolateBodies(time->GetCurTime());
}

void InstallPhysicsPlayerLoopSystems()
{
    for (const PhysicsSystem& system : kSystems)
        SetPlayerLoopSystemFunction(system.name, system.function);
}

void RemovePhysicsPlayerLoopSystems()
{
    for (const PhysicsSystem& system : kSystems)
    {
        // A negative slot is ruled out before the cast below, which would turn it into a huge
        // index.
        const int slot = FindPlayerLoopSystemSlot(system.name);
        // Only our own: a test or a host may have put something else there since.
        if (slot >= 0 && GetPlayerLoopSystemFunction(static_cast<size_t>(slot)) == system.function)
            SetPlayerLoopSystemFunction(system.name, nullptr);
    }
}
