#pragma once
// An immutable UTF-8 string object, for the platform interfaces that take or hand back strings
// (labels, names, error descriptions).
#include <string>
#include "Platform/Foundation/NSObject.h"

class NSString : public NSObject
{
public:
    explicit NSString(std::string text) : m_Text(std::move(text)) {}

    // A new autoreleased string; null text gives an empty string.
    static NSString* stringWithUTF8String(const char* text);
    // A new autoreleased string from printf-style arguments.
    static NSString* stringWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    const char* UTF8String() const { return m_Text.c_str(); }
    size_t length() const { return m_Text.size(); }
    bool isEqualToString(const NSString* other) const { return other != nullptr && other->m_Text == m_Text; }
    const std::string& str() const { return m_Text; }

private:
    std::string m_Text;
};

// The text of a string, "" for null.
inline const char* NSStringText(const NSString* string)
{
    return string != nullptr ? string->UTF8String() : "";
}
