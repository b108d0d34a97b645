#pragma once
// The device's dynamic vertex and index buffer: geometry built afresh every frame (immediate
// drawing, dynamic batches, generated meshes) is written into a chunk of it and drawn from there.
// A caller takes a chunk, fills it, releases it with the counts actually written and draws it:
//
//   DynamicVBO& vbo = device.GetDynamicVBO();
//   DynamicVBOChunk chunk;
//   if (vbo.GetChunk(stride, maxVertices, 2, maxIndices, kPrimitiveTriangles, chunk))
//   {
//       ... write vertices to chunk.vertices and indices to chunk.indices ...
//       vbo.ReleaseChunk(vertexCount, indexCount);
//       vbo.DrawChunk(declaration);
//   }
//
// Geometry jobs take space with AllocateBufferChunk instead and write it from job threads. The
// space of a frame is reused once the frame's geometry jobs have ended (EndFrame); buffers that
// had to grow meanwhile are kept until then, so earlier chunks of the frame stay valid.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

class GfxBuffer;
class GfxDevice;

// The kinds of dynamic buffer a chunk of space lies in.
enum DynamicVBOBufferKind : uint32_t
{
    kDynamicVBOVertices = 1,
    kDynamicVBOIndices = 2,
};

// Space in one of the device's dynamic buffers. A description made on a thread that does not run
// the device names no buffer yet (buffer null): the device that schedules the geometry job takes
// the space when it runs the schedule. writePointer is set while the space is mapped.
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

// Where GetChunk lets the caller write.
struct DynamicVBOChunk
{
    void* vertices = nullptr;
    void* indices = nullptr;
};

// The last chunk taken: where it lies, its strides, counts and how it is drawn.
struct DynamicVBOChunkDescription
{
    GfxBuffer* vertexBuffer;
    GfxBuffer* indexBuffer;
    uint32_t vertexOffset;
    uint32_t indexOffset;
    uint32_t vertexMapped; // bytes mapped for the caller
    uint32_t indexMapped;
    uint8_t reserved[32];
    uint32_t vertexStride;
    uint32_t indexStride;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t renderMode; // a GfxPrimitiveType, 0xFFFFFFFF when no chunk was obtained
    uint32_t padding;
};
static_assert(sizeof(DynamicVBOChunkDescription) == 88, "the chunk description travels whole");

class DynamicVBO
{
public:
    explicit DynamicVBO(GfxDevice& device);
    // A device that made buffers through this destroys it while it can still delete them
    // (GfxDevice::DestroyDynamicVBO).
    virtual ~DynamicVBO();
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Room for maxVertices vertices of vertexStride bytes and maxIndices indices of indexStride
    // bytes (either may be 0: no memory of that kind). False, with render mode 0xFFFFFFFF, when
    // the room cannot be had.
    virtual bool GetChunk(uint32_t vertexStride, uint32_t maxVertices, uint32_t indexStride, uint32_t maxIndices,
                          uint32_t renderMode, DynamicVBOChunk& out);
    // Ends the chunk with the counts written; the unused rest is given back.
    virtual void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount);
    // Draws the last released chunk with the vertex declaration drawArgument. Nothing for a
    // chunk without vertices, or one that asked for indices and was released without any.
    virtual void DrawChunk(const void* drawArgument);
    // Deletes the dynamic buffers (they are made again on the next use).
    virtual void DeleteThreadBuffers();
    // Space for a geometry job: count elements of elementSize bytes, at an offset that is a
    // multiple of the element size, in the vertex or the index buffer. Not mapped.
    virtual DynamicVBOBufferDesc AllocateBufferChunk(uint32_t kind, uint32_t count, uint32_t elementSize);
    // The frame's geometry jobs have ended: its space is free again and buffers that were
    // replaced by bigger ones are deleted.
    virtual void EndFrame();

    const DynamicVBOChunkDescription& GetLastChunk() const { return m_Chunk; }
    GfxDevice& GetDevice() const { return m_Device; }

protected:
    GfxDevice& m_Device;
    DynamicVBOChunkDescription m_Chunk{};

private:
    struct Buffer
    {
        GfxBuffer* buffer = nullptr;
        uint64_t used = 0;
    };
    // size bytes at a multiple of alignment; false when the buffer cannot be made.
    bool Reserve(Buffer& target, int bufferTarget, uint64_t size, uint32_t alignment, GfxBuffer*& buffer,
                 uint32_t& offset);
    void ResetChunk();

    Buffer m_Vertices;
    Buffer m_Indices;
    dynamic_array<GfxBuffer*> m_Retired;
};
