#pragma once
// The device's dynamic vertex and index buffer: geometry built afresh every frame (immediate
// drawing, blits, dynamic batches, lines and trails) is written into a chunk of it and drawn from
// there. A caller takes a chunk, fills it, releases it with the counts actually written and draws
// it, all on one thread:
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
// Each thread carves its chunks from a vertex and an index buffer of its own (made on its first
// chunk, kept until the device goes). Where the back end hands out fresh storage for a write at
// the start of a buffer (OpenGL ES), every chunk starts there; elsewhere chunks follow one another
// until the buffer is full and then start again at the front. Quads on a device without them are
// drawn as triangles through indices built when the chunk is released.
//
// Geometry jobs take their space from the shared geometry buffers (AllocateBufferChunk, freed at
// the frame sync point) or from job buffers of their own (AllocateJobGeometryBuffer, recycled once
// a frame).
#include <atomic>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Mesh/SharedGeometryBuffers.h"

class DynamicVBOScratchMemory;
class GfxBuffer;
class GfxDevice;

// Where GetChunk lets the caller write.
struct DynamicVBOChunk
{
    void* vertices = nullptr;
    void* indices = nullptr;
};

// The last chunk taken: where it lies, its strides, counts and how it is drawn. After the release
// of emulated quads it describes the triangles drawn for them.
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

// DrawChunk's channel flags: bit 1 adds a second vertex stream of default values.
enum DynamicVBODrawFlags : uint32_t
{
    kDynamicVBODrawDefaultStream = 1u << 1,
};

// One buffer of geometry: a thread's buffer of its kind (ownsBuffer 0: resolved on the calling
// thread) or a job buffer of its own (ownsBuffer 1). kind: kDynamicVBOVertices,
// kDynamicVBOIndices, or 0 for none. mapped: where a job buffer that stays mapped is written.
struct GeometryChunk
{
    GfxBuffer* buffer = nullptr;
    uint8_t ownsBuffer = 0;
    int32_t kind = 0;
    void* mapped = nullptr;
};

// A thread's dynamic buffers and where its current chunk lies in each (byte offsets).
struct ThreadGeometryBuffers
{
    GeometryChunk vertices;
    GeometryChunk indices;
    uint32_t vertexWriteStart = 0;
    uint32_t indexWriteStart = 0;
    uint32_t vertexWriteEnd = 0;
    uint32_t indexWriteEnd = 0;
    // The stride of the last chunk of each kind (its end is a multiple of it).
    uint32_t lastVertexStride = 0;
    uint32_t lastIndexStride = 0;
    // Where the device fills a buffer's storage itself: its scratch memory, which gives every
    // chunk a fresh piece (owned; null for buffers made by the dynamic buffer).
    DynamicVBOScratchMemory* vertexScratch = nullptr;
    DynamicVBOScratchMemory* indexScratch = nullptr;
    // The owning thread's key and the next record of the dynamic buffer's list.
    const void* thread = nullptr;
    ThreadGeometryBuffers* next = nullptr;
};

// Where chunks of a thread buffer are placed.
enum DynamicVBOPlacement : int32_t
{
    kDynamicVBOPlacementAtStart = 1, // every chunk at offset 0
    kDynamicVBOPlacementAppend = 2,  // one after another until the buffer is full
    kDynamicVBOPlacementUndecided = 5,
};

class DynamicVBO
{
public:
    explicit DynamicVBO(GfxDevice& device);
    // A device that made buffers through this destroys it while it can still delete them
    // (GfxDevice::DestroyDynamicVBO).
    virtual ~DynamicVBO();
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Room for vertexCount vertices of vertexStride bytes and indexCount indices of indexStride
    // bytes (either count may be 0). False, with both pointers null and render mode 0xFFFFFFFF,
    // when the room cannot be had or emulated quads are asked for with 32-bit indices.
    virtual bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                          uint32_t renderMode, DynamicVBOChunk& out);
    // GetChunk with 16-bit indices.
    bool GetChunk16(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount, uint32_t renderMode,
                    DynamicVBOChunk& out)
    {
        return GetChunk(vertexStride, vertexCount, 2, indexCount, renderMode, out);
    }
    // Ends the chunk with the counts written (at most those asked for).
    virtual void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount);
    // Draws the last released chunk with the vertex declaration drawArgument (flags:
    // DynamicVBODrawFlags). Nothing for a chunk without vertices, or one with indices released
    // without any.
    virtual void DrawChunk(const void* drawArgument, uint32_t flags = 0);
    // Releases every thread's buffers (they are made again on the next use).
    virtual void ReleaseThreadBuffers();
    // Space for a geometry job in the shared geometry buffers: count elements of elementSize
    // bytes, at an offset that is a multiple of the element size. Not mapped.
    virtual DynamicVBOBufferDesc AllocateBufferChunk(uint32_t kind, uint32_t count, uint32_t elementSize);
    // The frame's geometry jobs have ended: the shared buffers' space is free again, the buffers
    // they replaced are released, and the frame's job buffers are recycled.
    virtual void EndFrame();

    // The device's reserve operation: room in the shared vertex (kind 0) or index (kind 1) buffer.
    bool ReserveSharedGeometry(int kind, uint64_t count, uint32_t stride);
    SharedGeometryBuffers& GetSharedGeometryBuffers() { return m_Shared; }

    // Places the calling thread's next chunk of count * stride bytes in its buffer of that kind
    // (kDynamicVBOVertices or kDynamicVBOIndices); false when the buffer cannot be made.
    bool ReserveThreadGeometry(int kind, uint32_t count, uint32_t stride);
    // Reserves as above and names the thread's buffer of that kind (not owned).
    GeometryChunk AcquireThreadGeometryChunk(int kind, uint32_t count, uint32_t stride);
    // The chunk itself when it owns its buffer or has no kind, else bound to the calling thread's
    // buffer of its kind.
    GeometryChunk ResolveGeometryChunk(const GeometryChunk& chunk);
    // 0 for owned or kind-less chunks, else the calling thread's write start of that kind.
    uint32_t GetGeometryChunkOffset(const GeometryChunk& chunk);
    // The calling thread's record (made on first use).
    ThreadGeometryBuffers& GetThreadBuffers();

    // A buffer of its own for geometry written by jobs this frame: at least bytes, rounded up to
    // 64 KiB for vertices and 2 KiB for indices. On devices that keep job buffers mapped it comes
    // mapped (chunk.mapped); elsewhere the job schedule maps it. Recycled by
    // RecycleJobGeometryBuffers.
    GeometryChunk AllocateJobGeometryBuffer(int kind, uint64_t bytes);
    // The frame's job buffers become free for the next frames' requests.
    void RecycleJobGeometryBuffers();
    // Releases the job buffers, free and in use.
    void ReleaseJobGeometryBuffers();
    size_t GetFreeJobBufferCount(int kind) const;
    // Device types whose job buffers stay mapped (Metal and the other explicit-buffer APIs).
    static bool IsJobGeometryDevice(int renderer);

    // Decided on the first thread reservation (DynamicVBOPlacement).
    int32_t GetPlacementMode() const { return m_PlacementMode.load(std::memory_order_acquire); }

    const DynamicVBOChunkDescription& GetLastChunk() const { return m_Chunk; }
    GfxDevice& GetDevice() const { return m_Device; }

protected:
    GfxDevice& m_Device;
    DynamicVBOChunkDescription m_Chunk{};

private:
    void ResetChunk();
    void DecidePlacementMode();
    bool CreateThreadBuffer(GeometryChunk& chunk, DynamicVBOScratchMemory*& scratch, int kind, uint64_t bytes);
    // ReserveThreadGeometry giving the calling thread's record (null on failure).
    ThreadGeometryBuffers* ReserveInThreadBuffers(int kind, uint32_t count, uint32_t stride);
    // Builds the triangle indices of the quads written (emulated quads) in the thread's index
    // buffer.
    void BuildQuadIndices();
    void DeleteJobChunk(GeometryChunk& chunk);

    // Chunk state beyond the description.
    bool m_HasIndices = false;
    bool m_EmulatedQuads = false;
    bool m_ImplicitQuads = false;
    bool m_IndexChunk = false;
    uint32_t m_RequestedVertices = 0;
    uint32_t m_RequestedIndices = 0;
    dynamic_array<uint16_t> m_QuadScratch;

    std::atomic<int32_t> m_PlacementMode{kDynamicVBOPlacementUndecided};
    std::atomic<ThreadGeometryBuffers*> m_ThreadRecords{nullptr};
    const uint64_t m_Identity;

    SharedGeometryBuffers m_Shared;
    dynamic_array<GeometryChunk> m_FrameJobBuffers;
    dynamic_array<GeometryChunk> m_FreeJobVertexBuffers;
    dynamic_array<GeometryChunk> m_FreeJobIndexBuffers;
};
