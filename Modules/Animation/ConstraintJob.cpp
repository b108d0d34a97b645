// Evaluation of constraint records. World values come from the local records and parent indices
// of the hierarchies; parent-space conversion uses the by-slot inverses of the transform code.
#include "Modules/Animation/ConstraintJob.h"
#include <cmath>
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/TransformWorldSpace.h"

namespace constraintjob
{
// Turns each flat record into a new local position, rotation or scale plus a flag word telling
// which of them to write. ConstraintJob walks one batch and hands each record to
// EvaluateConstraintRecord, which picks the rest values or the evaluator of the record's type. The
// evaluators read world values of the sources, blend them by weight, bring the result into the
// constrained transform's parent space, mix it with the rest value and finally let the axis mask
// choose between new and current components. Records go in as const and results go only to the
// given output and flag, so the records share no changing state.
constexpr float kDegToRad = 0.01745329251994329577f;
const Quaternionf kIdentity(0.0f, 0.0f, 0.0f, 1.0f);

// Uses the same ZXY order as MaskRotation, so angles written here and angles read back there mean
// the same axes.
Quaternionf EulerDegrees(const Vector3f& degrees)
{
    return EulerToQuaternion(degrees * kDegToRad, kOrderZXY);
}

Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float sq = SqrMagnitude(q);
    // The negated comparison also catches NaN, which fails every ordering test, so a NaN length
    // gives identity too.
    if (!(sq > 1e-30f))
        return kIdentity;
    return q * (1.0f / std::sqrt(sq));
}

// A zero result stands for "no direction"; EvaluateAim and FromTo rely on it to fall back to no
// rotation.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float sq = Dot(v, v);
    if (!(sq > 1e-30f))
        return Vector3f(0.0f, 0.0f, 0.0f);
    return v / std::sqrt(sq);
}

Vector3f LoadVector(const float* v)
{
    return Vector3f(v[0], v[1], v[2]);
}

Quaternionf LoadRotation(const float* q)
{
    return Quaternionf(q[0], q[1], q[2], q[3]);
}

const TransformTRS& LocalOf(const TransformAccess& access)
{
    return access.hierarchy->localTransforms[access.index];
}

int32_t ParentOf(const TransformAccess& access)
{
    return access.hierarchy->parentIndices[access.index];
}

Vector3f WorldPosition(const TransformAccess& access)
{
    return CalculateWorldPosition(*access.hierarchy, static_cast<int32_t>(access.index));
}

Quaternionf WorldRotation(const TransformAccess& access)
{
    return CalculateWorldRotation(*access.hierarchy, static_cast<int32_t>(access.index));
}

// Reads only the diagonal of the world matrix; off-diagonal terms are dropped.
Vector3f WorldScaleLossy(const TransformAccess& access)
{
    Matrix3x3f m;
    CalculateWorldRotationAndScale(*access.hierarchy, static_cast<int32_t>(access.index), m);
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

// A negative parent index marks a root, whose local space is world space, so the point passes
// through unchanged.
Vector3f PointToParentSpace(const TransformAccess& constrained, const Vector3f& point)
{
    const int32_t parent = ParentOf(constrained);
    if (parent < 0)
        return point;
    return TransformHierarchy::InverseTransformPoint(*constrained.hierarchy, parent, point);
}

Quaternionf RotationToParentSpace(const TransformAccess& constrained, const Quaternionf& rotation)
{
    const int32_t parent = ParentOf(constrained);
    if (parent < 0)
        return rotation;
    return TransformAccess::InverseTransformRotationByParents(*constrained.hierarchy, parent, rotation);
}

Quaternionf BlendRotations(const Quaternionf* rotations, const float* weights, size_t count)
{
    Quaternionf acc = kIdentity;
    bool first = true;
    for (size_t i = 0; i < count; ++i)
    {
        const float w = weights[i];
        // Skips tiny, negative and NaN weights; if this drops every source, the result stays
        // identity.
        if (!(w >= 1e-6f))
            continue;
        Quaternionf r = rotations[i];
        // q and -q are the same rotation, so the sign nearer to the running result is used;
        // otherwise the mix could take the long way round or cancel to nearly zero.
        if (Dot(acc, r) < 0.0f)
            r = -r;
        const float t = first ? 1.0f : w;
        acc = acc + (r - acc) * t;
        acc = NormalizeOrIdentity(acc);
        first = false;
    }
    return NormalizeOrIdentity(acc);
}

// Normalized linear mix: weight 0 gives the rest rotation and 1 gives q. The sign flip keeps the
// two on the same side, as in BlendRotations.
Quaternionf RestBlend(const Vector3f& restRotation, Quaternionf q, float weight)
{
    const Quaternionf rest = EulerDegrees(restRotation);
    if (Dot(rest, q) < 0.0f)
        q = -q;
    return NormalizeOrIdentity(rest + (q - rest) * weight);
}

// A set bit takes the computed component, a clear bit keeps the current one. Mask 5 (bits 0 and 2)
// takes x and z and leaves y as it is.
Vector3f MaskVector(const Vector3f& computed, const Vector3f& current, int32_t mask)
{
    Vector3f result;
    for (int k = 0; k < 3; ++k)
        result[k] = (mask & (1 << k)) != 0 ? computed[k] : current[k];
    return result;
}

// Masks Euler angles, not quaternion components, because the axis bits refer to angles. Even a
// full mask of 7 goes to angles and back.
Quaternionf MaskRotation(const Quaternionf& q, const Quaternionf& current, int32_t mask)
{
    const Vector3f e = QuaternionToEuler(q, kOrderZXY);
    const Vector3f c = QuaternionToEuler(current, kOrderZXY);
    return EulerToQuaternion(MaskVector(e, c, mask), kOrderZXY);
}

// Shortest rotation turning a onto b, from the cross product and one plus the cosine. A zero input
// leaves all four components 0, which NormalizeOrIdentity turns into identity.
Quaternionf FromTo(Vector3f a, Vector3f b)
{
    a = NormalizeOrZero(a);
    b = NormalizeOrZero(b);
    const float c = Dot(a, b);
    if (c >= 1.0f)
        return kIdentity;
    // For nearly opposite vectors both the cross product and the w term shrink toward zero and no
    // longer give an axis. An axis perpendicular to a is built from x, or from y when a lies along
    // x, and w = 0 makes it a half turn. For a = (0, 0, 1) the axis is (0, -1, 0).
    if (c <= -0.999999f)
    {
        Vector3f axis = Cross(Vector3f(1.0f, 0.0f, 0.0f), a);
        if (Dot(axis, axis) <= 1e-6f)
            axis = Cross(Vector3f(0.0f, 1.0f, 0.0f), a);
        const float sq = Dot(axis, axis);
        if (!(sq > 1e-30f))
            return kIdentity;
        axis = axis / std::sqrt(sq);
        return Quaternionf(axis.x, axis.y, axis.z, 0.0f);
    }
    const Vector3f v = Cross(a, b);
    return NormalizeOrIdentity(Quaternionf(v.x, v.y, v.z, c + std::sqrt(Dot(a, a) * Dot(b, b))));
}

// |value|^exponent with the exponent of two clamped at -127, as the scale kind computes powers.
float ClampedPower(float magnitude, float exponent)
{
    // The logarithm of zero is minus infinity: a zero exponent would make it NaN and a positive
    // one would end at the clamp, 2^-127, instead of 0.
    if (magnitude == 0.0f)
        return 0.0f;
    return std::exp2(std::max(exponent * std::log2(magnitude), -127.0f));
}

float Sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

bool IsFinite(float v)
{
    return std::isfinite(v);
}

// Working weights of several sources: divided by their sum (all 0 for a NaN sum).
void WorkingWeights(const dynamic_array<float>& weights, float sum, dynamic_array<float>& out)
{
    out.resize_uninitialized(weights.size());
    const size_t n = weights.size();
    for (size_t i = 0; i < n; ++i)
    {
        // A single source keeps its raw weight, so a lone source of weight 0.5 contributes half
        // its position. With several, weights 1 and 3 become 0.25 and 0.75. The caller has already
        // turned away a sum of zero.
        if (n == 1)
            out[i] = weights[i];
        else if (std::isnan(sum))
            out[i] = 0.0f;
        else
            out[i] = weights[i] / sum;
    }
}

// Writes the rest values as they are, without weight or axis mask. The caller comes here when
// there are no sources or their weights add up to zero.
void EvaluateRest(const ConstraintJobRecord& record, TransformTRS& output, int32_t& flags)
{
    switch (record.type)
    {
    case kConstraintJobPosition:
        output.position[0] = record.restTranslation.x;
        output.position[1] = record.restTranslation.y;
        output.position[2] = record.restTranslation.z;
        flags = kConstraintWritePosition;
        break;
    case kConstraintJobRotation:
    case kConstraintJobAim:
    {
        const Quaternionf q = EulerDegrees(record.restRotation);
        output.rotation[0] = q.x, output.rotation[1] = q.y, output.rotation[2] = q.z, output.rotation[3] = q.w;
        flags = kConstraintWriteRotation;
        break;
    }
    case kConstraintJobScale:
        output.scale[0] = record.restScale.x;
        output.scale[1] = record.restScale.y;
        output.scale[2] = record.restScale.z;
        flags = kConstraintWriteScale;
        break;
    case kConstraintJobParent:
    {
        output.position[0] = record.restTranslation.x;
        output.position[1] = record.restTranslation.y;
        output.position[2] = record.restTranslation.z;
        const Quaternionf q = EulerDegrees(record.restRotation);
        output.rotation[0] = q.x, output.rotation[1] = q.y, output.rotation[2] = q.z, output.rotation[3] = q.w;
        flags = kConstraintWritePosition | kConstraintWriteRotation;
        break;
    }
    default:
        break;
    }
}

void StorePosition(TransformTRS& output, const Vector3f& p)
{
    output.position[0] = p.x;
    output.position[1] = p.y;
    output.position[2] = p.z;
    output.position[3] = 0.0f;
}

void StoreRotation(TransformTRS& output, const Quaternionf& q)
{
    output.rotation[0] = q.x;
    output.rotation[1] = q.y;
    output.rotation[2] = q.z;
    output.rotation[3] = q.w;
}

Vector3f WeightedPosition(const ConstraintJobRecord& record, const dynamic_array<float>& weights)
{
    Vector3f t(0.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < record.sources.size(); ++i)
        t = t + WorldPosition(record.sources[i]) * weights[i];
    return t;
}

// The offset is added after the conversion, so it is measured in parent space. The rest mix then
// covers offset and sources together: with rest 2, converted value 5, offset 1 and weight 0.25,
// the result is 2 + (6 - 2) * 0.25 = 3.
void EvaluatePosition(const ConstraintJobRecord& record, const dynamic_array<float>& weights, TransformTRS& output)
{
    Vector3f t = WeightedPosition(record, weights);
    t = PointToParentSpace(record.constrained, t) + record.offsetTranslation;
    t = record.restTranslation + (t - record.restTranslation) * record.weight;
    StorePosition(output, MaskVector(t, LoadVector(LocalOf(record.constrained).position), record.translationAxes));
}

// Common last step of the rotation, parent and aim kinds. It expects q already in parent space,
// because both the rest and the current rotation are local.
Quaternionf FinishRotation(const ConstraintJobRecord& record, Quaternionf q)
{
    q = RestBlend(record.restRotation, q, record.weight);
    return MaskRotation(q, LoadRotation(LocalOf(record.constrained).rotation), record.rotationAxes);
}

void EvaluateRotation(const ConstraintJobRecord& record, const dynamic_array<float>& weights, TransformTRS& output)
{
    dynamic_array<Quaternionf> rotations(kMemTempJobAlloc);
    rotations.resize_uninitialized(record.sources.size());
    for (size_t i = 0; i < record.sources.size(); ++i)
        rotations[i] = WorldRotation(record.sources[i]);
    Quaternionf q = BlendRotations(rotations.data(), weights.data(), rotations.size());
    // The offset is multiplied on the right, so it turns about the axes of the blended rotation
    // rather than those of the parent.
    q = RotationToParentSpace(record.constrained, q) * EulerDegrees(record.offsetRotation);
    StoreRotation(output, FinishRotation(record, q));
}

// Blends by a weighted geometric mean: sources of scale 2 and 8 with equal weights give 2^0.5 *
// 8^0.5 = 4. Signs are multiplied apart from the magnitudes, so two negative sources give a
// positive result. It divides by the raw sum itself, so a single source always has exponent 1,
// unlike in WorkingWeights.
void EvaluateScale(const ConstraintJobRecord& record, float weightSum, TransformTRS& output)
{
    Vector3f s(1.0f, 1.0f, 1.0f);
    for (size_t i = 0; i < record.sources.size(); ++i)
    {
        const float v = record.sourceWeights[i] / weightSum;
        const Vector3f sigma = WorldScaleLossy(record.sources[i]);
        for (int k = 0; k < 3; ++k)
            s[k] = s[k] * Sign(sigma[k]) * ClampedPower(std::fabs(sigma[k]), v);
    }
    const TransformHierarchy& h = *record.constrained.hierarchy;
    // Goes from world to local scale by dividing by the local scale of each ancestor up to the
    // root; ancestor rotations play no part. A world scale of 6 under parents of scale 2 and 3
    // becomes 1. A divisor near zero sets that axis to 0 instead of dividing.
    for (int32_t p = h.parentIndices[record.constrained.index]; p >= 0; p = h.parentIndices[p])
    {
        const float* divisor = h.localTransforms[p].scale;
        for (int k = 0; k < 3; ++k)
            s[k] = std::fabs(divisor[k]) < 1e-9f ? 0.0f : s[k] / divisor[k];
    }
    const size_t n = record.sources.size();
    for (int k = 0; k < 3; ++k)
    {
        // The offset is raised to source count over weight sum: for two sources of weight 1 the
        // exponent is 1 and an offset of 3 multiplies by 3, while for two of weight 0.5 it is 2
        // and multiplies by 9. Its sign counts only for an odd number of sources.
        const float o = record.offsetScale[k];
        const float sign = (n % 2) == 1 ? Sign(o) : 1.0f;
        s[k] = s[k] * ClampedPower(std::fabs(o), static_cast<float>(n) / weightSum) * sign;
        // Replaces an infinite or NaN axis before the rest mix, which would otherwise carry it
        // into the output.
        if (!IsFinite(s[k]))
            s[k] = 1.0f;
    }
    s = record.restScale + (s - record.restScale) * record.weight;
    const Vector3f masked = MaskVector(s, LoadVector(LocalOf(record.constrained).scale), record.scaleAxes);
    output.scale[0] = masked.x;
    output.scale[1] = masked.y;
    output.scale[2] = masked.z;
    output.scale[3] = 0.0f;
}

// Places the object as if it were attached to each source, then blends those poses. The offsets
// belong to the sources, so they are applied in each source's frame before blending and none is
// added afterwards. Both offset arrays must have one entry per source, as the builder ensures.
void EvaluateParent(const ConstraintJobRecord& record, const dynamic_array<float>& weights, TransformTRS& output)
{
    const size_t n = record.sources.size();
    dynamic_array<Quaternionf> rotations(kMemTempJobAlloc);
    rotations.resize_uninitialized(n);
    Vector3f p(0.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < n; ++i)
    {
        Vector3f t;
        Quaternionf q;
        CalculateWorldPositionAndRotation(*record.sources[i].hierarchy, static_cast<int32_t>(record.sources[i].index),
                                          t, q);
        const Quaternionf r = NormalizeOrIdentity(EulerDegrees(record.sourceRotationOffsets[i]));
        // The offset is turned by the source's rotation but not multiplied by its scale.
        p = p + (t + RotateVectorByQuaternion(q, record.sourceTranslationOffsets[i])) * weights[i];
        rotations[i] = q * r;
    }
    const Quaternionf q = BlendRotations(rotations.data(), weights.data(), n);

    p = PointToParentSpace(record.constrained, p);
    p = record.restTranslation + (p - record.restTranslation) * record.weight;
    StorePosition(output, MaskVector(p, LoadVector(LocalOf(record.constrained).position), record.translationAxes));
    StoreRotation(output, FinishRotation(record, RotationToParentSpace(record.constrained, q)));
}

// Works in two turns: q1 brings the aim axis onto the direction to the target, then q2 twists
// about that direction until the up axis leans toward the chosen world up. Only then is the result
// taken to parent space and given its offset.
void EvaluateAim(const ConstraintJobRecord& record, const dynamic_array<float>& weights, TransformTRS& output)
{
    const Vector3f target = WeightedPosition(record, weights);
    const Vector3f P = WorldPosition(record.constrained);
    const Vector3f d = NormalizeOrZero(target - P);
    const Vector3f a = NormalizeOrZero(LoadVector(record.aimAxis));

    const bool hasUp = record.worldUpObject.hierarchy != nullptr;
    Vector3f W;
    switch (record.worldUpType)
    {
    case 1:
        // Without an up object the world origin takes its place as the point to lean toward.
        W = (hasUp ? WorldPosition(record.worldUpObject) : Vector3f(0.0f, 0.0f, 0.0f)) - P;
        break;
    case 2:
        W = hasUp ? RotateVectorByQuaternion(WorldRotation(record.worldUpObject), LoadVector(record.worldUpVector))
                  : LoadVector(record.worldUpVector);
        break;
    case 3:
        W = LoadVector(record.worldUpVector);
        break;
    case 4:
        // A zero up vector makes U zero below, so no twist is added.
        W = Vector3f(0.0f, 0.0f, 0.0f);
        break;
    default:
        W = Vector3f(0.0f, 1.0f, 0.0f);
        break;
    }

    const Quaternionf q1 = FromTo(a, d);
    const Vector3f u = NormalizeOrZero(LoadVector(record.upAxis));
    const Vector3f w = NormalizeOrZero(W);
    const Vector3f v = NormalizeOrZero(RotateVectorByQuaternion(q1, u));
    // For a unit d, crossing twice with d leaves the part of a vector perpendicular to d, negated.
    // Both up vectors get the same treatment, so the signs cancel and the turn from Uv to U is a
    // pure twist about d.
    const Vector3f R = NormalizeOrZero(Cross(w, d));
    const Vector3f U = NormalizeOrZero(Cross(R, d));
    const Vector3f Rv = NormalizeOrZero(Cross(v, d));
    const Vector3f Uv = NormalizeOrZero(Cross(Rv, d));
    // U is zero when world up is missing or parallel to the aim direction; no twist can be derived
    // then.
    Quaternionf q2 = Dot(U, U) > 1e-12f ? FromTo(Uv, U) : kIdentity;
    // For opposite vectors FromTo picks some perpendicular axis, which could swing the object off
    // its target. A half turn about d itself flips the up side and keeps the aim.
    if (std::fabs(q2.w) <= 1e-6f)
        q2 = Quaternionf(d.x, d.y, d.z, q2.w);
    Quaternionf q = NormalizeOrIdentity(q2 * q1);
    if (std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w))
        q = kIdentity;

    q = RotationToParentSpace(record.constrained, q);
    q = NormalizeOrIdentity(q * EulerDegrees(record.offsetRotation));
    StoreRotation(output, FinishRotation(record, q));
}
} // namespace constraintjob

// Call it once records has its final size, since the job uses one index for all three arrays.
void ConstraintJobData::ResetOutputs()
{
    using namespace constraintjob;
    const TransformTRS rest = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    outputs.resize_initialized(records.size(), rest);
    flags.resize_initialized(records.size(), 0);
}

// A record turned away by the first two checks leaves output and flags untouched, so the zero flag
// from ResetOutputs still says that nothing is to be written.
void EvaluateConstraintRecord(const ConstraintJobRecord& record, TransformTRS& output, int32_t& flags)
{
    using namespace constraintjob;
    // Type 5 lies inside the range but has no enumerator.
    if (record.type < kConstraintJobPosition || record.type > kConstraintJobAim || record.type == 5)
        return;
    if (record.constrained.hierarchy == nullptr)
        return;
    float sum = 0.0f;
    for (float w : record.sourceWeights)
        sum += w;
    // Weights that cancel, such as 1 and -1, also end in the rest pose. The check also keeps the
    // later divisions by sum away from zero; a NaN sum passes it and is handled in WorkingWeights.
    if (record.sources.empty() || sum == 0.0f)
    {
        EvaluateRest(record, output, flags);
        return;
    }
    dynamic_array<float> weights(kMemTempJobAlloc);
    WorkingWeights(record.sourceWeights, sum, weights);
    switch (record.type)
    {
    case kConstraintJobPosition:
        EvaluatePosition(record, weights, output);
        flags = kConstraintWritePosition;
        break;
    case kConstraintJobRotation:
        EvaluateRotation(record, weights, output);
        flags = kConstraintWriteRotation;
        break;
    case kConstraintJobScale:
        // Scale gets the raw sum because its offset exponent needs it as well.
        EvaluateScale(record, sum, output);
        flags = kConstraintWriteScale;
        break;
    case kConstraintJobParent:
        EvaluateParent(record, weights, output);
        flags = kConstraintWritePosition | kConstraintWriteRotation;
        break;
    case kConstraintJobAim:
        EvaluateAim(record, weights, output);
        flags = kConstraintWriteRotation;
        break;
    default:
        break;
    }
}

// Each index touches only its own output and flag slot, so batches over separate ranges need no
// locking.
void ConstraintJob(void* data, unsigned int batchIndex)
{
    using namespace constraintjob;
    ConstraintJobData& job = *static_cast<ConstraintJobData*>(data);
    const BlockRange& range = job.ranges[batchIndex];
    const uint64_t end = range.startIndex + range.rangeSize;
    for (uint64_t i = range.startIndex; i < end; ++i)
        EvaluateConstraintRecord(job.records[i], job.outputs[i], job.flags[i]);
}
