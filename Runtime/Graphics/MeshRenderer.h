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

    AABB GetWorldBounds() const override;
    // The shared mesh's bounds, when the game object's mesh filter has one.
    bool GetLocalBounds(AABB& outBounds) const override;

private:
    PPtr<Mesh> m_AdditionalVertexStreams;
};
