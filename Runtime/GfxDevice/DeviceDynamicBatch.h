#pragma once
// The device's own dynamic batch: small meshes moved into world space on the calling thread and
// written with their rebased indices into one chunk of the dynamic buffer, then drawn at once
// with the identity world matrix. The device base owns one and forwards BeginDynamicBatching,
// DynamicBatchMesh and EndDynamicBatching to it.
//
//   batch.Begin(channels, channels, stride, declaration, 600, 900, kPrimitiveTriangles);
//   batch.AddMesh(world, vertices, 0, 24, indices, 36, layout, flags, color); // per mesh
//   batch.End(transformType);
#include <cstdint>

class GfxDevice;
class Matrix4x4f;
enum GfxPrimitiveType : int;

class DeviceDynamicBatch
{
public:
    explicit DeviceDynamicBatch(GfxDevice& device) : m_Device(device) {}
    DeviceDynamicBatch(const DeviceDynamicBatch&) = delete;
    DeviceDynamicBatch& operator=(const DeviceDynamicBatch&) = delete;

    // Opens a batch of at most vertexCount vertices of stride bytes and indexCount indices
    // (quads: 4 become 6); channelInfo is the vertex declaration it is drawn with. The batch
    // stays closed when the dynamic buffer has no room.
    void Begin(uint32_t shaderChannels, uint32_t channelsInBuffer, uint32_t stride, const void* channelInfo,
               uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology);
    // Appends one mesh (layoutWord, flags and colour as TransformBatchVertices takes them);
    // nothing while no batch is open or when it would not fit.
    void AddMesh(const Matrix4x4f& world, const uint8_t* vertices, uint32_t firstVertex, uint32_t vertexCount,
                 const uint16_t* indices, uint32_t indexCount, uint64_t layoutWord, uint32_t flags, uint32_t color);
    // Draws the batch and counts it in the frame statistics; nothing while none is open.
    void End(uint32_t transformType);
    bool IsOpen() const { return m_Open; }

private:
    GfxDevice& m_Device;
    bool m_Open = false;
    int m_Topology = 0;
    uint32_t m_Stride = 0;
    const void* m_ChannelInfo = nullptr;
    uint32_t m_MaxVertices = 0;
    uint32_t m_MaxIndices = 0;
    uint8_t* m_VertexWrite = nullptr;
    uint16_t* m_IndexWrite = nullptr;
    uint32_t m_VertexTotal = 0;
    uint32_t m_IndexTotal = 0;
    uint32_t m_MeshCount = 0;
    double m_StartTime = 0.0;
};
