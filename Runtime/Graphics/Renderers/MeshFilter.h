#pragma once
// The component that names the mesh its game object shows ("m_Mesh") and keeps the game
// object's mesh renderer pointing at the same mesh. The mesh may be shared with other filters;
// asking for the filter's own mesh copies a shared mesh once, names the copy "<name> Instance"
// and switches filter and renderer to it. Every change of mesh sends "OnMeshFilterChanged" to the
// game object's components.
//
//   Mesh* own = filter->GetInstantiatedMesh();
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

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Clears the renderer's mesh and tells the game object.
    void WillDestroyComponent() override;

    // The instance ID of the mesh (0: none), and the mesh itself (loaded when needed).
    int32_t GetSharedMeshID() const { return m_Mesh.GetInstanceID(); }
    Mesh* GetSharedMesh() const;
    // Stores the mesh, hands it to the renderer and tells the game object.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // The filter's own mesh, made on first use (see InstantiateMeshIfNeeded).
    Mesh* GetInstantiatedMesh();
    // The renderer takes the filter's mesh when it has another; the game object is told.
    void AssignMeshToRenderer();

private:
    PPtr<Mesh> m_Mesh;
};

// The filter's own copy of mesh: mesh itself when the filter made it; a copy named "<name>
// Instance" when mesh has its CPU data; otherwise mesh (or a new mesh, for null) reset and named
// after the filter. Logs an error when the simulation is not running (the copy still happens).
Mesh* InstantiateMeshIfNeeded(Mesh* mesh, MeshFilter& filter);
