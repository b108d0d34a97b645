#include "Runtime/Utilities/SystemInfo.h"
#include <climits>
#include <unistd.h>

namespace
{
int ReadProcessorCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count < INT_MAX ? count : INT_MAX) : 1;
}

int ReadPhysicalMemoryMB()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    unsigned long long megabytes =
        (static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize)) >> 20;
    return megabytes < INT_MAX ? static_cast<int>(megabytes) : INT_MAX;
}
} // namespace

int GetProcessorCount()
{
    // Function-local statics are initialised once, thread-safely.
    static const int s_Count = ReadProcessorCount();
    return s_Count;
}

int GetPhysicalMemoryMB()
{
    static const int s_MemoryMB = ReadPhysicalMemoryMB();
    return s_MemoryMB;
}
