#pragma once
// TevraEngine.LogType and TevraEngine.LogOption: the kinds of log entries scripts write, and the
// options of a log call (scripts always pass 0).
#include <cstdint>
#include "Platform/ScriptRuntime/DeclaredEnum.h"

namespace TevraEngine
{
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};
OSK_ENUM(LogType);

enum class LogOption : int32_t
{
    None = 0,
    NoStacktrace = 1,
};
OSK_ENUM(LogOption);

osk::Class* GetLogTypeClass();
osk::Class* GetLogOptionClass();
} // namespace TevraEngine
