#pragma once
// The native side of the script Mesh's internal calls: making a mesh for a new script object,
// reading a channel into a new script array and writing one from a script array, setting a
// sub-mesh's indices, the refused-access message and combining from the script records. The
// generated bindings resolve the script object to its mesh (raising the null-reference exception
// when there is none) before any of these runs; none of them tests readability.
//
// Main thread only.
#include <cstdint>
#include "Runtime/Scripting/ScriptingTypes.h"

class Mesh;
namespace osk
{
struct Object;
struct Array;
}

namespace MeshScripting
{
// A registered, reset mesh tied to the script object and woken as made from code.
void CreateMesh(osk::Object* scriptObject);
bool HasChannel(const Mesh& mesh, int32_t channel);
// "Not allowed to access <channel> on mesh '<name>' ..." as an error; nothing else.
void PrintErrorCantAccessChannel(const Mesh& mesh, int32_t channel);
// The records of TevraEngine.CombineInstance[] into the combiner; the tiling-offsets only when
// asked for.
void CombineMeshes(Mesh& target, osk::Array* instances, bool mergeToSingleSubMesh, bool transformVertices,
                   bool withLightmapTilingOffsets);
} // namespace MeshScripting

// A new script array of the mesh's vertex count: Color32 or Color for colours (format not 0 or
// 0), Vector2/3/4 for any other channel by dimension, converted from any stored format; null for
// another dimension.
osk::Array* AllocExtractMeshComponentFromScript(const Mesh& mesh, int32_t channel, int32_t format, int32_t dimension);
// The channel's setter with the array's elements (count of them; null for a null array).
void SetMeshComponentFromArrayFromScript(Mesh& mesh, int32_t channel, int32_t format, int32_t dimension,
                                         osk::Array* values, int32_t count);
// Sub-mesh -1 first leaves exactly one sub-mesh and sets that one.
bool SetMeshIndicesFromScript(Mesh& mesh, int32_t subMesh, int32_t topology, osk::Array* indices, int32_t count,
                              bool calculateBounds, int32_t baseVertex);
