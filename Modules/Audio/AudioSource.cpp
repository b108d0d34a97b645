#include "Modules/Audio/AudioSource.h"
#include <algorithm>
#include <cmath>
#include "Modules/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
constexpr int16_t kStoredVersion = 4;

void SetKeys(AnimationCurve& curve, std::initializer_list<std::pair<float, float>> keys)
{
    curve = AnimationCurve();
    for (const auto& [time, value] : keys)
        curve.AddKey(Keyframe(time, value));
}

// A curve left without keys gets its default ones; a single key's value is kept in range.
void RepairCurve(AnimationCurve& curve, std::initializer_list<std::pair<float, float>> defaults, float maxValue)
{
    if (curve.GetKeyCount() == 0)
        SetKeys(curve, defaults);
    else if (curve.GetKeyCount() == 1)
        curve.GetKey(0).value = std::clamp(curve.GetKey(0).value, 0.0f, maxValue);
}
} // namespace

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_PlayOnAwake(true), m_Volume(1.0f), m_Pitch(1.0f), m_Loop(false), m_Mute(false),
      m_Spatialize(false), m_SpatializePostEffects(false), m_Priority(128), m_DopplerLevel(1.0f), m_MinDistance(1.0f),
      m_MaxDistance(500.0f), m_Pan2D(0.0f), m_RolloffMode(0), m_BypassEffects(false), m_BypassListenerEffects(false),
      m_BypassReverbZones(false), m_Playing(false), m_StartTime(0.0)
{
    SetKeys(m_PanLevelCustomCurve, {{0.0f, 1.0f}});
    SetKeys(m_SpreadCustomCurve, {{0.0f, 0.0f}});
    SetKeys(m_ReverbZoneMixCustomCurve, {{0.0f, 1.0f}});
}

AudioSource::~AudioSource() = default;

void AudioSource::Reset()
{
    Super::Reset();
    m_AudioClip = PPtr<AudioClip>();
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = false;
    m_Mute = false;
    m_Spatialize = false;
    m_SpatializePostEffects = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_RolloffMode = 0;
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
    SetKeys(m_RolloffCustomCurve, {{0.0f, 1.0f}, {1.0f, 0.0f}});
    SetKeys(m_PanLevelCustomCurve, {{0.0f, 0.0f}});
    SetKeys(m_SpreadCustomCurve, {{0.0f, 0.0f}});
    SetKeys(m_ReverbZoneMixCustomCurve, {{0.0f, 1.0f}});
}

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = std::isnan(m_Volume) ? 1.0f : std::clamp(m_Volume, 0.0f, 1.0f);
    m_Pitch = std::isnan(m_Pitch) ? 1.0f : std::clamp(m_Pitch, -3.0f, 3.0f);
    m_Priority = std::clamp(m_Priority, 0, 256);
    m_DopplerLevel = std::isnan(m_DopplerLevel) ? 1.0f : std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::isnan(m_MinDistance) ? 1.0f : std::max(m_MinDistance, 0.0f);
    if (!(m_MaxDistance >= m_MinDistance + 0.000001f))
        m_MaxDistance = m_MinDistance + 0.000001f;
    RepairCurve(m_RolloffCustomCurve, {{0.0f, 1.0f}, {1.0f, 0.0f}}, 1.0f);
    RepairCurve(m_PanLevelCustomCurve, {{0.0f, 0.0f}}, 1.0f);
    RepairCurve(m_SpreadCustomCurve, {{0.0f, 0.0f}}, 1.0f);
    RepairCurve(m_ReverbZoneMixCustomCurve, {{0.0f, 1.0f}}, 1.1f);
}

void AudioSource::AddToManager()
{
    if (m_PlayOnAwake && IsWorldPlayingThisFrame())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
}

double AudioSource::Now() const
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
}

void AudioSource::Play(double time)
{
    if (!GetEnabled() || GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(), "Can not play a disabled audio source");
        return;
    }
    // Without a sound system a source has nothing to play but its clip.
    if (GetClip() == nullptr)
    {
        m_Playing = false;
        return;
    }
    m_Playing = true;
    m_StartTime = Now() + (time < 0.0 ? -time : 0.0);
}

void AudioSource::Stop(bool)
{
    m_Playing = false;
}

bool AudioSource::IsPlaying() const
{
    if (!m_Playing)
        return false;
    const AudioClip* clip = GetClip();
    if (clip == nullptr)
        return false;
    if (m_Loop || m_Pitch == 0.0f)
        return true;
    const double duration = static_cast<double>(clip->GetLength()) / std::fabs(static_cast<double>(m_Pitch));
    return Now() - m_StartTime < duration;
}

void AudioSource::SetVolume(float volume)
{
    if (std::isnan(volume))
        return;
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(), "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
        return;
    }
    if (std::isnan(pitch))
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(), "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        return;
    }
    m_Pitch = pitch;
}

AudioClip* AudioSource::GetClip() const
{
    return m_AudioClip;
}

void AudioSource::SetClip(PPtr<AudioClip> clip)
{
    if (clip.GetInstanceID() == m_AudioClip.GetInstanceID())
        return;
    Stop(false);
    m_AudioClip = clip;
}

template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, kStoredVersion);
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_Pitch, "m_Pitch");
        transfer.Transfer(m_Loop, "Loop");
        transfer.Transfer(m_Mute, "Mute");
        transfer.Transfer(m_Spatialize, "Spatialize");
        transfer.Transfer(m_SpatializePostEffects, "SpatializePostEffects");
        transfer.Align();
        transfer.Transfer(m_Priority, "Priority");
        transfer.Transfer(m_DopplerLevel, "DopplerLevel");
        transfer.Transfer(m_MinDistance, "MinDistance");
        transfer.Transfer(m_MaxDistance, "MaxDistance");
        transfer.Transfer(m_Pan2D, "Pan2D");
        transfer.Transfer(m_RolloffMode, "rolloffMode");
        transfer.Transfer(m_BypassEffects, "BypassEffects");
        transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
        transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
        transfer.Align();
        transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
        transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
        transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
        transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    }
}

IMPLEMENT_OBJECT_CLASS(AudioSource, kClassIDAudioSource, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)
