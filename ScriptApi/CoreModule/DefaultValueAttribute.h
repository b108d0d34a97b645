#pragma once
// TevraEngine.Internal.DefaultValueAttribute: the text of an optional parameter's default value
// ("Mathf.Infinity", "DefaultRaycastLayers", "true", ...), held as its constructor gave it. Like
// every attribute class of the engine's interface it holds only its constructor argument.
#include <cstdint>
#include "Platform/ScriptRuntime/Attribute.h"
#include "Platform/ScriptRuntime/Ref.h"

namespace TevraEngine
{
struct DefaultValueAttribute : osk::Attribute
{
    OSK_CLASS(osk::Attribute);
    osk::Ref<osk::Object> DefaultValue;

    static void Ctor(DefaultValueAttribute* self, osk::String* value);
    static osk::Object* get_Value(DefaultValueAttribute* self);
    // False for null or an object of another class; true when neither holds a value; otherwise
    // the held value's own equality.
    static bool Equals(DefaultValueAttribute* self, osk::Object* other);
    // The held value's hash, or the base attribute hash when it holds none.
    static int32_t GetHashCode(DefaultValueAttribute* self);
};
} // namespace TevraEngine
