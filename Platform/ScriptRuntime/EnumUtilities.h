#pragma once
// Enumerations: their values are the static literal fields of the enum class, each pointing at
// its constant in the underlying type.
//
//   static const int32_t kRed = 1;
//   builder.Enum(osk::Corlib().int32).StaticField("Red", osk::ByVal(color), const_cast<int32_t*>(&kRed),
//                                                 osk::kEnumValueAttributes);
#include <cstdint>
#include <string>
#include <string_view>
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace osk
{
inline constexpr uint16_t kEnumValueAttributes = kFieldAttributePublic | kFieldAttributeStatic | kFieldAttributeLiteral;

// The value at data, read in the enum's underlying type.
int64_t ReadEnumValue(const Class* enumClass, const void* data);
// The name of the value, or its number when no name has it.
std::string FormatEnumValue(const Class* enumClass, int64_t value);
// The value of a name (or a number); false when neither.
bool ParseEnumValue(const Class* enumClass, std::string_view text, bool ignoreCase, int64_t& value);
// A boxed enum of the value.
Object* BoxEnum(Class* enumClass, int64_t value);
} // namespace osk
