/*
 * Accepts text as a URL by its bytes alone and extracts a lower-case scheme on request.
 */
#include "Platform/Foundation/NSURL.h"

bool NSURL::IsURLText(const std::string& text)
{
    if (text.empty())
        return false;
    for (unsigned char c : text)
    {
        // Bytes above 0x7F pass, so UTF-8 text is accepted.
        if (c <= ' ' || c == 0x7F)
            return false;
    }
    return true;
}

std::shared_ptr<NSURL> NSURL::URLWithString(const std::string& text)
{
    if (!IsURLText(text))
        return nullptr;
    return std::shared_ptr<NSURL>(new NSURL(text));
}

std::string NSURL::scheme() const
{
    const size_t colon = m_Text.find(':');
    if (colon == std::string::npos || colon == 0)
        return std::string();
    std::string scheme = m_Text.substr(0, colon);
    for (size_t i = 0; i < scheme.size(); ++i)
    {
        char& c = scheme[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        // One bad character means there is no scheme at all: "1a:b" gives an empty string because
        // a digit comes first, while "A1:b" gives "a1".
        if (!letter && (i == 0 || !other))
            return std::string();
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return scheme;
}
