/*
 * Wraps a device buffer for compute work and forwards reads, writes and counter operations to the
 * graphics device after checking them. Construction links the object into a global list and then
 * tries to make the device buffer; destruction undoes both. When no device buffer could be made
 * the object still exists with ID 0, and its data and counter calls do nothing. The list has no
 * lock, so creation, destruction and walking belong on one thread.
 */
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
ComputeBuffer* s_First = nullptr;

bool HasCounter(uint32_t type)
{
    return (type & (ComputeBuffer::kTypeAppend | ComputeBuffer::kTypeCounter)) != 0;
}

// Subtracts instead of adding, so a huge offset cannot wrap around. With size 1024 and offset
// 1000, 24 bytes remain and a count of 100 is refused.
bool RangeFits(uint64_t size, uint64_t count, uint64_t offset)
{
    return offset <= size && count <= size - offset;
}
} // namespace

uint32_t ComputeBuffer::GetTargetFlags(uint32_t type)
{
    uint32_t flags = 0;
    if (type & kTypeRaw)
        flags |= 0x20;
    if (type & kTypeAppend)
        flags |= 0x40;
    if (type & kTypeCounter)
        flags |= 0x80;
    if (type & kTypeConstant)
        flags |= 0x200;
    if (type & kTypeStructured)
        flags |= 0x10;
    if (type & kTypeIndirectArguments)
        flags |= 0x100;
    // Append alone gives 0x50, as it gains the structured bit here, while raw alone stays 0x20.
    // Constant with structured gives 0x210, since the structured bit was asked for.
    if ((flags & (0x20 | 0x100 | 0x200)) == 0)
        flags |= 0x10;
    return flags;
}

ComputeBuffer::ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type, int32_t usage)
    : m_Count(count), m_Stride(stride), m_Type(type), m_Usage(usage)
{
    // Linked at the head before any early return below, so the destructor can unlink the object
    // whether or not a device buffer was made.
    m_Next = s_First;
    if (s_First != nullptr)
        s_First->m_Previous = this;
    s_First = this;
    if (!IsGfxDevice() || (GetGraphicsCaps().shaderCapsFlags & kShaderCapsCompute) == 0)
        return;
    // Dividing tests the product without computing it; a wrapped product would create a buffer far
    // smaller than its count and stride claim. The stride test guards the division by zero.
    if (stride != 0 && count > UINT64_MAX / stride)
    {
        TEVRA_LOG_ERROR("ComputeBuffer: %llu elements of %llu bytes do not fit in memory",
                        static_cast<unsigned long long>(count), static_cast<unsigned long long>(stride));
        return;
    }
    // The device's buffer targets: every compute buffer is read and written by kernels; append
    // and counter buffers carry the hidden counter; constant buffers are also uniform buffers.
    GfxBufferDesc desc;
    desc.size = count * stride;
    desc.stride = static_cast<uint32_t>(stride);
    desc.target = kGfxBufferTargetCompute | (HasCounter(type) ? kGfxBufferTargetCounter : 0) |
                  ((type & kTypeConstant) != 0 ? kGfxBufferTargetConstant : 0);
    desc.usage = usage;
    GfxDevice& device = GetGfxDevice();
    m_Buffer = device.CreateBuffer(desc);
    if (m_Buffer == nullptr)
        return;
    // The ID is taken just after a successful creation, so it stays 0 on each path that left
    // without a device buffer.
    m_BufferID = m_Buffer->GetComputeBufferID();
    device.UpdateBuffer(m_Buffer, nullptr, 0);
}

ComputeBuffer::~ComputeBuffer()
{
    // The device may already be gone at shutdown; the pointer is then dropped without a call.
    if (m_Buffer != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteBuffer(m_Buffer);
    m_Buffer = nullptr;
    // Without a previous buffer this one is the head, so the list start moves on instead.
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else if (s_First == this)
        s_First = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
}

ComputeBuffer* ComputeBuffer::GetFirst()
{
    return s_First;
}

void ComputeBuffer::SetData(const void* data, uint64_t byteCount, uint64_t byteOffset)
{
    if (data == nullptr || byteCount == 0 || m_Buffer == nullptr)
        return;
    // The device call takes 32-bit sizes, so a larger count is refused here rather than cut by the
    // cast below.
    FAIL_IF(!RangeFits(m_Buffer->GetSize(), byteCount, byteOffset) || byteCount > UINT32_MAX,
            "ComputeBuffer.SetData: %llu bytes at %llu are outside the buffer of %llu bytes",
            static_cast<unsigned long long>(byteCount), static_cast<unsigned long long>(byteOffset),
            static_cast<unsigned long long>(m_Buffer->GetSize()));
    GetGfxDevice().SetComputeBufferData(m_Buffer, data, static_cast<uint32_t>(byteCount),
                                        static_cast<uint32_t>(byteOffset));
}

void ComputeBuffer::GetData(void* destination, uint64_t byteCount, uint64_t byteOffset) const
{
    if (destination == nullptr || byteCount == 0 || m_Buffer == nullptr)
        return;
    FAIL_IF(!RangeFits(m_Buffer->GetSize(), byteCount, byteOffset) || byteCount > UINT32_MAX,
            "ComputeBuffer.GetData: %llu bytes at %llu are outside the buffer of %llu bytes",
            static_cast<unsigned long long>(byteCount), static_cast<unsigned long long>(byteOffset),
            static_cast<unsigned long long>(m_Buffer->GetSize()));
    GetGfxDevice().GetComputeBufferData(m_Buffer, destination, static_cast<uint32_t>(byteCount),
                                        static_cast<uint32_t>(byteOffset));
}

void ComputeBuffer::SetCounterValue(uint32_t value)
{
    // A buffer made without the append or counter type has no hidden counter on the device to set.
    if (m_Buffer == nullptr || !HasCounter(m_Type))
        return;
    GetGfxDevice().SetComputeBufferCounter(m_Buffer, value);
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset)
{
    if (source == nullptr || destination == nullptr || source->m_Buffer == nullptr || destination->m_Buffer == nullptr)
        return;
    if (destinationOffset % 4 != 0)
        TEVRA_LOG_WARNING("dstOffsetBytes must be a multiple of 4");
    // Just the source needs a counter; the destination receives plain bytes and may be of any
    // type.
    if (!HasCounter(source->m_Type))
        return;
    GetGfxDevice().CopyComputeBufferCount(source->m_Buffer, destination->m_Buffer, destinationOffset);
}
