/*
 * Prepares the process before the engine starts: it hooks std::terminate, works out version flags,
 * detects a tracer and routes console output. ShellEarlyInit runs these steps and fills file-level
 * statics, which IsOSVersionAtLeast and IsDebuggerAttachedToConsole then merely read. The flags
 * come from a numeric text comparison, the tracer from the process's own status text. The
 * terminate handler logs the exception and then passes control to the handler it replaced.
 */
#include "Classes/ShellEarlyInit.h"
#include "Classes/WebRequestTransportShell.h"
#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fstream>
#include <sstream>
#include <typeinfo>
#include "Platform/Foundation/NSLog.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Platform/UIKit/UIDevice.h"

namespace
{
// In the order of ShellOSVersion, which indexes both arrays. A value added to the enum without a
// text here would leave a null pointer, which cannot be turned into a std::string.
const char* const kVersionTexts[kOSVersionCount] = {
    "8.1", "8.2", "8.3", "9.0", "9.1", "10.0", "10.1", "10.2", "10.3", "11.0", "11.1", "11.2",
};
bool s_OSVersionFlags[kOSVersionCount] = {};
bool s_DebuggerAttached = false;
std::terminate_handler s_PreviousTerminate = nullptr;

std::string TypeNameOf(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    free(demangled);
    return name;
}

std::string CallStackSymbols()
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    // One malloc block holds the pointers and their texts, so a single free releases it; null
    // means that it could not be allocated.
    char** symbols = backtrace_symbols(frames, count);
    std::string text;
    for (int i = 0; symbols != nullptr && i < count; ++i)
    {
        text += symbols[i];
        text += '\n';
    }
    free(symbols);
    return text;
}

// An exception nothing caught: its name, reason and the call stack, before the handler that was
// there before runs (and ends the process).
[[noreturn]] void ShellUncaughtExceptionHandler()
{
    if (std::exception_ptr current = std::current_exception())
    {
        // Rethrowing is how the stored exception regains its type; typeid on the caught reference
        // then names the derived class, such as std::runtime_error.
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& exception)
        {
            NSLog("Uncaught exception: %s: %s\n%s", TypeNameOf(typeid(exception)).c_str(), exception.what(),
                  CallStackSymbols().c_str());
        }
        catch (...)
        {
            const std::type_info* type = abi::__cxa_current_exception_type();
            NSLog("Uncaught exception: %s: %s\n%s", type != nullptr ? TypeNameOf(*type).c_str() : "unknown", "",
                  CallStackSymbols().c_str());
        }
    }
    if (s_PreviousTerminate != nullptr)
        s_PreviousTerminate();
    std::abort();
}

// Every engine line goes to the system log, stamped like the shell's own lines, and nowhere else.
int ShellLogHandler(int /*outputType*/, const char* format, va_list args)
{
    NSLogv(format, args);
    return 0;
}

long ReadOwnTracerPid()
{
    std::ifstream status("/proc/self/status");
    if (!status)
        return 0;
    std::stringstream text;
    text << status.rdbuf();
    return TracerPidFromStatus(text.str());
}
} // namespace

int CompareVersionsNumerically(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
    {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j])))
        {
            // Leading zeros do not count; then the longer run is the larger number.
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            size_t endA = i, endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA])))
                ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB])))
                ++endB;
            // For "9.10" against "9.9" the first runs and the dots match, then two digits against
            // one decide, so the result is 1. No number is built, so a long run cannot overflow.
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            const int digits = a.compare(i, endA - i, b, j, endB - j);
            if (digits != 0)
                return digits < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // One text has run out with no difference found, and the one that goes on ranks higher: "10.0"
    // is above "10".
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

// "10.3.1" sets the flags up to 10.3, because the leftover ".1" ranks it higher, and leaves those
// from 11.0 on clear.
void SetOSVersionFlags(const std::string& systemVersion)
{
    for (int i = 0; i < kOSVersionCount; ++i)
        s_OSVersionFlags[i] = CompareVersionsNumerically(systemVersion, kVersionTexts[i]) >= 0;
}

bool IsOSVersionAtLeast(ShellOSVersion version)
{
    return version >= 0 && version < kOSVersionCount && s_OSVersionFlags[version];
}

long TracerPidFromStatus(const std::string& statusText)
{
    static const char kField[] = "TracerPid:";
    const size_t at = statusText.find(kField);
    if (at == std::string::npos)
        return 0;
    // sizeof counts the closing NUL, hence the minus one. strtol skips the blanks before the
    // number.
    const char* value = statusText.c_str() + at + sizeof(kField) - 1;
    char* end = nullptr;
    const long pid = std::strtol(value, &end, 10);
    return end != value && pid > 0 ? pid : 0;
}

bool IsDebuggerAttachedToConsole()
{
    return s_DebuggerAttached;
}

void ShellEarlyInit()
{
    std::terminate_handler previous = std::set_terminate(&ShellUncaughtExceptionHandler);
    // On a repeated call the returned handler is the shell's own; storing it would make the
    // handler call itself without end.
    if (previous != &ShellUncaughtExceptionHandler)
        s_PreviousTerminate = previous;
    SetOSVersionFlags(UIDevice::currentDevice()->systemVersion());
    s_DebuggerAttached = ReadOwnTracerPid() != 0;
    // Web requests reach the network through the shell's URL session.
    InstallWebRequestTransportShell();
    // A debugger's console shows standard output already: through the system log as well, each
    // line would show twice.
    if (!s_DebuggerAttached)
        SetConsolePrintHook(&ShellLogHandler);
}
