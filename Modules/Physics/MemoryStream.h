#pragma once
// The byte stream through which cooking writes collision meshes and the kit reads them back.
// Wrapping a caller's buffer copies nothing and never frees it; a stream made without a buffer
// allocates one with its label (16-byte aligned) and grows it as writes need:
//   by 4096 bytes for a write of at most 4096 bytes, by twice the write's size otherwise, and
//   whenever a write would reach the capacity (a write that exactly fills it grows it too).
// A read returns at most what was written past the read position (for a wrapped buffer: at most
// its size, which holds the caller's bytes).
//
//   MemoryStream stream(nullptr, 0, kMemTempAlloc);
//   cooking->cookConvexMesh(desc, stream);
//   bytes.assign(stream.GetData(), stream.GetData() + stream.GetWrittenLength());
#include <cstdint>
#include "Platform/PhysicsKit/PxStreams.h"
#include "Runtime/Allocator/MemoryLabels.h"

class MemoryStream : public physx::PxOutputStream, public physx::PxInputStream
{
public:
    MemoryStream(uint8_t* data, uint32_t size, MemLabelId label);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint32_t write(const void* source, uint32_t count) override;
    uint32_t read(void* destination, uint32_t count) override;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetWrittenLength() const { return m_Written; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }

private:
    uint8_t* m_Data;
    uint32_t m_Capacity;
    uint32_t m_Written;
    uint32_t m_ReadPosition;
    uint32_t m_WrappedSize; // the caller's bytes, readable until a write outgrows them
    bool m_Owned;
    MemLabelId m_Label;
};
