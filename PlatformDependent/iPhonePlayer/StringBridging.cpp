#include "PlatformDependent/iPhonePlayer/StringBridging.h"
#include <cstdint>
#include <cstring>

bool IsValidUtf8(const char* text, size_t length)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    size_t i = 0;
    while (i < length)
    {
        const uint8_t lead = bytes[i];
        size_t count;
        uint32_t code;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0)
        {
            count = 1;
            code = lead & 0x1F;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            count = 2;
            code = lead & 0x0F;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            count = 3;
            code = lead & 0x07;
        }
        else
            return false;
        if (length - i <= count)
            return false;
        for (size_t k = 1; k <= count; ++k)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[count] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += count + 1;
    }
    return true;
}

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
    return std::string(text.c_str(), text.size());
}
