/*
 * Implements the audio interface with empty bodies and fixed results, so a test can derive from it
 * and override just the calls it cares about. It holds no state: a setter has no effect on what a
 * later getter returns. The results agree with each other in describing a system without audio,
 * with null objects, zero counts and failed requests.
 */
#pragma once
// An audio module interface for tests that answers every operation neutrally: tests override
// the operations they watch.
#include "Runtime/BaseClasses/IAudio.h"

class NeutralAudio : public IAudio
{
public:
    void SetPause(bool) override {}
    void SetApplicationPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void UpdateOutput() override {}
    // The clock stands still, so code that waits for it to advance needs an override.
    uint64_t GetDSPClock() override { return 0; }
    int GetOutputSampleRate() override { return 0; }
    int GetDSPBufferSize() override { return 0; }
    void PrepareVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void VideoTextureStepA() override {}
    void VideoTextureStepB() override {}
    void VideoTextureStepC() override {}
    Object* CreateAudioClipForDownload(Object*, const char*, bool, bool, int) override { return nullptr; }
    bool IsSupportedAudioFile(const char*) override { return false; }
    FMOD::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter*) override { return nullptr; }
    AudioCustomFilter* CreateCustomFilter(ScriptBehaviour*) override { return nullptr; }
    void DestroyCustomFilter(AudioCustomFilter*) override {}
    FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter*) override { return nullptr; }
    void SetDSPBypass(FMOD::DSP*, bool) override {}
    void BeforeScenesUnload() override {}
    void ShutdownOutput() override {}
    void EndOfFrame() override {}
    void ReapplyAudioSettings(int) override {}
    bool SetOutputDevice(const uint8_t*) override { return false; }
    bool SetRequestedOutputDevice(const uint8_t*) override { return false; }
    // Null here matches SampleProviderExists, which denies every id.
    AudioSampleProvider* AcquireSampleProvider(uint32_t, bool) override { return nullptr; }
    bool SampleProviderExists(uint32_t) override { return false; }
    void SetSampleProviderActive(AudioSampleProvider*, bool) override {}
    // Zero frames consumed; the caller's buffer is left untouched.
    uint32_t ConsumeSampleFrames(AudioSampleProvider*, float*, uint32_t) override { return 0; }
    uint16_t GetSampleProviderChannelCount(AudioSampleProvider*) override { return 0; }
    uint32_t GetSampleProviderSampleRate(AudioSampleProvider*) override { return 0; }
    bool IsAudioAvailable() override { return false; }
    int GetOutputDriverCount() override { return 0; }
    // The one query answered with true, in step with IsAudioAvailable returning false.
    bool IsAudioDisabled() override { return true; }
};
