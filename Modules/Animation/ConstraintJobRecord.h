#pragma once
// The flat record of one constraint that the evaluation job reads: everything it needs (kind,
// rest and offset values, weight, axis masks, aim settings, resolved sources with weights and
// per-source offsets, and the transform accesses of the constrained and up objects), so that the
// job never touches a constraint. Built on the main thread before each job by the builder of the
// constraint's kind.
//
//   ConstraintJobRecord record;
//   BuildConstraintJobRecord(record, constraint, kConstraintPosition);
#include <cstdint>
#include "Modules/Animation/ConstraintBase.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformAccess.h"

enum ConstraintJobType : int32_t
{
    kConstraintJobPosition = 1,
    kConstraintJobRotation = 2,
    kConstraintJobScale = 3,
    kConstraintJobParent = 4,
    kConstraintJobAim = 6, // aim and look-at
};

struct alignas(16) ConstraintJobRecord
{
    int32_t type = 0;
    Vector3f restTranslation = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f restRotation = Vector3f(0.0f, 0.0f, 0.0f); // Euler degrees
    Vector3f restScale = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f offsetTranslation = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f offsetRotation = Vector3f(0.0f, 0.0f, 0.0f); // Euler degrees
    Vector3f offsetScale = Vector3f(1.0f, 1.0f, 1.0f);
    float weight = 0.0f;
    int32_t translationAxes = 0; // bit 0 x, bit 1 y, bit 2 z
    int32_t rotationAxes = 0;
    int32_t scaleAxes = 0;
    float aimAxis[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float upAxis[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float worldUpVector[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    TransformAccess worldUpObject = TransformAccess::Null();
    // 0 scene up, 1 toward the up object, 2 worldUpVector turned by the up object, 3
    // worldUpVector, 4 none; others behave as 0.
    int32_t worldUpType = 0;
    dynamic_array<TransformAccess> sources;
    dynamic_array<float> sourceWeights;
    dynamic_array<Vector3f> sourceTranslationOffsets;
    dynamic_array<Vector3f> sourceRotationOffsets; // Euler degrees
    TransformAccess constrained = TransformAccess::Null();
};

// The constraint weight after the evaluation mode: clamped to 0..1 (NaN gives 0).
float ClampConstraintWeight(float weight);

// Fills the record (starting from a cleared one) for the constraint as a constraint of the given
// kind. False, with the record left cleared, when the constraint's game object has no Transform.
bool BuildConstraintJobRecord(ConstraintJobRecord& record, const ConstraintBase& constraint, ConstraintKind kind);
