// The player's events file: any bytes are read as events or refused with a line number, never
// overrun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Classes/ShellEvents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<ShellEvent> events;
    ShellEventsError error;
    const bool read = ParseShellEvents(std::string(reinterpret_cast<const char*>(data), size), events, error);
    if (!read && error.line <= 0)
        __builtin_trap(); // a refused text always names its line
    return 0;
}
