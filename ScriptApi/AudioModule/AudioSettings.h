#pragma once
// TevraEngine.AudioSettings: the static handler the engine raises when the audio output's
// configuration changed (with whether the output device changed).
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
// AudioSettings/ConfigurationChangeHandler(bool deviceWasChanged).
struct AudioSettingsConfigurationChangeHandler : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};

struct AudioSettings : osk::Object
{
    OSK_CLASS(osk::Object);
    static AudioSettingsConfigurationChangeHandler* OnAudioConfigurationChanged; // null at start

    // Engine-called: the handler with the flag; nothing without one.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
};
} // namespace TevraEngine
