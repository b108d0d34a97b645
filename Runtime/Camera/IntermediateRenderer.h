#pragma once
// Intermediate renderers: drawing requests that are not components (a mesh, a procedural draw or
// an indirect procedural draw) rendered for one frame by every camera or by one camera. Each kind
// comes from its own pool, made at start-up; a list releases its entries when it is cleared.
//
//   MeshIntermediateRenderer* request =
//       MeshIntermediateRenderer::Create(matrix, meshID, meshBounds, subMesh, materialID, layer, sheet);
//   GetRendererScene().GetIntermediateRenderers().Add(request);   // drawn this frame, then released
//
// Main thread only.
#include <cstdint>
#include "Runtime/Graphics/Renderers/BaseRenderer.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

class IntermediateRenderer : public BaseRenderer
{
public:
    // Destroys the request and returns its block to its pool.
    virtual void Release() = 0;

    int32_t GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int) const override { return m_MaterialID; }
    // The generic fill with the request's one material and its property sheet.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    const AABB& GetWorldAABB() const { return m_TransformInfo.worldAABB; }

protected:
    // The sheet, when given, gains a reference that the request drops when it is released.
    IntermediateRenderer(const Matrix4x4f& matrix, const AABB& localBounds, const AABB& worldBounds,
                         int32_t materialID, int32_t layer, ShaderPropertySheet* properties);
    ~IntermediateRenderer() override;
    // Filled by the kinds into the node after the generic fill.
    virtual void FillTypeData(RenderNode&) const {}

    int32_t m_MaterialID;
    int32_t m_Layer;
};

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    // Null when the pool does not exist (outside start-up and shutdown) or cannot grow.
    static MeshIntermediateRenderer* Create(const Matrix4x4f& matrix, int32_t meshID, const AABB& meshBounds,
                                            int subMeshIndex, int32_t materialID, int32_t layer,
                                            ShaderPropertySheet* properties);
    void Release() override;
    int32_t GetMeshID() const { return m_MeshID; }
    int GetSubMeshIndex() const { return m_SubMeshIndex; }

private:
    MeshIntermediateRenderer(const Matrix4x4f& matrix, int32_t meshID, const AABB& meshBounds, int subMeshIndex,
                             int32_t materialID, int32_t layer, ShaderPropertySheet* properties);
    void FillTypeData(RenderNode& node) const override;

    int32_t m_MeshID;
    int m_SubMeshIndex;
};

class ProceduralIntermediateRenderer : public IntermediateRenderer
{
public:
    static ProceduralIntermediateRenderer* Create(const Matrix4x4f& matrix, const AABB& worldBounds, int topology,
                                                  int vertexCount, int instanceCount, int32_t materialID,
                                                  int32_t layer, ShaderPropertySheet* properties);
    void Release() override;
    int GetTopology() const { return m_Topology; }
    int GetVertexCount() const { return m_VertexCount; }
    int GetInstanceCount() const { return m_InstanceCount; }

private:
    ProceduralIntermediateRenderer(const Matrix4x4f& matrix, const AABB& worldBounds, int topology, int vertexCount,
                                   int instanceCount, int32_t materialID, int32_t layer,
                                   ShaderPropertySheet* properties);

    int m_Topology;
    int m_VertexCount;
    int m_InstanceCount;
};

class ProceduralIndirectIntermediateRenderer : public IntermediateRenderer
{
public:
    // The draw's arguments come from a GPU buffer (its handle and byte offset).
    static ProceduralIndirectIntermediateRenderer* Create(const Matrix4x4f& matrix, const AABB& worldBounds,
                                                          int topology, uint32_t argumentsBuffer,
                                                          uint32_t argumentsOffset, int32_t materialID, int32_t layer,
                                                          ShaderPropertySheet* properties);
    void Release() override;
    int GetTopology() const { return m_Topology; }
    uint32_t GetArgumentsBuffer() const { return m_ArgumentsBuffer; }
    uint32_t GetArgumentsOffset() const { return m_ArgumentsOffset; }

private:
    ProceduralIndirectIntermediateRenderer(const Matrix4x4f& matrix, const AABB& worldBounds, int topology,
                                           uint32_t argumentsBuffer, uint32_t argumentsOffset, int32_t materialID,
                                           int32_t layer, ShaderPropertySheet* properties);

    int m_Topology;
    uint32_t m_ArgumentsBuffer;
    uint32_t m_ArgumentsOffset;
};
