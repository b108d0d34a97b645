/*
 * Checks the CRC-32 functions against a fixed value and against zlib's crc32. One helper passes
 * the state by value through Update's length overload, the other has Update change a state in
 * place over a begin and end pointer. Both go Init, Update, Finalize, so a state can be fed piece
 * by piece before it is finalized.
 */
#include <gtest/gtest.h>
#include <random>
#include <vector>
#include <zlib.h>
#include "Runtime/Utilities/CRC32.h"

namespace
{
uint32_t Checksum(const void* data, size_t length)
{
    return Crc32::Finalize(Crc32::Update(Crc32::Init(), data, length));
}

uint32_t ChecksumInPlace(const uint8_t* begin, const uint8_t* end)
{
    uint32_t state = Crc32::Init();
    Crc32::Update(state, begin, end);
    return Crc32::Finalize(state);
}
} // namespace

TEST(Crc32, CheckValue)
{
    const char* digits = "123456789";
    EXPECT_EQ(0xCBF43926u, Checksum(digits, 9));
    const uint8_t* p = reinterpret_cast<const uint8_t*>(digits);
    EXPECT_EQ(0xCBF43926u, ChecksumInPlace(p, p + 9));
    EXPECT_EQ(0u, Checksum("", 0));
}

TEST(Crc32, StartupTableIsBuiltByTheStartupWalk)
{
    EXPECT_TRUE(Crc32::IsStartupTableReady());
}

TEST(Crc32, MatchesZlibOnRandomBuffers)
{
    std::mt19937 generator(12345);
    for (size_t length : {1u, 2u, 3u, 7u, 8u, 63u, 64u, 255u, 4096u, 100003u})
    {
        std::vector<uint8_t> data(length);
        for (uint8_t& byte : data)
            byte = static_cast<uint8_t>(generator());
        // zlib's result for a start value of 0 is already finalized, so it compares with the value
        // after Finalize and not with a running state.
        const uint32_t expected = static_cast<uint32_t>(crc32(0L, data.data(), static_cast<uInt>(length)));
        EXPECT_EQ(expected, Checksum(data.data(), length)) << length;
        EXPECT_EQ(expected, ChecksumInPlace(data.data(), data.data() + length)) << length;
    }
}

TEST(Crc32, UpdatesChainAcrossPieces)
{
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    uint32_t crc = Crc32::Init();
    crc = Crc32::Update(crc, data.data(), 10);
    // A literal 0 could also convert to a null pointer and select the pointer-pair overload; a
    // size_t variable keeps the call on the length overload.
    const size_t none = 0;
    crc = Crc32::Update(crc, data.data() + 10, none);
    crc = Crc32::Update(crc, data.data() + 10, 990);
    EXPECT_EQ(Checksum(data.data(), data.size()), Crc32::Finalize(crc));

    uint32_t state = Crc32::Init();
    Crc32::Update(state, data.data(), data.data() + 500);
    Crc32::Update(state, data.data() + 500, data.data() + 500); // empty range
    // The state must still stand after byte 499 here, or the last 500 bytes would not complete the
    // same checksum.
    Crc32::Update(state, data.data() + 700, data.data() + 500); // reversed range: nothing
    Crc32::Update(state, data.data() + 500, data.data() + 1000);
    EXPECT_EQ(Checksum(data.data(), data.size()), Crc32::Finalize(state));
}
