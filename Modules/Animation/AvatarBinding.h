#pragma once
// The avatar binding of an animator: its skeleton, working poses and the binding of skeleton
// nodes to the transforms below it, set up lazily on first use; the search for the avatar's
// root transform; and the global pose the skin-matrix hook reads. AvatarBindingOwner holds what
// the animator keeps for it (no animator component is registered, so only code that builds an
// owner of its own reaches this).
//
//   AvatarBindingOwner owner; owner.m_Avatar = &source; owner.m_Transform = root;
//   const Skeleton* skeleton = AvatarBinding::GetSkeleton(owner);
#include <cstdint>
#include "Modules/Animation/AvatarBuilder.h"
#include "Modules/Animation/SkeletonTransformBindings.h"
#include "Modules/Animation/skelvor/animation/Skeleton.h"
#include "Modules/Animation/skelvor/memory/ChainedAllocator.h"
#include "Runtime/Transform/TransformAccess.h"

class Transform;

struct AvatarBindingRecord
{
    skelvor::animation::Skeleton* m_Skeleton = nullptr;
    skelvor::animation::SkeletonPose* m_SkeletonPose = nullptr;
    skelvor::animation::SkeletonPose* m_DefaultPose = nullptr;
    skelvor::animation::SkeletonPose* m_GlobalPose = nullptr;
    skelvor::math::xform m_RootX;
    SkeletonTransformBindings* m_Bindings = nullptr;
    skelvor::animation::AvatarConstant* m_BuiltConstant = nullptr; // the builder's, when it built one
    bool m_BuiltByBuilder = false;
    bool m_Initialized = false;
    // Owns every record above; they go back all at once.
    skelvor::memory::ChainedAllocator m_Allocator{16 * 1024, kMemAnimation};
};

struct AvatarBindingOwner
{
    AvatarBindingOwner() = default;
    ~AvatarBindingOwner();
    AvatarBindingOwner(const AvatarBindingOwner&) = delete;
    AvatarBindingOwner& operator=(const AvatarBindingOwner&) = delete;

    const AvatarBuildSource* m_Avatar = nullptr;                      // null: no avatar
    const skelvor::animation::AvatarConstant* m_AvatarConstant = nullptr; // the avatar's built constant
    Transform* m_Transform = nullptr;
    bool m_HasTransformHierarchy = true; // false: the optimised mode, transforms are not driven
    int32_t m_AvatarRootID = 0;          // cached avatar root, 0 until found
    AvatarBindingRecord m_Record;
};

// World position, rotation and scale of a hierarchy slot from the hierarchy's own arrays, the
// reflections of negative scales carried through the rotation.
skelvor::math::xform GetTransformHierarchyWorldPose(const TransformHierarchy& hierarchy, int32_t index);

namespace AvatarBinding
{
const skelvor::animation::Skeleton* GetSkeleton(AvatarBindingOwner& owner);
void Setup(AvatarBindingOwner& owner, const skelvor::animation::AvatarConstant* constant, AvatarBindingRecord& record,
           bool bindTransforms);
// Frees everything the record owns and marks it not set up.
void Clear(AvatarBindingRecord& record);
Transform* GetAvatarRoot(AvatarBindingOwner& owner);
// The skeleton's global pose as matrices (when the owner drives transforms, from the default
// pose with its root node at the world pose of rootAccess; in the optimised mode, the record's
// global pose) and the root node's global rotation; null without a skeleton. Reads no
// transforms, so it may run on a job thread. Freed by the caller through allocator.
skelvor::animation::SkeletonPoseMatrix* PreparePose(const AvatarBindingOwner& owner, int32_t rootNode,
                                                    TransformAccess rootAccess, RuntimeBaseAllocator& allocator,
                                                    skelvor::math::float4& rootRotation);
} // namespace AvatarBinding
