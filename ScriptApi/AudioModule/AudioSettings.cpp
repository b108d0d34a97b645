/*
 * Forwards the engine's notice of an audio configuration change to the script handler held in a
 * static field, and does nothing while that field is null.
 */
#include "ScriptApi/AudioModule/AudioSettings.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/AudioModule/AudioModuleImage.h"

namespace TevraEngine
{
AudioSettingsConfigurationChangeHandler* AudioSettings::OnAudioConfigurationChanged = nullptr;

void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    // One read into a local, so the null test and the call use the same handler.
    AudioSettingsConfigurationChangeHandler* handler = OnAudioConfigurationChanged;
    if (handler == nullptr)
        return;
    // A bool is a value type, so the array carries the parameter's address.
    void* args[] = {&deviceWasChanged};
    osk::InvokeDelegate(handler, args, nullptr);
}

OSK_DEFINE_NAMED_CLASS(AudioSettingsConfigurationChangeHandler, "ConfigurationChangeHandler", kAudioModuleImageName,
                       "TevraEngine")
{
    d.NestedIn<AudioSettings>().Sealed();
}

OSK_DEFINE_CLASS(AudioSettings, kAudioModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_FIELD(OnAudioConfigurationChanged, osk::kPrivate);
    OSK_METHOD(InvokeOnAudioConfigurationChanged, "deviceWasChanged", osk::kPrivate);
}
} // namespace TevraEngine
