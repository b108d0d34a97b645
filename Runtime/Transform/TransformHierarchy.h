#pragma once
// TransformHierarchy: the live local values of one whole transform tree, in one memory block of
// parallel arrays with a slot per transform. The used slots form a depth-first chain through
// next/previous starting at slot 0 (the root), so a subtree is the run of deepCount[s] slots that
// starts at s; free slots form a second chain starting at firstFree.
//
//     TransformAccess access = transform->GetTransformAccess();   // completes the fence
//     TransformHierarchy& h = *access.hierarchy;
//     for (int32_t s = access.index, n = h.deepCount[s]; n > 0; --n, s = h.nextIndices[s])
//         Visit(h.localTransforms[s]);
//
// Jobs may read or write the arrays while the fence is set; the main thread completes the fence
// before it touches a hierarchy. Everything else here belongs to the main thread.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class Transform;

// Local position, rotation and scale of one slot: 48 bytes, 16-byte aligned. The fourth lanes of
// position and scale are always 0.
struct alignas(16) TransformTRS
{
    float position[4];
    float rotation[4]; // quaternion x, y, z, w
    float scale[4];
};
static_assert(sizeof(TransformTRS) == 48, "slot record layout");

// Classification of a local scale (bits): 1 uniform but not one, 2 non-uniform, 4 odd-negative
// (always together with 2): the math library's TransformType values
// (kNoScaleTransform, kUniformScaleTransform, kNonUniformScaleTransform, kOddNegativeScaleTransform,
// Matrix4x4.h).
typedef uint8_t TransformScaleKind;

// Options of TransformHierarchy::CopySubtree. Without filtering the masks are not used.
struct TransformCopyOptions
{
    bool filter = false;
    uint64_t keptInterest = 0;          // a: change-dispatch interest kept
    uint64_t extraChanged = 0;          // b: changed bits added (before masking with the interest)
    uint32_t keptHierarchyInterest = 0; // c: hierarchy-change interest kept
};

struct TransformHierarchy
{
    JobFence fence;
    uint32_t capacity;
    int32_t firstFree;

    TransformTRS* localTransforms;
    int32_t* parentIndices;
    int32_t* deepCount;
    Transform** transforms;

    int32_t queueIndex;          // position in the change dispatch's queue, -1 when absent
    uint64_t changedSystems;     // OR of undispatched per-slot changed masks
    uint64_t localOnlySystems;   // copy of the change dispatch's interest mask of kind 7
    uint64_t positionSystems;    // kind 0
    uint64_t rotationSystems;    // kind 1
    uint64_t scaleSystems;       // kind 2
    uint64_t* changed;           // per slot
    uint64_t* interest;          // per slot
    uint64_t interestedSystems;  // OR of every per-slot interest ever set
    uint32_t* hierarchyInterest; // per slot, hierarchy-change systems
    uint8_t* scaleKinds;         // per slot, TransformScaleKind bits
    int32_t* nextIndices;
    int32_t* previousIndices;

    MemLabelId label;
    // Ascends in the order the blocks were made: an order of hierarchies that repeats from run
    // to run, which their addresses do not.
    uint64_t serial;

    // --- Storage (main thread) ---
    // A new block with all slots free and chained 0..n-1, not queued, masks 0, the interest-mask
    // copies taken from the change dispatch.
    static TransformHierarchy* Create(uint32_t capacity, MemLabelId label);
    // Completes the fence, leaves the change dispatch's queue, frees the block. Null is ignored.
    static void Destroy(TransformHierarchy* hierarchy);
    // Waits for the jobs that still use the hierarchy and clears its fence. Null is ignored.
    static void CompleteFence(TransformHierarchy* hierarchy)
    {
        if (hierarchy != nullptr && hierarchy->fence.HasGroup())
            SyncFence(hierarchy->fence);
    }

    // Detaches the free chain from its head up to and including lastSlot.
    static void TakeFreeChain(TransformHierarchy& hierarchy, int32_t lastSlot);
    // Links first..last right after slot a in the depth-first chain.
    static void InsertChainAfter(TransformHierarchy& hierarchy, int32_t a, int32_t first, int32_t last);
    // Cuts first..last out of its chain and joins its neighbours.
    static void UnlinkChain(TransformHierarchy& hierarchy, int32_t first, int32_t last);
    // Pushes first..last onto the front of the free chain.
    static void FreeChain(TransformHierarchy& hierarchy, int32_t first, int32_t last);
    // Adds delta to the deep count of the slot and every ancestor.
    static void AddToDeepCounts(TransformHierarchy& hierarchy, int32_t slot, int32_t delta);
    // For the subtree at the slot: each transform's hierarchy pointer and index, and each slot's
    // parent index from its transform's father (-1 for slot 0).
    static void FixIndices(TransformHierarchy& hierarchy, int32_t slot);
    // Copies the subtree at sourceSlot into free slots of the destination (which must have room)
    // and returns the first and last destination slots taken.
    static void CopySubtree(const TransformHierarchy& source, int32_t sourceSlot, TransformHierarchy& destination,
                            const TransformCopyOptions& options, int32_t& first, int32_t& last);

    // --- By slot, without fence work (the caller holds an access obtained after the fence) ---
    // A world point in the local space of the slot.
    static Vector3f InverseTransformPoint(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& point);
};

// The scale kind of a local scale (x, y, z).
uint8_t CalculateTransformScaleKind(float x, float y, float z);
// The scale kind of the slot combined with every ancestor's (odd-negative bits xor, others or;
// uniform dropped when non-uniform).
uint8_t CalculateWorldScaleKind(const TransformHierarchy& hierarchy, int32_t slot);
