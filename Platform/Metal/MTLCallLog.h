#pragma once
// What the back end sent: every encoder, command buffer and queue keeps the messages it received
// with their arguments as text, in order, so tests check the calls that went out. A device can
// also keep one journal of every message to all its objects (off unless a test turns it on).
#include <cstdarg>
#include <string>
#include <vector>

struct MTLCall
{
    // The receiver's class ("MTLRenderCommandEncoder") and the message ("endEncoding").
    std::string receiver;
    std::string selector;
    std::string arguments;
};

class MTLCallLog
{
public:
    void Add(const char* receiver, const char* selector, const char* format, va_list args);
    const std::vector<MTLCall>& calls() const { return m_Calls; }
    // How many calls of a message were received.
    size_t count(const char* selector) const;
    // The index of the first call of the message at or after start, or -1.
    long find(const char* selector, size_t start = 0) const;
    void clear() { m_Calls.clear(); }

private:
    std::vector<MTLCall> m_Calls;
};

// "Receiver selector arguments" lines, one per call.
std::string MTLFormatCalls(const std::vector<MTLCall>& calls);
