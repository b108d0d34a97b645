#include "PlatformDependent/iPhonePlayer/PlayerLoopSystems.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/PlayerHooks.h"
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameCode/SendMessageQueue.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
void CallHook(void (*hook)())
{
    if (hook != nullptr)
        hook();
}

// What background work handed back to the main thread, then the layers above it.
void ExecuteMainThreadJobs()
{
    if (BackgroundJobQueue* background = GetBackgroundJobQueue())
        background->ExecuteMainThreadJobs();
    CallHook(GetPlayerHooks().mainThreadJobs);
}

// Messages queued for named game objects, from any thread.
void ProcessWebSendMessages()
{
    SendMessage(GetSendMessageQueue());
}

void ProcessMouseInWindow()
{
    if (IsBatchmode())
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    InputManager* input = GetInputManagerPtr();
    if (screen == nullptr || input == nullptr)
        return;
    const Vector2f& mouse = input->GetMousePosition();
    const bool inside = mouse.x >= 0.0f && mouse.y >= 0.0f && mouse.x < static_cast<float>(screen->GetWidth()) &&
                        mouse.y < static_cast<float>(screen->GetHeight());
    screen->SetCursorShown(inside);
}

void ScriptRunDelayedTasks()
{
    InvokeExecuteSynchronizationContextTasks();
}

// The player's part of PlayerSendFrameStarted, ahead of the scripts' before-render callbacks.
void FrameStartedHooks()
{
    const PlayerHooks& hooks = GetPlayerHooks();
    CallHook(hooks.frameStarted);
    CallHook(hooks.frameStarted2);
    CallHook(hooks.frameStarted3);
}

void PlayerUpdateCanvases()
{
    const PlayerHooks& hooks = GetPlayerHooks();
    CallHook(hooks.canvasUpdate);
    CallHook(hooks.canvasUpdateEnd);
}

void PlayerEmitCanvasGeometry()
{
    const PlayerHooks& hooks = GetPlayerHooks();
    CallHook(hooks.canvasGeometry);
    CallHook(hooks.canvasGeometryEnd);
}

// The player's frame has these steps, which have nothing to do on this platform.
void NothingToDo() {}

void PlayerCleanupCachedData()
{
    // Temporary render textures and buffers unused for 15 frames are let go.
    ReleaseUnusedRenderBuffers(15);
    CallHook(GetPlayerHooks().cachedDataCleanup);
}

void PlayerSendFramePostPresent()
{
    if (GetPlayerFrameFlags().renderingEnabled)
        CallHook(GetPlayerHooks().framePostPresent);
}

void MemoryFrameMaintenance()
{
    GetMemoryManager().FrameMaintenance(false);
}
} // namespace

void PlayerRegisterLoopSystems()
{
    SetPlayerLoopSystemFunction("EarlyUpdate/GpuTimestamp", &NothingToDo);
    SetPlayerLoopSystemFunction("EarlyUpdate/ClearLines", &NothingToDo);
    SetPlayerLoopSystemFunction("FixedUpdate/ClearLines", &NothingToDo);
    SetPlayerLoopSystemFunction("EarlyUpdate/ExecuteMainThreadJobs", &ExecuteMainThreadJobs);
    SetPlayerLoopSystemFunction("EarlyUpdate/ProcessMouseInWindow", &ProcessMouseInWindow);
    SetPlayerLoopSystemFunction("EarlyUpdate/PlayerCleanupCachedData", &PlayerCleanupCachedData);
    // The pause and resume the shell recorded since the last frame reach the game objects early
    // in the frame.
    SetPlayerLoopSystemFunction("EarlyUpdate/DeliverIosPlatformEvents", &DeliverPlatformEvents);
    SetPlayerLoopSystemFunction("Update/ScriptRunDelayedTasks", &ScriptRunDelayedTasks);
    SetPlayerFrameStartedHook(&FrameStartedHooks);
    SetPlayerLoopSystemFunction("PostLateUpdate/PlayerUpdateCanvases", &PlayerUpdateCanvases);
    SetPlayerLoopSystemFunction("PostLateUpdate/ProcessWebSendMessages", &ProcessWebSendMessages);
    SetPlayerLoopSystemFunction("PostLateUpdate/PlayerEmitCanvasGeometry", &PlayerEmitCanvasGeometry);
    SetPlayerLoopSystemFunction("PostLateUpdate/PlayerSendFramePostPresent", &PlayerSendFramePostPresent);
    SetPlayerLoopSystemFunction("PostLateUpdate/UpdateResolution", &UpdateScreenResolution);
    SetPlayerLoopSystemFunction("PostLateUpdate/MemoryFrameMaintenance", &MemoryFrameMaintenance);
}
