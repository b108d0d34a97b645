#pragma once
// A buffer for compute work: count elements of stride bytes on the device, known to kernels by
// its compute buffer ID. Every live buffer is on one list (main thread only).
//
//   ComputeBuffer buffer(256, 4, ComputeBuffer::kTypeDefault, 0);
//   buffer.SetData(values, 1024, 0);
//   shader->SetBufferParam(kernel, name, buffer.GetBufferID());
#include <cstdint>
#include "Runtime/GfxDevice/GfxBuffer.h"

class ComputeBuffer
{
public:
    // Type flags as scripts give them.
    enum Type : uint32_t
    {
        kTypeDefault = 0,
        kTypeRaw = 1u << 0,
        kTypeAppend = 1u << 1,
        kTypeCounter = 1u << 2,
        kTypeConstant = 1u << 3,
        kTypeStructured = 1u << 4,
        kTypeIndirectArguments = 1u << 8,
    };
    // Target flags the type gives: raw 0x20, append 0x40, counter 0x80, constant 0x200,
    // structured 0x10, indirect arguments 0x100; structured (0x10) is added when none of raw,
    // indirect arguments or constant results.
    static uint32_t GetTargetFlags(uint32_t type);

    // Makes the device buffer when the device reports compute shaders.
    ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type, int32_t usage);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    uint64_t GetCount() const { return m_Count; }
    uint64_t GetStride() const { return m_Stride; }
    uint32_t GetType() const { return m_Type; }
    int32_t GetUsage() const { return m_Usage; }
    uint32_t GetTargetFlags() const { return GetTargetFlags(m_Type); }
    // 0 without a device buffer.
    ComputeBufferID GetBufferID() const { return m_BufferID; }
    GfxBuffer* GetGfxBuffer() const { return m_Buffer; }

    // byteCount bytes at byteOffset; nothing without data, bytes or a device buffer, or for a
    // range outside the buffer (logged).
    void SetData(const void* data, uint64_t byteCount, uint64_t byteOffset);
    void GetData(void* destination, uint64_t byteCount, uint64_t byteOffset) const;
    // Append and counter buffers only.
    void SetCounterValue(uint32_t value);
    // The source's counter as 4 bytes into the destination at offset (warned unless a multiple of
    // 4); only from append and counter buffers.
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset);

    // The live buffers, first and next.
    static ComputeBuffer* GetFirst();
    ComputeBuffer* GetNext() const { return m_Next; }

private:
    uint64_t m_Count;
    uint64_t m_Stride;
    ComputeBufferID m_BufferID = 0;
    uint32_t m_Type;
    int32_t m_Usage;
    GfxBuffer* m_Buffer = nullptr;
    ComputeBuffer* m_Previous = nullptr;
    ComputeBuffer* m_Next = nullptr;
};
