/*
 * Passes the mesh filter's two mesh properties straight to engine calls found by name, then
 * registers the class for scripts. Nothing is cached, so each read asks the engine again, and the
 * difference between the shared mesh and the filter's own lies entirely behind those calls.
 */
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
InternalCall<osk::Object* (*)(osk::Object*)> s_GetSharedMesh("TevraEngine.MeshFilter::get_sharedMesh()");
InternalCall<void (*)(osk::Object*, osk::Object*)> s_SetSharedMesh("TevraEngine.MeshFilter::set_sharedMesh(TevraEngine.Mesh)");
InternalCall<osk::Object* (*)(osk::Object*)> s_GetMesh("TevraEngine.MeshFilter::get_mesh()");
InternalCall<void (*)(osk::Object*, osk::Object*)> s_SetMesh("TevraEngine.MeshFilter::set_mesh(TevraEngine.Mesh)");
} // namespace

// The engine returns a plain object; the static cast relies on it being a Mesh and does not check.
Mesh* MeshFilter::get_sharedMesh(MeshFilter* self)
{
    return static_cast<Mesh*>(s_GetSharedMesh.Resolve()(self));
}

void MeshFilter::set_sharedMesh(MeshFilter* self, Mesh* value)
{
    s_SetSharedMesh.Resolve()(self, value);
}

Mesh* MeshFilter::get_mesh(MeshFilter* self)
{
    return static_cast<Mesh*>(s_GetMesh.Resolve()(self));
}

void MeshFilter::set_mesh(MeshFilter* self, Mesh* value)
{
    s_SetMesh.Resolve()(self, value);
}

// Empty because only its registration below matters; without that line the name could not be
// found.
void MeshFilter::DontStripMeshFilter(MeshFilter*) {}

OSK_DEFINE_CLASS(MeshFilter, kCoreModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.Sealed();
    OSK_METHOD(get_sharedMesh, kReceiverFirst);
    OSK_METHOD(set_sharedMesh, "value", kReceiverFirst);
    OSK_METHOD(get_mesh, kReceiverFirst);
    OSK_METHOD(set_mesh, "value", kReceiverFirst);
    OSK_METHOD(DontStripMeshFilter, kReceiverFirst, osk::kPrivate);
}
} // namespace TevraEngine
