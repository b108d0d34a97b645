/*
 * Keeps a GPU buffer's bytes in a data buffer taken from a pool and exchanges it when the GPU may
 * still be reading the old one. Initialize comes first and decides whether the buffer is
 * persistently mapped; such a buffer is never exchanged. Other writes either upload directly or go
 * through a BeginWrite and EndWrite pair, which maps the GL buffer where the device can and
 * otherwise fills a CPU shadow. BeginWrite records the path and offset it chose, and EndWrite
 * depends on both.
 */
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
bool IsComputeVisible(const GfxBufferDesc& desc)
{
    return (desc.target & (kGfxBufferTargetCompute | kGfxBufferTargetCounter)) != 0;
}
} // namespace

// The order of the tests is the priority when several targets are set: compute, if the device has
// it, then index, vertex and constant. An index and vertex buffer thus takes its usage from
// kIndex. The tables are indexed by desc.usage, and a mode outside 0 to 4 falls back to the
// dynamic usage.
uint32_t BufferGLES::UsageOf(const GfxBufferDesc& desc, bool deviceHasCompute)
{
    static const uint32_t kIndex[5] = {4, 5, 6, 5, 5};
    static const uint32_t kVertex[5] = {0, 1, 2, 3, 1};
    static const uint32_t kConstant[5] = {7, 8, 8, 8, 8};
    const int mode = desc.usage;
    if (IsComputeVisible(desc) && deviceHasCompute)
        return kDataBufferUsageCompute;
    if (desc.target & kGfxBufferTargetIndex)
        return mode >= 0 && mode < 5 ? kIndex[mode] : kDataBufferUsageIndexDynamic;
    if (desc.target & kGfxBufferTargetVertex)
        return mode >= 0 && mode < 5 ? kVertex[mode] : kDataBufferUsageVertexDynamic;
    if (desc.target & kGfxBufferTargetConstant)
        return mode >= 0 && mode < 5 ? kConstant[mode] : kDataBufferUsageConstantDynamic;
    return kDataBufferUsageVertexStatic;
}

// m_Usage is computed from m_Pool, so m_Pool must stay declared before it in the class: members
// are initialised in declaration order. No storage is taken here.
BufferGLES::BufferGLES(ComputeBufferID computeID, const GfxBufferDesc& desc, DataBuffersGLES* pool)
    : GfxBuffer(computeID, desc),
      m_Pool(pool != nullptr ? *pool : DataBuffersGLES::Get()),
      m_Usage(UsageOf(desc, (m_Pool.GetApi().GetCaps().shaderCapsFlags & kShaderCapsCompute) != 0)),
      m_Shadow(kMemGfxDevice)
{
}

bool BufferGLES::SupportsPersistentMapping(const ApiGLES& api)
{
    // The capability flag alone is not enough, since both entry points are called through pointers
    // that may be null.
    return api.GetCaps().glesCaps.hasBufferStorage && api.gl.glBufferStorageEXT != nullptr &&
           api.gl.glMapBufferRange != nullptr;
}

BufferGLES::~BufferGLES()
{
    if (m_Persistent)
    {
        // Immutable storage is never handed to another buffer through the pool.
        TEVRA_DELETE(m_DataBuffer, kMemGfxDevice);
        // Cleared so that the release below does not hand the deleted object to the pool.
        m_DataBuffer = nullptr;
    }
    m_Pool.ReleaseBuffer(m_DataBuffer);
    m_Pool.ReleaseBuffer(m_CounterBuffer);
    m_DataBuffer = m_CounterBuffer = nullptr;
}

uint32_t BufferGLES::GetGLName() const
{
    return m_DataBuffer != nullptr ? m_DataBuffer->GetBuffer() : 0;
}

// An exchange does not carry the old contents over, so a caller that needs bytes outside its write
// must go through EnsureDataBufferForRange. An idle 256-byte buffer is kept for a request of 128
// bytes, but exchanged for one of 300.
void BufferGLES::EnsureDataBuffer(uint64_t size)
{
    if (m_Persistent)
        return;
    if (m_DataBuffer == nullptr || m_DataBuffer->GetSize() < size || m_DataBuffer->IsInFlight())
    {
        m_Pool.ReleaseBuffer(m_DataBuffer);
        m_DataBuffer = m_Pool.AcquireBuffer(size, m_Usage, IsComputeVisible(GetDesc()));
    }
    if (m_Usage == kDataBufferUsageVertexCopy &&
        (!m_DataBuffer->IsStorageAllocated() || m_DataBuffer->GetSize() < size))
        m_DataBuffer->Recreate(std::max(size, m_DataBuffer->GetSize()), nullptr);
}

void BufferGLES::Initialize(const void* data)
{
    if (GetDesc().usage == kGfxBufferUsagePersistent && m_DataBuffer == nullptr &&
        SupportsPersistentMapping(m_Pool.GetApi()))
    {
        // Created directly instead of being acquired from the pool, which is why the destructor
        // deletes it itself.
        DataBufferGLES* storage = TEVRA_NEW(DataBufferGLES, kMemGfxDevice)(m_Pool, GetSize(), m_Usage);
        if (storage->CreatePersistentStorage() != nullptr)
        {
            m_DataBuffer = storage;
            m_Persistent = true;
            if (data != nullptr)
                std::memcpy(storage->GetPersistentMapping(), data, GetSize());
            return;
        }
        // The driver refused the mapping: an ordinary buffer serves instead.
        TEVRA_DELETE(storage, kMemGfxDevice);
    }
    EnsureDataBuffer(GetSize());
    // The counter is a single 4-byte value in its own buffer; calling Initialize again keeps the
    // existing one.
    if ((GetDesc().target & kGfxBufferTargetCounter) != 0 && m_CounterBuffer == nullptr)
        m_CounterBuffer = m_Pool.AcquireBuffer(4, kDataBufferUsageCompute, true);
    if (data != nullptr)
    {
        EnsureDataBuffer(GetSize());
        m_DataBuffer->Upload(0, GetSize(), data);
    }
}

void BufferGLES::Upload(const void* data)
{
    // The mapping belongs to one fixed buffer, so nothing is exchanged here: the caller must not
    // overwrite bytes that a pending draw still reads.
    if (m_Persistent)
    {
        if (data != nullptr)
            std::memcpy(m_DataBuffer->GetPersistentMapping(), data, GetSize());
        return;
    }
    EnsureDataBuffer(GetSize());
    m_DataBuffer->Upload(0, GetSize(), data);
}

void BufferGLES::UploadRange(const void* data, uint64_t size, uint64_t offset)
{
    // With 256 bytes, offset 192 and size 0 give 64 bytes; an offset at or past the end gives 0
    // and the call does nothing.
    if (size == 0)
        size = GetSize() > offset ? GetSize() - offset : 0;
    if (size == 0 || data == nullptr)
        return;
    if (m_Persistent)
    {
        // The range is cut at the end of the mapping: 100 bytes at offset 200 of 256 copy just 56.
        if (offset < GetSize())
            std::memcpy(static_cast<uint8_t*>(m_DataBuffer->GetPersistentMapping()) + offset, data,
                        std::min<uint64_t>(size, GetSize() - offset));
        return;
    }
    EnsureDataBufferForRange(offset, size);
    m_DataBuffer->Upload(offset, size, data);
}

void BufferGLES::EnsureDataBufferForRange(uint64_t offset, uint64_t size)
{
    // A range that leaves bytes of a buffer the GPU may still read: the fresh buffer that takes
    // the write gets those bytes by a GPU copy first, so they are not lost.
    DataBufferGLES* previous = m_DataBuffer;
    // Writing 64 bytes at offset 128 of 256 is partial; writing all 256 at offset 0 is not, and
    // then there is nothing to preserve.
    const bool partial = offset > 0 || offset + size < GetSize();
    if (partial && previous != nullptr && previous->IsStorageAllocated() && previous->IsInFlight())
    {
        // Large enough for both the old contents and the new range: 256 old bytes and a write from
        // 192 to 320 ask for 320.
        m_DataBuffer = m_Pool.AcquireBuffer(std::max(previous->GetSize(), offset + size), m_Usage, false);
        m_DataBuffer->CopySubData(*previous, 0, 0, previous->GetSize());
        // Released after the copy, because the pool may give a released buffer to someone else.
        m_Pool.ReleaseBuffer(previous);
    }
    else
        EnsureDataBuffer(offset + size);
}

// The caller may write just the requested range and must finish with EndWrite, whose byte count
// starts at the returned pointer.
void* BufferGLES::BeginWrite(uint64_t offset, uint64_t size)
{
    if (size == 0)
        size = GetSize() > offset ? GetSize() - offset : 0;
    // Writes into a persistent buffer need no map or end: the mapping is coherent.
    if (m_Persistent)
        return offset + size <= GetSize() ? static_cast<uint8_t*>(m_DataBuffer->GetPersistentMapping()) + offset
                                          : nullptr;
    m_MappedThroughGL = m_Pool.GetApi().GetCaps().glesCaps.hasMapBufferRange;
    m_MappedOffset = offset;
    if (m_MappedThroughGL)
    {
        // Unsynchronized mapping means GL does not wait for the GPU, so each mode below needs its
        // own way to stay clear of bytes in use. With explicit flushing, only what EndWrite
        // flushes is guaranteed to reach the buffer.
        const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        switch (GetMode())
        {
        case 1:
        case kGfxBufferUsagePersistent: // without buffer storage: written as a dynamic buffer
            // The exchange happens before mapping. Invalidating the range makes its old bytes
            // undefined, so the caller has to fill all of it.
            EnsureDataBufferForRange(offset, size);
            return m_DataBuffer->Map(offset, size, access | GL_MAP_INVALIDATE_RANGE_BIT);
        case 2:
            // Offset 0 starts a new round and may take a fresh buffer; later offsets append to the
            // same one. Writes at 0, 256 and 512 share a buffer, and the caller must not return to
            // an earlier non-zero offset while the GPU reads it.
            if (offset == 0 || m_DataBuffer == nullptr)
                EnsureDataBuffer(GetSize());
            return m_DataBuffer->Map(offset, size, access);
        case 4:
            // Never exchanged once it exists, so the caller alone keeps writes away from ranges in
            // use.
            if (m_DataBuffer == nullptr)
                EnsureDataBuffer(GetSize());
            return m_DataBuffer->Map(offset, size, access);
        default:
            // Nothing was mapped, so the flag is cleared to keep EndWrite from flushing and
            // unmapping.
            m_MappedThroughGL = false;
            return nullptr;
        }
    }
    // The shadow covers the whole buffer but its bytes start out undefined; EndWrite uploads only
    // the part reported as written.
    m_Shadow.resize_uninitialized(GetSize());
    return offset <= GetSize() ? m_Shadow.data() + offset : nullptr;
}

void BufferGLES::EndWrite(uint64_t bytesWritten)
{
    if (m_Persistent)
        return;
    if (m_MappedThroughGL)
    {
        // The offset counts from the start of the mapped range, not of the buffer. The flush has
        // to come before the unmap, while the mapping still exists.
        m_DataBuffer->FlushMappedRange(0, bytesWritten);
        m_DataBuffer->Unmap();
        m_MappedThroughGL = false;
        return;
    }
    // Drops a write that ends past the shadow: 100 bytes at offset 192 of 256 would end at 292.
    if (m_Shadow.empty() || m_MappedOffset + bytesWritten > m_Shadow.size())
        return;
    EnsureDataBuffer(m_MappedOffset + bytesWritten);
    if (bytesWritten > 0)
        m_DataBuffer->Upload(m_MappedOffset, bytesWritten, m_Shadow.data() + m_MappedOffset);
    // Mode 0 gives the shadow's memory back; other modes keep it for the next write.
    if (GetMode() == 0)
        m_Shadow.clear_dealloc();
}
