#include "Runtime/Utilities/KeyWordRadixSort.h"
#include <bit>
#include <cstring>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Digits of at most eleven bits: fewer passes than bytes, and the counts of a few digits still fit
// the cache. A packed word's bits are cut into digits of equal widths, so that no pass sorts by a
// narrow digit whose few buckets take most rows.
constexpr uint32_t kKeyWordRadixDigitBits = 11;
constexpr uint32_t kKeyWordRadixBuckets = 1u << kKeyWordRadixDigitBits;

// A run of differing bits of one key word, and where it lands in the packed key: appended at the
// low end of packed word `packedWord`.
struct KeyWordBitRun
{
    uint64_t lowMask;
    uint8_t keyWord;
    uint8_t shift;
    uint8_t length;
    uint8_t packedWord;
};

struct KeyWordPackLayout
{
    // At most every other bit starts a run, so 32 runs per word, and a run split over two packed
    // words adds one.
    KeyWordBitRun runs[kKeyWordRadixSortMaxWords * 32 + kKeyWordRadixSortMaxWords];
    uint32_t runCount = 0;
    // Bits used in each packed word (word 0 most significant).
    uint32_t usedBits[kKeyWordRadixSortMaxWords] = {};
    uint32_t packedWords = 0;
};

uint64_t KeyWordLowMask(uint32_t length)
{
    return length >= 64 ? ~uint64_t(0) : (uint64_t(1) << length) - 1;
}

void AddKeyWordRun(KeyWordPackLayout& layout, uint32_t keyWord, uint32_t shift, uint32_t length)
{
    if (layout.packedWords == 0)
        layout.packedWords = 1;
    uint32_t room = 64 - layout.usedBits[layout.packedWords - 1];
    if (room == 0)
    {
        ++layout.packedWords;
        room = 64;
    }
    // The run's upper part fills the current packed word, the rest starts the next one.
    if (length > room)
    {
        AddKeyWordRun(layout, keyWord, shift + (length - room), room);
        AddKeyWordRun(layout, keyWord, shift, length - room);
        return;
    }
    KeyWordBitRun& run = layout.runs[layout.runCount++];
    run.keyWord = uint8_t(keyWord);
    run.shift = uint8_t(shift);
    run.length = uint8_t(length);
    run.lowMask = KeyWordLowMask(length);
    run.packedWord = uint8_t(layout.packedWords - 1);
    layout.usedBits[layout.packedWords - 1] += length;
}

// The runs of the bits that differ, most significant first.
void BuildKeyWordPackLayout(const uint64_t* differing, uint32_t wordCount, KeyWordPackLayout& layout)
{
    for (uint32_t k = 0; k < wordCount; ++k)
    {
        uint64_t bits = differing[k];
        while (bits != 0)
        {
            const uint32_t high = 63u - uint32_t(std::countl_zero(bits));
            // The run goes down from its highest bit to just above the next clear bit.
            const uint64_t atOrBelow = KeyWordLowMask(high + 1);
            const uint64_t clearBelow = ~bits & atOrBelow;
            const uint32_t low = clearBelow == 0 ? 0u : 64u - uint32_t(std::countl_zero(clearBelow));
            const uint32_t length = high - low + 1;
            AddKeyWordRun(layout, k, low, length);
            bits &= ~(KeyWordLowMask(length) << low);
        }
    }
}

template <uint32_t W>
struct KeyWordRadixElement
{
    uint64_t packed[W];
    uint32_t row;
};

template <uint32_t W>
void SortPackedKeyWords(const uint64_t* keys, uint32_t wordCount, uint32_t count, const KeyWordPackLayout& layout,
                        uint32_t* order, MemLabelId label, uint8_t* sameAsPrevious)
{
    typedef KeyWordRadixElement<W> Element;
    dynamic_array<Element> front(label), back(label);
    front.resize_uninitialized(count);
    back.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        Element& e = front[i];
        const uint64_t* row = keys + size_t(i) * wordCount;
        for (uint32_t w = 0; w < W; ++w)
            e.packed[w] = 0;
        for (uint32_t r = 0; r < layout.runCount; ++r)
        {
            const KeyWordBitRun& run = layout.runs[r];
            const uint64_t value = (row[run.keyWord] >> run.shift) & run.lowMask;
            uint64_t& into = e.packed[run.packedWord];
            into = run.length >= 64 ? value : (into << run.length) | value;
        }
        e.row = i;
    }
    // The digits, least significant first: the last packed word's low byte up to the first's top.
    struct Digit
    {
        uint32_t word;
        uint32_t shift;
        uint64_t mask;
    };
    Digit digits[kKeyWordRadixSortMaxWords * ((64 + kKeyWordRadixDigitBits - 1) / kKeyWordRadixDigitBits)];
    uint32_t digitCount = 0;
    for (uint32_t w = W; w-- > 0;)
    {
        const uint32_t used = layout.usedBits[w];
        const uint32_t pieces = (used + kKeyWordRadixDigitBits - 1) / kKeyWordRadixDigitBits;
        const uint32_t width = pieces != 0 ? (used + pieces - 1) / pieces : 0;
        for (uint32_t shift = 0; shift < used; shift += width)
            digits[digitCount++] = Digit{w, shift, KeyWordLowMask(width)};
    }
    // Every digit's counts in one read.
    dynamic_array<uint32_t> counts(label);
    counts.resize_initialized(size_t(digitCount) * kKeyWordRadixBuckets, 0u);
    for (uint32_t i = 0; i < count; ++i)
    {
        const Element& e = front[i];
        for (uint32_t d = 0; d < digitCount; ++d)
            ++counts[d * kKeyWordRadixBuckets + ((e.packed[digits[d].word] >> digits[d].shift) & digits[d].mask)];
    }
    for (uint32_t d = 0; d < digitCount; ++d)
    {
        uint32_t* digitCounts = counts.data() + d * kKeyWordRadixBuckets;
        const uint32_t word = digits[d].word;
        const uint32_t shift = digits[d].shift;
        const uint64_t mask = digits[d].mask;
        // A digit that every row shares leaves the order as it is.
        const uint32_t firstBucket = uint32_t((front[0].packed[word] >> shift) & mask);
        if (digitCounts[firstBucket] == count)
            continue;
        uint32_t sum = 0;
        for (uint32_t b = 0; b <= mask; ++b)
        {
            const uint32_t c = digitCounts[b];
            digitCounts[b] = sum;
            sum += c;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            const Element& e = front[i];
            back[digitCounts[(e.packed[word] >> shift) & mask]++] = e;
        }
        front.swap(back);
    }
    for (uint32_t i = 0; i < count; ++i)
        order[i] = front[i].row;
    if (sameAsPrevious != nullptr)
    {
        // Only the differing bits were dropped: equal packed words are equal keys.
        for (uint32_t i = 1; i < count; ++i)
            sameAsPrevious[i] = std::memcmp(front[i].packed, front[i - 1].packed, sizeof(front[i].packed)) == 0;
    }
}
// One packed word with room below it for the row index: each row sorts as one 64-bit value, the
// key above the index, and the passes sort by the key's digits alone (ties keep their order, which
// is the index order).
void SortCompactKeyWords(const uint64_t* keys, uint32_t wordCount, uint32_t count, const KeyWordPackLayout& layout,
                         uint32_t rowBits, uint32_t* order, MemLabelId label, uint8_t* sameAsPrevious)
{
    const uint32_t used = layout.usedBits[0];
    const uint32_t pieces = (used + kKeyWordRadixDigitBits - 1) / kKeyWordRadixDigitBits;
    const uint32_t width = (used + pieces - 1) / pieces;
    const uint64_t mask = KeyWordLowMask(width);
    const size_t buckets = size_t(mask) + 1;
    // Every digit's counts are taken while the rows are packed: one read of the keys instead of
    // one more read of the packed rows per digit.
    dynamic_array<uint32_t> counts(label);
    counts.resize_initialized(size_t(pieces) * buckets, 0u);
    dynamic_array<uint64_t> front(label), back(label);
    front.resize_uninitialized(count);
    back.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint64_t* row = keys + size_t(i) * wordCount;
        uint64_t packed = 0;
        for (uint32_t r = 0; r < layout.runCount; ++r)
        {
            const KeyWordBitRun& run = layout.runs[r];
            packed = (packed << run.length) | ((row[run.keyWord] >> run.shift) & run.lowMask);
        }
        for (uint32_t d = 0; d < pieces; ++d)
            ++counts[d * buckets + ((packed >> (d * width)) & mask)];
        front[i] = (packed << rowBits) | i;
    }
    for (uint32_t d = 0; d < pieces; ++d)
    {
        uint32_t* digitCounts = counts.data() + d * buckets;
        const uint32_t shift = rowBits + d * width;
        if (digitCounts[(front[0] >> shift) & mask] == count)
            continue;
        uint32_t sum = 0;
        for (size_t b = 0; b < buckets; ++b)
        {
            const uint32_t c = digitCounts[b];
            digitCounts[b] = sum;
            sum += c;
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint64_t value = front[i];
            back[digitCounts[(value >> shift) & mask]++] = value;
        }
        front.swap(back);
    }
    const uint64_t rowMask = KeyWordLowMask(rowBits);
    for (uint32_t i = 0; i < count; ++i)
        order[i] = uint32_t(front[i] & rowMask);
    if (sameAsPrevious != nullptr)
    {
        for (uint32_t i = 1; i < count; ++i)
            sameAsPrevious[i] = (front[i] >> rowBits) == (front[i - 1] >> rowBits);
    }
}
} // namespace

void SortRowsByKeyWords(const uint64_t* keys, uint32_t wordCount, uint32_t count, uint32_t* order, MemLabelId label,
                        uint8_t* sameAsPrevious)
{
    for (uint32_t i = 0; i < count; ++i)
        order[i] = i;
    if (sameAsPrevious != nullptr)
        std::memset(sameAsPrevious, 0, count);
    FAIL_IF(wordCount == 0 || wordCount > kKeyWordRadixSortMaxWords,
            "Radix sort of %u key words per row refused (1 to %u)", wordCount, kKeyWordRadixSortMaxWords);
    if (count < 2)
        return;
    uint64_t differing[kKeyWordRadixSortMaxWords] = {};
    for (uint32_t i = 1; i < count; ++i)
    {
        const uint64_t* row = keys + size_t(i) * wordCount;
        for (uint32_t k = 0; k < wordCount; ++k)
            differing[k] |= row[k] ^ keys[k];
    }
    KeyWordPackLayout layout;
    BuildKeyWordPackLayout(differing, wordCount, layout);
    const uint32_t rowBits = 32u - uint32_t(std::countl_zero(count - 1));
    if (layout.packedWords == 1 && layout.usedBits[0] + rowBits <= 64)
    {
        SortCompactKeyWords(keys, wordCount, count, layout, rowBits, order, label, sameAsPrevious);
        return;
    }
    switch (layout.packedWords)
    {
        case 0: // every row is equal: the input order stands
            if (sameAsPrevious != nullptr)
                std::memset(sameAsPrevious + 1, 1, count - 1);
            return;
        case 1: SortPackedKeyWords<1>(keys, wordCount, count, layout, order, label, sameAsPrevious); break;
        case 2: SortPackedKeyWords<2>(keys, wordCount, count, layout, order, label, sameAsPrevious); break;
        case 3: SortPackedKeyWords<3>(keys, wordCount, count, layout, order, label, sameAsPrevious); break;
        default: SortPackedKeyWords<4>(keys, wordCount, count, layout, order, label, sameAsPrevious); break;
    }
}
