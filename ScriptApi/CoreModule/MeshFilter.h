#pragma once
// TevraEngine.MeshFilter: the component holding the mesh a renderer draws, shared or the
// filter's own copy. It adds no field.
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Mesh.h"

namespace TevraEngine
{
struct MeshFilter : Component
{
    OSK_CLASS(Component);

    static Mesh* get_sharedMesh(MeshFilter* self);
    static void set_sharedMesh(MeshFilter* self, Mesh* value);
    // The filter's own mesh: a shared mesh is copied the first time.
    static Mesh* get_mesh(MeshFilter* self);
    static void set_mesh(MeshFilter* self, Mesh* value);
    // Looked up by name at start-up so that the class is kept.
    static void DontStripMeshFilter(MeshFilter* self);
};
} // namespace TevraEngine
