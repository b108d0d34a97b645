// The transform change dispatch: system registration and names, interest masks and their
// copies in hierarchies, queueing, and the batched collection of changed transforms.
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Testing/JobTestFixture.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Tests/TransformDispatchTestHierarchy.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
// The one is widened to 64 bits before the shift so that all 64 systems have a bit: Bit(0) is 1,
// Bit(2) is 4 and Bit(63) is the top bit. The argument has to lie in 0 to 63, so a refused
// registration's -1 must not be passed in.
uint64_t Bit(int32_t system)
{
    return uint64_t(1) << system;
}

// Tuples compare member by member, so deliveries order by hierarchy, then slot, then mask. The
// std::set of expected deliveries and the search for equal neighbours after sorting both depend on
// that ordering.
typedef std::tuple<const TransformHierarchy*, uint32_t, uint64_t> Delivery;

// Records every (hierarchy, slot, mask) a pass delivers, from whichever worker.
struct Deliveries
{
    // Held by Callback while it appends, because batches on several workers may deliver at once.
    // The tests read the vectors without it, after the pass has returned.
    std::mutex mutex;
    std::vector<Delivery> items;
    // One entry per callback call, at the same position as the call's entry in counts; items grows
    // by one per delivered pair instead.
    std::vector<int> batchIndices;
    std::vector<uint32_t> counts;
    std::vector<std::pair<int32_t, int32_t>> queueIndicesSeen; // of two watched hierarchies
    // Either both stay null or both are set: Callback tests the first one and then dereferences
    // the two of them.
    const TransformHierarchy* watched[2] = {nullptr, nullptr};

    // Static, so that it can be handed over as a plain function; the object comes back through
    // userData. One call covers one group of pairs, with transforms[i] and masks[i] belonging
    // together.
    static void Callback(void* userData, int batchIndex, const TransformAccess* transforms, const uint64_t* masks,
                         uint32_t count)
    {
        Deliveries& self = *static_cast<Deliveries*>(userData);
        // Taken before the first append and held to the end, so the entries of one call stay
        // contiguous in items and the parallel vectors keep matching positions.
        std::lock_guard<std::mutex> lock(self.mutex);
        self.batchIndices.push_back(batchIndex);
        self.counts.push_back(count);
        for (uint32_t i = 0; i < count; ++i)
            self.items.emplace_back(transforms[i].hierarchy, transforms[i].index, masks[i]);
        // Samples the queue indices from inside the pass, the one moment when the temporary marks
        // of the pass can be observed.
        if (self.watched[0] != nullptr)
            self.queueIndicesSeen.emplace_back(self.watched[0]->queueIndex, self.watched[1]->queueIndex);
    }
    // Sorts a copy, so items keeps the order of delivery for the tests that check it.
    std::vector<Delivery> Sorted() const
    {
        std::vector<Delivery> sorted = items;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
};

// Every queued hierarchy knows its position.
void ExpectQueueConsistent(const TransformChangeDispatch& dispatch)
{
    // The queue and the hierarchies refer to each other: position i holds a hierarchy whose
    // queueIndex is i. Unqueueing uses that index to find the entry, so a mismatch would make it
    // remove the wrong one or refuse.
    const dynamic_array<TransformHierarchy*>& queue = dispatch.GetQueue();
    for (size_t i = 0; i < queue.size(); ++i)
        EXPECT_EQ(queue[i]->queueIndex, static_cast<int32_t>(i)) << "queue position " << i;
}

// Googletest builds a new fixture object for each test, so each one starts with a dispatch that
// has no systems, and its first registration gets bit 0. Many expectations with literal bits and
// queue positions rely on this.
class TransformChangeDispatchTest : public GameObjectTestBase
{
protected:
    void TearDown() override
    {
        // Hierarchies of the test die with it; none may stay queued.
        while (!m_Dispatch.GetQueue().empty())
            m_Dispatch.UnqueueHierarchy(*m_Dispatch.GetQueue()[0]);
        GameObjectTestBase::TearDown();
    }

    // A separate instance from the one GetTransformChangeDispatch returns, so registering and
    // filling it up here does not use up bits of the global dispatch.
    TransformChangeDispatch m_Dispatch;
};
} // namespace

// ---- registration ----------------------------------------------------------------------------

TEST_F(TransformChangeDispatchTest, NewDispatchHasUnknownNamesAndNoSystems)
{
    EXPECT_EQ(m_Dispatch.GetRegisteredSystems(), 0u);
    EXPECT_EQ(m_Dispatch.GetPendingSystems(), 0u);
    EXPECT_EQ(m_Dispatch.GetExcludedSystems(), 0u);
    // 0x1FF sets bits 0 to 8, the whole range of interest kinds, so a result of 0 means that no
    // kind has a system.
    EXPECT_EQ(m_Dispatch.GetSystemMaskForInterests(0x1FF), 0u);
    // A bit that was never registered still has a printable name that carries its index. The first
    // and last valid indices are checked.
    EXPECT_STREQ(m_Dispatch.GetSystemName(0).c_str(), "(unknown 0)");
    EXPECT_STREQ(m_Dispatch.GetSystemName(63).c_str(), "(unknown 63)");
    EXPECT_TRUE(m_Dispatch.GetQueue().empty());
}

TEST_F(TransformChangeDispatchTest, RegistrationTakesTheLowestBitAndJoinsTheKindsOfItsInterests)
{
    // One system may register for several kinds at once; its single bit then has to appear in the
    // mask of each of them.
    int32_t lights = m_Dispatch.RegisterSystem("Lights", kTransformChangePosition | kTransformChangeRotation |
                                                             kTransformChangeScale | kTransformChangeLight);
    int32_t local =
        m_Dispatch.RegisterSystem("Local", kTransformChangeLocalOnly | 0x200 /* beyond the kinds: ignored */);
    int32_t parent = m_Dispatch.RegisterSystem("Parent", kTransformChangeParent);
    EXPECT_EQ(lights, 0);
    EXPECT_EQ(local, 1);
    EXPECT_EQ(parent, 2);
    // Bits 0, 1 and 2 together: 1 + 2 + 4 = 7.
    EXPECT_EQ(m_Dispatch.GetRegisteredSystems(), 7u);
    EXPECT_STREQ(m_Dispatch.GetSystemName(local).c_str(), "Local");

    struct Case
    {
        uint32_t interests;
        uint64_t mask;
    };
    // The mask for several kinds is the OR of the masks of the single kinds. Parent with
    // local-only gives 4 | 2 = 6, kinds nobody registered for give 0, and a bit above the kinds
    // selects nothing even though "Local" was registered with it.
    const Case cases[] = {
        {kTransformChangePosition, Bit(lights)},
        {kTransformChangeLight, Bit(lights)},
        {kTransformChangeLocalOnly, Bit(local)},
        {kTransformChangeParent | kTransformChangeLocalOnly, Bit(local) | Bit(parent)},
        {kTransformChangeRenderer | kTransformChangeAnimation | kTransformChangeUnused, 0},
        {0x200, 0},
        {0x1FF, Bit(lights) | Bit(local) | Bit(parent)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Dispatch.GetSystemMaskForInterests(c.interests), c.mask) << "interests " << c.interests;
}

TEST_F(TransformChangeDispatchTest, InterestZeroTakesABitThatNoKindSelects)
{
    // A registration without interests is valid: it occupies a bit and counts as registered, but
    // joins no kind's mask. Such a system has to be given its slots some other way than by kind.
    const int32_t none = m_Dispatch.RegisterSystem("Nothing", 0);
    ASSERT_EQ(none, 0);
    EXPECT_EQ(m_Dispatch.GetRegisteredSystems(), Bit(none));
    EXPECT_EQ(m_Dispatch.GetSystemMaskForInterests(0x1FF), 0u);
    // Getting 1 here shows that bit 0 is really taken by the system without interests.
    EXPECT_EQ(m_Dispatch.RegisterSystem("Next", kTransformChangePosition), 1);

    TestHierarchy h(TestHierarchy::Flat(2));
    m_Dispatch.RegisterHierarchy(*h);
    // OR-ing the four copies catches bit 0 in whichever of them it might turn up. Just the
    // position system, bit 1, may be there.
    EXPECT_EQ(h->localOnlySystems | h->positionSystems | h->rotationSystems | h->scaleSystems, Bit(1));
}

TEST_F(TransformChangeDispatchTest, SixtyFifthRegistrationIsRefusedAndLogged)
{
    // Bits are handed out from the lowest upwards, so the i-th registration must return i. Names
    // need not be unique: all 64 share one.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(m_Dispatch.RegisterSystem("Filler", kTransformChangePosition), i);
    // Kept from before the refused call, to prove afterwards that the refusal left the existing
    // masks alone.
    const uint64_t positionMask = m_Dispatch.GetSystemMaskForInterests(kTransformChangePosition);

    LogCapture capture;
    int32_t extra = m_Dispatch.RegisterSystem("Extra", kTransformChangeScale);
    // A refusal is reported by returning -1, so callers have to check the result before they build
    // a mask from it.
    EXPECT_EQ(extra, -1);
    EXPECT_TRUE(capture.Contains("Only up to 64 systems are supported in TransformChangeDispatch"));
    EXPECT_EQ(m_Dispatch.GetRegisteredSystems(), ~uint64_t(0));
    // The refused system must not have joined the scale mask; nobody else registered for scale, so
    // the mask stays 0.
    EXPECT_EQ(m_Dispatch.GetSystemMaskForInterests(kTransformChangeScale), 0u);
    EXPECT_EQ(m_Dispatch.GetSystemMaskForInterests(kTransformChangePosition), positionMask);

    // Drops the refusal message, so that the empty text checked below speaks for the unregister
    // call alone.
    capture.Clear();
    m_Dispatch.UnregisterSystem(extra); // -1: nothing
    EXPECT_EQ(extra, -1);
    EXPECT_EQ(m_Dispatch.GetRegisteredSystems(), ~uint64_t(0));
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(TransformChangeDispatchTest, UnregisterRenamesFreesTheBitAndLeavesSlotBits)
{
    int32_t a = m_Dispatch.RegisterSystem("A", kTransformChangePosition);
    int32_t b = m_Dispatch.RegisterSystem("gBodyChangeHandleR", kTransformChangeRotation);
    int32_t c = m_Dispatch.RegisterSystem("C", kTransformChangePosition);
    ASSERT_EQ(b, 1);

    // This hierarchy is never registered with the dispatch. Queueing and collecting work from the
    // slots' bits, while RegisterHierarchy is what copies the masks by kind.
    TestHierarchy h(TestHierarchy::Flat(2));
    h.SetInterestAll(Bit(b));
    h.MarkChanged(1, Bit(b));
    // Marking alone does not inform the dispatch. This call puts the hierarchy in the queue and
    // adds its changed systems to the pending ones, so it has to come after MarkChanged.
    m_Dispatch.QueueHierarchyIfChanged(*h);
    ASSERT_EQ(m_Dispatch.GetPendingSystems(), Bit(b));

    // UnregisterSystem takes the handle by reference and overwrites it with -1, hence the copy.
    int32_t handle = b;
    m_Dispatch.UnregisterSystem(handle);
    EXPECT_EQ(handle, -1);
    EXPECT_STREQ(m_Dispatch.GetSystemName(1).c_str(), "(old gBodyChangeHandleR)");
    EXPECT_EQ(m_Dispatch.GetRegisteredSystems(), Bit(a) | Bit(c));
    // The pending bit goes with the registration, although the hierarchy is still queued and its
    // slot still carries the change.
    EXPECT_EQ(m_Dispatch.GetPendingSystems(), 0u);
    EXPECT_EQ(m_Dispatch.GetSystemMaskForInterests(kTransformChangeRotation), 0u);
    // The hierarchy's slots keep the bit...
    EXPECT_EQ(h->interest[1], Bit(1));
    EXPECT_EQ(h->changed[1], Bit(1));

    // ...and the next registration reuses the lowest free bit and finds them.
    int32_t d = m_Dispatch.RegisterSystem("D", kTransformChangeScale);
    EXPECT_EQ(d, 1);
    EXPECT_STREQ(m_Dispatch.GetSystemName(d).c_str(), "D");
    EXPECT_TRUE(m_Dispatch.GetSystemInterested(*h, 1, d));

    // Unregistering twice renames again; a stale handle of -1 does nothing.
    m_Dispatch.UnregisterSystem(d);
    EXPECT_STREQ(m_Dispatch.GetSystemName(1).c_str(), "(old D)");
    // The first call has set d to -1, so this one has no bit to rename, and the name does not
    // become "(old (old D))".
    m_Dispatch.UnregisterSystem(d);
    EXPECT_STREQ(m_Dispatch.GetSystemName(1).c_str(), "(old D)");
}

TEST_F(TransformChangeDispatchTest, BadSystemIndicesAreRefusedWithALog)
{
    TestHierarchy h(TestHierarchy::Flat(1));
    LogCapture capture;
    // 64 is one past the last valid index. Unlike a successful call, the refused one leaves the
    // handle as it was.
    int32_t stale = 64;
    m_Dispatch.UnregisterSystem(stale);
    EXPECT_EQ(stale, 64);
    // Here -1 is logged, whereas UnregisterSystem accepts -1 in silence because it stands for a
    // handle already released.
    m_Dispatch.SetSystemInterested(*h, 0, -1, true);
    EXPECT_EQ(h->interest[0], 0u);
    // A query with a bad index answers false as well as logging, so callers get a usable value.
    EXPECT_FALSE(m_Dispatch.GetSystemInterested(*h, 0, 70));
    m_Dispatch.SetSystemInterested(*h, 5, 0, true); // slot outside the hierarchy
    dynamic_array<TransformAccess> out(kMemTempAlloc);
    EXPECT_EQ(m_Dispatch.GetChangedTransforms(-1, out), 0u);
    // One message for each refused call: the unregister with 64, the set with -1, the query with
    // 70, the slot 5 of a one-slot hierarchy, and the collection for -1.
    EXPECT_EQ(capture.Prints().size(), 5u) << capture.Text();
}

// ---- hierarchies, interests and queueing ---------------------------------------------------------

TEST_F(TransformChangeDispatchTest, RegisterHierarchyCopiesTheLocalPositionRotationAndScaleMasks)
{
    int32_t local = m_Dispatch.RegisterSystem("Local", kTransformChangeLocalOnly);
    // 7 covers position, rotation and scale without local-only, which is why this system appears
    // in three of the copies below and not in localOnlySystems.
    int32_t all = m_Dispatch.RegisterSystem("All", 7);
    int32_t rotation = m_Dispatch.RegisterSystem("Rotation", kTransformChangeRotation);
    // Registered to show that a parent interest turns up in none of the four copies. Keeping it
    // out matters because these masks are compared for equality.
    int32_t parent = m_Dispatch.RegisterSystem("Parent", kTransformChangeParent);
    TestHierarchy h(TestHierarchy::Flat(1));
    // The copies reflect the systems registered at this moment, so the registrations above have to
    // come first.
    m_Dispatch.RegisterHierarchy(*h);
    EXPECT_EQ(h->localOnlySystems, Bit(local));
    EXPECT_EQ(h->positionSystems, Bit(all));
    EXPECT_EQ(h->rotationSystems, Bit(all) | Bit(rotation));
    EXPECT_EQ(h->scaleSystems, Bit(all));
    (void)parent;
}

TEST_F(TransformChangeDispatchTest, LateSystemReachesAnExistingHierarchyThroughSetSystemInterested)
{
    TestHierarchy h(TestHierarchy::Flat(3));
    m_Dispatch.RegisterHierarchy(*h);
    // Registered after the hierarchy, so the hierarchy's copies do not know this system yet.
    const int32_t late = m_Dispatch.RegisterSystem("Late", kTransformChangePosition | kTransformChangeScale);
    EXPECT_EQ(h->positionSystems, 0u); // the copies are not refreshed by registration

    // Besides the slot's interest bit, this call brings the hierarchy's copies up to date for the
    // kinds the system registered with. Here position and scale gain the bit, while rotation stays
    // 0. Without that step a late system would have interested slots but be absent from the masks
    // by kind.
    m_Dispatch.SetSystemInterested(*h, 2, late, true);
    EXPECT_EQ(h->positionSystems, Bit(late));
    EXPECT_EQ(h->scaleSystems, Bit(late));
    EXPECT_EQ(h->rotationSystems, 0u);
    EXPECT_EQ(h->interest[2], Bit(late));
    EXPECT_EQ(h->interest[1], 0u);
    // A summary over the slots: it gains the bit as soon as one slot is interested, here slot 2
    // out of three.
    EXPECT_EQ(h->interestedSystems, Bit(late));
    EXPECT_TRUE(m_Dispatch.GetSystemInterested(*h, 2, late));
    EXPECT_FALSE(m_Dispatch.GetSystemInterested(*h, 1, late));

    // Losing interest drops an undelivered change too; interested systems only grow.
    h.MarkChanged(2, Bit(late));
    m_Dispatch.SetSystemInterested(*h, 2, late, false);
    EXPECT_EQ(h->interest[2], 0u);
    EXPECT_EQ(h->changed[2], 0u);
    // No slot is interested any more and the bit is still set. A set bit therefore means that some
    // slot may be interested, and a slot's own mask has to be asked to be certain.
    EXPECT_EQ(h->interestedSystems, Bit(late));
}

TEST_F(TransformChangeDispatchTest, InterestsByComponentTypeFollowTheGameObjectsComponents)
{
    const int32_t plain = m_Dispatch.RegisterSystem("Plain", kTransformChangePosition);
    // A type system differs from a plain one in that its bit in a slot is derived from the
    // components of the slot's game object. The dispatch keeps such bits apart in GetTypeSystems,
    // which leaves "Plain" out.
    const int32_t byComponent =
        m_Dispatch.RegisterSystemForType("ByComponent", TypeOf<TestComponent>(), kTransformChangePosition);
    const int32_t byTransform =
        m_Dispatch.RegisterSystemForType("ByTransform", TypeOf<TestTransform>(), kTransformChangeRotation);
    EXPECT_EQ(m_Dispatch.GetTypeSystems(), Bit(byComponent) | Bit(byTransform));

    GameObject& withDerived = MakeGameObject("WithDerived");
    GameObject& bare = MakeGameObject("Bare");
    Add<TestDerivedComponent>(withDerived, "derived");

    // A hierarchy separate from the ones the two game objects live in. Adding components to them
    // therefore does not touch its slots, and the test controls each update by calling the
    // dispatch itself.
    TestHierarchy h(TestHierarchy::Flat(2));
    // RecomputeInterests gets from the slot to the game object and its components through this
    // pointer.
    h->transforms[0] = withDerived.QueryTransform();
    h->transforms[1] = bare.QueryTransform();
    // A stale type bit on slot 1 and a plain bit on both.
    h->interest[0] = Bit(plain);
    h->interest[1] = Bit(plain) | Bit(byComponent);
    // Both bits are marked so that the later check can tell a dropped change for the stale type
    // system from a kept one for the plain system.
    h.MarkChanged(1, Bit(plain) | Bit(byComponent));

    // Recomputing keeps the plain bits and rebuilds the type bits. With plain = 1 and byComponent
    // = 2, slot 0 goes from 1 to 3 because its game object has a matching component, and slot 1
    // goes from 3 to 1 because its game object has none.
    m_Dispatch.RecomputeInterests(*h, 0);
    m_Dispatch.RecomputeInterests(*h, 1);
    EXPECT_EQ(h->interest[0], Bit(plain) | Bit(byComponent)); // TestDerivedComponent derives from TestComponent
    EXPECT_EQ(h->interest[1], Bit(plain));
    // Losing the interest also discards the undelivered change for it; otherwise the system would
    // still hear of a slot it no longer follows.
    EXPECT_EQ(h->changed[1], Bit(plain));
    EXPECT_EQ(h->interestedSystems, Bit(plain) | Bit(byComponent));

    // Adding a component ORs its type's mask; a type without a mask changes nothing.
    Add<TestComponent>(bare, "plain");
    // The component added above is not yet visible in the slot: this call is for a type without a
    // mask, and the dispatch has not been told about TestComponent.
    m_Dispatch.AddInterestsForType(*h, 1, TypeOf<TestMultiComponent>());
    EXPECT_EQ(h->interest[1], Bit(plain));
    m_Dispatch.AddInterestsForType(*h, 1, TypeOf<TestComponent>());
    EXPECT_EQ(h->interest[1], Bit(plain) | Bit(byComponent));

    // Recomputing for a type without a mask leaves a stale bit; for a type with one it drops it.
    h->interest[0] |= Bit(byTransform);
    m_Dispatch.RecomputeInterestsForType(*h, 0, TypeOf<TestMultiComponent>());
    EXPECT_EQ(h->interest[0], Bit(plain) | Bit(byComponent) | Bit(byTransform));
    // The type passed in decides whether anything is recomputed, not which bits are: the bit
    // dropped here belongs to TestTransform, and 7 becomes 3.
    m_Dispatch.RecomputeInterestsForType(*h, 0, TypeOf<TestComponent>());
    EXPECT_EQ(h->interest[0], Bit(plain) | Bit(byComponent));

    // Unregistering a type system removes it from the type masks.
    int32_t handle = byComponent;
    m_Dispatch.UnregisterSystem(handle);
    EXPECT_EQ(m_Dispatch.GetTypeSystems(), Bit(byTransform));
    m_Dispatch.RecomputeInterests(*h, 0);
    EXPECT_EQ(h->interest[0], Bit(plain) | Bit(byComponent)); // no longer a type system: kept as a plain bit
    // The type's mask no longer holds the system, so nothing is ORed in. The bit seen in slot 1 is
    // the one from the earlier call, which unregistering left in place.
    m_Dispatch.AddInterestsForType(*h, 1, TypeOf<TestComponent>());
    EXPECT_EQ(h->interest[1], Bit(plain) | Bit(byComponent));
}

TEST_F(TransformChangeDispatchTest, TheTransformsOwnTypeCounts)
{
    // The transform is looked at like the other components, so a system can be bound to the
    // transform type itself.
    const int32_t byTransform =
        m_Dispatch.RegisterSystemForType("ByTransform", TypeOf<Transform>(), kTransformChangePosition);
    const int32_t byTestTransform =
        m_Dispatch.RegisterSystemForType("ByTestTransform", TypeOf<TestTransform>(), kTransformChangePosition);
    GameObject& go = MakeGameObject("Plain");
    TestHierarchy h(TestHierarchy::Flat(1));
    h->transforms[0] = go.QueryTransform();
    m_Dispatch.RecomputeInterests(*h, 0);
    // The slot started with no bits, so what is here comes from the type match alone. The
    // TestTransform system stays out because the game object carries an ordinary transform.
    EXPECT_EQ(h->interest[0], Bit(byTransform));
    (void)byTestTransform;

    // A slot without a transform keeps only its plain bits.
    TestHierarchy empty(TestHierarchy::Flat(1));
    // Bit 40 belongs to no registered system and so is not a type system's bit, which makes it
    // count as plain. The type bit goes because there is no transform whose components could
    // justify it.
    empty->interest[0] = Bit(byTransform) | Bit(40);
    m_Dispatch.RecomputeInterests(*empty, 0);
    EXPECT_EQ(empty->interest[0], Bit(40));
}

TEST_F(TransformChangeDispatchTest, QueueingAndUnqueueingKeepQueueIndices)
{
    const int32_t a = m_Dispatch.RegisterSystem("A", kTransformChangePosition);
    TestHierarchy h0(TestHierarchy::Flat(1)), h1(TestHierarchy::Flat(1)), h2(TestHierarchy::Flat(1)),
        idle(TestHierarchy::Flat(1));
    // The first star in **h reaches the TestHierarchy and the second the TransformHierarchy inside
    // it. The loop order fixes the positions: h0 at 0, h1 at 1, h2 at 2.
    for (TestHierarchy* h : {&h0, &h1, &h2})
    {
        h->SetInterestAll(Bit(a));
        h->MarkChanged(0, Bit(a));
        m_Dispatch.QueueHierarchyIfChanged(**h);
    }
    m_Dispatch.QueueHierarchyIfChanged(*idle); // no changes: not queued
    m_Dispatch.QueueHierarchyIfChanged(*h1);   // already queued: stays where it is
    ASSERT_EQ(m_Dispatch.GetQueue().size(), 3u);
    EXPECT_EQ(idle->queueIndex, -1);
    EXPECT_EQ(h1->queueIndex, 1);
    EXPECT_EQ(m_Dispatch.GetPendingSystems(), Bit(a));

    // The last one moves into the gap.
    m_Dispatch.UnqueueHierarchy(*h0);
    EXPECT_EQ(h0->queueIndex, -1);
    EXPECT_EQ(h2->queueIndex, 0);
    EXPECT_EQ(h1->queueIndex, 1);
    EXPECT_EQ(m_Dispatch.GetQueue()[0], h2.get());
    ExpectQueueConsistent(m_Dispatch);
    m_Dispatch.UnqueueHierarchy(*h0); // not queued: nothing
    EXPECT_EQ(m_Dispatch.GetQueue().size(), 2u);

    // A hierarchy that claims a position in another queue is refused.
    TransformChangeDispatch other;
    LogCapture capture;
    // h1 says it is at position 1, but that refers to m_Dispatch's queue. The other dispatch has
    // to compare the entry before removing anything, and has to leave queueIndex alone, or the
    // real queue would lose track of h1.
    other.UnqueueHierarchy(*h1);
    EXPECT_TRUE(capture.Contains("is not in this queue"));
    EXPECT_EQ(h1->queueIndex, 1);
}

TEST_F(TransformChangeDispatchTest, ChangesOnlyForExcludedSystemsNeverQueue)
{
    const int32_t deprecated = m_Dispatch.RegisterSystem("gHasChangedDeprecatedSystem", 7);
    // Excluded systems keep their interest and changed bits, but their changes alone are no reason
    // to queue a hierarchy.
    m_Dispatch.SetExcludedSystems(Bit(deprecated));
    const int32_t other = m_Dispatch.RegisterSystem("Other", kTransformChangePosition);

    TestHierarchy h(TestHierarchy::Chain(3));
    h.SetInterestAll(Bit(deprecated) | Bit(other));
    h.MarkChanged(1, Bit(deprecated));
    m_Dispatch.QueueHierarchyIfChanged(*h);
    EXPECT_EQ(h->queueIndex, -1);
    EXPECT_TRUE(m_Dispatch.GetQueue().empty());
    // The change does count as pending. A pending system therefore does not imply that a queued
    // hierarchy exists, and a pass has to cope with that.
    EXPECT_EQ(m_Dispatch.GetPendingSystems(), Bit(deprecated));
    EXPECT_EQ(h->changed[1], Bit(deprecated));

    // Nothing to collect for it either: the queue is empty.
    Deliveries deliveries;
    // Asking for the excluded system explicitly makes no difference: a pass visits queued
    // hierarchies, and this one is not among them. The bit stays in the slot.
    m_Dispatch.GetAndClearChangedAsBatchedJobs(Bit(deprecated), &Deliveries::Callback, &deliveries);
    EXPECT_TRUE(deliveries.items.empty());
    EXPECT_EQ(h->changed[1], Bit(deprecated));

    // A change for another system queues it; a pass for that system leaves the excluded bit in
    // the slot and lets the hierarchy go.
    h.MarkChanged(2, Bit(other));
    m_Dispatch.QueueHierarchyIfChanged(*h);
    EXPECT_EQ(h->queueIndex, 0);
    dynamic_array<TransformAccess> out(kMemTempAlloc);
    // Before the pass slot 1 holds bit 0 and slot 2 holds bit 1. Slot 2 is delivered and cleared.
    // What remains in the hierarchy is for the excluded system alone, so the hierarchy does not
    // stay queued as it would for an ordinary system.
    ASSERT_EQ(m_Dispatch.GetChangedTransforms(other, out), 1u);
    EXPECT_EQ(out[0], (TransformAccess{h.get(), 2}));
    EXPECT_EQ(h->queueIndex, -1);
    EXPECT_EQ(h->changed[1], Bit(deprecated));
    EXPECT_EQ(h->changed[2], 0u);
}

// ---- collecting ----------------------------------------------------------------------------------

TEST_F(TransformChangeDispatchTest, TwoSystemsEachCollectTheirOwnChanges)
{
    const int32_t a = m_Dispatch.RegisterSystem("A", kTransformChangePosition);
    const int32_t b = m_Dispatch.RegisterSystem("B", kTransformChangeRotation);
    TestHierarchy h({-1, 0, 1, 0});
    // Interest is given before the marks, so the changes below are ones the two systems have asked
    // for.
    h.SetInterestAll(Bit(a) | Bit(b));
    h.MarkChanged(0, Bit(a));
    h.MarkChanged(1, Bit(a) | Bit(b));
    h.MarkChanged(3, Bit(b));
    m_Dispatch.QueueHierarchyIfChanged(*h);
    ASSERT_EQ(m_Dispatch.GetPendingSystems(), Bit(a) | Bit(b));
    // Two slots changed for A, yet the bound is 4: a hierarchy with a change for the system counts
    // with all its slots. It can be used to size output without walking the slots.
    EXPECT_EQ(m_Dispatch.CountChangedUpperBound(Bit(a)), 4u);

    dynamic_array<TransformAccess> out(kMemTempAlloc);
    // The pass delivers slots 0 and 1 and clears only A's bit in them. Slot 1 keeps B's bit, so
    // two systems can collect the same change at different times.
    ASSERT_EQ(m_Dispatch.GetChangedTransforms(a, out), 2u);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], (TransformAccess{h.get(), 0}));
    EXPECT_EQ(out[1], (TransformAccess{h.get(), 1}));
    EXPECT_EQ(h->changed[0], 0u);
    EXPECT_EQ(h->changed[1], Bit(b));
    EXPECT_EQ(h->changed[3], Bit(b));
    // The hierarchy's summary is brought into line with what its slots still hold. As B is left,
    // the hierarchy stays queued and B's later pass can find it.
    EXPECT_EQ(h->changedSystems, Bit(b));
    EXPECT_EQ(m_Dispatch.GetPendingSystems(), Bit(b));
    EXPECT_EQ(h->queueIndex, 0);

    // A's bits are gone: a second pass finds nothing.
    EXPECT_EQ(m_Dispatch.GetChangedTransforms(a, out), 0u);
    EXPECT_TRUE(out.empty());

    dynamic_array<uint64_t> masks(kMemTempAlloc);
    ASSERT_EQ(m_Dispatch.GetChangedTransformsAndMasks(Bit(b), out, masks), 2u);
    EXPECT_EQ(out[0], (TransformAccess{h.get(), 1}));
    EXPECT_EQ(out[1], (TransformAccess{h.get(), 3}));
    EXPECT_EQ(masks[0], Bit(b));
    EXPECT_EQ(masks[1], Bit(b));
    // B's pass removed the last change, so the hierarchy leaves the queue and no system is
    // pending.
    EXPECT_EQ(h->queueIndex, -1);
    EXPECT_TRUE(m_Dispatch.GetQueue().empty());
    EXPECT_EQ(m_Dispatch.GetPendingSystems(), 0u);
}

TEST_F(TransformChangeDispatchTest, MasksHoldTheRequestedSystemsEachSlotHad)
{
    const int32_t a = m_Dispatch.RegisterSystem("A", kTransformChangePosition);
    const int32_t b = m_Dispatch.RegisterSystem("B", kTransformChangeRotation);
    const int32_t c = m_Dispatch.RegisterSystem("C", kTransformChangeScale);
    TestHierarchy h(TestHierarchy::Flat(3));
    h.SetInterestAll(Bit(a) | Bit(b) | Bit(c));
    h.MarkChanged(0, Bit(a) | Bit(c));
    h.MarkChanged(1, Bit(b) | Bit(c));
    h.MarkChanged(2, Bit(c));
    m_Dispatch.QueueHierarchyIfChanged(*h);

    dynamic_array<TransformAccess> out(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    // The slots hold a | c = 5, b | c = 6 and c = 4, and the request is a | b = 3. Each mask is
    // the slot's bits ANDed with the request: 1 and 2. Slot 2 gives 0 and is not delivered.
    ASSERT_EQ(m_Dispatch.GetChangedTransformsAndMasks(Bit(a) | Bit(b), out, masks), 2u);
    EXPECT_EQ(out.size(), 2u);
    // out is cut to the number found, but masks is not, so a caller has to loop up to the returned
    // count or out.size() and not up to masks.size().
    EXPECT_EQ(masks.size(), 3u); // sized by the bound; the first two are valid
    EXPECT_EQ(masks[0], Bit(a));
    EXPECT_EQ(masks[1], Bit(b));
    EXPECT_EQ(h->changed[0], Bit(c));
    EXPECT_EQ(h->changed[1], Bit(c));
    // C was not requested, so its bits survive in the slots as well as in the summary and keep the
    // hierarchy queued.
    EXPECT_EQ(h->changedSystems, Bit(c));
    EXPECT_EQ(h->queueIndex, 0);
}

TEST_F(TransformChangeDispatchTest, HasAnyChangedConsumesTheChanges)
{
    const int32_t a = m_Dispatch.RegisterSystem("A", kTransformChangePosition);
    const int32_t b = m_Dispatch.RegisterSystem("B", kTransformChangePosition);
    EXPECT_FALSE(m_Dispatch.HasAnyChanged(Bit(a)));
    TestHierarchy h(TestHierarchy::Flat(2));
    h.SetInterestAll(Bit(a));
    h.MarkChanged(1, Bit(a));
    m_Dispatch.QueueHierarchyIfChanged(*h);
    // Asking about B must not use up the change held for A, which the next call still finds.
    EXPECT_FALSE(m_Dispatch.HasAnyChanged(Bit(b)));
    // This is a collecting pass that reports just whether it found something. Calling it before
    // GetChangedTransforms for the same system would lose the list of transforms, as the second
    // call shows.
    EXPECT_TRUE(m_Dispatch.HasAnyChanged(Bit(a)));
    EXPECT_FALSE(m_Dispatch.HasAnyChanged(Bit(a)));
    EXPECT_EQ(h->changed[1], 0u);
}

TEST_F(TransformChangeDispatchTest, UpperBoundCountsWholeHierarchiesWithChangesForTheSystems)
{
    const int32_t a = m_Dispatch.RegisterSystem("A", kTransformChangePosition);
    const int32_t b = m_Dispatch.RegisterSystem("B", kTransformChangePosition);
    TestHierarchy big(TestHierarchy::Chain(40)), small(TestHierarchy::Flat(3)), other(TestHierarchy::Flat(7));
    big.SetInterestAll(Bit(a));
    // One changed slot out of 40 is enough to make the whole hierarchy count.
    big.MarkChanged(39, Bit(a));
    small.SetInterestAll(Bit(a) | Bit(b));
    small.MarkChanged(0, Bit(a));
    other.SetInterestAll(Bit(b));
    other.MarkChanged(2, Bit(b));
    for (TestHierarchy* h : {&big, &small, &other})
        m_Dispatch.QueueHierarchyIfChanged(**h);
    // 40 slots of big and 3 of small. small is interested in B too but has no change for it, so it
    // is missing from B's bound of 7; both systems together give 40 + 3 + 7 = 50.
    EXPECT_EQ(m_Dispatch.CountChangedUpperBound(Bit(a)), 43u);
    EXPECT_EQ(m_Dispatch.CountChangedUpperBound(Bit(b)), 7u);
    EXPECT_EQ(m_Dispatch.CountChangedUpperBound(Bit(a) | Bit(b)), 50u);
    // No system has bit 5, and no slot changed for it.
    EXPECT_EQ(m_Dispatch.CountChangedUpperBound(Bit(5)), 0u);
}

TEST_F(TransformChangeDispatchTest, PassOverAnEmptyQueueCallsNothing)
{
    const int32_t a = m_Dispatch.RegisterSystem("A", kTransformChangePosition);
    Deliveries deliveries;
    m_Dispatch.GetAndClearChangedAsBatchedJobs(Bit(a), &Deliveries::Callback, &deliveries);
    EXPECT_TRUE(deliveries.counts.empty());

    // Pending but not queued (the hierarchy left the queue on destruction).
    TestHierarchy h(TestHierarchy::Flat(1));
    h.SetInterestAll(Bit(a));
    h.MarkChanged(0, Bit(a));
    m_Dispatch.QueueHierarchyIfChanged(*h);
    m_Dispatch.UnqueueHierarchy(*h);
    // Unqueueing does not take back the pending bit, since the dispatch does not look for other
    // hierarchies with changes for the system.
    EXPECT_EQ(m_Dispatch.GetPendingSystems(), Bit(a));
    m_Dispatch.GetAndClearChangedAsBatchedJobs(Bit(a), &Deliveries::Callback, &deliveries);
    EXPECT_TRUE(deliveries.counts.empty());
    EXPECT_EQ(h->changed[0], Bit(a));
    dynamic_array<TransformAccess> out(kMemTempAlloc);
    // Three leftover entries show that the output is emptied even when the queue offers nothing to
    // visit; a caller reusing an array must not see old transforms.
    out.resize_initialized(3);
    EXPECT_EQ(m_Dispatch.GetChangedTransforms(a, out), 0u);
    EXPECT_TRUE(out.empty());
}

TEST_F(TransformChangeDispatchTest, PairsGoToTheCallbackInGroupsOfUpToThirtyTwo)
{
    const int32_t a = m_Dispatch.RegisterSystem("A", kTransformChangePosition);
    TestHierarchy h(TestHierarchy::Flat(70));
    h.SetInterestAll(Bit(a));
    // 70 changed slots are more than two full groups of 32, so full groups and a partly filled
    // last one both occur.
    for (int32_t slot = 0; slot < 70; ++slot)
        h.MarkChanged(slot, Bit(a));
    m_Dispatch.QueueHierarchyIfChanged(*h);
    Deliveries deliveries;
    m_Dispatch.GetAndClearChangedAsBatchedJobs(Bit(a), &Deliveries::Callback, &deliveries);
    // 32 + 32 + 6 = 70. The rest is flushed at the end of the batch, and since a single hierarchy
    // makes a single batch, the three calls share batch index 0 and come in order.
    EXPECT_EQ(deliveries.counts, (std::vector<uint32_t>{32, 32, 6}));
    EXPECT_EQ(deliveries.batchIndices, (std::vector<int>{0, 0, 0}));
    ASSERT_EQ(deliveries.items.size(), 70u);
    for (uint32_t i = 0; i < 70; ++i)
        EXPECT_EQ(std::get<1>(deliveries.items[i]), i); // chain order
}

TEST_F(TransformChangeDispatchTest, OnlyTheChainOfUsedSlotsIsWalked)
{
    const int32_t a = m_Dispatch.RegisterSystem("A", kTransformChangePosition);
    // Slots 0, 2, 1 in chain order; slot 3 is free and carries a stray bit.
    TestHierarchy h({-1, 0, 0, 0});
    // Rewires the chain to 0, 2, 1, so that chain order differs from index order and the test can
    // tell which one the pass follows.
    h->nextIndices[0] = 2;
    h->nextIndices[2] = 1;
    h->nextIndices[1] = -1;
    // Slot 0's subtree now counts three slots, in agreement with the three links of the chain;
    // slot 3 becomes the head of the free list.
    h->deepCount[0] = 3;
    h->firstFree = 3;
    h->nextIndices[3] = -1;
    h.SetInterestAll(Bit(a));
    // Marks the free slot as well. Its bit must be neither delivered nor cleared, because the pass
    // follows the links from the root and never gets there.
    for (int32_t slot = 0; slot < 4; ++slot)
        h.MarkChanged(slot, Bit(a));
    m_Dispatch.QueueHierarchyIfChanged(*h);
    Deliveries deliveries;
    m_Dispatch.GetAndClearChangedAsBatchedJobs(Bit(a), &Deliveries::Callback, &deliveries);
    ASSERT_EQ(deliveries.items.size(), 3u);
    EXPECT_EQ(std::get<1>(deliveries.items[0]), 0u);
    EXPECT_EQ(std::get<1>(deliveries.items[1]), 2u);
    EXPECT_EQ(std::get<1>(deliveries.items[2]), 1u);
    EXPECT_EQ(h->changed[3], Bit(a));
}

// Without workers the pass is one batch run on this thread, so the order is known.
TEST_F(TransformChangeDispatchTest, SurvivorIsMarkedDuringThePassAndQueuedForTheOtherSystemAfter)
{
    // Remembered so that the job system is created again at the end only if it was there before.
    const bool hadJobSystem = IsJobSystemCreated();
    if (hadJobSystem)
        DestroyJobSystem();

    const int32_t a = m_Dispatch.RegisterSystem("A", kTransformChangePosition);
    const int32_t b = m_Dispatch.RegisterSystem("B", kTransformChangePosition);
    TestHierarchy gone(TestHierarchy::Flat(2)), stays(TestHierarchy::Flat(2)), last(TestHierarchy::Flat(1));
    // All three are interested in both systems, so it is the marks and not the interests that
    // decide which of them stay queued.
    for (TestHierarchy* h : {&gone, &stays, &last})
        h->SetInterestAll(Bit(a) | Bit(b));
    gone.MarkChanged(0, Bit(a));
    stays.MarkChanged(0, Bit(a));
    // The one change for B. It makes stays the survivor of A's pass, between two hierarchies that
    // have to leave the queue.
    stays.MarkChanged(1, Bit(b));
    last.MarkChanged(0, Bit(a));
    for (TestHierarchy* h : {&gone, &stays, &last})
        m_Dispatch.QueueHierarchyIfChanged(**h);

    Deliveries deliveries;
    deliveries.watched[0] = gone.get();
    deliveries.watched[1] = stays.get();
    m_Dispatch.GetAndClearChangedAsBatchedJobs(Bit(a), &Deliveries::Callback, &deliveries);
    // Three pairs fit in one group of up to 32, so there is one callback, and it comes after all
    // three hierarchies have been visited.
    ASSERT_EQ(deliveries.queueIndicesSeen.size(), 1u);
    // During the pass a finished hierarchy already has queueIndex -1, while one that keeps changes
    // for other systems has -2. That mark is no queue position; the real one is written after the
    // batches, so code called from a pass must not index the queue with it.
    EXPECT_EQ(deliveries.queueIndicesSeen[0], std::make_pair(-1, -2));
    EXPECT_EQ(deliveries.items.size(), 3u);

    EXPECT_EQ(gone->queueIndex, -1);
    EXPECT_EQ(last->queueIndex, -1);
    // stays was at position 1 before the pass and is packed down to 0.
    EXPECT_EQ(stays->queueIndex, 0);
    ASSERT_EQ(m_Dispatch.GetQueue().size(), 1u);
    EXPECT_EQ(m_Dispatch.GetQueue()[0], stays.get());
    EXPECT_EQ(m_Dispatch.GetPendingSystems(), Bit(b));

    // B still finds its change.
    dynamic_array<TransformAccess> out(kMemTempAlloc);
    ASSERT_EQ(m_Dispatch.GetChangedTransforms(b, out), 1u);
    EXPECT_EQ(out[0], (TransformAccess{stays.get(), 1}));

    if (hadJobSystem)
        CreateJobSystem();
}

// ---- the batched pass on the job system ---------------------------------------------------------

namespace
{
// Parameterized by the worker count, so the tests below run with the job system in place and
// batches can run at the same time.
class TransformChangeDispatchJobsTest : public JobSystemTest
{
protected:
    void TearDown() override
    {
        while (!m_Dispatch.GetQueue().empty())
            m_Dispatch.UnqueueHierarchy(*m_Dispatch.GetQueue()[0]);
        JobSystemTest::TearDown();
    }

    TransformChangeDispatch m_Dispatch;
};

// A job that marks slots changed in a run of hierarchies, standing in for a job that writes
// transforms while the pass is about to read them.
struct MarkingJob
{
    // Not owned. The job is scheduled by address, so the MarkingJob and these hierarchies have to
    // live until its fence has been completed.
    std::vector<TransformHierarchy*> hierarchies;
    uint64_t system;

    static void Run(void* userData)
    {
        MarkingJob& job = *static_cast<MarkingJob*>(userData);
        for (TransformHierarchy* h : job.hierarchies)
        {
            const int32_t lastSlot = static_cast<int32_t>(h->capacity) - 1;
            // A plain, unsynchronized write to a slot, kept apart from the pass by the hierarchy's
            // fence. The hierarchy's changedSystems is not touched, so whoever schedules the job
            // has to make sure the bit is set there.
            h->changed[lastSlot] |= job.system;
        }
    }
};
} // namespace

TEST_P(TransformChangeDispatchJobsTest, ManyHierarchiesAreCollectedExactlyOnceAcrossBatches)
{
    const int32_t a = m_Dispatch.RegisterSystem("A", kTransformChangePosition);
    const int32_t b = m_Dispatch.RegisterSystem("B", kTransformChangeRotation);
    const int32_t c = m_Dispatch.RegisterSystem("C", kTransformChangeScale);
    const uint64_t requested = Bit(a) | Bit(b);

    // The fixed seed gives the same marks on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    const int kHierarchies = 400;
    std::vector<std::unique_ptr<TestHierarchy>> hierarchies;
    std::set<Delivery> expected;
    std::set<const TransformHierarchy*> expectSurvivors;
    for (int i = 0; i < kHierarchies; ++i)
    {
        // Sizes from 1 to 70 slots: some hierarchies fit in one delivery group, others overflow
        // the limit of 32 pairs.
        const int32_t size = 1 + static_cast<int32_t>(random() % 70);
        hierarchies.push_back(
            std::make_unique<TestHierarchy>(i % 2 ? TestHierarchy::Chain(size) : TestHierarchy::Flat(size)));
        TestHierarchy& h = *hierarchies.back();
        h.SetInterestAll(Bit(a) | Bit(b) | Bit(c));
        for (int32_t slot = 0; slot < size; ++slot)
        {
            // Roughly a third of the slots change for A, a quarter for B and a fifth for C,
            // independently, so all combinations turn up.
            const uint64_t bits =
                (random() % 3 == 0 ? Bit(a) : 0) | (random() % 4 == 0 ? Bit(b) : 0) | (random() % 5 == 0 ? Bit(c) : 0);
            if (bits == 0)
                continue;
            h.MarkChanged(slot, bits);
            // Only the requested part of the bits is expected. A slot marked a | c = 5 is expected
            // with mask 1, and its hierarchy is also expected to stay queued for C.
            if (bits & requested)
                expected.emplace(h.get(), slot, bits & requested);
            if (bits & Bit(c))
                expectSurvivors.insert(h.get());
        }
        // Gives some unmarked hierarchies a change for C alone. They are queued but have nothing
        // for the request, and must stay queued without being delivered.
        if (i % 7 == 0 && h->changedSystems == 0)
        {
            h.MarkChanged(0, Bit(c));
            expectSurvivors.insert(h.get());
        }
        m_Dispatch.QueueHierarchyIfChanged(*h);
    }
    const size_t queued = m_Dispatch.GetQueue().size();
    ASSERT_GT(queued, 16u * 8u);

    // Jobs writing some hierarchies run before the batches that read them: each job marks the
    // last slot of a run of hierarchies that share its fence.
    std::vector<std::unique_ptr<MarkingJob>> jobs;
    // Runs of five start at 0, 37, 74 and so on. They do not overlap, so no hierarchy is written
    // by two jobs or has its fence overwritten by a second one.
    for (size_t first = 0; first + 5 <= queued; first += 37)
    {
        jobs.push_back(std::make_unique<MarkingJob>());
        MarkingJob& job = *jobs.back();
        job.system = Bit(a);
        for (size_t i = first; i < first + 5; ++i)
        {
            TransformHierarchy* h = m_Dispatch.GetQueue()[i];
            job.hierarchies.push_back(h);
            // The job sets the slot's bit and not this summary, so it is set here, before the
            // pass, to announce the change that the job will have made.
            h->changedSystems |= Bit(a);
            const uint32_t lastSlot = h->capacity - 1;
            // Has to be read before the job is scheduled, since from then on a worker may be
            // writing the same slot.
            const uint64_t before = h->changed[lastSlot];
            // Replaces what was expected of this slot. If it held b | c = 6, the delivery with
            // mask 2 is taken out and one with mask 3 goes in. If no requested bit was set, the
            // erase finds nothing.
            expected.erase(Delivery(h, lastSlot, before & requested));
            expected.emplace(h, lastSlot, (before & requested) | Bit(a));
        }
        JobFence fence;
        ScheduleJob(fence, &MarkingJob::Run, &job);
        // Every hierarchy of the run carries a copy of the same fence, so whichever batch comes to
        // one of them first has to wait for the job.
        for (TransformHierarchy* h : job.hierarchies)
            h->fence = fence;
    }

    Deliveries deliveries;
    m_Dispatch.GetAndClearChangedAsBatchedJobs(requested, &Deliveries::Callback, &deliveries);
    // The pass leaves no hierarchy with an open fence, whether or not a job had written it.
    for (const std::unique_ptr<TestHierarchy>& h : hierarchies)
        EXPECT_FALSE((*h)->fence.HasGroup());

    std::vector<Delivery> sorted = deliveries.Sorted();
    // Sorting puts equal deliveries next to each other. This check is needed beside the next one,
    // because building a set would silently merge duplicates.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a pair was delivered twice";
    EXPECT_EQ(std::set<Delivery>(sorted.begin(), sorted.end()), expected);
    // The number of batches bounds the batch indices, so that a callback may use the index to pick
    // per-batch storage.
    const int batches = CalculateJobCount(queued, 1);
    for (size_t i = 0; i < deliveries.counts.size(); ++i)
    {
        // An empty group is never delivered, even when a batch finds no change.
        EXPECT_GE(deliveries.counts[i], 1u);
        EXPECT_LE(deliveries.counts[i], 32u);
        EXPECT_GE(deliveries.batchIndices[i], 0);
        EXPECT_LT(deliveries.batchIndices[i], batches);
    }

    // The survivors are exactly the hierarchies with C changes, packed from position 0.
    const dynamic_array<TransformHierarchy*>& queue = m_Dispatch.GetQueue();
    EXPECT_EQ(std::set<const TransformHierarchy*>(queue.begin(), queue.end()), expectSurvivors);
    // Equal sizes rule out a hierarchy queued twice, which the comparison of sets above would not
    // notice.
    EXPECT_EQ(queue.size(), expectSurvivors.size());
    ExpectQueueConsistent(m_Dispatch);
    for (const std::unique_ptr<TestHierarchy>& h : hierarchies)
    {
        const TransformHierarchy& hierarchy = **h;
        EXPECT_EQ(hierarchy.changedSystems & requested, 0u);
        if (!expectSurvivors.count(&hierarchy))
        {
            EXPECT_EQ(hierarchy.queueIndex, -1);
        }
        // Checks all slots, delivered or not: no requested bit may be left behind anywhere.
        for (uint32_t slot = 0; slot < hierarchy.capacity; ++slot)
            EXPECT_EQ(hierarchy.changed[slot] & requested, 0u);
    }
    EXPECT_EQ(m_Dispatch.GetPendingSystems(), Bit(c));

    // C collects the rest through the public form and empties the queue.
    size_t expectedC = 0;
    // Counted from the slots before C collects, because the collection clears the bits being
    // counted.
    for (const std::unique_ptr<TestHierarchy>& h : hierarchies)
        for (uint32_t slot = 0; slot < (*h)->capacity; ++slot)
            expectedC += ((*h)->changed[slot] & Bit(c)) != 0;
    dynamic_array<TransformAccess> out(kMemTempAlloc);
    EXPECT_EQ(m_Dispatch.GetChangedTransforms(c, out), expectedC);
    std::set<std::pair<const TransformHierarchy*, uint32_t>> unique;
    for (const TransformAccess& access : out)
        unique.emplace(access.hierarchy, access.index);
    EXPECT_EQ(unique.size(), expectedC);
    EXPECT_TRUE(m_Dispatch.GetQueue().empty());
    EXPECT_EQ(m_Dispatch.GetPendingSystems(), 0u);
}

TEST_P(TransformChangeDispatchJobsTest, RepeatedFramesOfMarkingAndCollecting)
{
    const int32_t a = m_Dispatch.RegisterSystem("A", kTransformChangePosition);
    const int32_t b = m_Dispatch.RegisterSystem("B", kTransformChangePosition);
    std::vector<std::unique_ptr<TestHierarchy>> hierarchies;
    for (int i = 0; i < 100; ++i)
    {
        hierarchies.push_back(std::make_unique<TestHierarchy>(TestHierarchy::Chain(1 + i % 9)));
        hierarchies.back()->SetInterestAll(Bit(a) | Bit(b));
    }
    for (int frame = 0; frame < 20; ++frame)
    {
        size_t marked = 0;
        for (size_t i = 0; i < hierarchies.size(); ++i)
        {
            // Leaves out a different third in each frame, so hierarchies rest and come back into
            // the queue. Of 100 hierarchies, frame 0 marks 66 and frame 1 marks 67.
            if ((i + frame) % 3 == 0)
                continue;
            TestHierarchy& h = *hierarchies[i];
            // One slot per hierarchy, so the number of transforms collected equals the number of
            // hierarchies marked.
            h.MarkChanged(static_cast<int32_t>(h->capacity - 1), Bit(a) | Bit(b));
            m_Dispatch.QueueHierarchyIfChanged(*h);
            ++marked;
        }
        dynamic_array<TransformAccess> outA(kMemTempAlloc);
        dynamic_array<TransformAccess> outB(kMemTempAlloc);
        ASSERT_EQ(m_Dispatch.GetChangedTransforms(a, outA), marked) << "frame " << frame;
        ExpectQueueConsistent(m_Dispatch);
        // B has not collected yet, so A's pass must leave every marked hierarchy queued.
        ASSERT_EQ(m_Dispatch.GetQueue().size(), marked);
        ASSERT_EQ(m_Dispatch.GetChangedTransforms(b, outB), marked) << "frame " << frame;
        // The next frame has to start from an empty queue, or its counts would include leftovers
        // of this one.
        ASSERT_TRUE(m_Dispatch.GetQueue().empty());
    }
}

namespace
{
std::vector<TransformAccess> AccessList(const dynamic_array<TransformAccess>& accesses)
{
    // A copy in a standard vector, which can be compared with the expected list in one step.
    return std::vector<TransformAccess>(accesses.begin(), accesses.end());
}

// Queues 60 hierarchies of 1 to 5 slots, all interested in both systems; every slot changed for
// first, and in every third hierarchy each slot also changed for second.
std::vector<std::unique_ptr<TestHierarchy>> QueueChangedHierarchies(TransformChangeDispatch& dispatch, uint64_t first,
                                                                    uint64_t second)
{
    // The queue holds plain pointers to these hierarchies, so the caller has to keep the returned
    // vector for as long as they are queued.
    std::vector<std::unique_ptr<TestHierarchy>> hierarchies;
    for (int i = 0; i < 60; ++i)
    {
        // Odd i gives chains of 2 or 4 slots, even i flat hierarchies of 1 to 5. For example, i =
        // 3 is a chain of 4 changed for both systems, and i = 4 is a flat one of 5 changed for the
        // first alone.
        hierarchies.push_back(
            std::make_unique<TestHierarchy>(i % 2 ? TestHierarchy::Chain(1 + i % 4) : TestHierarchy::Flat(1 + i % 5)));
        TestHierarchy& h = *hierarchies.back();
        h.SetInterestAll(first | second);
        for (int32_t slot = 0; slot < static_cast<int32_t>(h->capacity); ++slot)
            h.MarkChanged(slot, i % 3 == 0 ? first | second : first);
        dispatch.QueueHierarchyIfChanged(*h);
    }
    return hierarchies;
}

// Every slot of the queued hierarchies with a change for the system, in queue order, each
// hierarchy's slots in chain order (all test hierarchies chain their slots 0, 1, ...).
std::vector<TransformAccess> ChangedInQueueOrder(const TransformChangeDispatch& dispatch, uint64_t system)
{
    // Reads the live bits and the live queue, so it has to run before the pass whose result it
    // predicts.
    std::vector<TransformAccess> changed;
    for (TransformHierarchy* h : dispatch.GetQueue())
        for (uint32_t slot = 0; slot < h->capacity; ++slot)
            if ((h->changed[slot] & system) != 0)
                changed.push_back({h, slot});
    return changed;
}
} // namespace

// The batches of a pass finish in whatever order the threads get to them; the changed transforms
// still come out in queue order. The first batch is held back behind a job writing its first
// hierarchy (one only another system watches, so the collection does not wait for that job
// before the pass), which lets the workers finish later batches first.
TEST_P(TransformChangeDispatchJobsTest, ChangedTransformsFollowTheQueueWhicheverBatchFinishesFirst)
{
    const int32_t a = m_Dispatch.RegisterSystem("A", kTransformChangePosition);
    const int32_t b = m_Dispatch.RegisterSystem("B", kTransformChangeRotation);
    const int32_t c = m_Dispatch.RegisterSystem("C", kTransformChangeScale);
    TestHierarchy written(TestHierarchy::Flat(2));
    written.SetInterestAll(Bit(c));
    // Which batch finishes first depends on thread timing, so the round is repeated to meet
    // different orders.
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        // Marked and queued before the others, which puts it at position 0 and therefore in the
        // first batch.
        written.MarkChanged(1, Bit(c));
        m_Dispatch.QueueHierarchyIfChanged(*written);
        const auto hierarchies = QueueChangedHierarchies(m_Dispatch, Bit(a), Bit(b));
        ASSERT_GT(CalculateJobCount(m_Dispatch.GetQueue().size(), 1), 1) << "the pass needs several batches";
        const std::vector<TransformAccess> expected = ChangedInQueueOrder(m_Dispatch, Bit(a));
        std::vector<uint64_t> expectedMasks;
        // The whole mask can be taken without ANDing it with the request, because these
        // hierarchies are never marked for C. Listing A's changes is enough for both systems, as
        // every slot marked for B is marked for A too.
        for (const TransformAccess& access : expected)
            expectedMasks.push_back(access.hierarchy->changed[access.index]);

        // Sets a bit that is already set, so the job affects the timing of the pass and not the
        // expected result.
        MarkingJob writer{{written.get()}, Bit(c)};
        JobFence fence;
        ScheduleJob(fence, &MarkingJob::Run, &writer);
        written->fence = fence;
        dynamic_array<TransformAccess> out(kMemTempAlloc);
        dynamic_array<uint64_t> masks(kMemTempAlloc);
        m_Dispatch.GetChangedTransformsAndMasks(Bit(a) | Bit(b), out, masks);
        EXPECT_FALSE(written->fence.HasGroup()) << "the writing job ran before the pass read its hierarchy";
        ASSERT_EQ(AccessList(out), expected);
        // The full arrays can be compared here, although masks is sized by the upper bound: every
        // slot of the hierarchies concerned has changed, so bound and count are equal.
        ASSERT_EQ(std::vector<uint64_t>(masks.begin(), masks.end()), expectedMasks);

        // Empty the queue for the next round.
        m_Dispatch.GetChangedTransforms(b, out);
        m_Dispatch.GetChangedTransforms(c, out);
        ASSERT_TRUE(m_Dispatch.GetQueue().empty());
    }
}

// A pass for one system leaves the hierarchies with changes for others queued in the order they
// had, however many batches the pass was cut into: the next system hears of them in that order.
TEST_P(TransformChangeDispatchJobsTest, HierarchiesLeftQueuedKeepTheirOrderHoweverThePassWasSplit)
{
    const int32_t a = m_Dispatch.RegisterSystem("A", kTransformChangePosition);
    const int32_t b = m_Dispatch.RegisterSystem("B", kTransformChangeRotation);
    const auto hierarchies = QueueChangedHierarchies(m_Dispatch, Bit(a), Bit(b));
    ASSERT_GT(CalculateJobCount(m_Dispatch.GetQueue().size(), 1), 1) << "the pass needs several batches";
    // Taken from the queue before the pass: every third hierarchy, 20 of the 60, has changes for
    // B.
    std::vector<TransformHierarchy*> survivors;
    for (TransformHierarchy* h : m_Dispatch.GetQueue())
        if ((h->changedSystems & Bit(b)) != 0)
            survivors.push_back(h);
    const std::vector<TransformAccess> expected = ChangedInQueueOrder(m_Dispatch, Bit(b));

    dynamic_array<TransformAccess> out(kMemTempAlloc);
    m_Dispatch.GetChangedTransforms(a, out);
    const dynamic_array<TransformHierarchy*>& queue = m_Dispatch.GetQueue();
    // Comparing as vectors checks the order as well as the content. A pass closes the gaps without
    // reordering, unlike UnqueueHierarchy, which moves the last entry into the gap.
    EXPECT_EQ(std::vector<TransformHierarchy*>(queue.begin(), queue.end()), survivors);
    ExpectQueueConsistent(m_Dispatch);
    m_Dispatch.GetChangedTransforms(b, out);
    EXPECT_EQ(AccessList(out), expected);
}

// Runs each test of the fixture twice, with one worker and with seven.
INSTANTIATE_TEST_SUITE_P(Workers, TransformChangeDispatchJobsTest, ::testing::Values(1, 7));

// ---- the global instance -----------------------------------------------------------------------

TEST(TransformChangeDispatchGlobal, ExistsAfterStartUp)
{
    EXPECT_TRUE(HasTransformChangeDispatch());
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    // Repeated calls have to return the same object, since system indices are meaningful only
    // within one dispatch.
    EXPECT_EQ(&dispatch, &GetTransformChangeDispatch());
    int32_t system = dispatch.RegisterSystem("GlobalTest", kTransformChangePosition);
    // The engine's own systems may hold the low bits, so no particular index can be expected.
    ASSERT_GE(system, 0);
    EXPECT_STREQ(dispatch.GetSystemName(system).c_str(), "GlobalTest");
    // The global dispatch outlives the test and has just 64 bits, so the bit is given back.
    dispatch.UnregisterSystem(system);
}

// ---- real transforms -----------------------------------------------------------------------------

namespace
{
// Systems on the engine's dispatch, released after the test.
class TransformChangeDispatchOnTreesTest : public GameObjectTestBase
{
protected:
    void TearDown() override
    {
        // Iterates by reference because UnregisterSystem writes -1 into the handle. An entry that
        // is -1 from a refused registration is passed over in silence.
        for (int32_t& system : m_Systems)
            GetTransformChangeDispatch().UnregisterSystem(system);
        GameObjectTestBase::TearDown();
    }

    // With a type it registers a type system, without one a plain system. The result is recorded
    // even when it is -1, so callers check the returned index.
    int32_t Register(const char* name, uint32_t interests, const TypeRecord* type = nullptr)
    {
        TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
        m_Systems.push_back(type != nullptr ? dispatch.RegisterSystemForType(name, type, interests)
                                            : dispatch.RegisterSystem(name, interests));
        return m_Systems.back();
    }

    // Sets interest in the one slot of this transform; children have to be added separately.
    static void Interested(Transform& transform, int32_t system)
    {
        const TransformAccess access = transform.GetTransformAccess();
        GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, system, true);
    }

    // The game-object names of the transforms the system collects now, sorted.
    static std::vector<std::string> Collect(int32_t system)
    {
        // Collecting consumes the changes, so a second call without a change in between returns an
        // empty list.
        dynamic_array<TransformAccess> out(kMemTempAlloc);
        GetTransformChangeDispatch().GetChangedTransforms(system, out);
        std::vector<std::string> names;
        for (const TransformAccess& access : out)
            names.push_back(access.hierarchy->transforms[access.index]->GetGameObject().GetName());
        // The order of collection depends on the queue and the slot chain; sorting makes the
        // comparison with literal lists independent of both.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<int32_t> m_Systems;
};

typedef std::vector<std::string> Names;
} // namespace

TEST_F(TransformChangeDispatchOnTreesTest, TwoSystemsEachCollectTheirOwnChangesOfRealTransforms)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    Parent(child, root);
    const int32_t moves = Register("TestMoves", kTransformChangePosition);
    const int32_t turns = Register("TestTurns", kTransformChangeRotation);
    ASSERT_GE(moves, 0);
    ASSERT_GE(turns, 0);
    // Registered after the hierarchy was built: the systems reach it through SetSystemInterested.
    for (GameObject* go : {&root, &child})
    {
        Interested(*go->QueryTransform(), moves);
        Interested(*go->QueryTransform(), turns);
    }
    // Nothing has changed since the interest was set, so both systems start out empty and the
    // later lists hold only the changes made below.
    EXPECT_EQ(Collect(moves), Names());
    EXPECT_EQ(Collect(turns), Names());

    // Moving the root also moves its child in the world, so both are reported to the position
    // system, while the rotation system hears nothing.
    root.QueryTransform()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Collect(moves), Names({"Child", "Root"}));
    EXPECT_EQ(Collect(moves), Names());
    EXPECT_EQ(Collect(turns), Names());

    // A quarter turn about the y axis. Both transforms now face another way, but the root turns in
    // place, so its position is not reported.
    root.QueryTransform()->SetLocalRotation(Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    EXPECT_EQ(Collect(turns), Names({"Child", "Root"}));
    // The child's world position moved with its parent's rotation; it waited for the other system.
    EXPECT_EQ(Collect(moves), Names({"Child"}));
    // The engine's queue may hold hierarchies from elsewhere, so the check is that this one has
    // left it and not that the queue is empty.
    EXPECT_TRUE(
        GetTransformChangeDispatch().GetQueue().empty() ||
        std::none_of(GetTransformChangeDispatch().GetQueue().begin(), GetTransformChangeDispatch().GetQueue().end(),
                     [&](TransformHierarchy* h) { return h == root.QueryTransform()->GetTransformHierarchy(); }));

    // The script-visible changed flag is never collected by a pass and stays in the slots.
    const int32_t hasChanged = GetHasChangedDeprecatedSystem();
    ASSERT_GE(hasChanged, 0);
    const TransformAccess access = child.QueryTransform()->GetTransformAccess();
    EXPECT_NE(access.hierarchy->changed[access.index] & (uint64_t(1) << hasChanged), 0u);
}

TEST_F(TransformChangeDispatchOnTreesTest, TypeSystemsFollowTheComponentsOfRealGameObjects)
{
    GameObject& early = MakeGameObject("Early");
    Add<TestComponent>(early, "early");
    // Registered after the component was added, so the slot of "Early" does not have the bit yet.
    const int32_t byType = Register("TestByType", kTransformChangePosition, TypeOf<TestComponent>());
    ASSERT_GE(byType, 0);

    // An existing slot learns about a late type system through RecomputeInterests.
    TransformAccess access = early.QueryTransform()->GetTransformAccess();
    EXPECT_FALSE(GetTransformChangeDispatch().GetSystemInterested(*access.hierarchy, access.index, byType));
    GetTransformChangeDispatch().RecomputeInterests(*access.hierarchy, access.index);
    EXPECT_TRUE(GetTransformChangeDispatch().GetSystemInterested(*access.hierarchy, access.index, byType));

    // New game objects get it from the component they carry, and lose it with the component.
    GameObject& with = MakeGameObject("With");
    GameObject& without = MakeGameObject("Without");
    TestComponent& component = Add<TestComponent>(with, "with");
    // Both game objects move in the same way, so the component is all that distinguishes them.
    // "Early" has the interest by now but has not moved.
    with.QueryTransform()->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    without.QueryTransform()->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Collect(byType), Names({"With"}));

    DestroyObjectHighLevel(&component);
    // Fetched for "With", since the variable still describes the slot of "Early".
    access = with.QueryTransform()->GetTransformAccess();
    EXPECT_FALSE(GetTransformChangeDispatch().GetSystemInterested(*access.hierarchy, access.index, byType));
    // A new value, so the transform really changes; the empty list is then due to the lost
    // interest and not to a missing change.
    with.QueryTransform()->SetLocalPosition(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(Collect(byType), Names());
}
