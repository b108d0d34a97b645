/*
 * Ties a kit reverb object to a zone that stays in the audio manager's list for its whole life.
 * CreateReverb makes the kit object on demand and ApplyReverbProperties, also run by the manager's
 * update, sends it the current position, distances and properties. Changed public fields therefore
 * take effect at the next update without a setter. ReleaseReverb returns the zone to having no kit
 * object, from which CreateReverb can start again.
 */
#include "Modules/Audio/AudioReverbZone.h"
#include "Modules/Audio/Public/sound/FMODErrorReport.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr const char* kAudioReverbZoneSource = "./Modules/Audio/AudioReverbZone.cpp";
#define AUDIO_REVERB_ZONE_CHECK(call) ReportFMODResult((call), kAudioReverbZoneSource, __LINE__, #call)
} // namespace

AudioReverbZone::AudioReverbZone()
{
    m_Entry.zone = this;
    m_Node.owner = &m_Entry;
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddReverbZone(m_Node);
}

AudioReverbZone::~AudioReverbZone()
{
    // The kit object goes first, while the zone is still listed with the manager.
    ReleaseReverb();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveReverbZone(m_Node);
    // Covers the case where the manager is already gone and could not remove the node.
    AudioObjectList::Unlink(m_Node);
}

void AudioReverbZone::CreateReverb()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return;
    FMOD::System* system = manager->GetFMODSystem();
    // An existing reverb is kept, so a repeated call only sets its activity and properties again.
    if (m_FMODReverb == nullptr)
    {
        const FMOD_RESULT result = system->createReverb(&m_FMODReverb);
        if (result != FMOD_OK)
        {
            // A failed creation leaves the pointer null, which makes ApplyReverbProperties and
            // ReleaseReverb do nothing.
            m_FMODReverb = nullptr;
            TEVRA_LOG_ERROR("%s", FMOD_ErrorString(result));
            return;
        }
    }
    AUDIO_REVERB_ZONE_CHECK(m_FMODReverb->setActive(IsWorldPlayingThisFrame()));
    manager->RerouteReverb();
    ApplyReverbProperties();
    AUDIO_REVERB_ZONE_CHECK(system->update());
}

FMOD_REVERB_PROPERTIES AudioReverbZone::GetReverbProperties() const
{
    FMOD_REVERB_PROPERTIES properties{};
    // Preset 5 returns the kit's own record; preset 27 falls through to the user fields below.
    if (m_ReverbPreset >= 0 && m_ReverbPreset < kFMODReverbPresetCount)
    {
        FMOD_GetReverbPreset(m_ReverbPreset, &properties);
        return properties;
    }
    // Negative presets are out of range too: they take the user properties.
    FMOD_GetReverbPreset(0, &properties);
    properties.Room = m_Room;
    properties.RoomHF = m_RoomHF;
    properties.RoomLF = m_RoomLF;
    properties.DecayTime = m_DecayTime;
    properties.DecayHFRatio = m_DecayHFRatio;
    properties.Reflections = m_Reflections;
    properties.ReflectionsDelay = m_ReflectionsDelay;
    properties.Reverb = m_Reverb;
    properties.ReverbDelay = m_ReverbDelay;
    properties.HFReference = m_HFReference;
    properties.LFReference = m_LFReference;
    properties.Diffusion = m_Diffusion;
    properties.Density = m_Density;
    return properties;
}

void AudioReverbZone::ApplyReverbProperties()
{
    if (m_FMODReverb == nullptr)
        return;
    // A zone without a transform sits at the world origin.
    Vector3f position(0.0f, 0.0f, 0.0f);
    if (m_Transform != nullptr)
        position = m_Transform->GetPosition();
    const FMOD_VECTOR at{position.x, position.y, position.z};
    AUDIO_REVERB_ZONE_CHECK(m_FMODReverb->set3DAttributes(&at, m_MinDistance, m_MaxDistance));
    const FMOD_REVERB_PROPERTIES properties = GetReverbProperties();
    AUDIO_REVERB_ZONE_CHECK(m_FMODReverb->setProperties(&properties));
}

void AudioReverbZone::ReleaseReverb()
{
    if (m_FMODReverb == nullptr)
        return;
    AUDIO_REVERB_ZONE_CHECK(m_FMODReverb->release());
    // Cleared so that a second release, for example by the destructor after a kit close, does
    // nothing.
    m_FMODReverb = nullptr;
}
