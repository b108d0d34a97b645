#include "Classes/UI/InfoDictionary.h"
#include <cmath>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPropertyList.h"

namespace
{
bool Lookup(const char* key, NSPropertyListValue& value)
{
    return NSBundle::mainBundle()->objectForInfoDictionaryKey(key, value);
}
} // namespace

bool InfoDictionaryHasKey(const char* key)
{
    NSPropertyListValue value;
    return Lookup(key, value);
}

bool InfoDictionaryBool(const char* key, bool absent)
{
    NSPropertyListValue value;
    if (!Lookup(key, value))
        return absent;
    switch (value.kind)
    {
        case NSPropertyListValue::kBool:
        case NSPropertyListValue::kInteger: return value.integer != 0;
        case NSPropertyListValue::kFloat:
        case NSPropertyListValue::kDouble: return value.real != 0.0;
        case NSPropertyListValue::kString:
            // The platform's boolValue of a string: a leading Y, y, T, t or a non-zero digit.
            return !value.string.empty() &&
                   (value.string[0] == 'Y' || value.string[0] == 'y' || value.string[0] == 'T' ||
                    value.string[0] == 't' || (value.string[0] >= '1' && value.string[0] <= '9'));
        default: return false;
    }
}

int InfoDictionaryInt(const char* key, int absent)
{
    NSPropertyListValue value;
    if (!Lookup(key, value))
        return absent;
    switch (value.kind)
    {
        case NSPropertyListValue::kBool:
        case NSPropertyListValue::kInteger: return static_cast<int>(value.integer);
        case NSPropertyListValue::kFloat:
        case NSPropertyListValue::kDouble:
            // A value the bundle holds out of range (or not a number) counts as absent.
            return std::isfinite(value.real) && value.real >= INT_MIN && value.real <= INT_MAX
                       ? static_cast<int>(value.real)
                       : absent;
        case NSPropertyListValue::kString:
        {
            errno = 0;
            char* end = nullptr;
            const long parsed = strtol(value.string.c_str(), &end, 10);
            if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
                return absent;
            return static_cast<int>(parsed);
        }
        default: return 0;
    }
}

std::string InfoDictionaryString(const char* key)
{
    NSPropertyListValue value;
    if (!Lookup(key, value) || value.kind != NSPropertyListValue::kString)
        return std::string();
    return value.string;
}

bool InfoDictionaryArrayHas(const char* key, const char* wanted)
{
    NSPropertyListValue value;
    if (!Lookup(key, value) || value.kind != NSPropertyListValue::kArray)
        return false;
    for (const NSPropertyListValue& element : value.array)
    {
        if (element.kind == NSPropertyListValue::kString && element.string == wanted)
            return true;
    }
    return false;
}
