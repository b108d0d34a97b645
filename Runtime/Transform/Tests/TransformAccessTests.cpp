// Transform accesses: reordering and sorting access lists, and the access arrays that the
// hierarchy change dispatch keeps current.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Tests/TransformDispatchTestHierarchy.h"
#include "Runtime/Transform/TransformAccess.h"
#include "Runtime/Transform/TransformAccessArray.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
// Turns a plain number into a pointer that serves only as an identity: nothing lives at that
// address, so the tests using it may compare the pointer but must never read through it.
TransformHierarchy* FakeHierarchy(uintptr_t address)
{
    return reinterpret_cast<TransformHierarchy*>(address);
}

std::vector<TransformAccess> ToVector(const dynamic_array<TransformAccess>& accesses)
{
    return std::vector<TransformAccess>(accesses.begin(), accesses.end());
}
} // namespace

// ---- PermuteByIndex and SortIndices -----------------------------------------------------------

TEST(TransformAccessPermute, RecordIBecomesTheFormerRecordAtIndexI)
{
    struct Case
    {
        // Entry i names the record to read for place i. Since record n starts with slot 10 + n,
        // expectedSlots[i] is 10 + indices[i]: {2, 0, 3, 1} gives {12, 10, 13, 11}.
        std::vector<int32_t> indices;
        std::vector<uint32_t> expectedSlots;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, {10, 11, 12, 13}},
        {{3, 2, 1, 0}, {13, 12, 11, 10}},
        {{2, 0, 3, 1}, {12, 10, 13, 11}},
        {{1, 1, 1, 1}, {11, 11, 11, 11}}, // repeats are allowed: each is a read of the copy
    };
    for (const Case& test : cases)
    {
        std::vector<TransformAccess> records;
        for (uint32_t i = 0; i < 4; ++i)
            records.push_back(TransformAccess{FakeHierarchy(0x1000 * (i + 1)), 10 + i});
        // Works in place on the records, yet each read must see the values from before the call;
        // in the {3, 2, 1, 0} case, place 3 still has to get slot 10 after place 0 was
        // overwritten.
        TransformAccess::PermuteByIndex(test.indices.data(), records.data(), 4);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(records[i].index, test.expectedSlots[i]);
            // Ties the pointer to the slot, to show that both fields moved together: slot 12 came
            // from i = 2, whose address was 0x1000 * 3, and 12 - 9 is 3.
            EXPECT_EQ(records[i].hierarchy, FakeHierarchy(0x1000 * (test.expectedSlots[i] - 9)));
        }
    }
}

TEST(TransformAccessPermute, BadIndexLeavesTheRecordsAlone)
{
    std::vector<TransformAccess> records = {
        {FakeHierarchy(0x10), 0}, {FakeHierarchy(0x20), 1}, {FakeHierarchy(0x30), 2}};
    const std::vector<TransformAccess> before = records;
    LogCapture capture;
    // With three records, 3 is one past the end and comes last, after two valid indices, so an
    // implementation that wrote while it checked would already have changed the records. The
    // second list covers a negative index.
    for (const std::vector<int32_t>& indices : {std::vector<int32_t>{2, 1, 3}, std::vector<int32_t>{-1, 0, 1}})
    {
        TransformAccess::PermuteByIndex(indices.data(), records.data(), 3);
        EXPECT_EQ(records, before);
    }
    // One message for each refused call. The empty call below accepts null pointers because its
    // count is 0, and must add no message.
    EXPECT_EQ(capture.Prints().size(), 2u);
    TransformAccess::PermuteByIndex(nullptr, nullptr, 0); // nothing to do
    EXPECT_EQ(capture.Prints().size(), 2u);
}

TEST(TransformAccessSort, IndicesAscendByTheOrderTheHierarchiesWereMadeThenBySlot)
{
    // Three hierarchies whose addresses ascend while their serials do not: the block made last
    // sits lowest, as a block the heap reuses may.
    TransformHierarchy blocks[3] = {};
    // Serials order the blocks 1, 2, 0, while their addresses order them 0, 1, 2, so a sort by
    // pointer would fail here.
    blocks[0].serial = 30;
    blocks[1].serial = 10;
    blocks[2].serial = 20;
    dynamic_array<TransformAccess> accesses(kMemTempAlloc);
    accesses.push_back({&blocks[0], 2});         // 0
    accesses.push_back({&blocks[1], 5});         // 1
    accesses.push_back(TransformAccess::Null()); // 2
    accesses.push_back({&blocks[0], 1});         // 3
    accesses.push_back({&blocks[2], 0});         // 4
    accesses.push_back({&blocks[1], 5});         // 5: the same transform as 1
    accesses.push_back({&blocks[1], 3});         // 6
    dynamic_array<int32_t> indices(kMemTempAlloc);
    for (int32_t i = 0; i < int32_t(accesses.size()); ++i)
        indices.push_back(i);
    // Only the index list is reordered. The accesses stay where they are, which is why the same
    // numbering still holds for the subset sorted further down.
    TransformAccess::SortIndices(indices, accesses);
    // Null (2) leads, then serial 10 with slot 3 (6) and slot 5 (1, 5), serial 20 (4), and serial
    // 30 with slot 1 (3) and slot 2 (0). The equal accesses 1 and 5 are expected in their original
    // order.
    EXPECT_EQ(std::vector<int32_t>(indices.begin(), indices.end()), (std::vector<int32_t>{2, 6, 1, 5, 4, 3, 0}));

    // A subset of the accesses sorts the same way.
    dynamic_array<int32_t> some(kMemTempAlloc);
    for (int32_t i : {0, 4, 6})
        some.push_back(i);
    TransformAccess::SortIndices(some, accesses);
    EXPECT_EQ(std::vector<int32_t>(some.begin(), some.end()), (std::vector<int32_t>{6, 4, 0}));

    // Sorting then permuting puts the accesses of one hierarchy together, as navigation does.
    TransformAccess::PermuteByIndex(indices.data(), accesses.data(), static_cast<uint32_t>(accesses.size()));
    // From here on the old index numbers no longer describe the accesses, so anything that sorts
    // by them has to run before the permute.
    const std::vector<TransformAccess> expected = {TransformAccess::Null(), {&blocks[1], 3}, {&blocks[1], 5},
                                                   {&blocks[1], 5},         {&blocks[2], 0}, {&blocks[0], 1},
                                                   {&blocks[0], 2}};
    EXPECT_EQ(ToVector(accesses), expected);
}

TEST(TransformAccessSort, IndexOutsideTheAccessesIsRefused)
{
    dynamic_array<TransformAccess> accesses(kMemTempAlloc);
    accesses.push_back({FakeHierarchy(0x2000), 0});
    accesses.push_back({FakeHierarchy(0x1000), 0});
    dynamic_array<int32_t> indices(kMemTempAlloc);
    indices.push_back(0);
    // Two accesses make 1 the last valid index. The refusal has to come before any serial is read,
    // since the hierarchies here are fake pointers, and it has to leave the list as it was.
    indices.push_back(2);
    LogCapture capture;
    TransformAccess::SortIndices(indices, accesses);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 2);
    EXPECT_TRUE(capture.Contains("outside 2 accesses"));
}

// ---- access arrays ------------------------------------------------------------------------------

namespace
{
class TransformAccessArrayTest : public GameObjectTestBase
{
protected:
    void SetUp() override
    {
        GameObjectTestBase::SetUp();
        m_Change = GetTransformAccessArrayChangeSystem();
        m_Destroy = GetTransformAccessArrayDestroySystem();
        m_Clear = GetTransformAccessArrayClearSystem();
        // The ids become shift counts in SystemBits(), so a negative one must stop the test before
        // its body runs.
        ASSERT_GE(m_Change, 0);
        ASSERT_GE(m_Destroy, 0);
        ASSERT_GE(m_Clear, 0);
    }
    void TearDown() override
    {
        // The registry is shared between tests, so the entries of each array a test used are
        // removed here. An array may already have been removed by the test itself, so RemoveArray
        // has to accept one that has no entries left.
        for (TransformAccessArray* array : m_Arrays)
            GetTransformAccessArrayRegistry().RemoveArray(array);
        GameObjectTestBase::TearDown();
    }

    // A hierarchy whose slots hold new transforms, all listening to the three systems.
    void Fill(TestHierarchy& h)
    {
        TransformHierarchyChangeDispatch& dispatch = GetTransformHierarchyChangeDispatch();
        for (uint32_t slot = 0; slot < h->capacity; ++slot)
        {
            // Real transforms are needed because the registry is keyed by their instance IDs.
            h->transforms[slot] = MakeGameObject("Slot").QueryTransform();
            // Interest is held per slot, one bit per system in hierarchyInterest, so every slot
            // needs all three bits before a dispatch on it can reach the systems.
            for (int32_t system : {m_Change, m_Destroy, m_Clear})
                dispatch.SetSystemInterested(*h, slot, system, true);
        }
    }

    // Puts the slot's transform into the array at a new element; its position is the
    // reverse of the element order, so that the two differ.
    void Track(TransformAccessArray& array, TestHierarchy& h, uint32_t slot)
    {
        // A test may track several slots in one array; the array is listed just once for TearDown.
        if (std::find(m_Arrays.begin(), m_Arrays.end(), &array) == m_Arrays.end())
            m_Arrays.push_back(&array);
        // Inserting at the front pushes the existing accesses back by one, so each stored position
        // must grow by one as well. Tracking A and then B leaves the accesses as {B, A} and the
        // indices as {1, 0}.
        array.accesses.insert(array.accesses.begin(), TransformAccess{h.get(), slot});
        for (int32_t& position : array.indices)
            ++position;
        const int32_t element = static_cast<int32_t>(array.indices.size());
        array.indices.push_back(0);
        // The registry gets the element, not the position. Code that used the element directly on
        // accesses would hit the wrong one as soon as two are tracked.
        GetTransformAccessArrayRegistry().Add(h->transforms[slot]->GetInstanceID(), &array, element);
    }

    // Number of registry entries for the transform, summed over all arrays. It needs a live
    // transform, because it asks it for its instance ID.
    uint32_t Entries(const Transform* transform)
    {
        uint32_t count = 0;
        GetTransformAccessArrayRegistry().Find(transform->GetInstanceID(), count);
        return count;
    }

    uint32_t SystemBits() const { return (1u << m_Change) | (1u << m_Destroy) | (1u << m_Clear); }

    int32_t m_Change = -1;
    int32_t m_Destroy = -1;
    int32_t m_Clear = -1;
    std::vector<TransformAccessArray*> m_Arrays;
};
} // namespace

TEST_F(TransformAccessArrayTest, StorageChangeWritesTheNewPairIntoEveryEntry)
{
    TestHierarchy oldStorage(TestHierarchy::Flat(3));
    Fill(oldStorage);
    TransformAccessArray first, second;
    Track(first, oldStorage, 1);
    Track(first, oldStorage, 2);
    Track(second, oldStorage, 2);

    // The transforms move to other slots of a new hierarchy, as a reallocation does.
    TestHierarchy newStorage(TestHierarchy::Chain(3));
    // The slots are crossed on purpose: the transform from slot 2 goes to slot 0 and the one from
    // slot 1 to slot 2, so an access that kept its old slot number would be noticed.
    newStorage->transforms[0] = oldStorage->transforms[2];
    newStorage->transforms[2] = oldStorage->transforms[1];
    // Without the interest bits the dispatch would find no listener in the new hierarchy. Copying
    // slot for slot is enough although the transforms swapped, since Fill gave every slot the same
    // bits.
    for (uint32_t slot = 0; slot < 3; ++slot)
        newStorage->hierarchyInterest[slot] = oldStorage->hierarchyInterest[slot];
    GetTransformHierarchyChangeDispatch().DispatchSubtree(*newStorage, 0, kHierarchyChangeStorage);

    EXPECT_TRUE(first.changed);
    EXPECT_TRUE(second.changed);
    // Element 0 was tracked from old slot 1, whose transform now sits in slot 2; element 1 came
    // from old slot 2 and is now in slot 0.
    EXPECT_EQ(first.accesses[first.indices[0]], (TransformAccess{newStorage.get(), 2}));
    EXPECT_EQ(first.accesses[first.indices[1]], (TransformAccess{newStorage.get(), 0}));
    EXPECT_EQ(second.accesses[second.indices[0]], (TransformAccess{newStorage.get(), 0}));
    // One entry from each array: a storage change rewrites accesses but leaves the registry's
    // entries in place.
    EXPECT_EQ(Entries(newStorage->transforms[0]), 2u);
}

TEST_F(TransformAccessArrayTest, DestroyEmptiesTheEntriesStopsListeningAndForgetsTheTransform)
{
    TestHierarchy h(TestHierarchy::Flat(3));
    Fill(h);
    TransformAccessArray array, other;
    Track(array, h, 1);
    Track(array, h, 2);
    Track(other, h, 1);
    // A bit that stands for some other system, to show that the destroy system takes away only the
    // bits of the three systems here.
    const uint32_t unrelated = 1u << 30;
    h->hierarchyInterest[1] |= unrelated;

    // Only slot 1 is dispatched, so slot 2 must keep its access, its interest bits and its
    // registry entry.
    GetTransformHierarchyChangeDispatch().DispatchSingle(*h, 1, kHierarchyChangeDestroy);
    EXPECT_TRUE(array.changed);
    EXPECT_TRUE(other.changed);
    EXPECT_EQ(array.accesses[array.indices[0]], TransformAccess::Null());
    EXPECT_EQ(other.accesses[other.indices[0]], TransformAccess::Null());
    EXPECT_EQ(array.accesses[array.indices[1]], (TransformAccess{h.get(), 2}));
    // Compared without a mask: the three system bits must be gone and bit 30 must be the only one
    // left.
    EXPECT_EQ(h->hierarchyInterest[1], unrelated);
    EXPECT_EQ(h->hierarchyInterest[2] & SystemBits(), SystemBits());
    EXPECT_EQ(Entries(h->transforms[1]), 0u);
    EXPECT_EQ(Entries(h->transforms[2]), 1u);

    // A later storage change no longer reaches the destroyed transform's entries.
    array.changed = false;
    GetTransformHierarchyChangeDispatch().DispatchSubtree(*h, 0, kHierarchyChangeStorage);
    EXPECT_EQ(array.accesses[array.indices[0]], TransformAccess::Null());
    EXPECT_TRUE(array.changed); // slot 2 is still there
}

TEST_F(TransformAccessArrayTest, ClearEmptiesTheEntriesButKeepsThemAndRecordsTheTransform)
{
    TestHierarchy h(TestHierarchy::Chain(2));
    Fill(h);
    TransformAccessArray array;
    Track(array, h, 0);
    Track(array, h, 1);
    const int32_t rootID = h->transforms[0]->GetInstanceID();
    const int32_t childID = h->transforms[1]->GetInstanceID();

    GetTransformHierarchyChangeDispatch().DispatchSubtree(*h, 0, kHierarchyChangeClear);
    EXPECT_TRUE(array.changed);
    // Positions are used directly here, since both accesses must be empty and their order does not
    // matter.
    EXPECT_EQ(array.accesses[0], TransformAccess::Null());
    EXPECT_EQ(array.accesses[1], TransformAccess::Null());
    EXPECT_EQ(h->hierarchyInterest[0] & SystemBits(), 0u);
    EXPECT_EQ(h->hierarchyInterest[1] & SystemBits(), 0u);
    // This is where clearing differs from destruction: the entries stay registered although the
    // accesses are empty and the slots no longer listen.
    EXPECT_EQ(Entries(h->transforms[0]), 1u);
    EXPECT_EQ(Entries(h->transforms[1]), 1u);
    EXPECT_TRUE(GetClearedTransformInstanceIDs().contains(rootID));
    EXPECT_TRUE(GetClearedTransformInstanceIDs().contains(childID));
    // The set of cleared IDs is global and TearDown does not touch it, so the test takes its own
    // IDs out again.
    GetClearedTransformInstanceIDs().erase(rootID);
    GetClearedTransformInstanceIDs().erase(childID);
}

TEST_F(TransformAccessArrayTest, EntriesOutsideTheirArrayAreSkipped)
{
    TestHierarchy h(TestHierarchy::Flat(2));
    Fill(h);
    TransformAccessArray array;
    Track(array, h, 1);
    array.indices[0] = 5; // the array shrank behind the registry's back
    // The second kind of bad entry: element 9 lies outside indices, which holds one element, while
    // the first entry has a valid element whose position 5 lies outside accesses.
    GetTransformAccessArrayRegistry().Add(h->transforms[1]->GetInstanceID(), &array, 9);
    GetTransformHierarchyChangeDispatch().DispatchSubtree(*h, 0, kHierarchyChangeStorage);
    GetTransformHierarchyChangeDispatch().DispatchSubtree(*h, 0, kHierarchyChangeDestroy);
    EXPECT_TRUE(array.changed);
    // Still the value Track wrote. Neither the storage change nor the destruction may fall back to
    // another position when an entry is out of range.
    EXPECT_EQ(array.accesses[0], (TransformAccess{h.get(), 1}));
    // Destruction drops the transform's entries even when they could not be applied to the array.
    EXPECT_EQ(Entries(h->transforms[1]), 0u);
}

TEST_F(TransformAccessArrayTest, RemovingAnArrayDropsOnlyItsEntries)
{
    TestHierarchy h(TestHierarchy::Flat(2));
    Fill(h);
    TransformAccessArray gone, kept;
    Track(gone, h, 0);
    Track(gone, h, 1);
    Track(kept, h, 1);
    // Taken as a baseline, so the check does not depend on what else the registry holds.
    const size_t before = GetTransformAccessArrayRegistry().GetTransformCount();
    GetTransformAccessArrayRegistry().RemoveArray(&gone);
    // Only the transform in slot 0 disappears, as its single entry belonged to the removed array;
    // the one in slot 1 is still counted for the other array.
    EXPECT_EQ(GetTransformAccessArrayRegistry().GetTransformCount(), before - 1);
    EXPECT_EQ(Entries(h->transforms[0]), 0u);
    uint32_t count = 0;
    const TransformAccessArrayEntry* entries =
        GetTransformAccessArrayRegistry().Find(h->transforms[1]->GetInstanceID(), count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(entries[0].array, &kept);

    GetTransformHierarchyChangeDispatch().DispatchSubtree(*h, 0, kHierarchyChangeStorage);
    EXPECT_FALSE(gone.changed);
    EXPECT_TRUE(kept.changed);
}

TEST_F(TransformAccessArrayTest, EntriesFollowRealTransformsThroughMovesClearsAndDestruction)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    GameObject& other = MakeGameObject("Other");
    Parent(child, root);
    Transform& childT = *child.QueryTransform();
    Transform& otherT = *other.QueryTransform();

    TransformAccessArray array;
    // Track is not used in this test, so the array has to be listed by hand for TearDown to remove
    // its entries.
    m_Arrays.push_back(&array);
    for (Transform* transform : {&childT, &otherT})
    {
        const TransformAccess access = transform->GetTransformAccess();
        for (int32_t system : {m_Change, m_Destroy, m_Clear})
            GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, system, true);
        // Unlike in Track, element and position are equal here: the child is 0 and the other
        // transform is 1.
        array.indices.push_back(static_cast<int32_t>(array.accesses.size()));
        array.accesses.push_back(access);
        GetTransformAccessArrayRegistry().Add(transform->GetInstanceID(), &array,
                                              static_cast<int32_t>(array.indices.size() - 1));
    }

    // Moving to another hierarchy rewrites the entry.
    ASSERT_TRUE(childT.SetParent(&otherT));
    EXPECT_TRUE(array.changed);
    EXPECT_EQ(array.accesses[0], childT.GetTransformAccess());
    EXPECT_EQ(array.accesses[0].hierarchy, otherT.GetTransformHierarchy());

    // Clearing the tree's storage empties both entries and records both transforms.
    array.changed = false;
    otherT.ClearHierarchy();
    EXPECT_TRUE(array.changed);
    EXPECT_EQ(array.accesses[0], TransformAccess::Null());
    EXPECT_EQ(array.accesses[1], TransformAccess::Null());
    EXPECT_TRUE(GetClearedTransformInstanceIDs().contains(childT.GetInstanceID()));
    EXPECT_TRUE(GetClearedTransformInstanceIDs().contains(otherT.GetInstanceID()));
    EXPECT_EQ(Entries(&childT), 1u);
    GetClearedTransformInstanceIDs().erase(childT.GetInstanceID());
    GetClearedTransformInstanceIDs().erase(otherT.GetInstanceID());

    // A rebuilt tree no longer reaches the array (the systems stopped listening to the slots);
    // destroying a transform with a live entry forgets it.
    otherT.RebuildHierarchy();
    // Fetched anew because the rebuild gave the transform new storage; an access from before the
    // clear must not be used.
    const TransformAccess access = otherT.GetTransformAccess();
    EXPECT_EQ(access.hierarchy->hierarchyInterest[access.index] & SystemBits(), 0u);
    // Only the destroy system listens again. The registry entry survived the clear, so this is
    // enough for the destruction to reach the array.
    GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, m_Destroy, true);
    array.changed = false;
    // Read before the destruction, after which the transform can no longer be asked for its ID.
    // For the same reason the lookup below goes to Find directly instead of through Entries.
    const int32_t otherID = otherT.GetInstanceID();
    DestroyObjectHighLevel(&other);
    EXPECT_TRUE(array.changed);
    uint32_t count = 0;
    GetTransformAccessArrayRegistry().Find(otherID, count);
    EXPECT_EQ(count, 0u);
}
