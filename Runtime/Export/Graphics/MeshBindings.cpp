/*
 * Carries script calls on meshes and mesh filters to the native objects. Apart from creation, each
 * call first unwraps its script object and raises if nothing native is behind it. Array arguments
 * go unopened to the mesh script services, which do the reading, filling and checking, while
 * simple operations go straight to Mesh or MeshFilter. Script booleans become bool on the way in
 * and 1 or 0 on the way out.
 */
#include "Runtime/Export/Graphics/MeshBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshScriptBindings.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"

namespace
{
// Never yields a null reference: an object without a native mesh raises inside
// GetNativeObjectOrThrow.
Mesh& Self(osk::Object* self)
{
    return *ScriptingObjectArgument<Mesh>(self).GetNativeObjectOrThrow();
}
} // namespace

void Mesh_Internal_Create(osk::Object* self)
{
    // Self cannot be used here, because the script object has no native mesh until this call has
    // bound one.
    MeshScripting::CreateMesh(self);
}

ScriptingBool Mesh_SetIndicesImpl(osk::Object* self, int32_t subMesh, int32_t topology, osk::Array* indices,
                                  int32_t count, ScriptingBool calculateBounds, int32_t baseVertex)
{
    // Topology, count and base vertex are passed on as given, and the service's verdict is
    // returned to the script.
    return SetMeshIndicesFromScript(Self(self), subMesh, topology, indices, count, calculateBounds != 0, baseVertex)
               ? 1
               : 0;
}

void Mesh_PrintErrorCantAccessChannel(osk::Object* self, int32_t channel)
{
    MeshScripting::PrintErrorCantAccessChannel(Self(self), channel);
}

ScriptingBool Mesh_HasChannel(osk::Object* self, int32_t channel)
{
    return MeshScripting::HasChannel(Self(self), channel) ? 1 : 0;
}

void Mesh_SetArrayForChannelImpl(osk::Object* self, int32_t channel, int32_t format, int32_t dimension,
                                 osk::Array* values, int32_t count)
{
    SetMeshComponentFromArrayFromScript(Self(self), channel, format, dimension, values, count);
}

osk::Array* Mesh_GetAllocArrayFromChannelImpl(osk::Object* self, int32_t channel, int32_t format, int32_t dimension)
{
    return AllocExtractMeshComponentFromScript(Self(self), channel, format, dimension);
}

ScriptingBool Mesh_get_canAccess(osk::Object* self)
{
    // Access is decided by the mesh's readable flag alone.
    return Self(self).GetIsReadable() ? 1 : 0;
}

void Mesh_ClearImpl(osk::Object* self, ScriptingBool keepVertexLayout)
{
    Self(self).Clear(keepVertexLayout != 0);
}

void Mesh_RecalculateBoundsImpl(osk::Object* self)
{
    Self(self).RecalculateBoundsAndNotify();
}

void Mesh_RecalculateNormalsImpl(osk::Object* self)
{
    Self(self).RecalculateNormals();
}

void Mesh_CombineMeshesImpl(osk::Object* self, osk::Array* combine, ScriptingBool mergeSubMeshes,
                            ScriptingBool useMatrices, ScriptingBool hasLightmapData)
{
    MeshScripting::CombineMeshes(Self(self), combine, mergeSubMeshes != 0, useMatrices != 0, hasLightmapData != 0);
}

osk::Object* MeshFilter_get_sharedMesh(osk::Object* self)
{
    MeshFilter& filter = *ScriptingObjectArgument<MeshFilter>(self).GetNativeObjectOrThrow();
    // Hands out the shared mesh itself, so a script that edits it affects its other users too.
    return Scripting::GetOrCreateScriptingWrapper(filter.GetSharedMesh()).Get();
}

void MeshFilter_set_sharedMesh(osk::Object* self, osk::Object* mesh)
{
    MeshFilter& filter = *ScriptingObjectArgument<MeshFilter>(self).GetNativeObjectOrThrow();
    // A null mesh is accepted and stored as a PPtr built from null, which leaves the filter
    // without a mesh.
    filter.SetSharedMesh(PPtr<Mesh>(ScriptingObjectArgument<Mesh>(mesh).GetNativeObject()));
}

osk::Object* MeshFilter_get_mesh(osk::Object* self)
{
    MeshFilter& filter = *ScriptingObjectArgument<MeshFilter>(self).GetNativeObjectOrThrow();
    // Asks for the filter's own instance, unlike the shared getter, so a mere read from script can
    // change which mesh the filter holds.
    return Scripting::GetOrCreateScriptingWrapper(filter.GetInstantiatedMesh()).Get();
}

void MeshFilter_set_mesh(osk::Object* self, osk::Object* mesh)
{
    MeshFilter& filter = *ScriptingObjectArgument<MeshFilter>(self).GetNativeObjectOrThrow();
    // Takes the same path as the shared setter: no copy of the mesh is made on assignment.
    filter.SetSharedMesh(PPtr<Mesh>(ScriptingObjectArgument<Mesh>(mesh).GetNativeObject()));
}
