/*
 * Converts a rotation curve to packed vectors and back. Packing turns times into differences of
 * hundredths, lays values out as four floats per key and writes the in-slopes as one block,
 * followed by a block of out-slopes when both are kept. Unpacking tells the two slope layouts
 * apart by the item count alone, so both directions must agree on that order. The record is
 * checked before buffers are sized from its counts, and the target is written last.
 */
#include "Runtime/Graphics/Mesh/CompressedAnimationCurve.h"
#include <cmath>
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr int kSlopeBits = 6;

// (time - base) in hundredths, truncated; out-of-range and NaN times clamp instead of
// overflowing the conversion.
uint32_t QuantiseTime(float time, float base)
{
    // Computed in double so that the subtraction and scaling add no float rounding of their own;
    // 0.256 with base 0 becomes 25.
    const double v = (static_cast<double>(time) - base) * 100.0;
    // Written as a negated comparison so that NaN, which fails it, also ends up as 0.
    if (!(v >= 0.0))
        return 0;
    if (v >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

bool HasNaN(const Quaternionf& q)
{
    return std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w);
}

void CopySlope(const float* source, Quaternionf& slope)
{
    slope = Quaternionf(source[0], source[1], source[2], source[3]);
}
} // namespace

void CompressedAnimationCurve::CompressRotationCurve(const QuaternionCurve& source)
{
    const AnimationCurveQuat::KeyframeContainer& keys = source.curve.GetArray();
    const uint32_t n = static_cast<uint32_t>(keys.size());

    // Starts at 0, so the base is the earliest negative time or else 0. Without negative times the
    // first difference therefore holds the first key's own time.
    float base = 0.0f;
    for (const auto& key : keys)
        base = key.time < base ? key.time : base;
    dynamic_array<uint32_t> deltas(n, kMemTempAlloc);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint32_t q = QuantiseTime(keys[i].time, base);
        // Times 0, 0.25, 0.5 and 1 quantise to 0, 25, 50 and 100 and are stored as 0, 25, 25 and
        // 50. Small differences need fewer bits than absolute times.
        deltas[i] = q - previous;
        previous = q;
    }
    PackedBitVector::PackInts(m_Times, deltas.data(), n);

    dynamic_array<float> values(size_t(n) * 4, kMemTempAlloc);
    for (uint32_t i = 0; i < n; ++i)
    {
        values[4 * i + 0] = keys[i].value.x;
        values[4 * i + 1] = keys[i].value.y;
        values[4 * i + 2] = keys[i].value.z;
        values[4 * i + 3] = keys[i].value.w;
    }
    PackedBitVector::PackQuaternions(m_Values, values.data(), n);

    // The stored form carries out-slopes only when some in-slope holds a NaN; otherwise readers
    // take each key's in-slope for both sides.
    bool separate = false;
    for (const auto& key : keys)
        separate = separate || HasNaN(key.inSlope);
    // Eight floats per key with separate out-slopes, otherwise four.
    dynamic_array<float> slopes(size_t(n) * (separate ? 8 : 4), kMemTempAlloc);
    for (uint32_t i = 0; i < n; ++i)
    {
        const Quaternionf& in = keys[i].inSlope;
        float* inOut = &slopes[4 * i];
        inOut[0] = in.x, inOut[1] = in.y, inOut[2] = in.z, inOut[3] = in.w;
        if (separate)
        {
            const Quaternionf& out = keys[i].outSlope;
            // Out-slopes start after the in-slopes of all n keys, not beside their own key's
            // in-slope.
            float* o = &slopes[size_t(4) * n + 4 * i];
            o[0] = out.x, o[1] = out.y, o[2] = out.z, o[3] = out.w;
        }
    }
    // Packed as single floats, so the components of both blocks share one range and its 6-bit
    // steps.
    PackedBitVector::PackFloats(m_Slopes, slopes.data(), 1, 4, static_cast<int>(slopes.size()), kSlopeBits, 0);

    m_PreInfinity = source.curve.GetPreInfinityInternal();
    m_PostInfinity = source.curve.GetPostInfinityInternal();
    m_Path = source.path;
}

bool CompressedAnimationCurve::DecompressRotationCurve(QuaternionCurve& target) const
{
    // Must precede the unpacking, which reads as many items as the counts claim.
    FAIL_IF_V(!PackedBitVector::IsConsistent(m_Times) || !PackedBitVector::IsConsistent(m_Values) ||
                  !PackedBitVector::IsConsistent(m_Slopes),
              false, "Compressed rotation curve '%s': a packed vector does not hold its items", m_Path.c_str());
    const uint32_t n = m_Times.m_NumItems;
    FAIL_IF_V(n > kMaxKeyCount || m_Values.m_NumItems > kMaxKeyCount || m_Slopes.m_NumItems > 8 * kMaxKeyCount, false,
              "Compressed rotation curve '%s': %u keys is more than a curve may hold", m_Path.c_str(), n);

    dynamic_array<uint32_t> deltas(n, kMemTempAlloc);
    PackedBitVector::UnpackInts(m_Times, deltas.data());
    dynamic_array<float> values(size_t(m_Values.m_NumItems) * 4, kMemTempAlloc);
    PackedBitVector::UnpackQuaternions(m_Values, values.data());
    dynamic_array<float> slopes(m_Slopes.m_NumItems, kMemTempAlloc);
    if (m_Slopes.m_NumItems > 0)
        PackedBitVector::UnpackFloats(m_Slopes, slopes.data(), 1, 4, 0, -1);
    // The 64-bit product keeps the comparison exact. With 10 keys, 80 slope floats mean separate
    // out-slopes and 40 mean shared ones.
    const bool separate = m_Slopes.m_NumItems == 8ull * n;

    AnimationCurveQuat::KeyframeContainer& keys = target.curve.GetArray();
    keys.resize_uninitialized(n);
    // Summed as integers and scaled per key, so rounding errors do not build up along the curve.
    uint32_t sum = 0;
    const Quaternionf zero(0, 0, 0, 0);
    for (uint32_t i = 0; i < n; ++i)
    {
        auto& key = keys[i];
        sum += deltas[i];
        key.time = static_cast<float>(static_cast<double>(sum) * 0.01);
        key.value = i < m_Values.m_NumItems ? Quaternionf(values[4 * i], values[4 * i + 1], values[4 * i + 2],
                                                          values[4 * i + 3])
                                            : Quaternionf(0, 0, 0, 1);
        const uint64_t inAt = uint64_t(4) * i;
        // For key 2 of 10, in-slopes start at float 8 and separate out-slopes at 48; when shared,
        // both read from 8.
        const uint64_t outAt = separate ? uint64_t(4) * n + inAt : inAt;
        key.inSlope = zero;
        key.outSlope = zero;
        // All four components must be present; a partly stored slope stays zero.
        if (inAt + 4 <= slopes.size())
            CopySlope(&slopes[inAt], key.inSlope);
        if (outAt + 4 <= slopes.size())
            CopySlope(&slopes[outAt], key.outSlope);
        // The record carries no weighting, so the keys get mode 0 and the default weights.
        key.weightedMode = 0;
        key.inWeight = Quaternionf(kDefaultKeyframeWeight, kDefaultKeyframeWeight, kDefaultKeyframeWeight,
                                   kDefaultKeyframeWeight);
        key.outWeight = key.inWeight;
    }
    target.curve.SetPreInfinityInternal(m_PreInfinity);
    target.curve.SetPostInfinityInternal(m_PostInfinity);
    target.path = m_Path;
    return true;
}
