#pragma once
// Combining meshes: one sub-mesh of each input, placed by its matrix, concatenated into a
// target mesh that is rebuilt in place (vertices in the union of the inputs' channels, bind
// poses and skin weights with bone indices offset per input, one sub-mesh per input or one for
// all). Inputs that cannot be read are skipped with a warning; a target that is also an input
// is refused and left unchanged.
//
//   CombineMeshes(instances, target, true, true);   // one sub-mesh, transformed vertices
//
// Main thread only.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Mesh;

// TevraEngine.CombineInstance as script memory holds it.
struct ScriptCombineInstance
{
    int32_t meshInstanceID;
    int32_t subMeshIndex;
    Matrix4x4f transform;
    Vector4f lightmapScaleOffset;
    Vector4f realtimeLightmapScaleOffset;
};
static_assert(sizeof(ScriptCombineInstance) == 104, "the script record's layout");

struct CombineInstance
{
    Mesh* mesh = nullptr;
    int32_t subMeshIndex = 0;
    Matrix4x4f matrix;
    // Scale x, scale y, offset x, offset y of the lightmap coordinates (texture coordinate 1)
    // and the real-time lightmap coordinates (texture coordinate 2).
    Vector4f lightmapTilingOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    Vector4f dynamicLightmapTilingOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
};

// A mesh that is there, holds its vertices in memory and has the sub-mesh.
bool IsValidCombineInstance(const CombineInstance& instance);

void CombineMeshes(const dynamic_array<CombineInstance>& instances, Mesh& target, bool mergeToSingleSubMesh,
                   bool transformVertices);
