#pragma once
// World-space arithmetic over the live values of a TransformHierarchy, by slot, for code that
// holds a TransformAccess obtained after the hierarchy's fence (jobs included). Each query is
// one upward walk of parent indices; nothing is cached and nothing is allocated for parent
// chains shorter than 64. The Transform members of the same meaning wrap these after completing
// the fence.
//
//     TransformAccess access = transform->GetTransformAccess();
//     Vector3f position = CalculateWorldPosition(*access.hierarchy, access.index);
//
// TransformHierarchy::InverseTransformPoint and TransformAccess::InverseTransformRotationByParents
// are the by-slot inverses of the position and rotation walks.
#include <cstdint>
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct TransformHierarchy;
class Matrix3x3f;
class Matrix4x4f;

// --- Queries (no fence work) ---
Vector3f CalculateWorldPosition(const TransformHierarchy& hierarchy, int32_t slot);
Quaternionf CalculateWorldRotation(const TransformHierarchy& hierarchy, int32_t slot);
void CalculateWorldPositionAndRotation(const TransformHierarchy& hierarchy, int32_t slot, Vector3f& position,
                                       Quaternionf& rotation);
// World rotation and scale without the world rotation's part: M(world rotation)ᵀ · RS chain.
void CalculateWorldRotationAndScale(const TransformHierarchy& hierarchy, int32_t slot, Matrix3x3f& result);
void CalculateLocalToWorldMatrix(const TransformHierarchy& hierarchy, int32_t slot, Matrix4x4f& result);
// A scale component below 1e-9 in magnitude collapses its axis to 0.
void CalculateWorldToLocalMatrix(const TransformHierarchy& hierarchy, int32_t slot, Matrix4x4f& result);
// Translation and rotation only, and its inverse.
void CalculateLocalToWorldMatrixNoScale(const TransformHierarchy& hierarchy, int32_t slot, Matrix4x4f& result);
void CalculateWorldToLocalMatrixNoScale(const TransformHierarchy& hierarchy, int32_t slot, Matrix4x4f& result);
// A point of the slot's local space in world space.
Vector3f TransformPointInHierarchy(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& point);
// A direction of the slot's local space in world space: the slot's own scale is not applied, the
// signs of every ancestor's scale are.
Vector3f TransformDirectionInHierarchy(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& direction);
// The exact reverse of TransformDirectionInHierarchy.
Vector3f InverseTransformDirectionInHierarchy(const TransformHierarchy& hierarchy, int32_t slot,
                                              const Vector3f& direction);

// --- Writing local values ---
// The rotation as the setters store it: divided by its length, (0, 0, 0, 1) when its squared
// length is not above 1e-30.
Quaternionf NormalizeTransformRotation(const Quaternionf& rotation);
// changed(slot) |= interest(slot) & selfSystems, and for every other slot of its subtree
// changed |= interest & subtreeSystems; what was marked is ORed into the hierarchy's changed
// systems. No queueing.
void MarkTransformChanged(TransformHierarchy& hierarchy, int32_t slot, uint64_t selfSystems, uint64_t subtreeSystems);
// For jobs that own the whole hierarchy: the local position or rotation (normalised) is stored
// when it differs in any component and the change is marked as the setters mark it, but the
// hierarchy is not queued (the main thread queues it afterwards). True when it changed.
bool SetLocalPositionUnqueued(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position);
bool SetLocalRotationUnqueued(TransformHierarchy& hierarchy, int32_t slot, const Quaternionf& rotation);
