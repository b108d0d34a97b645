#include "Runtime/Utilities/GlobalCallbacks.h"
#include <cstddef>

static_assert(sizeof(CallbackArray) == sizeof(CallbackArray3<const LogEntryData&, LogType, bool>),
              "every event list has the same layout");
static_assert(sizeof(GlobalCallbacks) == kGlobalCallbacksEventCount * sizeof(CallbackArray),
              "GlobalCallbacks holds exactly one list per event");
static_assert(offsetof(GlobalCallbacks, logMessage) == 66 * sizeof(CallbackArray),
              "the log-message listeners are event 66");

namespace
{
// Constant-initialised (every entry, count and flag zero), so any static initialiser may register.
constinit GlobalCallbacks s_GlobalCallbacks;
} // namespace

GlobalCallbacks& GlobalCallbacks::Get()
{
    return s_GlobalCallbacks;
}
