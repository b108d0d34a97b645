#pragma once
// Immediate drawing that bypasses renderers: procedural draws (no vertex buffer; the shader
// builds vertices from the vertex and instance index), their indexed and indirect forms, and a
// mesh or one of its sub-meshes drawn with a given world matrix. The caller has applied a shader
// pass; everything draws through the main-thread device. Failures are reported (source
// "Runtime/Graphics/DrawUtil") and nothing is drawn.
//
//   DrawUtil::DrawProcedural(kPrimitiveQuads, 4 * quadCount, 1);
//   DrawUtil::DrawMeshRaw(channels, mesh, -1, matrix, 0);   // every sub-mesh
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"

struct GeometryJobNodeData;

class GfxBuffer;
class GfxDevice;
class VertexDeclaration;
class Matrix4x4f;
class Mesh;
class RenderNodeQueue;
struct RenderNode;
struct RenderNodeBatch;
struct RenderNodePropertyEntry;

namespace DrawUtil
{
// Quads on a device without them are drawn as indexed triangles through the device's quad
// index buffer; fewer than 4 vertices draw nothing.
void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount);
void DrawProceduralIndexed(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount);
void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID argumentBuffer, uint32_t argumentOffset);
void DrawProceduralIndexedIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, ComputeBufferID argumentBuffer,
                                   uint32_t argumentOffset);

// One sub-mesh (clamped to the mesh's last), optionally with a second mesh supplying extra vertex
// streams. A mesh without vertex buffers or a sub-mesh without indices draws nothing.
void DrawMeshSubMesh(uint32_t channels, Mesh& mesh, int subMesh, Mesh* additional);
// The sub-mesh, or every sub-mesh in order for -1, with the world matrix and transform type;
// the world matrix in place before is restored afterwards.
void DrawMeshRaw(uint32_t channels, Mesh& mesh, int subMesh, const Matrix4x4f& matrix, uint32_t transformType);
// The short form: transform type 1.
void DrawMeshRaw(uint32_t channels, Mesh& mesh, const Matrix4x4f& matrix, int subMesh);

// The render-node draw of mesh renderers (a RenderNodeSingleDrawFunc): the node's mesh data
// prepared for the sub-mesh and channels, the node's property record for that material slot (or
// its single one) bound as shared shader properties, then one draw. Nothing when the sub-mesh
// cannot be drawn.
void DrawMeshNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMeshIndex);
// The property record DrawMeshNode binds for the node's sub-mesh (null: none): per-material
// records are indexed by material slot, and a statically batched node's sub-meshes start at its
// first one.
const RenderNodePropertyEntry* GetMeshNodeProperties(const RenderNode& node, int subMeshIndex);
// The node's clean-up (a RenderNodeCleanupFunc): drops the two mesh references its data holds (a
// mesh whose count reaches zero is freed) and ends the data's life.
void CleanupMeshNode(RenderNodeQueue& queue, uint32_t nodeIndex);

// The render-node draw of line and trail renderers: waits for the geometry job that wrote the
// node's strip (GeometryJobNodeData) and draws it as one triangle strip with the identity world
// matrix and the node's property record. Nothing for a node without vertices.
void DrawLineTrailNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMeshIndex);
// The batch form: every (node, sub-mesh) of the batch, consecutive nodes of one job and vertex
// format drawn in one call with a range each.
void DrawLineTrailNodeBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask);
// Waits for the geometry job that wrote the strip and draws vertexCount plain strip vertices from
// the strip's first one as one triangle strip, with the matrices and pass the caller set (strips
// of one job group lie back to back, so one call draws several). Nothing without vertices.
void DrawStripVertices(const GeometryJobNodeData& strip, uint32_t vertexCount);
// The device's declaration of the line builder's vertices (52-byte lit or 24-byte plain), which
// every strip of lines, trails and particle trails is written in.
VertexDeclaration* GetLineVertexDeclaration(GfxDevice& device, bool lit);
} // namespace DrawUtil
