/*
 * Builds a paused FMOD voice around a custom DSP, hands it to a SoundChannel, and feeds it from a
 * sample provider whenever FMOD calls the read callback. Create lists the channel and then starts
 * it; Destroy stops it, unlists it and frees it, which drops the provider reference. StopAll walks
 * the same list but leaves its entries, so each channel still needs its Destroy. The list has no
 * lock, so the calls that touch it must stay on one thread.
 */
#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include <cstring>
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/sound/FMODErrorReport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"

namespace
{
constexpr const char* kSampleProviderChannelFile = "./Modules/Audio/Public/AudioSampleProviderChannel.cpp";
// The mode of a provider's voice: software, 3D, looping (it never runs out).
constexpr FMOD_MODE kSampleProviderChannelMode = 82;

dynamic_array<AudioSampleProviderChannel*>& SampleProviderChannels()
{
    static dynamic_array<AudioSampleProviderChannel*> s_Channels(kMemAudio);
    return s_Channels;
}
} // namespace

AudioSampleProviderChannel* AudioSampleProviderChannel::Create(uint32_t providerId)
{
    AudioSampleProviderChannel* channel = TEVRA_NEW(AudioSampleProviderChannel, kMemAudio)();
    // An unknown ID leaves the provider null, which Start turns into a failure, so the result
    // needs no check here.
    AudioSampleProvider::Acquire(providerId, channel->m_SampleProvider);
    SampleProviderChannels().push_back(channel);
    if (!channel->Start())
    {
        // Destroy also undoes a partial start, since it copes with a null provider, unit or voice.
        Destroy(channel);
        return nullptr;
    }
    return channel;
}

void AudioSampleProviderChannel::Destroy(AudioSampleProviderChannel* channel)
{
    if (channel == nullptr)
        return;
    // The unit goes first because its user data points at this channel, and the callback reaches
    // the provider through it; freeing the channel earlier would leave that pointer dangling.
    channel->Stop();
    dynamic_array<AudioSampleProviderChannel*>& channels = SampleProviderChannels();
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i] == channel)
        {
            channels.erase(channels.begin() + i);
            break;
        }
    TEVRA_DELETE(channel, kMemAudio);
}

AudioSampleProviderChannel::~AudioSampleProviderChannel()
{
    if (m_SampleProvider != nullptr)
        m_SampleProvider->Release();
}

void AudioSampleProviderChannel::StopAll()
{
    for (AudioSampleProviderChannel* channel : SampleProviderChannels())
        channel->Stop();
}

bool AudioSampleProviderChannel::Start()
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (m_SampleProvider == nullptr || system == nullptr)
        return false;
    // The kit always asks for whole blocks.
    m_SampleProvider->SetSilencePadding(true);

    FMOD_DSP_DESCRIPTION dspDesc;
    std::memset(&dspDesc, 0, sizeof(dspDesc));
    std::strncpy(dspDesc.name, "AudioSampleProviderChannel", sizeof(dspDesc.name) - 1);
    dspDesc.channels = m_SampleProvider->GetChannelCount();
    dspDesc.read = &ReadCallback;
    dspDesc.userdata = this;
    FMOD::DSP* customDsp = nullptr;
    FMOD_ASSERT_AT(system->createDSP(&dspDesc, &customDsp), 64, kSampleProviderChannelFile);
    if (customDsp == nullptr)
        return false;
    customDsp->setUserData(this);
    m_Dsp = customDsp;

    FMOD::Channel* customChannel = nullptr;
    ReportFMODResult(system->playDSP(customDsp, true, &customChannel), kSampleProviderChannelFile, 72,
                     "system->playDSP(FMOD_CHANNEL_FREE, customDsp, true, &customChannel)");
    if (customChannel == nullptr)
    {
        // Without a voice nothing else will end the unit, so it is released here; the null m_Dsp
        // keeps Stop from releasing it again.
        m_Dsp->release();
        m_Dsp = nullptr;
        return false;
    }
    const FMOD_MODE mode = kSampleProviderChannelMode;
    FMOD_ASSERT_AT(customChannel->setMode(mode), 80, kSampleProviderChannelFile);
    ReportFMODResult(customChannel->setFrequency(float(m_SampleProvider->GetSampleRate())), kSampleProviderChannelFile,
                     81, "customChannel->setFrequency(m_SampleProvider->GetSampleRate())");

    // The voice was started paused so that its mode and frequency are in place before it is heard;
    // clearing m_Paused and updating the pause state lets it run.
    m_SoundChannel = SoundChannel::Create(SoundHandle(), true);
    m_SoundChannel->SetFMODChannel(customChannel);
    m_SoundChannel->m_Paused = false;
    m_SoundChannel->UpdatePauseState();
    return true;
}

void AudioSampleProviderChannel::Stop()
{
    if (!m_SoundChannel.IsNull())
    {
        m_SoundChannel->Stop();
        m_SoundChannel.Release();
    }
    m_SoundChannel.Release();
    // Clearing the pointer lets Stop run twice, as when Destroy follows StopAll, and turns
    // IsPlaying false.
    if (m_Dsp != nullptr)
    {
        FMOD_ASSERT_AT(m_Dsp->release(), 104, kSampleProviderChannelFile);
        m_Dsp = nullptr;
    }
}

FMOD_RESULT AudioSampleProviderChannel::ReadCallback(FMOD_DSP_STATE* state, float*, float* outbuffer,
                                                     unsigned int length, int, int outchannels)
{
    FMOD::DSP* dsp = state->instance;
    AudioSampleProviderChannel* channel = nullptr;
    FMOD_ASSERT_AT(dsp->getUserData((void**)&channel), 112, kSampleProviderChannelFile);
    if (channel == nullptr || channel->m_SampleProvider == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    // The size is in samples: 1024 frames on 2 channels ask for 2048 floats. The answered count is
    // ignored because Start turned on silence padding, which zeroes what the provider cannot
    // supply.
    channel->m_SampleProvider->ConsumeSampleFrames(outbuffer, size_t(length) * size_t(outchannels));
    return FMOD_OK;
}
