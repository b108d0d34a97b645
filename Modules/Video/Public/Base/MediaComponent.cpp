/*
 * Connects each audio track of a clip to a sample provider and, unless the track is provider-only,
 * to a channel. PrepareTrackAudio builds the pair for a format and ReleaseTrack takes it apart;
 * the destructor, shrinking and repeated preparation all go through the latter. The provider
 * getters answer only for tracks whose preparation succeeded.
 */
#include "Modules/Video/Public/Base/MediaComponent.h"

#include "Modules/Audio/AudioSource.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Logging/LogAssert.h"

MediaComponent::~MediaComponent()
{
    for (MediaTrackAudioOutput& entry : m_Tracks)
        ReleaseTrack(entry);
}

// Can be called repeatedly, as pointers are nulled after release. Routing choices such as enabled,
// apiOnly and the source ID survive, so the track can be prepared again.
void MediaComponent::ReleaseTrack(MediaTrackAudioOutput& entry)
{
    if (entry.channel != nullptr)
        AudioSampleProviderChannel::Destroy(entry.channel);
    entry.channel = nullptr;
    if (entry.provider != nullptr)
        entry.provider->Release();
    entry.provider = nullptr;
    entry.configured = false;
}

void MediaComponent::SetTrackCount(uint32_t count)
{
    // Entries have no destructor that releases their provider or channel, so dropped ones are
    // released by hand. Growing adds disabled default entries and may move the table, which
    // invalidates pointers from GetTrack.
    while (m_Tracks.size() > count)
    {
        ReleaseTrack(m_Tracks.back());
        m_Tracks.pop_back();
    }
    m_Tracks.resize(count);
}

bool MediaComponent::IsTrackEnabled(uint32_t track) const
{
    return track < m_Tracks.size() && m_Tracks[track].enabled;
}

// Looks the source up by ID at each use, so a destroyed object or one of another type gives null
// instead of a stale pointer.
static AudioSource* LiveAudioSource(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr ? dynamic_cast<AudioSource*>(object) : nullptr;
}

bool MediaComponent::HasAudioOutputTarget(uint32_t track) const
{
    if (track >= m_Tracks.size())
        return false;
    const MediaTrackAudioOutput& entry = m_Tracks[track];
    return entry.apiOnly || LiveAudioSource(entry.audioSource) != nullptr;
}

bool MediaComponent::PrepareTrackAudio(uint32_t track, uint16_t channels, uint32_t sampleRate)
{
    if (channels == 0 || sampleRate == 0)
        return true;
    if (!IsTrackEnabled(track))
        return false;
    MediaTrackAudioOutput& entry = m_Tracks[track];
    // A format change starts from scratch: the old channel and provider go before new ones are
    // made.
    ReleaseTrack(entry);
    const uint32_t id = AudioSampleProvider::Create(channels, sampleRate);
    if (!AudioSampleProvider::Acquire(id, entry.provider))
        return false;
    entry.provider->SetSilencePadding(m_SilencePadding);
    if (entry.outputToAudioSource)
    {
        AudioSource* source = LiveAudioSource(entry.audioSource);
        if (source != nullptr && source->IsPersistent())
            TEVRA_LOG_WARNING("Invalid AudioSource for VideoPlayback. Use an instance of an AudioSource in the scene.");
        else if (source != nullptr)
            entry.channel = AudioSampleProviderChannel::Create(id);
        // A missing or persistent source leaves no channel, so the result is false. The entry
        // still holds its provider, but GetAudioSampleProvider hides it.
        entry.configured = entry.channel != nullptr;
    }
    else
    {
        if (!entry.apiOnly)
            entry.channel = AudioSampleProviderChannel::Create(id);
        // A provider-only track succeeds without a channel.
        entry.configured = entry.apiOnly || entry.channel != nullptr;
    }
    // The registry's first reference goes only now: the channel finds the provider by its ID, and
    // the entry's own reference (and the channel's) keep it.
    AudioSampleProvider::Release(id);
    return entry.configured;
}

AudioSampleProvider* MediaComponent::GetAudioSampleProvider(uint32_t track) const
{
    if (track >= m_Tracks.size() || !m_Tracks[track].configured)
        return nullptr;
    return m_Tracks[track].provider;
}

uint32_t MediaComponent::GetAudioSampleProviderId(uint32_t track) const
{
    AudioSampleProvider* provider = GetAudioSampleProvider(track);
    return provider != nullptr ? provider->GetProviderId() : 0;
}

void MediaComponent::DiscardQueuedAudio()
{
    // Tests the provider and not the configured flag, so a provider left by an unsuccessful
    // preparation is emptied too.
    for (MediaTrackAudioOutput& entry : m_Tracks)
        if (entry.provider != nullptr)
            entry.provider->ClearSampleFrames();
}
