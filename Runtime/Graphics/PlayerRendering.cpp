/*
 * Renders and presents the player's frames through functions hooked into the player loop.
 * FinishFrameRendering draws without presenting; PresentAfterDraw then closes the device frame and
 * presents at once if the device works that way or a flag asks for it. Otherwise the picture waits
 * for PresentBeforeUpdate in a later EarlyUpdate. The shared player frame flags connect these
 * steps: frameRendered is set by drawing and cleared by presenting, and renderingEnabled switches
 * most of the work off.
 */
#include "Runtime/Graphics/PlayerRendering.h"
#include "PlatformDependent/iPhonePlayer/PlayerHooks.h"
#include "PlatformDependent/iPhonePlayer/ScreenEntries.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "PlatformDependent/iPhonePlayer/ScreenShellHooks.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxFrameSyncPoint.h"
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/RenderTextures/CustomRenderTextureManager.h"
#include "Runtime/Graphics/Renderers/RendererUpdates.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderLoop.h"
#include "Runtime/Streaming/Textures/TextureStreamingManager.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// Without player settings the answer is false, and the frame is then drawn with sRGB writes off.
bool LinearColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->GetDesiredColorSpace() == 1;
}

void DrawDisplay(GfxDevice& device, int displayIndex)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr)
        screen->OnDisplayFrame(displayIndex);
    // Before the engine's classes start (and after they stop) there is no manager and no camera.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RenderCameras(displayIndex, nullptr, nullptr);
    const PlayerHooks& hooks = GetPlayerHooks();
    if (hooks.perDisplayRender != nullptr)
        hooks.perDisplayRender(displayIndex);
    if (hooks.splashArea != nullptr)
        hooks.splashArea(displayIndex);
    // The splash is drawn as authored, whatever the colour space.
    const bool sRGBWrite = device.GetSRGBWrite();
    // PlayerRenderOnlyFrame sets the sRGB state once for all displays, so it is put back after the
    // splash; otherwise the next display would start with it off.
    device.SetSRGBWrite(false);
    DrawSplashScreen();
    device.SetSRGBWrite(sRGBWrite);
}

void PresentBeforeUpdate()
{
    if (IsBatchmode() || !IsGfxDevice())
        return;
    // Covers devices that do not present at the end of the frame. frameRendered makes sure there
    // is a picture that has not been shown yet; without it, a loop that drew nothing would present
    // again.
    if (!GetGfxDevice().PresentsAtFrameEnd() && GetPlayerFrameFlags().frameRendered)
        PlayerPresent();
}

void ResetFrameStatsAfterPresent()
{
    // Counterpart of ProfilerEndFrame: the device's answer to PresentsAtFrameEnd picks one of the
    // two, so the statistics are not reset twice in one loop.
    if (IsGfxDevice() && !GetGfxDevice().PresentsAtFrameEnd())
        GetGfxDevice().ResetFrameStats();
}

void FinishFrameRendering()
{
    // Passes false because presenting is left to PresentAfterDraw or PresentBeforeUpdate. The sync
    // below runs even when nothing was drawn.
    if (GetPlayerFrameFlags().renderingEnabled && !IsBatchmode())
        PlayerRenderOnlyFrame(false);
    // The frame's rendering is done: a device that syncs at the end of the frame does so now.
    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncEndOfFrame);
}

void PlayerSendFrameComplete()
{
    if (!GetPlayerFrameFlags().renderingEnabled)
        return;
    // End-of-frame delayed calls run before the player's own frameComplete hook. Both are skipped
    // while rendering is disabled.
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->Update(DelayedCallManager::kEndOfFrame);
    if (void (*hook)() = GetPlayerHooks().frameComplete)
        hook();
}

void PresentAfterDraw()
{
    PlayerFrameFlags& flags = GetPlayerFrameFlags();
    // Returning here leaves presentRightAfterDraw set, so the request holds until a pass that gets
    // through.
    if (!flags.renderingEnabled || IsBatchmode() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const bool presentsAtFrameEnd = device.PresentsAtFrameEnd();
    // The frame is closed even when presenting is left for later, so the next
    // PlayerRenderOnlyFrame can begin a new one.
    if (device.IsInsideFrame())
        device.EndFrame();
    if (presentsAtFrameEnd || flags.presentRightAfterDraw)
        PlayerPresent();
    // The request counts for one pass and has to be made again for the next.
    flags.presentRightAfterDraw = false;
}

void ProfilerEndFrame()
{
    if (IsGfxDevice() && GetGfxDevice().PresentsAtFrameEnd())
        GetGfxDevice().ResetFrameStats();
}

void AsyncUploadTimeSlicedUpdate()
{
    ApplyAsyncUploadQualitySettings();
}

void UpdateAsyncReadbackManager()
{
    if (AsyncGPUReadbackManager* readback = GetAsyncGPUReadbackManagerPtr())
        readback->Update();
}

void UpdateTextureStreamingManager()
{
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->Update();
}

void RendererNotifyInvisible()
{
    if (GetPlayerFrameFlags().renderingEnabled)
        NotifyRenderersInvisible();
}

void UpdateCustomRenderTextures()
{
    // An invalid device is just skipped here; trying to recover it is left to
    // PlayerRenderOnlyFrame.
    if (GetPlayerFrameFlags().renderingEnabled && IsGfxDevice() && GetGfxDevice().IsValidState())
        GetCustomRenderTextureManager().Update(false);
}

void BatchModeUpdate()
{
    RenderManager* manager = GetRenderManagerPtr();
    // FinishFrameRendering draws nothing in batch mode, so the cameras get their update from here
    // instead.
    if (manager != nullptr && GetPlayerFrameFlags().renderingEnabled && IsBatchmode())
        manager->UpdateBatchMode();
}
} // namespace

void PlayerRenderOnlyFrame(bool present)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // HandleInvalidState gets a chance to recover the device, and the frame goes on if it returns
    // true. Otherwise frameRendered is not set, so this call leaves no new picture to present.
    if (!device.IsValidState() && !device.HandleInvalidState())
    {
        TEVRA_LOG("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
        return;
    }
    device.SetSRGBWrite(LinearColorSpace());
    // A frame that is already open is continued, not begun a second time.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    // Off-screen cameras first: their target textures are ready when on-screen cameras sample them.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RenderOffscreenCameras();
    // Of the shell's displays, only those the engine draws (the main one).
    const unsigned displayCount = ShellHookDisplayCount();
    for (unsigned display = 0; display < displayCount; ++display)
    {
        if (TevraIsDisplayActive(static_cast<int>(display)))
            DrawDisplay(device, static_cast<int>(display));
    }
    // Tells PresentBeforeUpdate that a picture is waiting. It has to be set before the present
    // below, which clears it again.
    GetPlayerFrameFlags().frameRendered = true;
    // What script pipelines queued for their cameras this frame is done with.
    if (UsesScriptableRenderPipeline())
        ResetScriptablePipelineFrameData();
    // For callers outside the usual loop order, which want the picture shown before the call
    // returns. The device frame must end before it is presented.
    if (present)
    {
        device.EndFrame();
        PlayerPresent();
    }
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->OnDisplayFrame(0);
}

// The bracket hook is called with 1 before and 0 after, even without a device, so its two calls
// stay paired.
void PlayerPresent()
{
    const PlayerHooks& hooks = GetPlayerHooks();
    if (hooks.presentBracket != nullptr)
        hooks.presentBracket(1);
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetInsideFrame(false);
        device.PresentFrameWithParam(-1);
        // The picture is out; left set, this flag would make PresentBeforeUpdate present the same
        // frame again.
        GetPlayerFrameFlags().frameRendered = false;
    }
    if (hooks.presentBracket != nullptr)
        hooks.presentBracket(0);
}

// Binds each function to a system of the player loop by its path, phase first. UpdateAllRenderers,
// ClearImmediateRenderers and HandleShaderErrors are bound directly and check none of the frame
// flags here.
void InstallPlayerRenderingSystems()
{
    SetPlayerLoopSystemFunction("EarlyUpdate/PresentBeforeUpdate", &PresentBeforeUpdate);
    SetPlayerLoopSystemFunction("EarlyUpdate/ResetFrameStatsAfterPresent", &ResetFrameStatsAfterPresent);
    SetPlayerLoopSystemFunction("PostLateUpdate/FinishFrameRendering", &FinishFrameRendering);
    SetPlayerLoopSystemFunction("PostLateUpdate/PlayerSendFrameComplete", &PlayerSendFrameComplete);
    SetPlayerLoopSystemFunction("PostLateUpdate/PresentAfterDraw", &PresentAfterDraw);
    SetPlayerLoopSystemFunction("PostLateUpdate/ProfilerEndFrame", &ProfilerEndFrame);
    SetPlayerLoopSystemFunction("Initialization/AsyncUploadTimeSlicedUpdate", &AsyncUploadTimeSlicedUpdate);
    SetPlayerLoopSystemFunction("EarlyUpdate/UpdateTextureStreamingManager", &UpdateTextureStreamingManager);
    SetPlayerLoopSystemFunction("EarlyUpdate/UpdateAsyncReadbackManager", &UpdateAsyncReadbackManager);
    SetPlayerLoopSystemFunction("EarlyUpdate/RendererNotifyInvisible", &RendererNotifyInvisible);
    SetPlayerLoopSystemFunction("PostLateUpdate/UpdateCustomRenderTextures", &UpdateCustomRenderTextures);
    SetPlayerLoopSystemFunction("PostLateUpdate/UpdateAllRenderers", &UpdateAllRenderers);
    SetPlayerLoopSystemFunction("PostLateUpdate/BatchModeUpdate", &BatchModeUpdate);
    SetPlayerLoopSystemFunction("PostLateUpdate/ClearImmediateRenderers", &ClearImmediateRenderers);
    SetPlayerLoopSystemFunction("PostLateUpdate/ShaderHandleErrors", &HandleShaderErrors);
}
