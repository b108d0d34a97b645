#pragma once
// A GPU buffer object of a back end (vertex, index, constant or compute data), known to the rest of
// the engine by pointer. Compute work reaches it by its compute handle.
#include <cstdint>

typedef uint32_t ComputeBufferID;

class GfxBuffer
{
public:
    GfxBuffer(ComputeBufferID computeID, uint64_t size) : m_ComputeBufferID(computeID), m_Size(size) {}
    virtual ~GfxBuffer() = default;
    GfxBuffer(const GfxBuffer&) = delete;
    GfxBuffer& operator=(const GfxBuffer&) = delete;

    ComputeBufferID GetComputeBufferID() const { return m_ComputeBufferID; }
    uint64_t GetSize() const { return m_Size; }

private:
    ComputeBufferID m_ComputeBufferID;
    uint64_t m_Size;
};
