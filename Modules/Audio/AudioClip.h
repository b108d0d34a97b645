#pragma once
// An audio clip: the stored description of a sound (format, length, load settings) and where its
// encoded data lives. There is no sound system yet: a clip is never decoded and plays nothing;
// its length is what sources time their playback by.
#include <cstdint>
#include "Modules/Audio/SampleClip.h"
#include "Runtime/Streaming/StreamedResource.h"

class AudioClip : public SampleClip
{
    DECLARE_OBJECT_CLASS(AudioClip, SampleClip)

    AudioClip(MemLabelId label, ObjectCreationMode mode);
    ~AudioClip() override;

    // Seconds.
    float GetLength() const { return m_Length; }
    void SetLength(float seconds) { m_Length = seconds; }

private:
    int32_t m_LoadType;
    int32_t m_Channels;
    int32_t m_Frequency;
    int32_t m_BitsPerSample;
    float m_Length;
    bool m_IsTrackerFormat;
    bool m_Ambisonic;
    int32_t m_SubsoundIndex;
    bool m_PreloadAudioData;
    bool m_LoadInBackground;
    bool m_Legacy3D;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat;
};
