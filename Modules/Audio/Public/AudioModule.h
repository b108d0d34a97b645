#pragma once
// The audio module's implementation of IAudio: no state of its own, every operation forwards to
// the audio manager (neutral answers without one). Created at the module registry's start-up
// phase together with its three player-loop entries, destroyed at its cleanup phase.
#include "Runtime/BaseClasses/IAudio.h"

class AudioModule : public IAudio
{
public:
    void SetPause(bool paused) override;
    void SetApplicationPause(bool paused) override;
    void FixedUpdate() override;
    void Update() override;
    void UpdateOutput() override;
    uint64_t GetDSPClock() override;
    int GetOutputSampleRate() override;
    int GetDSPBufferSize() override;
    void PrepareVideoTextures() override;
    void UpdateVideoTextures() override;
    void VideoTextureStepA() override;
    void VideoTextureStepB() override;
    void VideoTextureStepC() override;
    Object* CreateAudioClipForDownload(Object* owner, const char* url, bool stream, bool compressed,
                                       int audioType) override;
    bool IsSupportedAudioFile(const char* name) override;
    FMOD::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* filter) override;
    AudioCustomFilter* CreateCustomFilter(ScriptBehaviour* behaviour) override;
    void DestroyCustomFilter(AudioCustomFilter* filter) override;
    FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) override;
    void SetDSPBypass(FMOD::DSP* dsp, bool bypass) override;
    void BeforeScenesUnload() override {}
    void ShutdownOutput() override {}
    void EndOfFrame() override {}
    void ReapplyAudioSettings(int awakeMode) override;
    bool SetOutputDevice(const uint8_t* guid) override;
    bool SetRequestedOutputDevice(const uint8_t* guid) override;
    AudioSampleProvider* AcquireSampleProvider(uint32_t id, bool addReference) override;
    bool SampleProviderExists(uint32_t id) override;
    void SetSampleProviderActive(AudioSampleProvider* provider, bool active) override;
    uint32_t ConsumeSampleFrames(AudioSampleProvider* provider, float* buffer, uint32_t frames) override;
    uint16_t GetSampleProviderChannelCount(AudioSampleProvider* provider) override;
    uint32_t GetSampleProviderSampleRate(AudioSampleProvider* provider) override;
    bool IsAudioAvailable() override;
    int GetOutputDriverCount() override;
    bool IsAudioDisabled() override;
};

// Registers the module with the module registry (once) and its script calls.
void RegisterModule_Audio();
// The registry's start-up and cleanup phases: create (once) and destroy the module.
void CreateAudioModule();
void DestroyAudioModule();
bool IsAudioModuleCreated();
