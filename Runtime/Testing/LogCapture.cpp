#include "Runtime/Testing/LogCapture.h"
#include <cstdio>
#include <mutex>

namespace
{
// The one lock of every capture: held by a print for as long as it uses the active capture (and
// its record), by a capture while it becomes or stops being the active one, and by the readers of
// a record. A thread printing as a capture goes away (a worker thread starting while a test
// ends) then either records before the capture is gone or finds the one before it, never a
// capture being destroyed. A print never takes a second lock here: the code that logs may hold
// its own locks, and a capture taking two in turn would order them against each of those.
std::mutex s_ActiveMutex;
LogCapture* s_Active = nullptr;
} // namespace

LogCapture::LogCapture(bool passThrough) : m_PassThrough(passThrough)
{
    std::lock_guard<std::mutex> lock(s_ActiveMutex);
    m_Previous = s_Active;
    s_Active = this;
    m_PreviousHook = GetConsolePrintHook();
    SetConsolePrintHook(&LogCapture::Hook);
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::mutex> lock(s_ActiveMutex);
    s_Active = m_Previous;
    SetConsolePrintHook(m_PreviousHook);
}

int LogCapture::Hook(int outputType, const char* format, va_list args)
{
    std::lock_guard<std::mutex> activeLock(s_ActiveMutex);
    LogCapture* capture = s_Active;
    if (capture == nullptr)
        return 1;
    va_list measureArgs;
    va_copy(measureArgs, args);
    const int length = vsnprintf(nullptr, 0, format, measureArgs);
    va_end(measureArgs);
    std::string text;
    if (length > 0)
    {
        text.resize(static_cast<size_t>(length) + 1);
        vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(length));
    }
    capture->m_Prints.push_back(Print{outputType, std::move(text)});
    return capture->m_PassThrough ? 1 : 0;
}

std::string LogCapture::Text() const
{
    std::lock_guard<std::mutex> lock(s_ActiveMutex);
    std::string all;
    for (const Print& print : m_Prints)
        all += print.text;
    return all;
}

std::vector<LogCapture::Print> LogCapture::Prints() const
{
    std::lock_guard<std::mutex> lock(s_ActiveMutex);
    return m_Prints;
}

bool LogCapture::Contains(const std::string& fragment) const
{
    return Text().find(fragment) != std::string::npos;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(s_ActiveMutex);
    m_Prints.clear();
}
