#pragma once
// Internal-call bodies of TevraEngine.Mesh and TevraEngine.MeshFilter over the mesh script services
// arrays passed as script arrays (read or filled in place), indices with their checks, clearing,
// recalculation and combining, and the filter's shared and own meshes.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
struct Array;
}

void Mesh_Internal_Create(osk::Object* self);
ScriptingBool Mesh_SetIndicesImpl(osk::Object* self, int32_t subMesh, int32_t topology, osk::Array* indices,
                                  int32_t count, ScriptingBool calculateBounds, int32_t baseVertex);
void Mesh_PrintErrorCantAccessChannel(osk::Object* self, int32_t channel);
ScriptingBool Mesh_HasChannel(osk::Object* self, int32_t channel);
void Mesh_SetArrayForChannelImpl(osk::Object* self, int32_t channel, int32_t format, int32_t dimension,
                                 osk::Array* values, int32_t count);
osk::Array* Mesh_GetAllocArrayFromChannelImpl(osk::Object* self, int32_t channel, int32_t format, int32_t dimension);
ScriptingBool Mesh_get_canAccess(osk::Object* self);
void Mesh_ClearImpl(osk::Object* self, ScriptingBool keepVertexLayout);
void Mesh_RecalculateBoundsImpl(osk::Object* self);
void Mesh_RecalculateNormalsImpl(osk::Object* self);
void Mesh_CombineMeshesImpl(osk::Object* self, osk::Array* combine, ScriptingBool mergeSubMeshes,
                            ScriptingBool useMatrices, ScriptingBool hasLightmapData);

osk::Object* MeshFilter_get_sharedMesh(osk::Object* self);
void MeshFilter_set_sharedMesh(osk::Object* self, osk::Object* mesh);
osk::Object* MeshFilter_get_mesh(osk::Object* self);
void MeshFilter_set_mesh(osk::Object* self, osk::Object* mesh);
