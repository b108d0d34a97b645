#pragma once
// The renderer of one batch of a batch renderer group: a mesh, a sub-mesh and a material drawn
// once per visible instance with that instance's matrix. Culling sees it as one scene node whose
// box bounds every instance; the group's culling callback then picks the visible instances.
//
//   InstancedMeshRenderer* batch = group.GetBatchRenderer(0);
//   batch->GetInstanceCount();
//
// Main thread only (the group owns it).
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"

class BatchRendererGroup;
struct RenderNodePrepareRow;

class InstancedMeshRenderer : public BaseRenderer
{
public:
    InstancedMeshRenderer(BatchRendererGroup& group, int32_t meshID, int subMeshIndex, int32_t materialID,
                          int32_t layer, const AABB& worldBounds, int instanceCount);

    int32_t GetLayer() const override { return m_Layer; }
    // Batches become nodes only through the group's culling (the type-13 preparation).
    int32_t AddAsRenderNode(RenderNodeQueue&, const RenderNodePrepareInfo&) override { return -1; }
    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int) const override { return m_MaterialID; }

    BatchRendererGroup& GetGroup() const { return *m_Group; }
    int32_t GetMeshID() const { return m_MeshID; }
    int GetSubMeshIndex() const { return m_SubMeshIndex; }
    int GetInstanceCount() const { return int(m_Matrices.size()); }
    const Matrix4x4f* GetMatrices() const { return m_Matrices.data(); }
    dynamic_array<Matrix4x4f>& GetWritableMatrices() { return m_Matrices; }
    // The batch's index in its group; kept current by the group when batches are removed.
    int GetBatchIndex() const { return m_BatchIndex; }
    void SetBatchIndex(int index) { m_BatchIndex = index; }

private:
    BatchRendererGroup* m_Group;
    int32_t m_MeshID;
    int m_SubMeshIndex;
    int32_t m_MaterialID;
    int32_t m_Layer;
    int m_BatchIndex;
    dynamic_array<Matrix4x4f> m_Matrices;
};

// The type-13 node fills: the main-thread one fills each visible batch's node, the job one hands
// every entry to the main thread (meshes may need uploading and materials building).
void PrepareInstancedMeshNodesOnMainThread(RenderNodePrepareRow& row);
void PrepareInstancedMeshNodesInJob(RenderNodePrepareRow& row);
