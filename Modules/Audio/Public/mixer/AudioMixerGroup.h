#pragma once
// A group of an audio mixer, named by its mixer and its 16-byte GUID: what sources and other
// mixers play into. A group of no mixer (or whose GUID the mixer does not know) leaves the
// player on the audio manager's own groups.
#include <cstdint>

class AudioMixer;

struct AudioMixerGroup
{
    AudioMixer* m_Mixer = nullptr;
    uint32_t m_GUID[4] = {0, 0, 0, 0};
};
