/*
 * Parses a version text from left to right and compares the resulting records. Each reader takes a
 * cursor and returns the next one, or null once an error has been logged, so Parse only has to
 * pass nulls on. The end of the text is accepted wherever a part may begin and counts as 0 there,
 * or as a final release for the letter.
 */
#include "Runtime/Utilities/TevraVersion.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/BuildInfo.h"
#include "Runtime/Utilities/Word.h"

namespace
{
inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returning null lets a reader log and fail in one statement.
const char* ReportError(const char* expected, char got)
{
    TEVRA_LOG_ERROR("Invalid version provided - %s or end of string expected, got %c", expected, got);
    return nullptr;
}

// Reads decimal digits into value; the end of the text reads as 0. Accumulates without
// overflow checks, wrapping instead of overflowing.
const char* ReadNumber(const char* cursor, int32_t& value)
{
    if (*cursor == '\0')
    {
        value = 0;
        return cursor;
    }
    if (!IsDigit(*cursor))
        return ReportError("number digit(0 - 9)", *cursor);
    // Unsigned, because signed overflow is undefined in C++. 4294967297 wraps to 1.
    uint32_t accumulated = 0;
    while (IsDigit(*cursor))
        accumulated = accumulated * 10u + static_cast<uint32_t>(*cursor++ - '0');
    value = static_cast<int32_t>(accumulated);
    return cursor;
}

// Ends on the terminator without moving, so later readers see the end too: "2019" gives minor 0
// and patch 0. A separator at the very end is accepted as well: "2019." also has minor 0.
const char* ReadSeparatedNumber(const char* cursor, int32_t& value)
{
    if (*cursor == '\0')
    {
        value = 0;
        return cursor;
    }
    if (*cursor != '.')
        return ReportError("separator (.)", *cursor);
    return ReadNumber(cursor + 1, value);
}

// Filled during static initialisation, whose order across source files is not fixed; initialisers
// elsewhere can't count on it being ready.
const TevraVersion s_CurrentEngineVersion(kEngineVersionText);
} // namespace

TevraVersion::TevraVersion(const char* text)
{
    // The result is dropped, so a caller who has to notice a bad text must call Parse directly.
    Parse(*this, text);
}

const char* TevraVersion::Parse(TevraVersion& version, const char* text)
{
    // Comes before the null check, so that old values are cleared for a null text too.
    version = TevraVersion();
    FAIL_IF_V(text == nullptr, nullptr, "Invalid version provided - null text");

    const char* cursor = ReadNumber(text, version.major);
    if (cursor == nullptr)
        return nullptr;
    if ((cursor = ReadSeparatedNumber(cursor, version.minor)) == nullptr)
        return nullptr;
    // A release letter is accepted only after three numbers: in "2019.2f1" the 'f' stands where a
    // separator is expected and is an error.
    if ((cursor = ReadSeparatedNumber(cursor, version.patch)) == nullptr)
        return nullptr;

    switch (ToLowerAscii(*cursor))
    {
        // The cursor must not advance here; ReadNumber below then finds the terminator and sets
        // the number to 0.
        case '\0': version.releaseType = kFinal; break;
        case 'a':
            version.releaseType = kAlpha;
            ++cursor;
            break;
        case 'b':
            version.releaseType = kBeta;
            ++cursor;
            break;
        case 'f':
            version.releaseType = kFinal;
            ++cursor;
            break;
        // The engine writes its own final releases with 'v' ("2019.2.21v1").
        case 'v':
            version.releaseType = kFinal;
            ++cursor;
            break;
        case 'p':
            version.releaseType = kPatch;
            ++cursor;
            break;
        // Returns before ReadNumber, so releaseNumber stays 0 and whatever follows the letter is
        // not checked.
        case 'x': version.releaseType = kExperimental; return cursor;
        default: return ReportError("release type(a|b|f|p|x)", *cursor);
    }
    return ReadNumber(cursor, version.releaseNumber);
}

bool operator<(const TevraVersion& a, const TevraVersion& b)
{
    if (a.major != b.major)
        return a.major < b.major;
    if (a.minor != b.minor)
        return a.minor < b.minor;
    if (a.patch != b.patch)
        return a.patch < b.patch;
    // Relies on the numeric order of the ReleaseType values; renumbering them would change how
    // versions sort.
    if (a.releaseType != b.releaseType)
        return a.releaseType < b.releaseType;
    return a.releaseNumber < b.releaseNumber;
}

bool operator==(const TevraVersion& a, const TevraVersion& b)
{
    return a.major == b.major && a.minor == b.minor && a.patch == b.patch && a.releaseType == b.releaseType &&
           a.releaseNumber == b.releaseNumber;
}

const TevraVersion& GetCurrentEngineVersion()
{
    return s_CurrentEngineVersion;
}
