/*
 * Gives value types their float hash, float equality, box type test and text forms; the three
 * public Format functions differ only in component type and class, and share FormatBoxed, which
 * fills an object array for StringFormatting.
 */
#include "ScriptApi/CoreModule/ValueTypeSupport.h"
#include <cstring>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/SharedInternalsModule/StringFormatting.h"

namespace TevraEngine
{
namespace
{
// elementClass must describe T, because Box gets only the address of a component. The array is
// sized from the list, so {0} in the format is the first component.
template <class T>
osk::String* FormatBoxed(const char* format, std::initializer_list<T> components, osk::Class* elementClass)
{
    osk::Array* arguments = osk::NewArray(osk::Corlib().object, static_cast<int64_t>(components.size()));
    int64_t index = 0;
    for (const T& component : components)
        osk::SetArrayElement(arguments, index++, osk::Box(elementClass, &component));
    return StringFormatting::Format(osk::NewString(format), arguments);
}
} // namespace

int32_t FloatHash(float value)
{
    // -0 equals +0 but has other bits, so both must end here for equal floats to hash alike; 1.0f
    // goes on and gives 0x3F800000.
    if (value == 0.0f)
        return 0;
    int32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

bool FloatEquals(float a, float b)
{
    // a != a holds only for a NaN.
    return a == b || (a != a && b != b);
}

osk::String* FormatFloats(const char* format, std::initializer_list<float> components)
{
    return FormatBoxed(format, components, osk::Corlib().single);
}

osk::String* FormatBytes(const char* format, std::initializer_list<uint8_t> components)
{
    return FormatBoxed(format, components, osk::Corlib().byte);
}

osk::String* FormatInts(const char* format, std::initializer_list<int32_t> components)
{
    return FormatBoxed(format, components, osk::Corlib().int32);
}

bool IsBoxOf(const osk::Object* object, const osk::Class* klass)
{
    return object != nullptr && object->klass == klass;
}
} // namespace TevraEngine
