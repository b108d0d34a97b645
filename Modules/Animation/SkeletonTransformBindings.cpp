/*
 * Matches the transforms below a root to avatar skeleton nodes by path hash and keeps the result
 * in one record taken from the caller's allocator. Both binders first collect a pre-order list of
 * paths, then fill either the node slots with a default pose or the exposed array, and finish by
 * listening for the destruction of the bound transforms. The listener carries the record's
 * address, so a record has to go through the destroy function, which unregisters it before any
 * memory is freed. Destroying needs the allocator that was used for binding.
 */
#include "Modules/Animation/SkeletonTransformBindings.h"
#include <cstring>
#include <new>
#include <vector>
#include "Modules/Animation/AvatarConstant.h"
#include "Modules/Animation/skelvor/memory/RuntimeBaseAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

using namespace skelvor::animation;

// Extends a finished CRC by undoing its final inversion and feeding more bytes, so a walk down the
// tree never rehashes the parent's path. "Hips" followed by "Spine" gives the CRC of "Hips/Spine".
uint32_t AppendPathHash(uint32_t parentHash, bool firstLevel, const char* name)
{
    // The running value is the stored hash inverted back; the root's running value is the
    // initial one.
    uint32_t running = firstLevel ? Crc32::Init() : ~parentHash;
    if (!firstLevel)
        running = Crc32::Update(running, "/", 1);
    running = Crc32::Update(running, name, std::strlen(name));
    return Crc32::Finalize(running);
}

namespace skeleton_bindings_impl
{
struct PathRecord
{
    uint32_t hash;
    Transform* transform;
    int32_t node;
};

// Linear search: the first of equal hashes wins, and an empty table gives -1 like a missing hash.
int32_t FindInTable(const uint32_t* table, int32_t count, uint32_t hash)
{
    for (int32_t i = 0; i < count; ++i)
        if (table[i] == hash)
            return i;
    return -1;
}

// Pre-order recursion, so a parent's record comes before those of its children, and siblings keep
// their order. Matched or not, a transform gets a record; the callers filter on the node. The hash
// passed in is the transform's own path, not its parent's.
void CollectPaths(Transform& transform, uint32_t hash, bool isRoot, const AvatarConstant& constant, bool useSkeleton,
                  std::vector<PathRecord>& out)
{
    int32_t node = -1;
    if (useSkeleton)
    {
        if (const Skeleton* skeleton = constant.m_AvatarSkeleton.Get())
            node = SkeletonFindNode(*skeleton, hash);
    }
    else
        node = FindInTable(constant.m_SkeletonNameIDArray.Get(), constant.m_SkeletonNameIDCount, hash);
    out.push_back({hash, &transform, node});
    for (int i = 0; i < transform.GetChildCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        CollectPaths(*child, AppendPathHash(hash, isRoot, child->GetGameObject().GetName()), false, constant,
                     useSkeleton, out);
    }
}

// Only the pointers are cleared. The counts and positions stay, because a slot's position is its
// node index.
void OnTransformEvent(void* userData, Object* sender, int eventCode)
{
    if (eventCode != kObjectEventWillDestroy)
        return;
    auto* bindings = static_cast<SkeletonTransformBindings*>(userData);
    for (int32_t i = 0; i < bindings->nodeCount; ++i)
        if (bindings->nodeTransforms[i] == sender)
            bindings->nodeTransforms[i] = nullptr;
    for (int32_t i = 0; i < bindings->exposedCount; ++i)
        if (bindings->exposedTransforms[i].transform == sender)
            bindings->exposedTransforms[i].transform = nullptr;
}

// The HasEvent check keeps one registration per transform and record, so a single RemoveEvent
// undoes it and a transform met twice is not notified twice.
void Watch(SkeletonTransformBindings& bindings)
{
    auto watch = [&](Transform* transform)
    {
        if (transform != nullptr && !transform->HasEvent(&OnTransformEvent, &bindings))
            transform->AddEvent(&OnTransformEvent, &bindings);
    };
    for (int32_t i = 0; i < bindings.nodeCount; ++i)
        watch(bindings.nodeTransforms[i]);
    for (int32_t i = 0; i < bindings.exposedCount; ++i)
        watch(bindings.exposedTransforms[i].transform);
}

// Placement new runs the member initialisers, so a record that is given up early has zero counts
// and null arrays.
SkeletonTransformBindings* NewBindings(RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(SkeletonTransformBindings), alignof(SkeletonTransformBindings));
    return memory != nullptr ? new (memory) SkeletonTransformBindings() : nullptr;
}
} // namespace skeleton_bindings_impl
using namespace skeleton_bindings_impl;

SkeletonTransformBindings* BindHumanSkeleton(Transform& root, const AvatarConstant& constant,
                                             RuntimeBaseAllocator& allocator)
{
    std::vector<PathRecord> paths;
    CollectPaths(root, 0, true, constant, true, paths);
    SkeletonTransformBindings* bindings = NewBindings(allocator);
    if (bindings == nullptr)
        return nullptr;
    bindings->rootGameObject = root.GetGameObjectPtr() != nullptr ? root.GetGameObject().GetInstanceID() : 0;
    const Skeleton* skeleton = constant.m_AvatarSkeleton.Get();
    // A missing or empty skeleton still gives a valid record with no nodes and no pose; null is
    // kept for a failed allocation.
    if (skeleton == nullptr || skeleton->m_Count == 0)
        return bindings;
    const int32_t count = skeleton->m_Count;
    void* slots = allocator.Allocate(sizeof(Transform*) * static_cast<size_t>(count), alignof(Transform*));
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    // Either allocation can fail alone, so whatever was obtained is given back before the record
    // itself.
    if (slots == nullptr || pose == nullptr)
    {
        if (slots != nullptr)
            allocator.Deallocate(slots);
        DestroySkeletonPose(pose, allocator);
        allocator.Deallocate(bindings);
        return nullptr;
    }
    bindings->nodeCount = count;
    bindings->nodeTransforms = static_cast<Transform**>(slots);
    bindings->defaultPose = pose;
    std::vector<bool> wanted(static_cast<size_t>(count), false);
    const int32_t* humanNodes = constant.m_HumanSkeletonIndexArray.Get();
    const int32_t humanCount = constant.m_HumanSkeletonIndexCount;
    if (humanCount == 0)
        wanted.assign(wanted.size(), true);
    for (int32_t bone = 0; bone < humanCount; ++bone)
    {
        const int32_t node = humanNodes[bone];
        // An index outside the skeleton is skipped, which keeps the accesses to wanted and m_Node
        // in range.
        if (node < 0 || node >= count)
            continue;
        wanted[node] = true;
        // Only bone 0 pulls in its ancestors. If its node is 5 with parents 2, 0 and then -1,
        // nodes 2 and 0 become wanted too.
        if (bone == 0)
            for (int32_t a = skeleton->m_Node[node].m_ParentId; a >= 0 && a < count; a = skeleton->m_Node[a].m_ParentId)
                wanted[a] = true;
    }
    // Unbound nodes must read as null, and nothing here relies on the allocator returning zeroed
    // memory.
    for (int32_t i = 0; i < count; ++i)
        bindings->nodeTransforms[i] = nullptr;
    for (const PathRecord& record : paths)
    {
        if (record.node < 0 || !wanted[record.node])
            continue;
        bindings->nodeTransforms[record.node] = record.transform;
        wanted[record.node] = false; // the first transform found for a node wins
    }
    // Position and rotation of the bound nodes go into the pose, scale does not. Unbound nodes
    // keep what CreateSkeletonPose gave them.
    for (int32_t i = 0; i < count; ++i)
    {
        const Transform* transform = bindings->nodeTransforms[i];
        if (transform == nullptr)
            continue;
        const Vector3f p = transform->GetLocalPosition();
        const Quaternionf q = transform->GetLocalRotation();
        pose->m_X[i].t = skelvor::math::float3(p.x, p.y, p.z);
        pose->m_X[i].q = skelvor::math::float4(q.x, q.y, q.z, q.w);
    }
    Watch(*bindings);
    return bindings;
}

// Matches against the constant's hash table instead of the avatar skeleton and leaves the node
// slots and default pose empty.
SkeletonTransformBindings* BindExposedTransforms(Transform& root, const AvatarConstant& constant,
                                                 RuntimeBaseAllocator& allocator)
{
    std::vector<PathRecord> paths;
    CollectPaths(root, 0, true, constant, false, paths);
    SkeletonTransformBindings* bindings = NewBindings(allocator);
    if (bindings == nullptr)
        return nullptr;
    bindings->rootGameObject = root.GetGameObjectPtr() != nullptr ? root.GetGameObject().GetInstanceID() : 0;
    std::vector<ExposedTransform> kept;
    for (const PathRecord& record : paths)
    {
        // The root has a record of its own, which drops out here together with the deeper
        // descendants.
        if (record.transform->GetParent() != &root)
            continue;
        // No skinned mesh renderer names a root bone here, so a child is kept for its own node.
        if (record.node != -1)
            kept.push_back({record.transform, record.node, record.node});
    }
    // With nothing kept, the array stays null and the count 0, so no zero-sized block is
    // requested.
    if (!kept.empty())
    {
        void* memory = allocator.Allocate(sizeof(ExposedTransform) * kept.size(), alignof(ExposedTransform));
        if (memory == nullptr)
        {
            allocator.Deallocate(bindings);
            return nullptr;
        }
        bindings->exposedTransforms = static_cast<ExposedTransform*>(memory);
        std::memcpy(memory, kept.data(), sizeof(ExposedTransform) * kept.size());
        bindings->exposedCount = static_cast<int32_t>(kept.size());
    }
    Watch(*bindings);
    return bindings;
}

// Accepts null. Listeners are removed while the arrays can still be read; slots of destroyed
// transforms are null by now and are skipped.
void DestroySkeletonTransformBindings(SkeletonTransformBindings* bindings, RuntimeBaseAllocator& allocator)
{
    if (bindings == nullptr)
        return;
    auto unwatch = [&](Transform* transform)
    {
        if (transform != nullptr)
            transform->RemoveEvent(&OnTransformEvent, bindings);
    };
    for (int32_t i = 0; i < bindings->nodeCount; ++i)
        unwatch(bindings->nodeTransforms[i]);
    for (int32_t i = 0; i < bindings->exposedCount; ++i)
        unwatch(bindings->exposedTransforms[i].transform);
    if (bindings->nodeTransforms != nullptr)
        allocator.Deallocate(bindings->nodeTransforms);
    if (bindings->exposedTransforms != nullptr)
        allocator.Deallocate(bindings->exposedTransforms);
    DestroySkeletonPose(bindings->defaultPose, allocator);
    allocator.Deallocate(bindings);
}
