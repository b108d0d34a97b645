#include "Runtime/Export/Debug/TevraLogWriterBindings.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Logging/ConsolePrint.h"

void TevraLogWriter_WriteStringToTevraLogImpl(osk::String* text)
{
    if (text == nullptr)
        osk::RaiseArgumentNullException("s");
    // Through "%s": the text is never read as a format.
    ConsolePrintf("%s", osk::ToUtf8(text).c_str());
}
