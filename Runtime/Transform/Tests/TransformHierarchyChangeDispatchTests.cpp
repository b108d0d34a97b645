// The hierarchy change dispatch: system slots, per-slot interests, and the synchronous
// dispatch of structural changes to the interested systems.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Tests/TransformDispatchTestHierarchy.h"
#include "Runtime/Transform/TransformAccessArray.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
// Tests the dispatch that reports structural changes in a transform hierarchy to registered
// systems, by registering callbacks that write down what they receive and comparing those records
// with expected lists. The first part drives a dispatch object of its own over hand-built arrays,
// so expected calls name slot numbers. The last part registers callbacks on the engine's global
// dispatch and changes real object trees, so expected calls name game objects. Callbacks are plain
// functions without a context argument, which is why the records sit in function-local statics
// that outlive a test and have to be cleared before use.
struct Call
{
    char system;
    std::vector<uint32_t> slots;
    // Whether the pair buffer handed to the callback lay in the temporary allocator. Tests that
    // care read it directly, since equality leaves it out.
    bool fromTempAlloc;

    // Leaves out fromTempAlloc, so the false written in the expected lists is a filler that
    // asserts nothing about memory.
    bool operator==(const Call& other) const { return system == other.system && slots == other.slots; }
};

// A function-local static is built on first use and shared by the whole process, so a test that
// compares the full list depends on the fixture having emptied it.
std::vector<Call>& Calls()
{
    static std::vector<Call> calls;
    return calls;
}

// Reduces the pairs to their slot indices and copies them, because the expectations run after the
// dispatch has returned and must not read its pair buffer. The hierarchy pointer is dropped, so a
// test using several hierarchies tells their calls apart by order.
void Record(char system, const TransformAccess* transforms, uint32_t count)
{
    // The allocator is asked while the callback runs, when the buffer is certainly still in use by
    // the dispatch.
    Call call{system, {}, GetMemoryManager().GetAllocator(kMemTempAlloc)->Contains(transforms)};
    for (uint32_t i = 0; i < count; ++i)
        call.slots.push_back(transforms[i].index);
    Calls().push_back(call);
}

void CallbackA(const TransformAccess* transforms, uint32_t count)
{
    Record('A', transforms, count);
}
void CallbackB(const TransformAccess* transforms, uint32_t count)
{
    Record('B', transforms, count);
}
void CallbackC(const TransformAccess* transforms, uint32_t count)
{
    Record('C', transforms, count);
}

// Turns a system handle into its bit in the registration and interest masks, for example 2 into 4.
// The handle must be 0 or more, since shifting by the -1 of a refused registration is undefined.
uint32_t Bit(int32_t system)
{
    return uint32_t(1) << system;
}

class TransformHierarchyChangeDispatchTest : public GameObjectTestBase
{
protected:
    void SetUp() override
    {
        GameObjectTestBase::SetUp();
        // Drops calls left by an earlier test, as the list is static and not part of the fixture.
        Calls().clear();
    }

    // Sets the system's interest on the listed slots.
    void Interest(TestHierarchy& h, int32_t system, std::initializer_list<int32_t> slots)
    {
        // Goes through the dispatch and not the raw array, so the system should be registered and
        // the slots within capacity before this is called.
        for (int32_t slot : slots)
            m_Dispatch.SetSystemInterested(*h, static_cast<uint32_t>(slot), system, true);
    }

    // A new instance for every test, separate from the global one, so handles start at 0 and the
    // tests can state exact numbers and masks.
    TransformHierarchyChangeDispatch m_Dispatch;
};
} // namespace

// ---- registration ----------------------------------------------------------------------------

TEST_F(TransformHierarchyChangeDispatchTest, RegistrationTakesTheFirstFreeSlot)
{
    // The mask has one bit per occupied slot: systems 0 and 1 give 1 + 2 = 3, and removing system
    // 0 leaves 2.
    EXPECT_EQ(m_Dispatch.GetRegisteredSystems(), 0u);
    int32_t a = m_Dispatch.RegisterSystem("A", kHierarchyChangeStorage, &CallbackA);
    int32_t b = m_Dispatch.RegisterSystem("B", kHierarchyChangeDestroy | kHierarchyChangeClear, &CallbackB);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(m_Dispatch.GetRegisteredSystems(), 3u);
    EXPECT_STREQ(m_Dispatch.GetSystemName(b).c_str(), "B");

    // The handle is passed by reference and comes back as -1, so it cannot be used again by
    // mistake. That is why handles that get unregistered are held in non-const variables.
    m_Dispatch.UnregisterSystem(a);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(m_Dispatch.GetRegisteredSystems(), 2u);
    EXPECT_STREQ(m_Dispatch.GetSystemName(0).c_str(), "");
    // Slot 1 is still taken, yet the newcomer gets 0: the search starts from the lowest slot and
    // does not append after the last one.
    EXPECT_EQ(m_Dispatch.RegisterSystem("C", kHierarchyChangeParent, &CallbackC), 0);
}

TEST_F(TransformHierarchyChangeDispatchTest, SystemWithoutKindsDoesNotHoldItsSlot)
{
    // With no kinds the call still returns 0 but the slot counts as free, so the next registration
    // receives the same number and replaces the name.
    EXPECT_EQ(m_Dispatch.RegisterSystem("Nothing", 0, &CallbackA), 0);
    EXPECT_EQ(m_Dispatch.RegisterSystem("Next", kHierarchyChangeParent, &CallbackB), 0);
    EXPECT_STREQ(m_Dispatch.GetSystemName(0).c_str(), "Next");
}

TEST_F(TransformHierarchyChangeDispatchTest, ThirtySecondRegistrationIsRefusedAndLogged)
{
    // Fills slots 0 to 30. ASSERT stops at the first wrong handle, because the refusal checked
    // below means nothing unless the table is really full.
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(m_Dispatch.RegisterSystem("Filler", kHierarchyChangeParent, &CallbackA), i);
    LogCapture capture;
    int32_t extra = m_Dispatch.RegisterSystem("Extra", kHierarchyChangeParent, &CallbackB);
    EXPECT_EQ(extra, -1);
    EXPECT_TRUE(capture.Contains("TransformHierarchyChangeDispatch only supports up to 31 systems"));
    // Bits 0 to 30 set, unchanged by the refused attempt.
    EXPECT_EQ(m_Dispatch.GetRegisteredSystems(), 0x7FFFFFFFu);

    capture.Clear();
    // Unregistering -1 is a silent no-op, so a caller may pass on the result of a failed
    // registration without checking it. A handle of 31, by contrast, is logged in the next test.
    m_Dispatch.UnregisterSystem(extra);
    EXPECT_EQ(extra, -1);
    EXPECT_EQ(m_Dispatch.GetRegisteredSystems(), 0x7FFFFFFFu);
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(TransformHierarchyChangeDispatchTest, RefusalsAreLogged)
{
    TestHierarchy h(TestHierarchy::Flat(2));
    LogCapture capture;
    EXPECT_EQ(m_Dispatch.RegisterSystem("NoCallback", kHierarchyChangeParent, nullptr), -1);
    EXPECT_EQ(m_Dispatch.RegisterSystemForType("NoType", nullptr, kHierarchyChangeParent, &CallbackA), -1);
    int32_t stale = 31;
    m_Dispatch.UnregisterSystem(stale);
    m_Dispatch.SetSystemInterested(*h, 0, 31, true);
    m_Dispatch.SetSystemInterested(*h, 2, 0, true);
    EXPECT_FALSE(m_Dispatch.GetSystemInterested(*h, 0, -2));
    m_Dispatch.DispatchSubtree(*h, 2, kHierarchyChangeParent);
    // One message for each of the seven bad calls above: no callback, no type, handle 31 twice,
    // slot 2 in a hierarchy of two (once for interest, once for dispatch), and system -2. The
    // checks after it show that none of them left a registration or an interest bit behind.
    EXPECT_EQ(capture.Prints().size(), 7u) << capture.Text();
    EXPECT_EQ(m_Dispatch.GetRegisteredSystems(), 0u);
    EXPECT_EQ(h->hierarchyInterest[0] | h->hierarchyInterest[1], 0u);
}

// Interest bits belong to the slot number and not to the system. Unregistering leaves bit 0 on
// transform 1, so nobody is called while slot 0 is empty, but the next system to take slot 0
// inherits that interest without asking for it. Code that reuses slots has to clear bits it does
// not want.
TEST_F(TransformHierarchyChangeDispatchTest, UnregisteredSlotKeepsItsInterestBitsForTheNextSystem)
{
    int32_t a = m_Dispatch.RegisterSystem("A", kHierarchyChangeParent, &CallbackA);
    TestHierarchy h(TestHierarchy::Flat(3));
    Interest(h, a, {1});
    EXPECT_TRUE(m_Dispatch.GetSystemInterested(*h, 1, 0));
    m_Dispatch.UnregisterSystem(a);
    m_Dispatch.DispatchSubtree(*h, 0, 0xFFFFFFFF);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(h->hierarchyInterest[1], 1u);

    EXPECT_EQ(m_Dispatch.RegisterSystem("B", kHierarchyChangeParent, &CallbackB), 0);
    m_Dispatch.DispatchSubtree(*h, 0, kHierarchyChangeParent);
    EXPECT_EQ(Calls(), (std::vector<Call>{{'B', {1}, false}}));

    m_Dispatch.SetSystemInterested(*h, 1, 0, false);
    EXPECT_FALSE(m_Dispatch.GetSystemInterested(*h, 1, 0));
}

// ---- dispatch --------------------------------------------------------------------------------

TEST_F(TransformHierarchyChangeDispatchTest, SubtreeDispatchGoesToInterestedSystemsInSlotOrderWithPairsInChainOrder)
{
    // 0 -> (1 -> (2, 3)), (4 -> 5)
    TestHierarchy h({-1, 0, 1, 1, 0, 4});
    // B is registered before A and so takes slot 0. Calls that list B ahead of A therefore prove
    // that slot order decides, not the name.
    const int32_t b = m_Dispatch.RegisterSystem("B", kHierarchyChangeStorage | kHierarchyChangeParent, &CallbackB);
    const int32_t a = m_Dispatch.RegisterSystem("A", kHierarchyChangeStorage, &CallbackA);
    const int32_t c = m_Dispatch.RegisterSystem("C", kHierarchyChangeDestroy, &CallbackC);
    Interest(h, a, {1, 2, 3, 5});
    Interest(h, b, {3});
    Interest(h, c, {0, 1, 2, 3, 4, 5});

    struct Case
    {
        int32_t slot;
        uint32_t kinds;
        std::vector<Call> calls;
    };
    // A subtree is a run of slots in the depth-first chain. Slot 1 has a deep count of 3, so the
    // first case covers slots 1 to 3: B, interested in 3, gets one pair and A gets three. A system
    // is called when it listens to at least one of the given kinds and has an interested slot in
    // the run. Slot -1 produces no call.
    const Case cases[] = {
        {1, kHierarchyChangeStorage, {{'B', {3}, false}, {'A', {1, 2, 3}, false}}},
        {4, kHierarchyChangeStorage | kHierarchyChangeParent, {{'A', {5}, false}}}, // B has no slot there: no call
        {0, kHierarchyChangeParent, {{'B', {3}, false}}},
        {0, kHierarchyChangeDestroy, {{'C', {0, 1, 2, 3, 4, 5}, false}}},
        {2, kHierarchyChangeChildren | kHierarchyChangeReplaced | kHierarchyChangeClear, {}},
        {-1, 0xFFFFFFFF, {}},
    };
    for (const Case& test : cases)
    {
        Calls().clear();
        m_Dispatch.DispatchSubtree(*h, test.slot, test.kinds);
        EXPECT_EQ(Calls(), test.calls) << "slot " << test.slot << " kinds " << test.kinds;
    }
}

// The walk follows parent indices and not the chain: from slot 5 it visits 5, 4, 0 and skips 1 to
// 3. The starting slot comes first in the pairs. Starting from 3, B is not called, as its slots 2
// and 4 are not on the path 3, 1, 0.
TEST_F(TransformHierarchyChangeDispatchTest, SelfAndParentsDispatchWalksUpNearestFirst)
{
    // 0 -> (1 -> (2, 3)), (4 -> 5)
    TestHierarchy h({-1, 0, 1, 1, 0, 4});
    const int32_t a = m_Dispatch.RegisterSystem("A", kHierarchyChangeChildren, &CallbackA);
    const int32_t b = m_Dispatch.RegisterSystem("B", kHierarchyChangeChildren, &CallbackB);
    Interest(h, a, {0, 1, 2, 3, 4, 5});
    Interest(h, b, {2, 4});

    struct Case
    {
        int32_t slot;
        uint32_t kinds;
        std::vector<Call> calls;
    };
    const Case cases[] = {
        {3, kHierarchyChangeChildren, {{'A', {3, 1, 0}, false}}},
        {2, kHierarchyChangeChildren, {{'A', {2, 1, 0}, false}, {'B', {2}, false}}},
        {5, kHierarchyChangeChildren, {{'A', {5, 4, 0}, false}, {'B', {4}, false}}},
        {0, kHierarchyChangeChildren, {{'A', {0}, false}}},
        {5, kHierarchyChangeParent, {}},
        {-1, kHierarchyChangeChildren, {}},
    };
    for (const Case& test : cases)
    {
        Calls().clear();
        m_Dispatch.DispatchSelfAndParents(*h, test.slot, test.kinds);
        EXPECT_EQ(Calls(), test.calls) << "slot " << test.slot;
    }
}

TEST_F(TransformHierarchyChangeDispatchTest, SingleDispatchCallsEachInterestedSystemWithOnePair)
{
    TestHierarchy h(TestHierarchy::Flat(3));
    const int32_t a = m_Dispatch.RegisterSystem("A", kHierarchyChangeReplaced, &CallbackA);
    const int32_t b = m_Dispatch.RegisterSystem("B", kHierarchyChangeReplaced | kHierarchyChangeDestroy, &CallbackB);
    const int32_t c = m_Dispatch.RegisterSystem("C", kHierarchyChangeDestroy, &CallbackC);
    Interest(h, a, {1});
    Interest(h, b, {1, 2});
    Interest(h, c, {1});

    m_Dispatch.DispatchSingle(*h, 1, kHierarchyChangeReplaced);
    EXPECT_EQ(Calls(), (std::vector<Call>{{'A', {1}, false}, {'B', {1}, false}}));
    Calls().clear();
    // B listens to both kinds given here but is called once, so a combined mask does not repeat a
    // callback. A and C listen to one of them each, yet have no interest in slot 2.
    m_Dispatch.DispatchSingle(*h, 2, kHierarchyChangeReplaced | kHierarchyChangeDestroy);
    EXPECT_EQ(Calls(), (std::vector<Call>{{'B', {2}, false}}));
    Calls().clear();
    m_Dispatch.DispatchSingle(*h, 0, 0xFFFFFFFF);
    m_Dispatch.DispatchSingle(*h, -1, 0xFFFFFFFF);
    EXPECT_TRUE(Calls().empty());
}

// Checks the border on both sides for both ways of gathering pairs: 124 pairs stay out of the
// temporary allocator and 125 come from it. The flat tree gives a subtree dispatch as many pairs
// as it has slots, and the chain does the same for the walk up from its last slot. Every slot must
// be interested, or fewer pairs would be gathered.
TEST_F(TransformHierarchyChangeDispatchTest, PairBuffersBeyond124TakeTemporaryMemory)
{
    const int32_t a = m_Dispatch.RegisterSystem("A", kHierarchyChangeStorage | kHierarchyChangeChildren, &CallbackA);
    struct Case
    {
        int32_t size;
        bool fromTempAlloc;
    };
    for (const Case& test : {Case{124, false}, Case{125, true}})
    {
        TestHierarchy flat(TestHierarchy::Flat(test.size));
        TestHierarchy chain(TestHierarchy::Chain(test.size));
        for (int32_t slot = 0; slot < test.size; ++slot)
        {
            m_Dispatch.SetSystemInterested(*flat, slot, a, true);
            m_Dispatch.SetSystemInterested(*chain, slot, a, true);
        }
        Calls().clear();
        m_Dispatch.DispatchSubtree(*flat, 0, kHierarchyChangeStorage);
        m_Dispatch.DispatchSelfAndParents(*chain, test.size - 1, kHierarchyChangeChildren);
        ASSERT_EQ(Calls().size(), 2u);
        EXPECT_EQ(Calls()[0].slots.size(), size_t(test.size));
        EXPECT_EQ(Calls()[0].fromTempAlloc, test.fromTempAlloc) << "subtree of " << test.size;
        EXPECT_EQ(Calls()[1].slots.size(), size_t(test.size));
        // The first and last pair show that moving to the larger buffer loses neither end: the
        // deepest slot leads and the root closes.
        EXPECT_EQ(Calls()[1].slots.front(), uint32_t(test.size - 1));
        EXPECT_EQ(Calls()[1].slots.back(), 0u);
        EXPECT_EQ(Calls()[1].fromTempAlloc, test.fromTempAlloc) << "parent chain of " << test.size;
    }
}

TEST_F(TransformHierarchyChangeDispatchTest, BrokenParentChainIsRefused)
{
    const int32_t a = m_Dispatch.RegisterSystem("A", kHierarchyChangeChildren, &CallbackA);
    TestHierarchy h(TestHierarchy::Chain(3));
    m_Dispatch.SetSystemInterested(*h, 2, a, true);
    // Slots now run 2, 1, 0 and back to 2, so a walk waiting for -1 would never end.
    h->parentIndices[0] = 2; // a loop
    LogCapture capture;
    m_Dispatch.DispatchSelfAndParents(*h, 2, kHierarchyChangeChildren);
    EXPECT_TRUE(capture.Contains("is broken"));
    // Slot 7 lies beyond the capacity of 3, and following it would read past the arrays. In both
    // cases the dispatch logs one message and makes no call, not even for the valid slots visited
    // before the break.
    h->parentIndices[0] = 7; // outside
    m_Dispatch.DispatchSelfAndParents(*h, 1, kHierarchyChangeChildren);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(capture.Prints().size(), 2u);
}

// ---- interests by component type ---------------------------------------------------------------

TEST_F(TransformHierarchyChangeDispatchTest, InterestsByComponentTypeFollowTheGameObjectsComponents)
{
    const int32_t plain = m_Dispatch.RegisterSystem("Plain", kHierarchyChangeParent, &CallbackA);
    const int32_t byComponent =
        m_Dispatch.RegisterSystemForType("ByComponent", TypeOf<TestComponent>(), kHierarchyChangeParent, &CallbackB);
    const int32_t byTransform =
        m_Dispatch.RegisterSystemForType("ByTransform", TypeOf<Transform>(), kHierarchyChangeParent, &CallbackC);
    // Handles are 0, 1 and 2 in order of registration, so the type mask is 2 + 4 = 6. Plain has no
    // type and stays out of it.
    EXPECT_EQ(m_Dispatch.GetTypeSystems(), Bit(byComponent) | Bit(byTransform));

    GameObject& withDerived = MakeGameObject("WithDerived");
    GameObject& bare = MakeGameObject("Bare");
    Add<TestDerivedComponent>(withDerived, "derived");
    TestHierarchy h(TestHierarchy::Flat(2));
    // Recomputing looks at the components of the game object behind a slot, so these slots need
    // real transforms, unlike those in the tests above.
    h->transforms[0] = withDerived.QueryTransform();
    h->transforms[1] = bare.QueryTransform();
    h->hierarchyInterest[0] = Bit(plain);
    h->hierarchyInterest[1] = Bit(byComponent); // stale

    // Recomputing replaces the type bits and keeps the others. Slot 0 goes from 1 to 7, as the
    // derived component also counts for its base type. Slot 1 goes from the stale 2 to 4, as the
    // bare object has a Transform but no TestComponent.
    m_Dispatch.RecomputeInterests(*h, 0);
    m_Dispatch.RecomputeInterests(*h, 1);
    EXPECT_EQ(h->hierarchyInterest[0], Bit(plain) | Bit(byComponent) | Bit(byTransform));
    EXPECT_EQ(h->hierarchyInterest[1], Bit(byTransform));

    Add<TestComponent>(bare, "plain");
    // Adding looks at the given type alone. The object already owns a TestComponent here, but
    // naming another type leaves the mask at 4; naming TestComponent raises it to 6.
    m_Dispatch.AddInterestsForType(*h, 1, TypeOf<TestMultiComponent>());
    EXPECT_EQ(h->hierarchyInterest[1], Bit(byTransform));
    m_Dispatch.AddInterestsForType(*h, 1, TypeOf<TestComponent>());
    EXPECT_EQ(h->hierarchyInterest[1], Bit(byTransform) | Bit(byComponent));

    // Only a type with a mask triggers the recomputation.
    h->hierarchyInterest[1] = Bit(plain);
    m_Dispatch.RecomputeInterestsForType(*h, 1, TypeOf<TestMultiComponent>());
    EXPECT_EQ(h->hierarchyInterest[1], Bit(plain));
    // The type passed in just decides whether to recompute. The bits then come from the components
    // present, so the TestComponent on this object sets its bit although the derived type was
    // named.
    m_Dispatch.RecomputeInterestsForType(*h, 1, TypeOf<TestDerivedComponent>());
    EXPECT_EQ(h->hierarchyInterest[1], Bit(plain) | Bit(byTransform) | Bit(byComponent));

    // The dispatch reaches type systems like any other.
    m_Dispatch.DispatchSubtree(*h, 0, kHierarchyChangeParent);
    EXPECT_EQ(Calls(), (std::vector<Call>{{'A', {0, 1}, false}, {'B', {0, 1}, false}, {'C', {0, 1}, false}}));

    // A copy, because unregistering writes -1 to its argument and byComponent is const.
    int32_t handle = byComponent;
    m_Dispatch.UnregisterSystem(handle);
    EXPECT_EQ(m_Dispatch.GetTypeSystems(), Bit(byTransform));
    h->hierarchyInterest[0] = 0;
    // With the system gone its type no longer maps to any bit, so adding interests for it leaves
    // the mask at 0.
    m_Dispatch.AddInterestsForType(*h, 0, TypeOf<TestDerivedComponent>());
    EXPECT_EQ(h->hierarchyInterest[0], 0u);
}

// ---- the global instance -----------------------------------------------------------------------

TEST(TransformHierarchyChangeDispatchGlobal, ExistsAfterStartUpWithTheAccessArraySystems)
{
    ASSERT_TRUE(HasTransformHierarchyChangeDispatch());
    TransformHierarchyChangeDispatch& dispatch = GetTransformHierarchyChangeDispatch();
    struct Case
    {
        int32_t system;
        const char* name;
    };
    const Case cases[] = {
        {GetTransformAccessArrayChangeSystem(), "kTransformAccessArrayChangeHandle"},
        {GetTransformAccessArrayDestroySystem(), "kTransformAccessArrayDestroyHandle"},
        {GetTransformAccessArrayClearSystem(), "kTransformAccessArrayClearHandle"},
    };
    for (const Case& test : cases)
    {
        // Stops before Bit would shift by a negative handle.
        ASSERT_GE(test.system, 0) << test.name;
        EXPECT_TRUE(dispatch.GetRegisteredSystems() & Bit(test.system));
        EXPECT_STREQ(dispatch.GetSystemName(test.system).c_str(), test.name);
    }
}

// ---- real trees ------------------------------------------------------------------------------------

namespace
{
// Names stand in for slot numbers here, because a transform's slot and hierarchy can change while
// real trees are being edited.
struct NamedCall
{
    char system;
    std::vector<std::string> names;
    bool operator==(const NamedCall& other) const { return system == other.system && names == other.names; }
};

std::vector<NamedCall>& NamedCalls()
{
    static std::vector<NamedCall> calls;
    return calls;
}

// Looks up each transform through the hierarchy and slot in its pair while the callback runs, and
// copies the name. The record thus stays readable after the object is destroyed. An empty slot is
// recorded as "(none)" so that it still shows up in the comparison.
void RecordNames(char system, const TransformAccess* transforms, uint32_t count)
{
    NamedCall call{system, {}};
    for (uint32_t i = 0; i < count; ++i)
    {
        const Transform* transform = transforms[i].hierarchy->transforms[transforms[i].index];
        call.names.push_back(transform != nullptr ? transform->GetGameObject().GetName() : "(none)");
    }
    NamedCalls().push_back(call);
}

void StorageCallback(const TransformAccess* transforms, uint32_t count)
{
    RecordNames('S', transforms, count);
}
void ParentCallback(const TransformAccess* transforms, uint32_t count)
{
    RecordNames('P', transforms, count);
}
void ChildrenCallback(const TransformAccess* transforms, uint32_t count)
{
    RecordNames('C', transforms, count);
}
void DestroyCallback(const TransformAccess* transforms, uint32_t count)
{
    RecordNames('D', transforms, count);
}

// Systems on the engine's dispatch, interested in every transform the test names.
class HierarchyChangeOnTreesTest : public GameObjectTestBase
{
protected:
    void SetUp() override
    {
        GameObjectTestBase::SetUp();
        TransformHierarchyChangeDispatch& dispatch = GetTransformHierarchyChangeDispatch();
        // Each system listens to a single kind, so the letter in a record tells which kind was
        // dispatched and the order of records gives the order of kinds.
        m_Systems[0] = dispatch.RegisterSystem("TestStorage", kHierarchyChangeStorage, &StorageCallback);
        m_Systems[1] = dispatch.RegisterSystem("TestParent", kHierarchyChangeParent, &ParentCallback);
        m_Systems[2] = dispatch.RegisterSystem("TestChildren", kHierarchyChangeChildren, &ChildrenCallback);
        m_Systems[3] = dispatch.RegisterSystem("TestDestroy", kHierarchyChangeDestroy, &DestroyCallback);
        for (int32_t system : m_Systems)
            ASSERT_GE(system, 0);
        NamedCalls().clear();
    }
    void TearDown() override
    {
        // The global dispatch outlives the test, so its slots must be given back. This happens
        // before the base teardown, so nothing done there reaches these callbacks. Handles still
        // at -1 after a failed SetUp are ignored.
        for (int32_t& system : m_Systems)
            GetTransformHierarchyChangeDispatch().UnregisterSystem(system);
        GameObjectTestBase::TearDown();
    }

    void Watch(std::initializer_list<GameObject*> gameObjects)
    {
        for (GameObject* go : gameObjects)
        {
            // The pair names the hierarchy and slot the transform has right now, so trees are
            // built first and watched afterwards.
            const TransformAccess access = go->QueryTransform()->GetTransformAccess();
            for (int32_t system : m_Systems)
                GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, system,
                                                                          true);
        }
    }

    // Root -> (A -> A1), B, every transform watched.
    struct Tree
    {
        GameObject* root;
        GameObject* a;
        GameObject* a1;
        GameObject* b;
    };
    Tree MakeWatchedTree()
    {
        Tree tree{&MakeGameObject("Root"), &MakeGameObject("A"), &MakeGameObject("A1"), &MakeGameObject("B")};
        Parent(*tree.a, *tree.root);
        Parent(*tree.a1, *tree.a);
        Parent(*tree.b, *tree.root);
        // Watched after parenting, and the records are cleared next, so a test sees just the calls
        // of its own change.
        Watch({tree.root, tree.a, tree.a1, tree.b});
        NamedCalls().clear();
        return tree;
    }

    int32_t m_Systems[4] = {-1, -1, -1, -1};
};
} // namespace

TEST_F(HierarchyChangeOnTreesTest, ReparentingWithinOneHierarchyDispatchesParentThenBothChildrenChains)
{
    const Tree tree = MakeWatchedTree();
    ASSERT_TRUE(tree.a->QueryTransform()->SetParent(tree.b->QueryTransform()));
    // A moves from Root to B. Its subtree is reported first, then the old parent's chain, then the
    // new parent's. Root is on both chains and is reported twice, as the two dispatches are not
    // merged. No storage call appears because the transforms stay in the same hierarchy.
    EXPECT_EQ(NamedCalls(), (std::vector<NamedCall>{{'P', {"A", "A1"}}, {'C', {"Root"}}, {'C', {"B", "Root"}}}));
}

// X is a root before the move and has no old parent, so one children call follows, where the test
// above has two.
TEST_F(HierarchyChangeOnTreesTest, MovingToAnotherHierarchyReachesStorageAndParentSystems)
{
    GameObject& x = MakeGameObject("X");
    GameObject& x1 = MakeGameObject("X1");
    GameObject& y = MakeGameObject("Y");
    GameObject& y1 = MakeGameObject("Y1");
    Parent(x1, x);
    Parent(y1, y);
    Watch({&x, &x1, &y, &y1});
    NamedCalls().clear();

    // Both the storage and the parent system hear the moved subtree (kind 5); the new parent's
    // chain hears that its children changed.
    ASSERT_TRUE(x.QueryTransform()->SetParent(y1.QueryTransform()));
    // (Y's hierarchy has room for two more, so its storage does not move.)
    EXPECT_EQ(NamedCalls(), (std::vector<NamedCall>{{'S', {"X", "X1"}}, {'P', {"X", "X1"}}, {'C', {"Y1", "Y"}}}));
}

TEST_F(HierarchyChangeOnTreesTest, DestroyingARootDispatchesEverySlotFromSlotZero)
{
    const Tree tree = MakeWatchedTree();
    DestroyObjectHighLevel(tree.root);
    ASSERT_FALSE(NamedCalls().empty());
    // Compares the first call alone, so the test does not pin down what may follow it. The names
    // come in depth-first order, with A1 before B, and a single call covers the whole tree.
    EXPECT_EQ(NamedCalls()[0], (NamedCall{'D', {"Root", "A", "A1", "B"}}));
}
