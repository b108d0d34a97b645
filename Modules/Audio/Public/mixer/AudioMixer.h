#pragma once
// An audio mixer object: owns the runtime built from its constant (made on first use while the
// kit runs), routes the runtime's master group to the device's "FX_UseVol" group or into a group
// of another mixer, wakes a suspended chain when a source starts into it, captures group output
// through sink units, and is updated by the audio manager once a frame. The mixer and mixer-group
// classes are not registered object classes: code that has a constant makes mixers directly.
//
//   AudioMixer mixer("Music", &constant);      // joins the audio manager's mixers
//   mixer.EnsureRuntime();
//   FMOD::ChannelGroup* group = mixer.GetGroupChannelGroup(guid);
#include <atomic>
#include <cstdint>
#include <mutex>
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"

class AudioMixerRuntime;

// A capture of one group's output. The mixer thread appends to the buffer under the lock; the
// main thread takes what was captured under it.
struct AudioMixerSink
{
    AudioMixerGroup* m_Group = nullptr;
    bool m_Active = true;
    FMOD::DSP* m_DSP = nullptr;
    std::mutex m_Lock;
    float* m_Buffer = nullptr;
    uint32_t m_Capacity = 0;
    uint32_t m_Count = 0;
    std::atomic<bool> m_Mute{false};
};

class AudioMixer
{
public:
    AudioMixer(const char* name, const AudioMixerConstant* constant, MemLabelId label = kMemAudio);
    virtual ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    bool EnsureRuntime();
    void Update(float deltaTime);
    FMOD::ChannelGroup* GetGroupChannelGroup(const uint32_t groupGUID[4]);
    // Where a source playing into the group goes: the group's channel group, or "MuteGroup"
    // while the group is muted or soloed away; null for a GUID the mixer does not know.
    FMOD::ChannelGroup* GetGroupOutput(const uint32_t groupGUID[4]);
    void RouteOutput();
    void ApplyRouting();
    void WakeUp();
    void ReleaseRuntime();
    // The level the runtime's suspend check compares with: 10^(threshold/10) with suspend on.
    float GetSuspendLevel() const;

    // Starts capturing a group's output into a buffer of `capacity` floats; the sink is made on
    // the next EnsureRuntime pass. Stopping marks it for release on the next pass.
    AudioMixerSink* AddSink(AudioMixerGroup* group, uint32_t capacity, bool mute);
    void StopSink(AudioMixerSink* sink);
    // Moves up to `max` captured floats out; what is left moves to the front.
    uint32_t TakeSinkSamples(AudioMixerSink* sink, float* out, uint32_t max);

    // The operations a stored mixer class would give.
    virtual const AudioMixerConstant* GetConstant() const { return m_Constant; }
    virtual int GetInitialSnapshot() const { return 0; }
    virtual void AfterRuntimeCreated() {}
    const char* GetName() const { return m_Name.c_str(); }

    AudioMixerRuntime* GetRuntime() const { return m_Runtime; }
    // The group's mute: it or an ancestor soloed when any group is, else muted.
    static bool IsGroupMuted(const AudioMixerConstant& constant, int group);

    AudioMixerGroup* m_OutputGroup = nullptr;
    float m_SuspendThreshold = -80.0f;
    bool m_EnableSuspend = true;
    uint8_t m_UpdateMode = 0; // non-zero: unscaled time
    AudioListNode m_Node;

private:
    // The audio manager once the runtime is ready; null with audio off or no manager, and null
    // (logged) when the runtime cannot be made.
    AudioManager* ManagerWithRuntime();
    void ApplyGroupFlags();
    void UpdateSinks();

    core::string m_Name;
    const AudioMixerConstant* m_Constant;
    MemLabelId m_Label;
    AudioMixerRuntime* m_Runtime = nullptr;
    dynamic_array<AudioMixerSink*> m_Sinks;
};
