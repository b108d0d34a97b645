#pragma once
// Invariant-culture text of numbers, and composite formatting ("{0}", "{1,8:F2}"), as the class
// library's ToString, Parse and String.Format use them. Independent of the process locale.
#include <cstdint>
#include <string>
#include <string_view>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
// Formats a number with a standard format ("", "G", "R", "F2", "N0", "D4", "X8", "E3", "P1"); false
// for a format this library does not know.
// bits: the width of the value's type, for the two's-complement hexadecimal of negative values.
bool FormatInt64(int64_t value, std::string_view format, std::string& out, int bits = 64);
bool FormatUInt64(uint64_t value, std::string_view format, std::string& out);
bool FormatDouble(double value, std::string_view format, bool single, std::string& out);
// Parses invariant text (surrounding white space allowed); false when it is not a number in range.
bool ParseInt64(std::string_view text, int64_t minimum, int64_t maximum, int64_t& value);
bool ParseDouble(std::string_view text, double& value);

// The invariant text of a script value: strings as they are, numbers, booleans ("True"/"False"),
// enums by name, and any other object through its ToString.
std::string ToInvariantString(Object* value, std::string_view format);
// Composite formatting; raises FormatException for a malformed format or a missing argument.
std::string FormatComposite(std::string_view format, Array* arguments);
} // namespace osk
