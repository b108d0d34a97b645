/*
 * Checks the hash functions and the 128-bit identifier types against reference values and by round
 * trips through text. Spooky and City hashes run over generated byte patterns, so the long inputs
 * need no stored data. The helpers built on SpookyHash are checked by repeating their steps by
 * hand and comparing both words of the result. Hash128 and GUID texts are both 32 hex digits, but
 * they order the digits differently, so one type's text must not be parsed as the other's.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/SortedHashArrayMarker.h"
#include "Runtime/Utilities/SpookyV2.h"

namespace
{
std::string Str(const core::string& s)
{
    return std::string(s.c_str(), s.size());
}

// The reference message of SpookyHash's published test: byte i holds i + 128.
std::vector<uint8_t> SpookyMessage(size_t length)
{
    // The extra byte keeps the vector non-empty, so data() points at real storage even for a
    // length of 0.
    std::vector<uint8_t> message(length + 1);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(i + 128);
    return message;
}

// The data of CityHash's published test program.
const std::vector<char>& CityTestData()
{
    // Built once, on first use, and then shared. The buffer is 1 MiB, well beyond the furthest
    // slice used below, which ends at 250,500.
    static std::vector<char> data = []
    {
        std::vector<char> bytes(1 << 20);
        const uint64_t k0 = 0xC3A5C85C97CB3127ULL;
        uint64_t a = 9;
        uint64_t b = 777;
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            // The order of these steps defines the data: b takes in the new a, and both are then
            // mixed before b yields the byte. Reordering them would change the bytes and with them
            // the expected hashes.
            a += b;
            b += a;
            a = (a ^ (a >> 41)) * k0;
            b = (b ^ (b >> 41)) * k0 + i;
            bytes[i] = static_cast<char>(static_cast<uint8_t>(b >> 37));
        }
        return bytes;
    }();
    return data;
}
} // namespace

TEST(SpookyHash, PublishedThirtyTwoBitResults)
{
    // The low 32 bits of the first result word for the lengths 0 to 39, seeds 0: the published
    // reference table of SpookyHash version 2.
    const uint32_t expected[40] = {
        0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e, 0x53fe88a1, 0xf9f1a233,
        0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886, 0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9,
        0xf274736c, 0x7e9ac0df, 0xc7aed250, 0xb1015811, 0xe23470f5, 0x48ac20c4, 0xe2ab3cd5, 0x608f8363,
        0xd0639e68, 0xc4e8e7ab, 0x863c7c5b, 0x4ea63579, 0x99ae8622, 0x170c658b, 0x149ba493, 0x027bca7c,
        0xe5cfc8b6, 0xce01d9d7, 0x11103330, 0x5d1f5ed4, 0xca720ecb, 0xef408aec, 0x733b90ec, 0x855737a6,
    };
    const std::vector<uint8_t> message = SpookyMessage(40);
    for (size_t length = 0; length < 40; ++length)
    {
        // Hash128 reads the seeds from these two words and writes the hash back to them, so they
        // must be set to zero again for each length.
        uint64_t h1 = 0;
        uint64_t h2 = 0;
        SpookyHash::Hash128(message.data(), length, &h1, &h2);
        EXPECT_EQ(expected[length], static_cast<uint32_t>(h1)) << "length " << length;
    }
}

TEST(SpookyHash, FullResultsOnBothPaths)
{
    // Derived with an independent implementation of the published algorithm; the lengths cover
    // the short path's tails (0, 15, 16, 31, 32), its limit (191) and the block path (192 on).
    struct Case
    {
        size_t length;
        uint64_t seed1, seed2;
        uint64_t hash1, hash2;
    };
    const Case cases[] = {
        {0, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x232706fc6bf50919ULL, 0x8b72ee65b4e851c7ULL},
        {1, 0x0000000000000000ULL, 0x0000000000000000ULL, 0xa3bf77d970de1d26ULL, 0x7585c07813503b1bULL},
        {15, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x68e09c3383ec01f9ULL, 0x03fc84b7e6beb112ULL},
        {16, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x8d4789b8f274736cULL, 0x571fc8b06e34f05dULL},
        {31, 0x0000000000000000ULL, 0x0000000000000000ULL, 0xf99c41b7027bca7cULL, 0xb7f22776b43a1e77ULL},
        {32, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x8382f14fe5cfc8b6ULL, 0x97bee62a5b8d415eULL},
        {191, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x57067b56e13d9e19ULL, 0x2f4af0dc8be304d6ULL},
        {192, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x246ed6ee77e012bdULL, 0xd3aeed226839e477ULL},
        {193, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x2cc90c582d05114cULL, 0x8d535d63e790b65cULL},
        {287, 0x0000000000000000ULL, 0x0000000000000000ULL, 0xae8b1714c22c642dULL, 0x40c6aadcaa589c12ULL},
        {288, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x4371099947880140ULL, 0x34556b92bc6745a9ULL},
        {511, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x7195ceb7cc1c8250ULL, 0x2e1729409b8fd713ULL},
        {0, 0x0000000000000001ULL, 0x0000000000000002ULL, 0xeec07ed910bce07aULL, 0xfce8383cffab081dULL},
        {100, 0x123456789abcdef0ULL, 0x0fedcba987654321ULL, 0x60ee4aedac785cbfULL, 0x11a3e39e2d4c66d6ULL},
        {300, 0x00000000deadbeefULL, 0x000000000000002aULL, 0x285ccbd981091814ULL, 0x1af5c3f35d398477ULL},
    };
    const std::vector<uint8_t> message = SpookyMessage(512);
    for (const Case& c : cases)
    {
        // The case's seeds go in through the same variables that receive the hash; the case itself
        // stays unchanged.
        uint64_t h1 = c.seed1;
        uint64_t h2 = c.seed2;
        SpookyHash::Hash128(message.data(), c.length, &h1, &h2);
        EXPECT_EQ(c.hash1, h1) << "length " << c.length;
        EXPECT_EQ(c.hash2, h2) << "length " << c.length;
    }
}

TEST(SpookyHash, UnalignedInputGivesTheSameResult)
{
    const std::vector<uint8_t> message = SpookyMessage(600);
    std::vector<uint8_t> shifted(message.size() + 3);
    // 7, 33 and 191 bytes take the short path, 192 and 500 the block path, so misaligned reads are
    // tried on both.
    for (size_t length : {7u, 33u, 191u, 192u, 500u})
    {
        // Heap storage is aligned for ordinary types, so starting 3 bytes in gives an address that
        // is not a multiple of 8.
        memcpy(shifted.data() + 3, message.data(), length);
        uint64_t a1 = 0, a2 = 0, b1 = 0, b2 = 0;
        SpookyHash::Hash128(message.data(), length, &a1, &a2);
        SpookyHash::Hash128(shifted.data() + 3, length, &b1, &b2);
        EXPECT_EQ(a1, b1);
        EXPECT_EQ(a2, b2);
    }
}

TEST(CityHash, ReferenceResults)
{
    // CityHash64 and CityHash64WithSeed (seed 1234567) of slices of the published test data,
    // derived with an independent implementation of version 1.1; the first rows also appear in
    // the published test table.
    struct Case
    {
        size_t length;
        size_t offset;
        uint64_t hash;
        uint64_t seeded;
    };
    // The offset is the square of the length, as in 257 * 257 = 66049, except in the last row,
    // where it is 100000. Lengths cluster around 16, 32, 64, 128 and their neighbours, because the
    // algorithm picks its method by length.
    const Case cases[] = {
        {0, 0, 0x9ae16a3b2f90404fULL, 0x75106db890237a4aULL},
        {1, 1, 0x541150e87f415e96ULL, 0x1aef0d24b3148a1aULL},
        {2, 4, 0x0f3786a4b25827c1ULL, 0x34ee1a2bf767bd1cULL},
        {3, 9, 0xef923a7a1af78eabULL, 0x79163b1e1e9a9b18ULL},
        {4, 16, 0x11df592596f41d88ULL, 0x843ec0bce9042f9cULL},
        {5, 25, 0x831f448bdc5600b3ULL, 0x62a24be3120a6919ULL},
        {7, 49, 0x1b5a063fb4c7f9f1ULL, 0x318dbc24af66dee9ULL},
        {8, 64, 0xa0f10149a0e538d6ULL, 0x69d008c20f87419fULL},
        {9, 81, 0xfb8d9c70660b910bULL, 0xa45b0cc3476bff1bULL},
        {15, 225, 0x44473e03be306c88ULL, 0x30097761f872472aULL},
        {16, 256, 0x03ead5f21d344056ULL, 0xfb6420393cfb05c3ULL},
        {17, 289, 0x6abbfde37ee03b5bULL, 0x83febf188d2cc113ULL},
        {24, 576, 0x36a097aa49519d97ULL, 0x08204380a73c4065ULL},
        {31, 961, 0x55bdb0e71e3edebdULL, 0xc7ab562bcf0568bcULL},
        {32, 1024, 0x0782fa1b08b475e7ULL, 0xfb7138951c61b23bULL},
        {33, 1089, 0xc5dc19b876d37a80ULL, 0x15ffcff666cfd710ULL},
        {48, 2304, 0x584f28543864844fULL, 0xd7cee9fc2d46f20dULL},
        {63, 3969, 0x12807833c463737cULL, 0x58e927ea3b3776b4ULL},
        {64, 4096, 0xe88419922b87176fULL, 0xbcf32f41a7ddbf6fULL},
        {65, 4225, 0x105191e0ec8f7f60ULL, 0x5918dbfcca971e79ULL},
        {100, 10000, 0x6369163565814de6ULL, 0x8feb86fb38d08c2fULL},
        {127, 16129, 0xcbaa3cb8f64f54e0ULL, 0x76c3b48ee5c08417ULL},
        {128, 16384, 0xb2e23e8116c2ba9fULL, 0x7e4d9c0060101151ULL},
        {129, 16641, 0x8aa77f52d7868eb9ULL, 0x4d55bd587584e6e2ULL},
        {191, 36481, 0x053c1a66d0b13003ULL, 0x731f060e6fe797fcULL},
        {192, 36864, 0x0d3a2efec0f047e9ULL, 0x1cabce58853e58eaULL},
        {255, 65025, 0x915263c671b28809ULL, 0xa815378e7ad762fdULL},
        {256, 65536, 0x2b67cdd38c307a5eULL, 0x0cb1d45bb5c9fe1cULL},
        {257, 66049, 0x2d107419073b9cd0ULL, 0xa96db0740cef8f54ULL},
        {500, 250000, 0x84f20548011cf37fULL, 0x6a60dc703bb02c39ULL},
        {1000, 100000, 0x2cb094e2019e9c2eULL, 0xfb241ba03f3ba038ULL},
    };
    const std::vector<char>& data = CityTestData();
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.hash, CityHash64(data.data() + c.offset, c.length)) << "length " << c.length;
        EXPECT_EQ(c.seeded, CityHash64WithSeed(data.data() + c.offset, c.length, 1234567)) << "length " << c.length;
    }
}

TEST(Hash128, TextForm)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    const Hash128 hash = Hash128FromBytes(bytes, 16);
    // Bytes are written in memory order, high digit first, so byte 10 appears as "0a".
    EXPECT_EQ("000102030405060708090a0b0c0d0e0f", Str(Hash128ToString(hash)));
    EXPECT_EQ("00000000000000000000000000000000", Str(Hash128ToString(Hash128())));
}

TEST(Hash128, TextRoundTrips)
{
    uint64_t h1 = 0, h2 = 0;
    for (int i = 0; i < 50; ++i)
    {
        // The words are not reset between rounds, so each hash is seeded by the one before and the
        // round trip sees a varied set of values.
        SpookyHash::Hash128(&i, sizeof(i), &h1, &h2);
        const Hash128 hash(h1, h2);
        const core::string text = Hash128ToString(hash);
        Hash128 parsed;
        ASSERT_TRUE(StringToHash128(text.c_str(), text.size(), parsed));
        EXPECT_EQ(hash, parsed);
    }
    Hash128 parsed(1, 2);
    // Upper-case digits are accepted, and the first pair becomes byte 0.
    EXPECT_TRUE(StringToHash128("FFEEDDCCBBAA99887766554433221100", 32, parsed));
    EXPECT_EQ(0xFF, parsed.hashData.bytes[0]);
    EXPECT_EQ(0x00, parsed.hashData.bytes[15]);

    // The bad texts are empty, 4 digits, 31 digits, 32 characters ending in a non-hex "g", and 33
    // digits: the length must be exactly 32.
    const char* bad[] = {"", "0001", "000102030405060708090a0b0c0d0e0", "000102030405060708090a0b0c0d0e0g",
                         "000102030405060708090a0b0c0d0e0f0"};
    for (const char* text : bad)
    {
        // Starts out nonzero, so the comparison with Hash128() shows that a failed parse clears
        // the output instead of leaving it alone.
        Hash128 result(1, 2);
        EXPECT_FALSE(StringToHash128(text, strlen(text), result)) << text;
        EXPECT_EQ(Hash128(), result);
    }
    EXPECT_FALSE(StringToHash128(nullptr, 32, parsed));
}

TEST(Hash128, FromBytesAndFold)
{
    const uint8_t bytes[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    // Input beyond 16 bytes is ignored: 17 to 20 do not affect the result.
    const Hash128 full = Hash128FromBytes(bytes, 20);
    EXPECT_EQ(0, memcmp(full.hashData.bytes, bytes, 16));
    const Hash128 part = Hash128FromBytes(bytes, 3);
    EXPECT_EQ(3, part.hashData.bytes[2]);
    // A short input is filled up with zeros, so the bytes after the third must not hold leftovers.
    for (int i = 3; i < 16; ++i)
        EXPECT_EQ(0, part.hashData.bytes[i]);
    EXPECT_EQ(Hash128(), Hash128FromBytes(nullptr, 16));
    // The fold is the XOR of the two 64-bit halves, here 0xED34.
    EXPECT_EQ(0x1234ULL ^ 0xFF00ULL, Hash128ToUInt64(Hash128(0x1234, 0xFF00)));
}

TEST(HashFunctions, CombineIsTwoSeededSpookyHashes)
{
    const Hash128 start(11, 22);
    const Hash128 a(0x1111, 0x2222);
    const Hash128 b(0x3333, 0x4444);
    // The start value supplies the seeds, and the hash of a then seeds the hash of b. This
    // chaining is why swapping a and b below changes the result.
    uint64_t h1 = 11, h2 = 22;
    SpookyHash::Hash128(a.hashData.bytes, 16, &h1, &h2);
    SpookyHash::Hash128(b.hashData.bytes, 16, &h1, &h2);
    EXPECT_EQ(Hash128(h1, h2), HashCombine128(start, a, b));
    EXPECT_NE(HashCombine128(start, a, b), HashCombine128(start, b, a));
}

TEST(HashFunctions, QuantisedMatrixAndVectorHashes)
{
    // The steps are 1000.5 to 1000, -2499.5 to -2499 and 0.9 to 0. Truncation goes toward zero, so
    // negative values do not round the way positive ones do.
    const float vector[3] = {1.0f, -2.5f, 0.0004f};
    const int32_t quantized[3] = {1000, -2499, 0}; // x * 1000 + 0.5, truncated toward zero
    uint64_t h1 = 0, h2 = 0;
    SpookyHash::Hash128(quantized, sizeof(quantized), &h1, &h2);
    EXPECT_EQ(Hash128(h1, h2), HashVector3(vector));

    // -0.0004 gives -0.4 + 0.5 = 0.1, which also truncates to 0, so both signs of a tiny value
    // hash alike.
    const float nearZero[3] = {1.0f, -2.5f, -0.0004f};
    EXPECT_EQ(HashVector3(vector), HashVector3(nearZero));
    // 0.002 becomes 2.5 and then 2, a different integer and so a different hash.
    const float different[3] = {1.0f, -2.5f, 0.002f};
    EXPECT_NE(HashVector3(vector), HashVector3(different));

    float matrix[16];
    float nudged[16];
    for (int i = 0; i < 16; ++i)
    {
        matrix[i] = static_cast<float>(i) * 0.25f;
        // The elements are multiples of 0.25, so each scales to a whole number plus 0.5. The nudge
        // adds 0.1 to that, as in 250.5 to 250.6, which is too little to reach the next integer.
        nudged[i] = matrix[i] + 0.0001f;
    }
    EXPECT_EQ(HashMatrix4x4(matrix), HashMatrix4x4(nudged));
    // Element 5 goes from 1.25 to about 1.2601, so its integer changes from 1250 to 1260.
    nudged[5] += 0.01f;
    EXPECT_NE(HashMatrix4x4(matrix), HashMatrix4x4(nudged));

    // Values beyond the integer range saturate instead of overflowing.
    const float huge[3] = {1e30f, -1e30f, __builtin_nanf("")};
    // Too large a value becomes INT32_MAX, too small a one INT32_MIN, and NaN becomes 0.
    const int32_t saturated[3] = {INT32_MAX, INT32_MIN, 0};
    // The words still hold the first hash of this test and must be zero again to serve as seeds.
    h1 = h2 = 0;
    SpookyHash::Hash128(saturated, sizeof(saturated), &h1, &h2);
    EXPECT_EQ(Hash128(h1, h2), HashVector3(huge));
}

TEST(GUID, TextForm)
{
    // Each word's nibbles from the least significant up; words in order.
    EXPECT_EQ("87654321"
              "0000000000000000"
              "10fedcba",
              Str(GUIDToString(GUID(0x12345678, 0, 0, 0xABCDEF01))));
    EXPECT_EQ("00000000000000000000000000000000", Str(GUIDToString(GUID())));
}

TEST(GUID, TextRoundTripsAndRejectsBadTexts)
{
    for (int i = 0; i < 20; ++i)
    {
        GUID guid;
        // Generated values use all four words, so a digit or word put in the wrong place would
        // make the comparison fail.
        guid.Generate();
        const core::string text = GUIDToString(guid);
        ASSERT_EQ(32u, text.size());
        GUID parsed;
        ASSERT_TRUE(StringToGUID(text.c_str(), text.size(), parsed));
        EXPECT_EQ(guid, parsed);
    }
    GUID parsed;
    // The parser accepts upper-case digits although GUIDToString writes lower-case ones. Reading
    // reverses the digits within each word, so "87654321" gives 0x12345678.
    ASSERT_TRUE(StringToGUID("876543210000000000000000"
                             "10FEDCBA",
                             32, parsed));
    EXPECT_EQ(GUID(0x12345678, 0, 0, 0xABCDEF01), parsed);
    // The bad texts are empty, too short, 32 characters ending in a "z", and 31 digits.
    const char* bad[] = {"", "xyz",
                         "876543210000000000000000"
                         "10fedcbz",
                         "876543210000000000000000"
                         "10fedcb"};
    for (const char* text : bad)
    {
        // Filled with nonzero words beforehand, so that the check below is about what the failed
        // parse stored and not about a default value.
        GUID result(1, 2, 3, 4);
        EXPECT_FALSE(StringToGUID(text, strlen(text), result)) << text;
        EXPECT_FALSE(result.IsValid());
    }
}

TEST(GUID, GenerateGivesDistinctVersionFourIdentifiers)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
    {
        GUID guid;
        guid.Generate();
        EXPECT_TRUE(guid.IsValid());
        uint8_t bytes[16];
        // The version and variant are defined on the bytes as they lie in memory, so the words are
        // copied out before single bytes are tested.
        memcpy(bytes, guid.data, 16);
        // The high half of byte 6 holds the version, 4 for random identifiers. The top two bits of
        // byte 8 must be 10, the standard variant; the mask leaves out the random bits beside
        // them.
        EXPECT_EQ(0x40, bytes[6] & 0xF0);
        EXPECT_EQ(0x80, bytes[8] & 0xC0);
        seen.insert(Str(GUIDToString(guid)));
    }
    // The set drops duplicates, so a size of 200 means that no text came up twice.
    EXPECT_EQ(200u, seen.size());
}

TEST(GUID, HashAndOrdering)
{
    const GUID guid(0x1, 0x2, 0x4, 0x8);
    // The words have one different bit each, so 0xF shows that all four go into the hash: 1 ^ 2 ^
    // 4 ^ 8 = 15.
    EXPECT_EQ(0xFu, core::hash<GUID>()(guid));
    EXPECT_TRUE(GUID(1, 2, 3, 4) < GUID(1, 2, 3, 5));
    EXPECT_FALSE(GUID(1, 2, 3, 5) < GUID(1, 2, 3, 4));
    // An identifier must not sort before itself, as ordered containers and std::sort require of a
    // comparison.
    EXPECT_FALSE(guid < guid);
    // The first word decides and later ones only break ties, so the nines do not matter here.
    EXPECT_TRUE(GUID(0, 9, 9, 9) < GUID(1, 0, 0, 0));
}

TEST(SortedHashArrayMarker, IsDeclaredInTheGlobalIlluminationCategory)
{
    // Reads the marker's static description without running a sort, so renaming the marker or
    // moving it to another category makes this test fail.
    EXPECT_STREQ("SortedHashArray.sort", gSortedHashArraySortMarker.GetName());
    EXPECT_EQ(13, gSortedHashArraySortMarker.GetCategory());
    EXPECT_EQ(0, gSortedHashArraySortMarker.GetFlags());
}
