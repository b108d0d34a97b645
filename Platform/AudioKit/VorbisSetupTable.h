#pragma once
// The kit's table of Vorbis decoder set-ups. Sample banks name a set-up by a 32-bit identifier:
// the CRC-32 of its set-up header bytes. Each entry holds the stream's identification header
// (channels, rate, block sizes) and its set-up header (code books, floors, residues, modes), the
// two headers the decoder needs before the first audio packet; entries are shared by every
// sample that names them and live as long as the process. The table starts with the built-in
// set-ups (VorbisBuiltinSetups.h); more can be registered.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace FMOD
{
struct VorbisSetup
{
    uint32_t identifier = 0;
    std::vector<uint8_t> identification;
    std::vector<uint8_t> setup;
};

// The identifier of a set-up header: the CRC-32 of its bytes.
uint32_t VorbisSetupIdentifier(const uint8_t* setup, size_t size);

// Adds a set-up to the table and returns its identifier (an entry of that identifier already
// there is kept); 0 when the headers are not an identification header and a set-up header, or
// when another set-up header already has the identifier.
uint32_t RegisterVorbisSetup(const std::vector<uint8_t>& identification, const std::vector<uint8_t>& setup);

// The entry of an identifier, or null when the table holds none.
std::shared_ptr<const VorbisSetup> FindVorbisSetup(uint32_t identifier);

// True when bytes begin as the Vorbis header packet of the given type (1 identification, 5 set-up).
bool IsVorbisHeaderPacket(const uint8_t* bytes, size_t size, uint8_t type);

// The identification header's fixed size.
constexpr size_t kVorbisIdentificationHeaderBytes = 30;
} // namespace FMOD
