#pragma once
// System.Guid as native code and declared script classes hold it: 16 bytes in the field order
// Data1 (uint32), Data2, Data3 (uint16), Data4 (8 bytes). Its text form is the class library's
// default one, 32 lower-case hex digits in groups of 8-4-4-4-12.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Guid
{
    uint32_t a;
    uint16_t b;
    uint16_t c;
    uint8_t d[8];

    static Class* GetClass();
    bool IsEmpty() const;
    bool operator==(const Guid& other) const;
};
static_assert(sizeof(Guid) == 16, "a GUID is 128 bits");

// The default text form, as a new script string.
String* GuidToString(const Guid& guid);
// Reads the default text form; raises ArgumentNullException for null and FormatException for
// anything but 32 hex digits with the 4 dashes in their places.
Guid ParseGuid(String* text);
} // namespace osk
