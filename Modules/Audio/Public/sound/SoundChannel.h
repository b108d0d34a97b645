#pragma once
// One playing voice of the kit inside the engine. The instance exists from the moment a sound is
// asked to play: parameters set before the kit channel exists are buffered and handed over in a
// fixed order when it arrives; the composed volume, frequency, pan, 3D pan level and pause come
// from factors several owners set. Callers hold a SoundChannel, a weak handle that yields null
// once the instance is gone. Main thread only.
//
//   SoundChannel channel = SoundChannel::Create(handle, true);
//   channel->m_Volume = 0.5f;
//   channel->UpdateVolume();
//   channel->SetFMODChannel(kitChannel);       // buffered values reach the kit here
#include <cstdint>
#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Modules/Audio/Public/sound/SoundUserData.h"
#include "Platform/AudioKit/fmod.h"
#include "Runtime/Utilities/WeakPtr.h"

// The values set on a voice and which of them wait for the kit channel.
struct ParameterBuffer
{
    enum Pending : uint32_t
    {
        kPosition = 1u << 0,
        kVelocity = 1u << 1,
        kDistances = 1u << 2,
        kSpread = 1u << 3,
        kGroup = 1u << 4,
        kDelayHigh = 1u << 5, // + delay type
        kDelayLow = 1u << 9,  // + delay type
        kPositionPCM = 1u << 13,
        kPriority = 1u << 14,
        kReverb = 1u << 15,
        kMute = 1u << 16,
        kLoop = 1u << 17,
    };

    FMOD_VECTOR pos;
    FMOD_VECTOR vel;
    float minDist, maxDist;
    float spread;
    FMOD::ChannelGroup* group;
    unsigned int delayhi[FMOD_DELAYTYPE_MAX];
    unsigned int delaylo[FMOD_DELAYTYPE_MAX];
    unsigned int position_pcm;
    int priority;
    FMOD_REVERB_CHANNELPROPERTIES reverbproperties;
    bool mute;
    bool loop;
    uint32_t pending;
    bool anyPending;

    void Raise(uint32_t flags)
    {
        pending |= flags;
        anyPending = true;
    }
    // Hands every pending value to the channel in the fixed order, clearing its flag.
    void Apply(FMOD::Channel* channel);
};

class SoundChannelInstance;
struct SoundChannelWeakData : WeakPtrSharedData
{
    SoundChannelWeakData(MemLabelId label, SoundChannelInstance* target) : WeakPtrSharedData(label), instance(target) {}
    SoundChannelInstance* instance;
};

class SoundChannelInstance
{
public:
    static constexpr const char* kSoundUserDataName = "SoundChannelInstance";

    SoundChannelInstance(const SoundHandle& sound, bool paused);
    virtual ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    void SetFMODChannel(FMOD::Channel* channel);
    FMOD::Channel* GetFMODChannel() const { return m_FMODChannel; }
    void ApplyBufferedParameters();

    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT set3DMinMaxDistance(float minDist, float maxDist);
    FMOD_RESULT set3DSpread(float spread);
    FMOD_RESULT setChannelGroup(FMOD::ChannelGroup* group);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo);
    FMOD_RESULT getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* reverbproperties);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* reverbproperties);
    FMOD_RESULT isPlaying(bool* playing);
    FMOD_RESULT isVirtual(bool* isVirtual);
    FMOD_RESULT SetPositionPCM(unsigned int samples);
    FMOD_RESULT SetLoop(bool loop);

    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    void UpdateStereoPan();
    void Update3DPanLevel();

    // Attaches an effect unit that the channel owns from now on (at most one).
    void SetEffectDSP(FMOD::DSP* dsp);
    FMOD::DSP* GetEffectDSP() const { return m_EffectDSP; }

    // Ends the voice: at once without a kit channel, else when the kit reports the end.
    void Stop();
    // The per-frame retry of a position the kit was not ready for.
    void Update();

    const ParameterBuffer& GetParameters() const { return m_Parameters; }
    const SoundHandle& GetSoundHandle() const { return m_SoundHandle; }
    SoundChannelWeakData* GetWeakData() const { return m_Weak; }
    // Its links in its sound's channel list and pending list.
    SoundChannelLink& GetSoundLink() { return m_SoundLink; }
    SoundChannelLink& GetPendingLink() { return m_PendingLink; }
    bool IsPending() const { return m_PendingLink.IsLinked(); }

    static FMOD_RESULT FMODChannelCallback(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*);

    // The factors owners set; an Update call pushes the composed value.
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    float m_DopplerPitch = 1.0f;
    float m_BaseFrequency = 1.0f;
    float m_StereoPan = 0.0f;
    float m_SpatialBlend = 1.0f;
    float m_DistanceVolume = 1.0f;
    bool m_Paused = false;
    float m_SpatializerVolume = 1.0f;

private:
    static void DestroyInstance(SoundChannelInstance* instance);

    ParameterBuffer m_Parameters{};
    SoundUserDataGeneric<SoundChannelInstance> m_UserData;
    FMOD::Channel* m_FMODChannel = nullptr;
    SoundHandle m_SoundHandle;
    SoundChannelLink m_SoundLink;
    SoundChannelLink m_PendingLink;
    SoundChannelLink m_ManagerLink;
    FMOD::DSP* m_EffectDSP = nullptr;
    SoundChannelWeakData* m_Weak = nullptr;
};

// A weak handle on a voice: null once the instance is gone or its holder cleared it.
class SoundChannel
{
public:
    SoundChannel() = default;
    SoundChannel(const SoundChannel& other);
    SoundChannel& operator=(const SoundChannel& other);
    ~SoundChannel();

    static SoundChannel Create(const SoundHandle& sound, bool paused);

    SoundChannelInstance* operator->() const;
    SoundChannelInstance* Get() const { return operator->(); }
    bool IsNull() const { return m_Data == nullptr || m_Data->instance == nullptr; }
    // Clears the instance pointer for every copy at once; the instance lives on until its end.
    void Invalidate();
    void Release();

private:
    explicit SoundChannel(SoundChannelWeakData* data);
    SoundChannelWeakData* m_Data = nullptr;
};
