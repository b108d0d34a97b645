#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include <algorithm>
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Camera/Skybox/SkyboxRendering.h"
#include "Runtime/GameCode/BehaviourPlayerLoop.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxFrameSyncPoint.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTextureMap.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GfxThreadingModeChoice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Bootstrap/BootConfigParameter.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/GfxDevice/InstancingSupport.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramManager.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include "Runtime/Shaders/ShaderImpl/GrabPassesEngineServices.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Switches of graphics jobs, which no device here runs: known to the boot options so that a
// configuration naming them is not taken for a mistake.
BootConfigParameter<bool> s_EnableGfxJobs("gfx-enable-gfx-jobs", false);
BootConfigParameter<bool> s_EnableNativeGfxJobs("gfx-enable-native-gfx-jobs", false);
BootConfigParameter<const char*> s_ForceGfxJobs("force-gfx-jobs", nullptr);
// Markers of graphics-job waits, named for profiles taken with back ends that open them.
ProfilerMarker s_WaitForRenderJobsMarker(kProfilerCategoryLoading, "WaitForRenderJobs");
ProfilerMarker s_EndGraphicsJobsMarker(kProfilerCategoryLoading, "EndGraphicsJobs");
ProfilerMarker s_EndDynamicVBOFrameMarker(kProfilerCategoryLoading, "EndDynamicVBOFrame");
ProfilerMarker s_WaitForAsyncUploadMarker(kProfilerCategoryLoading, "Texture.WaitForAsyncUpload");

GfxDevice* s_RealGfxDevice = nullptr;
int s_GfxThreadingMode = kGfxThreadingModeDirect;
// The thread that runs static initialisation owns the device until creation says otherwise.
// Written by the render thread as it takes the device over, read by any thread.
uint64_t s_GfxThread = GetCurrentGfxThreadID();

void SyncAfterScriptUpdate()
{
    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncAfterScriptUpdate);
}

void SyncAfterScriptLateUpdate()
{
    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncAfterScriptLateUpdate);
}

void DeleteDevice(GfxDevice* device)
{
    TEVRA_DELETE(device, device->GetMemoryLabel());
}
} // namespace

uint64_t GetCurrentGfxThreadID()
{
    return static_cast<uint64_t>(Thread::CurrentThreadID());
}

GfxDevice& GetRealGfxDevice()
{
    return *s_RealGfxDevice;
}

GfxDevice& GetUncheckedRealGfxDevice()
{
    return *s_RealGfxDevice;
}

bool IsRealGfxDevice()
{
    return s_RealGfxDevice != nullptr;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealGfxDevice = device;
}

int GetGfxThreadingMode()
{
    return s_GfxThreadingMode;
}

void SetGfxThreadingMode(int mode)
{
    s_GfxThreadingMode = mode;
}

void SetGfxThread(uint64_t threadID)
{
    __atomic_store_n(&s_GfxThread, threadID, __ATOMIC_RELEASE);
    if (s_RealGfxDevice != nullptr)
        s_RealGfxDevice->OnGfxThreadChanged(threadID);
}

bool IsGfxThread()
{
    return __atomic_load_n(&s_GfxThread, __ATOMIC_ACQUIRE) == GetCurrentGfxThreadID();
}

GfxDevice* CreateRealGfxDevice(int renderer)
{
    SetGfxThread(GetCurrentGfxThreadID());
    // Headless runs and tests draw through the null device, the GL renderers through the OpenGL
    // ES device on the platform's EGL, Metal through the recording Metal layer.
    if (renderer == kGfxRendererMetal)
    {
        GfxDevice* device = CreateGfxDeviceMetal();
        if (device != nullptr)
            UpdateInstancingSupport(GetGraphicsCaps(), device->GetRenderer());
        return device;
    }
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore)
    {
        GfxDevice* device = GfxDeviceGLES::Create(renderer);
        if (device != nullptr)
            UpdateInstancingSupport(GetGraphicsCaps(), device->GetRenderer());
        return device;
    }
    if (renderer == kGfxRendererNull)
    {
        FillNullGfxDeviceCaps(GetGraphicsCaps());
        UpdateInstancingSupport(GetGraphicsCaps(), renderer);
        return TEVRA_NEW(NullGfxDevice, kMemGfxDevice)();
    }
    TEVRA_LOG_ERROR("No graphics device for renderer %d (%s)", renderer, GetGfxDeviceTypeName(renderer));
    return nullptr;
}

GfxDevice* CreateGfxDeviceWithMode(int renderer, int)
{
    const int previousMode = GetGfxThreadingMode();
    SetGfxThreadingMode(AdjustGfxThreadingMode(previousMode, renderer));
    GfxDevice* device = CreateClientGfxDevice(renderer);
    if (device == nullptr)
        SetGfxThreadingMode(previousMode);
    return device;
}

int GetRendererForRenderingAPI(int renderingAPI)
{
    switch (renderingAPI)
    {
        case 2: return kGfxRendererOpenGLES20;
        case 3: return kGfxRendererOpenGLES3x;
        case 4: return kGfxRendererMetal;
        default: return kGfxRendererNull;
    }
}

GfxDevice* InitializeGfxDevice(int renderingAPI)
{
    FAIL_IF_V(IsGfxDevice(), nullptr, "A graphics device is already installed (renderer %d)",
              GetGfxDevice().GetRenderer());
    // Code that must run before any device exists (an XR plug-in's pre-initialisation).
    GlobalCallbacks::Get().beforeGfxDeviceCreated.Invoke();
    const int previousMode = GetGfxThreadingMode();
    SetGfxThreadingMode(ChooseGfxThreadingMode());
    InitTextureIdMap();
    SetRenderingInterfaceGLES(renderingAPI);
    GfxDevice* device = CreateGfxDeviceWithMode(GetRendererForRenderingAPI(renderingAPI), 0);
    if (device == nullptr)
    {
        SetGfxThreadingMode(previousMode);
        SetRealGfxDevice(nullptr);
        return nullptr;
    }
    InstallGfxDevice(*device);
    GetGraphicsCaps().UpdateDeferredSupport();
    if (GetGraphicsCaps().usesGpuFences)
        GPUFenceManager::Initialize();
    SetBehaviourUpdateHooks(&SyncAfterScriptUpdate, &SyncAfterScriptLateUpdate);
    return device;
}

void InstallGfxDevice(GfxDevice& device)
{
    InitFrameSyncPoint(device);
    SetGfxDevice(&device);
    RenderTextureMap::Initialize();
    SetShaderVariantWarmUpDraw(&WarmUpCollectionOnMainDevice);
    // Grab passes copy from this device's targets into the pool's textures; nothing grabbed
    // before it is known any more.
    ForgetGrabTextures();
    SetGrabPassServices(&GetEngineGrabPassServices());
    ResolvePredefinedMeshVertexFormats();
    if (GetGfxThreadingMode() == kGfxThreadingModeDirect)
    {
        SetRealGfxDevice(&device);
        SetGfxThread(GetCurrentGfxThreadID());
    }
}

namespace
{
dynamic_array<GfxDeviceCleanupCallback>& CleanupCallbacks()
{
    static dynamic_array<GfxDeviceCleanupCallback> s_Callbacks(kMemGfxDevice);
    return s_Callbacks;
}
} // namespace

void AddGfxDeviceCleanupCallback(GfxDeviceCleanupCallback callback)
{
    dynamic_array<GfxDeviceCleanupCallback>& callbacks = CleanupCallbacks();
    if (callback != nullptr && std::find(callbacks.begin(), callbacks.end(), callback) == callbacks.end())
        callbacks.push_back(callback);
}

void RemoveGfxDeviceCleanupCallback(GfxDeviceCleanupCallback callback)
{
    dynamic_array<GfxDeviceCleanupCallback>& callbacks = CleanupCallbacks();
    auto found = std::find(callbacks.begin(), callbacks.end(), callback);
    if (found != callbacks.end())
        callbacks.erase(found);
}

void DestroyGfxDevice()
{
    if (!IsGfxDevice())
        return;
    // A frame left without its frame sync point ends its geometry jobs while the device can still
    // end them: their slots hold its buffers, which the next device's frame end would touch.
    GetGfxDevice().EndGeometryJobs(int(GetGeometryJobTasks().TakeReservedSlotCount()));
    // Each callback runs once; one that registers again is kept for the next device.
    {
        dynamic_array<GfxDeviceCleanupCallback> callbacks(kMemTempAlloc);
        callbacks.swap(CleanupCallbacks());
        for (GfxDeviceCleanupCallback callback : callbacks)
            callback();
    }
    SetBehaviourUpdateHooks(nullptr, nullptr);
    ClearPredefinedMeshVertexFormats();
    ForgetGrabTextures();
    if (GetGrabPassServices() == &GetEngineGrabPassServices())
        SetGrabPassServices(nullptr);
    ReleaseSkyboxBuffers();
    GfxDevice* device = &GetGfxDevice();
    // Pooled buffers are the device's; they go while it can still delete them.
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->DeleteFreeGfxBuffers();
    SetGfxDevice(nullptr);
    if (s_RealGfxDevice == device)
        s_RealGfxDevice = nullptr;
    DeleteDevice(device);
    GetGraphicsCaps().ClearDeviceStrings();
    ReleaseTextureIdMap();
    GPUFenceManager::Cleanup();
    RenderTextureMap::Cleanup();
}

void DestroyRealGfxDevice()
{
    if (s_RealGfxDevice == nullptr)
        return;
    GfxDevice* device = s_RealGfxDevice;
    s_RealGfxDevice = nullptr;
    DeleteDevice(device);
}
