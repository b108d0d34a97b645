/*
 * Feeds 128-bit hashes or quantised floats through SpookyHash, whose two 64-bit values serve as
 * seeds on entry and as the result on return.
 */
#include "Runtime/Utilities/HashFunctions.h"
#include <cmath>
#include <limits>
#include "Runtime/Utilities/SpookyV2.h"

namespace
{
// Out-of-range and NaN inputs saturate instead of overflowing the integer conversion.
int32_t Quantize(float value)
{
    // 0.0014 gives 1.9 and so 1, while -0.0014 gives -0.9 and so 0.
    const float scaled = value * 1000.0f + 0.5f;
    if (std::isnan(scaled))
        return 0;
    // 2147483648 is 2^31, one above the largest int32_t, which a float cannot hold exactly.
    if (scaled >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (scaled <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

Hash128 HashQuantized(const float* values, int count)
{
    // Room for a 4x4 matrix, so count must not exceed 16.
    int32_t quantized[16];
    for (int i = 0; i < count; ++i)
        quantized[i] = Quantize(values[i]);
    uint64_t first = 0;
    uint64_t second = 0;
    SpookyHash::Hash128(quantized, sizeof(int32_t) * static_cast<size_t>(count), &first, &second);
    return Hash128(first, second);
}
} // namespace

Hash128 HashCombine128(const Hash128& start, const Hash128& a, const Hash128& b)
{
    uint64_t first = start.hashData.u64[0];
    uint64_t second = start.hashData.u64[1];
    // The second call continues from the first one's result, so swapping a and b generally changes
    // the hash.
    SpookyHash::Hash128(a.hashData.bytes, 16, &first, &second);
    SpookyHash::Hash128(b.hashData.bytes, 16, &first, &second);
    return Hash128(first, second);
}

Hash128 HashMatrix4x4(const float values[16])
{
    return HashQuantized(values, 16);
}

Hash128 HashVector3(const float values[3])
{
    return HashQuantized(values, 3);
}
