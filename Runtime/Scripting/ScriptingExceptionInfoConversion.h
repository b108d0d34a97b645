#pragma once
// The script exception that an engine operation described (ScriptingExceptionInfo, filled by
// engine code that cannot make script objects itself), for the body that raises it.
//
//   ScriptingExceptionInfo info;
//   Transform* child = transform.GetChild(index, &info);
//   if (info.className != nullptr) Scripting::RaiseException(Scripting::CreateExceptionFromInfo(info));
#include "Runtime/Scripting/ScriptingTypes.h"

struct ScriptingExceptionInfo;

namespace Scripting
{
// Null when the info names no exception. TevraEngine.TevraException is made in the engine's core
// module; other classes are looked up in the class library.
ScriptingExceptionPtr CreateExceptionFromInfo(const ScriptingExceptionInfo& info);
} // namespace Scripting
