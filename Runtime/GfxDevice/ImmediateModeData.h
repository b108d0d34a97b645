#pragma once
// Begin/vertex/end drawing of one device: the current vertex attributes, and the vertices of the
// open primitive written straight into a chunk of the device's dynamic vertex buffer, drawn from
// there 768 at a time. The device base owns one and forwards its Immediate* operations to it.
//
//   data.Begin(kPrimitiveTriangles, 0);
//   data.Color(1, 0, 0, 1);
//   data.Vertex(0, 0, 0); data.Vertex(1, 0, 0); data.Vertex(0, 1, 0);
//   data.End(); // draws one triangle
#include <cstdint>
#include "Runtime/GfxDevice/VertexDeclaration.h"

class GfxDevice;
enum GfxPrimitiveType : int;

class ImmediateModeData
{
public:
    // The vertex every primitive is written with: position, normal, colour and four sets of
    // texture coordinates, 88 bytes in one stream.
    struct VertexRecord
    {
        float position[3];
        float normal[3];
        float color[4];
        float texCoords[4][3];
    };
    static_assert(sizeof(VertexRecord) == 88, "an immediate-mode vertex is 88 bytes");
    // Vertices a chunk of the dynamic buffer takes before it is drawn and a new one opened.
    static constexpr uint32_t kVerticesPerChunk = 768;

    explicit ImmediateModeData(GfxDevice& device);
    ImmediateModeData(const ImmediateModeData&) = delete;
    ImmediateModeData& operator=(const ImmediateModeData&) = delete;

    // Opens a primitive (ignored while one is open): a chunk of the dynamic buffer, the current
    // vertex reset. A chunk that cannot be had leaves the primitive closed.
    void Begin(GfxPrimitiveType type, uint32_t channelMask);
    // Writes the current vertex at (x, y, z); ignored while no primitive is open.
    void Vertex(float x, float y, float z);
    void Normal(float x, float y, float z);
    void Color(float r, float g, float b, float a);
    void TexCoordAll(float x, float y, float z);
    // Sets 4 and above are ignored.
    void TexCoord(int unit, float x, float y, float z);
    // Draws the open primitive and closes it; ignored while none is open.
    void End();
    // The current attributes as a new primitive starts them (InvalidateState).
    void ResetCurrentVertex();

    bool IsOpen() const { return m_WritePosition != nullptr; }
    const VertexRecord& GetCurrentVertex() const { return m_Current; }
    // Vertices written into the current chunk.
    uint32_t GetChunkVertexCount() const { return m_ChunkVertexCount; }
    // Skips the check for a bound vertex program at the end of the open primitive only (Begin
    // clears it).
    void SetSkipMaterialCheck(bool skip) { m_SkipMaterialCheck = skip; }
    // The layout of the vertices: every channel of the immediate vertex, or those of the mask.
    static VertexChannelsInfo GetLayout(uint32_t channelMask);
    // How many primitives of the type n vertices make.
    static uint32_t PrimitiveCount(int type, uint32_t vertexCount);

private:
    bool OpenChunk();
    // Releases the chunk and draws it (when a program is bound and it makes a primitive).
    void DrawChunk();
    void Close();

    GfxDevice& m_Device;
    uint8_t* m_WritePosition = nullptr;
    void* m_ChunkVertices = nullptr;
    void* m_ChunkIndices = nullptr;
    VertexRecord m_Current;
    VertexRecord m_Saved;
    int m_Type = 0;
    uint32_t m_ChunkVertexCount = 0;
    uint32_t m_ChannelMask = 0;
    bool m_SkipMaterialCheck = false;
};
