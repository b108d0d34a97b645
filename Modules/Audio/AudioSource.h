#pragma once
// An audio source: plays its clip at its game object's position (without a clip, the unit of the
// first script audio filter on its game object). Play makes a paused channel of
// the clip's sound and queues the source with the audio manager, whose next update starts it
// (with its delay, on the DSP clock); every audio update the source recomputes its parameter
// cache (roll-off, spatial blend, spread, pan, reverb-zone mix, Doppler pitch, volume) from its
// settings, its transform and the current listener, and pushes it into its channel. The sound is
// routed through two kit groups of its own ("ASrcDryGroup" under "ASrcWetGroup") into its output
// mixer group, or into one of the manager's output groups while it has none (or that group's
// mixer cannot give it). A spatialized source runs the settings' spatializer plug-in in one of
// them, and an ambisonic clip plays through the settings' ambisonic decoder on its channel; both
// plug-ins read the source's placement from records the source fills each update.
//
//   source->SetClip(PPtr<AudioClip>(clip));
//   source->Play(0.0);          // starts at the next audio update
//   bool playing = source->IsPlaying();
//
// Main thread only.
#include <cstdint>
#include <vector>
#include "Modules/Audio/AudioBehaviour.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class AudioClip;
class AudioCustomFilter;
struct AudioSpatializerData;
struct AudioAmbisonicData;

// The ambisonic decoder's record and the decoder parameter values the source keeps for it
// (+infinity: read the decoder's current value back).
struct AudioSourceAmbisonicRecord
{
    AudioAmbisonicData* data = nullptr;
    std::vector<float> parameters;
};

// The values computed once per update and pushed into every channel of the source.
struct AudioSourceParameters
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f velocity{0.0f, 0.0f, 0.0f};
    float distance = 0.0f;
    Vector3f relativeVelocity{0.0f, 0.0f, 0.0f};
    Vector3f direction{0.0f, 0.0f, 0.0f};
    float spatialBlend = 0.0f;
    float spread = 0.0f;
    float stereoPan = 0.0f;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    float reverbZoneMix = 0.0f;
    int reverbRoom = 0;
    float dopplerPitch = 0.0f;
    float dopplerLevel = 0.0f;
    Matrix4x4f sourceMatrix;
    Matrix4x4f listenerMatrix;
    int outputChannelCount = 0;
    float distanceAttenuation = 0.0f;
    float volume = 0.0f;
    bool mute = false;
    int priority = 0;
};

class AudioSource : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)

    AudioSource(MemLabelId label, ObjectCreationMode mode);
    ~AudioSource() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // time 0 starts at the next audio update; a negative time delays that start by -time
    // seconds; a positive time is an absolute start on the DSP time line. A source that is not
    // active and enabled is refused with a warning.
    void Play(double time);
    // The flag comes from the script side and changes nothing here.
    void Stop(bool stopAll);
    bool IsPlaying() const;

    float GetVolume() const { return m_Volume; }
    // Clamped to 0..1; the channel takes it at the next update.
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetSpatialize() const { return m_Spatialize; }
    void SetSpatialize(bool spatialize);
    int GetPriority() const { return m_Priority; }
    void SetPriority(int priority) { m_Priority = priority; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMinDistance(float distance) { m_MinDistance = distance; }
    void SetMaxDistance(float distance) { m_MaxDistance = distance; }
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    void SetDopplerLevel(float level) { m_DopplerLevel = level; }
    AnimationCurve& GetRolloffCustomCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetPanLevelCustomCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCustomCurve() { return m_SpreadCustomCurve; }
    AnimationCurve& GetReverbZoneMixCustomCurve() { return m_ReverbZoneMixCustomCurve; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    // The mixer group the source plays into (copied; null: the manager's groups), routed at once.
    // The stored "OutputAudioMixerGroup" reference names no class this system registers, so
    // native code gives the group here.
    void SetOutputAudioMixerGroup(const AudioMixerGroup* group);
    AudioMixer* GetOutputMixer() const { return m_OutputMixerGroup.m_Mixer; }
    AudioClip* GetClip() const;
    // Another clip stops the source first.
    void SetClip(PPtr<AudioClip> clip);

    // The per-frame and fixed-step audio updates (the manager runs them); the per-frame one also
    // starts a play-on-awake that waited for a listener.
    void AudioUpdate();
    void AudioFixedUpdate();
    // Recomputes the parameter cache; ApplyCache pushes it into one channel and answers whether
    // that channel is virtual (a channel that is not live counts as virtual).
    void ComputeCache(float timeStep);
    bool ApplyCache(const SoundChannel& channel);
    const AudioSourceParameters& GetCache() const { return m_Cache; }
    const SoundChannel& GetChannel() const { return m_Channel; }
    FMOD::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    // The script filter whose unit the source plays as its sound (no clip), or null.
    AudioCustomFilter* GetPlayedFilter() const { return m_PlayedFilter; }
    // A component was added to or removed from the game object: the filter chain is rebuilt.
    void OnComponentsChanged();
    FMOD::DSP* GetSpatializerDSP() const { return m_SpatializerDSP; }
    AudioSpatializerData* GetSpatializerData() const { return m_SpatializerData; }
    const AudioSourceAmbisonicRecord* GetAmbisonicRecord() const { return m_AmbisonicRecord; }
    // The matrices (and the output channel count) into the plug-in records.
    void UpdatePluginRecords();

private:
    struct Entry : AudioUpdatable
    {
        AudioSource* source = nullptr;
        void AudioUpdate() override { source->AudioUpdate(); }
        void AudioFixedUpdate() override { source->AudioFixedUpdate(); }
        FMOD::Channel* GetPendingChannel() override;
        double GetRequestedStart() const override { return source->m_PlayTime; }
        void SetScheduledStart(uint64_t start) override;
        void ApplyPauseState(bool applicationPaused, bool worldPaused) override
        {
            source->ApplyPauseState(applicationPaused, worldPaused);
        }
        void ReleaseKitObjects() override { source->ReleaseKitObjectsForReset(); }
        void ResumeAfterReset() override { source->ResumeAfterReset(); }
        AudioMixer* GetOutputMixer() const override { return source->m_OutputMixerGroup.m_Mixer; }
        void RedoRouting() override { source->RouteGroups(); }
    };
    void ReleaseKitObjectsForReset();
    void ResumeAfterReset();

    void ApplySettings();
    // The groups, and the spatializer plug-in's unit when the source is spatialized.
    void EnsureGroups();
    void ReleaseSpatializer();
    void ReleaseAmbisonicRecord();
    // Gives the channel of an ambisonic clip its decoder and the decoder its parameters.
    void SetUpAmbisonicDecoder();
    // Sets the spatializer unit active unless every channel is virtual.
    void SetEffectsVirtualized(bool virtualized);
    void RouteGroups();
    // The output group's mixer while it is one of the manager's, else null.
    AudioMixer* LiveOutputMixer() const;
    // Wakes the output mixer's chain when the source starts into it.
    void WakeOutputMixer();
    void ReleaseGroups();
    // Puts the units of the game object's script filters, in component order, in the wet group.
    void RebuildFilterChain();
    // Lets the script filters of the game object go of their units (the source is disabled).
    void ReleaseFilters();
    // Without a clip: plays the unit of the first script filter on the game object as the
    // source's sound, on a paused channel; false when there is none or the kit refuses.
    bool PlayScriptFilter();
    void ApplyPauseState(bool applicationPaused, bool worldPaused);
    void DoUpdate(float timeStep);
    void IdleCheck();
    bool IsActiveAndEnabled() const;
    int VelocityUpdateMode();
    template <class TransferFunction>
    void TransferLegacyRolloff(TransferFunction& transfer);

    PPtr<Object> m_OutputAudioMixerGroup;
    AudioMixerGroup m_OutputMixerGroup; // not stored
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_Mute;
    bool m_Spatialize;
    bool m_SpatializePostEffects;
    int32_t m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan2D;
    int32_t m_RolloffMode;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;

    SoundChannel m_Channel;
    AudioCustomFilter* m_PlayedFilter = nullptr;
    FMOD::DSP* m_SpatializerDSP = nullptr;
    AudioSpatializerData* m_SpatializerData = nullptr; // owned by the unit
    uint64_t m_SpatializerFlags = 0;
    AudioSourceAmbisonicRecord* m_AmbisonicRecord = nullptr;
    FMOD::DSPConnection* m_DspCon = nullptr;
    bool m_EffectsVirtualized = false;
    bool m_PlayAfterReset = false;
    unsigned int m_PositionAfterReset = 0;
    FMOD::ChannelGroup* m_DryGroup = nullptr;
    FMOD::ChannelGroup* m_WetGroup = nullptr;
    // The kit that made the groups: a kit that has shut down has freed them itself.
    FMOD::System* m_GroupsKit = nullptr;
    bool m_FilterChainDirty = true;
    bool m_Paused = true;
    bool m_PendingPlayOnAwake = false;
    bool m_HasScheduledStart = false;
    // Whether the node is in the manager's start queue (else in its active list, when linked).
    bool m_Queued = false;
    // Read from a stored form older than the current one (checked once the clip resolves).
    bool m_NeedsUpgrade = false;
    double m_PlayTime = 0.0;
    uint64_t m_PauseClock = 0;
    int m_VelocityUpdateMode = 0;
    AudioSourceParameters m_Cache;
    Entry m_Entry;
    AudioListNode m_Node;
};
