/*
 * Replays recorded graphics commands on a render thread that holds the real device. StartThread or
 * StartThreadCreatingDevice launches it, RunHeldDevice prepares the device, and RunCommands then
 * reads an id and its payload from the ring until a command ends the loop. Payload reads must
 * match the writer's order exactly, as nothing in the stream marks where a command ends. Answers
 * go back through memory the client owns, followed by a semaphore signal. GPU program requests
 * travel beside the ring in two queues, served at points the render thread chooses. A command that
 * ends the loop must be in the ring before StopThread joins.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include <cstring>
#include <algorithm>
#include <cstdlib>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/PluginCustomTextureUpdate.h"
#include "Runtime/GfxDevice/TextureArrayUploadBytes.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/threaded/ClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/ClientStateRecord.h"
#include "Runtime/GfxDevice/threaded/GfxCommandArguments.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GpuProgramCreateRequest.h"
#include "Runtime/GfxDevice/threaded/ThreadedAsyncReadbackData.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/PlatformTime.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

using gfx_command_args::Replay;

namespace
{
// Long enough that a slow frame never trips it, short enough that a stuck render thread shows.
std::atomic<int> s_StallReportMs{10000};

constexpr int kWorkerThreadPriority = 5;
// 0x40000 is 262144 bytes, or 256 KiB. Both ways of starting the thread use this size and the
// priority above.
constexpr uint64_t kWorkerTempAllocatorSize = 0x40000;
// Consumed ring space is handed back to the writer in bulk.
constexpr uint32_t kCommandsPerRelease = 64;

// The creating command stores the real object into the client's record.
template <typename DeviceState, typename State>
void CreateRealState(GfxCommandReader& in, GfxDevice& device, const DeviceState* (GfxDevice::*create)(const State&))
{
    // The command carries the record's address and not a copy of it, so the client's record has to
    // stay alive until this runs. Set commands later in the stream find the real state through the
    // same record, which is why creation must be replayed before the first use.
    auto* record = in.ReadAddress<ClientStateRecord<DeviceState>>();
    record->real = (device.*create)(record->sourceState);
}

template <typename T>
T* AddressOf(uint64_t value)
{
    // Commands hold addresses as 64-bit values whatever the pointer size is. Going through
    // uintptr_t makes the narrowing explicit where pointers are 32 bits wide.
    return reinterpret_cast<T*>(static_cast<uintptr_t>(value));
}

// A client surface record's real surface, after pointing the real surface's resolve target at
// the real surface of the client's resolve target.
RenderSurfaceBase* LinkedRealSurface(RenderSurfaceBase* client)
{
    // The link is refreshed each time a surface is bound, so a resolve target that changed on the
    // client since the last bind is picked up here. With no real surface the client record is not
    // read further and null is returned.
    RenderSurfaceBase* real = RealSurfaceOf(client);
    if (real != nullptr)
        real->resolveSurface = RealSurfaceOf(client->resolveSurface);
    return real;
}

// Surface creation on the render thread: the description comes from the command, and a failed
// native creation is marked in both records.
template <typename Create>
void CreateSurface(const GfxCreateSurfaceCommand& command, Create&& create)
{
    // The real record comes from an earlier alloc command. If there is none, the native creation
    // is skipped and neither record is touched.
    ClientRenderSurface* client = AddressOf<ClientRenderSurface>(command.surface);
    RenderSurfaceBase* real = client->realSurface;
    if (real == nullptr)
        return;
    *real = command.description;
    // The assignment above replaces the flags along with the rest, and the description may bring
    // the failure bit with it. Clearing has to come after the copy so that the bit reflects this
    // creation alone.
    real->flags &= ~kSurfaceCreateFailed;
    if (!create(real))
    {
        // Both records are marked because the client looks at its own one, while later replayed
        // commands work on the real one.
        real->flags |= kSurfaceCreateFailed;
        client->flags |= kSurfaceCreateFailed;
    }
}
} // namespace

// A null stream is accepted here, but both start methods refuse to run without one. The idle hook
// is given this object as its user data, so the worker must stay at the same address while the
// stream can call it.
GfxDeviceWorker::GfxDeviceWorker(ThreadedStreamBuffer* mainStream)
    : m_MainStream(mainStream),
      m_ProgramRequests(CreateAtomicQueue(kMemThread)),
      m_OrderedProgramRequests(CreateAtomicQueue(kMemThread))
{
    if (m_MainStream != nullptr)
        m_MainStream->SetReaderIdleHook(
            [](void* userData, bool idle)
            {
                // Time asleep waiting for commands is not the render thread's frame time.
                GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(userData);
                // Going idle is a good moment to answer program requests. The clock starts after
                // they are served: with 2 ms spent on requests and 5 ms asleep, 5 ms is added to
                // the idle time and the 2 ms still count as work.
                if (idle)
                {
                    worker->ServeProgramRequests(false);
                    worker->m_IdleStart = GetHighPrecisionTicks();
                }
                else
                    worker->m_IdleTicks += GetHighPrecisionTicks() - worker->m_IdleStart;
            },
            this);
    // Three separate semaphores keep the waits apart. If a present and an acknowledgement shared
    // one, a thread waiting for either could be let through by the other's signal.
    m_AcknowledgeSemaphore.Create();
    m_PresentDoneSemaphore.Create();
    m_CPUFenceSemaphore.Create();
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    // The thread uses the device and both queues, so it has to be gone before they are destroyed.
    StopThread();
    if (m_RealDevice != nullptr)
    {
        // The device may also be registered as the global real device. In that case the global
        // teardown destroys it, so that the global does not keep pointing at freed memory;
        // otherwise the worker deletes it with the label it was allocated under.
        if (IsRealGfxDevice() && &GetRealGfxDevice() == m_RealDevice)
            DestroyRealGfxDevice();
        else
            TEVRA_DELETE(m_RealDevice, m_RealDevice->GetMemoryLabel());
        m_RealDevice = nullptr;
    }
    // Every requester waits for its answer, so none can be left here.
    DestroyAtomicQueue(m_ProgramRequests);
    DestroyAtomicQueue(m_OrderedProgramRequests);
}

// Hands a program request to the render thread without going through the ring. An in-order request
// waits for the queue command in the stream; others may be served earlier, when the reader goes
// idle, between batches of commands or during an upload wait. The request stays the caller's and
// must live until its done semaphore is signalled.
void GfxDeviceWorker::QueueProgramRequest(GpuProgramCreateRequest* request, bool inOrder)
{
    AtomicNode* node =
        static_cast<AtomicNode*>(TEVRA_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), alignof(AtomicNode)));
    // The node is filled before Enqueue, since the render thread may take and free it at once. The
    // wake below comes after Enqueue for a similar reason: a thread woken earlier could find the
    // queue empty and go back to waiting.
    node->data[0] = request;
    node->data[1] = node->data[2] = nullptr;
    (inOrder ? m_OrderedProgramRequests : m_ProgramRequests)->Enqueue(node);
    // A render thread blocked in an upload wait serves it from its wait callback.
    if (!inOrder)
        if (AsyncUploadManager* uploads = GetAsyncUploadManagerPtr())
            uploads->Wake();
}

void GfxDeviceWorker::OnAsyncUploadWait(void* userData)
{
    // Runs on a thread blocked in an upload wait, in the middle of some command. Ordered requests
    // are left alone, because their place in the stream has not been reached yet.
    static_cast<GfxDeviceWorker*>(userData)->ServeProgramRequests(false);
}

// Drains the ordered queue first when asked to, then the unordered one. It runs on the thread that
// holds the device, since it creates programs directly on it.
void GfxDeviceWorker::ServeProgramRequests(bool inOrderToo)
{
    for (AtomicQueue* queue : {inOrderToo ? m_OrderedProgramRequests : nullptr, m_ProgramRequests})
    {
        if (queue == nullptr)
            continue;
        while (AtomicNode* node = queue->Dequeue())
        {
            // The request pointer is taken out before the node is freed. The node was allocated by
            // QueueProgramRequest and belongs to whoever dequeues it.
            GpuProgramCreateRequest* request = static_cast<GpuProgramCreateRequest*>(node->data[0]);
            TEVRA_FREE(kMemThread, node);
            *request->result = m_RealDevice->CreateGpuProgram(request->programType, request->source, *request->output);
            // The signal comes last, after the result is stored. From here on the requester may
            // destroy the request, so nothing may touch it after this line.
            request->done.Signal();
        }
    }
}

void GfxDeviceWorker::SetStallReportInterval(int milliseconds)
{
    // Values of zero or less become 1. A zero interval would add nothing to the waited time in
    // WaitReportingStalls and turn its wait into a busy loop.
    s_StallReportMs.store(milliseconds > 0 ? milliseconds : 1, std::memory_order_relaxed);
}

int GfxDeviceWorker::GetStallReportInterval()
{
    return s_StallReportMs.load(std::memory_order_relaxed);
}

// Starts the thread on a device that already exists and that the calling thread owns. Returns
// false, with ownership back on the caller, if the thread cannot be run.
bool GfxDeviceWorker::StartThread()
{
    FAIL_IF_V(m_MainStream == nullptr || m_RealDevice == nullptr, false,
              "The render thread needs a command ring and a real device");
    FAIL_IF_V(m_Thread != nullptr, false, "The render thread is already running");
    m_Thread = TEVRA_NEW(Thread, kMemNewDelete)();
    m_Thread->SetName("TevraGfxDeviceWorker");
    m_Thread->SetTempAllocatorSize(kWorkerTempAllocatorSize);
    // The new thread takes the device over as it starts.
    m_RealDevice->ReleaseThreadOwnership();
    // Ownership has been given up by now, before Run, because the new thread acquires it as its
    // first step and could otherwise do so while the caller still holds it.
    m_Thread->SetPriority(kWorkerThreadPriority);
    if (!m_Thread->Run(&GfxDeviceWorker::ThreadEntry, this, 0, -1))
    {
        // Undoes the start completely. Clearing m_Thread matters because the check at the top
        // takes a non-null pointer to mean a running thread and would refuse another attempt.
        TEVRA_DELETE(m_Thread, kMemNewDelete);
        m_Thread = nullptr;
        m_RealDevice->AcquireThreadOwnership();
        return false;
    }
    return true;
}

void GfxDeviceWorker::StopThread()
{
    // Makes a second call do nothing, so the destructor can call this whether or not the owner
    // stopped the thread beforehand.
    if (m_Thread == nullptr)
        return;
    // Nothing is written to the ring here. The thread leaves its loop when it replays a command
    // that ends it, so the quit command must already have been sent or this join does not return.
    m_Thread->WaitForExit(false);
    TEVRA_DELETE(m_Thread, kMemNewDelete);
    m_Thread = nullptr;
    // The thread marked itself as the graphics thread when it started; with it gone, the calling
    // thread takes that mark.
    SetGfxThread(GetCurrentGfxThreadID());
}

// Lets the render thread create the device itself, so the device's context is made on the thread
// that will use it. Blocks until creation is over and returns null on failure. The returned
// pointer is for use only: the worker keeps the device and destroys it in its destructor.
GfxDevice* GfxDeviceWorker::StartThreadCreatingDevice(int renderer)
{
    FAIL_IF_V(m_MainStream == nullptr, nullptr, "The render thread needs a command ring");
    FAIL_IF_V(m_Thread != nullptr || m_RealDevice != nullptr, nullptr,
              "The render thread is already running or has its device");
    // Stored before Run, because the new thread reads it straight away and gets no other word of
    // which renderer to create.
    m_CreateRenderer = renderer;
    m_Thread = TEVRA_NEW(Thread, kMemNewDelete)();
    m_Thread->SetName("TevraGfxDeviceWorker");
    m_Thread->SetTempAllocatorSize(kWorkerTempAllocatorSize);
    m_Thread->SetPriority(kWorkerThreadPriority);
    if (!m_Thread->Run(&GfxDeviceWorker::CreatingThreadEntry, this, 0, -1))
    {
        TEVRA_DELETE(m_Thread, kMemNewDelete);
        m_Thread = nullptr;
        TEVRA_LOG_ERROR("The render thread could not be started; no graphics device for renderer %d", renderer);
        return nullptr;
    }
    // The thread signals once creation is over, whichever way it went; the device pointer was
    // written before the signal.
    m_AcknowledgeSemaphore.WaitForSignal();
    // After a failed creation the thread returns without entering the command loop, so StopThread
    // can join it here without a quit command. It also resets m_Thread, which allows another
    // attempt.
    if (m_RealDevice == nullptr)
    {
        StopThread();
        return nullptr;
    }
    return m_RealDevice;
}

// Shared by both thread entries, and entered with the device already owned by this thread. Returns
// when the main stream's loop ends.
void GfxDeviceWorker::RunHeldDevice()
{
    if (GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(m_RealDevice))
        threadable->OnCreatedForClient(true);
    // The pointer is fetched once, so the manager that got the callback is the one it is removed
    // from. Without the callback, a requester could wait on a render thread that is itself blocked
    // in an upload wait.
    AsyncUploadManager* uploads = GetAsyncUploadManagerPtr();
    if (uploads != nullptr)
        uploads->RegisterWaitCallback(&GfxDeviceWorker::OnAsyncUploadWait, this);
    RunCommands(*m_MainStream);
    // The callback carries this worker's address, so it is taken back before the thread ends and
    // the worker can be destroyed.
    if (uploads != nullptr)
        uploads->UnregisterWaitCallback(&GfxDeviceWorker::OnAsyncUploadWait, this);
}

void* GfxDeviceWorker::ThreadEntry(void* userData)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(userData);
    // The counterpart of the release in StartThread. Ownership and the graphics thread mark are
    // both in place before the first command touches the device.
    worker->m_RealDevice->AcquireThreadOwnership();
    SetGfxThread(GetCurrentGfxThreadID());
    worker->RunHeldDevice();
    return nullptr;
}

void* GfxDeviceWorker::CreatingThreadEntry(void* userData)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(userData);
    // Creation makes this the graphics thread and leaves the device's context current here.
    GfxDevice* device = CreateRealGfxDevice(worker->m_CreateRenderer);
    // Stored before the signal even when it is null, since the starter reads it as soon as its
    // wait returns. Nothing about success is passed in any other way.
    worker->m_RealDevice = device;
    worker->m_AcknowledgeSemaphore.Signal();
    // The starter has been signalled by now and will join this thread, so leaving without running
    // the loop is enough.
    if (device == nullptr)
        return nullptr;
    worker->RunHeldDevice();
    return nullptr;
}

// Replays one stream until a command reports its end. The main ring and nested streams both come
// through here, each call with its own reader, so ending a nested stream leaves the outer loop
// running.
void GfxDeviceWorker::RunCommands(ThreadedStreamBuffer& stream)
{
    GfxCommandReader in(stream);
    // Metal hands objects back autoreleased: each replayed command drains its own pool.
    const bool autoreleases = m_RealDevice != nullptr && m_RealDevice->GetRenderer() == kGfxRendererMetal;
    // Counting starts at 1, so space is handed back after commands 64, 128 and so on. When the
    // counter wraps to 0 the rhythm holds, as 2^32 is a multiple of 64.
    for (uint32_t count = 1;; ++count)
    {
        bool ends;
        if (autoreleases)
        {
            // The pool lives in this inner scope and drains when the command is done. One pool
            // around the whole loop would hold the objects until the stream ended.
            NSAutoreleasePool pool;
            ends = RunCommand(in);
        }
        else
            ends = RunCommand(in);
        // Leaves before the batch release below, which is why the quit and end-of-display-list
        // commands call Release themselves.
        if (ends)
            break;
        if (count % kCommandsPerRelease == 0)
        {
            // Requests are served here too, because a render thread that is kept busy does not go
            // idle and would leave requesters waiting.
            in.Release();
            ServeProgramRequests(false);
        }
    }
}

void GfxDeviceWorker::CommandNotHandled(uint32_t id)
{
    // The payload's length is known only to its handler: nothing after this id can be read in
    // step, and carrying on would replay garbage on the device.
    TEVRA_LOG_FATAL("Gfx command not handled: %d (Last command: %d)", static_cast<int>(id),
                    static_cast<int>(GetLastCommand()));
    // Stops the process even if the log call returns. The message shows the unknown id next to the
    // last command that completed, which is usually the best hint to where writer and reader fell
    // out of step.
    abort();
}

// Reads one id and offers it to the groups in turn. A group that does not know the id returns
// false without reading from the stream, so the next one finds the reader at the same place. The
// handler that takes it must consume its whole payload, or the next id is read from the wrong
// position.
bool GfxDeviceWorker::RunCommand(GfxCommandReader& in)
{
    const uint32_t id = in.ReadCommand();
    bool endsLoop = false;
    if (!RunStateCommand(id, in) && !RunShaderCommand(id, in) && !RunBufferCommand(id, in) &&
        !RunSurfaceCommand(id, in) && !RunTextureCommand(id, in) && !RunFrameCommand(id, in, endsLoop) &&
        !RunGeometryCommand(id, in) && !RunComputeCommand(id, in))
        CommandNotHandled(id);
    // Stored after the command is done, so while the thread is stuck a stall report names the
    // command before the stuck one. Commands in a nested stream store their own ids, and the
    // nested-stream command stores its id once they are finished. Relaxed order is enough because
    // the value is used for diagnostics.
    m_LastCommand.store(id, std::memory_order_relaxed);
    return endsLoop;
}

// Handles device state, constant buffers, immediate geometry and callbacks. Where a command's
// arguments match a device method's one for one, Replay does the work; the written-out cases
// translate client records, carry variable data or manage memory.
bool GfxDeviceWorker::RunStateCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        case kGfxCmdInvalidateState: Replay(in, device, &GfxDevice::InvalidateState); break;
        case kGfxCmdSetDeviceSetting: Replay(in, device, &GfxDevice::SetDeviceSetting); break;
        case kGfxCmdClear:
        {
            const GfxClearCommand& clear = in.ReadValue<GfxClearCommand>();
            device.Clear(clear.flags, &clear.color, clear.depth, clear.stencil);
            break;
        }
        case kGfxCmdSetUserBackfaceMode: Replay(in, device, &GfxDevice::SetUserBackfaceMode); break;
        case kGfxCmdSetForceCullMode: Replay(in, device, &GfxDevice::SetForceCullMode); break;
        case kGfxCmdSetInvertProjectionMatrix: Replay(in, device, &GfxDevice::SetInvertProjectionMatrix); break;
        case kGfxCmdBlendBarrier: Replay(in, device, &GfxDevice::BlendBarrier); break;
        case kGfxCmdCreateBlendState: CreateRealState(in, device, &GfxDevice::CreateBlendState); break;
        case kGfxCmdCreateDepthState: CreateRealState(in, device, &GfxDevice::CreateDepthState); break;
        case kGfxCmdCreateStencilState: CreateRealState(in, device, &GfxDevice::CreateStencilState); break;
        case kGfxCmdCreateRasterState: CreateRealState(in, device, &GfxDevice::CreateRasterState); break;
        // The command names the client's record and RealStateOf turns it into the device's own
        // state, which the matching create command must have stored there earlier in the stream.
        case kGfxCmdSetBlendState: device.SetBlendState(RealStateOf(in.ReadAddress<const DeviceBlendState>())); break;
        case kGfxCmdSetDepthState: device.SetDepthState(RealStateOf(in.ReadAddress<const DeviceDepthState>())); break;
        case kGfxCmdSetRasterState:
            device.SetRasterState(RealStateOf(in.ReadAddress<const DeviceRasterState>()));
            break;
        case kGfxCmdSetStencilState:
        {
            // The address is read in its own statement because C++ does not fix the order in which
            // function arguments are evaluated. With both reads inside the call, the reference
            // value could be taken from the address's bytes.
            const DeviceStencilState* state = RealStateOf(in.ReadAddress<const DeviceStencilState>());
            device.SetStencilState(state, in.ReadValue<int32_t>());
            break;
        }
        case kGfxCmdSetSRGBWrite: Replay(in, device, &GfxDevice::SetSRGBWrite); break;
        case kGfxCmdSetWorldMatrix: Replay(in, device, &GfxDevice::SetWorldMatrix); break;
        case kGfxCmdSetViewMatrix: Replay(in, device, &GfxDevice::SetViewMatrix); break;
        case kGfxCmdSetProjectionMatrix: Replay(in, device, &GfxDevice::SetProjectionMatrix); break;
        case kGfxCmdUpdateViewProjectionMatrix: Replay(in, device, &GfxDevice::UpdateViewProjectionMatrix); break;
        case kGfxCmdSetStereoActiveEyes: Replay(in, device, &GfxDevice::SetStereoActiveEyes); break;
        case kGfxCmdUpdateStereoViewProjection: Replay(in, device, &GfxDevice::UpdateStereoViewProjection); break;
        case kGfxCmdSetStereoMatrix: Replay(in, device, &GfxDevice::SetStereoMatrix); break;
        case kGfxCmdSetStereoViewport: Replay(in, device, &GfxDevice::SetStereoViewport); break;
        case kGfxCmdSetStereoScissor:
        {
            Rectf rects[kStereoEyeCount];
            rects[0] = in.ReadValue<Rectf>();
            rects[1] = in.ReadValue<Rectf>();
            device.SetStereoScissor(rects);
            break;
        }
        case kGfxCmdBindStereoConstantBuffers: Replay(in, device, &GfxDevice::BindStereoConstantBuffers); break;
        case kGfxCmdPushStereoGlobals: Replay(in, device, &GfxDevice::PushStereoGlobals); break;
        case kGfxCmdPopStereoGlobals: Replay(in, device, &GfxDevice::PopStereoGlobals); break;
        case kGfxCmdSetStereoBackBuffer: Replay(in, device, &GfxDevice::SetStereoBackBuffer); break;
        case kGfxCmdDiscardBackBuffer: Replay(in, device, &GfxDevice::DiscardBackBuffer); break;
        case kGfxCmdSetBackfaceMode: Replay(in, device, &GfxDevice::SetBackfaceMode); break;
        case kGfxCmdSetViewport: Replay(in, device, &GfxDevice::SetViewport); break;
        case kGfxCmdSetScissorRect: Replay(in, device, &GfxDevice::SetScissorRect); break;
        case kGfxCmdDisableScissor: Replay(in, device, &GfxDevice::DisableScissor); break;
        case kGfxCmdSetDepthBias: Replay(in, device, &GfxDevice::SetDepthBias); break;
        case kGfxCmdDestroyGpuProgram: Replay(in, device, &GfxDevice::DestroyGpuProgram); break;
        case kGfxCmdUpdateSkinBonePoses: Replay(in, device, &GfxDevice::UpdateSkinBonePoses); break;
        case kGfxCmdSetWireframe: Replay(in, device, &GfxDevice::SetWireframe); break;
        case kGfxCmdSetSinglePassStereo: Replay(in, device, &GfxDevice::SetSinglePassStereo); break;
        case kGfxCmdSetDeviceUserValue:
        {
            // Copied into a local so the device gets the address of a properly aligned value that
            // does not depend on ring space, which is released right after.
            uint64_t value;
            memcpy(&value, in.ReadArray(sizeof(value)), sizeof(value));
            device.SetDeviceUserValue(&value);
            in.Release();
            break;
        }
        case kGfxCmdUpdateConstantBuffer:
        {
            const GfxUpdateConstantBufferCommand& header = in.ReadValue<GfxUpdateConstantBufferCommand>();
            // Key and size are copied out first, so the header is not needed once the reader has
            // moved on to the data. With size 0 the client wrote no data: nothing is read and the
            // device gets a null pointer.
            const uint64_t key = header.key, size = header.size;
            const void* data = size > 0 ? in.ReadBufferData(size, false) : nullptr;
            device.UpdateConstantBuffer(key, data, size);
            // Comes after the device call, since the data pointer belongs to the reader until
            // here. The same order holds for the other commands that use ReadBufferData.
            in.ReleaseBufferData();
            break;
        }
        case kGfxCmdSetComputeBufferData:
        {
            GfxBuffer* buffer = in.ReadAddress<GfxBuffer>();
            // Length and offset are both 64-bit in the stream, although the device takes 32-bit
            // values. Reading either as 32 bits would put the rest of the stream out of step.
            const uint64_t length = in.ReadValue<uint64_t>();
            const uint32_t offset = static_cast<uint32_t>(in.ReadValue<uint64_t>());
            const void* data = length > 0 ? in.ReadBufferData(length, false) : nullptr;
            device.SetComputeBufferData(buffer, data, static_cast<uint32_t>(length), offset);
            in.ReleaseBufferData();
            break;
        }
        case kGfxCmdSetConstantBufferBindings:
        {
            const uint64_t count = in.ReadValue<uint64_t>();
            // Both arrays are used in place. With a count of 3, keys takes 24 bytes and previous
            // the next 24, and the stage follows them, so it can be read only after both have been
            // reserved.
            const uint64_t* keys = static_cast<const uint64_t*>(in.Reserve(uint32_t(count * 8), 8));
            const uint64_t* previous = static_cast<const uint64_t*>(in.Reserve(uint32_t(count * 8), 8));
            const int stage = in.ReadValue<int32_t>();
            device.SetConstantBufferBindings(keys, previous, count, stage);
            break;
        }
        case kGfxCmdUpdateConstantBuffers:
        {
            const GfxUpdateConstantBuffersCommand& header = in.ReadValue<GfxUpdateConstantBuffersCommand>();
            // The blocks may still be being filled by jobs, so a fence that has a group is waited
            // on before the first block is read.
            JobFence fence = header.fence;
            const uint64_t count = header.count;
            // Three parallel arrays of count entries lie one after another: block addresses, keys,
            // sizes. Entry i of each describes one update.
            void* const* blocks = static_cast<void* const*>(in.Reserve(uint32_t(count * 8), 8));
            const uint64_t* keys = static_cast<const uint64_t*>(in.Reserve(uint32_t(count * 8), 8));
            const uint64_t* sizes = static_cast<const uint64_t*>(in.Reserve(uint32_t(count * 8), 8));
            // The client allocated the blocks from the job allocator; each is freed after its
            // update, and the command's bytes are only read.
            if (fence.HasGroup())
                SyncFence(fence);
            for (uint64_t i = 0; i < count; ++i)
            {
                device.UpdateConstantBuffer(keys[i], blocks[i], sizes[i]);
                TEVRA_FREE(kMemTempJobAlloc, blocks[i]);
            }
            break;
        }
        case kGfxCmdSetGlobalConstantBufferData:
            // The stream carries no size for this block, so writer and reader both have to use the
            // same constant.
            device.SetGlobalConstantBufferData(in.Reserve(kGfxGlobalConstantBufferSize, 8));
            break;
        case kGfxCmdEndGeometryJob:
        {
            uint32_t slot = in.ReadValue<uint32_t>();
            device.EndGeometryJob(slot);
            break;
        }
        case kGfxCmdEndGeometryJobs: Replay(in, device, &GfxDevice::EndGeometryJobs); break;
        case kGfxCmdImmediateVertex: Replay(in, device, &GfxDevice::ImmediateVertex); break;
        case kGfxCmdImmediateNormal: Replay(in, device, &GfxDevice::ImmediateNormal); break;
        case kGfxCmdImmediateColor: Replay(in, device, &GfxDevice::ImmediateColor); break;
        case kGfxCmdImmediateTexCoordAll: Replay(in, device, &GfxDevice::ImmediateTexCoordAll); break;
        case kGfxCmdImmediateTexCoord: Replay(in, device, &GfxDevice::ImmediateTexCoord); break;
        case kGfxCmdImmediateBegin: Replay(in, device, &GfxDevice::ImmediateBegin); break;
        case kGfxCmdImmediateEnd: Replay(in, device, &GfxDevice::ImmediateEnd); break;
        case kGfxCmdBeginProfileEvent: Replay(in, device, &GfxDevice::BeginProfileEvent); break;
        case kGfxCmdEndProfileEvent: Replay(in, device, &GfxDevice::EndProfileEvent); break;
        case kGfxCmdIssuePluginEventAndData: Replay(in, device, &GfxDevice::IssuePluginEventAndData); break;
        case kGfxCmdIssuePluginEventForAllPlugins: Replay(in, device, &GfxDevice::IssuePluginEventForAllPlugins); break;
        case kGfxCmdIssuePluginCustomTextureUpdate:
            Replay(in, device, &GfxDevice::IssuePluginCustomTextureUpdate);
            break;
        case kGfxCmdSetPlatformContext: Replay(in, device, &GfxDevice::SetPlatformContext); break;
        case kGfxCmdReleasePlatformContext: Replay(in, device, &GfxDevice::ReleasePlatformContext); break;
        case kGfxCmdSetPlatformContextData: Replay(in, device, &GfxDevice::SetPlatformContextData); break;
        case kGfxCmdExecutePlatformContexts:
        {
            const GfxExecutePlatformContextsCommand command = in.ReadValue<GfxExecutePlatformContextsCommand>();
            dynamic_array<void*> contexts(kMemTempAlloc);
            // The array starts uninitialised, so the loop must fill count entries before the
            // device sees it. The addresses follow the fixed record in the stream.
            contexts.resize_uninitialized(command.count);
            for (uint32_t i = 0; i < command.count; ++i)
                contexts[i] = in.ReadAddress<void>();
            device.ExecutePlatformContexts(contexts.data(), static_cast<int>(command.count), command.value1,
                                           command.value2, command.value3, command.value4, command.value5,
                                           command.value6);
            break;
        }
        case kGfxCmdExecuteCallbackWithData:
        {
            auto fn = in.ReadAddress<int(int, void*)>();
            // Taken by value because fields[1] may be rewritten below, and the command's own bytes
            // are left as they were.
            GfxCallbackWithDataCommand command = in.ReadValue<GfxCallbackWithDataCommand>();
            // This field carries a client surface record, which the callback cannot use on the
            // real device, so it is swapped for the real surface. Zero means no surface and stays
            // zero. When given is 0, the callback gets null and not the fields.
            if (command.fields[1] != 0)
            {
                RenderSurfaceBase* real = RealSurfaceOf(AddressOf<RenderSurfaceBase>(command.fields[1]));
                command.fields[1] = reinterpret_cast<uintptr_t>(real);
            }
            device.ExecuteCallbackWithData(fn, command.given != 0 ? command.fields : nullptr);
            break;
        }
        case kGfxCmdExecuteCallback:
        {
            auto fn = in.ReadAddress<int(int, void*)>();
            const int eventId = in.ReadValue<int32_t>();
            const uint64_t size = in.ReadValue<uint64_t>();
            // The payload has two forms. With size 16, sixteen bytes of data lie in the stream and
            // the callback sees them in place; with size 0 an address follows instead and is
            // passed on as it is. Both forms must be consumed, or the next id is misread.
            void* data = size > 0 ? const_cast<void*>(in.ReadArray(size)) : in.ReadAddress<void>();
            device.ExecuteCallback(fn, eventId, data, size);
            break;
        }
        default: return false;
    }
    return true;
}

// Handles what a draw binds: textures, property sheets and programs. Arrays are passed to the
// device straight from the reader's memory.
bool GfxDeviceWorker::RunShaderCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        case kGfxCmdSetTextures:
        {
            const ShaderType stage = static_cast<ShaderType>(in.ReadValue<int32_t>());
            const int count = in.ReadValue<int32_t>();
            // A count of zero means no array was written, so nothing may be read. The count is
            // widened before the multiplication so that the byte size is computed in 64 bits.
            const void* textures = count > 0 ? in.ReadArray(uint64_t(count) * sizeof(GfxTextureParam)) : nullptr;
            device.SetTextures(stage, count, static_cast<const GfxTextureParam*>(textures));
            break;
        }
        case kGfxCmdSetExtraShaderBindings:
        {
            const ShaderType stage = static_cast<ShaderType>(in.ReadValue<int32_t>());
            const int count = in.ReadValue<int32_t>();
            const void* bindings = count > 0 ? in.ReadArray(uint64_t(count) * sizeof(uint64_t)) : nullptr;
            device.SetExtraShaderBindings(stage, count, static_cast<const uint64_t*>(bindings));
            break;
        }
        case kGfxCmdSetTextureParams: Replay(in, device, &GfxDevice::SetTextureParams); break;
        case kGfxCmdSetShaderPropertiesCopied:
        {
            const uint64_t size = in.ReadValue<uint64_t>();
            const void* flat = in.ReadBufferData(size, false);
            // The sheet is rebuilt from its flattened bytes in temporary memory. If they do not
            // parse, the device call is skipped, but the bytes have been consumed and are still
            // released, so the stream stays in step.
            ShaderPropertySheet sheet(kMemTempAlloc);
            if (sheet.ReadFlattened(flat, size))
                device.SetShaderPropertiesCopied(sheet);
            in.ReleaseBufferData();
            break;
        }
        case kGfxCmdSetShaderPropertiesShared:
        {
            const ShaderPropertySheet* sheet = in.ReadAddress<const ShaderPropertySheet>();
            device.SetShaderPropertiesShared(*sheet);
            // The shared sheet is used through its address and not copied. This drops the
            // reference held for the command, so it comes after the device has read the sheet.
            sheet->Release();
            break;
        }
        case kGfxCmdSetShadersThreadable:
        {
            const GfxSetShadersCommand& record = in.ReadValue<GfxSetShadersCommand>();
            const GpuProgram* programs[kShaderTypeCount];
            const GpuProgramParameters* parameters[kShaderTypeCount];
            // Starts out null for every stage, because stages without a program have nothing in
            // the stream and are skipped below.
            const uint8_t* values[kShaderTypeCount] = {};
            for (int stage = 0; stage < kShaderTypeCount; ++stage)
            {
                programs[stage] = AddressOf<const GpuProgram>(record.programs[stage]);
                parameters[stage] = AddressOf<const GpuProgramParameters>(record.parameters[stage]);
            }
            for (int stage = 0; stage < kShaderTypeCount; ++stage)
            {
                // The writer sends a size and its values only for stages that have a program. With
                // programs in stages 0 and 1 alone, two sizes are read here and the other entries
                // stay null. Reading a size for an empty stage would eat into the next command.
                if (programs[stage] == nullptr)
                    continue;
                const uint32_t size = in.ReadValue<uint32_t>();
                values[stage] = size > 0 ? static_cast<const uint8_t*>(in.ReadArray(size)) : nullptr;
            }
            // The values have been read before this check, so a device of another kind logs an
            // error without disturbing the commands that follow.
            if (GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(&device))
                threadable->SetShadersThreadable(programs, parameters, values);
            else
                TEVRA_LOG_ERROR("The render thread's device cannot bind prepared shader programs");
            device.ClearMatrixChangeFlags();
            break;
        }
        case kGfxCmdDestroySubProgram: Replay(in, device, &GfxDevice::DestroySubProgram); break;
        default: return false;
    }
    return true;
}

// Handles buffer contents. Data may follow in the stream or be reached in other ways, depending on
// a command's flags.
bool GfxDeviceWorker::RunBufferCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        case kGfxCmdUpdateBuffer:
        {
            GfxBuffer* buffer = in.ReadAddress<GfxBuffer>();
            const bool hasData = in.ReadBool();
            const uint32_t flags = in.ReadValue<uint32_t>();
            // The command does not carry the byte count: it comes from the buffer itself, so the
            // size must be the same at replay as it was when the data was written. Bit 0 of flags
            // selects how ReadBufferData obtains the data.
            const void* data = hasData ? in.ReadBufferData(buffer->GetSize(), (flags & 1) != 0) : nullptr;
            device.UpdateBuffer(buffer, data, flags);
            in.ReleaseBufferData();
            break;
        }
        case kGfxCmdUploadBuffer:
        {
            const GfxUploadBufferCommand& record = in.ReadValue<GfxUploadBufferCommand>();
            GfxBuffer* buffer = AddressOf<GfxBuffer>(record.buffer);
            const uint32_t flags = record.flags;
            const void* data = record.hasData != 0 ? in.ReadBufferData(buffer->GetSize(), (flags & 1) != 0) : nullptr;
            device.UploadBuffer(buffer, data, flags);
            in.ReleaseBufferData();
            break;
        }
        case kGfxCmdBufferWrite:
        {
            const GfxBufferWriteCommand& record = in.ReadValue<GfxBufferWriteCommand>();
            GfxBuffer* buffer = AddressOf<GfxBuffer>(record.buffer);
            const uint32_t offset = uint32_t(record.offset), size = uint32_t(record.size);
            // Read before the buffer is mapped, so the bytes are consumed even if BeginBufferWrite
            // returns null and the write is skipped.
            const void* data = in.ReadBufferData(size, false);
            if (void* mapped = device.BeginBufferWrite(buffer, offset, size))
            {
                memcpy(mapped, data, size);
                device.EndBufferWrite(buffer, size);
            }
            in.ReleaseBufferData();
            break;
        }
        case kGfxCmdUpdateBufferSubRanges:
        {
            const GfxUpdateBufferSubRangesCommand& record = in.ReadValue<GfxUpdateBufferSubRangesCommand>();
            GfxBuffer* buffer = AddressOf<GfxBuffer>(record.buffer);
            // The fields are copied out before more is read. Three layouts follow: a count of 0
            // has no ranges; with bit 0 of flags set there is a ready array of ranges that hold
            // their own data pointers; otherwise the ranges and their bytes are packed into one
            // block.
            const uint32_t flags = record.flags, count = record.count;
            const uint64_t begin = record.begin, end = record.end;
            if (count == 0)
                device.UpdateBufferSubRanges(buffer, nullptr, 0, begin, end, flags);
            else if ((flags & 1) != 0)
            {
                const void* ranges = in.ReadBufferData(uint64_t(count) * sizeof(GfxBufferRange), true);
                device.UpdateBufferSubRanges(buffer, static_cast<const GfxBufferRange*>(ranges), int(count), begin, end,
                                             flags);
            }
            else
                UpdateGatheredRanges(in, buffer, count, begin, end, flags);
            in.ReleaseBufferData();
            break;
        }
        case kGfxCmdDeleteBuffer: Replay(in, device, &GfxDevice::DeleteBuffer); break;
        default: return false;
    }
    return true;
}

// Unpacks a block that starts with count pairs of 32-bit values, 8 bytes a pair, followed by the
// ranges' bytes back to back. For two ranges of 16 and 32 bytes the total is 64: pairs at 0 to 15,
// the first data at 16, the second at 32. The caller releases the block, also after an early
// return.
void GfxDeviceWorker::UpdateGatheredRanges(GfxCommandReader& in, GfxBuffer* buffer, uint32_t count, uint64_t begin,
                                           uint64_t end, uint32_t flags)
{
    const uint64_t total = in.ReadValue<uint64_t>();
    const uint8_t* block = static_cast<const uint8_t*>(in.ReadBufferData(total, false));
    // Makes sure the table of pairs fits before it is read: 3 ranges need at least 24 bytes. The
    // 8ull keeps the product in 64 bits, so a large count cannot wrap to a small one.
    FAIL_IF(block == nullptr || total < 8ull * count, "A gathered buffer update of %llu bytes cannot hold %u ranges",
            (unsigned long long)total, count);
    // Up to 124 ranges are built on the stack; from 125 on the array comes from the temporary
    // allocator.
    constexpr uint32_t kStackRanges = 124;
    GfxBufferRange stackRanges[kStackRanges];
    GfxBufferRange* ranges =
        count <= kStackRanges
            ? stackRanges
            : static_cast<GfxBufferRange*>(TEVRA_MALLOC_ALIGNED(kMemTempAlloc, count * sizeof(GfxBufferRange), 8));
    const uint8_t* bytes = block + 8ull * count;
    const uint8_t* blockEnd = block + total;
    bool fits = true;
    for (uint32_t i = 0; i < count && fits; ++i)
    {
        // memcpy takes the pair out of raw bytes without assuming anything about their alignment
        // or type.
        uint32_t pair[2];
        memcpy(pair, block + 8ull * i, sizeof(pair));
        // Compares the size with what is left instead of moving the pointer first, so no pointer
        // past the block's end is formed. With 40 bytes left and a size of 48, fits becomes false,
        // the pointer stays put and the loop ends.
        fits = uint64_t(blockEnd - bytes) >= pair[1];
        ranges[i] = GfxBufferRange{pair[0], pair[1], bytes};
        bytes += fits ? pair[1] : 0;
    }
    // It is all or nothing: one range that does not fit drops the whole update, so the device is
    // not given a partly filled array.
    if (fits)
        m_RealDevice->UpdateBufferSubRanges(buffer, ranges, int(count), begin, end, flags);
    else
        TEVRA_LOG_ERROR("A gathered buffer update's ranges run past its %llu bytes", (unsigned long long)total);
    // Reached whether or not the ranges fitted. The stack array must not go to the allocator.
    if (ranges != stackRanges)
        TEVRA_FREE(kMemTempAlloc, ranges);
}

// Handles render surfaces, render passes and debug names. Commands name client records, and the
// device must be given the real surfaces behind them, so nearly each case translates addresses
// before its call.
bool GfxDeviceWorker::RunSurfaceCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        case kGfxCmdAllocRenderSurface:
        {
            ClientRenderSurface* client = in.ReadAddress<ClientRenderSurface>();
            const bool color = in.ReadBool();
            // This fills in the link that later commands follow from the client's record to the
            // real surface. It is written on the render thread, in stream order, so a create
            // command that follows finds it.
            client->realSurface = device.AllocRenderSurface(color);
            break;
        }
        case kGfxCmdDeallocRenderSurface:
        {
            ClientRenderSurface* client = in.ReadAddress<ClientRenderSurface>();
            device.DeallocRenderSurface(client->realSurface);
            // The client's record is freed here and not by the client, because commands earlier in
            // the stream may still have named it. Once the client has written this command, it
            // must not use the record again.
            TEVRA_FREE(kMemGfxThread, client);
            break;
        }
        case kGfxCmdCreateColorRenderSurfacePlatform:
        {
            const GfxCreateSurfaceCommand& create = in.ReadValue<GfxCreateSurfaceCommand>();
            const GraphicsFormat format = static_cast<GraphicsFormat>(create.format);
            // CreateSurface does the shared bookkeeping; the lambda supplies the one device call
            // that differs between colour and depth.
            CreateSurface(create, [&](RenderSurfaceBase* real)
                          { return device.CreateColorRenderSurfacePlatform(real, format); });
            break;
        }
        case kGfxCmdCreateDepthRenderSurfacePlatform:
        {
            const GfxCreateSurfaceCommand& create = in.ReadValue<GfxCreateSurfaceCommand>();
            const int format = static_cast<int>(create.format);
            CreateSurface(create, [&](RenderSurfaceBase* real)
                          { return device.CreateDepthRenderSurfacePlatform(real, format); });
            break;
        }
        case kGfxCmdAliasRenderSurfacePlatform:
        {
            const GfxAliasSurfaceCommand& alias = in.ReadValue<GfxAliasSurfaceCommand>();
            // Works like CreateSurface for a surface that takes over an existing texture: the
            // description replaces the real record, and the failure bit is cleared after the copy.
            // Without a real record the command does nothing.
            if (RenderSurfaceBase* real = AddressOf<ClientRenderSurface>(alias.surface)->realSurface)
            {
                *real = alias.description;
                real->flags &= ~kSurfaceCreateFailed;
                device.AliasRenderSurfacePlatform(real, alias.texture);
            }
            break;
        }
        case kGfxCmdDestroyRenderSurfacePlatform:
            device.DestroyRenderSurfacePlatform(RealSurfaceOf(in.ReadAddress<RenderSurfaceBase>()));
            break;
        case kGfxCmdCopyRenderSurfaceDesc:
        {
            // The destination comes first in the stream here, while the resolve commands below
            // send the source first. Swapping the two reads would copy in the wrong direction.
            RenderSurfaceBase* dst = RealSurfaceOf(in.ReadAddress<RenderSurfaceBase>());
            RenderSurfaceBase* src = RealSurfaceOf(in.ReadAddress<RenderSurfaceBase>());
            device.CopyRenderSurfaceDesc(dst, src);
            break;
        }
        case kGfxCmdSetSurfaceScale:
        {
            RenderSurfaceBase* surface = RealSurfaceOf(in.ReadAddress<RenderSurfaceBase>());
            const float x = in.ReadValue<float>();
            const float y = in.ReadValue<float>();
            device.SetSurfaceScale(surface, x, y);
            in.Release();
            break;
        }
        case kGfxCmdResolveColorSurface:
        case kGfxCmdResolveDepthSurface:
        {
            RenderSurfaceBase* src = RealSurfaceOf(in.ReadAddress<RenderSurfaceBase>());
            RenderSurfaceBase* dst = RealSurfaceOf(in.ReadAddress<RenderSurfaceBase>());
            if (id == kGfxCmdResolveColorSurface)
                device.ResolveColorSurface(src, dst);
            else
                device.ResolveDepthSurface(src, dst);
            break;
        }
        case kGfxCmdGenerateMips: device.GenerateMips(RealSurfaceOf(in.ReadAddress<RenderSurfaceBase>())); break;
        case kGfxCmdSetRenderTargets:
        {
            // Taken by value because its surface pointers are replaced by real ones below. The
            // loop is bounded by the array's size as well as by the count, so a larger count
            // cannot run past the colour entries.
            GfxRenderTargetSetup setup = in.ReadValue<GfxRenderTargetSetup>();
            // A missing surface, or one whose real record does not exist, is the back buffer,
            // which the real device binds for a null entry.
            for (uint32_t i = 0; i < setup.colorCount && i < uint32_t(kMaxColorRenderTargets); ++i)
                setup.color[i] = LinkedRealSurface(setup.color[i]);
            setup.depth = LinkedRealSurface(setup.depth);
            device.SetRenderTargets(setup);
            break;
        }
        case kGfxCmdBeginRenderPass:
        {
            // The stream holds the depth attachment, a count with that many attachments, then a
            // count with that many subpasses. A zero count has no array after it, so ReadArray is
            // skipped.
            RenderPassSetup setup;
            setup.depthAttachment = in.ReadValue<int32_t>();
            const uint32_t attachments = in.ReadValue<uint32_t>();
            setup.attachments.resize_uninitialized(attachments);
            if (attachments != 0)
                memcpy(setup.attachments.data(), in.ReadArray(attachments * sizeof(RenderPassSetup::Attachment)),
                       attachments * sizeof(RenderPassSetup::Attachment));
            const uint32_t subPasses = in.ReadValue<uint32_t>();
            setup.subPasses.resize_uninitialized(subPasses);
            if (subPasses != 0)
                memcpy(setup.subPasses.data(), in.ReadArray(subPasses * sizeof(RenderPassSetup::SubPass)),
                       subPasses * sizeof(RenderPassSetup::SubPass));
            // The attachments were copied byte for byte and still point at client records. They
            // are switched over before the device sees the setup.
            for (RenderPassSetup::Attachment& attachment : setup.attachments)
                attachment.surface = LinkedRealSurface(attachment.surface);
            device.BeginRenderPass(setup);
            break;
        }
        case kGfxCmdNextSubPass: device.NextSubPass(); break;
        case kGfxCmdEndRenderPass: device.EndRenderPass(); break;
        case kGfxCmdSetRenderSurfaceName:
        {
            RenderSurfaceBase* surface = RealSurfaceOf(in.ReadAddress<RenderSurfaceBase>());
            const uint32_t length = in.ReadValue<uint32_t>();
            // The device receives only a pointer, so the end of the string has to lie within the
            // length bytes that were written. The same goes for the other name commands.
            device.SetRenderSurfaceName(surface, static_cast<const char*>(in.ReadArray(length)));
            break;
        }
        case kGfxCmdSetBufferName:
        {
            GfxBuffer* buffer = in.ReadAddress<GfxBuffer>();
            const uint32_t length = in.ReadValue<uint32_t>();
            device.SetBufferName(buffer, static_cast<const char*>(in.ReadArray(length)));
            break;
        }
        case kGfxCmdSetGpuProgramName:
        {
            GpuProgram* program = in.ReadAddress<GpuProgram>();
            const uint32_t length = in.ReadValue<uint32_t>();
            device.SetGpuProgramName(program, static_cast<const char*>(in.ReadArray(length)));
            break;
        }
        case kGfxCmdSetStereoRenderTarget: Replay(in, device, &GfxDevice::SetStereoRenderTarget); break;
        case kGfxCmdSetRenderSurfaceColorOption:
        case kGfxCmdSetRenderSurfaceDepthOption:
        {
            RenderSurfaceBase* surface = RealSurfaceOf(in.ReadAddress<RenderSurfaceBase>());
            const bool enable = in.ReadBool();
            // The two options have the same payload and differ only in the device method that
            // takes it.
            if (id == kGfxCmdSetRenderSurfaceColorOption)
                device.SetRenderSurfaceColorOption(surface, enable);
            else
                device.SetRenderSurfaceDepthOption(surface, enable);
            in.Release();
            break;
        }
        case kGfxCmdSetRenderSurfaceSampler:
        {
            // Five values of mixed types are read into locals one statement at a time, which fixes
            // their order. The device call then uses them in whatever order its parameters need.
            RenderSurfaceBase* surface = RealSurfaceOf(in.ReadAddress<RenderSurfaceBase>());
            const int filter = in.ReadValue<int32_t>();
            const int anisotropy = in.ReadValue<int32_t>();
            const bool wrap = in.ReadBool();
            const float mipBias = in.ReadValue<float>();
            device.SetRenderSurfaceSampler(surface, filter, anisotropy, wrap, mipBias);
            in.Release();
            break;
        }
        case kGfxCmdSetRenderDepthSurfaceSampler:
        {
            RenderSurfaceBase* surface = RealSurfaceOf(in.ReadAddress<RenderSurfaceBase>());
            // The compare flag comes ahead of the filter here; apart from that the payload is the
            // same as for the colour sampler command above.
            const bool compare = in.ReadBool();
            const int filter = in.ReadValue<int32_t>();
            const int anisotropy = in.ReadValue<int32_t>();
            const bool wrap = in.ReadBool();
            const float mipBias = in.ReadValue<float>();
            device.SetRenderDepthSurfaceSampler(surface, compare, filter, anisotropy, wrap, mipBias);
            in.Release();
            break;
        }
        case kGfxCmdSetRenderSurfaceUsage:
        {
            const GfxSurfaceUsageCommand& usage = in.ReadValue<GfxSurfaceUsageCommand>();
            device.SetRenderSurfaceUsage(RealSurfaceOf(AddressOf<RenderSurfaceBase>(usage.surface)), usage.flags);
            break;
        }
        case kGfxCmdSetBackBufferColorDepthSurface:
        {
            RenderSurfaceBase* color = RealSurfaceOf(in.ReadAddress<RenderSurfaceBase>());
            RenderSurfaceBase* depth = RealSurfaceOf(in.ReadAddress<RenderSurfaceBase>());
            // Reading inside the braces is well defined, since the elements of a braced list are
            // evaluated from left to right. The proxies are repointed after the device call, so
            // that they pick up the back buffer surfaces it has just set.
            ClientRenderSurface* const proxies[2] = {in.ReadAddress<ClientRenderSurface>(),
                                                     in.ReadAddress<ClientRenderSurface>()};
            device.SetBackBufferColorDepthSurface(color, depth);
            PointProxiesAtBackBuffer(proxies, &device);
            break;
        }
        case kGfxCmdDiscardContents:
            // The device may change the surface it is handed: it is the client record's own field.
            device.DiscardContents(in.ReadAddress<ClientRenderSurface>()->realSurface);
            break;
        case kGfxCmdSetFrameTimingInfo:
            // The command carries an address, so the timing data must still exist when the render
            // thread gets here.
            device.SetFrameTimingInfo(*in.ReadAddress<const FrameTimingInfo>());
            in.Release();
            break;
        default: return false;
    }
    return true;
}

// Handles texture uploads, copies and readbacks. Several of these answer the client: the result is
// written through an address in the command, and the acknowledgement follows.
bool GfxDeviceWorker::RunTextureCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        case kGfxCmdRegisterNativeTexture: Replay(in, device, &GfxDevice::RegisterNativeTexture); break;
        case kGfxCmdUnregisterNativeTexture: Replay(in, device, &GfxDevice::UnregisterNativeTexture); break;
        case kGfxCmdDeleteTexture: Replay(in, device, &GfxDevice::DeleteTexture); break;
        case kGfxCmdCopyTexture: Replay(in, device, &GfxDevice::CopyTexture); break;
        case kGfxCmdCopyTextureRegion: Replay(in, device, &GfxDevice::CopyTextureRegion); break;
        case kGfxCmdCopyTextureRect: Replay(in, device, &GfxDevice::CopyTextureRect); break;
        case kGfxCmdUploadTexture2D:
        {
            // The record is copied by value, so its fields can still be used after the reader has
            // moved on to the pixel data.
            const GfxUploadTexture2DCommand r = in.ReadValue<GfxUploadTexture2DCommand>();
            const uint8_t* data = static_cast<const uint8_t*>(in.ReadBufferData(uint32_t(r.dataSize), false));
            device.UploadTexture2D(r.id, r.dimension, data, r.dataSize, r.width, r.height,
                                   static_cast<GraphicsFormat>(r.format), r.mipCount, r.flags);
            in.ReleaseBufferData();
            break;
        }
        case kGfxCmdUploadTextureSubData2D:
        {
            const GfxUploadTextureSubData2DCommand r = in.ReadValue<GfxUploadTextureSubData2DCommand>();
            const uint8_t* data = static_cast<const uint8_t*>(in.ReadBufferData(uint32_t(r.dataSize), false));
            device.UploadTextureSubData2D(r.id, data, r.dataSize, r.mip, r.x, r.y, r.width, r.height,
                                          static_cast<GraphicsFormat>(r.format), r.flags);
            in.ReleaseBufferData();
            break;
        }
        case kGfxCmdUploadTextureCube:
        case kGfxCmdUploadTexture3D:
        case kGfxCmdUploadTexture2DArray:
        case kGfxCmdUploadTextureCubeArray:
        {
            const GfxUploadTextureCommand r = in.ReadValue<GfxUploadTextureCommand>();
            // Four uploads share one record, and sizes means different things to them: the cube
            // upload uses two entries, the others three.
            const int* s = r.sizes;
            // The array uploads carry every element after the record, as the client wrote them.
            const uint64_t bytes = id == kGfxCmdUploadTexture2DArray     ? Texture2DArrayUploadBytes(r.dataSize, s[2])
                                   : id == kGfxCmdUploadTextureCubeArray ? TextureCubeArrayUploadBytes(s[0], s[2])
                                                                         : uint64_t(std::max(r.dataSize, 0));
            // The byte count must come out the same as on the client, or the next id is read from
            // the wrong place. For cube arrays it is worked out from the sizes and not from
            // dataSize; for cube and 3D textures a negative dataSize counts as 0. The device still
            // gets the dataSize from the record.
            const uint8_t* data = static_cast<const uint8_t*>(in.ReadBufferData(bytes, false));
            const GraphicsFormat format = static_cast<GraphicsFormat>(r.format);
            if (id == kGfxCmdUploadTextureCube)
                device.UploadTextureCube(r.id, data, r.dataSize, s[0], s[1], format, r.mipCount, r.flags);
            else if (id == kGfxCmdUploadTexture3D)
                device.UploadTexture3D(r.id, data, r.dataSize, s[0], s[1], s[2], format, r.mipCount, r.flags);
            else if (id == kGfxCmdUploadTexture2DArray)
                device.UploadTexture2DArray(r.id, data, r.dataSize, s[0], s[1], s[2], format, r.mipCount, r.flags);
            else
                device.UploadTextureCubeArray(r.id, data, r.dataSize, s[0], s[1], s[2], format, r.mipCount, r.flags);
            in.ReleaseBufferData();
            break;
        }
        case kGfxCmdCreateExternalTexture:
        {
            const GfxCreateExternalTextureCommand& r = in.ReadValue<GfxCreateExternalTextureCommand>();
            *AddressOf<uint64_t>(r.result) = device.CreateExternalTexture(r.id, r.format, r.flags, r.width, r.height);
            // The result is stored before the signal, because the client is waiting for it and
            // reads it as soon as it wakes. After the signal that memory may be gone.
            m_AcknowledgeSemaphore.Signal();
            break;
        }
        case kGfxCmdUpdateExternalTexture:
        {
            const GfxUpdateExternalTextureCommand r = in.ReadValue<GfxUpdateExternalTextureCommand>();
            // With no data the size passed on is 0 too, so the device does not see a null pointer
            // together with a length.
            const void* data = r.dataSize > 0 ? in.ReadBufferData(r.dataSize, false) : nullptr;
            device.UpdateExternalTexture(r.id, r.value1, r.value2, r.value3, data, data != nullptr ? r.dataSize : 0,
                                         r.value4);
            in.ReleaseBufferData();
            break;
        }
        case kGfxCmdReadPixels:
        {
            void* destination = in.ReadAddress<void>();
            // Six consecutive 32-bit values, read in a loop so that their order is fixed. The
            // result address follows them and can be read only afterwards.
            int32_t r[6];
            for (int32_t& value : r)
                value = in.ReadValue<int32_t>();
            uint8_t* result = in.ReadAddress<uint8_t>();
            *result = device.ReadPixels(destination, r[0], r[1], r[2], r[3], r[4], r[5]) ? 1 : 0;
            m_AcknowledgeSemaphore.Signal();
            break;
        }
        case kGfxCmdReadbackImage:
        {
            const GfxReadbackImageCommand r = in.ReadValue<GfxReadbackImageCommand>();
            ImageReference* image = reinterpret_cast<ImageReference*>(static_cast<uintptr_t>(r.image));
            uint8_t* result = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(r.result));
            *result = device.ReadbackImage(r.left, r.bottom, r.right, r.top, *image) ? 1 : 0;
            // As with the other answering commands, image and result are the client's and are used
            // only before this signal.
            m_AcknowledgeSemaphore.Signal();
            break;
        }
        case kGfxCmdGrabIntoRenderTexture:
        {
            RenderSurfaceBase* color = RealSurfaceOf(in.ReadAddress<RenderSurfaceBase>());
            RenderSurfaceBase* depth = RealSurfaceOf(in.ReadAddress<RenderSurfaceBase>());
            int32_t r[4];
            for (int32_t& value : r)
                value = in.ReadValue<int32_t>();
            device.GrabIntoRenderTexture(color, depth, r[0], r[1], r[2], r[3]);
            break;
        }
        case kGfxCmdCreateAsyncReadbackData:
            in.ReadAddress<ThreadedAsyncReadbackData>()->deviceRecord = device.CreateAsyncReadbackData();
            break;
        case kGfxCmdDeleteAsyncReadbackData:
        {
            ThreadedAsyncReadbackData* record = in.ReadAddress<ThreadedAsyncReadbackData>();
            // The device's part is deleted first because its pointer is kept in the record, which
            // is freed right after. The record belongs to the render thread from the moment this
            // command is written.
            device.DeleteAsyncReadbackData(record->deviceRecord);
            TEVRA_DELETE(record, kMemGfxThread);
            break;
        }
        case kGfxCmdRequestAsyncReadbackData:
        {
            ThreadedAsyncReadbackData* record = in.ReadAddress<ThreadedAsyncReadbackData>();
            const GfxReadbackDesc& request = in.ReadValue<GfxReadbackDesc>();
            const int32_t sourceDepth = in.ReadValue<int32_t>();
            const int32_t sourceMipCount = in.ReadValue<int32_t>();
            const int32_t number = in.ReadValue<int32_t>();
            // The whole payload is read before the device call, and Publish comes after it, so
            // what is published includes the effect of this request.
            device.RequestAsyncReadbackData(record->deviceRecord, request, sourceDepth, sourceMipCount);
            record->Publish(number);
            break;
        }
        case kGfxCmdUpdateAsyncReadbackData:
        {
            ThreadedAsyncReadbackData* record = in.ReadAddress<ThreadedAsyncReadbackData>();
            const bool wait = in.ReadBool();
            const int32_t number = in.ReadValue<int32_t>();
            device.UpdateAsyncReadbackData(record->deviceRecord, wait);
            record->Publish(number);
            // The signal is given only when the command asked to wait. The client has to wait in
            // exactly that case: a wait without a signal would hang, and a signal without a wait
            // would let a later one through too early.
            if (wait)
                m_AcknowledgeSemaphore.Signal();
            break;
        }
        case kGfxCmdSetTextureName:
        {
            const TextureID texture = in.ReadValue<uint32_t>();
            const uint32_t length = in.ReadValue<uint32_t>();
            device.SetTextureName(texture, static_cast<const char*>(in.ReadArray(length)));
            break;
        }
        default: return false;
    }
    return true;
}

// Handles frames, fences, statistics, thread ownership and the commands that end a loop. endsLoop
// is only ever set to true here, so the caller must pass it in as false.
bool GfxDeviceWorker::RunFrameCommand(uint32_t id, GfxCommandReader& in, bool& endsLoop)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        case kGfxCmdBeforeFramePresent: Replay(in, device, &GfxDevice::BeforeFramePresent); break;
        case kGfxCmdBeginFrame: Replay(in, device, &GfxDevice::BeginFrame); break;
        case kGfxCmdEndFrame: Replay(in, device, &GfxDevice::EndFrame); break;
        case kGfxCmdInvokeOnDeviceThread:
        case kGfxCmdInvokeRegisteredDeviceCallbacks:
        {
            const uint64_t count = in.ReadValue<uint64_t>();
            // Both commands carry a count and that many 64-bit function addresses, used in place.
            // They differ in the second argument the functions are given.
            const uint64_t* functions = static_cast<const uint64_t*>(in.Reserve(uint32_t(count * 8), 8));
            if (id == kGfxCmdInvokeOnDeviceThread)
            {
                for (uint64_t i = 0; i < count; ++i)
                    AddressOf<void(GfxDevice*, bool)>(functions[i])(&device, true);
            }
            else
            {
                // The client has run phase 0 of each on its own thread.
                for (uint64_t i = 0; i < count; ++i)
                    AddressOf<void(GfxDevice*, int)>(functions[i])(&device, 1);
            }
            break;
        }
        case kGfxCmdPresentFrame:
        {
            const GfxPresentCommand present = in.ReadValue<GfxPresentCommand>();
            // A parameter of -1 stands for a present without one and selects the plain call.
            if (present.presentParam == -1)
                device.PresentFrame();
            else
                device.PresentFrameWithParam(present.presentParam);
            // The signal follows the present, so a thread in WaitForPresentDone wakes once the
            // device call has returned. It is sent only if bit 0 is set, so the client must wait
            // only for presents it marked this way.
            if ((present.signal & 1) != 0)
                m_PresentDoneSemaphore.Signal();
            in.Release();
            break;
        }
        case kGfxCmdHandleInvalidState:
        {
            bool* result = in.ReadAddress<bool>();
            *result = device.HandleInvalidState();
            m_AcknowledgeSemaphore.Signal();
            break;
        }
        case kGfxCmdFlushCommands:
            device.FlushCommands();
            in.Release();
            break;
        case kGfxCmdFinishRendering:
            device.FinishRendering();
            // Space is released before the signal, so the client finds it already free when it
            // wakes. A flush, by contrast, sends no acknowledgement and must not be waited for.
            in.Release();
            m_AcknowledgeSemaphore.Signal();
            break;
        case kGfxCmdInsertCPUFence:
        {
            // Counts up and skips 0: after 0xFFFFFFFF comes 1. The numbers handed out on the
            // client have to skip 0 as well, or the two sides drift apart by one at the wrap.
            uint32_t passed = m_CPUFencesPassed.load(std::memory_order_relaxed) + 1;
            if (passed == 0)
                passed = 1;
            // Stored before the signal, so a waiter that wakes up sees the new count. The release
            // order pairs with the acquire in HasCPUFencePassed.
            m_CPUFencesPassed.store(passed, std::memory_order_release);
            m_CPUFenceSemaphore.Signal();
            break;
        }
        case kGfxCmdRestoreDeviceState:
        {
            const char* reason = in.ReadAddress<const char>();
            ClientRenderSurface* const proxies[2] = {in.ReadAddress<ClientRenderSurface>(),
                                                     in.ReadAddress<ClientRenderSurface>()};
            // The client waits until the proxies have been repointed, so it does not go on with
            // surfaces from before the restore. The reason string has to live only until then.
            device.RestoreDeviceState(reason);
            PointProxiesAtBackBuffer(proxies, &device);
            m_AcknowledgeSemaphore.Signal();
            break;
        }
        case kGfxCmdSetDisplayTarget:
        {
            const int displayIndex = in.ReadValue<int32_t>();
            ClientRenderSurface* const proxies[2] = {in.ReadAddress<ClientRenderSurface>(),
                                                     in.ReadAddress<ClientRenderSurface>()};
            device.SetDisplayTarget(displayIndex);
            PointProxiesAtBackBuffer(proxies, &device);
            break;
        }
        // Marks the place in the stream where ordered requests may be carried out: commands
        // written before it have been replayed by now.
        case kGfxCmdCreateGpuProgramQueue: ServeProgramRequests(true); break;
        case kGfxCmdAsyncUploadTimeSlicedUpdate: Replay(in, device, &GfxDevice::AsyncUploadTimeSlicedUpdate); break;
        case kGfxCmdWaitOnAsyncUpload: Replay(in, device, &GfxDevice::WaitOnAsyncUpload); break;
        case kGfxCmdResetFrameStats: Replay(in, device, &GfxDevice::ResetFrameStats); break;
        case kGfxCmdBeginFrameStats:
            // The render thread's own time: from here to the end, less the time it slept.
            device.GetFrameStats().BeginMeasure();
            // Idle time is summed afresh for each measurement, so sleep before this point does not
            // count against it.
            m_IdleTicks = 0;
            break;
        case kGfxCmdEndFrameStats:
            // Ticks become nanoseconds and then seconds: 2,500,000 ns asleep is passed on as
            // 0.0025.
            device.GetFrameStats().EndRenderThreadMeasure(TicksToNanoseconds(m_IdleTicks) / 1000000000.0);
            break;
        case kGfxCmdSaveStats: Replay(in, device, &GfxDevice::SaveStats); break;
        case kGfxCmdRestoreStats: Replay(in, device, &GfxDevice::RestoreStats); break;
        case kGfxCmdGetFrameStatsCopy:
        {
            // The copy lets the client read statistics without touching the device. No
            // acknowledgement is sent, so GetFrameStats returns the latest copy made, which may be
            // older than the client's last request.
            std::lock_guard<std::mutex> lock(m_StatsMutex);
            m_StatsCopy = device.GetFrameStats();
            break;
        }
        case kGfxCmdReleaseThreadOwnership:
            // The client takes the device on its own thread until it gives it back.
            device.ReleaseThreadOwnership();
            // Signalled after the release, so the client can take the device as soon as it wakes.
            // Until the acquire command, the client must not send commands that use the device,
            // since this thread would replay them without owning it.
            m_AcknowledgeSemaphore.Signal();
            break;
        case kGfxCmdAcquireThreadOwnership:
            // The client must have given up the device before it writes this command. The
            // acknowledgement tells it that the render thread holds the device again.
            device.AcquireThreadOwnership();
            SetGfxThread(GetCurrentGfxThreadID());
            m_AcknowledgeSemaphore.Signal();
            break;
        case kGfxCmdQuit:
            in.Release();
            // Says only that the quit was reached. The thread still has to leave its loop and
            // remove its callback, so the owner must join it through StopThread before destroying
            // the worker.
            m_AcknowledgeSemaphore.Signal();
            endsLoop = true;
            break;
        case kGfxCmdCallDisplayList: CallDisplayList(in); break;
        case kGfxCmdInsertGPUFence:
        case kGfxCmdWaitOnGPUFence:
        {
            GPUFence* fence = in.ReadAddress<GPUFence>();
            // An insert has one more value after the stage, which a wait does not have, so that
            // value is read only in its own branch.
            const int stage = in.ReadValue<int32_t>();
            if (id == kGfxCmdInsertGPUFence)
                device.InsertGPUFence(fence, stage, in.ReadValue<int32_t>());
            else
                device.WaitOnGPUFence(fence, stage);
            // The reference the client took for this command.
            fence->Release(device);
            break;
        }
        case kGfxCmdEndOfDisplayList:
            in.Release();
            endsLoop = true;
            break;
        case kGfxCmdEndOfLoop: endsLoop = true; break;
        case kGfxCmdNestedStream:
            // Replays the nested stream to its end before the next command of this one. A null
            // stream is skipped. Whatever ends the inner loop does not set endsLoop here, so the
            // outer stream goes on.
            if (ThreadedStreamBuffer* nested = in.ReadAddress<ThreadedStreamBuffer>())
                RunCommands(*nested);
            break;
        default: return false;
    }
    return true;
}

// Called on the thread that is waiting, while the render thread may be stuck. It only logs and
// reads the atomic last command, so it does not itself wait on the render thread.
void GfxDeviceWorker::ReportStall(const char* what, uint32_t waitedMs) const
{
    TEVRA_LOG_WARNING("The render thread has not answered for %u ms (waiting for %s; last command carried out: %u)",
                      waitedMs, what, GetLastCommand());
}

// Covers the case where the ring is full and the writer waits inside the stream, out of reach of
// WaitReportingStalls. The interval is read once, when the hook is set, so a later change applies
// to this ring only after another call.
void GfxDeviceWorker::ReportRingStalls(ThreadedStreamBuffer& ring)
{
    ring.SetWriterStallHook(
        [](void* worker, uint32_t waitedMs)
        { static_cast<const GfxDeviceWorker*>(worker)->ReportStall("room in the command ring", waitedMs); },
        this, static_cast<uint32_t>(GetStallReportInterval()));
}

// Waits for as long as it takes, and logs each time an interval passes without a signal: with
// 10000 ms, reports come at 10000, 20000 and so on. It does not give up, since the caller cannot
// go on without the answer.
void GfxDeviceWorker::WaitReportingStalls(PlatformSemaphore& semaphore, const char* what)
{
    uint32_t waitedMs = 0;
    for (;;)
    {
        // Read again on each round, so a changed interval takes effect from the next round of a
        // wait already in progress.
        const int interval = GetStallReportInterval();
        if (semaphore.WaitForSignal(interval))
            return;
        waitedMs += static_cast<uint32_t>(interval);
        ReportStall(what, waitedMs);
    }
}

// Call this once for each command that acknowledges. The signal does not say which command it
// answers, so a missed or extra wait would shift the later answers.
void GfxDeviceWorker::WaitForAcknowledgement()
{
    WaitReportingStalls(m_AcknowledgeSemaphore, "an acknowledgement");
}

void GfxDeviceWorker::WaitForPresentDone()
{
    WaitReportingStalls(m_PresentDoneSemaphore, "the present");
}

// The semaphore is the request's own, signalled by ServeProgramRequests, so threads waiting for
// different programs do not wake each other.
void GfxDeviceWorker::WaitForProgram(PlatformSemaphore& done)
{
    WaitReportingStalls(done, "a GPU program");
}

// The signed difference keeps working when the counter wraps, as long as the two numbers are less
// than 2^31 apart. Fence 5 with 3 passed gives 2, not yet; fence 0xFFFFFFFF with 1 passed gives
// -2, passed.
bool GfxDeviceWorker::HasCPUFencePassed(uint32_t fence) const
{
    return static_cast<int32_t>(fence - m_CPUFencesPassed.load(std::memory_order_acquire)) <= 0;
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    // The condition is checked again after each wake, because the semaphore gets a signal for each
    // fence and signals of earlier ones may still be stored. Such a wake just costs another round.
    while (!HasCPUFencePassed(fence))
        WaitReportingStalls(m_CPUFenceSemaphore, "a CPU fence");
}

// Sets the count so that the next replayed fence becomes last + 1: after 40 comes 41, and 40
// itself counts as passed. The insert command loads and stores in two steps, so this must not run
// while one may be replaying. It does not signal, so a thread already waiting is not woken by it.
void GfxDeviceWorker::RestartCPUFencesAfter(uint32_t last)
{
    m_CPUFencesPassed.store(last, std::memory_order_release);
}

void GfxDeviceWorker::GetFrameStats(GfxDeviceStats& out)
{
    // The same lock is held while the render thread writes the copy, so the caller gets one
    // consistent set of figures.
    std::lock_guard<std::mutex> lock(m_StatsMutex);
    out = m_StatsCopy;
}
