// The set-up table holds the built-in set-ups and those registered since (the data builder
// registers the set-ups its banks name) and is read by every bank reader; a lock guards it
// because banks open on any thread.
#include "Platform/AudioKit/VorbisSetupTable.h"
#include "Platform/AudioKit/VorbisBuiltinSetups.h"
#include <cstring>
#include <mutex>
#include "Runtime/Utilities/CRC32.h"

namespace FMOD
{
namespace
{
std::mutex g_VorbisSetupTableLock;

// The table starts with the built-in set-ups.
std::vector<std::shared_ptr<const VorbisSetup>>& VorbisSetupTableEntries()
{
    static std::vector<std::shared_ptr<const VorbisSetup>> s_Entries = [] {
        std::vector<std::shared_ptr<const VorbisSetup>> entries;
        for (size_t i = 0; i < kVorbisBuiltinSetupCount; ++i)
        {
            const VorbisBuiltinSetup& builtin = kVorbisBuiltinSetups[i];
            auto entry = std::make_shared<VorbisSetup>();
            entry->identification.assign(builtin.identification, builtin.identification + builtin.identificationBytes);
            entry->setup.assign(builtin.setup, builtin.setup + builtin.setupBytes);
            entry->identifier = VorbisSetupIdentifier(builtin.setup, builtin.setupBytes);
            entries.push_back(std::move(entry));
        }
        return entries;
    }();
    return s_Entries;
}
} // namespace

uint32_t VorbisSetupIdentifier(const uint8_t* setup, size_t size)
{
    return Crc32::Finalize(Crc32::Update(Crc32::Init(), setup, size));
}

bool IsVorbisHeaderPacket(const uint8_t* bytes, size_t size, uint8_t type)
{
    return bytes != nullptr && size >= 7 && bytes[0] == type && std::memcmp(bytes + 1, "vorbis", 6) == 0;
}

uint32_t RegisterVorbisSetup(const std::vector<uint8_t>& identification, const std::vector<uint8_t>& setup)
{
    if (identification.size() != kVorbisIdentificationHeaderBytes ||
        !IsVorbisHeaderPacket(identification.data(), identification.size(), 1) ||
        !IsVorbisHeaderPacket(setup.data(), setup.size(), 5))
        return 0;
    const uint32_t identifier = VorbisSetupIdentifier(setup.data(), setup.size());
    std::lock_guard<std::mutex> guard(g_VorbisSetupTableLock);
    auto& entries = VorbisSetupTableEntries();
    for (const auto& entry : entries)
    {
        // One entry per identifier: the first registration stays. Streams of other rates share
        // a set-up (the decoder takes the rate from the sample), so their identification
        // headers may differ; a different set-up under the same identifier is refused.
        if (entry->identifier == identifier)
            return entry->setup == setup ? identifier : 0u;
    }
    auto entry = std::make_shared<VorbisSetup>();
    entry->identifier = identifier;
    entry->identification = identification;
    entry->setup = setup;
    entries.push_back(std::move(entry));
    return identifier;
}

std::shared_ptr<const VorbisSetup> FindVorbisSetup(uint32_t identifier)
{
    std::lock_guard<std::mutex> guard(g_VorbisSetupTableLock);
    for (const auto& entry : VorbisSetupTableEntries())
    {
        if (entry->identifier == identifier)
            return entry;
    }
    return nullptr;
}
} // namespace FMOD
