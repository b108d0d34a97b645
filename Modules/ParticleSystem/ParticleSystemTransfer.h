#pragma once
// Shared by the particle records' stored forms: their version, and the five transfer kinds their
// out-of-line Transfer members are built for.
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace particle_transfer
{
template <class TransferFunction>
void SetVersion(TransferFunction& transfer, int16_t version)
{
    settings_transfer::SetStoredVersion(transfer, version);
}
} // namespace particle_transfer

#define PARTICLE_INSTANTIATE_TRANSFER(Record) \
    template void Record::Transfer<BinaryWrite>(BinaryWrite&); \
    template void Record::Transfer<BinaryRead>(BinaryRead&); \
    template void Record::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&); \
    template void Record::Transfer<TypeTreeGenerate>(TypeTreeGenerate&); \
    template void Record::Transfer<SafeBinaryRead>(SafeBinaryRead&);
