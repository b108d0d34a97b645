#pragma once
// The audio outputs of a playing clip: one entry per audio track, connecting the decoded track to
// an audio sample provider, and through a sample-provider channel to the mixer. Set up on the
// engine's thread; IsTrackEnabled and DiscardQueuedAudio are also read from the audio thread.
#include <cstdint>
#include <vector>

class AudioSampleProvider;
class AudioSampleProviderChannel;

struct MediaTrackAudioOutput
{
    int32_t audioSource = 0;         // instance ID of an AudioSource, 0 for none
    bool outputToAudioSource = false;
    AudioSampleProviderChannel* channel = nullptr;
    AudioSampleProvider* provider = nullptr; // a counted reference
    bool enabled = false;
    bool configured = false;
    bool apiOnly = false;            // samples only through the provider, no channel
};

class MediaComponent
{
public:
    MediaComponent() = default;
    ~MediaComponent();
    MediaComponent(const MediaComponent&) = delete;
    MediaComponent& operator=(const MediaComponent&) = delete;

    // The owner fills the table: one entry per audio track.
    void SetTrackCount(uint32_t count);
    uint32_t GetTrackCount() const { return static_cast<uint32_t>(m_Tracks.size()); }
    MediaTrackAudioOutput* GetTrack(uint32_t track) { return track < m_Tracks.size() ? &m_Tracks[track] : nullptr; }
    // The owner's answer to whether providers pad with silence when they run dry.
    void SetSilencePadding(bool padding) { m_SilencePadding = padding; }

    bool IsTrackEnabled(uint32_t track) const;
    bool HasAudioOutputTarget(uint32_t track) const;
    // Makes the track's provider (and channel) for the format; true without change for 0 channels
    // or a 0 rate; false for a disabled track or one beyond the table.
    bool PrepareTrackAudio(uint32_t track, uint16_t channels, uint32_t sampleRate);
    // The configured track's provider (not a new reference), else null.
    AudioSampleProvider* GetAudioSampleProvider(uint32_t track) const;
    uint32_t GetAudioSampleProviderId(uint32_t track) const;
    // Every track's provider drops what it holds queued.
    void DiscardQueuedAudio();

private:
    void ReleaseTrack(MediaTrackAudioOutput& entry);

    std::vector<MediaTrackAudioOutput> m_Tracks;
    bool m_SilencePadding = false;
};
