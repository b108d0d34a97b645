/*
 * Evaluates keyframed curves by turning the segment around a time into a cubic and keeping it in a
 * cache until a time outside it is asked for. A cache miss wraps or clamps the time, finds the two
 * neighbouring keys, then either fills the cache or, for weighted and ping-pong cases,
 * interpolates directly. The search relies on keys in ascending time order. Methods here that
 * change keys or infinity modes also reset the curve's own caches, since a cached cubic holds
 * copies of key data.
 */
#include "Runtime/Math/AnimationCurve.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Values are handled as runs of floats: one for float, three for Vector3f, four for
// Quaternionf.
template <class T>
constexpr int kComponents = static_cast<int>(sizeof(T) / sizeof(float));

// Requires T to be nothing but packed floats, since the value is read and written as a plain float
// array.
template <class T>
inline float* Components(T& v)
{
    return reinterpret_cast<float*>(&v);
}
template <class T>
inline const float* Components(const T& v)
{
    return reinterpret_cast<const float*>(&v);
}

template <class T>
inline T Filled(float f)
{
    T v;
    float* c = Components(v);
    for (int i = 0; i < kComponents<T>; ++i)
        c[i] = f;
    return v;
}

template <class T>
inline bool AllFinite(const T& v)
{
    const float* c = Components(v);
    for (int i = 0; i < kComponents<T>; ++i)
        if (!std::isfinite(c[i]))
            return false;
    return true;
}

// Exact comparison: a NaN component makes the values unequal, while two equal infinities, such as
// stepped slopes, match.
template <class T>
inline bool ComponentsEqual(const T& a, const T& b)
{
    const float* ca = Components(a);
    const float* cb = Components(b);
    for (int i = 0; i < kComponents<T>; ++i)
        if (!(ca[i] == cb[i]))
            return false;
    return true;
}

// Quaternion curves step as a whole: any stepped component holds the whole left value.
template <class T>
constexpr bool kStepsAsWhole = false;
template <>
constexpr bool kStepsAsWhole<Quaternionf> = true;

// Serves both as the stepped slope marker and as the open end of a cache interval.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One marked side is enough to step the segment. Negative infinity is not a marker.
inline bool IsStepped(float outSlope, float inSlope)
{
    return outSlope == kInfinity || inSlope == kInfinity;
}

// The keys of one curve over [begin, end]; a zero (or broken) range maps every time to begin.
inline float RepeatTime(float t, float begin, float end)
{
    const float range = end - begin;
    // Written as a negated comparison so that a NaN range also takes this exit.
    if (!(range > 0.0f))
        return begin;
    // With keys from 1 to 3, t = 6 gives d = 5, less two whole ranges of 2, so the result is 2.
    // The floor also handles times before begin: t = 0 gives d = -1 and again 2.
    const float d = t - begin;
    return begin + (d - range * std::floor(d / range));
}

inline float PingPongTime(float t, float begin, float end)
{
    const float range = end - begin;
    if (!(range > 0.0f))
        return begin;
    const float d = t - begin;
    // k is the signed distance from the turning point at end, within a period of two ranges. With
    // keys from 1 to 3, t = 4 gives k = 3 - 0 - 2 = 1 and the result 2, one unit back from the
    // end.
    const float k = d - 2.0f * range * std::floor(d / (2.0f * range)) - range;
    return begin + (range - std::fabs(k));
}

// Real cube root as sign(v) * exp(log(|v|) / 3): the logarithm in single precision, the
// division and the exponential in double, rounded back to single.
inline float CubeRoot(float v)
{
    // Zero needs no special case: its logarithm is -infinity, whose exponential is 0.
    const float logMagnitude = std::log(std::fabs(v));
    const float root = static_cast<float>(std::exp(static_cast<double>(logMagnitude) / 3.0));
    return v < 0.0f ? -root : root;
}

// False for NaN, so a failed root is rejected like one out of range.
inline bool InUnitRange(float u)
{
    return u >= 0.0f && u <= 1.0f;
}
} // namespace

float SolveBezierParameter(float x, float p1, float p2)
{
    // Coefficients of the time Bezier in power form, a*u^3 + b*u^2 + c*u = x. Handles at 1/3 and
    // 2/3 give a and b near 0 and c = 1, which is the linear case u = x.
    const float a = 3.0f * p1 - 3.0f * p2 + 1.0f;
    const float b = 3.0f * p2 - 6.0f * p1;
    const float c = 3.0f * p1;
    // When no root lies in [0, 1], the answer is the end of the segment nearer to x.
    const float fallback = x < 0.5f ? 0.0f : 1.0f;

    if (std::fabs(a) > 0.001f)
    {
        // Substituting u = y + p removes the square term and leaves y^3 + 3*r*y - 2*q = 0. The
        // sign of D then tells whether there is one real root to compute or three distinct ones.
        const float p = -b / (3.0f * a);
        const float q = p * p * p + (b * c + 3.0f * a * x) / (6.0f * a * a);
        const float r = c / (3.0f * a) - p * p;
        const float D = q * q + r * r * r;
        if (D >= 0.0f)
        {
            // The two cube roots of q +- sqrt(D) multiply to -r. The one formed without
            // cancellation gives the other: in single precision q - sqrt(D) is often all
            // rounding noise (D rounds to q^2), which would put u off by several thousandths.
            const float s = std::sqrt(D);
            const float k = CubeRoot(q >= 0.0f ? q + s : q - s);
            // k is 0 only when q and D are both 0, a triple root at p; the test avoids dividing by
            // zero.
            const float u = k == 0.0f ? p : k - r / k + p;
            return InUnitRange(u) ? u : fallback;
        }
        // Three real roots, found by trigonometry 120 degrees apart. For p1 = 0, p2 = 1 and x =
        // 0.5: p = 0.5, q = 0, D = -1/64, so phi is 90 degrees and m = 1. The candidates are about
        // 1.366, -0.366 and 0.5, and only the last is in range.
        const float phi = std::atan2(std::sqrt(-D), q);
        const float m = 2.0f * CubeRoot(std::sqrt(q * q - D));
        const float candidates[3] = {
            p + m * std::cos(phi / 3.0f),
            p + m * std::cos(phi / 3.0f + 2.0943952f),
            p + m * std::cos(phi / 3.0f - 2.0943952f),
        };
        for (float u : candidates)
            if (InUnitRange(u))
                return u;
        return fallback;
    }
    if (std::fabs(b) > 0.001f)
    {
        // Roots of b*u^2 + c*u - x = 0. With b = 1, c = 0 and x = 0.25, D is 1, so u0 = -0.5 is
        // rejected and u1 = 0.5 is returned.
        const float D = c * c + 4.0f * b * x;
        if (D >= 0.0f)
        {
            const float s = std::sqrt(D);
            const float u0 = (-c - s) / (2.0f * b);
            if (InUnitRange(u0))
                return u0;
            const float u1 = (s - c) / (2.0f * b);
            if (InUnitRange(u1))
                return u1;
        }
        return fallback;
    }
    if (std::fabs(c) > 0.001f)
        return x / c;
    // A NaN p1 fails all three magnitude tests and ends here.
    return 0.0f;
}

template <class T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
    : time(inTime),
      value(inValue),
      inSlope(Filled<T>(0.0f)),
      outSlope(Filled<T>(0.0f)),
      weightedMode(kWeightedModeNone),
      inWeight(Filled<T>(kDefaultKeyframeWeight)),
      outWeight(Filled<T>(kDefaultKeyframeWeight))
{
}

template <class T>
void AnimationCurveCache<T>::Invalidate()
{
    index = 0;
    time = kInfinity;
    // The start alone would still accept t = +infinity; this end refuses it too.
    timeEnd = -kInfinity;
    for (T& c : coeff)
        c = Filled<T>(0.0f);
}

template <class T>
AnimationCurveTpl<T>::AnimationCurveTpl(MemLabelId label)
    : m_Curve(label), m_PreInfinity(kInfinityClamp), m_PostInfinity(kInfinityClamp), m_RotationOrder(kOrderDefault)
{
}

template <class T>
int AnimationCurveTpl<T>::ToPublicWrapMode(int internalCode)
{
    switch (internalCode)
    {
        case kInfinityPingPong: return 4;
        case kInfinityRepeat: return 2;
        case kInfinityClamp: return 8;
        case 3: return 0;
        default: return 8;
    }
}

template <class T>
void AnimationCurveTpl<T>::SetPreInfinityInternal(int mode)
{
    // Takes the internal code, not the public number that GetPreInfinity returns: 2 is clamp here
    // but loop there. The code is stored unchecked, and WrapTime treats one it does not know as
    // repeat.
    m_PreInfinity = mode;
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SetPostInfinityInternal(int mode)
{
    m_PostInfinity = mode;
    // A clamped tail is cached up to +infinity, so without this it would go on answering in the
    // old mode.
    InvalidateCache();
}

// Resets only the curve's own two caches. A cache supplied by a caller keeps its old segment until
// its holder invalidates it.
template <class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

// With three zero coefficients the cubic yields the value at any finite offset. The index is left
// alone, so the next key search still starts from the last segment used.
template <class T>
void AnimationCurveTpl<T>::SetConstantCache(Cache& cache, float start, float end, const T& value) const
{
    cache.time = start;
    cache.timeEnd = end;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = Filled<T>(0.0f);
    cache.coeff[3] = value;
}

template <class T>
bool AnimationCurveTpl<T>::EvaluateWithoutSearch(float t, const Cache& cache, T& result) const
{
    // False is returned only with two or more keys, which lets the callers index the first and
    // last key without checking.
    const size_t count = m_Curve.size();
    if (count == 1)
        result = m_Curve[0].value;
    else if (cache.Serves(t))
        result = EvaluateCubic(cache, t);
    else if (count == 0)
        result = Filled<T>(0.0f);
    else
        return false;
    return true;
}

template <class T>
T AnimationCurveTpl<T>::EvaluateSearching(float t, Cache* cacheArg) const
{
    Cache& cache = cacheArg != nullptr ? *cacheArg : m_Cache;
    T result;
    if (EvaluateWithoutSearch(t, cache, result))
        return result;

    const size_t count = m_Curve.size();
    const KeyframeType& first = m_Curve[0];
    const KeyframeType& last = m_Curve[count - 1];
    const float begin = first.time, end = last.time;
    // Wrapping against an infinite or NaN end would produce NaN times, so such a curve gives 0.
    if (!std::isfinite(begin) || !std::isfinite(end))
        return Filled<T>(0.0f);

    float f = t;
    float offset = 0.0f;
    // Cache intervals exclude their end, so a time equal to the last key already counts as past
    // the keys.
    if (end <= t)
    {
        switch (m_PostInfinity)
        {
            case kInfinityRepeat:
                // Rounding can push the repeated time slightly outside the keys, hence the clamp.
                f = std::min(std::max(RepeatTime(t, begin, end), begin), end);
                // The segment is cached shifted to where t lies, so later times in the same cycle
                // need no wrapping. With keys at 1 and 3, t = 6 gives f = 2 and offset 4, and the
                // cache serves 5 to 7.
                offset = t - f;
                break;
            case kInfinityClamp: SetConstantCache(cache, end, kInfinity, last.value); return last.value;
            // Ping-pong plays every other cycle backwards, which a cubic shifted in time cannot
            // represent, so it is interpolated without the cache.
            default: return EvaluateWithoutCache(t);
        }
    }
    else if (t < begin)
    {
        switch (m_PreInfinity)
        {
            case kInfinityRepeat:
                f = RepeatTime(t, begin, end);
                offset = t - f;
                break;
            // The interval reaches 1000 before t so that moving further back still hits the cache.
            // Its start must stay finite: an offset from -infinity times the zero coefficients
            // would be NaN.
            case kInfinityClamp: SetConstantCache(cache, t - 1000.0f, begin, first.value); return first.value;
            default: return EvaluateWithoutCache(t);
        }
    }

    return EvaluateSegment(cache, t, f, offset);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t, Cache* cacheArg) const
{
    // Clamped evaluation has its own cache because the two modes can give different answers for
    // the same time outside the keys.
    Cache& cache = cacheArg != nullptr ? *cacheArg : m_ClampCache;
    T result;
    if (EvaluateWithoutSearch(t, cache, result))
        return result;

    const size_t count = m_Curve.size();
    const KeyframeType& first = m_Curve[0];
    const KeyframeType& last = m_Curve[count - 1];
    // A time equal to the last key goes on to EvaluateSegment, where both indices become the last
    // key and the cubic at offset 0 gives its value.
    if (t > last.time)
    {
        SetConstantCache(cache, last.time, kInfinity, last.value);
        return last.value;
    }
    if (t < first.time)
    {
        SetConstantCache(cache, t - 1000.0f, first.time, first.value);
        return first.value;
    }

    return EvaluateSegment(cache, t, t, 0.0f);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateSegment(Cache& cache, float t, float wrapped, float offset) const
{
    int left, right;
    // The cache's old index is the starting hint here; CalculateCacheData replaces it afterwards.
    // The weighted exit passes t rather than wrapped because EvaluateWithoutCache does its own
    // wrapping.
    FindIndexForSampling(cache, wrapped, left, right);
    // Weighted segments are solved each time and never cached.
    if ((m_Curve[left].weightedMode & kWeightedModeOut) || (m_Curve[right].weightedMode & kWeightedModeIn))
        return EvaluateWithoutCache(t);
    CalculateCacheData(cache, left, right, offset);
    // Uses the unwrapped t, since the cached start time already includes the offset.
    return EvaluateCubic(cache, t);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    const size_t count = m_Curve.size();
    if (count == 0)
        return Filled<T>(0.0f);
    if (count == 1)
        return m_Curve[0].value;
    const float wrapped = WrapTime(t);
    int left, right;
    // The curve's own cache is only read, for its index. A stale index is harmless because the
    // probes check it against the key times.
    FindIndexForSampling(m_Cache, wrapped, left, right);
    return Interpolate(m_Curve[left], m_Curve[right], wrapped);
}

template <class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const size_t count = m_Curve.size();
    if (count == 0)
        return t;
    const float begin = m_Curve[0].time;
    const float end = m_Curve[count - 1].time;
    if (t < begin)
    {
        if (m_PreInfinity == kInfinityClamp)
            return begin;
        if (m_PreInfinity == kInfinityPingPong)
            return PingPongTime(t, begin, end);
        return RepeatTime(t, begin, end);
    }
    // The last key's time maps to itself here, even in repeat mode.
    if (t <= end)
        return t;
    if (m_PostInfinity == kInfinityClamp)
        return end;
    if (m_PostInfinity == kInfinityPingPong)
        return PingPongTime(t, begin, end);
    // Every code other than clamp and ping-pong ends up as repeat.
    return RepeatTime(t, begin, end);
}

template <class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& left, int& right) const
{
    const int count = static_cast<int>(m_Curve.size());
    const int last = count - 1;
    const KeyframeType* keys = m_Curve.data();
    const int a = cache.index;
    // A cache may come from a job that evaluated another (longer) curve: only an index
    // inside the keys is probed.
    if (a >= 0 && a < count)
    {
        if (keys[a].time < t)
        {
            // Forward playback usually lands a few keys on. With keys at 0, 1, 2, 3, 4, index 0
            // and t = 2.5, the third probe finds 3 > 2.5 and gives left 2, right 3.
            for (int i = 1; i <= 3; ++i)
            {
                if (a + i < count && keys[a + i].time > t)
                {
                    left = a + i - 1;
                    right = std::min(a + i, last);
                    return;
                }
            }
        }
        else
        {
            // Looks back at most two keys; the first step matches only when t equals the key's own
            // time. With index 3 and t = 1.5 in the same keys, the last step gives left 1, right
            // 2.
            for (int i = 0; i <= 2; ++i)
            {
                if (a - i >= 0 && keys[a - i].time <= t)
                {
                    left = a - i;
                    right = std::min(a - i + 1, last);
                    return;
                }
            }
        }
    }

    // n = the number of keys whose time is at most t.
    const KeyframeType* found =
        std::upper_bound(keys, keys + count, t, [](float time, const KeyframeType& key) { return time < key.time; });
    // For keys at 0, 1, 2 and t = 2, n is 3, so left and right both become 2. Callers must cope
    // with such a zero-length segment.
    const int n = static_cast<int>(found - keys);
    // A time before the first key (which the wrapping arithmetic can produce by rounding)
    // samples the first segment rather than index -1.
    left = std::max(n - 1, 0);
    right = std::min(n, last);
}

template <class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int left, int right, float timeOffset) const
{
    const KeyframeType& l = m_Curve[left];
    const KeyframeType& r = m_Curve[right];
    cache.index = left;
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;

    // The floor avoids dividing by zero for coinciding keys. The cached interval still uses the
    // real times, so it is then empty and serves nothing.
    const float dx = std::max(r.time - l.time, 0.0001f);
    // Hermite coefficients in seconds from the left key rather than as a fraction of the segment.
    // From value 0 at time 0 to value 4 at time 2 with flat slopes, c0 = -1 and c1 = 3, which
    // gives 2 at time 1 and 4 at time 2.
    const float L = 1.0f / (dx * dx);
    bool anyStepped = false;
    for (int i = 0; i < kComponents<T>; ++i)
    {
        const float lv = Components(l.value)[i];
        const float dy = Components(r.value)[i] - lv;
        const float m1 = Components(l.outSlope)[i];
        const float m2 = Components(r.inSlope)[i];
        float* c0 = Components(cache.coeff[0]) + i;
        float* c1 = Components(cache.coeff[1]) + i;
        float* c2 = Components(cache.coeff[2]) + i;
        float* c3 = Components(cache.coeff[3]) + i;
        *c0 = L * (m1 * dx + m2 * dx - 2.0f * dy) / dx;
        *c1 = L * (3.0f * dy - 2.0f * m1 * dx - m2 * dx);
        *c2 = m1;
        *c3 = lv;
        // An infinite slope has made the coefficients above infinite or NaN, so they are replaced
        // by a constant that holds the left value.
        if (IsStepped(m1, m2))
        {
            anyStepped = true;
            *c0 = *c1 = *c2 = 0.0f;
        }
    }
    // Holding some quaternion components while others move would blend two unrelated rotations.
    if (kStepsAsWhole<T> && anyStepped)
    {
        cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = Filled<T>(0.0f);
        cache.coeff[3] = l.value;
    }
}

template <class T>
T AnimationCurveTpl<T>::Interpolate(const KeyframeType& l, const KeyframeType& r, float t) const
{
    // Equal times occur when both indices are the last key; returning early avoids dividing by
    // zero.
    const float dx = r.time - l.time;
    if (dx == 0.0f)
        return l.value;
    const float s = (t - l.time) / dx;
    // Only the weights facing this segment count: the left key's out side and the right key's in
    // side.
    const bool weighted = (l.weightedMode & kWeightedModeOut) || (r.weightedMode & kWeightedModeIn);

    T result;
    bool anyStepped = false;
    for (int i = 0; i < kComponents<T>; ++i)
    {
        const float lv = Components(l.value)[i];
        const float rv = Components(r.value)[i];
        const float outSlope = Components(l.outSlope)[i];
        const float inSlope = Components(r.inSlope)[i];
        // Slopes are per unit of time, while s runs from 0 to 1 over the segment, hence the
        // scaling by dx.
        const float m1 = outSlope * dx;
        const float m2 = inSlope * dx;
        float value;
        if (weighted)
        {
            const float w1 = (l.weightedMode & kWeightedModeOut) ? Components(l.outWeight)[i] : kDefaultKeyframeWeight;
            const float w2 = (r.weightedMode & kWeightedModeIn) ? Components(r.inWeight)[i] : kDefaultKeyframeWeight;
            // Time and value are separate Beziers sharing one parameter: u is solved from the
            // time, then used for the value. With both weights at 1/3 the handles sit at 1/3 and
            // 2/3, u equals s, and the result matches the Hermite branch. Weights differ by
            // component, so each needs its own solve.
            const float u = SolveBezierParameter(s, w1, 1.0f - w2);
            const float v = 1.0f - u;
            value =
                v * v * v * lv + 3.0f * u * v * v * (lv + w1 * m1) + 3.0f * u * u * v * (rv - w2 * m2) + u * u * u * rv;
        }
        else
        {
            // Hermite basis; at s = 0.5 it gives half of each value plus m1 / 8 minus m2 / 8.
            const float s2 = s * s;
            const float s3 = s2 * s;
            value = (2.0f * s3 - 3.0f * s2 + 1.0f) * lv + (s3 - 2.0f * s2 + s) * m1 + (s3 - s2) * m2 +
                    (3.0f * s2 - 2.0f * s3) * rv;
        }
        // Applied after the arithmetic so that it overrides any NaN an infinite slope caused.
        if (IsStepped(outSlope, inSlope))
        {
            anyStepped = true;
            value = lv;
        }
        Components(result)[i] = value;
    }
    if (kStepsAsWhole<T> && anyStepped)
        return l.value;
    return result;
}

template <class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // The inverted pair is neutral when ranges are merged by minimum and maximum.
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    // These are the extremes only while the keys are sorted, which Assign does not ensure.
    return std::make_pair(m_Curve.front().time, m_Curve.back().time);
}

template <class T>
int AnimationCurveTpl<T>::AddKey(const KeyframeType& key)
{
    InvalidateCache();
    // A NaN time would break the ordering the searches depend on. Slopes are not tested, because
    // infinity is legal there as the stepped marker.
    if (!std::isfinite(key.time) || !AllFinite(key.value))
        return -1;
    // Finds the first key not earlier than the new one: the insertion point, and the only place a
    // key with the same time can be in sorted keys.
    KeyframeType* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                           [](const KeyframeType& k, float time) { return k.time < time; });
    if (found != m_Curve.end() && found->time == key.time)
        return -1;
    // Computed before the insert, which may move the storage that found points into.
    const int index = static_cast<int>(found - m_Curve.begin());
    m_Curve.insert(found, key);
    return index;
}

template <class T>
void AnimationCurveTpl<T>::Assign(const KeyframeType* first, const KeyframeType* last)
{
    m_Curve.assign(first, last);
    // The kept keys are moved to the front in their given order, and the erase then cuts off the
    // rest.
    KeyframeType* kept =
        std::remove_if(m_Curve.begin(), m_Curve.end(),
                       [](const KeyframeType& k) { return !std::isfinite(k.time) || !AllFinite(k.value); });
    m_Curve.erase(kept, m_Curve.end());
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::Sort()
{
    // The comparison is a valid ordering only without NaN times; AddKey and Assign drop such keys.
    std::sort(m_Curve.begin(), m_Curve.end(),
              [](const KeyframeType& a, const KeyframeType& b) { return a.time < b.time; });
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::RemoveKeys(size_t first, size_t last)
{
    const size_t count = m_Curve.size();
    // Cutting last first also covers a start beyond the keys: with 3 keys, [2, 10) erases key 2,
    // while [5, 10) becomes [5, 3) and erases nothing.
    last = std::min(last, count);
    if (first < last)
        m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    InvalidateCache();
}

template <class T>
bool AnimationCurveTpl<T>::ScaleTime(float factor)
{
    if (!std::isfinite(factor) || !(factor > 0.0f))
        return false;
    for (KeyframeType& key : m_Curve)
    {
        key.time *= factor;
        for (int i = 0; i < kComponents<T>; ++i)
        {
            // Dividing keeps the shape: with factor 2, a slope of 4 becomes 2 over twice the time.
            // Infinity stays infinity, so stepped segments remain stepped. Weights are fractions
            // of a segment and need no scaling.
            Components(key.inSlope)[i] /= factor;
            Components(key.outSlope)[i] /= factor;
        }
    }
    InvalidateCache();
    return true;
}

template <class T>
void AnimationCurveTpl<T>::SetLinearTangents()
{
    const size_t count = m_Curve.size();
    for (size_t k = 0; k + 1 < count; ++k)
    {
        KeyframeType& a = m_Curve[k];
        KeyframeType& b = m_Curve[k + 1];
        // Both differences are taken left minus right, so their signs cancel: values 2 and 8 at
        // times 1 and 3 give -6 / -2 = 3.
        const float dt = a.time - b.time;
        for (int i = 0; i < kComponents<T>; ++i)
        {
            const float slope = (Components(a.value)[i] - Components(b.value)[i]) / dt;
            // Overwrites a stepped marker too. The first key's in slope and the last key's out
            // slope belong to no segment and stay as they were.
            Components(a.outSlope)[i] = slope;
            Components(b.inSlope)[i] = slope;
        }
    }
    InvalidateCache();
}

template <class T>
bool AnimationCurveTpl<T>::HasWeightedKeys() const
{
    // A single key has no segment for its weights to shape.
    if (m_Curve.size() < 2)
        return false;
    for (const KeyframeType& key : m_Curve)
        if (key.weightedMode != kWeightedModeNone)
            return true;
    return false;
}

template <class T>
bool AnimationCurveTpl<T>::operator==(const AnimationCurveTpl& other) const
{
    // Comparing a curve with itself gives true even if it holds NaN, which the key comparison
    // below would reject.
    if (this == &other)
        return true;
    if (m_Curve.size() != other.m_Curve.size())
        return false;
    for (size_t i = 0; i < m_Curve.size(); ++i)
    {
        const KeyframeType& a = m_Curve[i];
        const KeyframeType& b = other.m_Curve[i];
        // Weights are compared even when weightedMode leaves them out of force, so curves that
        // evaluate alike can still differ. The caches take no part.
        if (!(a.time == b.time) || !ComponentsEqual(a.value, b.value) || !ComponentsEqual(a.inSlope, b.inSlope) ||
            !ComponentsEqual(a.outSlope, b.outSlope) || a.weightedMode != b.weightedMode ||
            !ComponentsEqual(a.inWeight, b.inWeight) || !ComponentsEqual(a.outWeight, b.outWeight))
            return false;
    }
    return m_PreInfinity == other.m_PreInfinity && m_PostInfinity == other.m_PostInfinity &&
           m_RotationOrder == other.m_RotationOrder;
}

// The template bodies in this source are compiled for these three value types only, matching the
// extern declarations in the header. A further value type needs entries in both places.
template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template struct AnimationCurveCache<float>;
template struct AnimationCurveCache<Vector3f>;
template struct AnimationCurveCache<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
