/*
 * Byte-string helpers built as thin public functions over a few shared workers. Integer parsing
 * runs through one sign reader and one digit reader; printing goes through VsnprintfSafe into a
 * stack buffer and from there into a core::string. SplitPieces and ReplaceAllImpl each serve two
 * overloads, and brace formatting walks its format twice, first to measure and then to write. No
 * state is kept between calls. The comparison and search functions read their pointers unchecked,
 * while VsnprintfSafe, CopyStringTruncated and FormatWithArgsVA have an answer for a null buffer,
 * destination or format.
 */
#include "Runtime/Utilities/Word.h"
#include <cstdio>
#include <cstring>
#include "Runtime/Utilities/HexDigits.h"

// --- Comparison and search --------------------------------------------------------------------

bool BeginsWith(const char* text, const char* prefix)
{
    // A text shorter than the prefix needs no length check: its terminating zero differs from the
    // prefix character at that place and ends the loop. An empty prefix matches every text.
    while (*prefix != '\0')
    {
        if (*text++ != *prefix++)
            return false;
    }
    return true;
}

bool BeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    while (*prefix != '\0')
    {
        if (ToLowerAscii(*text++) != ToLowerAscii(*prefix++))
            return false;
    }
    return true;
}

bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    // This must come before the subtraction below, which would otherwise give a start before the
    // text.
    if (length < suffixLength)
        return false;
    // An empty suffix matches without calling memcmp, so its pointer is not looked at.
    return suffixLength == 0 || memcmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    if (length < suffixLength)
        return false;
    return StrNICmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

int StrCmp(const char* a, const char* b)
{
    // Plain char may be signed; comparing as unsigned char puts bytes from 0x80 up after the ASCII
    // letters on every platform.
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
    // Testing one side for zero is enough: if b ends first, the bytes differ and the loop stops as
    // well.
    while (*pa != 0 && *pa == *pb)
    {
        ++pa;
        ++pb;
    }
    return static_cast<int>(*pa) - static_cast<int>(*pb);
}

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const unsigned char ca = static_cast<unsigned char>(ToLowerAscii(*a));
        const unsigned char cb = static_cast<unsigned char>(ToLowerAscii(*b));
        // Equal zeros end the loop with 0. A zero in b alone is caught by the inequality, so
        // neither text is read past its end.
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

int StrNCmp(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
    return 0;
}

// Folds both sides before comparing, so the result is the difference of the lower-case bytes:
// "ABC" against "abd" with n = 3 gives 'c' - 'd' = -1. With n = 0 no byte is read and the texts
// count as equal.
int StrNICmp(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char ca = static_cast<unsigned char>(ToLowerAscii(a[i]));
        const unsigned char cb = static_cast<unsigned char>(ToLowerAscii(b[i]));
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
    return 0;
}

const char* StrStr(const char* text, const char* pattern)
{
    return strstr(text, pattern);
}

const char* StrNStr(const char* text, const char* pattern, size_t n)
{
    const size_t patternLength = strlen(pattern);
    if (patternLength == 0)
        return text;
    if (n < patternLength)
        return nullptr;
    // Number of start positions at which a whole match still fits in n: for n = 5 and a pattern of
    // 2 that is 4, indices 0 to 3. The check above keeps the subtraction from wrapping.
    const size_t starts = n - patternLength + 1;
    for (size_t i = 0; i < starts && text[i] != '\0'; ++i)
    {
        // The first-character test spares most calls to strncmp, which itself stops at the text's
        // terminator when fewer than patternLength characters remain.
        if (text[i] == pattern[0] && strncmp(text + i, pattern, patternLength) == 0)
            return text + i;
    }
    return nullptr;
}

// --- Numbers ----------------------------------------------------------------------------------

namespace
{
inline bool IsBlank(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips blanks and reads the sign; returns the index of the first digit position.
size_t ReadSign(core::string_ref text, bool& negative)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    negative = false;
    // One sign at most is taken. In "+-5" the digit reader then meets '-' and stops at once, which
    // gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

// Digits accumulate unsigned so that long texts wrap instead of overflowing.
uint64_t ReadDigits(core::string_ref text, size_t i)
{
    uint64_t value = 0;
    // Arithmetic is modulo 2^64, so "18446744073709551616" (2^64) reads as 0. A text without
    // digits also gives 0, and callers can't tell the two from a real zero.
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = value * 10u + static_cast<uint64_t>(text[i] - '0');
    return value;
}

uint64_t ParseSigned(core::string_ref text)
{
    bool negative;
    const size_t start = ReadSign(text, negative);
    const uint64_t magnitude = ReadDigits(text, start);
    // Negation is done unsigned, where it is defined for every magnitude. "-5" becomes 2^64 - 5,
    // which the callers' casts turn back into -5 at either width.
    return negative ? 0u - magnitude : magnitude;
}

uint64_t ParseUnsigned(core::string_ref text)
{
    bool negative;
    const size_t start = ReadSign(text, negative);
    return negative ? 0u : ReadDigits(text, start);
}

// Declared apart from its definition to carry the format attribute, which lets the compiler check
// the arguments against the format string.
core::string FormatNumber(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string FormatNumber(const char* format, ...)
{
    // Sized for single numbers, not for general text: whatever goes past 511 characters is cut by
    // VsnprintfSafe.
    char buffer[512];
    va_list args;
    va_start(args, format);
    VsnprintfSafe(buffer, sizeof(buffer), format, args);
    va_end(args);
    return core::string(buffer);
}
} // namespace

int32_t StringToInt(core::string_ref text)
{
    // Keeps the low 32 bits of the 64-bit result, so "4294967297" (2^32 + 1) gives 1 rather than a
    // clamped maximum.
    return static_cast<int32_t>(static_cast<uint32_t>(ParseSigned(text)));
}

uint32_t StringToUInt(core::string_ref text)
{
    return static_cast<uint32_t>(ParseUnsigned(text));
}

int64_t StringToInt64(core::string_ref text)
{
    return static_cast<int64_t>(ParseSigned(text));
}

uint64_t StringToUInt64(core::string_ref text)
{
    return ParseUnsigned(text);
}

// Reads a plain decimal number. Unlike the integer parsers it doesn't skip leading blanks, and it
// knows no exponent: "2e3" gives 2 with one character consumed. For "-2.5x" the integer loop
// leaves 2, the fraction adds 5 * 0.1, and consumed is 4.
float StringToFloat(core::string_ref text, size_t* consumed)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    bool anyDigit = false;
    double value = 0.0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
    {
        value = value * 10.0 + (text[i] - '0');
        anyDigit = true;
    }
    if (i < text.size() && text[i] == '.')
    {
        // A separate index keeps the position on the '.' until a digit has been seen on either
        // side. So "3." consumes 2 characters and ".5" is a number, but a lone "." is not.
        size_t j = i + 1;
        double weight = 0.1;
        for (; j < text.size() && IsDigit(text[j]); ++j)
        {
            value += (text[j] - '0') * weight;
            weight *= 0.1;
            anyDigit = true;
        }
        if (anyDigit)
            i = j;
    }
    // A sign without digits counts as nothing read, so a caller can use 0 to detect that there was
    // no number.
    if (consumed != nullptr)
        *consumed = anyDigit ? i : 0;
    if (!anyDigit)
        return 0.0f;
    return static_cast<float>(negative ? -value : value);
}

core::string IntToString(int32_t value)
{
    return FormatNumber("%i", value);
}

core::string UnsignedIntToString(uint32_t value)
{
    return FormatNumber("%u", value);
}

core::string Int64ToString(int64_t value)
{
    return FormatNumber("%lli", static_cast<long long>(value));
}

core::string UInt64ToString(uint64_t value)
{
    return FormatNumber("%llu", static_cast<unsigned long long>(value));
}

core::string FloatToString(float value)
{
    // "%f" of a large float runs to 40-odd digits; the 512-byte buffer holds any of them.
    return FormatNumber("%f", static_cast<double>(value));
}

// --- printf-style formatting ------------------------------------------------------------------

int VsnprintfSafe(char* buffer, size_t size, const char* format, va_list args)
{
    // A missing or empty buffer has no room even for the terminator, so nothing is written and
    // size - 1 is never computed from 0.
    if (buffer == nullptr || size == 0)
        return 0;
    const int length = vsnprintf(buffer, size, format, args);
    buffer[size - 1] = '\0';
    if (length < 0)
    {
        // After an encoding error the buffer content can't be relied on, so it is reset to an
        // empty text that agrees with the returned 0.
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(length) < size ? length : static_cast<int>(size);
}

int SnprintfSafe(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = VsnprintfSafe(buffer, size, format, args);
    va_end(args);
    return result;
}

core::string FormatStringVA(const char* format, va_list args)
{
    char buffer[kFormatStringBufferSize];
    int length = VsnprintfSafe(buffer, sizeof(buffer), format, args);
    // VsnprintfSafe reports 10240 for a cut text, but the last of those bytes is the terminator;
    // without this step it would become part of the string.
    if (length >= kFormatStringBufferSize)
        length = kFormatStringBufferSize - 1;
    return core::string(buffer, static_cast<size_t>(length), kMemString);
}

core::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string result = FormatStringVA(format, args);
    va_end(args);
    return result;
}

// Each unit takes over at half its size, so 512 prints as "0.5 KB" and 1536 as "1.5 KB".
core::string FormatBytes(int64_t count)
{
    if (count < 0)
        return core::string("Unknown");
    if (count < 512)
        return FormatString("%lld B", static_cast<long long>(count));
    if (count < 0x80000)
        return FormatString("%01.1f KB", static_cast<double>(count) / 1024.0);
    // The shift drops the part below one KB before the division: 0x80000 >> 10 is 512, which
    // prints as "0.5 MB".
    if (count <= 0x1FFFFFFF)
        return FormatString("%01.1f MB", static_cast<double>(count >> 10) / 1024.0);
    // From 0x20000000 up; that first value shifts to 512 and prints as "0.50 GB".
    return FormatString("%01.2f GB", static_cast<double>(count >> 20) / 1024.0);
}

// --- Hexadecimal ------------------------------------------------------------------------------

void BytesToHex(const void* bytes, size_t count, core::string& out)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // Sizing first lets the loop write by index. The source bytes must not lie in out, whose old
    // content is lost here.
    out.resize(count * 2);
    char* dst = out.data();
    for (size_t i = 0; i < count; ++i)
    {
        dst[i * 2] = kLowerHexDigits[p[i] >> 4];
        dst[i * 2 + 1] = kLowerHexDigits[p[i] & 0xF];
    }
}

namespace
{
// The tests rely on the ASCII order digits, upper case, lower case, so an upper bound per group is
// enough: 'F' and 'f' both give 15.
inline uint8_t LooseHexValue(char c)
{
    if (c < '9' + 1)
        return static_cast<uint8_t>(c - '0');
    if (c <= 'Z')
        return static_cast<uint8_t>(c - 'A' + 10);
    return static_cast<uint8_t>(c - 'a' + 10);
}
} // namespace

size_t HexToBytes(core::string_ref text, size_t count, void* out)
{
    uint8_t* dst = static_cast<uint8_t*>(out);
    const size_t pairs = text.size() / 2 < count ? text.size() / 2 : count;
    // For "1f" this is (1 << 4) | 15 = 31. The cast trims an oversized high digit and the mask an
    // oversized low one, so the low digit can't disturb the high nibble. An odd last character is
    // ignored.
    for (size_t i = 0; i < pairs; ++i)
        dst[i] = static_cast<uint8_t>((LooseHexValue(text[i * 2]) << 4) | (LooseHexValue(text[i * 2 + 1]) & 0xF));
    return pairs;
}

// --- Building, trimming, splitting, replacing -------------------------------------------------

core::string ConcatCStrings(const char* a, const char* b)
{
    const size_t aLength = strlen(a);
    const size_t bLength = strlen(b);
    core::string result(kMemString);
    // Reserving the sum up front lets a longer result take both parts without growing in between.
    if (aLength + bLength > 14)
        result.reserve(aLength + bLength);
    result.assign(a, aLength);
    result.append(b, bLength);
    return result;
}

core::string AppendCString(const core::string& text, const char* suffix)
{
    core::string result(text, kMemString);
    result.append(suffix);
    return result;
}

core::string_ref Trim(core::string_ref text, const char* characters)
{
    // strchr also finds the terminator of the set, so without the zero test a zero byte inside the
    // text would be trimmed as if it were listed.
    auto inSet = [characters](char c) { return c != '\0' && strchr(characters, c) != nullptr; };
    size_t first = 0;
    while (first < text.size() && inSet(text[first]))
        ++first;
    if (first == text.size())
        return core::string_ref(text.data(), 0);
    size_t last = text.size() - 1;
    // The character at first is known to lie outside the set, so the scan stops there at the
    // latest and the length is at least 1.
    while (last > first && inSet(text[last]))
        --last;
    return text.substr(first, last - first + 1);
}

core::string Trim(const core::string& text, const char* characters)
{
    const core::string_ref trimmed = Trim(core::string_ref(text), characters);
    return core::string(trimmed.data(), trimmed.size(), kMemString);
}

namespace
{
// Hands each piece to append as a view into text. With maxParts 2, "a,,b,c" gives "a" and then
// ",b,c": the remainder is passed on as it stands, separators included.
template <typename TAppend>
void SplitPieces(core::string_ref text, char separator, size_t maxParts, TAppend append)
{
    const size_t length = text.size();
    size_t position = 0;
    size_t pieces = 0;
    while (position <= length)
    {
        if (maxParts != 0 && pieces == maxParts - 1)
        {
            // A text that ends right after a separator has no remainder, and no empty piece is
            // added for it.
            if (position < length)
                append(text.substr(position));
            return;
        }
        size_t next = text.find(separator, position);
        if (next == core::string_ref::npos)
            next = length;
        if (next > position)
        {
            append(text.substr(position, next - position));
            ++pieces;
        }
        if (next >= length)
            return;
        position = next + 1;
    }
}
} // namespace

void SplitString(core::string_ref text, char separator, std::vector<core::string>& out, size_t maxParts)
{
    SplitPieces(text, separator, maxParts,
                [&out](core::string_ref piece) { out.emplace_back(piece.data(), piece.size(), kMemString); });
}

// The views point into the caller's characters, so they are usable only while those stay in place.
void SplitString(core::string_ref text, char separator, dynamic_array<core::string_ref>& out, size_t maxParts)
{
    SplitPieces(text, separator, maxParts, [&out](core::string_ref piece) { out.push_back(piece); });
}

namespace
{
void ReplaceAllImpl(core::string& text, core::string_ref what, core::string_ref with, size_t start,
                    MemLabelId tempLabel)
{
    // An empty pattern would match without moving the search forward, so the loops below could not
    // end.
    if (what.empty() || start > text.size())
        return;

    if (what.size() == with.size())
    {
        // Same length: overwrite in place.
        if (what.size() == 1)
        {
            // Both characters are copied out before the first write, because with may view the
            // text being changed.
            const char from = what[0];
            const char to = with[0];
            char* p = text.data();
            for (size_t i = start; i < text.size(); ++i)
            {
                if (p[i] == from)
                    p[i] = to;
            }
            return;
        }
        size_t position = text.find(what.data(), start, what.size());
        if (position == core::string::npos)
            return;
        // `with` may view this string's own characters: copy it before writing.
        const core::string replacement(with.data(), with.size(), tempLabel);
        char* p = text.data();
        while (position != core::string::npos)
        {
            memcpy(p + position, replacement.data(), replacement.size());
            position = text.find(what.data(), position + what.size(), what.size());
        }
        return;
    }

    size_t position = text.find(what.data(), start, what.size());
    if (position == core::string::npos)
        return;
    // Built apart from text, which stays unchanged until the final assign; with can therefore view
    // text here without a copy. Replacing "-" by "--" in "a-b-c" appends "a", "--", "b", "--" and
    // lastly the tail "c".
    core::string result(tempLabel);
    // What lies before start is carried over untouched, even where it contains the pattern.
    result.append(text.data(), start);
    size_t gapStart = start;
    while (position != core::string::npos)
    {
        result.append(text.data() + gapStart, position - gapStart);
        result.append(with.data(), with.size());
        gapStart = position + what.size();
        position = text.find(what.data(), gapStart, what.size());
    }
    result.append(text.data() + gapStart, text.size() - gapStart);
    text.assign(result.data(), result.size());
}
} // namespace

void ReplaceAll(core::string& text, core::string_ref what, core::string_ref with, size_t start)
{
    // `what` may view this string's own characters, which the rewrite changes: keep a copy.
    const core::string pattern(what.data(), what.size(), kMemString);
    ReplaceAllImpl(text, pattern, with, start, kMemString);
}

void ReplaceAll(core::string& text, core::string_ref what, const core::string& with, size_t start)
{
    // The pattern and the worker's scratch strings use the temporary label here, as they don't
    // outlive the call.
    const core::string pattern(what.data(), what.size(), kMemTempAlloc);
    ReplaceAllImpl(text, pattern, core::string_ref(with), start, kMemTempAlloc);
}

bool IsURL(core::string_ref text)
{
    size_t i = 0;
    while (i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z')))
        ++i;
    // Ensures that the three characters read below exist. "C:/dir" passes this test but fails on
    // the second slash.
    if (i == 0 || i + 3 > text.size())
        return false;
    return text[i] == ':' && text[i + 1] == '/' && text[i + 2] == '/';
}

void CopyStringTruncated(char* destination, const char* source, size_t destinationSize, size_t sourceLength)
{
    if (destination == nullptr || destinationSize == 0)
        return;
    const size_t count = sourceLength < destinationSize - 1 ? sourceLength : destinationSize - 1;
    // memmove allows source and destination to overlap. With a count of 0 the source isn't
    // touched, so it may be null. A size of 4 and the source "hello" leave "hel".
    if (count != 0)
        memmove(destination, source, count);
    destination[count] = '\0';
}

// --- Brace formatting with texts --------------------------------------------------------------

namespace
{
enum
{
    // Matches the single digit a placeholder is read by; a higher limit would need the expander to
    // read longer indices.
    kMaxFormatArgs = 10
};

// Walks the format once; Emit receives each piece of output. Used twice: to measure and to write.
template <typename TEmit>
void ExpandBracePlaceholders(const char* format, const char* const* args, int argCount, TEmit emit)
{
    const char* p = format;
    while (*p != '\0')
    {
        // Doubled braces must be tested before placeholders: "{{0}}" gives the plain text "{0}",
        // not the first argument.
        if (p[0] == '{' && p[1] == '{')
        {
            emit("{", 1);
            p += 2;
            continue;
        }
        if (p[0] == '}' && p[1] == '}')
        {
            emit("}", 1);
            p += 2;
            continue;
        }
        if (p[0] != '{')
        {
            emit(p, 1);
            ++p;
            continue;
        }

        const char* close = strchr(p + 1, '}');
        if (close == nullptr)
        {
            // No closing brace: not a placeholder; the rest is plain text.
            emit(p, strlen(p));
            return;
        }
        if (IsDigit(p[1]))
        {
            const int index = p[1] - '0';
            // Argument texts are emitted whole and not scanned again, so braces inside them stay
            // as they are.
            if (index < argCount)
                emit(args[index], strlen(args[index]));
            else
                emit(p, static_cast<size_t>(close - p) + 1);
        }
        p = close + 1;
    }
}
} // namespace

core::string FormatWithArgsVA(const char* format, va_list args)
{
    if (format == nullptr)
        return core::string();
    const char* values[kMaxFormatArgs];
    int count = 0;
    // Stops at the null or after ten values; a tenth value is not followed by another read.
    while (count < kMaxFormatArgs)
    {
        const char* value = va_arg(args, const char*);
        if (value == nullptr)
            break;
        values[count++] = value;
    }
    // Returns before any expansion, so doubled braces stay doubled in this case.
    if (count == 0)
        return core::string(format);

    // The measuring and the writing pass must see the same format and arguments, since the second
    // writes exactly the space counted by the first, with no bounds check.
    size_t length = 0;
    ExpandBracePlaceholders(format, values, count, [&length](const char*, size_t n) { length += n; });
    core::string result;
    result.resize(length);
    char* out = result.data();
    ExpandBracePlaceholders(format, values, count,
                            [&out](const char* text, size_t n)
                            {
                                memcpy(out, text, n);
                                out += n;
                            });
    return result;
}

core::string FormatWithArgs(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string result = FormatWithArgsVA(format, args);
    va_end(args);
    return result;
}
