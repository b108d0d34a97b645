#pragma once
// A byte buffer that grows as it is written, allocated 64-byte aligned under its own label.
// Copies get a fresh block of the source's capacity holding the source's bytes.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"

class GrowableBuffer
{
public:
    // Capacity grows in steps of blockSize bytes (a power of two).
    explicit GrowableBuffer(MemLabelId label, uint64_t blockSize = 4096);
    GrowableBuffer(const GrowableBuffer& other);
    GrowableBuffer(GrowableBuffer&& other) noexcept;
    GrowableBuffer& operator=(const GrowableBuffer& other);
    GrowableBuffer& operator=(GrowableBuffer&& other) noexcept;
    ~GrowableBuffer();

    // Appends bytes at the end, growing the block as needed. False (nothing written) when
    // the buffer cannot grow to hold them.
    bool Append(const void* data, size_t size);
    bool Reserve(size_t capacity);
    // Size 0; the block stays.
    void Clear() { m_Size = 0; }
    // Frees the block.
    void Release();

    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    size_t GetCapacity() const { return m_Capacity; }
    uint64_t GetBlockSize() const { return m_BlockSize; }
    MemLabelId GetLabel() const { return m_Label; }

    void swap(GrowableBuffer& other) noexcept;

private:
    MemLabelId m_Label;
    uint8_t* m_Data;
    size_t m_Capacity;
    size_t m_Size;
    uint64_t m_BlockSize;
};
