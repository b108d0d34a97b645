/*
 * Stores colour and alpha keys, samples them at four times per call, and flattens a gradient into
 * a breakpoint table. Both kinds of key share the entries of m_Keys but have separate counts and
 * time arrays, so the setters write and swap just their own channels. Evaluation scales the input
 * time to the stored 16-bit range, clamps it to the key range and searches forward, so the times
 * must be sorted before it runs. OptimizedGradient::Generate reads the key times directly for its
 * breakpoints, then samples the colours through Evaluate4Color32.
 */
#include "Runtime/Math/Gradient.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Math/SimdMath.h"

namespace
{
// Time in 0..1 to the stored 16-bit form; NaN counts as 0.
uint16_t TimeToStored(float t)
{
    const float clamped = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 32767.5 + 0.5 = 32768.
    return static_cast<uint16_t>(clamped * 65535.0f + 0.5f);
}

// Channel in 0..1 to a byte: clamped, times 255, plus 0.5, truncated; NaN counts as 0.
uint8_t ChannelToByte(float v)
{
    const float clamped = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

// Stable exchange sort (gnome sort) of n keys by their times; swap() exchanges key data.
template <class Swap>
void GnomeSort(uint16_t* times, int n, Swap swapKeys)
{
    // Times 3, 1, 2 become 1, 3, 2, then 1, 2, 3: after each swap the index steps back to test the
    // moved key against its new neighbour. With n of 0 or 1 the loop does not run.
    int i = 1;
    while (i < n)
    {
        // The strict comparison leaves equal times in input order, which makes the sort stable; i
        // > 0 stops the walk back at the first key.
        if (i > 0 && times[i] < times[i - 1])
        {
            std::swap(times[i], times[i - 1]);
            swapKeys(i, i - 1);
            --i;
        }
        else
        {
            ++i;
        }
    }
}

// Keys of one kind that evaluation uses; 0 when there are fewer than two (the channels then
// stay at 1.0).
int UsableKeyCount(uint8_t count)
{
    return count < 2 ? 0 : std::min<int>(count, Gradient::kMaxKeys);
}

// A time in 0..65535 clamped to the key range [first, last]; NaN counts as the first key.
float ClampToKeys(float t, float first, float last)
{
    return t > first ? (t < last ? t : last) : first;
}

// The first key from 1 whose time is at least t, and the weight of that key against the key
// before it (the key distance taken as at least 1e-6).
int BlendSegment(const uint16_t* keyTimes, int n, float t, float& weight)
{
    // Needs n of at least 2, which UsableKeyCount ensures. Stopping at n - 1 keeps the index valid
    // even when no key time reaches t.
    int i = 1;
    while (i < n - 1 && static_cast<float>(keyTimes[i]) < t)
        ++i;
    const float t0 = keyTimes[i - 1];
    // With sorted keys a zero span is met just when the first two keys share a time and t lies on
    // it; the floor then turns 0 / 0 into weight 0, so the first key wins.
    const float span = std::max(static_cast<float>(keyTimes[i]) - t0, 1e-6f);
    weight = std::min((t - t0) / span, 1.0f);
    return i;
}

// The first key whose time is at least t (t lies in the key range, so the last key at most).
int FixedKey(const uint16_t* keyTimes, int n, float t)
{
    // Starts at 0, unlike BlendSegment, because a step needs no key before it. A key's value
    // therefore holds from just after the previous key up to and including its own time: with keys
    // at 0, 32768 and 65535, t = 26214 picks the second.
    int i = 0;
    while (i < n - 1 && static_cast<float>(keyTimes[i]) < t)
        ++i;
    return i;
}

void ToBytes(const ColorRGBAf in[4], ColorRGBA32 out[4])
{
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = ColorRGBA32(ChannelToByte(in[lane].r), ChannelToByte(in[lane].g), ChannelToByte(in[lane].b),
                                ChannelToByte(in[lane].a));
}
} // namespace

Gradient::Gradient()
{
    std::memset(m_Keys, 0, sizeof(m_Keys));
    std::memset(m_ColorTimes, 0, sizeof(m_ColorTimes));
    std::memset(m_AlphaTimes, 0, sizeof(m_AlphaTimes));
    m_Keys[0] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Keys[1] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
    m_Mode = kGradientModeBlend;
}

void Gradient::SetColorKeys(const GradientColorKey* keys, int count)
{
    // A null array counts as no keys. Entry 0 then keeps its present colour, which
    // ConvertToTwoColorKeys spreads over the whole range.
    const int n = keys == nullptr ? 0 : std::clamp(count, 0, static_cast<int>(kMaxKeys));
    m_NumColorKeys = static_cast<uint8_t>(n);
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].r = keys[i].color.r;
        m_Keys[i].g = keys[i].color.g;
        m_Keys[i].b = keys[i].color.b;
        m_ColorTimes[i] = TimeToStored(keys[i].time);
    }
    // The swap leaves alpha alone, since the alpha in the same entry belongs to an alpha key with
    // its own time and order.
    GnomeSort(m_ColorTimes, n,
              [this](int a, int b)
              {
                  std::swap(m_Keys[a].r, m_Keys[b].r);
                  std::swap(m_Keys[a].g, m_Keys[b].g);
                  std::swap(m_Keys[a].b, m_Keys[b].b);
              });
    // Must come after the count and entry 0 are written, as it reads both.
    ConvertToTwoColorKeys();
}

void Gradient::SetAlphaKeys(const GradientAlphaKey* keys, int count)
{
    const int n = keys == nullptr ? 0 : std::clamp(count, 0, static_cast<int>(kMaxKeys));
    m_NumAlphaKeys = static_cast<uint8_t>(n);
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = keys[i].alpha;
        m_AlphaTimes[i] = TimeToStored(keys[i].time);
    }
    GnomeSort(m_AlphaTimes, n, [this](int a, int b) { std::swap(m_Keys[a].a, m_Keys[b].a); });
    ConvertToTwoAlphaKeys();
}

void Gradient::ConvertToTwoColorKeys()
{
    if (m_NumColorKeys >= 2)
        return;
    // A single key loses its own time here: one key at 0.3 becomes the same colour at both ends,
    // so the gradient is constant.
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
}

void Gradient::ConvertToTwoAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
}

bool Gradient::operator==(const Gradient& other) const
{
    if (m_Mode != other.m_Mode || m_NumColorKeys != other.m_NumColorKeys || m_NumAlphaKeys != other.m_NumAlphaKeys)
        return false;
    // The counts are public fields, so they are bounded before they set the length of the memory
    // comparisons.
    const int colorKeys = std::min<int>(m_NumColorKeys, kMaxKeys);
    const int alphaKeys = std::min<int>(m_NumAlphaKeys, kMaxKeys);
    if (std::memcmp(m_ColorTimes, other.m_ColorTimes, colorKeys * sizeof(uint16_t)) != 0 ||
        std::memcmp(m_AlphaTimes, other.m_AlphaTimes, alphaKeys * sizeof(uint16_t)) != 0)
        return false;
    // Floats are compared by their bytes: 0.0 and -0.0 differ, while identical NaN patterns match.
    return std::memcmp(m_Keys, other.m_Keys, std::max(colorKeys, alphaKeys) * sizeof(ColorRGBAf)) == 0;
}

void Gradient::Evaluate4(const float times[4], ColorRGBAf out[4]) const
{
    // Modes are not validated: SetMode accepts any integer, and every value other than blend
    // evaluates as fixed.
    if (m_Mode == kGradientModeBlend)
        EvaluateBlend4(times, out);
    else
        EvaluateFixed4(times, out);
}

void Gradient::EvaluateBlend4(const float times[4], ColorRGBAf out[4]) const
{
    const int colorKeys = UsableKeyCount(m_NumColorKeys);
    const int alphaKeys = UsableKeyCount(m_NumAlphaKeys);
    for (int lane = 0; lane < 4; ++lane)
    {
        ColorRGBAf& c = out[lane];
        c = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        // Brings the time to the unit of the stored keys, without rounding, so that blending stays
        // finer than the 16-bit steps.
        const float t = times[lane] * 65535.0f;
        if (colorKeys != 0)
        {
            const float clamped = ClampToKeys(t, m_ColorTimes[0], m_ColorTimes[colorKeys - 1]);
            float f;
            // Colour and alpha are searched separately because their keys may lie at different
            // times. For keys at 0 and 65535 a time of 0.25 gives i = 1 and f = 0.25.
            const int i = BlendSegment(m_ColorTimes, colorKeys, clamped, f);
            const ColorRGBAf& a = m_Keys[i - 1];
            const ColorRGBAf& b = m_Keys[i];
            c.r = a.r + f * (b.r - a.r);
            c.g = a.g + f * (b.g - a.g);
            c.b = a.b + f * (b.b - a.b);
        }
        if (alphaKeys != 0)
        {
            const float clamped = ClampToKeys(t, m_AlphaTimes[0], m_AlphaTimes[alphaKeys - 1]);
            float f;
            const int i = BlendSegment(m_AlphaTimes, alphaKeys, clamped, f);
            c.a = m_Keys[i - 1].a + f * (m_Keys[i].a - m_Keys[i - 1].a);
        }
    }
}

void Gradient::EvaluateFixed4(const float times[4], ColorRGBAf out[4]) const
{
    const int colorKeys = UsableKeyCount(m_NumColorKeys);
    const int alphaKeys = UsableKeyCount(m_NumAlphaKeys);
    for (int lane = 0; lane < 4; ++lane)
    {
        ColorRGBAf& c = out[lane];
        c = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        const float t = times[lane] * 65535.0f;
        if (colorKeys != 0)
        {
            const ColorRGBAf& key =
                m_Keys[FixedKey(m_ColorTimes, colorKeys, ClampToKeys(t, m_ColorTimes[0], m_ColorTimes[colorKeys - 1]))];
            c.r = key.r;
            c.g = key.g;
            c.b = key.b;
        }
        if (alphaKeys != 0)
            c.a = m_Keys[FixedKey(m_AlphaTimes, alphaKeys, ClampToKeys(t, m_AlphaTimes[0], m_AlphaTimes[alphaKeys - 1]))].a;
    }
}

void Gradient::Evaluate4Color32(const float times[4], ColorRGBA32 out[4]) const
{
    ColorRGBAf colors[4];
    Evaluate4(times, colors);
    ToBytes(colors, out);
}

void Gradient::EvaluateBlend4Color32(const float times[4], ColorRGBA32 out[4]) const
{
    ColorRGBAf colors[4];
    EvaluateBlend4(times, colors);
    ToBytes(colors, out);
}

void Gradient::EvaluateFixed4Color32(const float times[4], ColorRGBA32 out[4]) const
{
    ColorRGBAf colors[4];
    EvaluateFixed4(times, colors);
    ToBytes(colors, out);
}

// Collects the key times of both kinds, removes duplicates, sorts, closes the list with 1.0, then
// samples colours and computes reciprocal spacings. The order matters: sampling reads all 16
// times, so the unused tail must be filled first. Eight colour and eight alpha keys give at most
// 16 times, which is exactly the capacity.
void OptimizedGradient::Generate(const Gradient& gradient)
{
    const int colorKeys = std::clamp<int>(gradient.m_NumColorKeys, 0, Gradient::kMaxKeys);
    const int alphaKeys = std::clamp<int>(gradient.m_NumAlphaKeys, 0, Gradient::kMaxKeys);

    // The two conversions differ by one unit in the last place for some times (257 is the
    // smallest), so a colour key and an alpha key there give two breakpoints.
    int n = 0;
    for (int i = 0; i < colorKeys; ++i)
        times[n++] = gradient.m_ColorTimes[i] * 1.5259022e-5f;
    for (int i = 0; i < alphaKeys; ++i)
        times[n++] = gradient.m_AlphaTimes[i] / 65535.0f;

    // Duplicates are replaced by the current last time; the sort below restores the order.
    for (int i = 0; i < n; ++i)
    {
        // After a replacement j stays put, because the time moved into its place has not been
        // compared yet.
        for (int j = i + 1; j < n;)
        {
            if (times[j] == times[i])
                times[j] = times[--n];
            else
                ++j;
        }
    }

    // Fixed mode: each step happens one unit before its key.
    if (gradient.m_Mode == kGradientModeFixed)
    {
        for (int i = 0; i < n; ++i)
            times[i] -= 1.0f / 65535.0f;
    }

    for (int i = 1; i < n; ++i)
    {
        const float t = times[i];
        int j = i;
        for (; j > 0 && times[j - 1] > t; --j)
            times[j] = times[j - 1];
        times[j] = t;
    }

    // With 16 distinct times there is no room to append, so the largest one gives way to 1.0.
    if (n < kMaxTimes)
        times[n++] = 1.0f;
    else
        times[kMaxTimes - 1] = 1.0f;
    count = n;
    for (int i = n; i < kMaxTimes; ++i)
        times[i] = 1.0f;

    // Entries past count are sampled at 1.0 as well, so they hold the gradient's end colour
    // instead of stale data.
    for (int i = 0; i < kMaxTimes; i += 4)
        gradient.Evaluate4Color32(times + i, colors + i);

    invDeltas[0] = 0.0f;
    for (int i = 1; i < kMaxTimes; i += 4)
    {
        // The 16-byte alignment is required by _mm_load_ps and _mm_store_ps.
        alignas(16) float deltas[4];
        for (int k = 0; k < 4; ++k)
        {
            // Groups start at 1, 5, 9 and 13; the last would reach index 16, so its fourth lane
            // repeats 15 and the copy loop below drops it.
            const int index = std::min(i + k, static_cast<int>(kMaxTimes) - 1);
            // Repeated times, such as the 1.0 entries of the tail, have no spacing; the floor
            // keeps their reciprocal finite, near one million.
            deltas[k] = std::max(times[index] - times[index - 1], 0.000001f);
        }
        alignas(16) float reciprocal[4];
        _mm_store_ps(reciprocal, simd::Reciprocal(_mm_load_ps(deltas)));
        for (int k = 0; k < 4 && i + k < kMaxTimes; ++k)
            invDeltas[i + k] = reciprocal[k];
    }
}
