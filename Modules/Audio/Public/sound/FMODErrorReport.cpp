/*
 * Turns a failed kit result into one logged error and hands every result back unchanged, so a call
 * can be wrapped in place and its result still tested.
 */
#include "Modules/Audio/Public/sound/FMODErrorReport.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

FMOD_RESULT ReportFMODResult(FMOD_RESULT result, const char* file, int line, const char* callText)
{
    if (result == FMOD_OK)
        return result;
    const core::string message =
        FormatString("%s(%d) : Error executing %s (%s)", file, line, callText, FMOD_ErrorString(result));
    DebugStringToFile(message.c_str(), "Modules/Audio/Public/sound/SoundChannel.h", 15, kLogModeError);
    return result;
}
