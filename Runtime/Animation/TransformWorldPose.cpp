// TransformAccess::WorldToParentSpace and TransformAccess::SetWorldPose (declared with the access
// record): world poses turned back into local values under a slot's parents.
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformAccess.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformWorldSpace.h"
#include "Runtime/Transform/TransformWorldSpaceKernels.h"

using namespace TransformKernels;

namespace
{
bool SameLanes(const float* stored, __m128 value)
{
    return _mm_movemask_ps(_mm_cmpeq_ps(_mm_load_ps(stored), value)) == 0xF;
}

// Stores the value when any of its four lanes differs (float equality); true when stored.
bool StoreIfChanged(float* stored, __m128 value)
{
    if (SameLanes(stored, value))
        return false;
    _mm_store_ps(stored, value);
    return true;
}
} // namespace

void TransformAccess::WorldToParentSpace(const TransformHierarchy& hierarchy, int32_t slot, Vector3f& position,
                                         Quaternionf& rotation)
{
    // The same per-level steps, in the same order, as the separate point and rotation walks.
    const SlotChain chain(hierarchy, slot);
    __m128 v = Load(position);
    __m128 r = Load(rotation);
    for (int32_t i = chain.Count() - 1; i >= 0; --i)
    {
        const TransformTRS& level = hierarchy.localTransforms[chain[i]];
        v = InversePointLevel(level, v);
        r = InverseRotationLevel(level, r);
    }
    position = ToVector3(v);
    rotation = ToQuaternion(r);
}

bool TransformAccess::SetWorldPose(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position,
                                   const Quaternionf& rotation, const Matrix3x3f& rotationAndScale)
{
    Vector3f localPosition = position;
    Quaternionf localRotation = rotation;
    const int32_t parent = slot != 0 ? hierarchy.parentIndices[slot] : -1;
    if (parent >= 0)
        WorldToParentSpace(hierarchy, parent, localPosition, localRotation);
    const Quaternionf storedRotation = NormalizeTransformRotation(localRotation);

    TransformTRS& trs = hierarchy.localTransforms[slot];
    const bool positionChanged = StoreIfChanged(trs.position, ClearW(Load(localPosition)));
    const bool rotationChanged = StoreIfChanged(trs.rotation, Load(storedRotation));
    if (positionChanged || rotationChanged)
    {
        uint64_t self = hierarchy.localOnlySystems;
        uint64_t rest = 0;
        if (positionChanged)
        {
            self |= hierarchy.positionSystems;
            rest |= hierarchy.positionSystems;
        }
        if (rotationChanged)
        {
            // Children move when their parent turns.
            self |= hierarchy.rotationSystems;
            rest |= hierarchy.positionSystems | hierarchy.rotationSystems;
        }
        MarkTransformChanged(hierarchy, slot, self, rest);
    }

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
    const bool scaleChanged = StoreIfChanged(trs.scale, ClearW(Load(scale)));
    if (scaleChanged)
    {
        hierarchy.scaleKinds[slot] = CalculateTransformScaleKind(scale.x, scale.y, scale.z);
        MarkTransformChanged(hierarchy, slot, hierarchy.localOnlySystems | hierarchy.scaleSystems,
                             hierarchy.positionSystems | hierarchy.rotationSystems | hierarchy.scaleSystems);
    }
    return positionChanged || rotationChanged || scaleChanged;
}
