#pragma once
// A GPU buffer object of a back end (vertex, index, constant or compute data), known to the rest of
// the engine by pointer. Compute work reaches it by its compute handle. Devices create buffers from
// a description (GfxDevice::CreateBuffer) and fill them whole, by ranges or through a mapped write.
#include <cstdint>

typedef uint32_t ComputeBufferID;

// What a buffer holds, as bits.
enum GfxBufferTarget : int32_t
{
    kGfxBufferTargetVertex = 1,
    kGfxBufferTargetIndex = 2,
    kGfxBufferTargetConstant = 4,
    kGfxBufferTargetCompute = 8,
    // A compute buffer that carries a hidden counter (append, consume and counter buffers).
    kGfxBufferTargetCounter = 16,
};

// How often its contents change.
enum GfxBufferUsage : int32_t
{
    kGfxBufferUsageStatic = 0,
    kGfxBufferUsageDynamic = 1,
    kGfxBufferUsageStream = 2,
    // Written by the CPU while the GPU may draw from it: on a device that draws from mapped
    // buffers (GfxDevice::DrawsFromMappedBuffers) its write pointer stays valid from the first
    // BeginBufferWrite until the buffer is deleted, and draws read what was written there.
    kGfxBufferUsagePersistent = 5,
};

struct GfxBufferDesc
{
    uint64_t size = 0;
    uint32_t stride = 0;
    int32_t target = kGfxBufferTargetVertex;
    int32_t usage = kGfxBufferUsageStatic;
};

// One range of UpdateBufferSubRanges: size bytes from source, at offset in the written span.
struct GfxBufferRange
{
    uint32_t offset;
    uint32_t size;
    const void* source;
};
static_assert(sizeof(GfxBufferRange) == 16, "ranges travel to the render thread as they are");

class GfxBuffer
{
public:
    GfxBuffer(ComputeBufferID computeID, uint64_t size) : m_ComputeBufferID(computeID) { m_Desc.size = size; }
    GfxBuffer(ComputeBufferID computeID, const GfxBufferDesc& desc) : m_ComputeBufferID(computeID), m_Desc(desc) {}
    virtual ~GfxBuffer() = default;
    GfxBuffer(const GfxBuffer&) = delete;
    GfxBuffer& operator=(const GfxBuffer&) = delete;

    ComputeBufferID GetComputeBufferID() const { return m_ComputeBufferID; }
    uint64_t GetSize() const { return m_Desc.size; }
    const GfxBufferDesc& GetDesc() const { return m_Desc; }
    // Marks elements [first, first + count) as changed; a back end that uploads ranges on its
    // own schedule overrides it.
    virtual void UpdateRanges(uint32_t /*first*/, uint32_t /*count*/) {}

    // The record a threaded client keeps with the buffer (its open write); null otherwise.
    void* GetClientRecord() const { return m_ClientRecord; }
    void SetClientRecord(void* record) { m_ClientRecord = record; }

protected:
    // For buffers over storage their device resizes (dynamic geometry storage).
    void SetSize(uint64_t size) { m_Desc.size = size; }

private:
    ComputeBufferID m_ComputeBufferID;
    GfxBufferDesc m_Desc;
    void* m_ClientRecord = nullptr;
};
