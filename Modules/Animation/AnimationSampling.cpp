// Blending and writing of the legacy animation component: binding the states' clip curves to
// targets, evaluating each state's curve per bound value at its wrapped time, blending the
// weighted states by layer-distributed normalised weights (a fast path over at most 32 states
// with a per-record mask, a general path otherwise), adding additive states on top of the
// transform channels, and writing transforms, game-object activity and material values.
#include <algorithm>
#include <cmath>
#include <xmmintrin.h>
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationBinder.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationState.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
uint64_t s_WrittenTransformValues = 0;

constexpr float kParticipationWeight = 0.0001f;
constexpr float kDegreesToRadians = 0.017453292f;

bool TakesPartNormally(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.IsEnabled() && state.GetWeight() > kParticipationWeight &&
           state.GetBlendMode() == kBlend;
}

bool TakesPartAdditively(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.IsEnabled() && state.GetWeight() > kParticipationWeight &&
           state.GetBlendMode() == kAdditive;
}

const void* CurveOf(const AnimationState& state, size_t index)
{
    return index < state.GetCurveCount() ? state.GetCurves()[index] : nullptr;
}

int32_t PlainKind(int32_t kind)
{
    return kind >= kBindMaterialFloat ? static_cast<int32_t>(static_cast<uint32_t>(kind) & 0x1Fu) : kind;
}

// Weights of the states (in list order, sorted by layer) given their input weights (0 for states
// that take no part): higher layers take their share first, a layer summing above 1 is scaled to
// 1, and the result is normalised to sum 1 (all 0 when nothing weighs). A group of states runs
// until a state that takes part has another layer than the state before it: the groups are taken
// one after the other, so no array is needed for them.
void ComputeLayeredWeights(AnimationState* const* states, size_t count, const bool* takesPart, float* weights)
{
    float remaining = 1.0f;
    float total = 0.0f;
    for (size_t begin = 0; begin < count;)
    {
        size_t end = begin + 1;
        while (end < count && !(takesPart[end] && states[end]->GetLayer() != states[end - 1]->GetLayer()))
            ++end;
        float sum = 0.0f;
        for (size_t i = begin; i < end; ++i)
        {
            if (takesPart[i])
                sum += weights[i];
        }
        const float scale = remaining / std::max(sum, 1.0f);
        remaining = std::max(remaining * (1.0f - sum), 0.0f);
        for (size_t i = begin; i < end; ++i)
        {
            weights[i] = takesPart[i] ? weights[i] * scale : 0.0f;
            total += weights[i];
        }
        begin = end;
    }
    const float normalise = total > 0.0001f ? 1.0f / total : 0.0f;
    for (size_t i = 0; i < count; ++i)
        weights[i] *= normalise;
}

// Kinds written straight into an object's stored fields, which the object learns of through
// its AwakeFromLoad.
bool IsStoredFieldKind(int32_t kind)
{
    return kind == kBindFloat || kind == kBindBool || kind == kBindInt || kind == kBindDiscrete;
}

// Tells each object whose stored fields a pass wrote, once per run of consecutive records on it,
// so that it brings what it derives from them up to date (a light joins or leaves the lights
// when its enabled flag is keyed, a renderer the scene).
class WrittenObjectNotifier
{
public:
    WrittenObjectNotifier() = default;
    WrittenObjectNotifier(const WrittenObjectNotifier&) = delete;
    WrittenObjectNotifier& operator=(const WrittenObjectNotifier&) = delete;

    void Wrote(const BoundCurve& record)
    {
        if (!IsStoredFieldKind(PlainKind(record.kind)))
            return;
        if (m_Pending != nullptr && m_Pending != record.targetObject)
            Finish();
        m_Pending = record.targetObject;
    }

    // Tells the last object written.
    void Finish()
    {
        Object* pending = m_Pending;
        m_Pending = nullptr;
        if (pending != nullptr)
            pending->AwakeFromLoad(kAwakeFromLoadAnimationApplied);
    }

private:
    Object* m_Pending = nullptr;
};

Quaternionf SampleRotation(int32_t kind, const void* curve, float time)
{
    if (kind == kBindTransformEuler)
    {
        const Vector3f degrees = static_cast<const AnimationCurveVec3*>(curve)->Evaluate(time);
        return EulerToQuaternion(degrees * kDegreesToRadians, 4);
    }
    return static_cast<const AnimationCurveQuat*>(curve)->Evaluate(time);
}

Quaternionf FirstKeyRotation(int32_t kind, const void* curve)
{
    if (kind == kBindTransformEuler)
        return EulerToQuaternion(static_cast<const AnimationCurveVec3*>(curve)->GetKey(0).value * kDegreesToRadians, 4);
    return static_cast<const AnimationCurveQuat*>(curve)->GetKey(0).value;
}

// The running sum of a rotation blend, kept whole in one register: q and -q are one rotation, so
// each q is added on the side of the sum. A sum kept as a quaternion value is spilled and read
// back in halves around the curve evaluations, and a value stored whole cannot be forwarded to
// reads of its halves.
class RotationSum
{
public:
    void Add(const Quaternionf& q, float weight)
    {
        const __m128 value = _mm_setr_ps(q.x, q.y, q.z, q.w);
        // The dot product summed in component order, as Dot does.
        const __m128 products = _mm_mul_ps(value, m_Sum);
        __m128 dot = _mm_add_ss(products, _mm_shuffle_ps(products, products, _MM_SHUFFLE(1, 1, 1, 1)));
        dot = _mm_add_ss(dot, _mm_shuffle_ps(products, products, _MM_SHUFFLE(2, 2, 2, 2)));
        dot = _mm_add_ss(dot, _mm_shuffle_ps(products, products, _MM_SHUFFLE(3, 3, 3, 3)));
        const float sign = _mm_cvtss_f32(dot) < 0.0f ? -weight : weight;
        m_Sum = _mm_add_ps(m_Sum, _mm_mul_ps(value, _mm_set1_ps(sign)));
    }

    // The sum normalised (the identity when its length is below 0.00001), written to `out` with
    // one 16-byte store: the transform reads a rotation back as one 16-byte value.
    void StoreNormalizedOrIdentity(Quaternionf& out) const
    {
        const __m128 squares = _mm_mul_ps(m_Sum, m_Sum);
        __m128 length = _mm_add_ss(squares, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(1, 1, 1, 1)));
        length = _mm_add_ss(length, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(2, 2, 2, 2)));
        length = _mm_add_ss(length, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(3, 3, 3, 3)));
        const float magnitude = std::sqrt(_mm_cvtss_f32(length));
        if (magnitude < 0.00001f)
            _mm_storeu_ps(&out.x, _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f));
        else
            _mm_storeu_ps(&out.x, _mm_mul_ps(m_Sum, _mm_set1_ps(1.0f / magnitude)));
    }

    static RotationSum Of(const Quaternionf& q)
    {
        RotationSum sum;
        sum.m_Sum = _mm_setr_ps(q.x, q.y, q.z, q.w);
        return sum;
    }

private:
    __m128 m_Sum = _mm_setzero_ps();
};

void StoreNormalizedOrIdentity(const Quaternionf& q, Quaternionf& out)
{
    RotationSum::Of(q).StoreNormalizedOrIdentity(out);
}

Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    Quaternionf result;
    StoreNormalizedOrIdentity(q, result);
    return result;
}

// Writes a blended position or scale (by the record's kind) to the record's transform.
void WriteBlendedVector(const BoundCurve& record, int32_t kind, const Vector3f& sum, uint64_t extraMask)
{
    Transform& transform = *static_cast<Transform*>(record.targetObject);
    if (kind == kBindTransformPosition)
        transform.SetLocalPositionNotifying(sum, extraMask);
    else
        transform.SetLocalScaleNotifying(sum, extraMask);
    ++s_WrittenTransformValues;
}

// Writes a blended rotation, normalised, to the record's transform.
void WriteBlendedRotation(const BoundCurve& record, const RotationSum& sum, uint64_t extraMask)
{
    Quaternionf rotation;
    sum.StoreNormalizedOrIdentity(rotation);
    static_cast<Transform*>(record.targetObject)->SetLocalRotationNotifying(rotation, extraMask);
    ++s_WrittenTransformValues;
}

// What one state brings to one record: its curve for the value, its wrapped time and its weight.
struct Contribution
{
    const void* curve;
    float time;
    float weight;
};

// The values of one record blended over the contributions (in the states' list order, each of
// a state with a curve for it that weighs more than kParticipationWeight), written to the
// target. False when nothing was written.
bool BlendRecord(const BoundCurve& record, const Contribution* parts, size_t count, uint64_t extraMask)
{
    if (count == 0)
        return false;
    const int32_t kind = PlainKind(record.kind);
    switch (kind)
    {
        case kBindTransformPosition:
        case kBindTransformScale:
        {
            Vector3f sum(0.0f, 0.0f, 0.0f);
            for (size_t s = 0; s < count; ++s)
            {
                const auto* curve = static_cast<const AnimationCurveVec3*>(parts[s].curve);
                sum += curve->Evaluate(parts[s].time) * parts[s].weight;
            }
            WriteBlendedVector(record, kind, sum, extraMask);
            return true;
        }
        case kBindTransformRotation:
        case kBindTransformEuler:
        {
            RotationSum sum;
            for (size_t s = 0; s < count; ++s)
                sum.Add(SampleRotation(kind, parts[s].curve, parts[s].time), parts[s].weight);
            WriteBlendedRotation(record, sum, extraMask);
            return true;
        }
        case kBindMaterialPPtr:
        case kBindSpritePPtr:
            // Reference curves are not sampled as floats.
            return false;
        default:
        {
            float value = 0.0f;
            float heaviest = kParticipationWeight;
            for (size_t s = 0; s < count; ++s)
            {
                const float sample = static_cast<const AnimationCurve*>(parts[s].curve)->Evaluate(parts[s].time);
                // A discrete value cannot be blended: the heaviest state's value is taken (the
                // first of equal weights).
                if (kind == kBindDiscrete)
                {
                    if (parts[s].weight > heaviest)
                    {
                        heaviest = parts[s].weight;
                        value = sample;
                    }
                }
                else
                {
                    value += sample * parts[s].weight;
                }
            }
            if (kind == kBindGameObjectActive || IsStoredFieldKind(kind))
                GenericAnimationBindingCache::SetValue(record, value);
            else
                AnimationBinder::ApplyMaterialValue(record, value);
            return true;
        }
    }
}
} // namespace

uint64_t Animation::GetWrittenTransformCount()
{
    return s_WrittenTransformValues;
}

void Animation::ResetWrittenTransformCount()
{
    s_WrittenTransformValues = 0;
}

uint64_t Animation::ExtraChangeMask() const
{
    return m_AnimatePhysics ? GetTransformChangeDispatch().GetSystemMaskForInterests(kTransformChangeAnimation) : 0;
}

void Animation::SortStates()
{
    std::stable_sort(m_AnimationStates.begin(), m_AnimationStates.end(),
                     [](const AnimationState* a, const AnimationState* b) {
                         if (a->GetLayer() != b->GetLayer())
                             return a->GetLayer() > b->GetLayer();
                         const core::string& x = a->GetName();
                         const core::string& y = b->GetName();
                         const size_t common = std::min(x.size(), y.size());
                         const int order = std::memcmp(x.c_str(), y.c_str(), common);
                         if (order != 0)
                             return order > 0;
                         return x.size() > y.size();
                     });
}

bool Animation::ValidateBoundCurves()
{
    // An instance ID names one object for good: while no object has left the instance-ID table
    // since the records were last seen valid, every target is still the object bound, and the
    // step looks none of them up.
    const uint64_t unregistrations = Object::GetUnregistrationCount();
    if (unregistrations == m_ValidatedUnregistrations)
        return true;
    for (const BoundCurve& record : m_BoundCurves)
    {
        if (Object::IDToPointer(record.targetInstanceID) != record.targetObject)
        {
            m_BoundCurves.clear();
            m_DirtyMask |= kDirtyRebind;
            return false;
        }
    }
    m_ValidatedUnregistrations = unregistrations;
    return true;
}

void Animation::RebuildBindings()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (root != nullptr)
    {
        CurveKeyLookup lookup;
        const TypeRecord* transformType = TypeOf<Transform>();
        auto insert = [&](const char* path, const TypeRecord* type, const char* attribute, int32_t script,
                          uint32_t& cachedHash) {
            CurveKey key;
            key.path = path;
            key.type = type;
            key.attribute = attribute;
            key.scriptInstanceID = script;
            if (cachedHash == 0)
                cachedHash = AnimationBinder::ComputeCurveKeyHash(key);
            key.hash = cachedHash;
            return key;
        };
        for (AnimationState* state : m_AnimationStates)
        {
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            for (QuaternionCurve& curve : clip->GetRotationCurves())
                AnimationBinder::InsertCurveKey(lookup, insert(curve.path.c_str(), transformType, "m_LocalRotation",
                                                               0, curve.hash));
            for (Vector3Curve& curve : clip->GetEulerCurves())
                AnimationBinder::InsertCurveKey(
                    lookup, insert(curve.path.c_str(), transformType, "m_LocalEuler", 0, curve.hash));
            for (Vector3Curve& curve : clip->GetPositionCurves())
                AnimationBinder::InsertCurveKey(
                    lookup, insert(curve.path.c_str(), transformType, "m_LocalPosition", 0, curve.hash));
            for (Vector3Curve& curve : clip->GetScaleCurves())
                AnimationBinder::InsertCurveKey(
                    lookup, insert(curve.path.c_str(), transformType, "m_LocalScale", 0, curve.hash));
            for (FloatCurve& curve : clip->GetFloatCurves())
                AnimationBinder::InsertCurveKey(lookup, insert(curve.path.c_str(), curve.type, curve.attribute.c_str(),
                                                               curve.script.GetInstanceID(),
                                                               curve.hash));
        }
        AnimationBinder::BindCurves(lookup, *root, m_BoundCurves, m_AnimatedRoots);
        // Every target was just found alive.
        m_ValidatedUnregistrations = Object::GetUnregistrationCount();

        const size_t count = lookup.entries.size();
        for (AnimationState* state : m_AnimationStates)
        {
            void** curves = count > 0 ? static_cast<void**>(TEVRA_MALLOC(kMemAnimation, sizeof(void*) * count)) : nullptr;
            for (size_t i = 0; i < count; ++i)
                curves[i] = nullptr;
            state->SetOwnedCurves(curves, count);
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            auto place = [&](const auto& keys, const char* path, const TypeRecord* type, const char* attribute,
                             int32_t script, uint32_t hash, const void* curve, bool transformKind) {
                const size_t keyCount = keys.GetKeyCount();
                if (keyCount == 0 || !std::isfinite(keys.GetKey(0).time) || !std::isfinite(keys.GetKey(keyCount - 1).time))
                    return;
                CurveKey key;
                key.path = path;
                key.type = type;
                key.attribute = attribute;
                key.scriptInstanceID = script;
                key.hash = hash;
                const int32_t index = AnimationBinder::FindCurveKey(lookup, key);
                if (index < 0)
                    return;
                const BoundCurve& record = m_BoundCurves[static_cast<size_t>(index)];
                if (transformKind && record.targetObject != nullptr &&
                    !state->ShouldMixTransform(*static_cast<Transform*>(record.targetObject)))
                    return;
                curves[index] = const_cast<void*>(curve);
            };
            for (QuaternionCurve& c : clip->GetRotationCurves())
                place(c.curve, c.path.c_str(), transformType, "m_LocalRotation", 0, c.hash, &c.curve, true);
            for (Vector3Curve& c : clip->GetEulerCurves())
                place(c.curve, c.path.c_str(), transformType, "m_LocalEuler", 0, c.hash, &c.curve, true);
            for (Vector3Curve& c : clip->GetPositionCurves())
                place(c.curve, c.path.c_str(), transformType, "m_LocalPosition", 0, c.hash, &c.curve, true);
            for (Vector3Curve& c : clip->GetScaleCurves())
                place(c.curve, c.path.c_str(), transformType, "m_LocalScale", 0, c.hash, &c.curve, true);
            for (FloatCurve& c : clip->GetFloatCurves())
                place(c.curve, c.path.c_str(), c.type, c.attribute.c_str(),
                      c.script.GetInstanceID(),
                      c.hash, &c.curve, false);
        }
    }
    m_ActiveStateCount = 0;
    m_DirtyMask &= ~kDirtyRebind;
}

bool Animation::UpdateActiveStates()
{
    int32_t k = 0;
    bool changed = false;
    for (size_t i = 0; i < m_AnimationStates.size(); ++i)
    {
        AnimationState* state = m_AnimationStates[i];
        if (!TakesPartNormally(*state))
            continue;
        if (k == kMaxActiveStates)
            return false;
        if (m_ActiveStates[k] != state)
        {
            m_ActiveStates[k] = state;
            changed = true;
        }
        ++k;
    }
    if (!changed && k == m_ActiveStateCount)
        return true;
    m_ActiveStateCount = k;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        uint32_t mask = 0;
        for (int32_t s = 0; s < k; ++s)
        {
            if (CurveOf(*m_ActiveStates[s], j) != nullptr)
                mask |= 1u << s;
        }
        m_BoundCurves[j].activeStateMask = mask;
    }
    return true;
}

void Animation::SampleFast()
{
    const size_t count = static_cast<size_t>(m_ActiveStateCount);
    // Each active state's curves and wrapped time, read once for all the records.
    void* const* curves[kMaxActiveStates];
    size_t curveCounts[kMaxActiveStates];
    float times[kMaxActiveStates];
    for (size_t s = 0; s < count; ++s)
    {
        curves[s] = m_ActiveStates[s]->GetCurves();
        curveCounts[s] = m_ActiveStates[s]->GetCurveCount();
        times[s] = m_ActiveStates[s]->GetWrappedTime();
    }
    float weights[kMaxActiveStates];
    bool takesPart[kMaxActiveStates];
    // The states of the current mask that weigh in, in list order.
    uint8_t weighing[kMaxActiveStates];
    size_t weighingCount = 0;
    Contribution parts[kMaxActiveStates];
    uint32_t previousMask = 0;
    const uint64_t extraMask = ExtraChangeMask();
    WrittenObjectNotifier notifier;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        const BoundCurve& record = m_BoundCurves[j];
        if (record.activeStateMask == 0 || record.kind == kBindUnbound)
            continue;
        if (record.activeStateMask != previousMask)
        {
            weighingCount = 0;
            for (size_t s = 0; s < count; ++s)
            {
                takesPart[s] = (record.activeStateMask & (1u << s)) != 0;
                weights[s] = takesPart[s] ? m_ActiveStates[s]->GetWeight() : 0.0f;
            }
            ComputeLayeredWeights(m_ActiveStates, count, takesPart, weights);
            for (size_t s = 0; s < count; ++s)
            {
                if (weights[s] > kParticipationWeight)
                    weighing[weighingCount++] = static_cast<uint8_t>(s);
            }
            previousMask = record.activeStateMask;
        }
        // Hands each weighing state's curve for this record, its time and its weight to `take`;
        // false when no state has a curve for it.
        auto forEachPart = [&](auto&& take) {
            bool any = false;
            for (size_t k = 0; k < weighingCount; ++k)
            {
                const size_t s = weighing[k];
                const void* curve = j < curveCounts[s] ? curves[s][j] : nullptr;
                if (curve == nullptr)
                    continue;
                take(curve, times[s], weights[s]);
                any = true;
            }
            return any;
        };
        // Positions, scales and rotations, nearly every record of a pose, are blended here
        // straight from the curves; the other kinds go through the contributions.
        const int32_t kind = record.kind;
        if (kind == kBindTransformPosition || kind == kBindTransformScale)
        {
            Vector3f sum(0.0f, 0.0f, 0.0f);
            if (forEachPart([&](const void* curve, float time, float weight) {
                    sum += static_cast<const AnimationCurveVec3*>(curve)->Evaluate(time) * weight;
                }))
                WriteBlendedVector(record, kind, sum, extraMask);
            continue;
        }
        if (kind == kBindTransformRotation)
        {
            RotationSum sum;
            if (forEachPart([&](const void* curve, float time, float weight) {
                    sum.Add(static_cast<const AnimationCurveQuat*>(curve)->Evaluate(time), weight);
                }))
                WriteBlendedRotation(record, sum, extraMask);
            continue;
        }
        size_t partCount = 0;
        forEachPart([&](const void* curve, float time, float weight) {
            parts[partCount++] = Contribution{curve, time, weight};
        });
        if (BlendRecord(record, parts, partCount, extraMask))
            notifier.Wrote(record);
    }
    notifier.Finish();
}

void Animation::SampleGeneral()
{
    const size_t count = m_AnimationStates.size();
    dynamic_array<float> weights(kMemTempAlloc);
    weights.resize_initialized(count, 0.0f);
    dynamic_array<Contribution> parts(kMemTempAlloc);
    parts.resize_uninitialized(count);
    bool* takesPart = static_cast<bool*>(TEVRA_MALLOC(kMemTempAlloc, count > 0 ? count : 1));
    const uint64_t extraMask = ExtraChangeMask();
    WrittenObjectNotifier notifier;
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        const BoundCurve& record = m_BoundCurves[j];
        if (record.kind == kBindUnbound)
            continue;
        for (size_t s = 0; s < count; ++s)
        {
            takesPart[s] = TakesPartNormally(*m_AnimationStates[s]) && CurveOf(*m_AnimationStates[s], j) != nullptr;
            weights[s] = takesPart[s] ? m_AnimationStates[s]->GetWeight() : 0.0f;
        }
        ComputeLayeredWeights(m_AnimationStates.data(), count, takesPart, weights.data());
        size_t partCount = 0;
        for (size_t s = 0; s < count; ++s)
        {
            if (takesPart[s] && weights[s] > kParticipationWeight)
                parts[partCount++] =
                    Contribution{CurveOf(*m_AnimationStates[s], j), m_AnimationStates[s]->GetWrappedTime(), weights[s]};
        }
        if (BlendRecord(record, parts.data(), partCount, extraMask))
            notifier.Wrote(record);
    }
    notifier.Finish();
    TEVRA_FREE(kMemTempAlloc, takesPart);
}

void Animation::SampleAdditive()
{
    dynamic_array<AnimationState*> additive(kMemTempAlloc);
    for (AnimationState* state : m_AnimationStates)
    {
        if (TakesPartAdditively(*state))
            additive.push_back(state);
    }
    if (additive.empty())
        return;
    const uint64_t extraMask = ExtraChangeMask();
    for (size_t j = 0; j < m_BoundCurves.size(); ++j)
    {
        const BoundCurve& record = m_BoundCurves[j];
        const int32_t kind = record.kind;
        if (kind < kBindTransformPosition || kind > kBindTransformEuler)
            continue;
        Transform& transform = *static_cast<Transform*>(record.targetObject);
        bool any = false;
        if (kind == kBindTransformPosition || kind == kBindTransformScale)
        {
            Vector3f value = kind == kBindTransformPosition ? transform.GetLocalPosition() : transform.GetLocalScale();
            for (AnimationState* state : additive)
            {
                const auto* curve = static_cast<const AnimationCurveVec3*>(CurveOf(*state, j));
                if (curve == nullptr)
                    continue;
                const float w = std::clamp(state->GetWeight(), 0.0f, 1.0f);
                value += (curve->Evaluate(state->GetWrappedTime()) - curve->GetKey(0).value) * w;
                any = true;
            }
            if (!any)
                continue;
            if (kind == kBindTransformPosition)
                transform.SetLocalPositionNotifying(value, extraMask);
            else
                transform.SetLocalScaleNotifying(value, extraMask);
        }
        else
        {
            Quaternionf value = transform.GetLocalRotation();
            for (AnimationState* state : additive)
            {
                const void* curve = CurveOf(*state, j);
                if (curve == nullptr)
                    continue;
                const Quaternionf s = SampleRotation(kind, curve, state->GetWrappedTime());
                const Quaternionf r = FirstKeyRotation(kind, curve);
                Quaternionf d = Conjugate(r) * s;
                if (d.w < 0.0f)
                    d = Quaternionf(-d.x, -d.y, -d.z, -d.w);
                const float w = std::clamp(state->GetWeight(), 0.0f, 1.0f);
                const Quaternionf p = NormalizeOrIdentity(Quaternionf(w * d.x, w * d.y, w * d.z, 1.0f + w * (d.w - 1.0f)));
                value = value * p;
                any = true;
            }
            if (!any)
                continue;
            Quaternionf rotation;
            StoreNormalizedOrIdentity(value, rotation);
            transform.SetLocalRotationNotifying(rotation, extraMask);
        }
        ++s_WrittenTransformValues;
    }
}

void Animation::NotifyAnimatedRoots()
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    for (Transform* root : m_AnimatedRoots)
    {
        if (TransformHierarchy* hierarchy = root->GetTransformHierarchy())
            dispatch.QueueHierarchyIfChanged(*hierarchy);
    }
}

void Animation::BlendAndApply()
{
    ValidateBoundCurves();
    if ((m_DirtyMask & kDirtyRebind) != 0)
        RebuildBindings();
    if ((m_DirtyMask & kDirtyResort) != 0)
    {
        SortStates();
        m_DirtyMask &= ~kDirtyResort;
        m_ActiveStateCount = 0;
    }
    if (m_BoundCurves.empty())
        return;
    if (!UpdateActiveStates())
        SampleGeneral();
    else if (m_ActiveStateCount > 0)
        SampleFast();
    SampleAdditive();
    NotifyAnimatedRoots();
}
