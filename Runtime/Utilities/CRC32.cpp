#include "Runtime/Utilities/CRC32.h"
#include <array>
#include <bit>
#include <atomic>
#include <cstring>
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
constexpr uint32_t kPolynomial = 0xEDB88320u;

constexpr uint32_t ReflectedCrcOfByte(uint32_t value)
{
    for (int step = 0; step < 8; ++step)
        value = (value & 1u) ? (value >> 1) ^ kPolynomial : (value >> 1);
    return value;
}

// Tables for eight bytes per step: slice k holds the CRC of a byte followed by k zero bytes.
constexpr std::array<std::array<uint32_t, 256>, 8> MakeSlicedTables()
{
    std::array<std::array<uint32_t, 256>, 8> tables{};
    for (uint32_t i = 0; i < 256; ++i)
        tables[0][i] = ReflectedCrcOfByte(i);
    for (int k = 1; k < 8; ++k)
    {
        for (uint32_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFFu];
    }
    return tables;
}

// Built by the compiler into read-only data; slice 0 is the plain byte-wise table.
constexpr std::array<std::array<uint32_t, 256>, 8> kSlicedTables = MakeSlicedTables();
constexpr const std::array<uint32_t, 256>& kCrcTable = kSlicedTables[0];
static_assert(std::endian::native == std::endian::little, "the eight-byte step reads little-endian words");

// The copy built by the start-up walk, for the in-place form.
uint32_t s_StartupTable[256];
std::atomic<bool> s_StartupTableReady{false};

void BuildStartupTable(void*)
{
    for (uint32_t i = 0; i < 256; ++i)
        s_StartupTable[i] = ReflectedCrcOfByte(i);
    s_StartupTableReady.store(true, std::memory_order_release);
}

StaticCallbackNode s_Crc32TableNode(BuildStartupTable, nullptr, kStaticCallbackOrderEarly);

inline uint32_t UpdateWithTable(const uint32_t* table, uint32_t crc, const uint8_t* p, const uint8_t* end)
{
    for (; p < end; ++p)
        crc = table[(crc ^ *p) & 0xFFu] ^ (crc >> 8);
    return crc;
}
} // namespace

uint32_t Crc32::Update(uint32_t crc, const void* data, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (p == nullptr || length == 0)
        return crc;
    // Eight bytes per step give the same value as the byte-wise loop, several times faster.
    const auto& t = kSlicedTables;
    while (length >= 8)
    {
        uint32_t low;
        uint32_t high;
        memcpy(&low, p, 4);
        memcpy(&high, p + 4, 4);
        low ^= crc;
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
        p += 8;
        length -= 8;
    }
    return UpdateWithTable(kCrcTable.data(), crc, p, p + length);
}

void Crc32::Update(uint32_t& state, const uint8_t* begin, const uint8_t* end)
{
    if (begin == nullptr || !(begin < end))
        return;
    // Before the start-up walk the built-in table gives the same values, so an early caller
    // still gets a correct checksum.
    const uint32_t* table = s_StartupTableReady.load(std::memory_order_acquire) ? s_StartupTable : kCrcTable.data();
    state = UpdateWithTable(table, state, begin, end);
}

bool Crc32::IsStartupTableReady()
{
    return s_StartupTableReady.load(std::memory_order_acquire);
}
