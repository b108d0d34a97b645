#pragma once
// The platform layer's last-resort error path: failures that leave the runtime unable to go on
// (a thread-local key that cannot be created, ...) are raised here. An installed callback may
// recover by returning nonzero; otherwise the process aborts.

enum PlatformErrorCode : int
{
    kPlatformErrorThreadLocalKey = 0x1000001,
};

// Returns nonzero to let execution continue.
typedef int (*PlatformErrorCallback)(int code, void* userData);

void SetPlatformErrorCallback(PlatformErrorCallback callback, void* userData);
// Returns the callback's nonzero result; does not return when no callback recovers.
int RaisePlatformError(int code);
