#pragma once
// The running form of an audio mixer: kit objects built from its constant description (one
// channel group per mixer group under a muted "MuteGroup", one unit per effect, fader and meter
// units) and the parameter values that move from snapshot to snapshot every frame. Main thread,
// except the units' process callbacks, which run on the kit's mixer thread; what the main
// thread writes for them (fader targets, wet levels, the duck's parameters) is atomic.
//
//   AudioMixerRuntime* runtime = AudioMixerRuntime::Create(constant, system, kMemAudio, 0, false);
//   runtime->Attach(manager.GetChannelGroup_FX_UseVolume());
//   runtime->Update(constant, system, deltaTime, 0.0f);        // every frame
//   AudioMixerRuntime::Destroy(runtime, constant, system, kMemAudio);
#include <atomic>
#include <cstdint>
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Runtime/Allocator/MemoryLabels.h"

namespace FMOD
{
class System;
class ChannelGroup;
class DSP;
class DSPConnection;
} // namespace FMOD
struct AudioMixerDuckState;

enum AudioMixerFaderFlags : uint32_t
{
    kAudioMixerFaderApplyVolume = 1u << 0,
    kAudioMixerFaderMeter = 1u << 1,
    kAudioMixerFaderTrackLevel = 1u << 2, // for the suspend check
};

// The state of an "EmbeddedFader" or "VUFader" unit.
struct AudioMixerFaderState
{
    std::atomic<float> targetVolume{1.0f}; // written by the main thread
    float currentVolume = 1.0f;
    float meterCoefficient = 0.0f;
    float rmsDecay = 1.0f;
    float peakDecay = 1.0f;
    float holdFrames = 0.0f;
    std::atomic<uint32_t> flags{0};
    float meanSquare[8] = {};
    float rmsHold[8] = {};
    float rmsHoldLeft[8] = {};
    float peakHold[8] = {};
    float peakHoldLeft[8] = {};
    float maxRMS = 0.0f;
    float maxRMSHold = 0.0f;
    float maxPeak = 0.0f;
    float maxPeakHold = 0.0f;
    std::atomic<float> trackedLevel{0.0f};
    std::atomic<int64_t> countdown{0}; // frames until a quiet master may suspend; -1 suspended
};

// The unit of one effect of the constant.
struct AudioMixerEffectRecord
{
    FMOD::DSP* dsp = nullptr;
    float* sendBuffer = nullptr; // shared with the send target; block length x channels floats
    uint32_t sendBufferSamples = 0;
    std::atomic<float> wetLevel{0.0f}; // written by the main thread
    float previousWetLevel = 0.0f;     // the send's ramp start, mixer thread only
    FMOD::DSPConnection* wet = nullptr;
    FMOD::DSPConnection* dry = nullptr;
    int32_t type = 0;
    int32_t sampleRate = 48000;
    // The unit's user-data flags (the DSP's user data points at the record); bit 2 while its
    // group is soloed away or muted.
    std::atomic<uint32_t> userFlags{0};
    // A duck unit's state while the unit lives, for its metering.
    AudioMixerDuckState* duckState = nullptr;
};

// Linear gain of a level in dB: 0 at -80 and below, else 10^(v/20) in the fast power-of-two form.
float AudioMixerDecibelToGain(float decibels);
// 2^x with the fraction as 1 + 0.6822701t + 0.31772992t², 0 for x below -127.
float AudioMixerFastPow2(float x);
// The value of a parameter moving from a to b at progress p with an interpolation type.
float AudioMixerInterpolate(int32_t type, float a, float b, float p);

class AudioMixerRuntime
{
public:
    // Null when the constant is invalid or the kit refuses the mixer's groups.
    static AudioMixerRuntime* Create(const AudioMixerConstant& constant, FMOD::System* system, MemLabelId label,
                                     int snapshot, bool enableSuspend);
    static void Destroy(AudioMixerRuntime* runtime, const AudioMixerConstant& constant, FMOD::System* system,
                        MemLabelId label);

    void Update(const AudioMixerConstant& constant, FMOD::System* system, float deltaTime, float suspendThreshold);
    // Makes the master unit active as soon as a channel plays in the mixer's tree.
    void CheckSuspend(float suspendThreshold);

    // The group whose 16-byte identifier matches, or -1.
    static int FindGroupByIdentifier(const AudioMixerConstant& constant, const uint32_t identifier[4]);
    // Where a source playing into a group goes: "MuteGroup" while the group is muted.
    FMOD::ChannelGroup* GetOutputGroup(int group) const;
    FMOD::ChannelGroup* GetGroupChannelGroup(int group) const;
    FMOD::ChannelGroup* GetMuteGroup() const { return m_MuteGroup; }
    // Puts the mixer's master group under the given group.
    bool Attach(FMOD::ChannelGroup* parent);
    void ApplyBypass(const AudioMixerConstant& constant);
    void SetGroupFlag(const AudioMixerConstant& constant, int group, bool on);

    // A new snapshot to move to over a duration in seconds (0: at the next update).
    void TransitionToSnapshot(const AudioMixerConstant& constant, int snapshot, float duration);
    // Blend mode: every parameter moves linearly to its target (parameter count values).
    void BlendTo(const float* targets, float duration);
    // An exposed parameter's value replaces the snapshots' until cleared; false for an unknown name.
    bool SetExposedParameter(const AudioMixerConstant& constant, uint32_t nameHash, float value);
    bool ClearExposedParameter(const AudioMixerConstant& constant, uint32_t nameHash);

    float GetParameterValue(uint32_t parameter) const { return m_Values[parameter]; }
    int GetSnapshotIndex() const { return m_SnapshotIndex; }
    const AudioMixerEffectRecord& GetEffect(int effect) const { return m_Effects[effect]; }
    FMOD::DSP* GetVUFaderDSP(int group) const { return m_VUFaderDSPs[group]; }
    AudioMixerFaderState& GetVUFaderState(int group) { return m_VUFaders[group]; }
    AudioMixerFaderState& GetEmbeddedFaderState(int group) { return m_EmbeddedFaders[group]; }
    bool IsGroupFlagged(int group) const { return m_GroupFlags[group] != 0; }

private:
    AudioMixerRuntime() = default;
    bool Build(const AudioMixerConstant& constant, FMOD::System* system, int snapshot, bool enableSuspend);
    void CreateEffect(const AudioMixerConstant& constant, FMOD::System* system, int index, int outputChannels);
    bool AnyChannelPlays(FMOD::ChannelGroup* group) const;

    MemLabelId m_Label{};
    uint32_t m_GroupCount = 0;
    uint32_t m_EffectCount = 0;
    uint32_t m_ParameterCount = 0;
    int m_SampleRate = 48000;
    FMOD::ChannelGroup* m_MuteGroup = nullptr;
    FMOD::ChannelGroup** m_Groups = nullptr;
    FMOD::DSP** m_VUFaderDSPs = nullptr;
    AudioMixerFaderState* m_EmbeddedFaders = nullptr;
    AudioMixerFaderState* m_VUFaders = nullptr;
    bool* m_HasEmbeddedFader = nullptr;
    uint8_t* m_GroupFlags = nullptr;
    AudioMixerEffectRecord* m_Effects = nullptr;
    float* m_StartValues = nullptr;
    float* m_PreviousValues = nullptr;
    float* m_Values = nullptr;
    bool* m_Changed = nullptr;
    float* m_BlendTargets = nullptr;
    float* m_ExposedOverrides = nullptr; // per exposed parameter, minus infinity when not set
    float* m_SendBuffers = nullptr;
    float m_Progress = 1.0f;
    float m_Duration = 0.0f;
    bool m_BlendMode = false;
    int m_SnapshotIndex = 0;
};
