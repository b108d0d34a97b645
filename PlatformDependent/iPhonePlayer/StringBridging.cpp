/*
 * Converts text between string types, checking the UTF-8 first and giving an empty string on
 * failure, so callers cannot tell rejected text from empty text.
 */
#include "PlatformDependent/iPhonePlayer/StringBridging.h"
#include <cstring>

core::string NSStringToCoreString(const std::string* text)
{
    if (text == nullptr || !IsValidUtf8(text->data(), text->size()))
        return core::string(kMemString);
    return core::string(text->data(), text->size(), kMemString);
}

std::string CStringToNSString(const char* text)
{
    if (text == nullptr || !IsValidUtf8(text, strlen(text)))
        return std::string();
    return std::string(text);
}

std::string CoreStringToNSString(const core::string& text)
{
    if (!IsValidUtf8(text.c_str(), text.size()))
        return std::string();
    // The explicit length keeps zero bytes inside the text.
    return std::string(text.c_str(), text.size());
}
