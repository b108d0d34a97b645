#pragma once
// The audio module's interface to the core, the player and other modules, which never include
// audio code. Reached through GetIAudio (ModuleInterfaces.h), null while no audio module is
// registered. Every operation answers neutrally while the audio manager is missing.
#include <cstdint>

class Object;
class AudioCustomFilter;
class ScriptBehaviour;
class AudioSampleProvider;
namespace FMOD
{
class DSP;
}

class IAudio
{
public:
    virtual ~IAudio() {}
    // World pause of all sources / the application's pause.
    virtual void SetPause(bool paused) = 0;
    virtual void SetApplicationPause(bool paused) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    // The output's turn alone: mixes what the clock has made due, while the player loop stands
    // still (a full-screen movie plays over the paused engine and is heard through the mixer).
    virtual void UpdateOutput() = 0;
    virtual uint64_t GetDSPClock() = 0;
    virtual int GetOutputSampleRate() = 0;
    virtual int GetDSPBufferSize() = 0;
    virtual void PrepareVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void VideoTextureStepA() = 0;
    virtual void VideoTextureStepB() = 0;
    virtual void VideoTextureStepC() = 0;
    virtual Object* CreateAudioClipForDownload(Object* owner, const char* url, bool stream, bool compressed,
                                               int audioType) = 0;
    virtual bool IsSupportedAudioFile(const char* name) = 0;
    virtual FMOD::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateCustomFilter(ScriptBehaviour* behaviour) = 0;
    virtual void DestroyCustomFilter(AudioCustomFilter* filter) = 0;
    virtual FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) = 0;
    virtual void SetDSPBypass(FMOD::DSP* dsp, bool bypass) = 0;
    // Three operations without a body: a single scene load is about to destroy the loaded
    // scenes; the application quits; the player's frame ends.
    virtual void BeforeScenesUnload() = 0;
    virtual void ShutdownOutput() = 0;
    virtual void EndOfFrame() = 0;
    virtual void ReapplyAudioSettings(int awakeMode) = 0;
    virtual bool SetOutputDevice(const uint8_t* guid) = 0;
    virtual bool SetRequestedOutputDevice(const uint8_t* guid) = 0;
    virtual AudioSampleProvider* AcquireSampleProvider(uint32_t id, bool addReference) = 0;
    virtual bool SampleProviderExists(uint32_t id) = 0;
    virtual void SetSampleProviderActive(AudioSampleProvider* provider, bool active) = 0;
    virtual uint32_t ConsumeSampleFrames(AudioSampleProvider* provider, float* buffer, uint32_t frames) = 0;
    virtual uint16_t GetSampleProviderChannelCount(AudioSampleProvider* provider) = 0;
    virtual uint32_t GetSampleProviderSampleRate(AudioSampleProvider* provider) = 0;
    virtual bool IsAudioAvailable() = 0;
    virtual int GetOutputDriverCount() = 0;
    virtual bool IsAudioDisabled() = 0;
};
