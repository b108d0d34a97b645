#pragma once
// Writing transforms from world-space poses, as the animation system and re-parenting with the
// world position kept do: world values are turned into local values under the slot's parents
// and stored in the slot. By slot; no fence work (the caller holds an access obtained after the
// fence).
//
//     TransformAccess access = transform->GetTransformAccess();
//     SetTransformWorldPose(*access.hierarchy, access.index, position, rotation, rotationAndScale);
//     GetTransformChangeDispatch().QueueHierarchyIfChanged(*access.hierarchy);
#include <cstdint>
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct TransformHierarchy;
class Matrix3x3f;

// A world position and rotation in the local space of a child of parentSlot, in one walk over the
// parents. The results equal TransformHierarchy::InverseTransformPoint (from parentSlot) and
// TransformAccess::InverseTransformRotationByParents bit for bit. The rotation is not normalised.
void TransformWorldToLocalPositionAndRotation(const TransformHierarchy& hierarchy, int32_t parentSlot,
                                              const Vector3f& worldPosition, const Quaternionf& worldRotation,
                                              Vector3f& localPosition, Quaternionf& localRotation);

// Stores the world pose in the slot: position and normalised rotation converted under the parents,
// and the local scale derived from rotationAndScale (world rotation and scale without the world
// rotation's part, as Transform::GetWorldRotationAndScale gives it) under the parents' rotation and
// scale; the scale kind is recomputed. Marks the slot for the local-only, position and rotation
// systems and the rest of its subtree for the position and rotation systems. Does not queue the
// hierarchy.
void SetTransformWorldPose(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position,
                           const Quaternionf& rotation, const Matrix3x3f& rotationAndScale);
