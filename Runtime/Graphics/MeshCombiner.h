#pragma once
// Combining meshes: every instance's geometry, transformed by its matrix, into one mesh. The
// script record (TevraEngine.CombineInstance) is read in place from script arrays.
//
//   CombineMeshes(instances, target, true, true);   // one sub-mesh, world-space vertices
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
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
    PPtr<Mesh> mesh;
    int32_t subMeshIndex;
    Matrix4x4f transform;
};

// Fills target with the instances' geometry: positions (and normals, by the matrix's inverse
// transpose) transformed when useMatrices is set; colours and texture coordinates carried when
// every instance with vertices has them. With mergeSubMeshes the result is one sub-mesh,
// otherwise one per instance. Instances without a mesh, with an unreadable mesh or with a
// sub-mesh index out of range are skipped with a log; the target may be one of the instances.
void CombineMeshes(const dynamic_array<CombineInstance>& instances, Mesh& target, bool mergeSubMeshes, bool useMatrices);
