/*
 * Ties XR to the engine's start and stop. A static callback node leads to RegisterXRModule, which
 * adds one function to each of three module phases; initialisation then sets up the frame events
 * and loads plug-ins, and cleanup tears the plug-ins down. s_Registered stays set once raised,
 * while s_Initialized is lowered by cleanup, so the module can be initialised again.
 */
#include "Modules/XR/XRModule.h"
#include "Modules/XR/Subsystems/Input/XRInputPluginInterface.h"
#include "Modules/XR/XRFrameEvents.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
bool s_Registered = false;
bool s_Initialized = false;

void XRSecondPhase() {}

void StartXRModule(void*)
{
    RegisterXRModule();
}
StaticCallbackNode s_StartNode(&StartXRModule, nullptr, kStaticCallbackOrderDefault);

// The device shim slot: nothing installs a VR device on this platform.
class IVRDeviceShim
{
public:
    virtual ~IVRDeviceShim() = default;
};
RuntimeStatic<IVRDeviceShim, true> s_DeviceShim(kMemVR, alignof(IVRDeviceShim), "XR", "IVRDeviceShim");

// The XR rendering path's markers (category 18 "VSync", 22 "VR").
ProfilerMarker s_WaitForGPU(18, "XR.WaitForGPU");
ProfilerMarker s_CheckForDevice(22, "XR.CheckForDevice");
ProfilerMarker s_UpdateInput(22, "XR.UpdateInput");
ProfilerMarker s_Blit(22, "XR.Blit");
ProfilerMarker s_SetRenderTarget(22, "XR.SetRenderTarget");
ProfilerMarker s_DeviceSDK(22, "XR.DeviceSDK");
ProfilerMarker s_MirrorToGameView(22, "XR.MirrorToGameView");
ProfilerMarker s_BlitDepth(22, "XR.BlitDepth");
} // namespace

void RegisterXRModule()
{
    if (s_Registered)
        return;
    s_Registered = true;
    ModuleRegistry& registry = GetModuleRegistry();
    registry.GetInitializePhase().Register(&XRModuleInitialize);
    registry.GetSecondPhase().Register(&XRSecondPhase);
    registry.GetCleanupPhase().Register(&XRModuleCleanup);
    RegisterXRInputPluginInterface();
}

void XRModuleInitialize()
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    XRFrameEvents::Get();
    // A hub created just above has done this already; the call is for one created earlier, whose
    // functions may have left the loop since.
    XRFrameEvents::InstallPlayerLoopHooks();
    // Comes last, so that the frame events are in place when a plug-in's load entry runs.
    XRSubsystemManager::Get().LoadPlugins();
}

void XRModuleCleanup()
{
    if (!s_Initialized)
        return;
    s_Initialized = false;
    // Avoids creating a manager only to tear it down.
    if (XRSubsystemManager* manager = XRSubsystemManager::GetIfCreated())
    {
        // Must come before Shutdown, which deletes the library records that the instances point
        // to.
        manager->DestroyInstances();
        manager->Shutdown();
    }
}

bool IsXRModuleInitialized()
{
    return s_Initialized;
}
