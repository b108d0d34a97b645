// The reverb's wet path: voices send into it by their reverb room level, the reverbs around the
// listener give it their room level as a gain, and it joins the mix where the reverb unit's
// output leads (the sound card, or a group's unit chain once the engine has moved it there).
// There is no room model: the wet path is the sent signal at the room gain.
#include <algorithm>
#include <cmath>
#include "Platform/AudioKit/AudioKitMixer.h"

namespace FMOD
{
namespace
{
constexpr int kSilentMillibels = -10000;

// The linear gain of a level in millibels: silence at -10000 and below.
float MillibelGain(int millibels, int highest)
{
    if (millibels <= kSilentMillibels)
        return 0.0f;
    return std::pow(10.0f, static_cast<float>(std::min(millibels, highest)) / 2000.0f);
}

// How much of a 3D reverb the listener hears: all of it within the minimum distance, nothing
// beyond the maximum, falling linearly in between.
float ReverbPresence(const Reverb& reverb, const FMOD_VECTOR& listener)
{
    const float dx = reverb.m_Position.x - listener.x;
    const float dy = reverb.m_Position.y - listener.y;
    const float dz = reverb.m_Position.z - listener.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance <= reverb.m_MinDistance)
        return 1.0f;
    if (distance >= reverb.m_MaxDistance)
        return 0.0f;
    return (reverb.m_MaxDistance - distance) / (reverb.m_MaxDistance - reverb.m_MinDistance);
}
} // namespace

bool ReverbRoomInRange(int room)
{
    return room >= kSilentMillibels && room <= 0;
}

void AudioKitMixer::PrepareReverb()
{
    reverbGain = 0.0f;
    reverbGroup = nullptr;
    reverbUnitIndex = 0;
    if (sfxReverb == nullptr || !sfxReverb->m_Active || sfxReverb->m_Bypass || sfxReverb->m_OutputCount == 0)
        return;
    // Overlapping reverbs share the listener: their gains are weighted by presence, and where
    // the presences add up past one they are averaged.
    float presence = 0.0f, gain = 0.0f;
    for (const Reverb* reverb : reverbs)
    {
        if (!reverb->m_Active)
            continue;
        const float weight = ReverbPresence(*reverb, listenerPos);
        presence += weight;
        gain += weight * MillibelGain(reverb->m_Properties.Room, 0);
    }
    if (presence > 1.0f)
        gain /= presence;
    if (!(gain > 0.0f))
        return;
    const DSP* joined = sfxReverb->m_Outputs[0];
    if (joined != soundCard)
    {
        for (ChannelGroup* group : groups)
        {
            int index = -1;
            if (group->m_MixUnit == joined)
                index = 0;
            else if (group->m_Head == joined)
                index = group->m_UnitCount;
            for (int u = 0; u < group->m_UnitCount && index < 0; ++u)
                if (group->m_Units[u] == joined)
                    index = u;
            if (index >= 0)
            {
                reverbGroup = group;
                reverbUnitIndex = index;
                break;
            }
        }
        // Joined to a unit outside every group's chain: nothing of it is heard.
        if (reverbGroup == nullptr)
            return;
    }
    reverbGain = gain;
}

float AudioKitMixer::VoiceReverbSend(const Channel& channel) const
{
    if (reverbGain <= 0.0f)
        return 0.0f;
    // The room level of a channel's send reaches 1000 (a mix above one).
    float send = MillibelGain(channel.m_Reverb.Room, 1000);
    // The groups the wet path does not pass through itself shape the send as they shape the voice.
    for (const ChannelGroup* group = channel.m_Group; group != nullptr && group != reverbGroup && send > 0.0f;
         group = group->m_Parent)
    {
        if (group->m_Mute || (group->m_Head != nullptr && !group->m_Head->m_Active))
            return 0.0f;
        send *= group->m_Volume;
    }
    return send;
}

void AudioKitMixer::AddReverb(float* block, unsigned int frames) const
{
    const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(OutputChannels());
    for (size_t i = 0; i < samples; ++i)
        block[i] += reverbBuffer[i] * reverbGain;
}
} // namespace FMOD
