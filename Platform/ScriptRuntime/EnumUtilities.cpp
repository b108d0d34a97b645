/*
 * Converts enum values between raw memory, 64-bit integers, text and boxed objects. A value
 * travels as int64_t whatever its underlying type is. Formatting and parsing both walk the class's
 * static fields and read their constants through ReadEnumValue.
 */
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/TextFormatting.h"

namespace osk
{
namespace
{
// Folds ASCII letters alone: 'A' (65) becomes 'a' (97), while other bytes must match exactly. The
// lengths are compared first because the loop indexes b up to a.size().
bool SameName(std::string_view a, const char* b, bool ignoreCase)
{
    if (a.size() != strlen(b))
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i];
        char y = b[i];
        if (ignoreCase)
        {
            x = static_cast<char>(x >= 'A' && x <= 'Z' ? x + 32 : x);
            y = static_cast<char>(y >= 'A' && y <= 'Z' ? y + 32 : y);
        }
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

int64_t ReadEnumValue(const Class* enumClass, const void* data)
{
    // A class that is not an enum is taken as the underlying type itself.
    const Class* underlying = enumClass->enumType ? enumClass->elementClass : enumClass;
    const CorlibClasses& c = Corlib();
    if (underlying == c.sbyte)
        return *static_cast<const int8_t*>(data);
    if (underlying == c.byte)
        return *static_cast<const uint8_t*>(data);
    if (underlying == c.int16)
        return *static_cast<const int16_t*>(data);
    if (underlying == c.uint16)
        return *static_cast<const uint16_t*>(data);
    if (underlying == c.uint32)
        return *static_cast<const uint32_t*>(data);
    // Both 64-bit types share the signed read, so an unsigned value above INT64_MAX comes back
    // negative with the same bits.
    if (underlying == c.int64 || underlying == c.uint64)
        return *static_cast<const int64_t*>(data);
    return *static_cast<const int32_t*>(data);
}

std::string FormatEnumValue(const Class* enumClass, int64_t value)
{
    for (const Field* field : enumClass->fields)
    {
        // When two names share a value, the first in field order is returned.
        if (field->IsStatic() && field->staticAddress != nullptr &&
            ReadEnumValue(enumClass, field->staticAddress) == value)
            return field->name;
    }
    return std::to_string(value);
}

bool ParseEnumValue(const Class* enumClass, std::string_view text, bool ignoreCase, int64_t& value)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    for (const Field* field : enumClass->fields)
    {
        if (field->IsStatic() && field->staticAddress != nullptr && SameName(text, field->name, ignoreCase))
        {
            value = ReadEnumValue(enumClass, field->staticAddress);
            return true;
        }
    }
    // Names are tried before numbers, and a number is accepted even if no field has it.
    return ParseInt64(text, INT64_MIN, INT64_MAX, value);
}

Object* BoxEnum(Class* enumClass, int64_t value)
{
    // Little-endian: the low bytes of the value are the value in any smaller underlying type.
    return Box(enumClass, &value);
}
} // namespace osk
