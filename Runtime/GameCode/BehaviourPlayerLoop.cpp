/*
 * Connects the player loop to the behaviour managers and the delayed-call manager through small
 * parameterless functions, each registered under a phase and name path. Behaviour passes first
 * check that the managers exist, and delayed passes go through RunDelayedCalls, which checks for
 * its own manager, so a frame can run with either absent. The mode mask tells the delayed-call
 * manager which pass is being made.
 */
#include "Runtime/GameCode/BehaviourPlayerLoop.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
// Programs without the delayed-call manager (tools, some tests) run the frame without its passes.
void RunDelayedCalls(int32_t modeMask)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->Update(modeMask);
}

void ScriptRunDelayedStartupFrame()
{
    RunDelayedCalls(DelayedCallManager::kRunStartupFrame);
}

void ScriptRunBehaviourFixedUpdate()
{
    if (IsWorldPlayingThisFrame() && AreBehaviourManagersCreated())
        GetFixedBehaviourManager().Update();
}

void ScriptRunDelayedFixedFrameRate()
{
    if (IsWorldPlayingThisFrame())
        RunDelayedCalls(DelayedCallManager::kRunFixedFrameRate);
}

void (*s_AfterUpdate)() = nullptr;
void (*s_AfterLateUpdate)() = nullptr;

void ScriptRunBehaviourUpdate()
{
    if (AreBehaviourManagersCreated())
        GetBehaviourManager().Update();
    // Outside the manager check, so the hook runs even when no behaviour managers exist.
    if (s_AfterUpdate != nullptr)
        s_AfterUpdate();
}

void ScriptRunDelayedDynamicFrameRate()
{
    RunDelayedCalls(DelayedCallManager::kRunDynamicFrameRate);
}

// The frame is complete: calls waiting for the end of this frame run (coroutines that yielded
// WaitForEndOfFrame).
void PlayerSendFrameComplete()
{
    RunDelayedCalls(DelayedCallManager::kEndOfFrame);
}

void ScriptRunBehaviourLateUpdate()
{
    if (AreBehaviourManagersCreated())
        GetLateBehaviourManager().Update();
    if (s_AfterLateUpdate != nullptr)
        s_AfterLateUpdate();
}
} // namespace

void SetBehaviourUpdateHooks(void (*afterUpdate)(), void (*afterLateUpdate)())
{
    // Both hooks are replaced on every call, so a caller changing one must pass the other again or
    // it is lost.
    s_AfterUpdate = afterUpdate;
    s_AfterLateUpdate = afterLateUpdate;
}

void InstallBehaviourPlayerLoopSystems()
{
    SetPlayerLoopSystemFunction("EarlyUpdate/ScriptRunDelayedStartupFrame", &ScriptRunDelayedStartupFrame);
    SetPlayerLoopSystemFunction("FixedUpdate/ScriptRunBehaviourFixedUpdate", &ScriptRunBehaviourFixedUpdate);
    SetPlayerLoopSystemFunction("FixedUpdate/ScriptRunDelayedFixedFrameRate", &ScriptRunDelayedFixedFrameRate);
    SetPlayerLoopSystemFunction("Update/ScriptRunBehaviourUpdate", &ScriptRunBehaviourUpdate);
    SetPlayerLoopSystemFunction("Update/ScriptRunDelayedDynamicFrameRate", &ScriptRunDelayedDynamicFrameRate);
    SetPlayerLoopSystemFunction("PreLateUpdate/ScriptRunBehaviourLateUpdate", &ScriptRunBehaviourLateUpdate);
    // The same function also serves the Update phase, so a frame that runs both phases makes two
    // dynamic-rate passes.
    SetPlayerLoopSystemFunction("PostLateUpdate/ScriptRunDelayedDynamicFrameRate", &ScriptRunDelayedDynamicFrameRate);
    SetPlayerLoopSystemFunction("PostLateUpdate/PlayerSendFrameComplete", &PlayerSendFrameComplete);
}
