// The hierarchy block and its slot chains by index, scale kinds, and how trees get, grow, clear
// and rebuild their blocks.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Tests/TransformTestHelpers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

using namespace TransformTestHelpers;

namespace
{
// Collects the slots from head along nextIndices and checks on the way that previousIndices
// mirrors each link. The expected previous of head is -1, so head must be the first slot of its
// chain; starting in the middle fails the check.
std::vector<int32_t> Chain(const TransformHierarchy& h, int32_t head)
{
    std::vector<int32_t> slots;
    int32_t previous = -1;
    // The size bound ends the walk if the links form a loop. It lets through at most capacity + 1
    // slots, one more than a sound chain can hold, so a looping chain comes back too long to equal
    // an expected list instead of hanging the test.
    for (int32_t s = head; s != -1 && slots.size() <= h.capacity; s = h.nextIndices[s])
    {
        EXPECT_EQ(h.previousIndices[s], previous) << "slot " << s;
        previous = s;
        slots.push_back(s);
    }
    return slots;
}

typedef std::vector<int32_t> Slots;

// Owns a bare block for the length of a scope, without a Transform behind it, so the tests can
// work on slots directly.
struct HierarchyHolder
{
    explicit HierarchyHolder(uint32_t capacity) : h(TransformHierarchy::Create(capacity, kMemTransform)) {}
    ~HierarchyHolder() { TransformHierarchy::Destroy(h); }
    TransformHierarchy* h;
};

// Lays out a used chain 0..n-1 as a tree given by parent slots (pre-order), with deep counts.
void LayOut(TransformHierarchy& h, const std::vector<int32_t>& parents)
{
    const int32_t n = static_cast<int32_t>(parents.size());
    // The second argument is the last slot to take, not a count. This relies on a fresh block,
    // whose free chain runs 0, 1, 2 and so on: taking up to n - 1 then uses exactly slots 0 to n -
    // 1.
    TransformHierarchy::TakeFreeChain(h, n - 1);
    for (int32_t s = 0; s < n; ++s)
    {
        h.parentIndices[s] = parents[static_cast<size_t>(s)];
        h.deepCount[s] = 1;
        // The x position carries the slot number, so that after a copy a test can tell which
        // source slot a value came from.
        h.localTransforms[s].position[0] = static_cast<float>(s);
        // The mask keeps the value in three bits. The numbers are markers for the copy tests and
        // do not match the scales of the slots.
        h.scaleKinds[s] = static_cast<uint8_t>(s & 7);
    }
    // In pre-order a parent has a lower slot than its children, so going backwards each count is
    // complete before it is added to its parent. For {-1, 0, 1, 0, 3, 3}, slots 5 and 4 bring slot
    // 3 to 3, slot 3 brings the root to 4, slot 2 brings slot 1 to 2, and slot 1 brings the root
    // to 6. Slot 0 is left out because its parent index is -1.
    for (int32_t s = n - 1; s > 0; --s)
        h.deepCount[parents[static_cast<size_t>(s)]] += h.deepCount[s];
}
} // namespace

TEST(TransformHierarchyBlock, CreateChainsEverySlotFreeInOrder)
{
    HierarchyHolder holder(5);
    const TransformHierarchy& h = *holder.h;
    EXPECT_EQ(h.capacity, 5u);
    EXPECT_EQ(h.firstFree, 0);
    EXPECT_EQ(Chain(h, h.firstFree), Slots({0, 1, 2, 3, 4}));
    // An index of -1 means that the block is not queued for change dispatch.
    EXPECT_EQ(h.queueIndex, -1);
    EXPECT_EQ(h.changedSystems, 0u);
    EXPECT_EQ(h.interestedSystems, 0u);
    EXPECT_EQ(h.label.identifier, kMemTransform.identifier);
    EXPECT_FALSE(h.fence.HasGroup());
    // The arrays are aligned to their elements inside the one block.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h.localTransforms) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h.changed) % 8, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h.transforms) % 8, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h.parentIndices) % 4, 0u);
    // The arrays come after the header in memory, so the header pointer is the start of the block.
    EXPECT_GT(reinterpret_cast<const uint8_t*>(h.localTransforms), reinterpret_cast<const uint8_t*>(&h));
}

TEST(TransformHierarchyBlock, CreateCopiesTheDispatchInterestMasks)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    // Both systems must be registered before the holder is made, since the block takes its masks
    // from the dispatch on creation.
    int32_t local = dispatch.RegisterSystem("TestLocalOnly", kTransformChangeLocalOnly);
    int32_t scale = dispatch.RegisterSystem("TestScale", kTransformChangeScale);
    {
        // The inner scope destroys the block before the systems named in its masks are
        // unregistered.
        HierarchyHolder holder(1);
        EXPECT_EQ(holder.h->localOnlySystems, dispatch.GetSystemMaskForInterests(kTransformChangeLocalOnly));
        EXPECT_EQ(holder.h->positionSystems, dispatch.GetSystemMaskForInterests(kTransformChangePosition));
        EXPECT_EQ(holder.h->rotationSystems, dispatch.GetSystemMaskForInterests(kTransformChangeRotation));
        EXPECT_EQ(holder.h->scaleSystems, dispatch.GetSystemMaskForInterests(kTransformChangeScale));
        // The comparisons above would also hold if both sides had missed the new systems, so the
        // two bits are checked on their own.
        EXPECT_NE(holder.h->localOnlySystems & (uint64_t(1) << local), 0u);
        EXPECT_NE(holder.h->scaleSystems & (uint64_t(1) << scale), 0u);
    }
    dispatch.UnregisterSystem(local);
    dispatch.UnregisterSystem(scale);
}

TEST(TransformHierarchyBlock, ChainOperations)
{
    HierarchyHolder holder(8);
    TransformHierarchy& h = *holder.h;

    // Cuts the free chain behind slot 2. Slots 0 to 2 become a chain of their own, and slot 3
    // becomes the free head with -1 as its previous slot, which Chain checks.
    TransformHierarchy::TakeFreeChain(h, 2);
    EXPECT_EQ(Chain(h, 0), Slots({0, 1, 2}));
    EXPECT_EQ(h.firstFree, 3);
    EXPECT_EQ(Chain(h, h.firstFree), Slots({3, 4, 5, 6, 7}));

    // Slots 3 and 4 are now neither free nor part of the used chain. InsertChainAfter expects such
    // a detached range, given by its first and last slot.
    TransformHierarchy::TakeFreeChain(h, 4);
    EXPECT_EQ(Chain(h, 3), Slots({3, 4}));
    TransformHierarchy::InsertChainAfter(h, 0, 3, 4);
    EXPECT_EQ(Chain(h, 0), Slots({0, 3, 4, 1, 2}));
    // A range of one slot is given with the same first and last slot.
    TransformHierarchy::UnlinkChain(h, 4, 4);
    EXPECT_EQ(Chain(h, 0), Slots({0, 3, 1, 2}));
    // Slot 2 is the tail here, so this covers an insertion with no slot behind it to link back.
    TransformHierarchy::InsertChainAfter(h, 2, 4, 4);
    EXPECT_EQ(Chain(h, 0), Slots({0, 3, 1, 2, 4}));

    // A slot inside a chain has to be unlinked before it is freed; otherwise its neighbours would
    // go on pointing at a slot that now belongs to the free chain.
    TransformHierarchy::UnlinkChain(h, 3, 3);
    EXPECT_EQ(Chain(h, 0), Slots({0, 1, 2, 4}));
    TransformHierarchy::FreeChain(h, 3, 3);
    // Freed ranges go to the front of the free chain, so the slots freed last are the first to be
    // taken again.
    EXPECT_EQ(h.firstFree, 3);
    EXPECT_EQ(Chain(h, h.firstFree), Slots({3, 5, 6, 7}));

    TransformHierarchy::UnlinkChain(h, 1, 2);
    EXPECT_EQ(Chain(h, 0), Slots({0, 4}));
    TransformHierarchy::FreeChain(h, 1, 2);
    // The range 1 to 2 keeps its inner order and lands before slot 3, which was freed earlier.
    EXPECT_EQ(Chain(h, h.firstFree), Slots({1, 2, 3, 5, 6, 7}));
}

TEST(TransformHierarchyBlock, DeepCountsRunUpToTheRoot)
{
    HierarchyHolder holder(6);
    TransformHierarchy& h = *holder.h;
    //   0
    //   +-1
    //   | +-2
    //   +-3
    //     +-4
    //     +-5
    LayOut(h, {-1, 0, 1, 0, 3, 3});
    EXPECT_EQ(h.deepCount[0], 6);
    EXPECT_EQ(h.deepCount[3], 3);
    // The amount is added to the slot itself and to its ancestors: slot 4 goes from 1 to 3, slot 3
    // from 3 to 5 and the root from 6 to 8. Slots 1 and 5 are off that path and keep their counts.
    TransformHierarchy::AddToDeepCounts(h, 4, 2);
    EXPECT_EQ(h.deepCount[4], 3);
    EXPECT_EQ(h.deepCount[3], 5);
    EXPECT_EQ(h.deepCount[0], 8);
    EXPECT_EQ(h.deepCount[1], 2);
    EXPECT_EQ(h.deepCount[5], 1);
}

TEST(TransformHierarchyBlock, CopySubtreeTakesFreeSlotsInChainOrder)
{
    HierarchyHolder sourceHolder(6);
    TransformHierarchy& source = *sourceHolder.h;
    LayOut(source, {-1, 0, 1, 0, 3, 3});
    for (int32_t s = 0; s < 6; ++s)
    {
        // The low bits differ per slot, which makes each slot's mask traceable after the copy. The
        // changed bits 0x30 lie inside 0xF0, so masking them with the interest loses nothing.
        source.interest[s] = 0xF0u | static_cast<uint64_t>(s);
        source.changed[s] = 0x30u;
        source.hierarchyInterest[s] = 0x100u + static_cast<uint32_t>(s);
    }

    HierarchyHolder destinationHolder(6);
    TransformHierarchy& destination = *destinationHolder.h;
    TransformHierarchy::TakeFreeChain(destination, 0); // slot 0 used
    // Scramble the free chain: 1 5 2 3 4
    TransformHierarchy::TakeFreeChain(destination, 4);
    // No unlinking is needed here, because slots 1 to 4 were just taken and form a detached chain.
    // Freeing them puts them before slot 5, giving 1 2 3 4 5.
    TransformHierarchy::FreeChain(destination, 1, 4);
    // The link operations work on the free chain as well. Slot 5 is not its head, so firstFree
    // stays 1 while 5 moves from the end to just behind 1.
    TransformHierarchy::UnlinkChain(destination, 5, 5);
    TransformHierarchy::InsertChainAfter(destination, 1, 5, 5);
    ASSERT_EQ(Chain(destination, destination.firstFree), Slots({1, 5, 2, 3, 4}));

    int32_t first = -1;
    int32_t last = -1;
    // Slot 3 heads a subtree of three, so the first three free slots in chain order are used:
    // source 3 goes to slot 1, source 4 to slot 5 and source 5 to slot 2. A copy that took slots
    // by number would use 1, 2 and 3 instead.
    TransformHierarchy::CopySubtree(source, 3, destination, TransformCopyOptions(), first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(Chain(destination, first), Slots({1, 5, 2}));
    EXPECT_EQ(destination.firstFree, 3);
    EXPECT_EQ(Chain(destination, destination.firstFree), Slots({3, 4}));
    // Pre-order of the source subtree: 3, 4, 5.
    EXPECT_EQ(destination.localTransforms[1].position[0], 3.0f);
    EXPECT_EQ(destination.localTransforms[5].position[0], 4.0f);
    EXPECT_EQ(destination.localTransforms[2].position[0], 5.0f);
    EXPECT_EQ(destination.deepCount[1], 3);
    EXPECT_EQ(destination.scaleKinds[5], 4);
    // Unfiltered: interest kept, changed masked with it.
    EXPECT_EQ(destination.interest[5], 0xF4u);
    EXPECT_EQ(destination.changed[5], 0x30u);
    EXPECT_EQ(destination.hierarchyInterest[2], 0x105u);
    EXPECT_EQ(destination.changedSystems, 0x30u);
    // The block's mask is the union over the copied slots: 0xF3 | 0xF4 | 0xF5 is 0xF7.
    EXPECT_EQ(destination.interestedSystems, 0xF7u);
}

TEST(TransformHierarchyBlock, CopySubtreeWithFiltering)
{
    HierarchyHolder sourceHolder(2);
    TransformHierarchy& source = *sourceHolder.h;
    LayOut(source, {-1, 0});
    source.interest[1] = 0b1111;
    source.changed[1] = 0b0001;
    source.hierarchyInterest[1] = 0b111;
    HierarchyHolder destinationHolder(2);
    TransformHierarchy& destination = *destinationHolder.h;

    TransformCopyOptions options;
    // With the filter on, the interest is cut to 0b1111 & 0b0110 = 0b0110. The old changed bit
    // 0b0001 falls outside that and is dropped, while the extra bit 0b0100 lies inside and is set.
    // The hierarchy interest is cut by its own mask, 0b111 & 0b010 = 0b010.
    options.filter = true;
    options.keptInterest = 0b0110;
    options.extraChanged = 0b0100;
    options.keptHierarchyInterest = 0b010;
    int32_t first = -1;
    int32_t last = -1;
    TransformHierarchy::CopySubtree(source, 0, destination, options, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
    // Both slots are in use, and an empty free chain has -1 as its head.
    EXPECT_EQ(destination.firstFree, -1);
    EXPECT_EQ(destination.interest[1], 0b0110u);
    EXPECT_EQ(destination.changed[1], 0b0100u);
    EXPECT_EQ(destination.hierarchyInterest[1], 0b010u);
    EXPECT_EQ(destination.changedSystems, 0b0100u);
}

TEST(TransformHierarchyBlock, CopySubtreeRefusesADestinationWithoutRoom)
{
    HierarchyHolder sourceHolder(3);
    LayOut(*sourceHolder.h, {-1, 0, 0});
    HierarchyHolder destinationHolder(2);
    TransformHierarchy& destination = *destinationHolder.h;
    // The capture has to exist before the copy, which logs the refusal.
    LogCapture capture;
    // Both start at 0, a valid slot, so the -1 found afterwards must have been written by the
    // refused copy.
    int32_t first = 0;
    int32_t last = 0;
    TransformHierarchy::CopySubtree(*sourceHolder.h, 0, destination, TransformCopyOptions(), first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    EXPECT_TRUE(capture.Contains("do not fit"));
    // The room is checked before any slot is taken, so a refusal leaves the free chain whole and
    // no changed bits behind.
    EXPECT_EQ(Chain(destination, destination.firstFree), Slots({0, 1}));
    EXPECT_EQ(destination.changedSystems, 0u);
}

TEST(TransformHierarchyBlock, ScaleKinds)
{
    const struct
    {
        float x, y, z;
        // 0 stands for a scale of one within a small tolerance, 1 for three equal factors, and 2
        // for unequal ones. 4 is added to 2 when an odd number of factors is negative, so one or
        // three minus signs give 6 and two give 2. The sign bit decides, which is why -0.0 counts
        // as negative. The tolerance lies between 0.00009 and 0.0002.
        uint8_t kind;
    } cases[] = {
        {1.0f, 1.0f, 1.0f, 0},   {1.0f, 1.0f, 1.00005f, 0}, {2.0f, 2.0f, 2.0f, 1},    {1.0f, 2.0f, 1.0f, 2},
        {-1.0f, 1.0f, 1.0f, 6},  {-1.0f, -1.0f, 1.0f, 2},   {-1.0f, -1.0f, -1.0f, 6}, {-0.0f, 1.0f, 1.0f, 6},
        {-2.0f, -2.0f, 2.0f, 2}, {1.0002f, 1.0f, 1.0f, 2},  {0.0f, 0.0f, 0.0f, 1},    {1.00009f, 1.00009f, 1.00009f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalculateTransformScaleKind(c.x, c.y, c.z), c.kind) << c.x << " " << c.y << " " << c.z;
}

TEST(TransformHierarchyBlock, WorldScaleKindCombinesAncestors)
{
    HierarchyHolder holder(3);
    TransformHierarchy& h = *holder.h;
    LayOut(h, {-1, 0, 1});
    const struct
    {
        // Non-uniform wins over uniform, so 1 with 2 gives 2 and 1 with 6 gives 6, not 7. The flip
        // bit 4 cancels in pairs: 6 and 6 give 2, while three sixes give 6 again.
        uint8_t root, middle, leaf, world;
    } cases[] = {
        {0, 0, 0, 0}, {1, 0, 0, 1}, {1, 2, 0, 2}, {6, 0, 0, 6}, {6, 6, 0, 2}, {6, 6, 6, 6}, {1, 1, 6, 6}, {2, 1, 0, 2},
    };
    for (const auto& c : cases)
    {
        h.scaleKinds[0] = c.root;
        h.scaleKinds[1] = c.middle;
        h.scaleKinds[2] = c.leaf;
        EXPECT_EQ(CalculateWorldScaleKind(h, 2), c.world) << int(c.root) << " " << int(c.middle) << " " << int(c.leaf);
    }
    // The root has no ancestors to combine, so its world kind is its own kind.
    EXPECT_EQ(CalculateWorldScaleKind(h, 0), h.scaleKinds[0]);
}

// --- Trees and their blocks ---

namespace
{
class TransformStorageTest : public GameObjectTestBase
{
};
} // namespace

TEST_F(TransformStorageTest, AGameObjectsTransformOwnsABlockOfOne)
{
    GameObject& go = MakeGameObject("Alone");
    Transform& transform = *go.QueryTransform();
    const TransformAccess access = transform.GetTransformAccess();
    // An assertion that stops the test, since the lines below dereference the block.
    ASSERT_NE(access.hierarchy, nullptr);
    EXPECT_EQ(access.index, 0u);
    EXPECT_EQ(access.hierarchy->capacity, 1u);
    EXPECT_EQ(access.hierarchy->label.identifier, go.GetMemoryLabel().identifier);
    EXPECT_EQ(transform.GetHierarchyCount(), 1);
    ExpectHierarchyMatchesTree(transform);
    // The script-visible changed flag starts set; its system alone never queues the block.
    const int32_t deprecated = GetHasChangedDeprecatedSystem();
    // A negative index would make the shifts below undefined, so the test stops here.
    ASSERT_GE(deprecated, 0);
    EXPECT_NE(access.hierarchy->changed[0] & (uint64_t(1) << deprecated), 0u);
    EXPECT_EQ(GetTransformChangeDispatch().GetExcludedSystems(), uint64_t(1) << deprecated);
}

TEST_F(TransformStorageTest, RebuildSizesTheBlockExactlyAndKeepsLiveValues)
{
    // Registered first, so that the new transforms' slots take its interest.
    HierarchyChangeRecorder recorder;
    GameObject& root = MakeGameObject("Root");
    GameObject& a = MakeGameObject("A");
    GameObject& b = MakeGameObject("B");
    GameObject& c = MakeGameObject("C");
    Parent(a, root);
    Parent(b, root);
    // C is made last but sits under A, so the pre-order is Root, A, C, B and differs from the
    // order of creation.
    Parent(c, a);
    b.QueryTransform()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    b.QueryTransform()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    Transform& rootTransform = *root.QueryTransform();
    TransformHierarchy* before = rootTransform.GetTransformHierarchy();

    // Drops what the setup recorded, leaving the rebuild's own notifications.
    recorder.entries.clear();
    rootTransform.RebuildHierarchy();
    TransformHierarchy* after = rootTransform.GetTransformHierarchy();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    // One slot per transform with no spare room, unlike the growth in EnsureCapacity.
    EXPECT_EQ(after->capacity, 4u);
    ExpectHierarchyMatchesTree(rootTransform);
    EXPECT_EQ(b.QueryTransform()->GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(after->scaleKinds[b.QueryTransform()->GetTransformIndex()], kUniformScaleTransform);
    EXPECT_EQ(recorder.Of(kHierarchyChangeStorage), (std::vector<std::string>{"Root", "A", "C", "B"}));
}

TEST_F(TransformStorageTest, RebuildFromADescendantBuildsTheWholeTree)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& a = MakeGameObject("A");
    Parent(a, root);
    // The build climbs to the topmost parent first, so the root gets slot 0 even though the call
    // came from its child.
    a.QueryTransform()->RebuildHierarchy();
    EXPECT_EQ(root.QueryTransform()->GetTransformIndex(), 0u);
    EXPECT_EQ(a.QueryTransform()->GetTransformHierarchy(), root.QueryTransform()->GetTransformHierarchy());
    ExpectHierarchyMatchesTree(*root.QueryTransform());
}

TEST_F(TransformStorageTest, EnsureCapacityGrowsToTwiceTheNeed)
{
    GameObject& root = MakeGameObject("Root");
    Transform& transform = *root.QueryTransform();
    transform.EnsureCapacity(0);
    EXPECT_EQ(transform.GetTransformHierarchy()->capacity, 1u);
    // The argument is the number of extra slots, not the total. One slot is used and two are asked
    // for, so the need is 3 and the new capacity 6. The call with 0 above needs 1 slot, which
    // already fits.
    transform.EnsureCapacity(2);
    EXPECT_EQ(transform.GetTransformHierarchy()->capacity, 6u);
    // Enough room: nothing moves.
    TransformHierarchy* grown = transform.GetTransformHierarchy();
    // One used slot plus five is 6, exactly the capacity, so the block is kept.
    transform.EnsureCapacity(5);
    EXPECT_EQ(transform.GetTransformHierarchy(), grown);
    ExpectHierarchyMatchesTree(transform);
}

TEST_F(TransformStorageTest, ClearHierarchyReturnsLiveValuesToStaging)
{
    HierarchyChangeRecorder recorder;
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    Parent(child, root);
    child.QueryTransform()->SetLocalPosition(Vector3f(4.0f, 5.0f, 6.0f));
    child.QueryTransform()->SetLocalRotation(Quaternionf(0.0f, 0.0f, 1.0f, 0.0f));
    recorder.entries.clear();
    // Called on the child, but the block is shared, so the whole tree loses it. Each transform
    // gets its live values back into staging first, or the position and rotation set above would
    // be lost with the block.
    child.QueryTransform()->ClearHierarchy();
    EXPECT_EQ(root.QueryTransform()->GetTransformHierarchy(), nullptr);
    EXPECT_EQ(child.QueryTransform()->GetTransformHierarchy(), nullptr);
    EXPECT_EQ(child.QueryTransform()->GetStagingLocalPosition(), Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(child.QueryTransform()->GetStagingLocalRotation(), Quaternionf(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(recorder.Of(kHierarchyChangeClear), (std::vector<std::string>{"Root", "Child"}));

    // The next access builds the tree again from the staging values.
    EXPECT_EQ(child.QueryTransform()->GetLocalPosition(), Vector3f(4.0f, 5.0f, 6.0f));
    ExpectHierarchyMatchesTree(*root.QueryTransform());
}

TEST_F(TransformStorageTest, AwakeWithModeZeroMovesStagingIntoTheSlotAndMarksChanges)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    // Registered before the objects are made, so that their slots take interest in both systems.
    int32_t local = dispatch.RegisterSystemForType("TestAwakeLocal", TypeOf<Transform>(), kTransformChangeLocalOnly);
    int32_t position =
        dispatch.RegisterSystemForType("TestAwakePosition", TypeOf<Transform>(), kTransformChangePosition);
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    Parent(child, root);
    Transform& transform = *root.QueryTransform();
    TransformHierarchy& h = *transform.GetTransformAccess().hierarchy;
    // Creating and parenting the objects leaves changed bits behind. They are cleared so that the
    // bits checked below can come from the awake alone.
    h.changed[0] = 0;
    h.changed[1] = 0;

    transform.SetStagingLocalPosition(Vector3f(7.0f, 8.0f, 9.0f));
    transform.SetStagingLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
    transform.AwakeFromLoad(kAwakeFromLoadDefault);
    EXPECT_EQ(h.localTransforms[0].position[0], 7.0f);
    // The fourth component is padding for the vector and has to stay zero when staging is copied
    // in.
    EXPECT_EQ(h.localTransforms[0].position[3], 0.0f);
    EXPECT_EQ(h.scaleKinds[0], 6);
    const uint64_t localBit = uint64_t(1) << local;
    const uint64_t positionBit = uint64_t(1) << position;
    // The root itself moved, so both systems are told. The child's local values are untouched but
    // its world position follows the root, so it gets the position bit and not the local-only one.
    EXPECT_EQ(h.changed[0] & (localBit | positionBit), localBit | positionBit);
    EXPECT_EQ(h.changed[1] & (localBit | positionBit), positionBit) << "descendants are not local-only changes";
    EXPECT_NE(h.queueIndex, -1);

    // Other modes leave the slot alone.
    transform.SetStagingLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    transform.AwakeFromLoad(kAwakeFromLoadFromCode);
    EXPECT_EQ(h.localTransforms[0].position[0], 7.0f);
    dispatch.UnregisterSystem(local);
    dispatch.UnregisterSystem(position);
}

TEST_F(TransformStorageTest, InterestsFollowTheComponentsOfTheGameObject)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    // Tied to the type TestComponent, so a slot should carry this bit just while its GameObject
    // has such a component. A bare Transform does not, as the first check shows.
    int32_t system =
        dispatch.RegisterSystemForType("TestComponentInterest", TypeOf<TestComponent>(), kTransformChangePosition);
    int32_t hierarchySystem = GetTransformHierarchyChangeDispatch().RegisterSystemForType(
        "TestComponentHierarchy", TypeOf<TestComponent>(), kHierarchyChangeParent,
        [](const TransformAccess*, uint32_t) {});
    GameObject& go = MakeGameObject("Go");
    Transform& transform = *go.QueryTransform();
    const TransformAccess access = transform.GetTransformAccess();
    const uint64_t bit = uint64_t(1) << system;
    const uint32_t hierarchyBit = 1u << hierarchySystem;
    EXPECT_EQ(access.hierarchy->interest[0] & bit, 0u);

    // The masks are updated in place: the block and index fetched before still serve for the
    // checks after the component is added and after it is destroyed.
    TestComponent& component = Add<TestComponent>(go);
    EXPECT_NE(access.hierarchy->interest[0] & bit, 0u);
    EXPECT_NE(access.hierarchy->interestedSystems & bit, 0u);
    EXPECT_NE(access.hierarchy->hierarchyInterest[0] & hierarchyBit, 0u);

    DestroyObjectHighLevel(&component);
    EXPECT_EQ(access.hierarchy->interest[0] & bit, 0u);
    EXPECT_EQ(access.hierarchy->hierarchyInterest[0] & hierarchyBit, 0u);

    // A tree built later takes the interests from the components already there.
    Add<TestComponent>(go);
    // Here the interest has to come from going through the existing components, as the new block
    // starts without the bits that Add set in the old one.
    transform.RebuildHierarchy();
    EXPECT_NE(transform.GetTransformAccess().hierarchy->interest[0] & bit, 0u);
    dispatch.UnregisterSystem(system);
    GetTransformHierarchyChangeDispatch().UnregisterSystem(hierarchySystem);
}

TEST_F(TransformStorageTest, ATransformWithoutStorageBuildsItOnAccess)
{
    Transform* loose = NewObjectUnregistered<Transform>();
    Object::AllocateInstanceIDAndRegister(loose);
    Track(loose);
    loose->Reset();
    EXPECT_EQ(loose->GetTransformHierarchy(), nullptr);
    loose->SetStagingLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    // The getter finds no block, builds one of a single slot from the staging values and then
    // reads from it.
    EXPECT_EQ(loose->GetLocalPosition(), Vector3f(1.0f, 0.0f, 0.0f));
    ASSERT_NE(loose->GetTransformHierarchy(), nullptr);
    EXPECT_EQ(loose->GetHierarchyCount(), 1);
}

TEST_F(TransformStorageTest, BrokenLinksDoNotBreakTheBuild)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    Parent(child, root);
    Transform& rootTransform = *root.QueryTransform();
    Transform& childTransform = *child.QueryTransform();
    // Without storage, the links can be changed by hand and the next rebuild has to follow them.
    rootTransform.ClearHierarchy();

    // Listed twice, and a child that names its father without being listed.
    rootTransform.GetChildrenInternal().push_back(&childTransform);
    {
        LogCapture capture;
        rootTransform.RebuildHierarchy();
        EXPECT_TRUE(capture.Contains("listed more than once"));
    }
    EXPECT_EQ(rootTransform.GetHierarchyCount(), 2);
    // Now the opposite fault: the list is empty while the child still names the root as its
    // parent. The build started from the child climbs to the root and puts the child back into its
    // list.
    rootTransform.GetChildrenInternal().clear();
    rootTransform.ClearHierarchy();
    {
        LogCapture capture;
        childTransform.RebuildHierarchy();
        EXPECT_TRUE(capture.Contains("was missing from its parent's children"));
    }
    EXPECT_EQ(rootTransform.GetChildCount(), 1);
    ExpectHierarchyMatchesTree(rootTransform);

    // Fathers that loop are cut.
    rootTransform.ClearHierarchy();
    // The root already lists the child and the child names the root, so with these two lines each
    // is parent and child of the other. Climbing from the child would never end.
    rootTransform.SetParentInternal(&childTransform);
    childTransform.GetChildrenInternal().push_back(&rootTransform);
    {
        LogCapture capture;
        childTransform.RebuildHierarchy();
        EXPECT_TRUE(capture.Contains("is its own ancestor"));
    }
    // The loop is cut at the transform the build started from: the child loses its parent and
    // becomes the top, with the former root below it.
    EXPECT_EQ(childTransform.GetParent(), nullptr);
    ExpectHierarchyMatchesTree(childTransform);
}
