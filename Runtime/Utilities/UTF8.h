#pragma once
// Conversions between UTF-16 and UTF-8. Malformed input (an unpaired surrogate, a bad UTF-8
// sequence) becomes U+FFFD; nothing is refused.
#include <cstddef>
#include <string>
#include <string_view>

// Writes the UTF-8 form of count UTF-16 units into output, which holds at least 4 bytes per
// unit, and stores the byte count.
void ConvertUTF16toUTF8(const char16_t* chars, size_t count, char* output, size_t* outputBytes);
// Writes the UTF-16 form of count UTF-8 bytes into output, which holds at least count units;
// returns the unit count.
size_t ConvertUTF8toUTF16(const char* bytes, size_t count, char16_t* output);
// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF, no sequence cut short).
bool IsValidUtf8(const char* text, size_t length);
// Reads the code point at cursor (cursor < end) and moves the cursor past it; a malformed or
// cut-off sequence gives U+FFFD and moves past the bytes that belong to it (at least one),
// never past end.
char32_t DecodeUTF8CodePoint(const char*& cursor, const char* end);
// Writes the 1 to 4 UTF-8 bytes of a code point below 0x200000 and returns the position after them.
char* EncodeUTF8CodePoint(char32_t code, char* output);
// The same conversions into strings of their own.
std::u16string ConvertUTF8toUTF16(std::string_view text);
std::string ConvertUTF16toUTF8(std::u16string_view text);
