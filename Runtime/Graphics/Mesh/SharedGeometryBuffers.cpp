/*
 * Hands out vertex and index chunks from two growing device buffers, slot 0 for vertices and slot
 * 1 for indices. Allocate goes through Place, which advances the slot's used cursor, and
 * EnsureRoom, which swaps in a larger buffer when the chunk does not fit. Replaced buffers wait in
 * m_PendingReleases until ProcessReleases deletes them and rewinds both cursors. After that call
 * new chunks overlap the old ones, so earlier chunks must be finished with by then.
 */
#include "Runtime/Graphics/Mesh/SharedGeometryBuffers.h"
#include <algorithm>
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The least a shared buffer is made with, so that small chunks do not make many buffers.
constexpr uint64_t kMinSharedBufferSize = 64 * 1024;
// Offsets and sizes stay within what a buffer write can name.
constexpr uint64_t kMaxSharedBufferSize = 0x7FFFFFFFull;

// Uses division rather than a bit mask because element sizes need not be powers of two: 100
// aligned to 12 gives 108.
uint64_t AlignSharedOffset(uint64_t value, uint32_t alignment)
{
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}
} // namespace

SharedGeometryBuffers::SharedGeometryBuffers(GfxDevice& device) : m_Device(device), m_PendingReleases(kMemGfxDevice) {}

SharedGeometryBuffers::~SharedGeometryBuffers()
{
    if (m_Buffers[0].buffer != nullptr || m_Buffers[1].buffer != nullptr || !m_PendingReleases.empty())
        Flush();
}

bool SharedGeometryBuffers::EnsureRoom(int slot, uint64_t at, uint64_t size)
{
    Buffer& target = m_Buffers[slot];
    if (target.buffer != nullptr && at + size <= target.buffer->GetSize())
        return true;
    const uint64_t current = target.buffer != nullptr ? target.buffer->GetSize() : 0;
    GfxBufferDesc desc;
    // At least doubles the old size, so repeated growth stays rare. The old offset is left out
    // because a new buffer fills from 0. Callers have limited size to the maximum, so the cap
    // cannot cut below the request.
    desc.size = std::min(kMaxSharedBufferSize, std::max({current * 2, AlignSharedOffset(size, 16), kMinSharedBufferSize}));
    desc.target = slot == 1 ? kGfxBufferTargetIndex : kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    // Made before the slot is touched, so a failure leaves the old buffer and its cursor in use.
    GfxBuffer* made = m_Device.CreateBuffer(desc);
    FAIL_IF_V(made == nullptr, false, "Shared geometry buffer: a buffer of %llu bytes cannot be made",
              (unsigned long long)desc.size);
    // Chunks taken earlier in the frame may still be written or drawn from the old buffer.
    if (target.buffer != nullptr)
        m_PendingReleases.push_back(target.buffer);
    target.buffer = made;
    target.used = 0;
    return true;
}

bool SharedGeometryBuffers::Place(int slot, uint64_t size, uint32_t alignment, GfxBuffer*& buffer, uint32_t& offset)
{
    FAIL_IF_V(size > kMaxSharedBufferSize, false, "Shared geometry buffer: %llu bytes do not fit a buffer",
              (unsigned long long)size);
    Buffer& target = m_Buffers[slot];
    uint64_t at = AlignSharedOffset(target.used, alignment);
    if (!EnsureRoom(slot, at, size))
        return false;
    // A replaced buffer starts empty.
    at = AlignSharedOffset(target.used, alignment);
    target.used = at + size;
    buffer = target.buffer;
    offset = static_cast<uint32_t>(at);
    return true;
}

// Makes room ahead of time without moving the cursor, so a following Allocate of the same count
// and stride fits without a buffer change.
bool SharedGeometryBuffers::Reserve(int kind, uint64_t count, uint32_t stride)
{
    FAIL_IF_V(kind != 0 && kind != 1, false, "ReserveSharedGeometryBuffer: kind %d is neither vertices nor indices",
              kind);
    // Dividing the limit avoids overflowing count * stride, and the zero test must come first to
    // protect the division.
    FAIL_IF_V(stride == 0 || count > kMaxSharedBufferSize / stride, false,
              "ReserveSharedGeometryBuffer: %llu elements of %u bytes do not fit a buffer",
              (unsigned long long)count, stride);
    const uint64_t size = count * stride;
    if (size == 0)
        return true;
    return EnsureRoom(kind, AlignSharedOffset(m_Buffers[kind].used, stride), size);
}

// Chunks are aligned to the element size, so the offset is a whole number of elements. A refused
// placement is reported by a null buffer.
DynamicVBOBufferDesc SharedGeometryBuffers::Allocate(uint32_t kind, uint32_t count, uint32_t elementSize)
{
    DynamicVBOBufferDesc desc;
    desc.kind = kind;
    desc.count = count;
    desc.elementSize = elementSize;
    if (count == 0 || elementSize == 0)
        return desc;
    FAIL_IF_V(kind != kDynamicVBOVertices && kind != kDynamicVBOIndices, desc,
              "Shared geometry chunk of kind %u refused", kind);
    if (!Place(kind == kDynamicVBOIndices ? 1 : 0, uint64_t(count) * elementSize, elementSize, desc.buffer,
               desc.offset))
        desc.buffer = nullptr;
    return desc;
}

void SharedGeometryBuffers::ProcessReleases()
{
    for (GfxBuffer* buffer : m_PendingReleases)
        m_Device.DeleteBuffer(buffer);
    m_PendingReleases.clear();
    m_Buffers[0].used = 0;
    m_Buffers[1].used = 0;
}

// Also gives up the current buffers; the reset slots let a later Allocate start afresh.
void SharedGeometryBuffers::Flush()
{
    ProcessReleases();
    for (Buffer& buffer : m_Buffers)
    {
        if (buffer.buffer != nullptr)
            m_Device.DeleteBuffer(buffer.buffer);
        buffer = Buffer();
    }
}
