/*
 * Ties an avatar's skeleton to an owner's transforms and produces poses from it. Setup picks a
 * skeleton, creates its poses in the record's allocator, binds nodes to transforms and marks the
 * record initialized. GetSkeleton runs Setup on first demand, while PreparePose returns null until
 * it has finished. GetAvatarRoot finds the transform the skeleton starts at and caches it in the
 * owner. What Setup allocates lives until Clear, which the owner's destructor also calls.
 */
#include "Modules/Animation/AvatarBinding.h"
#include <cstring>
#include <vector>
#include "Modules/Animation/AvatarConstant.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/CRC32.h"

using namespace skelvor::animation;
using skelvor::math::float3;
using skelvor::math::float4;
using skelvor::math::xform;

AvatarBindingOwner::~AvatarBindingOwner()
{
    AvatarBinding::Clear(m_Record);
}

// Starts with the local pose at index and applies each parent in turn, up to the root, whose
// parent index is negative. It reads only the hierarchy's arrays, no Transform objects. Scales
// multiply per axis, so shear is not represented. A child at x = 3 under an unrotated parent at x
// = 1 with scale 2 ends at 1 + 2 * 3 = 7.
xform GetTransformHierarchyWorldPose(const TransformHierarchy& hierarchy, int32_t index)
{
    auto local = [&](int32_t slot)
    {
        const TransformTRS& trs = hierarchy.localTransforms[slot];
        xform x;
        x.t = float3(trs.position[0], trs.position[1], trs.position[2]);
        x.q = float4(trs.rotation[0], trs.rotation[1], trs.rotation[2], trs.rotation[3]);
        x.s = float3(trs.scale[0], trs.scale[1], trs.scale[2]);
        return x;
    };
    xform world = local(index);
    for (int32_t a = hierarchy.parentIndices[index]; a >= 0; a = hierarchy.parentIndices[a])
    {
        const xform parent = local(a);
        // A mirroring parent scale reverses the turn about some axes. For (-1, 1, 1), y * z is
        // positive, so q.x stays, while x * z and x * y are negative, so q.y and q.z flip.
        float4 q = world.q;
        if (parent.s.y * parent.s.z < 0.0f)
            q.x = -q.x;
        if (parent.s.x * parent.s.z < 0.0f)
            q.y = -q.y;
        if (parent.s.x * parent.s.y < 0.0f)
            q.z = -q.z;
        world.t = parent.t + skelvor::math::QuatRotate(parent.q, parent.s * world.t);
        world.q = skelvor::math::QuatMul(parent.q, q);
        world.s = parent.s * world.s;
    }
    return world;
}

namespace AvatarBinding
{
void Clear(AvatarBindingRecord& record)
{
    // Stops the bindings watching their transforms before their memory goes.
    DestroySkeletonTransformBindings(record.m_Bindings, record.m_Allocator);
    record.m_Allocator.Release();
    // The skeleton may belong to the avatar's constant instead of the allocator, so the pointer is
    // only forgotten here.
    record.m_Skeleton = nullptr;
    record.m_SkeletonPose = record.m_DefaultPose = record.m_GlobalPose = nullptr;
    record.m_RootX = xform();
    record.m_Bindings = nullptr;
    record.m_BuiltConstant = nullptr;
    record.m_BuiltByBuilder = false;
    record.m_Initialized = false;
}

// Expects a cleared record: a skeleton left from an earlier run would be kept in place of the
// avatar's. An early return leaves m_Initialized false, so the next GetSkeleton tries again.
void Setup(AvatarBindingOwner& owner, const AvatarConstant* constant, AvatarBindingRecord& record, bool bindTransforms)
{
    RuntimeBaseAllocator& allocator = record.m_Allocator;
    // A live hierarchy gets a skeleton of its own transforms, so that the nodes are the ones the
    // bindings find; otherwise the avatar's own skeleton serves.
    if (constant != nullptr && owner.m_HasTransformHierarchy && owner.m_Avatar != nullptr)
    {
        if (Transform* root = GetAvatarRoot(owner); root != nullptr && root->GetGameObjectPtr() != nullptr)
        {
            record.m_BuiltConstant = AvatarBuilder::BuildAvatar(owner.m_Avatar, root->GetGameObject(), allocator);
            if (record.m_BuiltConstant != nullptr)
            {
                record.m_Skeleton = record.m_BuiltConstant->m_AvatarSkeleton.Get();
                record.m_BuiltByBuilder = true;
            }
        }
    }
    if (record.m_Skeleton == nullptr && constant != nullptr)
        record.m_Skeleton = const_cast<Skeleton*>(constant->m_AvatarSkeleton.Get());
    if (record.m_Skeleton == nullptr)
    {
        // With no skeleton at all, an owner with a transform hierarchy stays uninitialized, while
        // any other gets a single-node skeleton so that the poses can still be created.
        if (owner.m_HasTransformHierarchy)
            return;
        record.m_Skeleton = CreateSkeleton(1, 0, allocator);
        if (record.m_Skeleton == nullptr)
            return;
    }
    const Skeleton& skeleton = *record.m_Skeleton;
    record.m_DefaultPose = CreateSkeletonPose(skeleton, allocator);
    record.m_SkeletonPose = CreateSkeletonPose(skeleton, allocator);
    record.m_GlobalPose = CreateSkeletonPose(skeleton, allocator);
    // The pose and the bindings must come from the same constant as the skeleton, since all of
    // them are indexed by its nodes. That is why the built constant goes first whenever there is
    // one.
    const AvatarConstant* poses = record.m_BuiltConstant != nullptr ? record.m_BuiltConstant : constant;
    if (record.m_DefaultPose != nullptr && poses != nullptr && !poses->m_AvatarSkeletonPose.IsNull())
        SkeletonPoseCopy(*poses->m_AvatarSkeletonPose.Get(), *record.m_DefaultPose);
    const AvatarConstant* bindingConstant = record.m_BuiltConstant != nullptr ? record.m_BuiltConstant : constant;
    if (owner.m_Transform != nullptr && bindingConstant != nullptr)
    {
        if (owner.m_HasTransformHierarchy || bindTransforms)
            record.m_Bindings = BindHumanSkeleton(*owner.m_Transform, *bindingConstant, allocator);
        else
            record.m_Bindings = BindExposedTransforms(*owner.m_Transform, *bindingConstant, allocator);
    }
    // The current pose starts as the default pose and the global pose is computed from it, so this
    // order matters: default, current, global.
    if (record.m_SkeletonPose != nullptr && record.m_DefaultPose != nullptr)
        SkeletonPoseCopy(*record.m_DefaultPose, *record.m_SkeletonPose);
    if (record.m_GlobalPose != nullptr && record.m_SkeletonPose != nullptr)
        ComputeGlobalPose(skeleton, *record.m_SkeletonPose, *record.m_GlobalPose);
    record.m_Initialized = true;
    if (owner.m_Transform != nullptr)
    {
        // Records where the owner's transform stands in the world at setup; later movement does
        // not update m_RootX.
        const TransformAccess access = owner.m_Transform->GetTransformAccess();
        if (access.hierarchy != nullptr)
            record.m_RootX = GetTransformHierarchyWorldPose(*access.hierarchy, static_cast<int32_t>(access.index));
    }
}

const Skeleton* GetSkeleton(AvatarBindingOwner& owner)
{
    if (!owner.m_Record.m_Initialized)
        Setup(owner, owner.m_AvatarConstant, owner.m_Record, false);
    return owner.m_Record.m_Skeleton;
}

namespace avatar_binding_impl
{
// Hashes a bare name, not a path, for comparison with the avatar's name hashes.
uint32_t Crc(const char* text)
{
    return Crc32::Finalize(Crc32::Update(Crc32::Init(), text, std::strlen(text)));
}

void CollectDepthFirst(Transform& transform, std::vector<Transform*>& out)
{
    out.push_back(&transform);
    for (int i = 0; i < transform.GetChildCount(); ++i)
        CollectDepthFirst(*transform.GetChild(i), out);
}

// Skeleton nodes matched walking the skeleton from its first node and the transforms from the
// candidate in step, children matched by path hash, each search starting after the last match.
int32_t CountMatchedNodes(const Skeleton& skeleton, int32_t node, Transform& transform, uint32_t hash, bool isRoot)
{
    // The node itself counts without a check of its name, so a candidate scores at least 1. A
    // child that finds no match takes its whole subtree out of the count.
    int32_t count = 1;
    int32_t start = 0;
    const int childCount = transform.GetChildCount();
    // Starting at node + 1 relies on the skeleton storing parents before their children.
    for (int32_t child = node + 1; child < skeleton.m_Count; ++child)
    {
        if (skeleton.m_Node[child].m_ParentId != node)
            continue;
        for (int k = 0; k < childCount; ++k)
        {
            // Wrapping round still finds siblings that stand in another order. With 3 children and
            // the last match at index 2, start is 3 and the search begins at 3 % 3 = 0. Without
            // children the loop is not entered, so there is no modulo by zero.
            const int index = (start + k) % childCount;
            Transform* candidate = transform.GetChild(index);
            const uint32_t childHash = AppendPathHash(hash, isRoot, candidate->GetGameObject().GetName());
            if (childHash == skeleton.m_ID[child])
            {
                count += CountMatchedNodes(skeleton, child, *candidate, childHash, false);
                start = index + 1;
                break;
            }
        }
    }
    return count;
}
} // namespace avatar_binding_impl
using namespace avatar_binding_impl;

Transform* GetAvatarRoot(AvatarBindingOwner& owner)
{
    // The cache holds an ID, not a pointer, so when the transform no longer exists the lookup
    // gives null and the search runs again.
    if (owner.m_AvatarRootID != 0)
        if (Object* cached = Object::IDToPointer(owner.m_AvatarRootID))
            return static_cast<Transform*>(cached);
    Transform* root = owner.m_Transform;
    const Skeleton* skeleton = owner.m_AvatarConstant != nullptr ? owner.m_AvatarConstant->m_AvatarSkeleton.Get() : nullptr;
    if (root == nullptr)
        return nullptr;
    if (skeleton != nullptr && skeleton->m_Count > 0)
    {
        std::vector<Transform*> candidates;
        CollectDepthFirst(*root, candidates);
        int32_t best = -1;
        Transform* winner = root;
        const uint32_t* nameHashes = owner.m_AvatarConstant->m_NameHashArray.Get();
        const int32_t nameCount = owner.m_AvatarConstant->m_NameHashCount;
        for (size_t i = 0; i < candidates.size(); ++i)
        {
            // In depth-first order the subtree of candidate i holds at most size - i transforms,
            // so the search ends once best reaches that number. With 10 candidates and a best of 6
            // it stops at i = 4.
            if (best >= static_cast<int32_t>(candidates.size() - i))
                break;
            Transform& candidate = *candidates[i];
            int32_t count = 0;
            // Without a transform hierarchy the score is the number of skeleton nodes matched by
            // path down the candidate's subtree; with one, it is the number of direct children
            // whose names the avatar knows.
            if (!owner.m_HasTransformHierarchy)
                count = CountMatchedNodes(*skeleton, 0, candidate, 0, true);
            else
                for (int32_t n = 0; n < nameCount; ++n)
                    for (int c = 0; c < candidate.GetChildCount(); ++c)
                        if (nameHashes[n] == Crc(candidate.GetChild(c)->GetGameObject().GetName()))
                            ++count;
            // A tie keeps the earlier candidate, so the owner's own transform wins unless
            // something below it scores strictly higher.
            if (count > best)
            {
                best = count;
                winner = &candidate;
            }
        }
        root = winner;
    }
    owner.m_AvatarRootID = root->GetInstanceID();
    return root;
}

// Returns matrices created in the given allocator, which the caller has to destroy, or null when
// the record is not set up or an allocation fails; rootRotation is then left unwritten. A rootNode
// outside the skeleton gives the identity rotation. The record is only read, and the working poses
// come from the caller's allocator, not the record's.
SkeletonPoseMatrix* PreparePose(const AvatarBindingOwner& owner, int32_t rootNode, TransformAccess rootAccess,
                                RuntimeBaseAllocator& allocator, float4& rootRotation)
{
    const AvatarBindingRecord& record = owner.m_Record;
    if (!record.m_Initialized || record.m_Skeleton == nullptr || record.m_GlobalPose == nullptr ||
        record.m_DefaultPose == nullptr)
        return nullptr;
    const Skeleton& skeleton = *record.m_Skeleton;
    SkeletonPoseMatrix* matrices = CreateSkeletonPoseMatrix(skeleton, allocator);
    if (matrices == nullptr)
        return nullptr;
    const bool validRoot = rootNode >= 0 && rootNode < skeleton.m_Count;
    if (owner.m_HasTransformHierarchy)
    {
        SkeletonPose* local = CreateSkeletonPose(skeleton, allocator);
        SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
        if (local == nullptr || global == nullptr)
        {
            DestroySkeletonPose(local, allocator);
            DestroySkeletonPose(global, allocator);
            DestroySkeletonPose(matrices, allocator);
            return nullptr;
        }
        // The default pose, its root where the renderer's root transform stands; transforms are
        // not read here (this may run on a job thread).
        SkeletonPoseCopy(*record.m_DefaultPose, *local);
        // Node 0 takes the world pose of the root, so the global pose computed from it is in world
        // space. Without a hierarchy the default root pose stays.
        if (local->m_Count > 0 && rootAccess.hierarchy != nullptr)
            local->m_X[0] = GetTransformHierarchyWorldPose(*rootAccess.hierarchy, static_cast<int32_t>(rootAccess.index));
        ComputeGlobalPose(skeleton, *local, *global);
        SkeletonPoseToMatrices(*global, *matrices);
        // The rotation has to be copied out before the global pose is destroyed below.
        rootRotation = validRoot ? global->m_X[rootNode].q : float4(0, 0, 0, 1);
        DestroySkeletonPose(local, allocator);
        DestroySkeletonPose(global, allocator);
    }
    else
    {
        // Here the global pose that Setup computed serves directly, so no working poses are needed
        // and rootAccess is not used.
        SkeletonPoseToMatrices(*record.m_GlobalPose, *matrices);
        rootRotation = validRoot ? record.m_GlobalPose->m_X[rootNode].q : float4(0, 0, 0, 1);
    }
    return matrices;
}
} // namespace AvatarBinding
