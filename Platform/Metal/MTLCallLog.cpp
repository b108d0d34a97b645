/*
 * Turns each message into a stored receiver, selector and argument text. The queries scan that
 * vector from the front and compare selectors only, so calls with different arguments count alike.
 */
#include "Platform/Metal/MTLCallLog.h"
#include <cstdio>
#include <cstring>

void MTLCallLog::Add(const char* receiver, const char* selector, const char* format, va_list args)
{
    MTLCall call;
    call.receiver = receiver;
    call.selector = selector;
    if (format != nullptr && format[0] != '\0')
    {
        char buffer[512];
        // Text past 511 characters is cut, so a long ranged binding can lose its closing range.
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        call.arguments = buffer;
    }
    m_Calls.push_back(std::move(call));
}

size_t MTLCallLog::count(const char* selector) const
{
    size_t count = 0;
    for (const MTLCall& call : m_Calls)
        count += call.selector == selector ? 1 : 0;
    return count;
}

long MTLCallLog::find(const char* selector, size_t start) const
{
    for (size_t i = start; i < m_Calls.size(); ++i)
        if (m_Calls[i].selector == selector)
            return static_cast<long>(i);
    return -1;
}

std::string MTLFormatCalls(const std::vector<MTLCall>& calls)
{
    std::string text;
    for (const MTLCall& call : calls)
    {
        text += call.receiver + " " + call.selector;
        // Without arguments the line ends right after the selector, with no trailing space.
        if (!call.arguments.empty())
            text += " " + call.arguments;
        text += "\n";
    }
    return text;
}
