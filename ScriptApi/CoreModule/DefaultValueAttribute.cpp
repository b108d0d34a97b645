/*
 * Gives the attribute value equality by running the held object's own Equals and GetHashCode. The
 * System.Object methods are looked up by name, GetVirtualMethod finds the version that applies to
 * the held value's class, and the invoker's boxed result is unboxed to a plain bool or int32_t.
 */
#include "ScriptApi/CoreModule/DefaultValueAttribute.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// System.Object's virtual Equals and GetHashCode, called on the held value (and, for the hash,
// on System.Attribute as the base call).
const osk::Method* FindObjectMethod(const char* name, int32_t parameterCount)
{
    for (const osk::Method* method : osk::Corlib().object->methods)
    {
        // The count matters as much as the name: System.Object also has a static Equals with two
        // parameters, which a match on the name alone could return.
        if (strcmp(method->name, name) == 0 && method->GetParameterCount() == parameterCount)
            return method;
    }
    return nullptr;
}

const osk::Method* ObjectEquals()
{
    // A function-local static, so the search runs on the first call only and its initialisation is
    // thread-safe.
    static const osk::Method* const method = FindObjectMethod("Equals", 1);
    return method;
}

const osk::Method* ObjectGetHashCode()
{
    static const osk::Method* const method = FindObjectMethod("GetHashCode", 0);
    return method;
}

int32_t CallGetHashCode(const osk::Method* method, osk::Object* self)
{
    return *static_cast<int32_t*>(osk::Unbox(method->invoker(method, self, nullptr)));
}

} // namespace

void DefaultValueAttribute::Ctor(DefaultValueAttribute* self, osk::String* value)
{
    self->DefaultValue = value;
}

osk::Object* DefaultValueAttribute::get_Value(DefaultValueAttribute* self)
{
    return self->DefaultValue;
}

bool DefaultValueAttribute::Equals(DefaultValueAttribute* self, osk::Object* other)
{
    DefaultValueAttribute* attribute = static_cast<DefaultValueAttribute*>(osk::IsInstance(other, GetClass()));
    if (attribute == nullptr)
        return false;
    // Must come before klass is read below. Null against null gives true, null against "true"
    // gives false.
    if (self->DefaultValue == nullptr)
        return attribute->DefaultValue == nullptr;
    const osk::Method* equals = osk::GetVirtualMethod(self->DefaultValue->klass, ObjectEquals());
    // An object argument goes in as the reference itself, not as its address. It may be null, and
    // the held value's Equals then decides.
    void* args[] = {attribute->DefaultValue};
    return *static_cast<bool*>(osk::Unbox(equals->invoker(equals, self->DefaultValue, args)));
}

int32_t DefaultValueAttribute::GetHashCode(DefaultValueAttribute* self)
{
    // Looked up on the base attribute class and not on self's own class, where the search would
    // find this override again and recurse without end.
    if (self->DefaultValue == nullptr)
        return CallGetHashCode(osk::GetVirtualMethod(osk::Corlib().attribute, ObjectGetHashCode()), self);
    return CallGetHashCode(osk::GetVirtualMethod(self->DefaultValue->klass, ObjectGetHashCode()), self->DefaultValue);
}

OSK_DEFINE_CLASS(DefaultValueAttribute, kCoreModuleImageName, "TevraEngine.Internal")
{
    OSK_FIELD(DefaultValue, osk::kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "value");
    OSK_METHOD(get_Value, osk::kReceiverFirst);
    OSK_METHOD(Equals, osk::kReceiverFirst, osk::kVirtual, "obj");
    OSK_METHOD(GetHashCode, osk::kReceiverFirst, osk::kVirtual);
}
} // namespace TevraEngine
