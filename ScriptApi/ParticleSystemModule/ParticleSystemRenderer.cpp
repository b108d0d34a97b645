/*
 * Forwards the renderer's mesh query to an engine internal call identified by its signature
 * string, and declares the class and that method to the script runtime.
 */
#include "ScriptApi/ParticleSystemModule/ParticleSystemRenderer.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemModuleImage.h"

namespace TevraEngine
{
namespace
{
InternalCall<int32_t (*)(osk::Object*, osk::Array*)>
    s_GetMeshes("TevraEngine.ParticleSystemRenderer::GetMeshes(TevraEngine.Mesh[])");

osk::Class* MeshArrayClass()
{
    // Rank 1 gives the one-dimensional Mesh[] named in the internal call's signature.
    return osk::GetArrayClass(Mesh::GetClass(), 1);
}
} // namespace

int32_t ParticleSystemRenderer::GetMeshes(ParticleSystemRenderer* self, osk::Array* meshes)
{
    // Self goes first as the receiver; the engine's result returns unchanged.
    return s_GetMeshes.Resolve()(self, meshes);
}

OSK_DEFINE_CLASS(ParticleSystemRenderer, kParticleSystemModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_METHOD(GetMeshes, osk::kReceiverFirst, osk::Param("meshes", MeshArrayClass));
}
} // namespace TevraEngine
