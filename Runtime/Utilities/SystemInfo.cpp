/*
 * Asks the system for processor and memory figures and turns failures into fallback answers. The
 * machine's values are cached on first use; a positive override is checked ahead of the cache and
 * never stored in it, so clearing it brings the real count back.
 */
#include "Runtime/Utilities/SystemInfo.h"
#include <sched.h>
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
    // Widened before multiplying, then shifted: 2,097,152 pages of 4096 bytes give 8192.
    unsigned long long megabytes =
        (static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize)) >> 20;
    return megabytes < INT_MAX ? static_cast<int>(megabytes) : INT_MAX;
}
} // namespace

namespace
{
int s_ProcessorCountOverride = 0;
}

int GetProcessorCount()
{
    const int overridden = __atomic_load_n(&s_ProcessorCountOverride, __ATOMIC_RELAXED);
    if (overridden > 0)
        return overridden;
    // Function-local statics are initialised once, thread-safely.
    static const int s_Count = ReadProcessorCount();
    return s_Count;
}

int GetUsableProcessorCount()
{
    const int all = GetProcessorCount();
    // An override may exceed the real machine, so the mask must not cap it.
    if (__atomic_load_n(&s_ProcessorCountOverride, __ATOMIC_RELAXED) > 0)
        return all;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) != 0)
        return all;
    const int allowed = CPU_COUNT(&mask);
    // With 16 processors and 4 in the mask, the answer is 4.
    return allowed < 1 ? 1 : (allowed < all ? allowed : all);
}

void SetProcessorCountOverride(int count)
{
    __atomic_store_n(&s_ProcessorCountOverride, count > 0 ? count : 0, __ATOMIC_RELAXED);
}

int GetPhysicalMemoryMB()
{
    static const int s_MemoryMB = ReadPhysicalMemoryMB();
    return s_MemoryMB;
}
