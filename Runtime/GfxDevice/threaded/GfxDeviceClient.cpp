#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include <cstring>
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/PluginCustomTextureUpdate.h"
#include "Runtime/GfxDevice/threaded/ClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/GfxDevice/GfxFrameSyncPoint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Threads/PlatformTime.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
ProfilerMarker s_WaitForPresentMarker(kProfilerCategoryRender, "Gfx.WaitForPresentOnGfxThread");

bool IsThreadedMode(int mode)
{
    return mode == kGfxThreadingModeThreaded || mode == kGfxThreadingModeThreadedLegacyJobs ||
           mode == kGfxThreadingModeThreadedNativeJobs;
}
} // namespace

GfxDevice* CreateClientGfxDevice(int renderer)
{
    const int mode = GetGfxThreadingMode();
    if (mode == kGfxThreadingModeDirect || mode == kGfxThreadingModeDirectNativeJobs)
    {
        GfxDevice* real = CreateRealGfxDevice(renderer);
        if (real != nullptr)
        {
            SetRealGfxDevice(real);
            SetGfxThread(GetCurrentGfxThreadID());
        }
        return real;
    }
    const bool threaded = IsThreadedMode(mode);
    ConsolePrintf("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    if (threaded)
        return CreateThreadedGfxDeviceClient(renderer, GfxDeviceClient::kMainRingSize);
    GfxDevice* real = CreateRealGfxDevice(renderer);
    if (real == nullptr)
        return nullptr;
    SetRealGfxDevice(real);
    return CreateGfxDeviceClient(real, threaded);
}

GfxDeviceClient* CreateGfxDeviceClient(GfxDevice* real, bool threaded, size_t ringSize)
{
    GfxDeviceClient* client = TEVRA_NEW(GfxDeviceClient, kMemGfxDevice)(threaded, ringSize);
    client->SetRealDevice(real);
    if (threaded && !client->StartWorkerThread())
    {
        TEVRA_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    // While the client holds the device (the render thread parked), the real device hears that
    // a client was made for it; when the hand-back returns, the render thread owns it.
    client->AcquireThreadOwnership();
    if (GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(real))
        threadable->OnCreatedForClient(false);
    client->ReleaseThreadOwnership();
    return client;
}

GfxDeviceClient* CreateThreadedGfxDeviceClient(int renderer, size_t ringSize)
{
    GfxDeviceClient* client = TEVRA_NEW(GfxDeviceClient, kMemGfxDevice)(true, ringSize);
    GfxDevice* real = client->StartWorkerThreadCreatingDevice(renderer);
    if (real == nullptr)
    {
        TEVRA_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    SetRealGfxDevice(real);
    // The real device hears on this thread, inside the ownership bracket, that a client was
    // made for it; the render thread holds it again when the bracket ends.
    client->AcquireThreadOwnership();
    if (GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(real))
        threadable->OnCreatedForClient(false);
    client->ReleaseThreadOwnership();
    return client;
}

GfxDeviceClient::GfxDeviceClient(bool threaded, size_t ringSize)
    : GfxDevice(kGfxRendererNull, kMemGfxDevice),
      m_Writer(nullptr),
      m_Threaded(threaded),
      m_Serialize(threaded),
      m_WriterThread(GetCurrentGfxThreadID())
{
    m_IsThreadedClient = true;
    SetStopGraphicsThreadHook([](GfxDevice& client) { static_cast<GfxDeviceClient&>(client).StopWorkerThread(); });
    if (m_Threaded)
    {
        m_MainRing = TEVRA_NEW(ThreadedStreamBuffer, kMemGfxThread)(ThreadedStreamBuffer::kModeThreaded, ringSize,
                                                                    kMemGfxDevice);
    }
    m_Contexts[0].commandQueue = m_MainRing;
    // Recordings exist in every mode; their stream has no reader and grows as needed.
    m_Contexts[1].commandQueue =
        TEVRA_NEW(ThreadedStreamBuffer, kMemGfxThread)(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxDevice);
    SelectContext(0);
    // Made the way surface records are, allocated apart as they live as long as the client.
    for (int i = 0; i < 2; ++i)
    {
        m_BackBufferProxies[i] = NewClientSurfaceRecord(kMemNewDelete, i == 0);
        m_BackBufferProxies[i]->backBuffer = 1;
    }
    // GetDynamicVBO hands out the client's own, never a plain one.
    InstallDynamicVBO(TEVRA_NEW(ThreadedDynamicVBO, kMemGfxDevice)(*this));
    m_DeviceWorker = TEVRA_NEW(GfxDeviceWorker, kMemNewDelete)(m_MainRing);
    if (m_MainRing != nullptr)
    {
        m_DeviceWorker->ReportRingStalls(*m_MainRing);
        // Time asleep waiting for room in the ring is kept out of this thread's frame time.
        m_MainRing->SetWriterIdleHook(
            [](void* client, bool idle)
            {
                GfxDeviceClient* self = static_cast<GfxDeviceClient*>(client);
                if (idle)
                    self->m_StallStart = GetHighPrecisionTicks();
                else
                    self->m_StalledTicks += GetHighPrecisionTicks() - self->m_StallStart;
            },
            this);
    }
}

GfxDeviceClient::~GfxDeviceClient()
{
    // Buffers the client made for itself go while the render thread can still delete them; the
    // real device's own default buffers are its to delete.
    if (GetGraphicsCaps().HasFixedDefaultBuffers())
        m_DefaultVertexBuffers[0] = m_DefaultVertexBuffers[1] = nullptr;
    if (m_RealDevice != nullptr)
        ReleaseDeviceBuffers();
    // The dynamic buffer's job buffers are the client's: they go while the client is whole, not
    // from the base destructor.
    DestroyDynamicVBO();
    // The real device is destroyed on this thread: the render thread hands it back and quits
    // first, unless the engine's shutdown already stopped it.
    StopWorkerThread();
    // The worker destroys the real device.
    TEVRA_DELETE(m_DeviceWorker, kMemNewDelete);
    m_DeviceWorker = nullptr;
    m_RealDevice = nullptr;
    TEVRA_DELETE(m_MainRing, kMemGfxThread);
    TEVRA_DELETE(m_Contexts[1].commandQueue, kMemGfxThread);
    m_MainRing = m_CommandQueue = m_Contexts[0].commandQueue = m_Contexts[1].commandQueue = nullptr;
    for (ClientRenderSurface*& proxy : m_BackBufferProxies)
    {
        TEVRA_FREE(kMemNewDelete, proxy);
        proxy = nullptr;
    }
}

void GfxDeviceClient::SetRealDevice(GfxDevice* real)
{
    m_RealDevice = real;
    m_ThreadableRealDevice = dynamic_cast<GfxThreadableDevice*>(real);
    // A render thread that created the device holds it already (and reads the pointer).
    if (m_DeviceWorker->GetRealDevice() != real)
        m_DeviceWorker->SetRealDevice(real);
    PointProxiesAtBackBuffer(m_BackBufferProxies, real);
    ForgetBackBufferSize();
    if (real == nullptr)
    {
        m_Renderer = kGfxRendererNull;
        m_DeviceSetting = 1;
        m_DeviceIdentity = 0;
        return;
    }
    m_Renderer = real->GetRenderer();
    m_DeviceSetting = real->GetDeviceSetting();
    m_DeviceSetting2 = real->m_DeviceSetting2;
    m_DeviceIdentity = real->GetDeviceIdentity();
    m_Viewport = real->GetViewport();
    m_ScissorRect = real->GetScissorRect();
    m_SRGBWrite = real->GetSRGBWrite();
    m_Wireframe = real->GetWireframe();
    // Default vertex buffers that never grow are the real device's, made at its start-up.
    if (GetGraphicsCaps().HasFixedDefaultBuffers())
    {
        for (int kind = 0; kind < 2; ++kind)
            m_DefaultVertexBuffers[kind] = real->GetDefaultVertexBuffer(kind, 0);
    }
}

bool GfxDeviceClient::StartWorkerThread()
{
    FAIL_IF_V(!m_Threaded, false, "A graphics client without a render thread cannot start one");
    return m_DeviceWorker->StartThread();
}

GfxDevice* GfxDeviceClient::StartWorkerThreadCreatingDevice(int renderer)
{
    FAIL_IF_V(!m_Threaded, nullptr, "A graphics client without a render thread cannot start one");
    FAIL_IF_V(m_RealDevice != nullptr, nullptr, "The graphics client has its real device already");
    GfxDevice* real = m_DeviceWorker->StartThreadCreatingDevice(renderer);
    if (real != nullptr)
        SetRealDevice(real);
    return real;
}

void GfxDeviceClient::StopWorkerThread()
{
    if (!m_Threaded || m_RealDevice == nullptr || !m_DeviceWorker->IsThreadRunning())
        return;
    // The render thread gives the device up, then quits; the calling thread takes the device
    // (it may hold it already, through AcquireThreadOwnership).
    const bool held = m_ThreadOwnershipCount > 0;
    MainRingScope ring(*this);
    if (!held)
    {
        Send(kGfxCmdReleaseThreadOwnership);
        SubmitAndWait();
    }
    Send(kGfxCmdQuit);
    SubmitAndWait();
    m_DeviceWorker->StopThread();
    if (!held)
        m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDevice(m_RealDevice);
    SetGfxThread(GetCurrentGfxThreadID());
    m_Threaded = false;
    // An open recording goes on being written into its own stream.
    m_Serialize = m_RecordingDepth > 0;
}

void GfxDeviceClient::SubmitAndWait()
{
    m_Writer.Submit();
    m_DeviceWorker->WaitForAcknowledgement();
}

void GfxDeviceClient::WriteBufferData(const void* data, uint64_t size, bool byAddress)
{
    m_Writer.WriteBufferData(data, size, byAddress);
}

// ---- frames, fences and thread ownership -------------------------------------------------

bool GfxDeviceClient::PresentsAtFrameEnd() const
{
    // With a render thread the present is written as the frame ends and carried out later.
    return m_Threaded || m_RealDevice->PresentsAtFrameEnd();
}

void GfxDeviceClient::BeforeFramePresent()
{
    SubmitOrForward(kGfxCmdBeforeFramePresent, &GfxDevice::BeforeFramePresent);
}

void GfxDeviceClient::WaitForPendingPresent()
{
    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncWaitForPresent);
    if (!m_PresentPending)
        return;
    ProfilerMarkerScope scope(s_WaitForPresentMarker);
    m_DeviceWorker->WaitForPresentDone();
    m_PresentPending = false;
}

void GfxDeviceClient::BeginFrame()
{
    m_Frame.insideFrame = true;
    m_Frame.stateDirty = true;
    if (!m_Serialize)
        m_RealDevice->BeginFrame();
    else
    {
        WaitForPendingPresent();
        Send(kGfxCmdBeginFrame);
    }
    m_DeviceIdentity = m_RealDevice->GetDeviceIdentity();
}

void GfxDeviceClient::EndFrame()
{
    if (!m_Frame.insideFrame)
        return;
    m_Frame.insideFrame = false;
    m_Frame.stateDirty = true;
    SendOrForward(kGfxCmdEndFrame, &GfxDevice::EndFrame);
}

void GfxDeviceClient::InvokeOnDeviceThread(DeviceThreadFunction fn)
{
    if (!m_Serialize)
    {
        fn(this, true);
        return;
    }
    // The function hears on this thread that it is not the device's, then runs again there.
    fn(this, false);
    Send(kGfxCmdInvokeOnDeviceThread, uint64_t(1));
    m_Writer.WriteAddress(fn);
    Submit();
}

void GfxDeviceClient::PresentFrame()
{
    PresentFrameWithParam(-1);
}

void GfxDeviceClient::ResetBackBufferLoadStates()
{
    for (ClientRenderSurface* proxy : m_BackBufferProxies)
        proxy->loadState = kClientSurfaceNothingPending;
}

void GfxDeviceClient::PresentFrameWithParam(int presentParam)
{
    ResetBackBufferLoadStates();
    if (!m_Serialize)
    {
        if (presentParam == -1)
            m_RealDevice->PresentFrame();
        else
            m_RealDevice->PresentFrameWithParam(presentParam);
        return;
    }
    // Only the first present after a wait asks for a signal; the next BeginFrame waits for it.
    GfxPresentCommand present = {};
    present.signal = m_PresentPending ? 0 : 1;
    present.presentParam = presentParam;
    present.presentNumber = ++m_PresentCount;
    m_PresentPending = true;
    Send(kGfxCmdPresentFrame, present);
    Submit();
}

bool GfxDeviceClient::IsValidState() const
{
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    // The frame's geometry work ends as it would at the frame sync point: every slot reserved
    // this frame, the device callbacks, and the fence the next frame's first slot waits for.
    EndFrameGeometryJobs(*this);
    const bool frameWasOpen = m_Frame.insideFrame;
    if (frameWasOpen)
        EndFrame();
    // The real device recovers on this thread, with the render thread kept off it.
    AcquireThreadOwnership();
    const bool recovered = m_RealDevice->HandleInvalidState();
    // A recovered device may have made its back buffer anew.
    ForgetBackBufferSize();
    ReleaseThreadOwnership();
    if (frameWasOpen && recovered)
        BeginFrame();
    return recovered;
}

void GfxDeviceClient::FlushCommands()
{
    SubmitOrForward(kGfxCmdFlushCommands, &GfxDevice::FlushCommands);
}

void GfxDeviceClient::FinishRendering()
{
    if (ForwardsSynchronous())
    {
        m_RealDevice->FinishRendering();
        return;
    }
    MainRingScope ring(*this);
    Send(kGfxCmdFinishRendering);
    SubmitAndWait();
}

// CPU fences mark places in the ring; without a render thread every place has been passed.
uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    // A fence stands for a place in the ring, never in a recording that may replay many times.
    MainRingScope ring(*this);
    Send(kGfxCmdInsertCPUFence);
    Submit();
    // The worker counts the fences it passes in the same sequence, skipping 0.
    if (++m_CurrentCPUFence == 0)
        ++m_CurrentCPUFence;
    return m_CurrentCPUFence;
}

bool GfxDeviceClient::HasCPUFencePassed(uint32_t fence) const
{
    return !m_Threaded || m_DeviceWorker->HasCPUFencePassed(fence);
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    // A fence ahead of the last one handed out would never pass: waiting for it would hang.
    if (static_cast<int32_t>(fence - m_CurrentCPUFence) > 0)
    {
        TEVRA_LOG_ERROR("CPU fence is invalid or very old!");
        return;
    }
    m_DeviceWorker->WaitOnCPUFence(fence);
}

void GfxDeviceClient::RestartCPUFencesAfter(uint32_t last)
{
    if (!m_Threaded)
        return;
    if (m_CurrentCPUFence != 0)
        m_DeviceWorker->WaitOnCPUFence(m_CurrentCPUFence);
    m_CurrentCPUFence = last;
    m_DeviceWorker->RestartCPUFencesAfter(last);
}

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (m_ThreadOwnershipCount++ > 0)
        return;
    // Everything written so far is carried out before the render thread gives the device up.
    MainRingScope ring(*this);
    Send(kGfxCmdReleaseThreadOwnership);
    SubmitAndWait();
    m_RealDevice->AcquireThreadOwnership();
    SetGfxThread(GetCurrentGfxThreadID());
    // An open recording goes on being written into its own stream.
    m_Serialize = m_RecordingDepth > 0;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    // A release without an acquisition would hand the render thread a device it already holds.
    FAIL_IF(m_ThreadOwnershipCount <= 0, "ReleaseThreadOwnership called without AcquireThreadOwnership");
    if (--m_ThreadOwnershipCount > 0)
        return;
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    MainRingScope ring(*this);
    Send(kGfxCmdAcquireThreadOwnership);
    SubmitAndWait();
}

// ---- statistics, profiling and names -----------------------------------------------------

void GfxDeviceClient::ResetFrameStats()
{
    // Only what the client measures itself: the counters are the render thread's copy.
    m_Stats.ResetClientStats();
    SendOrForward(kGfxCmdResetFrameStats, &GfxDevice::ResetFrameStats);
}

void GfxDeviceClient::BeginFrameStats()
{
    ResetBackBufferLoadStates();
    m_Stats.BeginMeasure();
    if (m_Serialize)
        m_StalledTicks = 0;
    SendOrForward(kGfxCmdBeginFrameStats, &GfxDevice::BeginFrameStats);
}

void GfxDeviceClient::EndFrameStats()
{
    m_Stats.EndMeasure();
    // The time this thread sat waiting for room in the ring is the render thread's, not its own.
    if (m_Serialize)
        m_Stats.measuredTime += static_cast<float>(TicksToNanoseconds(m_StalledTicks) / -1000000000.0);
    SendOrForward(kGfxCmdEndFrameStats, &GfxDevice::EndFrameStats);
}

void GfxDeviceClient::SaveStats()
{
    m_SavedStats.CopyCountersFrom(m_Stats);
    SendOrForward(kGfxCmdSaveStats, &GfxDevice::SaveStats);
}

void GfxDeviceClient::RestoreStats()
{
    m_Stats.CopyCountersFrom(m_SavedStats);
    SendOrForward(kGfxCmdRestoreStats, &GfxDevice::RestoreStats);
}

void GfxDeviceClient::SynchronizeStats()
{
    // The counters are the render thread's: take its last copy and ask for a fresh one.
    GfxDeviceStats copy;
    if (!m_Serialize)
    {
        m_RealDevice->SynchronizeStats();
        copy = m_RealDevice->GetFrameStats();
    }
    else
    {
        m_DeviceWorker->GetFrameStats(copy);
        Send(kGfxCmdGetFrameStatsCopy);
        Submit();
    }
    m_Stats.draws = copy.draws;
    m_Stats.traffic = copy.traffic;
    m_Stats.renderThreadTime = copy.renderThreadTime;
}

void GfxDeviceClient::SetDepthBias(float bias, float slopeBias)
{
    DefaultSetDepthBias(bias, slopeBias);
    SendOrForward(kGfxCmdSetDepthBias, &GfxDevice::SetDepthBias, bias, slopeBias);
}

void GfxDeviceClient::BeginProfileEvent(const ProfilerMarker* marker)
{
    SendOrForward(kGfxCmdBeginProfileEvent, &GfxDevice::BeginProfileEvent, marker);
}

void GfxDeviceClient::EndProfileEvent(const ProfilerMarker* marker)
{
    SendOrForward(kGfxCmdEndProfileEvent, &GfxDevice::EndProfileEvent, marker);
}

void GfxDeviceClient::SetTextureName(TextureID id, const char* name)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetTextureName(id, name);
        return;
    }
    // Debug names are given once, not at each call of a display list.
    MarkRecordFailed();
    const uint32_t length = static_cast<uint32_t>(strlen(name != nullptr ? name : "")) + 1;
    Send(kGfxCmdSetTextureName, id, length);
    m_Writer.WriteArray(name != nullptr ? name : "", length);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetRenderSurfaceName(RealSurfaceOf(surface), name);
        return;
    }
    // Debug names are given once, not at each call of a display list.
    MarkRecordFailed();
    const uint32_t length = static_cast<uint32_t>(strlen(name != nullptr ? name : "")) + 1;
    Send(kGfxCmdSetRenderSurfaceName, surface, length);
    m_Writer.WriteArray(name != nullptr ? name : "", length);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetBufferName(buffer, name);
        return;
    }
    const uint32_t length = static_cast<uint32_t>(strlen(name != nullptr ? name : "")) + 1;
    Send(kGfxCmdSetBufferName, buffer, length);
    m_Writer.WriteArray(name != nullptr ? name : "", length);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetGpuProgramName(program, name);
        return;
    }
    const uint32_t length = static_cast<uint32_t>(strlen(name != nullptr ? name : "")) + 1;
    Send(kGfxCmdSetGpuProgramName, program, length);
    m_Writer.WriteArray(name != nullptr ? name : "", length);
    Submit();
}

void GfxDeviceClient::SetStereoRenderTarget(uint32_t value1, uint32_t value2)
{
    SubmitOrForward(kGfxCmdSetStereoRenderTarget, &GfxDevice::SetStereoRenderTarget, value1, value2);
}

// Native handles are the real device's, asked for on the thread that holds it.
void* GfxDeviceClient::GetNativeGfxDevice()
{
    OwnershipScope scope(*this);
    return m_RealDevice->GetNativeGfxDevice();
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID id)
{
    OwnershipScope scope(*this);
    return m_RealDevice->GetNativeTexturePointer(id);
}

void* GfxDeviceClient::GetNativeBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    OwnershipScope scope(*this);
    return m_RealDevice->GetNativeBufferPointer(buffer);
}

// ---- plug-ins, readback, stereo and the rest ---------------------------------------------

int GfxDeviceClient::ExecuteCallback(PluginCallback fn, int eventId, void* data, uint64_t dataSize)
{
    if (!m_Serialize)
        return m_RealDevice->ExecuteCallback(fn, eventId, data, 0);
    if (data == nullptr)
        dataSize = 0;
    Send(kGfxCmdExecuteCallback, fn, int32_t(eventId), dataSize);
    if (dataSize > 0)
        m_Writer.WriteArray(data, dataSize); // the render thread calls with a pointer to this copy
    else
        m_Writer.WriteAddress(data); // the caller's, which must outlive the call
    Submit();
    // The callback has not run yet: nothing to report.
    return 0;
}

int GfxDeviceClient::ExecuteCallbackWithData(PluginCallback fn, void* data)
{
    GfxCallbackWithDataCommand command{};
    command.given = data != nullptr ? 1u : 0u;
    if (data != nullptr)
        memcpy(command.fields, data, sizeof(command.fields));
    if (!m_Serialize)
    {
        // The callback sees the device's surface here too, never the client's record of it.
        if (data == nullptr)
            return m_RealDevice->ExecuteCallbackWithData(fn, nullptr);
        if (command.fields[1] != 0)
            command.fields[1] = reinterpret_cast<uintptr_t>(
                RealSurfaceOf(reinterpret_cast<RenderSurfaceBase*>(static_cast<uintptr_t>(command.fields[1]))));
        return m_RealDevice->ExecuteCallbackWithData(fn, command.fields);
    }
    Send(kGfxCmdExecuteCallbackWithData, fn, command);
    Submit();
    // The callback has not run yet: nothing to report.
    return 0;
}

void GfxDeviceClient::IssuePluginCustomTextureUpdate(PluginEventCallback callback,
                                                     const PluginCustomTextureUpdateParams& parameters)
{
    if (!m_Serialize)
    {
        m_RealDevice->IssuePluginCustomTextureUpdate(callback, parameters);
        return;
    }
    Send(kGfxCmdIssuePluginCustomTextureUpdate, callback, parameters);
    Submit();
}

void GfxDeviceClient::IssuePluginEventForAllPlugins(int eventId)
{
    SubmitOrForward(kGfxCmdIssuePluginEventForAllPlugins, &GfxDevice::IssuePluginEventForAllPlugins, eventId);
}

void* GfxDeviceClient::CreatePlatformContext()
{
    return m_RealDevice->CreatePlatformContext();
}

void GfxDeviceClient::SetPlatformContext(void* context)
{
    SubmitOrForward(kGfxCmdSetPlatformContext, &GfxDevice::SetPlatformContext, context);
}

void GfxDeviceClient::ReleasePlatformContext(void* context)
{
    SubmitOrForward(kGfxCmdReleasePlatformContext, &GfxDevice::ReleasePlatformContext, context);
}

void GfxDeviceClient::SetPlatformContextData(void* context, void* data)
{
    SubmitOrForward(kGfxCmdSetPlatformContextData, &GfxDevice::SetPlatformContextData, context, data);
}

void GfxDeviceClient::ExecutePlatformContexts(void* const* contexts, int count, uint64_t value1, uint64_t value2,
                                              uint32_t value3, uint32_t value4, uint64_t value5, uint32_t value6)
{
    if (!m_Serialize)
    {
        m_RealDevice->ExecutePlatformContexts(contexts, count, value1, value2, value3, value4, value5, value6);
        return;
    }
    FAIL_IF(count < 0 || (count > 0 && contexts == nullptr), "ExecutePlatformContexts: %d contexts without a list",
            count);
    GfxExecutePlatformContextsCommand record{
        static_cast<uint32_t>(count), value1, value2, value3, value4, value5, value6};
    Send(kGfxCmdExecutePlatformContexts, record);
    // The list by value: the caller's array need not outlive the call.
    for (int i = 0; i < count; ++i)
        Out().WriteAddress(contexts[i]);
    Submit();
}

void GfxDeviceClient::IssuePluginEventAndData(PluginEventCallback callback, int eventId)
{
    SubmitOrForward(kGfxCmdIssuePluginEventAndData, &GfxDevice::IssuePluginEventAndData, callback, eventId);
}

uint32_t GfxDeviceClient::GetNextBufferUID()
{
    return m_RealDevice->GetNextBufferUID();
}


bool GfxDeviceClient::SupportsStereoProjection() const
{
    return m_RealDevice->SupportsStereoProjection();
}

int GfxDeviceClient::IsSinglePassStereoSupported() const
{
    return m_RealDevice->IsSinglePassStereoSupported();
}

bool GfxDeviceClient::SetDisplayTarget(int displayIndex)
{
    // The display's back buffer becomes the one the client's back-buffer records stand for.
    ForgetBackBufferSize();
    if (!m_Serialize)
    {
        m_RealDevice->SetDisplayTarget(displayIndex);
        PointProxiesAtBackBuffer(m_BackBufferProxies, m_RealDevice);
    }
    else
    {
        Send(kGfxCmdSetDisplayTarget, int32_t(displayIndex), m_BackBufferProxies[0], m_BackBufferProxies[1]);
        Submit();
    }
    return true;
}

// Both run on the render thread in stream order; the waiting producer then blocks on its own
// completion flag, which the upload callback sets there.
void GfxDeviceClient::AsyncUploadTimeSlicedUpdate(int timeSliceMs, const AsyncUploadSettings& settings)
{
    MainRingScope mainRing(*this);
    SubmitOrForward(kGfxCmdAsyncUploadTimeSlicedUpdate, &GfxDevice::AsyncUploadTimeSlicedUpdate, int32_t(timeSliceMs),
                    settings);
}

void GfxDeviceClient::WaitOnAsyncUpload(const AsyncUploadHandle& handle, const AsyncUploadSettings& settings)
{
    MainRingScope mainRing(*this);
    SubmitOrForward(kGfxCmdWaitOnAsyncUpload, &GfxDevice::WaitOnAsyncUpload, handle, settings);
}

bool GfxDeviceClient::IsThreadedGraphicsJobsDevice() const
{
    return m_RealDevice->IsThreadedGraphicsJobsDevice();
}

int GfxDeviceClient::GetDefaultFrameSyncPoint() const
{
    return m_RealDevice->GetDefaultFrameSyncPoint();
}

void GfxDeviceClient::InvokeRegisteredDeviceCallbacks()
{
    if (!m_Serialize)
    {
        // The callbacks were registered with the client; the real device runs them.
        for (int phase = 0; phase < 2; ++phase)
            for (DeviceCallback callback : m_DeviceCallbacks)
                callback(m_RealDevice, phase);
        return;
    }
    // Each callback hears phase 0 here, then phase 1 on the render thread with the real device.
    if (m_DeviceCallbacks.empty())
        return;
    for (DeviceCallback callback : m_DeviceCallbacks)
        callback(this, 0);
    // The addresses as one array: the worker reserves them as one piece.
    const uint64_t count = m_DeviceCallbacks.size();
    Send(kGfxCmdInvokeRegisteredDeviceCallbacks, count);
    if (uint64_t* p = static_cast<uint64_t*>(m_Writer.Reserve(uint32_t(count * 8), 8)))
        for (uint64_t i = 0; i < count; ++i)
            p[i] = reinterpret_cast<uintptr_t>(m_DeviceCallbacks[i]);
    Submit();
}

bool GfxDeviceClient::HasGPUFencePassed(uint64_t fenceHandle) const
{
    return m_RealDevice->HasGPUFencePassed(fenceHandle);
}

void GfxDeviceClient::ReleaseGPUFence(uint64_t fenceHandle)
{
    WithRealDevice([&](GfxDevice& real) { real.ReleaseGPUFence(fenceHandle); });
}

void GfxDeviceClient::InsertGPUFence(GPUFence* fence, int stage, int value)
{
    FAIL_IF(fence == nullptr, "InsertGPUFence without a fence");
    if (!m_Serialize)
    {
        m_RealDevice->InsertGPUFence(fence, stage, value);
        return;
    }
    // A display list would release the render thread's reference at every replay.
    if (m_RecordingDepth > 0)
        MarkRecordFailed();
    fence->AddRef();
    Send(kGfxCmdInsertGPUFence, fence, int32_t(stage), int32_t(value));
    Submit();
}

void GfxDeviceClient::WaitOnGPUFence(GPUFence* fence, int stage)
{
    FAIL_IF(fence == nullptr, "WaitOnGPUFence without a fence");
    if (!m_Serialize)
    {
        m_RealDevice->WaitOnGPUFence(fence, stage);
        return;
    }
    if (m_RecordingDepth > 0)
        MarkRecordFailed();
    fence->AddRef();
    Send(kGfxCmdWaitOnGPUFence, fence, int32_t(stage));
}

void* GfxDeviceClient::SaveStateForPlugin()
{
    return WithRealDevice([&](GfxDevice& real) { return real.SaveStateForPlugin(); });
}

void GfxDeviceClient::RestoreStateFromPlugin(void* state)
{
    WithRealDevice([&](GfxDevice& real) { real.RestoreStateFromPlugin(state); });
}

const char* GfxDeviceClient::CheckMinimumAPI() const
{
    return m_RealDevice->CheckMinimumAPI();
}

int GfxDeviceClient::GetDisplayWidth() const
{
    return m_RealDevice->GetDisplayWidth();
}

int GfxDeviceClient::GetDisplayHeight() const
{
    return m_RealDevice->GetDisplayHeight();
}
