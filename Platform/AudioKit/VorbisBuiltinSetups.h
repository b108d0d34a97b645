#pragma once
// The Vorbis set-ups compiled into the kit (VorbisBuiltinSetups.cpp, written by `DataBuilder
// vorbis-setups`): the identification and set-up headers of the formats the data builder encodes
// by default, so that banks naming them by identifier decode in any process.
#include <cstddef>
#include <cstdint>

namespace FMOD
{
struct VorbisBuiltinSetup
{
    const uint8_t* identification;
    size_t identificationBytes;
    const uint8_t* setup;
    size_t setupBytes;
};

extern const VorbisBuiltinSetup kVorbisBuiltinSetups[];
extern const size_t kVorbisBuiltinSetupCount;
} // namespace FMOD
