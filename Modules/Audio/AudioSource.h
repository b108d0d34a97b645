#pragma once
// An audio source: plays its clip at its game object's position with its volume, pitch, loop and
// 3D settings. There is no mixer yet, so nothing is heard: a source keeps its stored settings and
// its play state, which lasts from Play until Stop, or until the clip's length (divided by the
// pitch) has passed on the real-time clock for a clip that does not loop.
//
//   source->SetClip(PPtr<AudioClip>(clip));
//   source->Play(0.0);
//   bool playing = source->IsPlaying();
//
// Main thread only.
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Modules/Audio/AudioBehaviour.h"
#include "Runtime/Math/AnimationCurve.h"

class AudioClip;

class AudioSource : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)

    AudioSource(MemLabelId label, ObjectCreationMode mode);
    ~AudioSource() override;

    void Reset() override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // time 0 plays now; a negative time delays the start by -time seconds. A source that is not
    // active and enabled is refused with a warning.
    void Play(double time);
    void Stop(bool stopOneShots);
    bool IsPlaying() const;

    float GetVolume() const { return m_Volume; }
    // Clamped to 0..1.
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    AudioClip* GetClip() const;
    // Another clip stops the source first.
    void SetClip(PPtr<AudioClip> clip);

private:
    double Now() const;

    PPtr<Object> m_OutputAudioMixerGroup;
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_Mute;
    bool m_Spatialize;
    bool m_SpatializePostEffects;
    int32_t m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan2D;
    int32_t m_RolloffMode;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;

    bool m_Playing;
    // When the current play started, on the real-time clock.
    double m_StartTime;
};
