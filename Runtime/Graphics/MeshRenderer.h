#pragma once
// The renderer of its game object's mesh filter: the mesh's bounds carried into world space are
// its bounds. The render loops draw it when they land.
#include "Runtime/Graphics/Renderer.h"

class Mesh;

class MeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)

    MeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    // The mesh it draws, as the instance ID its game object's mesh filter pushed (0: none).
    int32_t GetMeshID() const { return m_MeshID; }
    void SetMeshID(int32_t meshID) { m_MeshID = meshID; }

    AABB GetWorldBounds() const override;
    // The shared mesh's bounds, when the game object's mesh filter has one.
    bool GetLocalBounds(AABB& outBounds) const override;

private:
    PPtr<Mesh> m_AdditionalVertexStreams;
    // Not stored: the filter hands it over when it wakes and whenever a component is added.
    int32_t m_MeshID = 0;
};
