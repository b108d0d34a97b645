#pragma once
// Plays a sample provider through a kit voice of its own: a unit whose read callback drains the
// provider on the mixer thread, started paused and then released. Main thread only.
//
//   AudioSampleProviderChannel* channel = AudioSampleProviderChannel::Create(providerId);
//   ...
//   AudioSampleProviderChannel::Destroy(channel);
#include <cstdint>
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Platform/AudioKit/fmod.h"

class AudioSampleProvider;

class AudioSampleProviderChannel
{
public:
    // Null when the provider is unknown or the kit refuses the unit or the voice.
    static AudioSampleProviderChannel* Create(uint32_t providerId);
    // Stops the channel and frees it.
    static void Destroy(AudioSampleProviderChannel* channel);
    // Ends the voices of every channel (the kit is closing); the channels stay until destroyed.
    static void StopAll();
    // Drops the provider reference; Destroy is the way to end a channel.
    ~AudioSampleProviderChannel();

    void Stop();
    bool IsPlaying() const { return m_Dsp != nullptr; }
    AudioSampleProvider* GetProvider() const { return m_SampleProvider; }
    FMOD::DSP* GetDSP() const { return m_Dsp; }

private:
    AudioSampleProviderChannel() = default;
    bool Start();
    static FMOD_RESULT ReadCallback(FMOD_DSP_STATE* state, float* inbuffer, float* outbuffer, unsigned int length,
                                    int inchannels, int outchannels);

    FMOD::DSP* m_Dsp = nullptr;
    SoundChannel m_SoundChannel;
    AudioSampleProvider* m_SampleProvider = nullptr;
};
