/*
 * Checks SortRowsByKeyWords against a stable comparison sort. A row is a fixed number of 64-bit
 * words, and the sort leaves the keys in place: it writes the row indices in sorted order and,
 * when given a byte array, a flag for each sorted position. The main test builds masked random
 * keys, gets the expected order from the reference helper, then checks the order first and the
 * flags against it. The other tests cover equal rows, one row, no rows and word counts that are
 * refused.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/KeyWordRadixSort.h"

namespace
{
// The order a stable comparison sort gives the rows.
std::vector<uint32_t> KeyWordRadixReferenceOrder(const std::vector<uint64_t>& keys, uint32_t words)
{
    // The row count comes from the division, so words must not be zero; 1400 keys of two words
    // make 700 rows.
    std::vector<uint32_t> order(keys.size() / words);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b)
                     {
                         // The first word of a row weighs most: {1, 9} comes before {2, 0}, and a
                         // later word matters only when the earlier ones are equal.
                         return std::lexicographical_compare(keys.begin() + a * words, keys.begin() + (a + 1) * words,
                                                             keys.begin() + b * words, keys.begin() + (b + 1) * words);
                     });
    return order;
}
} // namespace

// Rows whose keys differ only under a mask per word: scattered single bits, keys narrow enough to
// sort with their row index in one word and one too wide for that, runs that cross the packed
// words' boundaries, every bit of every word (four packed words), alternating bits (the
// most runs), and a few values repeated many times (stability among equal rows).
TEST(KeyWordRadixSortTest, OrdersRowsLikeAStableComparisonSort)
{
    struct Case
    {
        const char* name;
        uint32_t words;
        // Bits in which the rows of a case may differ. Entries past the word count are zero and
        // are not read.
        uint64_t masks[4];
        uint32_t distinct; // 0: any value
    } cases[] = {
        {"one word, low byte", 1, {0xFFu}, 0},
        {"one word, scattered bits", 1, {0x8000100000400001ull}, 0},
        {"one word too wide to hold the row index beside it", 1, {0x0FFFFFFFFFFFFFFFull}, 0},
        {"two words, top and bottom", 2, {0xFFFF000000000000ull, 0x000000000000FFFFull}, 0},
        {"runs over the packed words' boundary", 3, {0x00FFFFFFFFFF0000ull, 0x0FFFFFFFFFFFFFF0ull, 0xFFull}, 0},
        {"every bit of four words", 4, {~0ull, ~0ull, ~0ull, ~0ull}, 0},
        {"alternating bits", 4, {0x5555555555555555ull, 0xAAAAAAAAAAAAAAAAull, 0x5555555555555555ull, 1}, 0},
        {"few values, many rows each", 2, {0x3ull << 40, 0x1ull}, 0},
        {"repeated rows", 3, {~0ull, 0xF0F0ull, ~0ull}, 7},
    };
    // The fixed seed gives the same keys on each run, so a failing case can be repeated.
    std::mt19937_64 random(20261229u);
    for (const Case& c : cases)
    {
        const uint32_t rows = 700;
        // Bits outside the masks come from here and are the same in all rows of a case, so the
        // sort also meets constant bits that are not zero.
        std::vector<uint64_t> base(c.words);
        for (uint64_t& word : base)
            word = random();
        std::vector<uint64_t> pool;
        // With 7 distinct rows of three words the pool holds 21 words. With distinct at 0 it is
        // filled for one row but not read.
        for (uint32_t i = 0; i < std::max(c.distinct, 1u) * c.words; ++i)
            pool.push_back(random());
        std::vector<uint64_t> keys(size_t(rows) * c.words);
        for (uint32_t r = 0; r < rows; ++r)
        {
            // Picks a whole row from the pool, so 700 rows share at most 7 keys and many ties
            // arise.
            const uint32_t pick = c.distinct != 0 ? uint32_t(random() % c.distinct) : 0u;
            for (uint32_t k = 0; k < c.words; ++k)
            {
                const uint64_t value = c.distinct != 0 ? pool[pick * c.words + k] : random();
                // With mask 0xFF, a base of 0x1234 and a value of 0xABCD give 0x12CD.
                keys[r * c.words + k] = (base[k] & ~c.masks[k]) | (value & c.masks[k]);
            }
        }
        // Both outputs start with values that no right answer holds, so an entry the sort leaves
        // unwritten fails the checks below.
        std::vector<uint32_t> order(rows, 0xFFFFFFFFu);
        std::vector<uint8_t> same(rows, 7);
        SortRowsByKeyWords(keys.data(), c.words, rows, order.data(), kMemTempAlloc, same.data());
        const std::vector<uint32_t> expected = KeyWordRadixReferenceOrder(keys, c.words);
        EXPECT_EQ(expected, order) << c.name;
        for (uint32_t i = 0; i < rows; ++i)
        {
            // A flag belongs to a sorted position, not to a row number. Position 0 has no row
            // before it, and testing i first keeps expected[i - 1] from being read there.
            const bool equal =
                i != 0 && std::equal(keys.begin() + expected[i] * c.words, keys.begin() + (expected[i] + 1) * c.words,
                                     keys.begin() + expected[i - 1] * c.words);
            ASSERT_EQ(equal ? 1 : 0, same[i]) << c.name << ", row " << i << " against the one before";
        }
    }
}

TEST(KeyWordRadixSortTest, EqualRowsAndTinyInputsKeepTheirOrder)
{
    // Ten equal words, read below as five rows of two.
    const std::vector<uint64_t> equal(5 * 2, 0x1234u);
    std::vector<uint32_t> order(5);
    std::vector<uint8_t> same(5, 7);
    SortRowsByKeyWords(equal.data(), 2, 5, order.data(), kMemTempAlloc, same.data());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4}), order);
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 1, 1, 1}), same);
    const uint64_t one = 7;
    uint32_t single = 99;
    // The flag array may be left out. Starting at 99 shows that index 0 was really written.
    SortRowsByKeyWords(&one, 1, 1, &single, kMemTempAlloc);
    EXPECT_EQ(0u, single);
    // With no rows, null keys and a null order must be accepted; the call passes by returning.
    SortRowsByKeyWords(nullptr, 1, 0, nullptr, kMemTempAlloc);
}

TEST(KeyWordRadixSortTest, RefusesWordCountsItCannotPack)
{
    // Ten words are enough for two rows of five. Those rows begin with 5 and 0, so a real sort
    // would give 1, 0; getting 0, 1 shows that the refused call did not sort.
    const uint64_t keys[10] = {5, 4, 3, 2, 1, 0, 9, 8, 7, 6};
    for (uint32_t words : {0u, 5u})
    {
        LogCapture capture;
        uint32_t order[2] = {7, 7};
        SortRowsByKeyWords(keys, words, 2, order, kMemTempAlloc);
        EXPECT_EQ(0u, order[0]) << words << " words: the input order stands";
        EXPECT_EQ(1u, order[1]);
        EXPECT_TRUE(capture.Contains("key words per row refused")) << words;
    }
}
