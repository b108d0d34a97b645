#pragma once
// Which transform below a binding root stands for which node of an avatar skeleton, found by
// hashing the transforms' paths below the root (CRC-32 of the names joined by "/"; the root's
// own path is empty and hashes to 0), with a default pose captured from the bound transforms.
// Bound transforms are watched: one that is destroyed leaves null in every slot it held.
//
//   SkeletonTransformBindings* bindings = BindHumanSkeleton(*root, *constant, allocator);
//   ... DestroySkeletonTransformBindings(bindings, allocator);
#include <cstdint>
#include "Modules/Animation/skelvor/animation/Skeleton.h"

class RuntimeBaseAllocator;
class Transform;
namespace skelvor::animation
{
struct AvatarConstant;
}

struct ExposedTransform
{
    Transform* transform;
    int32_t nodeIndex;
    int32_t rootBoneNodeIndex;
};

struct SkeletonTransformBindings
{
    int32_t nodeCount = 0;
    Transform** nodeTransforms = nullptr; // null where no transform is bound
    int32_t rootGameObject = 0;           // instance ID
    int32_t exposedCount = 0;
    ExposedTransform* exposedTransforms = nullptr;
    skelvor::animation::SkeletonPose* defaultPose = nullptr;
};

// The CRC-32 path hash of a child of a transform whose path hash is parentHash (0 for the root's
// children): "/" goes before every name but the first level's.
uint32_t AppendPathHash(uint32_t parentHash, bool firstLevel, const char* name);

// Binds the human bones' nodes and the ancestors of the first one (the first transform found in
// pre-order wins a node); a constant without a human part has every node wanted. Null when the
// allocator runs out.
SkeletonTransformBindings* BindHumanSkeleton(Transform& root, const skelvor::animation::AvatarConstant& constant,
                                             RuntimeBaseAllocator& allocator);
// The root's direct children that name a node of the constant's path table.
SkeletonTransformBindings* BindExposedTransforms(Transform& root, const skelvor::animation::AvatarConstant& constant,
                                                 RuntimeBaseAllocator& allocator);
// Stops watching the transforms and frees the record.
void DestroySkeletonTransformBindings(SkeletonTransformBindings* bindings, RuntimeBaseAllocator& allocator);
