/*
 * Implements the scene value's name lookup, equality and hash, all from its integer handle. The
 * name is asked of the engine on each call and not stored, while equality and hash never leave the
 * script side.
 */
#include "ScriptApi/CoreModule/Scene.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"

namespace TevraEngine
{
namespace
{
InternalCall<osk::String* (*)(int32_t)>
    s_GetNameInternal("TevraEngine.SceneManagement.Scene::GetNameInternal(System.Int32)");
} // namespace

osk::String* Scene::get_name() const
{
    return GetNameInternal(m_Handle);
}

bool Scene::Equals(osk::Object* other) const
{
    // The box's class is tested before unboxing, because the cast below would otherwise read
    // another type's bytes as a handle.
    if (!IsBoxOf(other, GetClass()))
        return false;
    return static_cast<const Scene*>(osk::Unbox(other))->m_Handle == m_Handle;
}

int32_t Scene::GetHashCode() const
{
    // Equal scenes have equal handles and therefore equal hashes, as hashed collections require.
    return m_Handle;
}

osk::String* Scene::GetNameInternal(int32_t sceneHandle)
{
    return s_GetNameInternal.Resolve()(sceneHandle);
}

OSK_DEFINE_CLASS(Scene, kCoreModuleImageName, "TevraEngine.SceneManagement")
{
    d.Sealed();
    OSK_FIELD(m_Handle, osk::kPrivate);
    OSK_METHOD(get_name);
    OSK_METHOD(Equals, "other", osk::kVirtual);
    OSK_METHOD(GetHashCode, osk::kVirtual);
    OSK_METHOD(GetNameInternal, "sceneHandle", osk::kPrivate);
}
} // namespace TevraEngine
