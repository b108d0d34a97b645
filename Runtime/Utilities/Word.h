#pragma once
// The engine's text utilities: comparisons and searches, number parsing and printing,
// printf-style formatting into core::string, the brace-placeholder formatter over texts,
// byte-size and hexadecimal texts, trimming, splitting and replacing. All texts are byte
// strings; case folding touches ASCII letters only. None of these report errors: malformed
// numbers parse as far as they go and placeholders without an argument stay in the text.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

// ASCII 'A'-'Z' to 'a'-'z'; every other byte unchanged.
inline char ToLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// --- Comparison and search over zero-terminated texts ---------------------------------------

bool BeginsWith(const char* text, const char* prefix);
bool BeginsWithCaseInsensitive(const char* text, const char* prefix);
// length is not below suffixLength and the last bytes equal the suffix.
bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength);
inline bool EndsWith(core::string_ref text, core::string_ref suffix)
{
    return EndsWith(text.data(), text.size(), suffix.data(), suffix.size());
}
inline bool EndsWithCaseInsensitive(core::string_ref text, core::string_ref suffix)
{
    return EndsWithCaseInsensitive(text.data(), text.size(), suffix.data(), suffix.size());
}

// Difference of the first differing bytes (compared unsigned), 0 when equal.
int StrCmp(const char* a, const char* b);
// The same with 'A'-'Z' folded to lower case.
int StrICmp(const char* a, const char* b);
// At most n bytes; stops at a zero in a.
int StrNCmp(const char* a, const char* b, size_t n);
int StrNICmp(const char* a, const char* b, size_t n);

// The standard substring search.
const char* StrStr(const char* text, const char* pattern);
// First occurrence of pattern starting within the first n - length(pattern) + 1 positions of
// text (the search stops at the text's end). An empty pattern returns text; null when n is
// below the pattern's length or nothing matches.
const char* StrNStr(const char* text, const char* pattern, size_t n);

// --- Numbers ----------------------------------------------------------------------------------

// Leading spaces and characters 9 to 13 skipped, one optional sign, then decimal digits up to
// the first non-digit. No overflow detection (values wrap). The unsigned forms return 0 for a
// text that starts with '-'.
int32_t StringToInt(core::string_ref text);
uint32_t StringToUInt(core::string_ref text);
int64_t StringToInt64(core::string_ref text);
uint64_t StringToUInt64(core::string_ref text);

// Optional sign, digits, optionally '.' and more digits, accumulated in double precision.
// consumed (may be null) receives the number of characters read; 0 when no digit was found.
float StringToFloat(core::string_ref text, size_t* consumed = nullptr);

core::string IntToString(int32_t value);          // "%i"
core::string UnsignedIntToString(uint32_t value); // "%u"
core::string Int64ToString(int64_t value);        // "%lli"
core::string UInt64ToString(uint64_t value);      // "%llu"
core::string FloatToString(float value);          // "%f"

// --- printf-style formatting ------------------------------------------------------------------

// vsnprintf, then the buffer's last byte is always zero. Returns the smaller of size and the
// length the full text would have had (0 for an encoding error).
int VsnprintfSafe(char* buffer, size_t size, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
int SnprintfSafe(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

enum
{
    kFormatStringBufferSize = 10240
};
// Formats into a 10240-byte buffer: longer texts are cut to 10239 characters.
core::string FormatStringVA(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
core::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "Unknown" for negative counts, else "%lld B", "%01.1f KB", "%01.1f MB" or "%01.2f GB".
core::string FormatBytes(int64_t count);

// --- Hexadecimal ------------------------------------------------------------------------------

// Two lower-case digits per byte, high nibble first; out receives exactly 2 * count characters.
void BytesToHex(const void* bytes, size_t count, core::string& out);
// Reads up to count digit pairs into out (fewer when the text is shorter) and returns the
// number of bytes written. Digits are not validated: a character up to '9' counts as c - '0',
// up to 'Z' as c - 'A' + 10, otherwise as c - 'a' + 10.
size_t HexToBytes(core::string_ref text, size_t count, void* out);

// --- Building, trimming, splitting, replacing -------------------------------------------------

// a followed by b (label 73).
core::string ConcatCStrings(const char* a, const char* b);
// The string followed by the text (label 73).
core::string AppendCString(const core::string& text, const char* suffix);

// From the first character not in the set to the last one, inclusive; empty when the text is
// empty or made only of set characters.
core::string Trim(const core::string& text, const char* characters);
core::string_ref Trim(core::string_ref text, const char* characters);

// Appends the pieces between separators in order; empty pieces are skipped and not counted.
// maxParts 1 makes the whole text one piece; with maxParts m >= 2, after m - 1 pieces the
// remainder after the separator becomes the last piece; 0 means unlimited.
void SplitString(core::string_ref text, char separator, std::vector<core::string>& out, size_t maxParts = 0);
// The same, appending views of text.
void SplitString(core::string_ref text, char separator, dynamic_array<core::string_ref>& out, size_t maxParts = 0);

// Replaces every occurrence of what (left to right, without overlap) at or after start by with.
// Nothing for an empty what or a start past the end.
void ReplaceAll(core::string& text, core::string_ref what, core::string_ref with, size_t start = 0);
void ReplaceAll(core::string& text, core::string_ref what, const core::string& with, size_t start = 0);

// True when the text begins with one or more letters, then ':', then "//".
bool IsURL(core::string_ref text);

// Copies min(sourceLength, destinationSize - 1) bytes and terminates; nothing for size 0.
void CopyStringTruncated(char* destination, const char* source, size_t destinationSize, size_t sourceLength);

// --- Brace formatting with texts --------------------------------------------------------------

// Up to 10 zero-terminated texts (the list ends with a null) replace "{0}" to "{9}". "{{" and
// "}}" give one brace; a placeholder whose digit has no argument is copied unchanged; '{'
// followed by anything but a digit drops everything up to and including the next '}'. Without
// any argument the format is returned unchanged.
core::string FormatWithArgs(const char* format, ...);
core::string FormatWithArgsVA(const char* format, va_list args);
