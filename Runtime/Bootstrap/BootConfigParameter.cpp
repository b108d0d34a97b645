#include "Runtime/Bootstrap/BootConfigParameter.h"
#include "Runtime/Utilities/Word.h"
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace
{
// The leading integer of text as scanf("%d") finds it (leading whitespace, optional sign,
// digits), but out-of-range numbers are refused instead of wrapping.
bool ParseLeadingInteger(const char* text, long long minimum, long long maximum, long long& result)
{
    if (text == nullptr)
        return false;
    char* end = nullptr;
    errno = 0;
    const long long value = strtoll(text, &end, 10);
    if (end == text || errno == ERANGE || value < minimum || value > maximum)
        return false;
    result = value;
    return true;
}
} // namespace

bool ParseBootConfigValue(const char* text, bool defaultValue)
{
    if (text == nullptr || text[0] == '\0')
        return true;
    static const char* const kTrue[] = {"true", "yes", "1", "on"};
    static const char* const kFalse[] = {"false", "no", "0", "off"};
    for (const char* word : kTrue)
        if (StrICmp(text, word) == 0)
            return true;
    for (const char* word : kFalse)
        if (StrICmp(text, word) == 0)
            return false;
    return defaultValue;
}

int ParseBootConfigValue(const char* text, int defaultValue)
{
    long long value = 0;
    if (!ParseLeadingInteger(text, INT_MIN, INT_MAX, value))
        return defaultValue;
    return static_cast<int>(value);
}

unsigned int ParseBootConfigValue(const char* text, unsigned int defaultValue)
{
    long long value = 0;
    if (!ParseLeadingInteger(text, 0, UINT_MAX, value))
        return defaultValue;
    return static_cast<unsigned int>(value);
}

const char* ParseBootConfigValue(const char* text, const char*)
{
    return text;
}
