#pragma once
// The report of a failed kit call: "%s(%d) : Error executing %s (%s)" with the calling source,
// its line, the call as written and the kit's text for the result, logged as an error from the
// sound-channel header; the code then carries on.
//
//   FMOD_ASSERT_AT(m_FMODChannel->setVolume(mixVolume), 408, "./Modules/Audio/Public/sound/SoundChannel.cpp");
#include "Platform/AudioKit/fmod.h"

// Logs the report when result is not 0 and returns result.
FMOD_RESULT ReportFMODResult(FMOD_RESULT result, const char* file, int line, const char* callText);

#define FMOD_ASSERT_AT(call, line, file) ReportFMODResult((call), (file), (line), #call)
