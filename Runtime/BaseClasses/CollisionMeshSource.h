#pragma once
// What a mesh hands the physics interface to build collision meshes from: its vertex positions
// (the mesh's own space), the triangle indices of all its sub-meshes, whether its data can still
// be read, and the names that an error about it shows. The mesh keeps the arrays alive for the
// call.
#include <cstdint>
#include "Runtime/Math/Vector3.h"

struct CollisionMeshSource
{
    const Vector3f* positions = nullptr;
    uint32_t vertexCount = 0;
    const uint32_t* indices = nullptr; // three per triangle
    uint32_t indexCount = 0;
    // False once the mesh's data was marked non-accessible.
    bool isReadable = true;
    const char* name = "";
    // The hierarchy path of the object the mesh was instantiated for; empty for a shared asset.
    const char* ownerPath = "";
    int32_t instanceID = 0;
};
