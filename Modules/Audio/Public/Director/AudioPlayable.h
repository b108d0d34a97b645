#pragma once
// Audio playables own a kit channel group once they have played; before the kit closes the
// audio manager walks every audio playable output, releases those groups and marks the output
// so that its graph builds its audio objects again once the kit is back.
//
//   ReleaseAudioPlayableOutput(output);   // from the kit's close, for each output
#include <cstdint>
#include "Runtime/Director/Core/Playable.h"

namespace FMOD
{
class ChannelGroup;
}

class AudioPlayable : public Playable
{
public:
    AudioPlayable() { m_PlayableType = kPlayableTypeAudio; }

    FMOD::ChannelGroup* m_ChannelGroup = nullptr;
    uint8_t m_CreatedChannelGroup = 0;
};

class AudioPlayableOutput : public PlayableOutput
{
public:
    uint8_t m_NeedsRecreation = 0;
};

// Releases the channel groups the audio playables under the output made (a playable reached
// twice finds its group already cleared) and sets the output's re-creation byte.
void ReleaseAudioPlayableOutput(AudioPlayableOutput& output);
