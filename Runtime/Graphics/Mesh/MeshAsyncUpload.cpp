#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"
#include <algorithm>
#include <limits>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Threads/CappedSemaphore.h"
#include "Runtime/Threads/ConcurrentFreeList.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
const MemLabelId kCommandLabel{kMemGfxDeviceId};
constexpr size_t kInitialCommandRecords = 32;

// What precedes each command in its record: the free list's link word, and whether the record
// has held a command before (a new record is zero-filled) or came from the heap.
struct alignas(16) CommandRecordHeader
{
    void* link;
    uint32_t used;
    uint32_t fromHeap;
};
constexpr size_t kCommandOffset = (sizeof(CommandRecordHeader) + alignof(MeshUploadCommand) - 1) /
                                  alignof(MeshUploadCommand) * alignof(MeshUploadCommand);
static_assert(alignof(MeshUploadCommand) <= 16, "records are 16-byte aligned");

ConcurrentFreeList* s_CommandPool = nullptr;
CappedSemaphore* s_UploadSignal = nullptr;
std::atomic<size_t> s_RecordsUsed{0};

CommandRecordHeader& HeaderOf(MeshUploadCommand* command)
{
    return *reinterpret_cast<CommandRecordHeader*>(reinterpret_cast<char*>(command) - kCommandOffset);
}

void CreateMeshUploadPool(void*)
{
    s_CommandPool = TEVRA_NEW(ConcurrentFreeList, kCommandLabel)(kCommandOffset + sizeof(MeshUploadCommand),
                                                                 kInitialCommandRecords, kCommandLabel);
    s_UploadSignal = TEVRA_NEW(CappedSemaphore, kCommandLabel)(1);
}

void DestroyMeshUploadPool(void*)
{
    TEVRA_DELETE(s_CommandPool, kCommandLabel);
    s_CommandPool = nullptr;
    TEVRA_DELETE(s_UploadSignal, kCommandLabel);
    s_UploadSignal = nullptr;
    s_RecordsUsed.store(0, std::memory_order_relaxed);
}

StaticCallbackNode s_MeshUploadPoolNode(&CreateMeshUploadPool, &DestroyMeshUploadPool);

void SignalUploadState()
{
    if (s_UploadSignal != nullptr)
        s_UploadSignal->Signal(1);
}

void Finish(MeshUploadCommand& command, MeshUploadState state)
{
    command.state.store(state, std::memory_order_release);
    SignalUploadState();
}

// The job: the read bytes converted into the device's layout in the ring's extra space.
void PrepareMeshBuffersJob(void* userData)
{
    MeshUploadCommand& command = *static_cast<MeshUploadCommand*>(userData);
    const VertexData& destination = command.destinationLayout;
    if (command.needsConversion)
    {
        const VertexData& source = command.sourceLayout;
        uint8_t* staging = const_cast<uint8_t*>(command.staging);
        std::fill(staging, staging + destination.GetDataSize(), uint8_t{0});
        ConvertVertexChannels(source.GetVertexCount(), source.GetChannelMask() & destination.GetChannelMask(),
                              source.GetStreams(), source.GetChannels().channels, command.readData,
                              destination.GetStreams(), destination.GetChannels().channels, staging);
    }
    if (command.keepBytesForCollision)
        command.collisionBytes.assign(command.staging, command.staging + destination.GetDataSize());
}

// On the read's completion: a failed read (or one shorter than the layout) ends the command; a
// good one schedules the conversion, which the device-thread step waits for.
JobFence OnMeshDataRead(int success, const AsyncUploadCallbackData& data)
{
    MeshUploadCommand& command = *static_cast<MeshUploadCommand*>(data.userData);
    const bool complete = success != 0 && data.buffer != nullptr && data.readSize >= command.sourceLayout.GetDataSize() &&
                          (!command.needsConversion ||
                           (data.extraBuffer != nullptr && data.extraSize >= command.destinationLayout.GetDataSize()));
    if (!complete)
    {
        Finish(command, kMeshUploadReadFailed);
        // A failed read never reaches the device-thread step, which would drop this reference.
        if (success == 0)
            ReleaseMeshUploadCommand(&command);
        return JobFence();
    }
    command.readData = static_cast<const uint8_t*>(data.buffer);
    command.staging = command.needsConversion ? static_cast<const uint8_t*>(data.extraBuffer) : command.readData;
    JobFence fence;
    ScheduleJob(fence, &PrepareMeshBuffersJob, &command);
    return fence;
}

// The buffer is made through the main thread's device, so that a threaded client gives it the
// record it keeps for its buffers (the mesh uses it through that device afterwards), and filled
// and named by the device the upload runs on.
void MakeBuffer(GfxDevice& device, GfxBuffer*& slot, uint64_t size, uint32_t stride, int32_t target, const void* bytes,
                const char* name)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.stride = stride;
    desc.target = target;
    desc.usage = kGfxBufferUsageStatic;
    slot = GetUncheckedGfxDevice().CreateBuffer(desc);
    if (slot == nullptr)
        return;
    device.UpdateBuffer(slot, bytes, 0);
    device.SetBufferName(slot, name);
}

// On the device's thread: the buffers are made and filled from the staging bytes and the copied
// indices. Buffers are made here rather than in the job because a real device's buffer objects
// belong to its own thread.
int UploadMeshBuffers(GfxDevice& device, const AsyncUploadCallbackData& data)
{
    MeshUploadCommand& command = *static_cast<MeshUploadCommand*>(data.userData);
    if (command.state.load(std::memory_order_acquire) == kMeshUploadPending)
    {
        const VertexData& layout = command.destinationLayout;
        const uint32_t vertexCount = layout.GetVertexCount();
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = layout.GetStream(s);
            if (stream.channelMask == 0 || vertexCount == 0)
                continue;
            MakeBuffer(device, command.vertexBuffers[s], uint64_t(vertexCount) * stream.stride, stream.stride,
                       kGfxBufferTargetVertex, command.staging + stream.offset, command.name.c_str());
        }
        if (command.indexCount != 0)
            MakeBuffer(device, command.indexBuffer, uint64_t(command.indexCount) * command.indexStride,
                       command.indexStride, kGfxBufferTargetIndex, command.indexBytes.data(), command.name.c_str());
        command.indexBytes.clear_dealloc();
        Finish(command, kMeshUploadBuffersCreated);
    }
    ReleaseMeshUploadCommand(&command);
    return kAsyncUploadDone;
}

void ReleaseUntakenBuffers(MeshUploadCommand& command)
{
    bool any = command.indexBuffer != nullptr;
    for (GfxBuffer* buffer : command.vertexBuffers)
        any = any || buffer != nullptr;
    if (!any || !IsGfxDevice())
        return;
    GfxDevice& device = GetUncheckedGfxDevice();
    for (GfxBuffer*& buffer : command.vertexBuffers)
        if (buffer != nullptr)
        {
            device.DeleteBuffer(buffer);
            buffer = nullptr;
        }
    if (command.indexBuffer != nullptr)
        device.DeleteBuffer(command.indexBuffer);
    command.indexBuffer = nullptr;
}
} // namespace

MeshUploadCommand* AcquireMeshUploadCommand()
{
    void* record = nullptr;
    bool fromHeap = false;
    if (s_CommandPool != nullptr)
        record = s_CommandPool->Allocate();
    else
    {
        // Before start-up (or after the cleanup) there is no pool.
        record = TEVRA_MALLOC_ALIGNED(kCommandLabel, kCommandOffset + sizeof(MeshUploadCommand), 16);
        fromHeap = true;
    }
    CommandRecordHeader& header = *static_cast<CommandRecordHeader*>(record);
    if (!fromHeap && header.used == 0)
        s_RecordsUsed.fetch_add(1, std::memory_order_relaxed);
    header.used = 1;
    header.fromHeap = fromHeap ? 1 : 0;
    MeshUploadCommand* command = new (static_cast<char*>(record) + kCommandOffset) MeshUploadCommand();
    command->refCount.store(1, std::memory_order_relaxed);
    return command;
}

void ReleaseMeshUploadCommand(MeshUploadCommand* command)
{
    if (command == nullptr || command->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    ReleaseUntakenBuffers(*command);
    CommandRecordHeader& header = HeaderOf(command);
    const bool fromHeap = header.fromHeap != 0;
    command->~MeshUploadCommand();
    if (fromHeap || s_CommandPool == nullptr)
        TEVRA_FREE(kCommandLabel, &header);
    else
        s_CommandPool->Deallocate(&header);
}

void SubmitMeshUploadCommand(MeshUploadCommand& command)
{
    command.refCount.fetch_add(1, std::memory_order_relaxed);
    command.state.store(kMeshUploadPending, std::memory_order_relaxed);
    command.needsConversion = !VertexData::LayoutEquals(command.sourceLayout, command.destinationLayout);
    AsyncUploadManager* manager = GetAsyncUploadManagerPtr();
    const uint64_t extraSize = command.needsConversion ? command.destinationLayout.GetDataSize() : 0;
    const uint64_t limit = std::numeric_limits<uint32_t>::max();
    // Without a device nothing would ever run the upload, so it fails at once; the manager
    // addresses 32-bit file offsets and ring sizes.
    if (manager == nullptr || !IsGfxDevice() || command.fileOffset > limit || extraSize > limit ||
        uint64_t(command.byteSize) + extraSize > limit)
    {
        Finish(command, kMeshUploadReadFailed);
        ReleaseMeshUploadCommand(&command);
        return;
    }
    const AsyncUploadCallbacks callbacks = {&OnMeshDataRead, &UploadMeshBuffers, &command};
    const AsyncUploadHandle handle =
        manager->QueueUploadAsset(command.path.c_str(), static_cast<uint32_t>(command.fileOffset), command.byteSize,
                                  static_cast<uint32_t>(extraSize), callbacks);
    command.request = handle.command;
    command.requestVersion = handle.version;
}

MeshUploadState WaitForMeshUpload(MeshUploadCommand& command)
{
    if (command.state.load(std::memory_order_acquire) == kMeshUploadPending &&
        !AsyncUploadManager::HasCompleted(command.request, command.requestVersion))
    {
        if (!IsGfxDevice())
            return kMeshUploadReadFailed; // nothing would ever run the upload
        AsyncUploadSettings settings;
        GetAsyncUploadSettingsOfQualityLevel(settings);
        GetGfxDevice().SyncAsyncUpload(command.request, command.requestVersion, settings);
    }
    while (command.state.load(std::memory_order_acquire) == kMeshUploadPending && s_UploadSignal != nullptr)
        s_UploadSignal->WaitForSignal();
    const int32_t state = command.state.load(std::memory_order_acquire);
    return state == kMeshUploadBuffersCreated ? kMeshUploadBuffersCreated : kMeshUploadReadFailed;
}

size_t GetMeshUploadCommandRecordCount()
{
    return std::max(kInitialCommandRecords, s_RecordsUsed.load(std::memory_order_relaxed));
}
