/*
 * Connects the player loop, the frame hooks and the pause callbacks to the hub's lists. The static
 * Run functions are the entry points: each looks up the shared hub, does nothing when there is
 * none, and otherwise invokes its lists. Construction installs these functions; destruction takes
 * back the pause callback and the frame hooks.
 */
#include "Modules/XR/XRFrameEvents.h"
#include "PlatformDependent/iPhonePlayer/PlayerHooks.h"
#include "PlatformDependent/iPhonePlayer/PlayerState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxFrameSyncPoint.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<XRFrameEvents, true> s_FrameEvents(kMemVR, alignof(XRFrameEvents), "XR", "XRFrameEvents", -100);
} // namespace

XRFrameEvents::XRFrameEvents()
{
    // Touches no member of the hub, so it can run while the hub is still being constructed.
    InstallPlayerLoopHooks();
}

XRFrameEvents::~XRFrameEvents()
{
    GetPlayerPauseStateCallbacks().Unregister(&RunPauseChanged);
    PlayerHooks& hooks = GetPlayerHooks();
    // Each hook is cleared only while it still holds the hub's own function, so one that other
    // code has set since is kept.
    if (hooks.frameStarted == &RunFrameStarted)
        hooks.frameStarted = nullptr;
    if (hooks.frameComplete == &RunFrameComplete)
        hooks.frameComplete = nullptr;
    if (hooks.framePostPresent == &RunPostPresent)
        hooks.framePostPresent = nullptr;
}

XRFrameEvents& XRFrameEvents::Get()
{
    return *s_FrameEvents.Get();
}

XRFrameEvents* XRFrameEvents::GetIfCreated()
{
    return s_FrameEvents.GetIfCreated();
}

void XRFrameEvents::InstallPlayerLoopHooks()
{
    SetPlayerLoopSystemFunction("Initialization/XREarlyUpdate", &RunEarlyUpdate);
    SetPlayerLoopSystemFunction("EarlyUpdate/XRUpdate", &RunUpdate);
    SetPlayerLoopSystemFunction("FixedUpdate/XRFixedUpdate", &RunFixedUpdate);
    PlayerHooks& hooks = GetPlayerHooks();
    hooks.frameStarted = &RunFrameStarted;
    hooks.frameComplete = &RunFrameComplete;
    hooks.framePostPresent = &RunPostPresent;
    CallbackArray1<bool>& pause = GetPlayerPauseStateCallbacks();
    // Installation can run more than once. The hook assignments simply overwrite, but registering
    // adds an entry, hence the check.
    if (!pause.Contains(&RunPauseChanged))
        pause.Register(&RunPauseChanged);
}

void XRFrameEvents::RunEarlyUpdate()
{
    // GetIfCreated rather than Get, so that a tick of the loop does not create the hub.
    if (XRFrameEvents* hub = GetIfCreated())
    {
        hub->m_Lists[kEarlyUpdate].Invoke();
        hub->m_Lists[kEarlyUpdateLate].Invoke();
    }
}

void XRFrameEvents::RunUpdate()
{
    if (XRFrameEvents* hub = GetIfCreated())
        hub->m_Lists[kUpdate].Invoke();
}

void XRFrameEvents::RunFixedUpdate()
{
    if (XRFrameEvents* hub = GetIfCreated())
        hub->m_Lists[kFixedUpdate].Invoke();
}

void XRFrameEvents::RunFrameStarted()
{
    XRFrameEvents* hub = GetIfCreated();
    if (hub == nullptr)
        return;
    // The wait stalls this thread, so it is paid for only when a callback needs it.
    if (hub->m_Lists[kBeforeRenderGPUWait].GetCount() != 0)
    {
        // What runs on list 9 needs the GPU to have caught up with the frame before.
        SyncGfxDeviceAtFrameSyncPoint(kFrameSyncWaitForPresent);
        if (IsGfxDevice())
        {
            GfxDevice& device = GetGfxDevice();
            // The fence is waited for as soon as it is inserted, before the list runs.
            const uint32_t fence = device.InsertCPUFence();
            device.WaitOnCPUFence(fence);
        }
        hub->m_Lists[kBeforeRenderGPUWait].Invoke();
    }
    // Runs with or without the wait, and after the callbacks that asked for it.
    hub->m_Lists[kBeforeRender].Invoke();
}

void XRFrameEvents::RunFrameComplete()
{
    if (XRFrameEvents* hub = GetIfCreated())
        hub->m_Lists[kFrameComplete].Invoke();
}

void XRFrameEvents::RunPostPresent()
{
    if (XRFrameEvents* hub = GetIfCreated())
        hub->m_Lists[kPostPresent].Invoke();
}

void XRFrameEvents::RunPauseChanged(bool paused)
{
    // Callbacks that want the flag belong on GetPauseList(); entries put on m_Lists[kPauseChanged]
    // are not invoked here.
    if (XRFrameEvents* hub = GetIfCreated())
        hub->m_PauseList.Invoke(paused);
}
