#include "ScriptApi/CoreModule/DefaultValueAttribute.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_Class = nullptr;
// System.Object's virtual Equals and GetHashCode, called on the held value (and, for the hash,
// on System.Attribute as the base call).
const osk::Method* s_ObjectEquals = nullptr;
const osk::Method* s_ObjectGetHashCode = nullptr;

const osk::Method* FindObjectMethod(const char* name, int32_t parameterCount)
{
    for (const osk::Method* method : osk::Corlib().object->methods)
    {
        if (strcmp(method->name, name) == 0 && method->GetParameterCount() == parameterCount)
            return method;
    }
    return nullptr;
}

int32_t CallGetHashCode(const osk::Method* method, osk::Object* self)
{
    return *static_cast<int32_t*>(osk::Unbox(method->invoker(method, self, nullptr)));
}

void DefineDefaultValueAttribute(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    s_ObjectEquals = FindObjectMethod("Equals", 1);
    s_ObjectGetHashCode = FindObjectMethod("GetHashCode", 0);
    constexpr uint16_t kPublicVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;
    typedef DefaultValueAttribute D;
    s_Class =
        osk::ClassBuilder(image, "TevraEngine.Internal", "DefaultValueAttribute", sizeof(D))
            .Parent(c.attribute)
            .Field("DefaultValue", osk::ByVal(c.object), osk::OffsetOf(&D::DefaultValue), osk::kFieldAttributePrivate)
            .Method(".ctor", &osk::InstanceInvoker<&D::Ctor>::Invoke, osk::ByVal(c.voidClass),
                    {{"value", osk::ByVal(c.string)}})
            .Method("get_Value", &osk::InstanceInvoker<&D::get_Value>::Invoke, osk::ByVal(c.object), {})
            .Method("Equals", &osk::InstanceInvoker<&D::Equals>::Invoke, osk::ByVal(c.boolean),
                    {{"obj", osk::ByVal(c.object)}}, kPublicVirtual)
            .Method("GetHashCode", &osk::InstanceInvoker<&D::GetHashCode>::Invoke, osk::ByVal(c.int32), {},
                    kPublicVirtual)
            .Done();
}
osk::ImageRegistration s_DefaultValuePart(kCoreModuleImageName, &DefineDefaultValueAttribute, kCoreModuleObjectsPart);
} // namespace

osk::Class* DefaultValueAttribute::GetClass()
{
    return s_Class;
}

void DefaultValueAttribute::Ctor(DefaultValueAttribute* self, osk::String* value)
{
    osk::StoreReference(&self->DefaultValue, static_cast<osk::Object*>(value));
}

osk::Object* DefaultValueAttribute::get_Value(DefaultValueAttribute* self)
{
    return self->DefaultValue;
}

bool DefaultValueAttribute::Equals(DefaultValueAttribute* self, osk::Object* other)
{
    DefaultValueAttribute* attribute = static_cast<DefaultValueAttribute*>(osk::IsInstance(other, s_Class));
    if (attribute == nullptr)
        return false;
    if (self->DefaultValue == nullptr)
        return attribute->DefaultValue == nullptr;
    const osk::Method* equals = osk::GetVirtualMethod(self->DefaultValue->klass, s_ObjectEquals);
    void* args[] = {attribute->DefaultValue};
    return *static_cast<bool*>(osk::Unbox(equals->invoker(equals, self->DefaultValue, args)));
}

int32_t DefaultValueAttribute::GetHashCode(DefaultValueAttribute* self)
{
    if (self->DefaultValue == nullptr)
        return CallGetHashCode(osk::GetVirtualMethod(osk::Corlib().attribute, s_ObjectGetHashCode), self);
    return CallGetHashCode(osk::GetVirtualMethod(self->DefaultValue->klass, s_ObjectGetHashCode), self->DefaultValue);
}
} // namespace TevraEngine
