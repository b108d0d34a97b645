#pragma once
// A reverb zone: a positioned region where the kit's 3D reverb applies with a preset (0..26) or,
// for a preset above 26, the user's reverb properties over the "off" preset's record. The audio
// manager updates zones every frame, lets go of their kit reverbs when the kit closes and makes
// them again after a reset. The zone is not a registered component class; code makes zones
// directly (the position comes from a transform when one is given).
//
//   AudioReverbZone zone;
//   zone.m_ReverbPreset = 27;      // user properties
//   zone.m_Room = -500;
//   zone.CreateReverb();
#include <cstdint>
#include "Modules/Audio/Public/AudioManager.h"
#include "Platform/AudioKit/fmod.h"

class Transform;

class AudioReverbZone
{
public:
    AudioReverbZone();
    ~AudioReverbZone();
    AudioReverbZone(const AudioReverbZone&) = delete;
    AudioReverbZone& operator=(const AudioReverbZone&) = delete;

    void CreateReverb();
    void ApplyReverbProperties();
    void ReleaseReverb();
    // The kit record the zone applies: its preset's, or the user properties over preset 0.
    FMOD_REVERB_PROPERTIES GetReverbProperties() const;

    Transform* m_Transform = nullptr;
    float m_MinDistance = 10.0f;
    float m_MaxDistance = 15.0f;
    int m_ReverbPreset = 1;
    int m_Room = -1000;
    int m_RoomHF = -100;
    int m_RoomLF = 0;
    float m_DecayTime = 1.49f;
    float m_DecayHFRatio = 0.83f;
    int m_Reflections = -2602;
    float m_ReflectionsDelay = 0.007f;
    int m_Reverb = 200;
    float m_ReverbDelay = 0.011f;
    float m_HFReference = 5000.0f;
    float m_LFReference = 250.0f;
    float m_Diffusion = 100.0f;
    float m_Density = 100.0f;
    FMOD::Reverb* m_FMODReverb = nullptr;

private:
    struct Entry : AudioUpdatable
    {
        AudioReverbZone* zone = nullptr;
        void AudioUpdate() override { zone->ApplyReverbProperties(); }
        void ReleaseKitObjects() override { zone->ReleaseReverb(); }
        void ResumeAfterReset() override { zone->CreateReverb(); }
    };
    Entry m_Entry;
    AudioListNode m_Node;
};
