/*
 * Creates script strings from UTF-8 or UTF-16 and reads them back as UTF-8 text or UTF-16 views.
 * The creating functions all end in AllocateString, which sizes the object and fills its header;
 * UTF-8 input is first converted in a temporary buffer.
 */
#include "Platform/ScriptRuntime/StringUtilities.h"
#include <cstring>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Utilities/UTF8.h"

namespace osk
{
String* AllocateString(int32_t length)
{
    if (length < 0)
        RaiseOverflowException();
    // Widened before adding the terminator, so INT32_MAX does not overflow. Three characters take
    // 20 + 4 * 2 = 28 bytes.
    const size_t size = kStringCharsOffset + (static_cast<size_t>(length) + 1) * sizeof(char16_t);
    // Strings hold no references: allocated without scanning (their monitors live elsewhere).
    String* string = static_cast<String*>(AllocateMemory(size, true));
    string->klass = Corlib().string;
    string->length = length;
    return string;
}

String* NewString(std::string_view utf8)
{
    if (utf8.size() > static_cast<size_t>(INT32_MAX))
        RaiseOutOfMemoryException();
    // Well-formed UTF-8 never yields more UTF-16 units than it has bytes (four bytes become two
    // units), so 256 units hold any input taken here without a heap buffer.
    if (utf8.size() <= 256)
    {
        char16_t buffer[256];
        const size_t length = ConvertUTF8toUTF16(utf8.data(), utf8.size(), buffer);
        return NewStringUtf16(buffer, length);
    }
    std::vector<char16_t> buffer(utf8.size());
    const size_t length = ConvertUTF8toUTF16(utf8.data(), utf8.size(), buffer.data());
    return NewStringUtf16(buffer.data(), length);
}

String* NewStringUtf16(const char16_t* chars, size_t length)
{
    if (length > static_cast<size_t>(INT32_MAX))
        RaiseOutOfMemoryException();
    String* string = AllocateString(static_cast<int32_t>(length));
    if (length != 0)
        memcpy(StringChars(string), chars, length * sizeof(char16_t));
    return string;
}

String* EmptyString()
{
    return AllocateString(0);
}

std::string ToUtf8(const String* string)
{
    if (string == nullptr || string->length <= 0)
        return std::string();
    // Four bytes per unit is an upper bound, cut to the written size below: a lone U+00E9 reserves
    // four and keeps two.
    std::string text(static_cast<size_t>(string->length) * 4, '\0');
    size_t bytes = 0;
    ConvertUTF16toUTF8(StringChars(string), static_cast<size_t>(string->length), text.data(), &bytes);
    text.resize(bytes);
    return text;
}

std::u16string_view ToView(const String* string)
{
    if (string == nullptr)
        return std::u16string_view();
    // The view borrows the characters, so it must not outlive the string.
    return std::u16string_view(StringChars(string), static_cast<size_t>(string->length));
}

bool StringEquals(const String* a, const String* b)
{
    if (a == b)
        return true;
    // Needed before the views are compared, since a null string and an empty one both give an
    // empty view.
    if (a == nullptr || b == nullptr)
        return false;
    return ToView(a) == ToView(b);
}
} // namespace osk
