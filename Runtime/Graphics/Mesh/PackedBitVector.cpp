/*
 * Packs floats, unsigned integers and quaternions into a shared bit stream and expands them again.
 * Each packer first settles the width of an item, then sizes a zeroed byte array, then pushes
 * items through a BitCursor; the matching unpacker walks a cursor over the same widths in the same
 * order. Nothing in the stream marks where an item starts, so the two sides must agree on widths
 * and order exactly. Unpacking does no bounds checks, which is why IsConsistent has to accept a
 * loaded vector first.
 */
#include "Runtime/Graphics/Mesh/PackedBitVector.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Writes and reads items of up to 32 bits at a running bit cursor.
class BitCursor
{
public:
    explicit BitCursor(uint64_t bit) : m_Bit(bit) {}

    // Only sets bits and never clears them, so the target bytes must be zero beforehand. Items may
    // straddle bytes: writing 5 in 3 bits at bit 6 sets bit 6 of byte 0 and bit 0 of byte 1. Bits
    // of value above the width are dropped.
    void Write(uint8_t* data, uint32_t value, int bits)
    {
        for (int b = 0; b < bits; ++b, ++m_Bit)
            if ((value >> b) & 1u)
                data[m_Bit >> 3] = static_cast<uint8_t>(data[m_Bit >> 3] | (1u << (m_Bit & 7)));
    }
    uint32_t Read(const uint8_t* data, int bits)
    {
        uint32_t value = 0;
        for (int b = 0; b < bits; ++b, ++m_Bit)
            value |= static_cast<uint32_t>((data[m_Bit >> 3] >> (m_Bit & 7)) & 1u) << b;
        return value;
    }

private:
    uint64_t m_Bit;
};

uint64_t MaxValue(int bits)
{
    // The shift is done in 64 bits so that a width of 32 is still defined and gives 0xFFFFFFFF.
    return (uint64_t(1) << bits) - 1;
}

size_t ByteCount(uint64_t items, int bits)
{
    // Rounds up to whole bytes: 3 items of 10 bits are 30 bits, and (30 + 7) / 8 gives 4 bytes.
    // The product is 64-bit because a 32-bit item count times the width can pass 32 bits.
    return static_cast<size_t>((items * static_cast<uint64_t>(bits) + 7) / 8);
}

// The width needed to hold value: 0 needs 0 bits, 5 needs 3, 0xFFFFFFFF needs 32.
int SignificantBits(uint32_t value)
{
    int bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// The largest value picks one width for the whole array: 10 values up to 5 take 3 bits each, 30
// bits, so 4 bytes. If all values are zero, or there are none, the width is 0 and no bytes are
// stored.
template <class T>
void PackIntValues(PackedBitVectorInt& vector, const T* values, uint32_t count)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, values[i]);
    const int bits = SignificantBits(largest);
    vector.m_NumItems = count;
    vector.m_BitSize = static_cast<uint8_t>(bits);
    vector.m_Data.clear();
    vector.m_Data.resize_initialized(ByteCount(count, bits), uint8_t{0});
    BitCursor cursor(0);
    for (uint32_t i = 0; i < count && bits > 0; ++i)
        cursor.Write(vector.m_Data.data(), values[i], bits);
}

// The destination must have room for m_NumItems elements. The 16-bit form keeps just the low 16
// bits of a wider item.
template <class T>
void UnpackIntValues(const PackedBitVectorInt& vector, T* destination)
{
    const int bits = vector.m_BitSize;
    BitCursor cursor(0);
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        destination[i] = static_cast<T>(bits > 0 ? cursor.Read(vector.m_Data.data(), bits) : 0);
}
} // namespace

namespace PackedBitVector
{
// Maps the interval from the smallest to the largest value linearly onto the integers 0 to 2^bits
// - 1. With start 0, range 10 and 8 bits, the value 5 becomes 0.5 * 255 + 0.5, truncated to 128,
// which unpacks to about 5.02.
void PackFloats(PackedBitVectorFloat& vector, const float* source, int itemsPerChunk, int chunkStride, int chunkCount,
                int bitSize, int flags)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source);
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    for (int j = 0; j < chunkCount; ++j)
    {
        const float* chunk = reinterpret_cast<const float*>(bytes + static_cast<size_t>(chunkStride) * j);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            // The argument order matters: comparisons with NaN are false, so a NaN item leaves the
            // running minimum and maximum as they were.
            minimum = std::min(minimum, chunk[i]);
            maximum = std::max(maximum, chunk[i]);
        }
    }
    const uint32_t count = static_cast<uint32_t>(std::max(0, itemsPerChunk * chunkCount));
    // No items leave the range empty: start +infinity, range -infinity, and the asked bit size.
    vector.m_Range = maximum - minimum;
    vector.m_Start = minimum;
    int bits = bitSize;
    // A range of 10 has a log2 of about 3.32, so 4 bits are added and a request for 16 becomes 20.
    // Ranges of 1 or less add nothing.
    if (vector.m_Range > 0.0f && (flags & kAdjustBitsToRange) != 0)
    {
        // An infinite or huge range adds at most what the limit below keeps anyway.
        const double extra = std::ceil(std::log2(static_cast<double>(vector.m_Range)));
        bits += extra > 0.0 ? static_cast<int>(std::min(extra, double(kMaxFloatBits))) : 0;
    }
    bits = std::clamp(bits, 0, kMaxFloatBits);
    // A constant array is fully described by m_Start, so it stores no bits and unpacks to that
    // value.
    if (count > 0 && minimum == maximum)
        bits = 0;
    vector.m_NumItems = count;
    vector.m_BitSize = static_cast<uint8_t>(bits);
    vector.m_Data.clear();
    vector.m_Data.resize_initialized(ByteCount(count, bits), uint8_t{0});
    if (bits == 0)
        return;
    const float inverse = vector.m_Range > 0.0f ? 1.0f / vector.m_Range : 0.0f;
    const uint64_t largest = MaxValue(bits);
    BitCursor cursor(0);
    for (int j = 0; j < chunkCount; ++j)
    {
        const float* chunk = reinterpret_cast<const float*>(bytes + static_cast<size_t>(chunkStride) * j);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            // NaN values (and an infinite range) quantise to the start.
            float t = (chunk[i] - vector.m_Start) * inverse;
            t = t >= 0.0f ? std::min(t, 1.0f) : 0.0f;
            // The outer min is needed at 24 bits: 16777215 + 0.5 rounds to 16777216 in float,
            // whose low 24 bits are all zero, so the maximum would be stored as the minimum.
            const uint64_t q = std::min<uint64_t>(static_cast<uint64_t>(t * static_cast<float>(largest) + 0.5f), largest);
            cursor.Write(vector.m_Data.data(), static_cast<uint32_t>(q), bits);
        }
    }
}

void UnpackFloats(const PackedBitVectorFloat& vector, float* destination, int itemsPerChunk, int chunkStride,
                  int startItem, int chunkCount)
{
    const int bits = vector.m_BitSize;
    // With no bits, every item is read as 0 and the result is m_Start, so the divisor MaxValue(0),
    // which is zero, must be avoided.
    const double scale = bits > 0 ? static_cast<double>(vector.m_Range) / static_cast<double>(MaxValue(bits))
                                  : static_cast<double>(vector.m_Range);
    // The division drops an incomplete last chunk: 10 items in chunks of 3 give 3 chunks.
    if (chunkCount < 0)
        chunkCount = itemsPerChunk > 0 ? static_cast<int>(vector.m_NumItems / static_cast<uint32_t>(itemsPerChunk)) : 0;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(destination);
    BitCursor cursor(static_cast<uint64_t>(startItem) * static_cast<uint64_t>(bits));
    for (int j = 0; j < chunkCount; ++j)
    {
        float* chunk = reinterpret_cast<float*>(bytes + static_cast<size_t>(chunkStride) * j);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            const uint32_t q = bits > 0 ? cursor.Read(vector.m_Data.data(), bits) : 0;
            chunk[i] = static_cast<float>(scale * q + static_cast<double>(vector.m_Start));
        }
    }
}

void PackInts(PackedBitVectorInt& vector, const uint32_t* values, uint32_t count)
{
    PackIntValues(vector, values, count);
}

void PackInts(PackedBitVectorInt& vector, const uint16_t* values, uint32_t count)
{
    PackIntValues(vector, values, count);
}

void UnpackInts(const PackedBitVectorInt& vector, uint32_t* destination)
{
    UnpackIntValues(vector, destination);
}

void UnpackInts(const PackedBitVectorInt& vector, uint16_t* destination)
{
    UnpackIntValues(vector, destination);
}

// Stores the three components other than the largest in magnitude, and rebuilds that one from the
// unit length. Each quaternion takes 3 + 9 + 10 + 10 = 32 bits, so the input should be normalised.
void PackQuaternions(PackedBitVectorQuat& vector, const float* quaternions, uint32_t count)
{
    vector.m_NumItems = count;
    vector.m_Data.clear();
    vector.m_Data.resize_initialized(static_cast<size_t>(count) * 4, uint8_t{0});
    BitCursor cursor(0);
    for (uint32_t q = 0; q < count; ++q)
    {
        const float* c = quaternions + static_cast<size_t>(q) * 4;
        int largest = 0;
        for (int i = 1; i < 4; ++i)
            if (std::fabs(c[i]) > std::fabs(c[largest]))
                largest = i;
        // The low two bits name the omitted component and bit 2 holds its sign, which the square
        // root cannot recover. For (0, 0, 0, -1) the code is 3 + 4 = 7.
        const uint32_t code = static_cast<uint32_t>(largest) + (c[largest] < 0.0f ? 4u : 0u);
        cursor.Write(vector.m_Data.data(), code, 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            // The component cyclically after the omitted one gets 9 bits; UnpackQuaternions
            // repeats this rule, and the two must change together.
            const int bits = i == (largest + 1) % 4 ? 9 : 10;
            float t = (c[i] + 1.0f) * 0.5f;
            t = t >= 0.0f ? std::min(t, 1.0f) : 0.0f;
            cursor.Write(vector.m_Data.data(), static_cast<uint32_t>(t * static_cast<float>(MaxValue(bits))), bits);
        }
    }
}

void UnpackQuaternions(const PackedBitVectorQuat& vector, float* destination)
{
    BitCursor cursor(0);
    for (uint32_t q = 0; q < vector.m_NumItems; ++q)
    {
        float* c = destination + static_cast<size_t>(q) * 4;
        const uint32_t code = cursor.Read(vector.m_Data.data(), 3);
        const int largest = static_cast<int>(code & 3u);
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const int bits = i == (largest + 1) % 4 ? 9 : 10;
            const uint32_t value = cursor.Read(vector.m_Data.data(), bits);
            c[i] = static_cast<float>(value / (static_cast<double>(MaxValue(bits)) * 0.5) - 1.0);
            sum += c[i] * c[i];
        }
        // Stored components whose squares sum to more than 1 would give the square root of a
        // negative number, so the rest is held at zero.
        const float rest = 1.0f - sum;
        c[largest] = rest > 0.0f ? std::sqrt(rest) : 0.0f;
        if ((code & 4u) != 0)
            c[largest] = -c[largest];
    }
}

bool IsConsistent(const PackedBitVectorFloat& vector)
{
    if (vector.m_BitSize > kMaxFloatBits || (vector.m_BitSize == 0 && vector.m_NumItems > kMaxItemsWithoutBits))
        return false;
    // Demands the exact size, since the cursor reads as many bytes as the count and width imply.
    return vector.m_Data.size() == ByteCount(vector.m_NumItems, vector.m_BitSize);
}

bool IsConsistent(const PackedBitVectorInt& vector)
{
    if (vector.m_BitSize > kMaxIntBits || (vector.m_BitSize == 0 && vector.m_NumItems > kMaxItemsWithoutBits))
        return false;
    return vector.m_Data.size() == ByteCount(vector.m_NumItems, vector.m_BitSize);
}

bool IsConsistent(const PackedBitVectorQuat& vector)
{
    return vector.m_Data.size() == static_cast<size_t>(vector.m_NumItems) * 4;
}
} // namespace PackedBitVector
