#pragma once
// Writes an audio mixer constant in its stored form (see AudioMixerConstant.h), the bytes the
// engine's reader takes back.
#include <cstdint>
#include <vector>
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"

std::vector<uint8_t> WriteAudioMixerConstant(const AudioMixerConstant& constant);
