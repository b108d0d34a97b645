#include "Platform/Foundation/NSLog.h"
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

void NSLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    NSLogv(format, args);
    va_end(args);
}

void NSLogv(const char* format, va_list args)
{
    if (format == nullptr)
        return;
    va_list copy;
    va_copy(copy, args);
    const int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        vsnprintf(text.data(), text.size() + 1, format, args);
    // One line per call, like the platform's log.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();

    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    char stamp[32];
    strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
    fprintf(stderr, "%s.%03ld %s[%ld:%ld] %s\n", stamp, now.tv_nsec / 1000000L, program_invocation_short_name,
            static_cast<long>(getpid()), static_cast<long>(syscall(SYS_gettid)), text.c_str());
    fflush(stderr);
}
