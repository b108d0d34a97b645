#pragma once
// The renderer of its game object's mesh filter's mesh, optionally with a second mesh whose vertex
// streams are appended (m_AdditionalVertexStreams). Material slot i draws sub-mesh i. It follows
// both meshes as one of their object users (their changes and deletion reach it as messages),
// takes its local bounds from the mesh (from its range of sub-meshes while statically batched)
// and fills render nodes with a MeshRenderingData block that the mesh node draws read.
//
//   filter->SetSharedMesh(PPtr<Mesh>(mesh));   // the filter hands the mesh to its renderer
//
// Main thread only, except for node filling (see RenderNodeQueuePrepareContext.h).
#include "Runtime/Graphics/Renderers/Renderer.h"

class Mesh;
struct RenderNodePrepareRow;

class MeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)

    MeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CleanupBeforeDestroy() override;

    // The mesh it draws, as the instance ID its game object's mesh filter pushed (0: none).
    int32_t GetMeshID() const { return m_MeshID; }
    void SetMeshID(int32_t meshID);
    void SetAdditionalVertexStreams(Mesh* mesh);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetCachedAdditionalVertexStreams() const { return m_CachedAdditionalVertexStreams; }
    // Resolves both meshes and moves the object-user links; a new mesh ends static batching.
    void UpdateCachedMesh();
    // The local bounds follow the mesh (or its sub-mesh range): recomputed at the next update.
    void UpdateLocalAABB();
    // The cached mesh's instance ID while statically batched; 0 otherwise.
    int32_t GetStaticBatchMeshID() const override;

    // Without a mesh no node (-1); otherwise the generic fill, the mesh word, the mesh's block and
    // the mesh draw callbacks; node flags 0. Main thread (it may upload the mesh).
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    // The node callbacks of the mesh renderer kind: flags 1, plus 2 when not statically batched.
    static void PrepareOnMainThread(RenderNodePrepareRow& row);
    static void PrepareInJob(RenderNodePrepareRow& row);

    AABB GetWorldBounds() const override;
    // The cached mesh's bounds, or the box around its sub-mesh range while statically batched.
    bool GetLocalBounds(AABB& outBounds) const override;

    // The message handlers of the class: the meshes changed, or one is being deleted.
    void OnMeshModified();
    void OnMeshDeleted();

private:
    // The node fill shared by the prepare callbacks: false leaves the entry to the caller.
    static bool FillFromPrepareRow(RenderNodePrepareRow& row, bool inJob);

    Mesh* m_CachedMesh;
    Mesh* m_CachedAdditionalVertexStreams;
    PPtr<Mesh> m_AdditionalVertexStreams;
    // Not stored: the filter hands it over when it wakes and whenever a component is added.
    int32_t m_MeshID = 0;
};
