/*
 * Ends the process for one kind value and logs an error for the others, so callers must be ready
 * for the call to return.
 */
#include "Runtime/Export/Debug/DiagnosticsBindings.h"
#include <cstdlib>
#include "Runtime/Logging/LogAssert.h"

namespace DiagnosticsScripting
{
void ForceCrash(int kind)
{
    if (kind == kForceCrashAbort)
        std::abort();
    TEVRA_LOG_ERROR("ForceCrash of kind %d is not supported; only kind %d ends the process", kind, kForceCrashAbort);
}
} // namespace DiagnosticsScripting
