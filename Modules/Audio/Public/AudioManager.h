#pragma once
// The project's audio settings (manager-context slot 3) and the owner of the audio kit: starts
// the kit from the settings with a chain of output fallbacks, builds the master unit and the
// four channel groups every sound is routed into, keeps the audio objects, distributes pause
// and volume and runs the once-per-frame audio update. Main thread only; the kit's mixer
// thread advances the DSP clock of the audio host block.
//
//   AudioManager* audio = GetAudioManagerPtr();     // null before the managers load
//   uint64_t now = audio->GetDSPClock();
//
// Stored form (version 2): m_Volume, "Rolloff Scale", "Doppler Factor", "Default Speaker
// Mode", m_SampleRate, m_DSPBufferSize, m_VirtualVoiceCount, m_RealVoiceCount,
// m_SpatializerPlugin, m_AmbisonicDecoderPlugin (aligned strings), m_DisableAudio,
// m_VirtualizeEffects (aligned), m_RequestedDSPBufferSize.
#include <atomic>
#include <cstdint>
#include "Modules/Audio/Public/AudioHost.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

namespace FMOD
{
class System;
class ChannelGroup;
class DSP;
class Channel;
} // namespace FMOD
class SoundManager;
class AudioSourceEntry;
class AudioMixer;
class AudioPlayableOutput;
struct AudioScriptBuffer;
class AudioEffectInternal;

// The values in force in the kit.
struct AudioConfiguration
{
    int speakerMode = 2;
    int sampleRate = 0;
    int dspBufferSize = 0;
    int virtualVoiceCount = 512;
    int realVoiceCount = 32;
};

// A member of one of the manager's object lists (sources, listeners, ...): the owner keeps the
// node; the manager only links it.
struct AudioListNode
{
    AudioListNode* previous = nullptr;
    AudioListNode* next = nullptr;
    void* owner = nullptr;
    bool IsLinked() const { return previous != nullptr; }
};

class AudioObjectList
{
public:
    AudioObjectList() { m_Root.previous = m_Root.next = &m_Root; }
    void PushBack(AudioListNode& node);
    static void Unlink(AudioListNode& node);
    void UnlinkAll();
    bool Empty() const { return m_Root.next == &m_Root; }
    size_t Size() const;
    AudioListNode* First() { return m_Root.next != &m_Root ? m_Root.next : nullptr; }
    AudioListNode* Last() { return m_Root.previous != &m_Root ? m_Root.previous : nullptr; }
    AudioListNode* Next(AudioListNode* node) { return node->next != &m_Root ? node->next : nullptr; }
    const AudioListNode* First() const { return m_Root.next != &m_Root ? m_Root.next : nullptr; }
    const AudioListNode* Next(const AudioListNode* node) const { return node->next != &m_Root ? node->next : nullptr; }

private:
    AudioListNode m_Root;
};

// What the manager runs on the audio objects it keeps. Sources, listeners and reverb zones
// register an entry with their node's owner pointing at it.
class AudioUpdatable
{
public:
    virtual ~AudioUpdatable() {}
    virtual void AudioUpdate() = 0;
    virtual void AudioFixedUpdate() {}
    // Sources only: the channel a pending start applies to, the requested start in seconds
    // (positive: absolute DSP time, negative: a delay, 0: at once), and the pause state.
    virtual FMOD::Channel* GetPendingChannel() { return nullptr; }
    virtual double GetRequestedStart() const { return 0.0; }
    virtual void SetScheduledStart(uint64_t) {}
    virtual void ApplyPauseState(bool applicationPaused, bool worldPaused) { (void)applicationPaused, (void)worldPaused; }
    // Listeners: their kit state again after the kit restarted (filters, attributes).
    virtual void ReapplyAfterReset() {}
    // Sources: let go of every kit object before the kit closes (remembering whether and where
    // they played), and play on from there once it runs again.
    virtual void ReleaseKitObjects() {}
    virtual void ResumeAfterReset() {}
    // Sources: the mixer their output group belongs to (null: the manager's groups), and their
    // routing done again after that mixer's routing changed.
    virtual AudioMixer* GetOutputMixer() const { return nullptr; }
    virtual void RedoRouting() {}
};

class AudioManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager)

public:
    static constexpr int16_t kStoredVersion = 2;

    AudioManager(MemLabelId label, ObjectCreationMode mode);
    ~AudioManager() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CleanupBeforeDestroy() override;

    // Kit start-up and output set-up. False (logged, last error kept) when a step fails.
    bool InitializeFMOD(int outputType);
    bool InitializeOutput(bool forceDriverRate, int outputType);
    // Stops every voice and closes the kit's output (the system stays).
    void CloseFMOD();
    // Closes the kit and starts it again with the settings, on the output that was running, and
    // tells scripts that the configuration changed.
    void ResetOutput();

    // The kit's system notifications; any thread. A device-list change is only recorded here:
    // the next Update selects the device on the main thread.
    static int SystemCallback(FMOD::System* system, unsigned int type, void* commanddata1, void* commanddata2);
    // Selects the output driver of that GUID (null or all zeros: the default). While recording
    // the change waits, with a copy of the GUID, until recording stops.
    bool SelectOutputDevice(const uint8_t* guid);
    // Raises OnAudioConfigurationChanged once for a pending change; a handler that keeps changing
    // the configuration is stopped after two nested calls.
    void DispatchConfigurationChanged();
    // Switches the kit back from the output recorder to the output it had.
    bool StopRecording();
    // The output recorder: the kit output that renders into the engine's hands instead of a
    // device. Registered at start-up; false when the kit refuses.
    bool StartRecording();
    // The rate and channel count the recorder was started with.
    static void GetRecorderFormat(int& sampleRate, int& channels);
    bool IsRecording() const { return m_IsRecording; }
    bool IsConfigurationChangePending() const { return m_ConfigurationChanged; }
    bool IsResetRequested() const { return m_ResetRequested; }
    int GetConfigurationCallbackDepth() const { return m_ConfigurationCallbackDepth; }
    const uint8_t* GetCurrentDeviceGUID() const { return m_CurrentDeviceGUID; }
    // The known audio effects, refreshed from the native plug-ins' definition lists (null and 0
    // without a running kit).
    AudioEffectInternal** GetEffectDefinitions(int& count);
    // Appends every known effect whose definition flags share a bit with the mask.
    void CollectEffects(dynamic_array<AudioEffectInternal*>& effects, uint64_t flagMask) const;
    // The spatializer (flag 0x2) / ambisonic decoder named in the settings, matched exactly.
    AudioEffectInternal* FindSpatializerDefinition(uint64_t flagMask = 0x2);
    AudioEffectInternal* FindAmbisonicDecoderDefinition(uint64_t flagMask);

    // The script array the script filters share; null before the kit first started.
    AudioScriptBuffer* GetScriptBuffer() const { return m_ScriptBufferCache; }
    void MainThreadCleanup();

    void Update();
    // The kit's turn only (its output mixes what is due); the sources and mixers wait.
    void UpdateOutput();
    void FixedUpdate();
    void SetPause(bool paused);
    void SetApplicationPause(bool paused);
    bool GetPause() const { return m_IsPaused; }
    void SetListenerVolume(float volume);
    float GetListenerVolume() const { return m_ListenerVolume; }

    uint64_t GetDSPClock() const;
    int GetOutputSampleRate() const;
    int GetDSPBufferSize() const;
    int GetOutputDriverCount() const;
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    FMOD::System* GetFMODSystem() const { return m_FMODSystem; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    FMOD::ChannelGroup* GetMasterGroup() const { return m_ChannelGroup_FMODMaster; }

    // The most recently enabled listener's node (its owner is the listener's entry), or null.
    AudioListNode* GetLastListener() { return m_Listeners.Last(); }
    void AddListener(AudioListNode& node);
    void RemoveListener(AudioListNode& node);
    void SetListener3DAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& forward,
                                 const Vector3f& up, const Matrix4x4f* listenerMatrix);
    // A source asks to start this frame / is playing / stopped.
    void AddPendingSource(AudioListNode& node);
    void AddSource(AudioListNode& node) { m_Sources.PushBack(node); }
    void RemoveSource(AudioListNode& node);
    void AddReverbZone(AudioListNode& node);
    void RemoveReverbZone(AudioListNode& node);
    // Mixers (the node's owner is the AudioMixer) are updated every frame and let go of their
    // runtimes when the kit closes.
    void AddMixer(AudioListNode& node) { m_Mixers.PushBack(node); }
    // Re-routes the sources and mixers whose output lies in the mixer (all of them for null).
    void RerouteTargets(AudioMixer* mixer);
    // A mixer going away: mixers and sources that played into it play to the device output again.
    void ForgetMixer(AudioMixer* mixer);
    // Whether the mixer is one of the manager's (a mixer that went is not).
    bool HasMixer(const AudioMixer* mixer) const;
    // Moves the kit's reverb unit under the master group's unit chain.
    void RerouteReverb();
    // The audio playable outputs whose channel groups the kit's close releases.
    void AddPlayableOutput(AudioPlayableOutput* output);
    void RemovePlayableOutput(AudioPlayableOutput* output);
    size_t GetPlayingSourceCount() const { return m_Sources.Size(); }
    size_t GetPendingSourceCount() const { return m_PendingSources.Size(); }

    // Where a requested start lands on the DSP clock at the current software rate.
    uint64_t ScheduledStartSample(double requestedStart) const;

    const core::string& GetLastErrorString() const { return m_LastErrorString; }
    int GetLastFMODErrorResult() const { return m_LastFMODErrorResult; }
    const AudioConfiguration& GetActiveConfig() const { return m_ActiveConfig; }
    int GetDefaultDSPBufferSize() const { return m_DefaultDSPBufferSize; }
    uint64_t GetPausedDSPTime() const { return m_PausedDSPTime; }
    bool IsNoSoundFallback() const { return m_NoSoundFallback; }
    void SetRequestedDeviceGUID(const uint8_t* guid);
    const uint8_t* GetRequestedDeviceGUID() const { return m_RequestedDeviceGUID; }

    // Stored settings.
    float m_Volume;
    float m_RolloffScale;
    float m_DopplerFactor;
    int32_t m_DefaultSpeakerMode;
    int32_t m_SampleRate;
    int32_t m_DSPBufferSize;
    int32_t m_RequestedDSPBufferSize;
    int32_t m_VirtualVoiceCount;
    int32_t m_RealVoiceCount;
    core::string m_SpatializerPlugin;
    core::string m_AmbisonicDecoderPlugin;
    bool m_DisableAudio;
    bool m_VirtualizeEffects;

    // Test access: the paused DSP time accumulated so far.
    void SetPausedDSPTimeForTests(uint64_t value) { m_PausedDSPTime = value; }

private:
    // Redoes the routing of the sources whose output lies in the mixer (all of them for null).
    void RerouteSources(const AudioMixer* mixer);
    bool CheckStartupResult(int result, const char* message, const char* file, int line);
    void ApplyPause();
    void CreateMasterDSP();
    void ReleaseChannelGroups();
    // The main-thread half of the kit's notifications: device changes, resets asked for.
    void ApplyRecordedSystemEvents();
    void ReplayDeferredDeviceChange();
    // False (with the start-up error) when the kit refuses the recorder's output.
    bool RegisterRecorderOutput();

    FMOD::System* m_FMODSystem;
    FMOD::ChannelGroup* m_ChannelGroup_FMODMaster;
    FMOD::DSP* m_MasterDSP;
    FMOD::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume;
    FMOD::ChannelGroup* m_ChannelGroup_FX_UseVolume;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_UseVolume;
    SoundManager* m_SoundManager;
    AudioConfiguration m_ActiveConfig;
    int m_AppliedRequestedDSPBufferSize;
    int m_DefaultDSPBufferSize;
    float m_ListenerVolume;
    bool m_IsPaused;
    bool m_IsApplicationPaused;
    uint64_t m_PauseStartDSPClock;
    uint64_t m_PausedDSPTime;
    bool m_NoSoundFallback;
    int m_LastOutputType;
    uint8_t m_CurrentDeviceGUID[16];
    uint8_t m_RequestedDeviceGUID[16];
    std::atomic<bool> m_DeviceListChanged{false}; // recorded by the kit's notification
    bool m_ConfigurationChanged = false;
    bool m_DeviceWasChanged = false;
    bool m_ResetRequested = false;
    int m_ConfigurationCallbackDepth = 0;
    bool m_IsRecording = false;
    bool m_DeviceChangeDeferred = false;
    uint8_t m_DeferredDeviceGUID[16]{};
    int m_RecorderOutputType = -1;
    AudioScriptBuffer* m_ScriptBufferCache = nullptr;
    dynamic_array<AudioEffectInternal*> m_EffectDefinitions{kMemAudio};
    int m_OutputBeforeRecording = 0;
    core::string m_LastErrorString;
    int m_LastFMODErrorResult;
    AudioObjectList m_Sources;
    AudioObjectList m_PendingSources;
    AudioObjectList m_Listeners;
    AudioObjectList m_ReverbZones;
    AudioObjectList m_Mixers;
    dynamic_array<AudioPlayableOutput*> m_PlayableOutputs{kMemAudio};
    Matrix4x4f m_ListenerMatrix;
    Matrix4x4f m_ListenerMatrixPrevious;
};

AudioManager* GetAudioManagerPtr();
AudioManager& GetAudioManager();
