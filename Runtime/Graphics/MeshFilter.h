#pragma once
// The component that holds the mesh a renderer draws ("m_Mesh"). The mesh may be shared with
// other filters; asking for the filter's own instance copies a shared mesh once and keeps the
// copy as the filter's mesh.
//
//   Mesh* own = filter->GetInstantiatedMesh();   // a copy named "<name> Instance" the first time
//
// Main thread only.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Component.h"

class Mesh;

class MeshFilter : public Component
{
    DECLARE_OBJECT_CLASS(MeshFilter, Component)

    MeshFilter(MemLabelId label, ObjectCreationMode mode);
    ~MeshFilter() override;

    Mesh* GetSharedMesh() const;
    void SetSharedMesh(PPtr<Mesh> mesh);
    // The filter's own mesh: the shared mesh copied on first call (null without a mesh).
    Mesh* GetInstantiatedMesh();
    void SetInstantiatedMesh(Mesh* mesh);

private:
    PPtr<Mesh> m_Mesh;
    // The copy this filter made, so that it is not copied again.
    PPtr<Mesh> m_Instance;
};
