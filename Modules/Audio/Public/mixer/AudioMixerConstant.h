#pragma once
// The constant description of an audio mixer: its group tree, the effects on each group, the
// parameters (group volumes and pitches, effect mix levels and effect parameters) and the
// snapshots that give every parameter a value. The mixer runtime builds kit objects from it and
// never changes it.
//
// Stored form (little-endian, version 1; every count and index is checked on reading):
//   "TMXC", u32 version, u32 parameter count,
//   u32 group count, per group: i32 parent, i32 volume, i32 pitch, u8 mute, u8 solo, u8 bypass
//     effects, u8 0, u32 x4 identifier, u32 name length and the name's bytes;
//   u32 effect count, per effect: i32 type, i32 group, i32 send target, i32 mix level, i32
//     shaping effect, u8 bypass, u8 x3 0, u32 parameter count and that many i32 parameters;
//   u32 plug-in name count, per name: u32 length and its bytes;
//   u32 snapshot count, per snapshot: i32 default interpolation, u32 override count, per
//     override i32 parameter and i32 interpolation, then parameter count f32 values;
//   f32 x parameter count initial values;
//   u32 exposed count, per exposed parameter: u32 name hash, i32 parameter.
//
//   AudioMixerConstant constant;
//   if (ReadAudioMixerConstant(bytes, size, constant)) ...
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

// Effect types: the engine's own units, a plain kit mixer unit, kit DSP types 1..999 and
// plug-in effects from 1000 on (entry type - 1000 of the plug-in names).
enum AudioMixerEffectType : int32_t
{
    kAudioMixerEffectDuckVolume = -5,
    kAudioMixerEffectReceive = -4,
    kAudioMixerEffectSend = -3,
    kAudioMixerEffectEmbeddedFader = -2,
    kAudioMixerEffectKitMixer = -1,
    kAudioMixerEffectFirstPlugin = 1000,
};

struct AudioMixerGroupConstant
{
    int32_t parentIndex = -1; // -1 at the root (the master group)
    int32_t volumeIndex = -1; // parameter indices, -1 for none
    int32_t pitchIndex = -1;
    uint8_t mute = 0;
    uint8_t solo = 0;
    uint8_t bypassEffects = 0;
    uint32_t identifier[4] = {0, 0, 0, 0}; // the group's GUID
};

struct AudioMixerEffectConstant
{
    int32_t type = kAudioMixerEffectKitMixer;
    int32_t groupIndex = 0;
    int32_t sendTargetEffectIndex = -1;
    int32_t wetMixLevelIndex = -1;
    int32_t shapingEffectIndex = -1; // the effect whose level shapes this one's dry path
    uint8_t bypass = 0;
    uint32_t firstParameter = 0; // into effectParameterIndices
    uint32_t parameterCount = 0;
};

struct AudioMixerSnapshotConstant
{
    int32_t defaultInterpolation = 0;
    uint32_t firstOverride = 0; // into the override arrays
    uint32_t overrideCount = 0;
};

struct AudioMixerExposedParameter
{
    uint32_t nameHash = 0;
    int32_t parameterIndex = 0;
};

struct AudioMixerConstant
{
    AudioMixerConstant();

    uint32_t parameterCount = 0;
    dynamic_array<AudioMixerGroupConstant> groups;
    dynamic_array<core::string> groupNames;
    dynamic_array<AudioMixerEffectConstant> effects;
    dynamic_array<int32_t> effectParameterIndices;
    dynamic_array<core::string> pluginEffectNames;
    dynamic_array<AudioMixerSnapshotConstant> snapshots;
    dynamic_array<int32_t> overrideParameters;
    dynamic_array<int32_t> overrideInterpolations;
    dynamic_array<float> snapshotValues; // parameterCount per snapshot
    dynamic_array<float> initialValues;  // parameterCount
    dynamic_array<AudioMixerExposedParameter> exposed;

    // Whether every index lies in range and every array has its length; logs the first fault.
    bool Validate() const;
    const float* SnapshotValues(uint32_t snapshot) const { return snapshotValues.data() + snapshot * parameterCount; }
    // The interpolation type of a parameter in a snapshot: its override, else the default.
    int32_t InterpolationOf(uint32_t snapshot, uint32_t parameter) const;
};

constexpr uint32_t kAudioMixerConstantVersion = 1;
constexpr char kAudioMixerConstantSignature[4] = {'T', 'M', 'X', 'C'};

// False (logged) for bytes that are cut short, hold a count beyond what is there, or an index
// out of range; the constant is then left empty.
bool ReadAudioMixerConstant(const uint8_t* data, size_t size, AudioMixerConstant& constant);
