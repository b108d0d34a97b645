#include "Modules/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferFunctions.h"

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_LoadType(0), m_Channels(0), m_Frequency(0), m_BitsPerSample(0), m_Length(0.0f),
      m_IsTrackerFormat(false), m_Ambisonic(false), m_SubsoundIndex(0), m_PreloadAudioData(true),
      m_LoadInBackground(false), m_Legacy3D(true), m_CompressionFormat(0)
{
}

AudioClip::~AudioClip() = default;

template <class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_LoadType, "m_LoadType");
        transfer.Transfer(m_Channels, "m_Channels");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
        transfer.Transfer(m_Ambisonic, "m_Ambisonic");
        transfer.Align();
        transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
        transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
        transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
        transfer.Transfer(m_Legacy3D, "m_Legacy3D");
        transfer.Align();
        transfer.Transfer(m_Resource, "m_Resource");
        transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_CLASS(AudioClip, 83, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)
