#pragma once
// An audio clip: the stored description of a sound (format, length, load settings) and where its
// encoded data lives (usually a sample bank inside a resource file). The clip decides the kit's
// creation mode from its settings, has the sound manager open (or share) the sound, and makes
// the channels its sources play.
#include <cstdint>
#include "Modules/Audio/SampleClip.h"

class AudioClip : public SampleClip
{
    DECLARE_OBJECT_CLASS(AudioClip, SampleClip)

    AudioClip(MemLabelId label, ObjectCreationMode mode);
    ~AudioClip() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CleanupBeforeDestroy() override;

    // Seconds.
    float GetLength() const { return m_Length; }
    void SetLength(float seconds) { m_Length = seconds; }
    int GetFrequency() const { return m_Frequency; }
    int GetChannelCount() const { return m_Channels; }
    int GetLoadType() const { return m_LoadType; }
    bool GetLegacy3D() const { return m_Legacy3D; }

    // The kit's creation mode from the clip's settings.
    FMOD_MODE CalculateMode() const;
    // Whether the sound manager opens the resource as a stream (one instance per channel).
    bool IsStream(FMOD_MODE mode) const;
    bool LoadAudioData();
    bool UnloadAudioData();
    // A channel of the clip's sound (created first when there is none); empty without audio.
    SoundChannel CreateChannel(bool paused);
    void ReloadSound();
    // Around a restart of the kit: every clip lets go of its sound while the sound manager
    // still exists, and loads it again afterwards.
    static void UnloadAllForKitClose();
    static void ReloadAllAfterKitStart();

    // The kit's sound type of a URL's extension (0: unknown).
    static int GetTypeFromURL(const char* url);

    // Settings a writer or test gives a clip made in code.
    void SetSettings(int loadType, int channels, int frequency, float length, bool preload, bool background);
    void SetResource(const StreamedResource& resource, int subsoundIndex);
    void SetCompressionFormat(int format) { m_CompressionFormat = format; }
    void SetTrackerFormat(bool tracker) { m_IsTrackerFormat = tracker; }
    void SetBitsPerSample(int bits) { m_BitsPerSample = bits; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    int GetCompressionFormat() const { return m_CompressionFormat; }
    bool GetAmbisonic() const { return m_Ambisonic; }
    void SetAmbisonic(bool ambisonic) { m_Ambisonic = ambisonic; }
    const StreamedResource& GetResource() const { return m_Resource; }
    int GetSubsoundIndex() const { return m_SubsoundIndex; }

private:
    void CreateSound();

    int32_t m_LoadType;
    int32_t m_Channels;
    int32_t m_Frequency;
    int32_t m_BitsPerSample;
    float m_Length;
    bool m_IsTrackerFormat;
    bool m_Ambisonic;
    bool m_PreloadAudioData;
    bool m_LoadInBackground;
    bool m_Legacy3D;
    int32_t m_CompressionFormat;
    bool m_ReloadAfterKitStart = false;
    // Whether the clip's sound was opened since it was last released on purpose, and whether the
    // kit refused it (at once, or while it loaded): a refused sound is not opened again for each
    // play, only when the clip is loaded or reloaded or its resource changes.
    enum class SoundOpening : uint8_t
    {
        kNone,
        kOpened,
        kRefused
    };
    SoundOpening m_SoundOpening = SoundOpening::kNone;
};
