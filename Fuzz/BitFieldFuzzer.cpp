// A layer mask's stored form read through the input: first byte bit 0 the other byte order, bit 1
// the rest is a stored version followed by the mask's bytes (read through a tree of that
// version), else the plain reader. Only the first version may widen a mask, and only with bit 5.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BitFieldTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
// The mask as a given version stored it.
struct StoredMaskOfVersion
{
    uint32_t bits;
    int16_t version;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(version); })
            transfer.SetVersion(version);
        transfer.Transfer(bits, "m_Bits", 0x400001u);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const uint32_t options = (mode & 1) != 0 ? uint32_t(kTransferSwapEndian) : 0u;
    ++data;
    --size;
    BitField mask;
    if ((mode & 2) != 0)
    {
        if (size < 2)
            return 0;
        int16_t version;
        std::memcpy(&version, data, 2);
        data += 2;
        size -= 2;
        StoredMaskOfVersion stored{0, version};
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        generate.BeginTransfer("Base", "Holder", kMetaNone);
        generate.Transfer(stored, "value");
        generate.EndTransfer();
        SafeBinaryRead reader(tree, data, size, options);
        if (reader.BeginTransfer("Base", "Holder", nullptr, true) == SafeBinaryRead::kFieldMissing)
            return 0;
        reader.Transfer(mask, "value");
        reader.EndTransfer();
        uint32_t raw = 0;
        if (size >= 4)
            std::memcpy(&raw, data, 4);
        if (options != 0)
            raw = __builtin_bswap32(raw);
        // Only bits 16 to 31 of a first-version mask with bit 5 may differ from the stored word.
        if (size >= 4 && !reader.HasError() && mask.m_Bits != raw &&
            !(version == 1 && (raw & 0x20u) != 0 && mask.m_Bits == (raw | 0xFFFF0000u)))
            std::abort();
        return 0;
    }
    BinaryRead reader(data, size, options);
    reader.Transfer(mask, "value");
    return 0;
}
