#include "Modules/Audio/Public/Tests/AudioEffectTestPlugin.h"
#include <cstring>
#include "Modules/Audio/Public/AudioEffectDefinition.h"
#include "Runtime/Misc/Plugins.h"

int32_t AudioEffectTestPlugin::s_Listed = 4;
float AudioEffectTestPlugin::s_SpatializerAttenuation = -1.0f;
bool AudioEffectTestPlugin::s_FailCreate = false;
float AudioEffectTestPlugin::s_SideChainSeen = -1.0f;
int32_t AudioEffectTestPlugin::s_Releases = 0;

namespace
{
struct EffectTestGainData
{
    float gain = 1.0f;
};

int32_t EffectTestCreate(AudioEffectState* state)
{
    if (AudioEffectTestPlugin::s_FailCreate)
        return 1;
    state->effectData = new EffectTestGainData();
    return 0;
}

int32_t EffectTestAttenuation(AudioEffectState*, float, float, float* result)
{
    *result = AudioEffectTestPlugin::s_SpatializerAttenuation;
    return 0;
}

int32_t EffectTestSpatializerCreate(AudioEffectState* state)
{
    const int32_t created = EffectTestCreate(state);
    AudioEffectDistanceAttenuationCallback callback = &EffectTestAttenuation;
    if (created == 0 && state->spatializerData != nullptr && AudioEffectTestPlugin::s_SpatializerAttenuation >= 0.0f)
        state->spatializerData->distanceAttenuationCallback = reinterpret_cast<void*>(callback);
    return created;
}

int32_t EffectTestRelease(AudioEffectState* state)
{
    delete static_cast<EffectTestGainData*>(state->effectData);
    ++AudioEffectTestPlugin::s_Releases;
    return 0;
}

int32_t EffectTestGainProcess(AudioEffectState* state, float* in, float* out, uint32_t frames, int32_t inChannels,
                              int32_t)
{
    const float gain = static_cast<EffectTestGainData*>(state->effectData)->gain;
    for (uint32_t i = 0; i < frames * uint32_t(inChannels); ++i)
        out[i] = in[i] * gain;
    return 0;
}

int32_t EffectTestSetGain(AudioEffectState* state, int32_t index, float value)
{
    if (index != 0)
        return 1;
    static_cast<EffectTestGainData*>(state->effectData)->gain = value;
    return 0;
}

int32_t EffectTestGetGain(AudioEffectState* state, int32_t index, float* value, char* text)
{
    if (index != 0)
        return 1;
    if (value != nullptr)
        *value = static_cast<EffectTestGainData*>(state->effectData)->gain;
    if (text != nullptr)
        std::strcpy(text, "gain");
    return 0;
}

int32_t EffectTestSideChainProcess(AudioEffectState* state, float* in, float* out, uint32_t frames, int32_t inChannels,
                                   int32_t)
{
    AudioEffectTestPlugin::s_SideChainSeen = state->sideChainBuffer != nullptr ? state->sideChainBuffer[0] : -1.0f;
    std::memcpy(out, in, sizeof(float) * frames * uint32_t(inChannels));
    return 0;
}

AudioEffectParameterDefinition s_EffectTestGainParameter = {"Gain", "x", "The gain applied", 0.0f, 2.0f, 1.0f,
                                                            1.0f, 1.0f};

AudioEffectDefinition MakeEffectTestDefinition(const char* name, uint64_t flags, AudioEffectProcessCallback process)
{
    AudioEffectDefinition definition{};
    definition.structSize = sizeof(AudioEffectDefinition);
    definition.paramStructSize = sizeof(AudioEffectParameterDefinition);
    definition.apiVersion = 0x10402;
    definition.pluginVersion = 1;
    definition.flags = flags;
    std::strncpy(definition.name, name, sizeof(definition.name) - 1);
    definition.create = &EffectTestCreate;
    definition.release = &EffectTestRelease;
    definition.process = process;
    return definition;
}

AudioEffectDefinition s_EffectTestDefinitions[4] = {
    MakeEffectTestDefinition("TestGain", 0, &EffectTestGainProcess),
    MakeEffectTestDefinition("TestSpatializer", kAudioEffectFlagSpatializer, &EffectTestGainProcess),
    MakeEffectTestDefinition("TestSideChain", kAudioEffectFlagSideChainTarget, &EffectTestSideChainProcess),
    MakeEffectTestDefinition("TestAmbisonicDecoder", kAudioEffectFlagAmbisonicDecoder, &EffectTestGainProcess),
};
AudioEffectDefinition* s_EffectTestDefinitionList[4] = {&s_EffectTestDefinitions[0], &s_EffectTestDefinitions[1],
                                                        &s_EffectTestDefinitions[2], &s_EffectTestDefinitions[3]};

// GetNativePluginAudioEffectDefinitions of the plug-in.
int32_t EffectTestDefinitions(void** definitions)
{
    *definitions = s_EffectTestDefinitionList;
    return AudioEffectTestPlugin::s_Listed;
}
} // namespace

void AudioEffectTestPlugin::Install()
{
    static bool s_Registered = false;
    if (!s_Registered)
    {
        s_EffectTestDefinitions[0].numParameters = 1;
        s_EffectTestDefinitions[0].paramDefs = &s_EffectTestGainParameter;
        s_EffectTestDefinitions[0].setFloatParameter = &EffectTestSetGain;
        s_EffectTestDefinitions[0].getFloatParameter = &EffectTestGetGain;
        s_EffectTestDefinitions[1].create = &EffectTestSpatializerCreate;
        s_EffectTestDefinitions[3].numParameters = 1;
        s_EffectTestDefinitions[3].paramDefs = &s_EffectTestGainParameter;
        s_EffectTestDefinitions[3].setFloatParameter = &EffectTestSetGain;
        s_EffectTestDefinitions[3].getFloatParameter = &EffectTestGetGain;
        PluginRecord record;
        record.audioEffectDefinitions = &EffectTestDefinitions;
        RegisterNativePlugin(record);
        s_Registered = true;
    }
    s_Listed = 4;
    s_SpatializerAttenuation = -1.0f;
    s_FailCreate = false;
    s_SideChainSeen = -1.0f;
    s_Releases = 0;
}
