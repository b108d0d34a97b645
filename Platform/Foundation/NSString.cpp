/*
 * Builds autoreleased strings from C text or from a printf-style format.
 */
#include "Platform/Foundation/NSString.h"
#include <cstdarg>
#include <cstdio>
#include "Platform/Foundation/NSAutoreleasePool.h"

NSString* NSString::stringWithUTF8String(const char* text)
{
    return NSAutorelease(new NSString(text != nullptr ? text : ""));
}

NSString* NSString::stringWithFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first call only measures, and uses up its argument list, hence the copy. A negative
    // result, meaning a formatting error, gives an empty string.
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return NSAutorelease(new NSString(std::move(text)));
}
