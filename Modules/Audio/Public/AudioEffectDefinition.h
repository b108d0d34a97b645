#pragma once
// The native audio effect interface: the records a plug-in library (or the engine) describes an
// effect with, and the per-instance state every callback of the effect receives.
#include <cstddef>
#include <cstdint>

struct AudioEffectState;

enum AudioEffectDefinitionFlags : uint64_t
{
    kAudioEffectFlagSideChainTarget = 0x1, // reads a side-chain buffer
    kAudioEffectFlagSpatializer = 0x2,
    kAudioEffectFlagAmbisonicDecoder = 0x4,           // what an ambisonic-decoder lookup asks for
    kAudioEffectFlagAppliesDistanceAttenuation = 0x8, // a spatializer that attenuates by distance itself
    kAudioEffectFlagNeedsListenerMatrix = 0x10, // given the listener matrix without spatializer data
};

enum AudioEffectStateFlags : uint32_t
{
    kAudioEffectStateSideChainClear = 0x8, // the host clears the side-chain buffer each block
};

typedef int32_t (*AudioEffectCallback)(AudioEffectState* state);
typedef int32_t (*AudioEffectProcessCallback)(AudioEffectState* state, float* in, float* out, uint32_t frames,
                                              int32_t inChannels, int32_t outChannels);
typedef int32_t (*AudioEffectSetPositionCallback)(AudioEffectState* state, uint32_t position);
typedef int32_t (*AudioEffectSetFloatParameterCallback)(AudioEffectState* state, int32_t index, float value);
typedef int32_t (*AudioEffectGetFloatParameterCallback)(AudioEffectState* state, int32_t index, float* value,
                                                        char* text);
typedef int32_t (*AudioEffectGetFloatBufferCallback)(AudioEffectState* state, const char* name, float* buffer,
                                                     int32_t count);

struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float min;
    float max;
    float defaultValue;
    float displayScale;
    float displayExponent;
};
static_assert(sizeof(AudioEffectParameterDefinition) == 64 || sizeof(void*) != 8, "a parameter is 64 bytes");

struct AudioEffectDefinition
{
    uint32_t structSize;      // 136
    uint32_t paramStructSize; // 64
    uint32_t apiVersion;
    uint32_t pluginVersion;
    uint32_t channels;
    uint32_t numParameters;
    uint64_t flags;
    char name[32];
    AudioEffectCallback create;
    AudioEffectCallback release;
    AudioEffectCallback reset;
    AudioEffectProcessCallback process;
    AudioEffectSetPositionCallback setPosition;
    AudioEffectParameterDefinition* paramDefs;
    AudioEffectSetFloatParameterCallback setFloatParameter;
    AudioEffectGetFloatParameterCallback getFloatParameter;
    AudioEffectGetFloatBufferCallback getFloatBuffer;
};
static_assert(sizeof(AudioEffectDefinition) == 136 || sizeof(void*) != 8, "a definition is 136 bytes");

// Where a spatializer reads the listener and source placement; identity matrices at creation.
struct AudioSpatializerData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    void* distanceAttenuationCallback;
    float minDistance;
    float maxDistance;
};
static_assert(sizeof(AudioSpatializerData) == 160 || sizeof(void*) != 8, "spatializer data is 160 bytes");

// What an ambisonic decoder reads: the spatializer's first seven fields, then the output channel
// count and the volume. A new record has identity matrices, channel count 0 and volume 1.
struct AudioAmbisonicData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    void* distanceAttenuationCallback;
    int32_t outputChannels;
    float volume;
};

// A plug-in's distance attenuation (the data records' callback): 0 with the gain in `result`.
typedef int32_t (*AudioEffectDistanceAttenuationCallback)(AudioEffectState* state, float distance, float attenuation,
                                                          float* result);

class AudioEffectDescription;

struct AudioEffectState
{
    uint32_t structSize; // 80
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    uint32_t padding0;
    const void* hostBlock;
    AudioSpatializerData* spatializerData;
    uint32_t dspBufferSize;
    uint32_t hostAPIVersion; // 0x10402
    void* ambisonicData;
    uint8_t reserved[112 - 80];
    AudioEffectDescription* description; // a counted reference
    uint8_t tail[128 - 120];
};
static_assert(offsetof(AudioEffectState, ambisonicData) == 72 || sizeof(void*) != 8, "the state's layout");
static_assert(sizeof(AudioEffectState) == 128 || sizeof(void*) != 8, "the state lives in 128 bytes");
