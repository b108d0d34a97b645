// The record builders: the evaluation mode decides rest values, offsets, axis masks and weight;
// sources that do not resolve are dropped together with their per-source offsets.
#include "Modules/Animation/ConstraintJobRecord.h"
#include <cmath>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace constraintrecord
{
// Flattens a constraint into a record that can be evaluated without calling the constraint again.
// ApplyMode first reduces the evaluation mode to a rule saying which own values survive, and
// BuildConstraintJobRecord then copies those and puts neutral ones in place of the rest: zero for
// translations and rotations, one for scales, 7 for axis masks. Last it resolves the sources and
// the up object into transform accesses.
const Vector3f kZero(0.0f, 0.0f, 0.0f);
const Vector3f kOne(1.0f, 1.0f, 1.0f);

void StoreAxis(float* out, const Vector3f& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = 0.0f;
}

Transform* ResolveTransform(const PPtr<Transform>& reference)
{
    return static_cast<Transform*>(reference);
}

// What the mode leaves of the constraint's own values.
struct ModeRule
{
    // When false, the rest pose is the neutral value instead of the constraint's own.
    bool rest;
    bool offsets;
    // When false, all three axes are driven, whatever the constraint's own bits say.
    bool axes;
    float weight;
};

// Mode 0 always keeps the rest values, but offsets and axes only if the constraint uses them. Mode
// 2 ignores everything and applies full weight, mode 3 keeps offsets alone, and any other mode
// keeps just the clamped weight.
ModeRule ApplyMode(const ConstraintBase& constraint)
{
    const int32_t mode = constraint.GetEvaluationMode();
    const bool uses = constraint.UsesOffsetsAndAxes();
    const float clamped = ClampConstraintWeight(constraint.GetWeight());
    switch (mode)
    {
    case 0:
        return ModeRule{true, uses, uses, clamped};
    case 2:
        return ModeRule{false, false, false, 1.0f};
    case 3:
        return ModeRule{false, true, false, clamped};
    default:
        return ModeRule{false, false, false, clamped};
    }
}
} // namespace constraintrecord

float ClampConstraintWeight(float weight)
{
    using namespace constraintrecord;
    // Must come before the clamp: std::min(1.0f, NaN) returns its first argument, so NaN would
    // otherwise turn into full weight.
    if (std::isnan(weight))
        return 0.0f;
    return std::max(0.0f, std::min(1.0f, weight));
}

// Also returns false, with a cleared record, for a kind without a builder. True does not promise
// any sources: with none resolved, the evaluator writes the rest values.
bool BuildConstraintJobRecord(ConstraintJobRecord& record, const ConstraintBase& constraint, ConstraintKind kind)
{
    using namespace constraintrecord;
    record = ConstraintJobRecord();
    GameObject* gameObject = constraint.GetConstraintGameObject();
    Transform* own = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (own == nullptr)
        return false;

    ConstraintSettings settings;
    constraint.GetSettings(settings);
    const ModeRule rule = ApplyMode(constraint);
    const int32_t ownMask = kind == kConstraintAim ? AimConstraintAxisMask(settings) : ConstraintAxisMask(settings);
    const int32_t mask = rule.axes ? ownMask : 7;

    record.weight = rule.weight;
    switch (kind)
    {
    case kConstraintPosition:
        record.type = kConstraintJobPosition;
        record.restTranslation = rule.rest ? settings.restTranslation : kZero;
        record.offsetTranslation = rule.offsets ? settings.offsetTranslation : kZero;
        record.translationAxes = mask;
        break;
    case kConstraintRotation:
        record.type = kConstraintJobRotation;
        record.restRotation = rule.rest ? settings.restRotation : kZero;
        record.offsetRotation = rule.offsets ? settings.offsetRotation : kZero;
        record.rotationAxes = mask;
        break;
    case kConstraintScale:
        record.type = kConstraintJobScale;
        // Scale is neutral at one, since its offset multiplies where the others add or rotate.
        record.restScale = rule.rest ? settings.restScale : kOne;
        record.offsetScale = rule.offsets ? settings.offsetScale : kOne;
        record.scaleAxes = mask;
        break;
    case kConstraintParent:
        record.type = kConstraintJobParent;
        record.restTranslation = rule.rest ? settings.restTranslation : kZero;
        record.restRotation = rule.rest ? settings.restRotation : kZero;
        // The parent kind packs two masks into one field, so it does not use the common mask. An
        // axes value of 21 (binary 010101) gives 5 for translation, x and z, and 2 for rotation,
        // y.
        record.translationAxes = rule.axes ? ParentConstraintTranslationAxisMask(settings) : 7;
        record.rotationAxes = rule.axes ? ParentConstraintRotationAxisMask(settings) : 7;
        break;
    case kConstraintAim:
        record.type = kConstraintJobAim;
        record.restRotation = rule.rest ? settings.restRotation : kZero;
        record.offsetRotation = rule.offsets ? settings.offsetRotation : kZero;
        record.rotationAxes = mask;
        StoreAxis(record.aimAxis, settings.aimVector);
        StoreAxis(record.upAxis, settings.upVector);
        StoreAxis(record.worldUpVector, settings.worldUpVector);
        record.worldUpType = settings.worldUpType;
        break;
    case kConstraintLookAt:
    {
        record.type = kConstraintJobAim;
        // Stricter than the common rule, which keeps the rest values in mode 0 even if the
        // constraint does not use offsets and axes.
        const bool ownRest = constraint.UsesOffsetsAndAxes() && constraint.GetEvaluationMode() == 0;
        record.restRotation = ownRest ? settings.restRotation : kZero;
        record.offsetRotation = rule.offsets ? settings.offsetRotation : kZero;
        record.rotationAxes = 7;
        // This replaces the weight of the mode rule, so mode 2 does not force 1 here, and a weight
        // of 1.5 carries the result past the target rotation.
        record.weight = constraint.GetWeight(); // look-at weights are not clamped
        StoreAxis(record.aimAxis, Vector3f(0.0f, 0.0f, 1.0f));
        StoreAxis(record.upAxis, settings.upVector);
        record.worldUpType = settings.useUpObject ? 1 : 0;
        break;
    }
    default:
        // The weight was already stored above, so the record is cleared again before failing.
        record = ConstraintJobRecord();
        return false;
    }

    record.constrained = own->GetTransformAccess();

    const dynamic_array<ConstraintSource>& sources = constraint.GetSources();
    const bool parent = kind == kConstraintParent;
    // The four source arrays must stay in step because the evaluators read them with one index. An
    // unresolved source is therefore skipped before anything is pushed.
    for (size_t i = 0; i < sources.size(); ++i)
    {
        Transform* source = ResolveTransform(sources[i].sourceTransform);
        if (source == nullptr)
            continue;
        record.sources.push_back(source->GetTransformAccess());
        record.sourceWeights.push_back(sources[i].weight);
        Vector3f translationOffset = kZero;
        Vector3f rotationOffset = kZero;
        if (parent && rule.offsets)
        {
            // Offsets are looked up by position in the full list, not in the record. If the second
            // of three sources is missing, the third still reads entry 2 but is stored at index 1.
            // A list that is too short gives a zero offset.
            if (i < settings.sourceTranslationOffsets.size())
                translationOffset = settings.sourceTranslationOffsets[i];
            if (i < settings.sourceRotationOffsets.size())
                rotationOffset = settings.sourceRotationOffsets[i];
        }
        // Pushed for every kind, as zeros outside the parent kind, so the array lengths always
        // match.
        record.sourceTranslationOffsets.push_back(translationOffset);
        record.sourceRotationOffsets.push_back(rotationOffset);
    }

    if (kind == kConstraintAim || kind == kConstraintLookAt)
    {
        Transform* up = ResolveTransform(settings.worldUpObject);
        // If the up object does not resolve, the null access stays and EvaluateAim uses its
        // fallbacks.
        if (up != nullptr)
            record.worldUpObject = up->GetTransformAccess();
    }
    return true;
}
