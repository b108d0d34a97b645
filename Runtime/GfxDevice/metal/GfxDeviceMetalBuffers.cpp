// The Metal device's buffer operations: storage from each buffer's own scratch buffer, CPU writes
// that move a rotating buffer to a fresh allocation instead of waiting for the GPU, writes to
// private storage through staging memory and blits, the 4-byte counter header of compute
// buffers, readback, copies and the compute buffer registry.
#include <algorithm>
#include <cstring>
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/MetalDynamicVBOScratchMemory.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommandContext.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// CreateBuffer takes the old value plus one, so the first buffer gets ID 1 and 0 is left for
// buffers made without an ID, as in CreateDynamicVBOStorage. Relaxed order is enough because the
// IDs need only differ between threads; no other data is published through the counter.
std::atomic<uint32_t> s_MetalBufferIDs{0};

// The usage mode whose buffers take writes without overwrite (write-combined, never waited on).
constexpr int32_t kMetalBufferUsageNoOverwrite = 4;

// Callers add offsets to contents once this returns true, so a null pointer has to fail here too,
// whatever the storage mode says.
bool MetalBufferIsCPUVisible(const ScratchAllocation& storage)
{
    return storage.buffer != nullptr && storage.storageMode != MTLStorageModePrivate && storage.contents != nullptr;
}
} // namespace

// The registry stores the pointer without taking ownership, so a buffer has to be unregistered
// before it is destroyed.
void GfxDeviceMetal::RegisterComputeBuffer(BufferMetal* buffer)
{
    m_ComputeBuffers.emplace(buffer->GetComputeBufferID(), buffer); // an ID present keeps its entry
}

void GfxDeviceMetal::UnregisterComputeBuffer(BufferMetal* buffer)
{
    auto found = m_ComputeBuffers.find(buffer->GetComputeBufferID());
    // Another buffer's entry under the same ID stays.
    if (found != m_ComputeBuffers.end() && found->second == buffer)
        m_ComputeBuffers.erase(found);
}

BufferMetal* GfxDeviceMetal::FindComputeBuffer(uint32_t id) const
{
    auto found = m_ComputeBuffers.find(id);
    return found != m_ComputeBuffers.end() ? found->second : nullptr;
}

// Handing out the MTLBuffer counts as a GPU use: the storage is stamped with the current frame, so
// a later MapForWrite on a rotating buffer does not write in place over bytes the GPU may still
// read.
MTLBuffer* GfxDeviceMetal::FindMTLBufferByHandle(uint32_t handle)
{
    BufferMetal* buffer = FindComputeBuffer(handle);
    if (buffer == nullptr)
        return nullptr;
    buffer->m_Storage.frame = static_cast<int32_t>(GetMetalCurrentFrame());
    return buffer->GetMTLBuffer();
}

// Drops the old storage and builds new storage from the buffer's description, filling it when data
// is given. An external buffer gets no scratch buffer of its own and keeps m_OwnsStorage false,
// which is how the write paths tell the two kinds apart.
void GfxDeviceMetal::InitBufferStorage(BufferMetal& buffer, const void* data, bool external)
{
    buffer.ReleaseStorage();
    buffer.m_Staging.Release();
    buffer.m_OwnsStorage = !external;
    uint64_t size = buffer.GetDesc().size;
    // An empty owned buffer still gets a real allocation of one byte, or five for a compute buffer
    // once the header is added below. The size in the description stays 0.
    if (size == 0 && buffer.m_OwnsStorage)
    {
        ConsolePrintf("Metal: buffer with 0 size was requested\n");
        size = 1;
    }
    const int32_t usage = buffer.GetDesc().usage;
    const bool compute = buffer.IsComputeBuffer();
    buffer.m_HasCounter = (buffer.GetDesc().target & kGfxBufferTargetCounter) != 0;
    // Rotation needs storage of the buffer's own. Usage 0 and the no-overwrite usage stay on one
    // allocation, except that a compute buffer rotates whatever its usage is.
    buffer.m_Rotating = buffer.m_OwnsStorage && ((usage != 0 && usage != kMetalBufferUsageNoOverwrite) || compute);
    if (compute)
    {
        // Bytes 0 to 3 hold the counter and the data start at byte 4, so a description of 100
        // bytes takes 104 bytes of storage. The header is there even when m_HasCounter is false,
        // which keeps one layout for compute buffers.
        buffer.m_HeaderOffset = 4;
        size += 4;
    }
    // Tested after the header is added and before the narrowing to 32 bits. A compute buffer may
    // therefore describe at most 4294967291 bytes, since four more reach the limit of 4294967295.
    FAIL_IF(size > 0xFFFFFFFFull, "Metal: a buffer of %llu bytes is past the 4 GiB a storage holds",
            static_cast<unsigned long long>(size));
    if (buffer.m_OwnsStorage)
    {
        const uint32_t chunk = static_cast<uint32_t>(size);
        buffer.m_OwnScratch = TEVRA_NEW(MetalScratchBuffer, kMemGfxDevice)(
            m_MTLDevice, 1, chunk, buffer.m_Rotating ? 16 : 1, buffer.m_Rotating ? 4 : 1,
            usage == kMetalBufferUsageNoOverwrite ? static_cast<uint32_t>(MTLResourceCPUCacheModeWriteCombined) : 0u,
            &m_RetiredChunks);
        if (data != nullptr)
        {
            // Other rotating buffers are skipped here because MapForWrite allocates for them when
            // it finds m_Storage empty. The remaining ones need their storage first, as
            // MapForWrite does not create it for a buffer that does not rotate.
            if (!buffer.m_Rotating || usage == kMetalBufferUsageNoOverwrite)
                buffer.m_OwnScratch->Allocate(chunk, &buffer.m_Storage, 1);
            uint8_t* bytes = static_cast<uint8_t*>(MapForWrite(buffer, 0, chunk, false));
            if (bytes != nullptr)
            {
                // The mapping covers the whole chunk, header included, so the counter has to be
                // set to zero explicitly; the data are then copied in behind it.
                if (compute)
                    memset(bytes, 0, 4);
                memcpy(bytes + buffer.m_HeaderOffset, data, buffer.GetDesc().size);
                FinishWrite(buffer, chunk);
            }
        }
        else
            buffer.m_OwnScratch->Allocate(chunk, &buffer.m_Storage, 1);
        buffer.ApplyBufferLabel();
    }
    if (compute)
    {
        // A compute buffer's name is rewritten each time its storage is built, for example to
        // Compute_7 for ID 7. A name given through SetBufferName lasts until the next such call.
        char name[32];
        snprintf(name, sizeof(name), "Compute_%u", buffer.GetComputeBufferID());
        buffer.m_Name = name;
        buffer.ApplyBufferLabel();
        // Owned storage was dealt with above; storage supplied from outside is cleared here,
        // counter and data together.
        if (!buffer.m_OwnsStorage && MetalBufferIsCPUVisible(buffer.m_Storage))
            memset(buffer.m_Storage.contents + buffer.m_Storage.offset, 0, buffer.m_Storage.size);
        // This runs again whenever the storage is rebuilt. The ID is then already present and the
        // entry points at the same buffer, so the repeat changes nothing.
        RegisterComputeBuffer(&buffer);
    }
}

// Returns a CPU pointer for writing length bytes at offset, counted from the start of the storage
// with the header included, or null on failure. A non-null result has to be followed by
// FinishWrite, which blits staged bytes and stamps the frame. A length of 0 means everything from
// offset to the end.
void* GfxDeviceMetal::MapForWrite(BufferMetal& buffer, uint64_t offset, uint64_t length, bool noOverwrite)
{
    // This path promises not to wait or move the storage for the caller, so it accepts just the
    // no-overwrite usage and storage that the CPU can already reach.
    if (noOverwrite)
    {
        FAIL_IF_V(buffer.GetDesc().usage != kMetalBufferUsageNoOverwrite, nullptr,
                  "Metal: a discarding write into a buffer of usage %d", buffer.GetDesc().usage);
        // The storage is made by UpdateBuffer; waiting here for another thread to make it could
        // wait for ever, so a write before it is refused.
        FAIL_IF_V(buffer.m_OwnScratch == nullptr || !MetalBufferIsCPUVisible(buffer.m_Storage), nullptr,
                  "Metal: a discarding write into buffer %u before its storage exists", buffer.GetComputeBufferID());
    }
    if (buffer.m_OwnsStorage && buffer.m_OwnScratch == nullptr)
        InitBufferStorage(buffer, nullptr, false); // a write before the first UpdateBuffer
    // Storage that exists sets the limit. Before the first allocation of a rotating buffer the
    // limit comes from the description plus the header, and this same number then becomes the
    // allocation size below.
    const uint64_t capacity = buffer.m_OwnScratch != nullptr ? buffer.m_Storage.size != 0 ? buffer.m_Storage.size
                                                                                          : buffer.GetDesc().size + buffer.m_HeaderOffset
                                                             : buffer.GetDesc().size;
    // With a capacity of 104 and an offset of 4, a length of 0 becomes 100. An offset past the end
    // gives 0 instead of a wrapped difference, and the check below then refuses the offset.
    if (length == 0)
        length = offset < capacity ? capacity - offset : 0;
    // The offset is tested first so that capacity - offset cannot wrap, and comparing against the
    // difference avoids the overflow that offset + length could have. With 16 bytes and an offset
    // of 8, a length of 8 passes and 9 fails.
    FAIL_IF_V(offset > capacity || length > capacity - offset, nullptr,
              "Metal: a write of %llu bytes at %llu does not fit buffer %u (%llu bytes)",
              static_cast<unsigned long long>(length), static_cast<unsigned long long>(offset),
              buffer.GetComputeBufferID(), static_cast<unsigned long long>(capacity));

    bool zeroStaging = false;
    // Private storage is left out because the CPU cannot carry its contents over. FinishWrite does
    // that move with a blit instead.
    if (buffer.m_Rotating && buffer.m_Storage.storageMode != MTLStorageModePrivate)
    {
        // Writing in place needs a last use strictly older than the last completed frame. If frame
        // 7 has completed, storage stamped 6 is reused, while storage stamped 7 or later is
        // replaced by a fresh allocation.
        const bool inPlace = buffer.m_Storage.buffer != nullptr &&
                             buffer.m_Storage.frame < static_cast<int32_t>(GetMetalLastCompletedFrame());
        if (!inPlace)
        {
            buffer.m_OwnScratch->UpdateFrameStatistics();
            ScratchAllocation fresh;
            // The full capacity is requested even for a small write, because the fresh allocation
            // replaces the whole buffer and has to take over the bytes outside the written range.
            buffer.m_OwnScratch->Allocate(static_cast<uint32_t>(capacity), &fresh, 1);
            // Failing before m_Storage is touched leaves the buffer with its old storage and
            // contents.
            FAIL_IF_V(fresh.buffer == nullptr, nullptr, "Metal: no storage for buffer %u", buffer.GetComputeBufferID());
            if (buffer.m_Storage.buffer != nullptr)
            {
                // The caller may write just part of the buffer, so the old bytes move along first.
                // Without this copy a write of 4 bytes would leave the rest of the buffer
                // undefined.
                if (MetalBufferIsCPUVisible(buffer.m_Storage) && MetalBufferIsCPUVisible(fresh))
                    memcpy(fresh.contents + fresh.offset, buffer.m_Storage.contents + buffer.m_Storage.offset,
                           std::min(fresh.size, buffer.m_Storage.size));
                buffer.m_OldContentsCopied = true;
            }
            else if (buffer.IsComputeBuffer())
            {
                // With no earlier contents to carry over, the counter and the data outside the
                // first write have to start as zero instead of whatever the scratch memory held.
                if (MetalBufferIsCPUVisible(fresh))
                    memset(fresh.contents + fresh.offset, 0, fresh.size);
                else
                    zeroStaging = true;
            }
            // The old storage is let go after its contents were copied out. The label belongs to
            // the MTLBuffer, so it is applied again once the storage has changed.
            buffer.m_Storage.Release();
            buffer.m_Storage = fresh;
            buffer.ApplyBufferLabel();
        }
    }
    // FinishWrite takes no offset of its own; it reads the range from these two fields. A buffer
    // can therefore have one open write at a time.
    buffer.m_WriteOffset = static_cast<int64_t>(offset);
    buffer.m_WriteLength = static_cast<int64_t>(length);
    if (MetalBufferIsCPUVisible(buffer.m_Storage))
        return buffer.m_Storage.contents + buffer.m_Storage.offset + offset;
    FAIL_IF_V(buffer.m_Storage.buffer == nullptr, nullptr, "Metal: buffer %u has no storage", buffer.GetComputeBufferID());
    // Private storage: the write goes to staging memory, blitted in by FinishWrite.
    MetalScratchBuffer* shared = GetScratchBuffer(0);
    // Drops staging memory left from a mapping that was not finished, before a new piece
    // overwrites the record of it.
    buffer.m_Staging.Release();
    // The staging piece is as large as the whole buffer, so one offset is valid in both, and
    // FinishWrite can use m_WriteOffset for source and destination alike.
    if (shared == nullptr || shared->Allocate(static_cast<uint32_t>(capacity), &buffer.m_Staging, 64) == nullptr ||
        buffer.m_Staging.contents == nullptr)
    {
        buffer.m_Staging.Release();
        TEVRA_LOG_ERROR("Metal: no staging memory for a write of buffer %u", buffer.GetComputeBufferID());
        return nullptr;
    }
    // Bytes the caller skips inside the range it reports are blitted as well, so they have to be
    // zero and not leftovers of the shared scratch memory.
    if (zeroStaging)
        memset(buffer.m_Staging.contents + buffer.m_Staging.offset, 0, buffer.m_Staging.size);
    return buffer.m_Staging.contents + buffer.m_Staging.offset + offset;
}

// Closes the write opened by MapForWrite. For CPU-visible storage the bytes are already in place,
// so just the frame stamp and the reset at the end apply; for private storage the staged bytes are
// blitted in first.
void GfxDeviceMetal::FinishWrite(BufferMetal& buffer, uint64_t length)
{
    // The offset test keeps a call without an open write from blitting, since the fields rest at
    // -1 between writes.
    if (buffer.m_Storage.buffer != nullptr && buffer.m_Storage.storageMode == MTLStorageModePrivate &&
        buffer.m_Staging.buffer != nullptr && buffer.m_WriteOffset >= 0)
    {
        // Metal allows one open encoder on a command buffer, so the render pass has to end before
        // the blit encoder is requested.
        EndCurrentPass(true);
        MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder();
        if (blit != nullptr)
        {
            // The same frame test as in MapForWrite, inverted: with frame 7 completed, private
            // storage stamped 7 or later moves to a fresh allocation, so the blit does not change
            // bytes that earlier GPU work may still read.
            if (buffer.m_Rotating && buffer.m_Storage.frame >= static_cast<int32_t>(GetMetalLastCompletedFrame()) &&
                buffer.m_OwnScratch != nullptr)
            {
                ScratchAllocation fresh;
                buffer.m_OwnScratch->Allocate(buffer.m_Storage.size, &fresh, 1);
                if (fresh.buffer != nullptr)
                {
                    // The old contents are encoded ahead of the staged bytes, so the new range
                    // lands on top of them. In the reverse order this copy would overwrite the
                    // write.
                    blit->copyFromBuffer(buffer.m_Storage.buffer, buffer.m_Storage.offset, fresh.buffer, fresh.offset,
                                         std::min(fresh.size, buffer.m_Storage.size));
                    buffer.m_Storage.Release();
                    buffer.m_Storage = fresh;
                    buffer.ApplyBufferLabel();
                }
            }
            // The caller may report fewer bytes than it mapped, and more are cut off: a mapping of
            // 256 bytes finished with 64 copies 64, and one finished with 300 copies 256.
            const uint64_t bytes = std::min<uint64_t>(length, static_cast<uint64_t>(buffer.m_WriteLength));
            blit->copyFromBuffer(buffer.m_Staging.buffer, buffer.m_Staging.offset + buffer.m_WriteOffset,
                                 buffer.m_Storage.buffer, buffer.m_Storage.offset + buffer.m_WriteOffset, bytes);
            m_Context.EndBlitEncoder();
        }
        buffer.m_Staging.Release();
    }
    // The stamp marks the storage as used in this frame, which makes the next write to a rotating
    // buffer look for fresh storage until a later frame has completed.
    buffer.m_Storage.frame = static_cast<int32_t>(GetMetalCurrentFrame());
    buffer.m_WriteOffset = -1;
    buffer.m_WriteLength = -1;
    buffer.m_OldContentsCopied = false;
}

// Creates the object and its ID but no storage. Storage follows with UpdateBuffer, or with the
// first write that finds none. The buffer stays in m_LiveBuffers until DeleteBuffer or
// DetachLiveBuffers takes it out.
GfxBuffer* GfxDeviceMetal::CreateBuffer(const GfxBufferDesc& desc)
{
    FAIL_IF_V(m_MTLDevice == nullptr, nullptr, "CreateBuffer: no Metal device");
    const ComputeBufferID id = s_MetalBufferIDs.fetch_add(1, std::memory_order_relaxed) + 1;
    BufferMetal* buffer = TEVRA_NEW(BufferMetal, kMemGfxDevice)(this, id, desc);
    m_LiveBuffers.insert(buffer);
    return buffer;
}

GfxBuffer* GfxDeviceMetal::CreateDynamicVBOStorage(DynamicVBOScratchMemory*& scratch, int target)
{
    // Cleared first so that the caller does not see a stale pointer when a check below fails.
    scratch = nullptr;
    MetalScratchBuffer* shared = GetScratchBuffer(0);
    FAIL_IF_V(m_MTLDevice == nullptr || shared == nullptr, nullptr, "CreateDynamicVBOStorage: no Metal device");
    MetalDynamicVBOScratchMemory* memory = TEVRA_NEW(MetalDynamicVBOScratchMemory, kMemGfxDevice)(shared);
    GfxBufferDesc desc;
    desc.size = 0;
    desc.stride = 0;
    desc.target = target;
    desc.usage = 1;
    BufferMetal* buffer = TEVRA_NEW(BufferMetal, kMemGfxDevice)(this, 0, desc);
    // With external set, no scratch buffer is made; the call just resets the storage fields and
    // marks the buffer as not owning its memory.
    InitBufferStorage(*buffer, nullptr, true);
    // The buffer covers the scratch memory's current piece (none until the first Allocate).
    const ScratchAllocation& current = memory->GetAllocation();
    buffer->m_Storage = current;
    // The assignment above copies the record alone. The buffer releases its storage later, so it
    // needs a reference besides the one the scratch memory holds.
    if (buffer->m_Storage.buffer != nullptr)
        buffer->m_Storage.buffer->retain();
    buffer->SetExternalLength(current.size);
    m_LiveBuffers.insert(buffer);
    scratch = memory;
    return buffer;
}

// Cuts the tie between the device and buffers that still exist. Their GPU storage is released and
// m_Device becomes null, but the objects are not deleted here and remain with their holders.
void GfxDeviceMetal::DetachLiveBuffers()
{
    for (BufferMetal* buffer : m_LiveBuffers)
    {
        buffer->ReleaseStorage();
        buffer->m_Staging.Release();
        buffer->m_Device = nullptr;
    }
    m_LiveBuffers.clear();
    m_ComputeBuffers.clear();
}

void GfxDeviceMetal::CountBufferUpload(const GfxBuffer& buffer, uint64_t size)
{
    GfxDeviceStats::TrafficCounters& traffic = m_Stats.traffic;
    ++traffic.bufferUploads;
    traffic.bufferUploadBytes += size;
    // The target is a set of bits, so a buffer usable for both vertices and indices is counted in
    // both groups, and once in the totals.
    if (buffer.GetDesc().target & kGfxBufferTargetVertex)
    {
        ++traffic.vertexBufferUploads;
        traffic.vertexBufferUploadBytes += size;
    }
    if (buffer.GetDesc().target & kGfxBufferTargetIndex)
    {
        ++traffic.indexBufferUploads;
        traffic.indexBufferUploadBytes += size;
    }
}

// Rebuilds the storage instead of writing into it. Data given for an external buffer turn it into
// an owning one, while a call without data leaves an external buffer alone.
void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t /*flags*/)
{
    FAIL_IF(buffer == nullptr, "UpdateBuffer without a buffer");
    BufferMetal& target = static_cast<BufferMetal&>(*buffer);
    if (data != nullptr || target.m_OwnsStorage)
        InitBufferStorage(target, data, false);
    if (data != nullptr)
        CountBufferUpload(target, target.GetSize());
}

// Replaces the contents through the normal write path and keeps the buffer's existing storage
// scheme, unlike UpdateBuffer. External buffers and null data are ignored.
void GfxDeviceMetal::UploadBuffer(GfxBuffer* buffer, const void* data, uint32_t /*flags*/)
{
    FAIL_IF(buffer == nullptr, "UploadBuffer without a buffer");
    BufferMetal& target = static_cast<BufferMetal&>(*buffer);
    if (data == nullptr || !target.m_OwnsStorage)
        return;
    const uint64_t size = target.GetSize();
    uint8_t* bytes = static_cast<uint8_t*>(MapForWrite(target, target.m_HeaderOffset, size, false));
    if (bytes == nullptr)
        return;
    memcpy(bytes, data, size);
    FinishWrite(target, size);
    CountBufferUpload(target, size);
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size)
{
    FAIL_IF_V(buffer == nullptr, nullptr, "BeginBufferWrite without a buffer");
    BufferMetal& target = static_cast<BufferMetal&>(*buffer);
    // Offset 0 with size 0 stands for the whole buffer. At another offset, a size of 0 is passed
    // on and MapForWrite extends it to the end of the storage.
    if (offset == 0 && size == 0)
        size = static_cast<uint32_t>(target.GetSize());
    // The sum is formed in 64 bits: an offset of 0xFFFFFFFF plus 2 would wrap to 1 in 32 bits and
    // pass.
    FAIL_IF_V(uint64_t(offset) + size > target.GetSize(), nullptr,
              "BeginBufferWrite: %u bytes at %u do not fit a buffer of %llu bytes", size, offset,
              static_cast<unsigned long long>(target.GetSize()));
    // Compute data sit after the counter header, where shaders and readback find them.
    return MapForWrite(target, uint64_t(offset) + target.m_HeaderOffset, size, false);
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten)
{
    FAIL_IF(buffer == nullptr, "EndBufferWrite without a buffer");
    FinishWrite(static_cast<BufferMetal&>(*buffer), bytesWritten);
    CountBufferUpload(*buffer, bytesWritten);
}

void* GfxDeviceMetal::BeginBufferWriteDiscard(GfxBuffer* buffer, uint32_t offset, uint32_t size)
{
    FAIL_IF_V(buffer == nullptr, nullptr, "BeginBufferWriteDiscard without a buffer");
    return MapForWrite(static_cast<BufferMetal&>(*buffer), offset, size, true);
}

void GfxDeviceMetal::EndBufferWriteDiscard(GfxBuffer* buffer, uint32_t bytesWritten)
{
    EndBufferWrite(buffer, bytesWritten);
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    m_LiveBuffers.erase(static_cast<BufferMetal*>(buffer));
    TEVRA_DELETE(static_cast<BufferMetal*>(buffer), kMemGfxDevice);
}

// The caller may hand the pointer to GPU work the device does not see, so the storage is stamped
// as used in this frame.
void* GfxDeviceMetal::GetNativeBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    BufferMetal& target = static_cast<BufferMetal&>(*buffer);
    target.m_Storage.frame = static_cast<int32_t>(GetMetalCurrentFrame());
    return target.GetMTLBuffer();
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (buffer == nullptr)
        return;
    BufferMetal& target = static_cast<BufferMetal&>(*buffer);
    target.m_Name = name != nullptr ? name : "";
    target.ApplyBufferLabel();
}

void GfxDeviceMetal::SetComputeBufferData(GfxBuffer* buffer, const void* data, uint32_t size, uint32_t offset)
{
    if (buffer == nullptr || data == nullptr)
        return;
    BufferMetal& target = static_cast<BufferMetal&>(*buffer);
    // A rotating write carries the old contents over with a CPU copy, so pending GPU writes to
    // data and counter have to finish first or their results would be lost.
    target.WaitForGpuWriter();
    target.WaitForCounterWriter();
    // The storage (and with it the counter header) exists before the header's size is added, so
    // the first write into a fresh buffer lands after the counter like every later one.
    if (target.m_OwnsStorage && target.m_OwnScratch == nullptr)
        InitBufferStorage(target, nullptr, false);
    uint8_t* bytes = static_cast<uint8_t*>(MapForWrite(target, uint64_t(offset) + target.m_HeaderOffset, size, false));
    if (bytes == nullptr)
        return;
    memcpy(bytes, data, size);
    FinishWrite(target, size);
}

void GfxDeviceMetal::GetComputeBufferData(GfxBuffer* buffer, void* destination, uint32_t size, uint32_t offset)
{
    if (buffer == nullptr || destination == nullptr)
        return;
    BufferMetal& target = static_cast<BufferMetal&>(*buffer);
    target.WaitForGpuWriter();
    // With 104 bytes of storage and a 4-byte header, 100 are held. Reading 20 bytes at offset 90
    // then copies 10, and the rest of the destination stays untouched.
    const uint64_t held = target.m_Storage.size > target.m_HeaderOffset ? target.m_Storage.size - target.m_HeaderOffset : 0;
    // An offset past the data copies nothing.
    const uint64_t available = offset < held ? held - offset : 0;
    const uint64_t length = std::min<uint64_t>(size, available);
    if (length == 0 || target.m_Storage.buffer == nullptr)
        return;
    if (MetalBufferIsCPUVisible(target.m_Storage))
    {
        memcpy(destination, target.m_Storage.contents + target.m_Storage.offset + target.m_HeaderOffset + offset, length);
        return;
    }
    EndCurrentPass(true);
    ScratchAllocation staging;
    MetalScratchBuffer* shared = GetScratchBuffer(0);
    if (shared == nullptr || shared->Allocate(target.m_Storage.size, &staging, 64) == nullptr || staging.contents == nullptr)
    {
        staging.Release();
        TEVRA_LOG_ERROR("Metal: no staging memory to read buffer %u", target.GetComputeBufferID());
        return;
    }
    if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
    {
        blit->copyFromBuffer(target.m_Storage.buffer, target.m_Storage.offset, staging.buffer, staging.offset,
                             target.m_Storage.size);
        m_Context.EndBlitEncoder();
    }
    // The command buffer that carries the blit is registered as the writer, so the wait below
    // covers the copy into staging before the CPU reads it.
    target.SetWriter(m_Context.GetCommandBuffer(true));
    target.WaitForGpuWriter();
    memcpy(destination, staging.contents + staging.offset + target.m_HeaderOffset + offset, length);
    staging.Release();
}

void GfxDeviceMetal::SetComputeBufferCounter(GfxBuffer* buffer, uint32_t value)
{
    if (buffer == nullptr)
        return;
    BufferMetal& target = static_cast<BufferMetal&>(*buffer);
    if (!target.m_HasCounter)
        return;
    target.WaitForCounterWriter();
    // The counter is the header itself, hence offset 0 without m_HeaderOffset. If this write moves
    // the buffer to fresh storage, MapForWrite brings the data along.
    uint8_t* bytes = static_cast<uint8_t*>(MapForWrite(target, 0, 4, false));
    if (bytes == nullptr)
        return;
    memcpy(bytes, &value, 4);
    FinishWrite(target, 4);
}

void GfxDeviceMetal::CopyComputeBufferCount(GfxBuffer* src, GfxBuffer* dst, uint32_t offset)
{
    if (src == nullptr || dst == nullptr)
        return;
    BufferMetal& source = static_cast<BufferMetal&>(*src);
    BufferMetal& destination = static_cast<BufferMetal&>(*dst);
    FAIL_IF(source.GetMTLBuffer() == nullptr || destination.GetMTLBuffer() == nullptr,
            "CopyComputeBufferCount: a buffer without storage");
    EndCurrentPass(true);
    if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
    {
        // The source is read at its base, where the counter sits, while the destination offset
        // counts from its data. An offset of 8 in a compute buffer thus lands 12 bytes after its
        // base.
        blit->copyFromBuffer(source.GetMTLBuffer(), source.GetBaseOffset(), destination.GetMTLBuffer(),
                             offset + destination.m_HeaderOffset + destination.GetBaseOffset(), 4);
        m_Context.EndBlitEncoder();
    }
    // Lets a later GetComputeBufferData on the destination wait for this copy instead of reading
    // old bytes.
    destination.SetWriter(m_Context.GetCommandBuffer(false));
}

void GfxDeviceMetal::CopyBuffer(GfxBuffer* src, GfxBuffer* dst)
{
    if (src == nullptr || dst == nullptr)
        return;
    BufferMetal& source = static_cast<BufferMetal&>(*src);
    BufferMetal& destination = static_cast<BufferMetal&>(*dst);
    FAIL_IF(source.GetMTLBuffer() == nullptr || destination.GetMTLBuffer() == nullptr, "CopyBuffer: a buffer without storage");
    EndCurrentPass(true);
    if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
    {
        // Each side skips its own header, so a compute buffer and a plain one can be copied into
        // each other and the destination keeps its counter. The destination has to hold at least
        // the source's size.
        blit->copyFromBuffer(source.GetMTLBuffer(), source.m_HeaderOffset + source.GetBaseOffset(),
                             destination.GetMTLBuffer(), destination.m_HeaderOffset + destination.GetBaseOffset(),
                             source.GetSize());
        m_Context.EndBlitEncoder();
    }
    destination.SetWriter(m_Context.GetCommandBuffer(false));
}
