#include "ScriptApi/CoreModule/Scene.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ValueTypeSupport.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_SceneClass = nullptr;

InternalCall<osk::String* (*)(int32_t)>
    s_GetNameInternal("TevraEngine.SceneManagement.Scene::GetNameInternal(System.Int32)");

void DefineScene(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    constexpr uint16_t kPublicVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;
    constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
    s_SceneClass = osk::ClassBuilder(image, "TevraEngine.SceneManagement", "Scene", sizeof(osk::Object) + sizeof(Scene))
                       .ValueType(sizeof(Scene))
                       .PointerFree()
                       .Sealed()
                       .Field("m_Handle", osk::ByVal(c.int32), static_cast<int32_t>(osk::kObjectHeaderSize),
                              osk::kFieldAttributePrivate)
                       .Method("get_name", &osk::InstanceInvoker<&Scene::get_name>::Invoke, osk::ByVal(c.string), {})
                       .Method("Equals", &osk::InstanceInvoker<&Scene::Equals>::Invoke, osk::ByVal(c.boolean),
                               {{"other", osk::ByVal(c.object)}}, kPublicVirtual)
                       .Method("GetHashCode", &osk::InstanceInvoker<&Scene::GetHashCode>::Invoke, osk::ByVal(c.int32),
                               {}, kPublicVirtual)
                       .Method("GetNameInternal", &osk::StaticInvoker<&Scene::GetNameInternal>::Invoke,
                               osk::ByVal(c.string), {{"sceneHandle", osk::ByVal(c.int32)}}, kPrivateStatic)
                       .Done();
}
osk::ImageRegistration s_ScenePart(kCoreModuleImageName, &DefineScene, kCoreModuleValueTypesPart);
} // namespace

osk::Class* Scene::GetClass()
{
    return s_SceneClass;
}

osk::String* Scene::get_name(const Scene* self)
{
    return GetNameInternal(self->m_Handle);
}

bool Scene::Equals(const Scene* self, osk::Object* other)
{
    if (!IsBoxOf(other, s_SceneClass))
        return false;
    return static_cast<const Scene*>(osk::Unbox(other))->m_Handle == self->m_Handle;
}

int32_t Scene::GetHashCode(const Scene* self)
{
    return self->m_Handle;
}

osk::String* Scene::GetNameInternal(int32_t sceneHandle)
{
    return s_GetNameInternal.Resolve()(sceneHandle);
}
} // namespace TevraEngine
