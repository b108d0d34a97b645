/*
 * Creates and frees skeletons and poses, converts poses between local and global space, matches
 * nodes of two skeletons by ID, and checks skeletons and poses that lie in a block of bytes. The
 * conversions rest on one rule, that a parent's index is below its child's: one upward pass then
 * finds each parent's global entry ready, and one downward pass can undo it. Loops over poses stop
 * at the smallest count involved, so a short pose is never overrun. Code that takes a block from
 * outside should run the block checks before handing the records to the other functions.
 */
#include "Modules/Animation/skelvor/animation/Skeleton.h"
#include <new>
#include "Modules/Animation/skelvor/memory/RuntimeBaseAllocator.h"
#include "Runtime/Logging/LogAssert.h"

namespace skelvor::animation
{
using math::float3;
using math::float4;
using math::xform;

namespace skeleton_impl
{
// Returns null both for an empty array and for a failed allocation, so callers look at the count
// to tell them apart. Each element is value-initialised, which makes IDs 0 and gives nodes no
// parent and no axes. The arrays are later freed without running element destructors, so T must
// not need one.
template <class T>
T* AllocateArray(RuntimeBaseAllocator& allocator, int32_t count)
{
    if (count <= 0)
        return nullptr;
    void* memory = allocator.Allocate(sizeof(T) * static_cast<size_t>(count), alignof(T));
    if (memory == nullptr)
        return nullptr;
    T* array = static_cast<T*>(memory);
    for (int32_t i = 0; i < count; ++i)
        new (array + i) T();
    return array;
}

// Record and array are two allocations. A count of zero or less gives a valid pose with no array,
// and if the array fails the record is given back, so the caller gets a whole pose or null.
template <class T>
SkeletonPoseT<T>* CreatePose(int32_t count, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(SkeletonPoseT<T>), alignof(SkeletonPoseT<T>));
    if (memory == nullptr)
        return nullptr;
    auto* pose = new (memory) SkeletonPoseT<T>();
    if (count > 0)
    {
        T* array = AllocateArray<T>(allocator, count);
        if (array == nullptr)
        {
            allocator.Deallocate(pose);
            return nullptr;
        }
        pose->m_X.Set(array);
        // Set only once the array is in place, so the count never promises entries that do not
        // exist.
        pose->m_Count = count;
    }
    return pose;
}

template <class T>
void DestroyPose(SkeletonPoseT<T>* pose, RuntimeBaseAllocator& allocator)
{
    if (pose == nullptr)
        return;
    // The array goes first: its address is worked out from the offset field inside the record,
    // which cannot be read once the record is freed.
    if (!pose->m_X.IsNull())
        allocator.Deallocate(pose->m_X.Get());
    allocator.Deallocate(pose);
}

int32_t MinCount(int32_t a, int32_t b)
{
    return a < b ? a : b;
}
} // namespace skeleton_impl
using namespace skeleton_impl;

// New nodes are all roots with ID 0, and the caller fills in parents, IDs and axes indices.
// Negative counts are treated as zero.
Skeleton* CreateSkeleton(int32_t nodeCount, int32_t axesCount, RuntimeBaseAllocator& allocator)
{
    nodeCount = nodeCount > 0 ? nodeCount : 0;
    axesCount = axesCount > 0 ? axesCount : 0;
    void* memory = allocator.Allocate(sizeof(Skeleton), alignof(Skeleton));
    if (memory == nullptr)
        return nullptr;
    Skeleton* skeleton = new (memory) Skeleton();
    SkeletonNode* nodes = AllocateArray<SkeletonNode>(allocator, nodeCount);
    uint32_t* ids = AllocateArray<uint32_t>(allocator, nodeCount);
    Axes* axes = AllocateArray<Axes>(allocator, axesCount);
    // A null array is a failure only where elements were asked for; a skeleton without axes
    // records rightly has none.
    if ((nodeCount > 0 && (nodes == nullptr || ids == nullptr)) || (axesCount > 0 && axes == nullptr))
    {
        // Some of the three may have succeeded before another failed, so each one that exists is
        // returned before the record.
        for (void* block : {static_cast<void*>(nodes), static_cast<void*>(ids), static_cast<void*>(axes)})
            if (block != nullptr)
                allocator.Deallocate(block);
        allocator.Deallocate(skeleton);
        return nullptr;
    }
    skeleton->m_Count = nodeCount;
    // Set stores the distance from the field to its target, so it runs on the record at its final
    // address. A null array is stored as offset 0.
    skeleton->m_Node.Set(nodes);
    skeleton->m_ID.Set(ids);
    skeleton->m_AxesCount = axesCount;
    skeleton->m_AxesArray.Set(axes);
    return skeleton;
}

void DestroySkeleton(Skeleton* skeleton, RuntimeBaseAllocator& allocator)
{
    if (skeleton == nullptr)
        return;
    // Arrays before the record, since their addresses are found through the record's own fields.
    if (!skeleton->m_AxesArray.IsNull())
        allocator.Deallocate(skeleton->m_AxesArray.Get());
    if (!skeleton->m_ID.IsNull())
        allocator.Deallocate(skeleton->m_ID.Get());
    if (!skeleton->m_Node.IsNull())
        allocator.Deallocate(skeleton->m_Node.Get());
    allocator.Deallocate(skeleton);
}

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator)
{
    return CreatePose<xform>(skeleton.m_Count, allocator);
}

SkeletonPose* CreateSkeletonPose(int32_t count, RuntimeBaseAllocator& allocator)
{
    return CreatePose<xform>(count, allocator);
}

SkeletonPoseMatrix* CreateSkeletonPoseMatrix(const Skeleton& skeleton, RuntimeBaseAllocator& allocator)
{
    return CreatePose<float4x4>(skeleton.m_Count, allocator);
}

void DestroySkeletonPose(SkeletonPose* pose, RuntimeBaseAllocator& allocator)
{
    DestroyPose(pose, allocator);
}

void DestroySkeletonPose(SkeletonPoseMatrix* pose, RuntimeBaseAllocator& allocator)
{
    DestroyPose(pose, allocator);
}

// Entries of the destination past the shorter count keep their values: five entries copied into
// three fill 0 to 2, and three copied into five leave 3 and 4 alone.
void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& destination)
{
    const int32_t count = MinCount(source.m_Count, destination.m_Count);
    for (int32_t i = 0; i < count; ++i)
        destination.m_X[i] = source.m_X[i];
}

// Destination nodes whose ID the source lacks keep their xforms. If two source nodes share an ID,
// both land on the same destination node and the later one stays. Each source node costs a linear
// search, so the time grows with the product of the node counts.
void SkeletonPoseCopyByID(const Skeleton& sourceSkeleton, const SkeletonPose& source,
                          const Skeleton& destinationSkeleton, SkeletonPose& destination)
{
    const int32_t sourceCount = MinCount(sourceSkeleton.m_Count, source.m_Count);
    for (int32_t i = 0; i < sourceCount; ++i)
    {
        const int32_t j = SkeletonFindNode(destinationSkeleton, sourceSkeleton.m_ID[i]);
        // The destination pose may hold fewer entries than its skeleton has nodes, so a node that
        // was found can still lie outside it.
        if (j >= 0 && j < destination.m_Count)
            destination.m_X[j] = source.m_X[i];
    }
}

void SkeletonPoseToMatrices(const SkeletonPose& pose, SkeletonPoseMatrix& matrices)
{
    const int32_t count = MinCount(pose.m_Count, matrices.m_Count);
    for (int32_t i = 0; i < count; ++i)
        matrices.m_X[i] = math::XformToMatrix(pose.m_X[i]);
}

// A parent that is not an earlier node (only a damaged skeleton has one; the block check refuses
// those from outside) makes the node a root rather than reading outside the pose.
namespace skeleton_impl
{
// Node 3 with parent 2 gives 2, but with parent 3 or 7 gives -1. As the result is always below the
// node, each walk up the parents ends, even when the stored indices form a loop.
int32_t ParentOf(const Skeleton& skeleton, int32_t node)
{
    const int32_t parent = skeleton.m_Node[node].m_ParentId;
    return parent >= 0 && parent < node ? parent : -1;
}
} // namespace skeleton_impl

void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    const int32_t count = MinCount(skeleton.m_Count, MinCount(local.m_Count, global.m_Count));
    // Ascending order means global[parent] is finished before a child reads it. Local and global
    // may be one pose, because entry i is read as local just before it is overwritten.
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t parent = ParentOf(skeleton, i);
        global.m_X[i] = parent < 0 ? local.m_X[i] : math::XformMul(global.m_X[parent], local.m_X[i]);
    }
}

// The same pass as ComputeGlobalPose with affine matrices, relying on the same parent-first order.
void ComputeGlobalPoseMatrix(const Skeleton& skeleton, const SkeletonPoseMatrix& local, SkeletonPoseMatrix& global)
{
    const int32_t count = MinCount(skeleton.m_Count, MinCount(local.m_Count, global.m_Count));
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t parent = ParentOf(skeleton, i);
        global.m_X[i] = parent < 0 ? local.m_X[i] : math::MatrixMul(global.m_X[parent], local.m_X[i]);
    }
}

// Climbs by recursion and computes on the way back, so ancestors are done before the node. In the
// chain 0-1-2-3 with node 3 and stopNode 1, it writes 1, 2, then 3, and reads global[0] as it
// stands. A stopNode that is not on the path lets the climb go to the root. A node out of range
// changes nothing.
void ComputeGlobalPoseChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                            int32_t node, int32_t stopNode)
{
    const int32_t count = MinCount(skeleton.m_Count, MinCount(local.m_Count, global.m_Count));
    if (node < 0 || node >= count)
        return;
    const int32_t parent = ParentOf(skeleton, node);
    if (parent < 0)
    {
        global.m_X[node] = local.m_X[node];
        return;
    }
    // At stopNode the climb ends, and the line below uses its parent's global entry without
    // refreshing it.
    if (node != stopNode)
        ComputeGlobalPoseChain(skeleton, local, global, parent, stopNode);
    global.m_X[node] = math::XformMul(global.m_X[parent], local.m_X[node]);
}

void ComputeLocalPose(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local)
{
    const int32_t count = MinCount(skeleton.m_Count, MinCount(local.m_Count, global.m_Count));
    // From the last node back, so that local and global may be one pose.
    for (int32_t i = count - 1; i >= 0; --i)
    {
        const int32_t parent = ParentOf(skeleton, i);
        // Undoes the step of ComputeGlobalPose: the parent's inverse times the node's global
        // entry. A root's local and global entries are equal.
        local.m_X[i] = parent < 0 ? global.m_X[i] : math::XformInvMul(global.m_X[parent], global.m_X[i]);
    }
}

void ComputeLocalPoseChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                           int32_t node, int32_t stopNode)
{
    const int32_t count = MinCount(skeleton.m_Count, MinCount(local.m_Count, global.m_Count));
    // An invalid node fails the condition at once, and so does the -1 that follows a root. Each
    // node is converted before its parent, so the parent's entry is still global when it is read,
    // even if both poses are one.
    for (int32_t i = node; i >= 0 && i < count;)
    {
        const int32_t parent = ParentOf(skeleton, i);
        local.m_X[i] = parent < 0 ? global.m_X[i] : math::XformInvMul(global.m_X[parent], global.m_X[i]);
        if (i == stopNode)
            break;
        i = parent;
    }
}

// Starts from the node's own rotation and multiplies each ancestor's in from the left, up to the
// root. It needs only the local pose. The node's own scale plays no part, as only ancestor scales
// can reflect it. An invalid node gives the identity.
float4 SkeletonGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    const int32_t count = MinCount(skeleton.m_Count, local.m_Count);
    if (node < 0 || node >= count)
        return float4(0, 0, 0, 1);
    float4 q = local.m_X[node].q;
    for (int32_t a = ParentOf(skeleton, node); a >= 0; a = ParentOf(skeleton, a))
    {
        const float3& s = local.m_X[a].s;
        // A mirror reverses the turn about each axis lying in the mirror plane, so a component
        // flips when the scales of the other two axes differ in sign. Scale (-1, 1, 1) keeps x and
        // flips y and z; three negative scales flip nothing, and neither does a zero product.
        if (s.y * s.z < 0.0f)
            q.x = -q.x;
        if (s.x * s.z < 0.0f)
            q.y = -q.y;
        if (s.x * s.y < 0.0f)
            q.z = -q.z;
        // The flips come before this product because an ancestor's scale acts on its children
        // before its rotation does.
        q = math::QuatMul(local.m_X[a].q, q);
    }
    return q;
}

// A linear search from node 0, so among nodes with the same ID the lowest index wins.
int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t id)
{
    for (int32_t i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_ID[i] == id)
            return i;
    return -1;
}

void SkeletonBuildIndexMap(int32_t* out, const Skeleton& a, const Skeleton& b)
{
    // Runs one search of b for each node of a; callers that need the map repeatedly do better to
    // keep it.
    for (int32_t i = 0; i < a.m_Count; ++i)
        out[i] = SkeletonFindNode(b, a.m_ID[i]);
}

void SkeletonBuildReverseIndexMap(int32_t* out, const int32_t* map, int32_t mapCount, const Skeleton& b)
{
    // Filled first because nodes of b that the map never names are not written by the second loop.
    // With map {2, -1, 2} and three nodes in b, the result is {-1, -1, 2}.
    for (int32_t j = 0; j < b.m_Count; ++j)
        out[j] = -1;
    for (int32_t i = 0; i < mapCount; ++i)
        if (map[i] >= 0 && map[i] < b.m_Count)
            out[map[i]] = i;
}

// With a 100-byte block and 16-byte elements starting at offset 40, 60 / 16 = 3 elements fit, so a
// count of 4 is refused.
bool IsArrayInBlock(const void* pointer, int64_t count, size_t elementSize, size_t alignment,
                    const uint8_t* begin, const uint8_t* end)
{
    if (count < 0)
        return false;
    if (pointer == nullptr)
        return count == 0;
    // Compared as integers, because ordering pointers that may not belong to one array has no
    // dependable result in C++.
    const uintptr_t start = reinterpret_cast<uintptr_t>(pointer);
    const uintptr_t low = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t high = reinterpret_cast<uintptr_t>(end);
    // The mask works only for alignments that are powers of two, which alignof always gives. A
    // start equal to the end passes here and then has room for zero elements only.
    if (start < low || start > high || (start & (alignment - 1)) != 0)
        return false;
    // Compared as a count of the elements that fit, so that a huge count cannot wrap a product.
    return static_cast<uint64_t>(count) <= (high - start) / elementSize;
}

// The order of the checks matters: the record must lie in the block before its counts are read,
// and the node array must be proven inside before the loop reads parents.
bool CheckSkeletonBlock(const Skeleton* skeleton, const uint8_t* begin, const uint8_t* end, const char* what)
{
    FAIL_IF_V(!IsArrayInBlock(skeleton, 1, sizeof(Skeleton), alignof(Skeleton), begin, end), false,
              "%s: the skeleton record lies outside its data", what);
    const int32_t count = skeleton->m_Count;
    FAIL_IF_V(count < 0 || skeleton->m_AxesCount < 0, false, "%s: negative skeleton counts (%d nodes, %d axes)", what,
              count, skeleton->m_AxesCount);
    // The offsets are still unproven here. A target outside the block comes back as an address the
    // array checks below refuse, even when the count is zero.
    const SkeletonNode* nodes = OffsetTargetInBlock(skeleton->m_Node, begin, end);
    const uint32_t* ids = OffsetTargetInBlock(skeleton->m_ID, begin, end);
    const Axes* axes = OffsetTargetInBlock(skeleton->m_AxesArray, begin, end);
    FAIL_IF_V(!IsArrayInBlock(nodes, count, sizeof(SkeletonNode), alignof(SkeletonNode), begin, end), false,
              "%s: the skeleton's %d nodes run past its data", what, count);
    FAIL_IF_V(!IsArrayInBlock(ids, count, sizeof(uint32_t), alignof(uint32_t), begin, end), false,
              "%s: the skeleton's %d node IDs run past its data", what, count);
    FAIL_IF_V(!IsArrayInBlock(axes, skeleton->m_AxesCount, sizeof(Axes), alignof(Axes), begin, end), false,
              "%s: the skeleton's %d axes records run past its data", what, skeleton->m_AxesCount);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t parent = nodes[i].m_ParentId;
        // Node 3 may have a parent from -1 to 2. Here a wrong parent rejects the skeleton, whereas
        // ParentOf would quietly treat the node as a root.
        FAIL_IF_V(i == 0 ? parent != -1 : (parent < -1 || parent >= i), false,
                  "%s: skeleton node %d has the parent %d, which is not an earlier node", what, i, parent);
        FAIL_IF_V(nodes[i].m_AxesId < -1 || nodes[i].m_AxesId >= skeleton->m_AxesCount, false,
                  "%s: skeleton node %d has the axes record %d of %d", what, i, nodes[i].m_AxesId,
                  skeleton->m_AxesCount);
    }
    return true;
}

// The pose must match the skeleton's node count exactly; the pose loops above would silently skip
// the nodes a shorter one lacks. The entries' values are not examined, only their place and
// alignment.
bool CheckSkeletonPoseBlock(const SkeletonPose* pose, int32_t nodeCount, const uint8_t* begin, const uint8_t* end,
                            const char* what)
{
    FAIL_IF_V(!IsArrayInBlock(pose, 1, sizeof(SkeletonPose), alignof(SkeletonPose), begin, end), false,
              "%s: the pose record lies outside its data", what);
    FAIL_IF_V(pose->m_Count != nodeCount, false, "%s: the pose holds %d entries for %d nodes", what, pose->m_Count,
              nodeCount);
    const xform* entries = OffsetTargetInBlock(pose->m_X, begin, end);
    FAIL_IF_V(!IsArrayInBlock(entries, pose->m_Count, sizeof(xform), alignof(xform), begin, end), false,
              "%s: the pose's %d entries run past its data", what, pose->m_Count);
    return true;
}
} // namespace skelvor::animation
