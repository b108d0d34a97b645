#pragma once
// Test helper: while alive, every console text (log entries and plain console output) is
// recorded instead of printed. Captures nest; the innermost one records.
//
//   LogCapture capture;
//   EXPECT_FALSE(reader.Read(truncated));
//   EXPECT_TRUE(capture.Contains("Truncated block"));
#include <cstdarg>
#include "Runtime/Logging/ConsolePrint.h"
#include <mutex>
#include <string>
#include <vector>

class LogCapture
{
public:
    struct Print
    {
        int outputType;
        std::string text;
    };

    // passThrough: also let the texts reach standard output.
    explicit LogCapture(bool passThrough = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything printed so far, concatenated.
    std::string Text() const;
    std::vector<Print> Prints() const;
    bool Contains(const std::string& fragment) const;
    void Clear();

private:
    static int Hook(int outputType, const char* format, va_list args);

    std::vector<Print> m_Prints; // guarded by the captures' one lock
    bool m_PassThrough;
    LogCapture* m_Previous;
    ConsolePrintHook m_PreviousHook;
};
