#pragma once
// Logging a message once: the first (message, mode, instance ID) triple is logged, repeats are
// not, until ClearLogMessageOnce (the player clears it among its per-frame-loop resets). Before
// the start-up callbacks have created the record of seen messages, every call logs.
#include <cstdint>

void LogMessageOnce(const char* message, int32_t mode, int32_t instanceID = 0);
void ClearLogMessageOnce();
