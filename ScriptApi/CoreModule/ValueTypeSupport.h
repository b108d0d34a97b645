#pragma once
// What the engine's value types share: the float hash and equality of the class library, and
// text forms that box their components into an object array and format them under the
// invariant culture.
#include <cstdint>
#include <initializer_list>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
// 0 for +0 and -0, otherwise the float's bit pattern read as a signed integer.
int32_t FloatHash(float value);
// The class library's float equality: IEEE equality, and a NaN equals a NaN.
bool FloatEquals(float a, float b);
// The format text applied to the components, each boxed as a float, in the order given.
osk::String* FormatFloats(const char* format, std::initializer_list<float> components);
// The same for unsigned bytes, boxed as bytes.
osk::String* FormatBytes(const char* format, std::initializer_list<uint8_t> components);
// The same for 32-bit integers, boxed as System.Int32.
osk::String* FormatInts(const char* format, std::initializer_list<int32_t> components);
// true when the object is a boxed value of exactly the class (not null, not another type).
bool IsBoxOf(const osk::Object* object, const osk::Class* klass);
} // namespace TevraEngine
