/*
 * Holds one process-wide flag as a relaxed atomic: any thread reads a whole value, but setting it
 * orders no other memory.
 */
#include "Runtime/Logging/VerboseConsole.h"
#include <atomic>

namespace
{
std::atomic<bool> s_VerboseConsole{false};
} // namespace

void SetVerboseConsole(bool verbose)
{
    s_VerboseConsole.store(verbose, std::memory_order_relaxed);
}

bool IsVerboseConsole()
{
    return s_VerboseConsole.load(std::memory_order_relaxed);
}
