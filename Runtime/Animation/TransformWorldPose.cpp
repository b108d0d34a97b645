#include "Runtime/Animation/TransformWorldPose.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformWorldSpace.h"
#include "Runtime/Transform/TransformWorldSpaceKernels.h"

using namespace TransformKernels;

void TransformWorldToLocalPositionAndRotation(const TransformHierarchy& hierarchy, int32_t parentSlot,
                                              const Vector3f& worldPosition, const Quaternionf& worldRotation,
                                              Vector3f& localPosition, Quaternionf& localRotation)
{
    // The same per-level steps, in the same order, as the separate point and rotation walks.
    const SlotChain chain(hierarchy, parentSlot);
    __m128 v = Load(worldPosition);
    __m128 r = Load(worldRotation);
    for (int32_t i = chain.Count() - 1; i >= 0; --i)
    {
        const TransformTRS& level = hierarchy.localTransforms[chain[i]];
        v = InversePointLevel(level, v);
        r = InverseRotationLevel(level, r);
    }
    localPosition = ToVector3(v);
    localRotation = ToQuaternion(r);
}

void SetTransformWorldPose(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position,
                           const Quaternionf& rotation, const Matrix3x3f& rotationAndScale)
{
    Vector3f localPosition = position;
    Quaternionf localRotation = rotation;
    const int32_t parent = slot != 0 ? hierarchy.parentIndices[slot] : -1;
    if (parent >= 0)
        TransformWorldToLocalPositionAndRotation(hierarchy, parent, position, rotation, localPosition, localRotation);
    const Quaternionf storedRotation = NormalizeTransformRotation(localRotation);

    // The world basis the pose describes, brought into the parent's space, is the slot's local
    // rotation-and-scale; its scale is what remains after removing the stored local rotation.
    Matrix3x3f worldRotation;
    QuaternionToMatrix(NormalizeTransformRotation(rotation), worldRotation);
    Matrix3x3f localBasis = worldRotation * rotationAndScale;
    if (parent >= 0)
    {
        Matrix4x4f parentWorldToLocal;
        CalculateWorldToLocalMatrix(hierarchy, parent, parentWorldToLocal);
        localBasis = Matrix3x3f(parentWorldToLocal) * localBasis;
    }
    Matrix3x3f localRotationMatrix;
    QuaternionToMatrix(storedRotation, localRotationMatrix);
    Vector3f scale;
    for (int axis = 0; axis < 3; ++axis)
        scale[axis] = Dot(localRotationMatrix.GetColumn(axis), localBasis.GetColumn(axis));

    TransformTRS& trs = hierarchy.localTransforms[slot];
    _mm_store_ps(trs.position, ClearW(Load(localPosition)));
    _mm_store_ps(trs.rotation, Load(storedRotation));
    _mm_store_ps(trs.scale, ClearW(Load(scale)));
    hierarchy.scaleKinds[slot] = CalculateTransformScaleKind(scale.x, scale.y, scale.z);

    MarkTransformChanged(hierarchy, slot,
                         hierarchy.localOnlySystems | hierarchy.positionSystems | hierarchy.rotationSystems,
                         hierarchy.positionSystems | hierarchy.rotationSystems);
}
