#pragma once
// The keyframed value type shared by animation clips, particle curves, line and trail
// widths and audio roll-off: keys with Hermite or weighted Bezier segments, the behaviour
// before the first and after the last key, and two evaluation caches (wrapping and clamped)
// so that playback moving forward through a curve never searches.
//
// One template serves float, Vector3f and Quaternionf values. Vector curves step each
// component on its own; a quaternion curve steps as a whole when any component is stepped.
//
// Evaluation through the curve's own caches writes them and is single-threaded; jobs that
// share a curve pass a cache of their own and only read the curve.
#include <cstddef>
#include <cstdint>
#include <utility>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// weightedMode bits of a key.
enum KeyframeWeightedMode : int32_t
{
    kWeightedModeNone = 0,
    kWeightedModeIn = 1,  // inWeight is in force
    kWeightedModeOut = 2, // outWeight is in force
    kWeightedModeBoth = 3,
};

// Behaviour outside the keys (internal codes, as stored in m_PreInfinity/m_PostInfinity).
enum CurveInfinityMode : int32_t
{
    kInfinityPingPong = 0,
    kInfinityRepeat = 1,
    kInfinityClamp = 2,
};

// The float nearest to 1/3: the default tangent weight.
inline constexpr float kDefaultKeyframeWeight = 1.0f / 3.0f;

template <class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;  // +infinity marks a stepped segment
    T outSlope; // +infinity marks a stepped segment
    int32_t weightedMode;
    T inWeight;
    T outWeight;

    KeyframeTpl() = default;
    // Slopes 0, no weights in force, both weights 1/3.
    KeyframeTpl(float inTime, const T& inValue);
};

typedef KeyframeTpl<float> Keyframe;

template <class T>
struct AnimationCurveCache
{
    int32_t index; // left key of the cached segment; where the next key search starts
    float time;    // the cache serves time <= t < timeEnd (already shifted by any wrap offset)
    float timeEnd;
    T coeff[4]; // value = coeff[3] + u * (coeff[2] + u * (coeff[1] + u * coeff[0])), u = t - time

    AnimationCurveCache() { Invalidate(); }
    // No time is served: index 0 and time +infinity.
    void Invalidate();
    bool Serves(float t) const { return time <= t && t < timeEnd; }
};

template <class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> KeyframeType;
    typedef AnimationCurveCache<T> Cache;
    typedef dynamic_array<KeyframeType> KeyframeContainer;

    explicit AnimationCurveTpl(MemLabelId label = MemLabelId{kMemDynamicArrayId});

    // Wrapping evaluation by the pre- and post-infinity behaviour. A null cache means the
    // curve's own. An empty curve, or one whose first or last key time is not finite, gives 0.
    T Evaluate(float t, Cache* cache = nullptr) const;
    // Evaluation clamped to the first and last key. A null cache means the curve's own
    // clamp cache. An empty curve gives 0.
    T EvaluateClamp(float t, Cache* cache = nullptr) const;
    // Wrapping evaluation that writes no cache.
    T EvaluateWithoutCache(float t) const;

    // Maps a time into [first key time, last key time] by the pre/post behaviour.
    float WrapTime(float t) const;
    // The segment holding t, starting from the cache's index: left and right key indices.
    void FindIndexForSampling(const Cache& cache, float t, int& left, int& right) const;
    // Fills a cache with the cubic of the segment (left, right), shifted by timeOffset.
    void CalculateCacheData(Cache& cache, int left, int right, float timeOffset) const;
    void InvalidateCache();

    // (first key time, last key time); an empty curve gives (+infinity, -infinity).
    std::pair<float, float> GetRange() const;

    // Inserts a key in time order and returns its index; -1 when a key with that time
    // exists or the key's time or value is not finite (nothing is inserted then).
    int AddKey(const KeyframeType& key);
    // Replaces the keys with [first, last), dropping keys whose time or value is not finite.
    // The keys are not sorted.
    void Assign(const KeyframeType* first, const KeyframeType* last);
    // Orders the keys by time; the order of keys with equal times is not defined.
    void Sort();
    // Erases the keys in [first, last); a range outside the keys is cut to them.
    void RemoveKeys(size_t first, size_t last);
    // Multiplies every key time by factor and divides the slopes by it. Refused (false,
    // nothing changed) unless factor is finite and positive: anything else would break the
    // ascending order of the keys or turn slopes into stepped markers.
    bool ScaleTime(float factor);
    // Straight segments between neighbouring keys.
    void SetLinearTangents();
    // True when the curve has at least two keys and some key has a non-zero weightedMode.
    bool HasWeightedKeys() const;

    bool operator==(const AnimationCurveTpl& other) const;
    bool operator!=(const AnimationCurveTpl& other) const { return !(*this == other); }

    size_t GetKeyCount() const { return m_Curve.size(); }
    const KeyframeType& GetKey(size_t index) const { return m_Curve[index]; }
    // Direct access to the keys: callers that change them invalidate the caches themselves.
    // The array may also borrow a caller's buffer (assign_external), to evaluate keys in place.
    KeyframeType& GetKey(size_t index) { return m_Curve[index]; }
    KeyframeContainer& GetArray() { return m_Curve; }
    const KeyframeContainer& GetArray() const { return m_Curve; }

    // Public wrap-mode numbers: ping-pong 4, loop 2, clamp 8, code 3 reads as 0; unknown 8.
    int GetPreInfinity() const { return ToPublicWrapMode(m_PreInfinity); }
    int GetPostInfinity() const { return ToPublicWrapMode(m_PostInfinity); }
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }
    // Changing the behaviour invalidates the caches, which may hold a clamped or wrapped
    // answer of the old behaviour.
    void SetPreInfinityInternal(int mode);
    void SetPostInfinityInternal(int mode);
    int GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int order) { m_RotationOrder = order; }

    static int ToPublicWrapMode(int internalCode);

private:
    // Evaluate for any time, searching the keys and refilling the cache when it does not serve t.
    T EvaluateSearching(float t, Cache* cache) const;
    T EvaluateCubic(const Cache& cache, float t) const;
    // One key, a cache that serves t, or no key: answered without a key search (true).
    bool EvaluateWithoutSearch(float t, const Cache& cache, T& result) const;
    // Fills the cache with the segment holding wrapped (t shifted into the keys by offset)
    // and evaluates it at t.
    T EvaluateSegment(Cache& cache, float t, float wrapped, float offset) const;
    T Interpolate(const KeyframeType& l, const KeyframeType& r, float t) const;
    void SetConstantCache(Cache& cache, float start, float end, const T& value) const;

    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    int32_t m_RotationOrder;
};

// The common case of a wrapping evaluation, a cached segment that serves t, is answered inline:
// returned from a call, a vector or quaternion value is split into its register halves through
// the stack, a store and reload whose cost depends on where the code and stack lie (processes
// and builds of one frame's animation differed by half).
template <class T>
inline T AnimationCurveTpl<T>::Evaluate(float t, Cache* cache) const
{
    const Cache& c = cache != nullptr ? *cache : m_Cache;
    if (m_Curve.size() > 1 && c.Serves(t))
        return EvaluateCubic(c, t);
    return EvaluateSearching(t, cache);
}

template <class T>
inline T AnimationCurveTpl<T>::EvaluateCubic(const Cache& cache, float t) const
{
    const float u = t - cache.time;
    T result;
    float* r = reinterpret_cast<float*>(&result);
    for (size_t i = 0; i < sizeof(T) / sizeof(float); ++i)
    {
        const float c0 = reinterpret_cast<const float*>(&cache.coeff[0])[i];
        const float c1 = reinterpret_cast<const float*>(&cache.coeff[1])[i];
        const float c2 = reinterpret_cast<const float*>(&cache.coeff[2])[i];
        const float c3 = reinterpret_cast<const float*>(&cache.coeff[3])[i];
        r[i] = c3 + u * (c2 + u * (c1 + u * c0));
    }
    return result;
}

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

extern template struct KeyframeTpl<float>;
extern template struct KeyframeTpl<Vector3f>;
extern template struct KeyframeTpl<Quaternionf>;
extern template struct AnimationCurveCache<float>;
extern template struct AnimationCurveCache<Vector3f>;
extern template struct AnimationCurveCache<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

// u in [0, 1] with B(u) = x for the time Bezier with control points 0, p1, p2, 1. Near-
// degenerate cubics and quadratics fall back to lower degrees; the linear case x / (3 * p1)
// is returned without a range check.
float SolveBezierParameter(float x, float p1, float p2);
