/*
 * Formats each kit report that is not a debug or performance warning into a fixed stack buffer and
 * dispatches it to the engine's log.
 */
#include "Modules/Physics/ErrorStream.h"
#include <cstdio>
#include "Runtime/Logging/LogAssert.h"

void ErrorStream::reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line)
{
    if (code == physx::PxErrorCode::eDEBUG_WARNING || code == physx::PxErrorCode::ePERF_WARNING)
        return;
    // The extra byte is for the terminator, which snprintf writes even when it cuts the text; a
    // null message leaves just the prefix.
    char text[kMaxTextLength + 1];
    std::snprintf(text, sizeof(text), "%s%s", kPrefix, message != nullptr ? message : "");

    if (code == physx::PxErrorCode::eDEBUG_INFO)
    {
        LogEntryData info;
        info.message = text;
        info.file = "./Modules/Physics/PhysicsManager";
        info.line = 192;
        info.column = -1;
        info.mode = kLogModeLog;
        DispatchLogEntry(info);
    }
    LogEntryData error;
    error.message = text;
    error.file = file != nullptr ? file : "";
    error.line = line;
    error.column = -1;
    error.mode = kLogModeError;
    error.instanceID = 0;
    error.forward = true;
    DispatchLogEntry(error);
}
