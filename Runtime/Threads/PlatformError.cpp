#include "Runtime/Threads/PlatformError.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicOps.h"
#include <cstdlib>

namespace
{
// Constant-initialised, so the callback is clear before any static constructor runs.
PlatformErrorCallback s_ErrorCallback = nullptr;
void* s_ErrorUserData = nullptr;
} // namespace

void SetPlatformErrorCallback(PlatformErrorCallback callback, void* userData)
{
    AtomicStore(&s_ErrorUserData, userData);
    AtomicStore(&s_ErrorCallback, callback);
}

int RaisePlatformError(int code)
{
    PlatformErrorCallback callback = AtomicLoad(&s_ErrorCallback);
    if (callback != nullptr)
    {
        int result = callback(code, AtomicLoad(&s_ErrorUserData));
        if (result != 0)
            return result;
    }
    TEVRA_LOG_ERROR("Unrecoverable platform error 0x%x", code);
    abort();
}
