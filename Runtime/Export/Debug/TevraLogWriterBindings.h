#pragma once
// Internal-call body of TevraEngine.TevraLogWriter: console text of scripts printed as it is,
// without log type, line end or stack trace.
#include "Platform/ScriptRuntime/ScriptObject.h"

// Raises ArgumentNullException for a null text.
void TevraLogWriter_WriteStringToTevraLogImpl(osk::String* text);
