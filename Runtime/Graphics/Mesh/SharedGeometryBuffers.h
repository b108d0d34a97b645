#pragma once
// The device-wide vertex and index buffers that geometry jobs write into: a job group takes a
// chunk of one of them (a byte offset and a size), its jobs fill the chunk on worker threads, and
// the draws that wait for the jobs read it there. Chunks of a frame follow one another; a chunk
// that does not fit makes a bigger buffer, and the one it replaces is released only at the frame
// sync point, once the frame's jobs have ended, so that earlier chunks of the frame stay valid.
//
//   DynamicVBOBufferDesc chunk = shared.Allocate(kDynamicVBOVertices, vertexCount, stride);
//   ... jobs write chunk.buffer at chunk.offset ...
//   shared.ProcessReleases();   // frame sync point: space free again, replaced buffers released
//   shared.Flush();             // before the device goes
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

class GfxBuffer;
class GfxDevice;

// The kinds of dynamic buffer a chunk of space lies in (0: none).
enum DynamicVBOBufferKind : uint32_t
{
    kDynamicVBOVertices = 1,
    kDynamicVBOIndices = 2,
};

// Space in one of the device's shared geometry buffers. A description made on a thread that does
// not run the device names no buffer yet (buffer null): the device that schedules the geometry
// job takes the space when it runs the schedule. writePointer is set while the space is mapped.
struct DynamicVBOBufferDesc
{
    GfxBuffer* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t kind = kDynamicVBOVertices;
    uint32_t count = 0;
    uint32_t elementSize = 0;
    void* writePointer = nullptr;
};
static_assert(sizeof(DynamicVBOBufferDesc) == 32, "buffer descriptions travel to the render thread whole");

class SharedGeometryBuffers
{
public:
    explicit SharedGeometryBuffers(GfxDevice& device);
    // Flush must have run while the device could still delete buffers.
    ~SharedGeometryBuffers();
    SharedGeometryBuffers(const SharedGeometryBuffers&) = delete;
    SharedGeometryBuffers& operator=(const SharedGeometryBuffers&) = delete;

    // Makes room for count elements of stride bytes after what the frame has taken of the vertex
    // (kind 0) or index (kind 1) buffer, growing it now rather than in the middle of a job group.
    // False (logged) when the room cannot be had.
    bool Reserve(int kind, uint64_t count, uint32_t stride);
    // A chunk of count elements of elementSize bytes at a multiple of elementSize in the buffer
    // of that kind (kDynamicVBOVertices or kDynamicVBOIndices); not mapped. No buffer for an
    // empty or impossible request.
    DynamicVBOBufferDesc Allocate(uint32_t kind, uint32_t count, uint32_t elementSize);
    // The frame's chunks are done: their space is free again and replaced buffers are released.
    void ProcessReleases();
    // Releases every buffer (the device is about to go).
    void Flush();

    GfxBuffer* GetBuffer(uint32_t kind) const { return m_Buffers[kind == kDynamicVBOIndices ? 1 : 0].buffer; }
    uint64_t GetUsedBytes(uint32_t kind) const { return m_Buffers[kind == kDynamicVBOIndices ? 1 : 0].used; }
    size_t GetPendingReleaseCount() const { return m_PendingReleases.size(); }

private:
    struct Buffer
    {
        GfxBuffer* buffer = nullptr;
        uint64_t used = 0;
    };
    // size bytes at a multiple of alignment in the buffer of that slot; false when the buffer
    // cannot be made.
    bool Place(int slot, uint64_t size, uint32_t alignment, GfxBuffer*& buffer, uint32_t& offset);
    // Replaces the slot's buffer with one of at least size bytes when the rest does not hold size.
    bool EnsureRoom(int slot, uint64_t at, uint64_t size);

    GfxDevice& m_Device;
    Buffer m_Buffers[2];
    dynamic_array<GfxBuffer*> m_PendingReleases;
};
