#pragma once
// Script strings: creation from UTF-8 and UTF-16, and conversion back.
#include <cstddef>
#include <string>
#include <string_view>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
// A string of length UTF-16 units, zeroed, for the caller to fill.
String* AllocateString(int32_t length);
String* NewString(std::string_view utf8);
String* NewStringUtf16(const char16_t* chars, size_t length);
String* EmptyString();
// The UTF-8 text of a string; empty for null.
std::string ToUtf8(const String* string);
std::u16string_view ToView(const String* string);
bool StringEquals(const String* a, const String* b);
} // namespace osk
