#include "ScriptApi/CoreModule/ScriptableObject.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_Class = nullptr;

InternalCall<void (*)(osk::Object*)>
    s_CreateScriptableObject("TevraEngine.ScriptableObject::CreateScriptableObject(TevraEngine.ScriptableObject)");
InternalCall<osk::Object* (*)(osk::Object*, InternalBool)> s_CreateFromType(
    "TevraEngine.ScriptableObject::CreateScriptableObjectInstanceFromType(System.Type,System.Boolean)");

void DefineScriptableObject(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
    constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;
    typedef ScriptableObject S;
    osk::ClassBuilder builder(image, "TevraEngine", "ScriptableObject", sizeof(S));
    const osk::Type* self = osk::ByVal(builder.GetClass());
    const osk::Type* type = osk::ByVal(c.type);
    s_Class = builder.Parent(Object::GetClass())
                  .Method(".ctor", &osk::InstanceInvoker<&S::Ctor>::Invoke, osk::ByVal(c.voidClass), {})
                  .Method("CreateInstance",
                          &osk::StaticInvoker<static_cast<S* (*)(osk::Object*)>(&S::CreateInstance)>::Invoke, self,
                          {{"type", type}}, kPublicStatic)
                  .Method("CreateInstance", nullptr, self, {}, kPublicStatic)
                  .GenericMethod()
                  .Method("CreateScriptableObject", &osk::StaticInvoker<&S::CreateScriptableObject>::Invoke,
                          osk::ByVal(c.voidClass), {{"self", self}}, kPrivateStatic)
                  .Method("CreateScriptableObjectInstanceFromType",
                          &osk::StaticInvoker<&S::CreateScriptableObjectInstanceFromType>::Invoke, self,
                          {{"type", type}, {"applyDefaultsAndReset", osk::ByVal(c.boolean)}}, kPrivateStatic)
                  .Done();
}
osk::ImageRegistration s_ScriptableObjectPart(kCoreModuleImageName, &DefineScriptableObject, kCoreModuleAssetsPart);
} // namespace

osk::Class* ScriptableObject::GetClass()
{
    return s_Class;
}

void ScriptableObject::Ctor(ScriptableObject* self)
{
    Object::Ctor(self);
    CreateScriptableObject(self);
}

ScriptableObject* ScriptableObject::CreateInstance(osk::Object* type)
{
    return CreateScriptableObjectInstanceFromType(type, true);
}

void ScriptableObject::CreateScriptableObject(ScriptableObject* self)
{
    s_CreateScriptableObject.Resolve()(self);
}

ScriptableObject* ScriptableObject::CreateScriptableObjectInstanceFromType(osk::Object* type,
                                                                           bool applyDefaultsAndReset)
{
    return static_cast<ScriptableObject*>(s_CreateFromType.Resolve()(type, ToInternalBool(applyDefaultsAndReset)));
}
} // namespace TevraEngine
