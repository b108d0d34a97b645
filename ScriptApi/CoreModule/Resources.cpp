#include "ScriptApi/CoreModule/Resources.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
InternalCall<osk::Object* (*)(osk::String*, osk::Object*)>
    s_Load("TevraEngine.Resources::Load(System.String,System.Type)");

void DefineResources(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
    const osk::Type* object = osk::ByVal(Object::GetClass());
    const osk::Type* string = osk::ByVal(c.string);
    StaticClassBuilder(image, "Resources")
        .Method("Load", &osk::StaticInvoker<static_cast<Object* (*)(osk::String*)>(&Resources::Load)>::Invoke, object,
                {{"path", string}}, kPublicStatic)
        .Method("Load",
                &osk::StaticInvoker<static_cast<Object* (*)(osk::String*, osk::Object*)>(&Resources::Load)>::Invoke,
                object, {{"path", string}, {"systemTypeInstance", osk::ByVal(c.type)}}, kPublicStatic)
        .Done();
}
osk::ImageRegistration s_ResourcesPart(kCoreModuleImageName, &DefineResources, kCoreModuleServicesPart);
} // namespace

Object* Resources::Load(osk::String* path, osk::Object* systemTypeInstance)
{
    return static_cast<Object*>(s_Load.Resolve()(path, systemTypeInstance));
}

Object* Resources::Load(osk::String* path)
{
    return Load(path, TypeObjectFromHandle(Object::GetClass()));
}
} // namespace TevraEngine
