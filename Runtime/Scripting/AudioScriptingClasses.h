#pragma once
// The handles on the audio module's script classes and callbacks ("TevraEngine.AudioModule.dll"):
// the playable types, the clip reader callbacks, the configuration-change notice and the sample
// provider's notices.
//
// The record is rebuilt with the scripting classes, so readers take it from the accessor each
// time they need it.
#include "Runtime/Scripting/ScriptingClassTable.h"

// Entries in record order: kind, namespace, class, method, record field.
// clang-format off
#define TEVRA_AUDIO_SCRIPTING_CLASSES(X) \
    X(kRequiredClassEntry, "TevraEngine.Audio", "AudioClipPlayable", nullptr, audioClipPlayable) \
    X(kRequiredClassEntry, "TevraEngine.Audio", "AudioMixerPlayable", nullptr, audioMixerPlayable) \
    X(kRequiredClassEntry, "TevraEngine.Audio", "AudioPlayableOutput", nullptr, audioPlayableOutput) \
    X(kRequiredMethodEntry, "TevraEngine", "AudioClip", "InvokePCMReaderCallback_Internal", audioClipInvokePCMReaderCallback_Internal) \
    X(kRequiredMethodEntry, "TevraEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal", audioClipInvokePCMSetPositionCallback_Internal) \
    X(kRequiredMethodEntry, "TevraEngine", "AudioSettings", "InvokeOnAudioConfigurationChanged", audioSettingsInvokeOnAudioConfigurationChanged) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.Audio", "AudioSampleProvider", "InvokeSampleFramesAvailable", audioSampleProviderInvokeSampleFramesAvailable) \
    X(kRequiredMethodEntry, "TevraEngine.Experimental.Audio", "AudioSampleProvider", "InvokeSampleFramesOverflow", audioSampleProviderInvokeSampleFramesOverflow) \
    X(kOptionalClassEntry, "TevraEngine", "WebCamDevice", nullptr, webCamDevice)
// clang-format on

struct AudioScriptingClasses
{
    TEVRA_AUDIO_SCRIPTING_CLASSES(TEVRA_SCRIPTING_CLASS_FIELD)
};

// The record, built on first use (its create and destroy functions then join the scripting
// classes' build and clear callbacks). Before the scripting manager exists an all-null record is
// returned and nothing is built or reported.
const AudioScriptingClasses& GetAudioScriptingClasses();
void CreateAudioScriptingClasses();
void DestroyAudioScriptingClasses();
// The entries, for what inspects the table as a whole.
const ScriptingClassTableDesc& GetAudioScriptingClassesTable();
