// The queue that wakes loaded and cloned objects class by class.
#include <gtest/gtest.h>
#include <algorithm>
#include <utility>
#include <vector>
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Runtime/BaseClasses/Tests/ObjectTestClasses.h"
#include "Runtime/Managed/ExecutionOrderManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PendingObjectTable.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// Gives test classes buckets of the execution-order table for one test, and takes them back.
class ScopedAwakeBuckets
{
public:
    void Set(const TypeRecord* type, int bucket, int order = 0)
    {
        GetExecutionOrderManager().SetClassOrders(type, bucket, order);
        m_Types.push_back(type);
    }
    ~ScopedAwakeBuckets()
    {
        // With kNoAwakeGroup the table makes no choice for the class, and its bucket follows from
        // its base classes again.
        for (const TypeRecord* type : m_Types)
            GetExecutionOrderManager().SetClassOrders(type, ExecutionOrderManager::kNoAwakeGroup, 0);
    }

private:
    std::vector<const TypeRecord*> m_Types;
};

// An object of the class with a chosen instance ID, left out of the object table (as the loader
// produces them).
template <class T>
T* ProduceWithID(int32_t instanceID)
{
    return static_cast<T*>(Object::CreateByType(TypeOf<Object>(), TypeOf<T>(), instanceID, kMemBaseObject,
                                                kCreateObjectFromLoadingThread));
}

// The awake order, the counters and the hook are shared by all tests of the process, so the
// fixture clears them around each test.
class AwakeFromLoadQueueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GetTestAwakeOrder().clear();
        TestObjectCounters::Get().Clear();
    }
    void TearDown() override
    {
        // The hook goes first: it may hold references to locals of the test that has just ended,
        // and destroying the objects must not run it.
        GetTestAwakeHook() = nullptr;
        for (Object* object : m_Objects)
        {
            // Destroys an object only when the table resolves its ID to that same object.
            if (Object::IDToPointer(object->GetInstanceID()) == object)
                DestroySingleObject(object);
        }
    }
    // Hands the object to TearDown for destruction. Pass only objects that are still alive by
    // then, since TearDown reads the ID through the pointer; objects that a test destroys itself
    // stay out.
    template <class T>
    T* Keep(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }

    std::vector<Object*> m_Objects;
};
} // namespace

// Looks each class up by name and compares its bucket number. Buckets wake in rising order, so
// these numbers decide, for example, that transforms (2) wake before renderers (16).
TEST(AwakeFromLoadQueue, ClassesGoToTheirBuckets)
{
    struct Case
    {
        const char* className;
        int bucket;
    };
    // Fixed buckets of the execution-order table (registered at engine start), then the rules.
    const Case cases[] = {
        {"GameObject", 1},    {"Shader", 4},          {"Material", 5},
        {"Rigidbody", 11},    {"ParticleSystem", 15}, {"TimeManager", 0},
        {"TagManager", 0},    {"RenderSettings", 0},  {"Transform", 2},
        {"RectTransform", 2}, {"Texture2D", 3},       {"RenderTexture", 3},
        {"Mesh", 7},          {"BoxCollider", 13},    {"Collider", 13},
        {"Camera", 16},       {"MeshRenderer", 16},   {"ScriptBehaviour", 20},
    };
    for (const Case& c : cases)
    {
        const TypeRecord* type = TypeManager::Get().FindTypeByName(c.className, false);
        ASSERT_NE(nullptr, type) << c.className;
        EXPECT_EQ(c.bucket, AwakeFromLoadQueue::GetBucket(type)) << c.className;
    }
    // The two test classes have no entry in the table: the script host gets 20 through its base
    // class, and a plain object falls into the default bucket, 7.
    EXPECT_EQ(20, AwakeFromLoadQueue::GetBucket(TypeOf<TestScriptHost>()));
    EXPECT_EQ(7, AwakeFromLoadQueue::GetBucket(TypeOf<TestObjectA>()));
}

// The inner scope matters: when it ends, the destructor takes the entry back, and the same class
// must answer 20 again instead of 3.
TEST(AwakeFromLoadQueue, TheTableOverridesTheRulesAndCanBeTakenBack)
{
    {
        ScopedAwakeBuckets buckets;
        buckets.Set(TypeOf<TestScriptHost>(), 3);
        EXPECT_EQ(3, AwakeFromLoadQueue::GetBucket(TypeOf<TestScriptHost>()));
    }
    EXPECT_EQ(20, AwakeFromLoadQueue::GetBucket(TypeOf<TestScriptHost>()));
}

TEST_F(AwakeFromLoadQueueTest, AddFollowsTheTableEvenWhenItChangesBetweenTwoObjects)
{
    // The queue remembers each class's bucket by its base classes; the table's choice is asked
    // again for every object.
    TestScriptHost* s1 = Keep(CreateObjectFromCode<TestScriptHost>());
    TestScriptHost* s2 = Keep(CreateObjectFromCode<TestScriptHost>());
    TestScriptHost* s3 = Keep(CreateObjectFromCode<TestScriptHost>());
    TestObjectA* a = Keep(CreateObjectFromCode<TestObjectA>());
    AwakeFromLoadQueue queue(kMemTempAlloc);
    // Queues the class once before the table changes, so that its bucket is already remembered
    // when s2 arrives.
    queue.Add(*s1);
    queue.Add(*a);
    {
        ScopedAwakeBuckets buckets;
        buckets.Set(TypeOf<TestScriptHost>(), AwakeFromLoadQueue::kTextureBucket);
        queue.Add(*s2);
    }
    queue.Add(*s3);
    // s1 and s3 stay in the script bucket and s2 alone follows the table, which leaves s3 at index
    // 1. A bucket remembered with the table's choice in it would have misplaced s2 or s3.
    EXPECT_EQ(2u, queue.GetBucketSize(AwakeFromLoadQueue::kScriptHostBucket));
    EXPECT_EQ(1u, queue.GetBucketSize(AwakeFromLoadQueue::kTextureBucket));
    EXPECT_EQ(s2->GetInstanceID(), queue.GetItem(AwakeFromLoadQueue::kTextureBucket, 0).instanceID);
    EXPECT_EQ(s3->GetInstanceID(), queue.GetItem(AwakeFromLoadQueue::kScriptHostBucket, 1).instanceID);
    EXPECT_EQ(1u, queue.GetBucketSize(AwakeFromLoadQueue::kDefaultBucket));
    queue.Clear();
}

TEST_F(AwakeFromLoadQueueTest, InOrderWakesByBucketScriptsLargestIDFirstAndSkipsDestroyedObjects)
{
    TestScriptHost* s1 = Keep(CreateObjectFromCode<TestScriptHost>());
    TestScriptHost* s2 = Keep(CreateObjectFromCode<TestScriptHost>());
    TestScriptHost* s3 = Keep(CreateObjectFromCode<TestScriptHost>());
    TestObjectA* a1 = Keep(CreateObjectFromCode<TestObjectA>());
    TestObjectA* a2 = CreateObjectFromCode<TestObjectA>();
    TestObjectB* b = Keep(CreateObjectFromCode<TestObjectB>());
    GetTestAwakeOrder().clear();

    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(AwakeFromLoadQueue::kScriptHostBucket, 3);
    // The scripts are added as s3, s1, s2, neither rising nor falling by ID, so the expected order
    // can only come from sorting.
    queue.Add(*s3);
    queue.Add(*s1);
    queue.Add(*b);
    queue.Add(*s2);
    queue.Add(*a2);
    queue.Add(*a1);
    EXPECT_EQ(3u, queue.GetBucketSize(AwakeFromLoadQueue::kScriptHostBucket));
    EXPECT_EQ(3u, queue.GetBucketSize(AwakeFromLoadQueue::kDefaultBucket));
    // The default bucket received b, a2, a1 in this order, so a2 is at index 1.
    EXPECT_EQ(a2->GetInstanceID(), queue.GetItem(AwakeFromLoadQueue::kDefaultBucket, 1).instanceID);
    // Destroyed while queued: its entry stays in the bucket, and waking has to notice that the ID
    // no longer leads to an object.
    DestroySingleObject(a2);

    // Creating the objects may have counted too; cleared here, the counters show only what the
    // queue does.
    TestObjectCounters::Get().Clear();
    queue.AwakeInOrder(kAwakeFromLoadFromCode);
    // Addition order within a bucket (b, then a1; a2 is gone), then the scripts, the largest
    // instance ID (the one created first: runtime IDs count down) first.
    const std::vector<int32_t> expected = {b->GetInstanceID(), a1->GetInstanceID(), s1->GetInstanceID(),
                                           s2->GetInstanceID(), s3->GetInstanceID()};
    EXPECT_EQ(expected, GetTestAwakeOrder());
    EXPECT_EQ(kAwakeFromLoadFromCode, TestObjectCounters::Get().lastAwakeMode);
    // Awakening leaves the entries; Clear empties the queue.
    EXPECT_FALSE(queue.IsEmpty());
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
}

TEST_F(AwakeFromLoadQueueTest, MaterialTextureAndGameObjectBucketsWakeGameObjectTextureMaterial)
{
    // The engine's texture and material classes are placeholders here: test classes stand in
    // for the three, in their buckets.
    ASSERT_EQ(AwakeFromLoadQueue::kMaterialBucket,
              AwakeFromLoadQueue::GetBucket(TypeManager::Get().FindTypeByName("Material", false)));
    ASSERT_EQ(AwakeFromLoadQueue::kTextureBucket,
              AwakeFromLoadQueue::GetBucket(TypeManager::Get().FindTypeByName("Texture2D", false)));
    ASSERT_EQ(AwakeFromLoadQueue::kGameObjectBucket, AwakeFromLoadQueue::GetBucket(TypeOf<GameObject>()));
    ScopedAwakeBuckets buckets;
    buckets.Set(TypeOf<TestObjectA>(), AwakeFromLoadQueue::kMaterialBucket);
    buckets.Set(TypeOf<TestObjectB>(), AwakeFromLoadQueue::kTextureBucket);
    buckets.Set(TypeOf<TestScriptHost>(), AwakeFromLoadQueue::kGameObjectBucket);

    // Added as material, texture, game object, the reverse of the wake order, and with IDs that
    // rise the same way. Neither addition order nor ID order could give the expected result.
    TestObjectA* material = Keep(ProduceWithID<TestObjectA>(1000002));
    TestObjectB* texture = Keep(ProduceWithID<TestObjectB>(1000004));
    TestScriptHost* gameObject = Keep(ProduceWithID<TestScriptHost>(1000006));
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(4);
    queue.Add(*material);
    queue.Add(*texture);
    queue.Add(*gameObject);
    // Objects made as the loader makes them cannot be found by ID until the queue registers them.
    EXPECT_EQ(nullptr, Object::IDToPointer(1000002));
    queue.RegisterObjectInstanceIDs();
    EXPECT_EQ(material, Object::IDToPointer(1000002));
    EXPECT_EQ(gameObject, Object::IDToPointer(1000006));
    EXPECT_TRUE(material->IsDerivedFrom(TypeOf<TestObjectA>())) << "registration sets the runtime type index";

    queue.AwakeFromLoad();
    const std::vector<int32_t> expected = {1000006, 1000004, 1000002};
    EXPECT_EQ(expected, GetTestAwakeOrder());
    EXPECT_EQ(kAwakeFromLoadFromFile, TestObjectCounters::Get().lastAwakeMode);
}

// Wakes one queue both ways, which works because waking leaves the entries in place. With equal
// execution orders AwakeInOrder takes 1000012 first and AwakeFromLoad takes 1000010 first.
TEST_F(AwakeFromLoadQueueTest, EqualScriptOrdersWakeLargerIDFirstInOrderAndSmallerFirstSorted)
{
    TestScriptHost* ten = Keep(ProduceWithID<TestScriptHost>(1000010));
    TestScriptHost* twelve = Keep(ProduceWithID<TestScriptHost>(1000012));
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*ten);
    queue.Add(*twelve);
    queue.RegisterObjectInstanceIDs();

    queue.AwakeInOrder(kAwakeFromLoadFromCode);
    EXPECT_EQ((std::vector<int32_t>{1000012, 1000010}), GetTestAwakeOrder());
    GetTestAwakeOrder().clear();
    queue.AwakeFromLoad();
    EXPECT_EQ((std::vector<int32_t>{1000010, 1000012}), GetTestAwakeOrder());
}

TEST_F(AwakeFromLoadQueueTest, ScriptsWakeByExecutionOrderBeforeInstanceID)
{
    TestScriptHost* late = Keep(CreateObjectFromCode<TestScriptHost>());
    TestObjectA* early = Keep(CreateObjectFromCode<TestObjectA>());
    ScopedAwakeBuckets buckets;
    // The object named late was created first and so has the larger ID; by ID alone it would wake
    // first. Orders 5 and -5 turn that around, which shows that the execution order is compared
    // before the ID.
    buckets.Set(TypeOf<TestScriptHost>(), AwakeFromLoadQueue::kScriptHostBucket, 5);
    buckets.Set(TypeOf<TestObjectA>(), AwakeFromLoadQueue::kScriptHostBucket, -5);
    GetTestAwakeOrder().clear();
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*late);
    queue.Add(*early);
    queue.AwakeInOrder(kAwakeFromLoadActivation);
    EXPECT_EQ((std::vector<int32_t>{early->GetInstanceID(), late->GetInstanceID()}), GetTestAwakeOrder());
}

TEST_F(AwakeFromLoadQueueTest, AnObjectDestroyedByAnEarlierAwakeIsSkipped)
{
    TestObjectA* first = Keep(ProduceWithID<TestObjectA>(1000020));
    // Not kept: the hook destroys this one during the test, and TearDown must not touch it
    // afterwards.
    TestObjectA* second = ProduceWithID<TestObjectA>(1000022);
    TestObjectA* third = Keep(ProduceWithID<TestObjectA>(1000024));
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*third);
    queue.Add(*second);
    queue.Add(*first);
    queue.RegisterObjectInstanceIDs();
    // Waking 1000020 destroys 1000022, the next in ID order, while the queue is still walking the
    // bucket. The queue must not use the pointer it stored for that entry.
    GetTestAwakeHook() = [](Object& woken)
    {
        if (woken.GetInstanceID() == 1000020)
            DestroySingleObject(Object::IDToPointer(1000022));
    };
    queue.AwakeFromLoad();
    EXPECT_EQ((std::vector<int32_t>{1000020, 1000024}), GetTestAwakeOrder());
}

// Registered objects wake without being looked up again until an object leaves the table: one
// destroyed after the registration, before any awake, must still be skipped, and the objects
// around it woken.
TEST_F(AwakeFromLoadQueueTest, AnObjectDestroyedBetweenRegistrationAndAwakeIsSkipped)
{
    TestObjectA* first = Keep(ProduceWithID<TestObjectA>(1000040));
    TestObjectA* second = ProduceWithID<TestObjectA>(1000042);
    TestObjectA* third = Keep(ProduceWithID<TestObjectA>(1000044));
    AwakeFromLoadQueue queue(kMemTempAlloc);
    // AddCreated is given the ID and class by the caller, whereas Add takes only the object.
    queue.AddCreated(*first, 1000040, TypeOf<TestObjectA>());
    queue.AddCreated(*second, 1000042, TypeOf<TestObjectA>());
    queue.AddCreated(*third, 1000044, TypeOf<TestObjectA>());
    queue.RegisterObjectInstanceIDs();
    // No awake has run yet, so the check for objects that left the table has to cover the time
    // since registration, not just the time since waking began.
    DestroySingleObject(second);
    queue.AwakeFromLoad();
    EXPECT_EQ((std::vector<int32_t>{1000040, 1000044}), GetTestAwakeOrder());
}

// An object the table refuses (its ID is another object's) is not woken: the ID resolves to the
// object that holds it, which wakes as before.
TEST_F(AwakeFromLoadQueueTest, AnObjectTheTableRefusesIsNotWoken)
{
    TestObjectA* holder = Keep(ProduceWithID<TestObjectA>(1000050));
    {
        // RegisterCreatedObject is called with the object table locked. The holder thereby owns
        // the ID before the queue tries to register the second object.
        ObjectTableLock lock;
        ASSERT_TRUE(Object::RegisterCreatedObject(holder, 1000050, TypeOf<TestObjectA>()));
    }
    // Two objects can carry one ID only because a produced object is not in the table; the
    // conflict shows at registration.
    TestObjectA* refused = ProduceWithID<TestObjectA>(1000050);
    TestObjectA* other = Keep(ProduceWithID<TestObjectA>(1000052));
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.AddCreated(*refused, 1000050, TypeOf<TestObjectA>());
    queue.AddCreated(*other, 1000052, TypeOf<TestObjectA>());
    LogCapture capture;
    queue.RegisterObjectInstanceIDs();
    EXPECT_TRUE(capture.Contains("is already used by another object")) << capture.Text();
    // Checks at each awake that the refused object is not the one being woken and that the ID
    // still resolves to the holder.
    GetTestAwakeHook() = [holder, refused](Object& woken)
    {
        EXPECT_NE(refused, &woken);
        EXPECT_EQ(holder, Object::IDToPointer(1000050));
    };
    queue.AwakeFromLoad();
    // The 1000050 in this list is the holder, woken through the entry queued for the refused
    // object.
    EXPECT_EQ((std::vector<int32_t>{1000050, 1000052}), GetTestAwakeOrder());
    // Deleted without unregistering, because the table's entry for this ID belongs to the holder,
    // which TearDown still has to find.
    DeleteObjectWithoutUnregister(refused);
}

// A load's pending objects go to the queue in the table's order, run by run of one class: each
// run lands in its class's bucket, an object of unknown class is read for its class and ID, and
// erased entries and entries without an object are left out.
TEST_F(AwakeFromLoadQueueTest, PendingObjectsGoToTheirBucketsInTheTablesOrder)
{
    ScopedAwakeBuckets buckets;
    // Gives the second class a bucket of its own, so that one table has to be split between
    // buckets 5 and 7.
    buckets.Set(TypeOf<TestObjectB>(), AwakeFromLoadQueue::kMaterialBucket);
    TestObjectA* a1 = Keep(ProduceWithID<TestObjectA>(1000064));
    TestObjectA* a2 = Keep(ProduceWithID<TestObjectA>(1000060));
    TestObjectB* b1 = Keep(ProduceWithID<TestObjectB>(1000062));
    TestObjectB* unknown = Keep(ProduceWithID<TestObjectB>(1000066));
    TestObjectA* erased = ProduceWithID<TestObjectA>(1000068); // never registered
    TestObjectA* a3 = Keep(ProduceWithID<TestObjectA>(1000070));

    PendingObjectTable pending(kMemTempAlloc);
    // The assertion macro returns from the enclosing function on failure and so needs one that
    // returns void, as this lambda does.
    auto add = [&pending](Object* object, int32_t id, const TypeRecord* type)
    { ASSERT_NE(nullptr, pending.Add(object, type, id, false)); };
    add(a1, 1000064, TypeOf<TestObjectA>());
    add(a2, 1000060, TypeOf<TestObjectA>());
    add(b1, 1000062, TypeOf<TestObjectB>());
    // Without a class in the table, the queue has to ask the object for its type and ID. The entry
    // then arrives with created false, unlike those whose class was given.
    add(unknown, 1000066, nullptr);
    add(erased, 1000068, TypeOf<TestObjectA>());
    // A table entry may have an ID and a class but no object; it must leave no gap in the bucket,
    // so a3 follows a2 directly.
    add(nullptr, 1000072, TypeOf<TestObjectA>());
    add(a3, 1000070, TypeOf<TestObjectA>());
    // Erased after later entries were added, so the hole is in the middle of a run of one class.
    pending.Erase(1000068);

    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.AddPending(pending);
    struct Expected
    {
        int bucket;
        size_t index;
        Object* object;
        const TypeRecord* type;
        int32_t instanceID;
        bool created;
    };
    // Within a bucket the table's order is kept, not the ID order: a1 (1000064) comes before a2
    // (1000060). The sorting by ID happens only when the bucket wakes.
    const Expected expected[] = {
        {AwakeFromLoadQueue::kDefaultBucket, 0, a1, TypeOf<TestObjectA>(), 1000064, true},
        {AwakeFromLoadQueue::kDefaultBucket, 1, a2, TypeOf<TestObjectA>(), 1000060, true},
        {AwakeFromLoadQueue::kDefaultBucket, 2, a3, TypeOf<TestObjectA>(), 1000070, true},
        {AwakeFromLoadQueue::kMaterialBucket, 0, b1, TypeOf<TestObjectB>(), 1000062, true},
        {AwakeFromLoadQueue::kMaterialBucket, 1, unknown, TypeOf<TestObjectB>(), 1000066, false},
    };
    EXPECT_EQ(3u, queue.GetBucketSize(AwakeFromLoadQueue::kDefaultBucket));
    EXPECT_EQ(2u, queue.GetBucketSize(AwakeFromLoadQueue::kMaterialBucket));
    for (const Expected& e : expected)
    {
        ASSERT_LT(e.index, queue.GetBucketSize(e.bucket));
        const AwakeFromLoadQueue::Item& item = queue.GetItem(e.bucket, e.index);
        EXPECT_EQ(e.object, item.object) << e.instanceID;
        EXPECT_EQ(e.type, item.type) << e.instanceID;
        EXPECT_EQ(e.instanceID, item.instanceID);
        EXPECT_EQ(e.created, item.created) << e.instanceID;
    }

    // Registered and woken: every bucket in instance-ID order, the materials' bucket first.
    queue.RegisterObjectInstanceIDs();
    queue.AwakeFromLoad();
    EXPECT_EQ((std::vector<int32_t>{1000062, 1000066, 1000060, 1000064, 1000070}), GetTestAwakeOrder());
    // This one never reached the object table, so it is deleted without unregistering.
    DeleteObjectWithoutUnregister(erased);
}

// The queue remembers whether each bucket was filled in instance-ID order: one filled out of
// order, woken, then given more out of order, wakes sorted both times.
TEST_F(AwakeFromLoadQueueTest, ObjectsQueuedOutOfIDOrderWakeSortedEachTime)
{
    TestObjectA* first = Keep(ProduceWithID<TestObjectA>(1000088));
    TestObjectA* a = Keep(ProduceWithID<TestObjectA>(1000090));
    TestObjectA* b = Keep(ProduceWithID<TestObjectA>(1000092));
    TestObjectA* c = Keep(ProduceWithID<TestObjectA>(1000094));
    AwakeFromLoadQueue queue(kMemTempAlloc);
    // 1000094 goes in before 1000090, so the bucket is out of order from its second entry on and
    // has to be sorted before it wakes.
    queue.AddCreated(*c, 1000094, TypeOf<TestObjectA>());
    queue.Add(*a);
    queue.RegisterObjectInstanceIDs();
    queue.AwakeFromLoad();
    EXPECT_EQ((std::vector<int32_t>{1000090, 1000094}), GetTestAwakeOrder());

    // Below the last of the sorted bucket, above the last added before sorting.
    GetTestAwakeOrder().clear();
    // The bucket now holds 1000090, 1000094, 1000092. Compared with the last ID added before
    // sorting, 1000090, the new one would look in order, and 1000094 would wake before 1000092;
    // the comparison has to use the bucket's real last entry.
    queue.Add(*b);
    queue.RegisterObjectInstanceIDs();
    queue.AwakeFromLoad();
    EXPECT_EQ((std::vector<int32_t>{1000090, 1000092, 1000094}), GetTestAwakeOrder());

    GetTestAwakeOrder().clear();
    // 1000088 is smaller than everything queued, so it has to move from the last place to the
    // first. The other three are registered and woken again with it.
    queue.Add(*first);
    queue.RegisterObjectInstanceIDs();
    queue.AwakeFromLoad();
    EXPECT_EQ((std::vector<int32_t>{1000088, 1000090, 1000092, 1000094}), GetTestAwakeOrder());
}

// The table may give transforms and game objects any bucket: the repair of transform links and
// the fresh look at game objects' activity before waking find them there.
TEST_F(AwakeFromLoadQueueTest, TransformsAndGameObjectsInOtherBucketsAreRepairedAndLookedAtAfresh)
{
    ScopedAwakeBuckets buckets;
    // Moves transforms and game objects out of their usual buckets, 2 and 1. Code that looked for
    // them only there would skip both the repair and the fresh activity check.
    buckets.Set(TypeOf<Transform>(), AwakeFromLoadQueue::kComponentBucket);
    buckets.Set(TypeOf<GameObject>(), AwakeFromLoadQueue::kDefaultBucket);
    GameObject* lister = CreateGameObject("lister", "Transform", nullptr);
    GameObject* stray = CreateGameObject("stray", "Transform", nullptr);
    // Runtime IDs count down: the watcher, made last, wakes before the game objects of its bucket.
    TestObjectA* watcher = Keep(CreateObjectFromCode<TestObjectA>());
    ASSERT_NE(nullptr, lister);
    ASSERT_NE(nullptr, stray);
    // Makes a one-sided link: lister names stray as its child, but stray's parent is not set. The
    // queue has to drop such a child and report it.
    lister->QueryTransform()->GetChildrenInternal().push_back(stray->QueryTransform());
    // The activity is cached, then changes behind the cache: only a fresh look sees it.
    ASSERT_TRUE(stray->IsActive());
    stray->SetIsPersistent(true);
    // Still true after the change, which proves that the answer comes from the cache.
    ASSERT_TRUE(stray->IsActive());

    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*lister->QueryTransform());
    queue.Add(*stray->QueryTransform());
    queue.Add(*lister);
    queue.Add(*stray);
    queue.Add(*watcher);
    // Confirms that the table was followed: both transforms in one bucket, the two game objects
    // and the watcher in the other.
    ASSERT_EQ(2u, queue.GetBucketSize(AwakeFromLoadQueue::kComponentBucket));
    ASSERT_EQ(3u, queue.GetBucketSize(AwakeFromLoadQueue::kDefaultBucket));
    queue.RegisterObjectInstanceIDs();
    // Stays -1 if the watcher never wakes, which keeps that failure apart from a wrong answer of 0
    // or 1.
    int strayActiveSeen = -1;
    GetTestAwakeHook() = [&](Object& object)
    {
        if (&object == watcher)
            strayActiveSeen = stray->IsActive() ? 1 : 0;
    };
    {
        LogCapture capture;
        queue.AwakeFromLoad();
        EXPECT_TRUE(capture.Contains("Transform 'lister' lists child 'stray', which does not name it as its parent"))
            << capture.Text();
    }
    // The child was removed from the list, not given the missing parent. The watcher, which wakes
    // before both game objects, already saw stray as inactive, so the activity is refreshed before
    // the bucket's first awake.
    EXPECT_EQ(0, lister->QueryTransform()->GetChildCount());
    EXPECT_EQ(0, strayActiveSeen);

    GetTestAwakeHook() = nullptr;
    // Undoes the persistent flag set above before the two game objects are destroyed.
    stray->SetIsPersistent(false);
    DestroyObjectHighLevel(stray);
    DestroyObjectHighLevel(lister);
}

// Records the destroy guard's value at every awake. During AwakeFromLoad an object in the game
// object bucket must see kInsideAwakeOrValidate and one in the default bucket the value from
// before; afterwards that value must be back.
TEST_F(AwakeFromLoadQueueTest, GameObjectBucketWakesUnderTheDestroyGuard)
{
    ScopedAwakeBuckets buckets;
    buckets.Set(TypeOf<TestObjectA>(), AwakeFromLoadQueue::kGameObjectBucket);
    TestObjectA* inBucketOne = Keep(ProduceWithID<TestObjectA>(1000030));
    TestObjectB* inDefault = Keep(ProduceWithID<TestObjectB>(1000032));
    AwakeFromLoadQueue queue(kMemTempAlloc);
    // Added in the opposite order; bucket 1 still wakes before bucket 7, so the first recorded
    // value belongs to the game object bucket.
    queue.Add(*inDefault);
    queue.Add(*inBucketOne);
    queue.RegisterObjectInstanceIDs();
    std::vector<int32_t> guards;
    GetTestAwakeHook() = [&guards](Object&) { guards.push_back(GetDestroyImmediateForbidden()); };
    const int32_t before = GetDestroyImmediateForbidden();
    queue.AwakeFromLoad();
    EXPECT_EQ((std::vector<int32_t>{kInsideAwakeOrValidate, before}), guards);
    EXPECT_EQ(before, GetDestroyImmediateForbidden());
    // The guard belongs to the sorted awakening after loading only.
    guards.clear();
    // Waking the same two objects in order must leave the guard alone in both buckets, so the old
    // value is expected twice.
    queue.AwakeInOrder(kAwakeFromLoadFromCode);
    EXPECT_EQ((std::vector<int32_t>{before, before}), guards);
}

// Sets the caller's two context slots, wakes the object through all three ways in and records what
// the awake sees. With {3, 5} both slots must read 0 inside; with {0, 5} the 5 stays visible,
// because only a nonzero synchronization context causes the clearing.
TEST_F(AwakeFromLoadQueueTest, ObjectsWakeWithoutTheScriptExecutionContextOfTheirCaller)
{
    TestObjectA* object = Keep(ProduceWithID<TestObjectA>(1000044));
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*object);
    queue.RegisterObjectInstanceIDs();
    using Pair = std::pair<uint32_t, uint32_t>;
    std::vector<Pair> seen;
    GetTestAwakeHook() = [&seen](Object&)
    {
        const osk::ExecutionContext& inside = osk::CurrentExecutionContext();
        seen.emplace_back(inside.synchronizationContext, inside.executionContext);
    };
    struct Case
    {
        Pair caller;
        Pair inside;
    };
    // The slots hold handle numbers only: none is touched, so none need exist.
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{0, 5}, {0, 5}}, // without a synchronization context nothing is cleared
        {{3, 5}, {0, 0}},
    };
    // A reference to the live context, so the assignments in the loop change what the queue sees,
    // and the check at the end reads what it left behind.
    osk::ExecutionContext& context = osk::CurrentExecutionContext();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.caller.first << "," << c.caller.second);
        context.synchronizationContext = c.caller.first;
        context.executionContext = c.caller.second;
        seen.clear();
        queue.AwakeFromLoad();
        queue.AwakeInOrder(kAwakeFromLoadFromCode);
        AwakeObjectFromLoad(*object, kAwakeFromLoadFromCode);
        // Exactly three records, one from each call; a missing or repeated awake would fail here
        // as well.
        EXPECT_EQ(std::vector<Pair>(3, c.inside), seen);
        EXPECT_EQ(c.caller, Pair(context.synchronizationContext, context.executionContext)) << "restored after";
    }
    // Empties both slots so that later tests do not run with the made-up handle numbers.
    context = osk::ExecutionContext{};
}

TEST_F(AwakeFromLoadQueueTest, CompletesTheHierarchyOfQueuedTransforms)
{
    Transform* transform = static_cast<Transform*>(Keep(Object::CreateByType(
        TypeOf<Object>(), TypeOf<Transform>(), 1000040, kMemBaseObject, kCreateObjectFromLoadingThread)));
    ASSERT_NE(nullptr, transform);
    // A transform made as the loader makes it has no hierarchy yet; without this check the last
    // expectation could pass without the queue having done anything.
    ASSERT_EQ(nullptr, transform->GetTransformHierarchy());
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*transform);
    queue.RegisterObjectInstanceIDs();
    // The hierarchy is built by this call alone: nothing has been woken, so other code can use the
    // transforms before any awake runs.
    queue.CompleteTransformHierarchies();
    EXPECT_NE(nullptr, transform->GetTransformHierarchy());
}

// A large batch destroyed but for a few objects leaves the tables wide and mostly deleted; the
// next batch's registration rebuilds them smaller. Every survivor and every new object must stay
// findable by ID and by class, and the destroyed ones gone.
TEST_F(AwakeFromLoadQueueTest, ObjectsStayFindableWhenABatchFollowsALargerDestroyedOne)
{
    // IDs go up in steps of 2: the large batch takes 3000000 to 3023998, and the small one starts
    // right after it at 3024000.
    const int32_t firstID = 3000000;
    const int largeCount = 12000, smallCount = 300;
    std::vector<Object*> large;
    {
        AwakeFromLoadQueue queue(kMemTempAlloc);
        for (int i = 0; i < largeCount; ++i)
        {
            large.push_back(ProduceWithID<TestObjectA>(firstID + 2 * i));
            queue.Add(*large.back());
        }
        queue.RegisterObjectInstanceIDs();
    }
    std::vector<Object*> expected;
    for (int i = 0; i < largeCount; ++i)
    {
        // Keeps each hundredth object, 120 of 12000, so that the survivors are spread over the
        // whole range. With the 300 new ones, 420 objects are expected in the end.
        if (i % 100 == 0)
            expected.push_back(Keep(large[static_cast<size_t>(i)]));
        else
            DestroySingleObject(large[static_cast<size_t>(i)]);
    }
    const int32_t smallFirstID = firstID + 2 * largeCount;
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (int i = 0; i < smallCount; ++i)
    {
        expected.push_back(Keep(ProduceWithID<TestObjectA>(smallFirstID + 2 * i)));
        queue.Add(*expected.back());
    }
    // This registration meets tables that are mostly deleted entries, so the lookups below cover
    // old and new objects alike.
    queue.RegisterObjectInstanceIDs();

    for (Object* object : expected)
        EXPECT_EQ(object, Object::IDToPointer(object->GetInstanceID()));
    // Samples the destroyed IDs in steps of 7 and leaves out the multiples of 100, which survived.
    for (int i = 1; i < largeCount; i += 7)
    {
        if (i % 100 != 0)
        {
            EXPECT_EQ(nullptr, Object::IDToPointer(firstID + 2 * i)) << i;
        }
    }
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<TestObjectA>(), found, false);
    std::vector<Object*> foundSorted;
    for (Object* object : found)
    {
        // Limits the result to the IDs of this test, since objects of the class from elsewhere may
        // be alive too.
        if (object->GetInstanceID() >= firstID && object->GetInstanceID() < smallFirstID + 2 * smallCount)
            foundSorted.push_back(object);
    }
    // Both lists are sorted by address, so the comparison does not depend on the order in which
    // the search returns objects.
    std::sort(foundSorted.begin(), foundSorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, foundSorted);
}

// A load registers its objects a run (one class, neighbouring IDs) at a time. A refused ID, one
// already registered to its own object, and a change of class in the middle of a run end the
// run there; the objects after them still get both tables.
TEST_F(AwakeFromLoadQueueTest, ARunRegistersWholeAroundARefusedIDAndAChangeOfClass)
{
    const int32_t firstID = 1100000;
    const size_t count = 300; // several pages of the tables
    // Three breaks at a distance from each other: position 70 has ID 1100140, position 130 has
    // 1100260 and position 200 has 1100400. Objects lie on both sides of each break, so a run that
    // stops too early or skips too far shows up.
    const size_t refusedAt = 70;
    const size_t registeredAt = 130;
    const size_t otherClassAt = 200;
    std::vector<Object*> objects;
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t id = firstID + 2 * static_cast<int32_t>(i);
        objects.push_back(i == otherClassAt ? static_cast<Object*>(ProduceWithID<TestObjectB>(id))
                                            : static_cast<Object*>(ProduceWithID<TestObjectA>(id)));
        // The refused object is left out because the test deletes it itself at the end; the holder
        // is kept in its place.
        if (i != refusedAt)
            Keep(objects.back());
    }
    TestObjectA* holder = Keep(ProduceWithID<TestObjectA>(firstID + 2 * int32_t(refusedAt)));
    {
        ObjectTableLock lock;
        ASSERT_TRUE(Object::RegisterCreatedObject(holder, holder->GetInstanceID(), TypeOf<TestObjectA>()));
        // Registers this object ahead of the queue. Meeting it again is no conflict, since the ID
        // already belongs to the same object.
        ASSERT_TRUE(Object::RegisterCreatedObject(objects[registeredAt], objects[registeredAt]->GetInstanceID(),
                                                  TypeOf<TestObjectA>()));
    }
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (Object* object : objects)
        queue.AddCreated(*object, object->GetInstanceID(), object->GetType());
    LogCapture capture;
    queue.RegisterObjectInstanceIDs();
    const std::vector<LogCapture::Print> prints = capture.Prints();
    // Exactly one message: the refused ID is reported once, and the object registered beforehand
    // is not reported at all.
    EXPECT_EQ(1, std::count_if(prints.begin(), prints.end(),
                               [](const LogCapture::Print& print)
                               { return print.text.find("is already used by another object") != std::string::npos; }))
        << capture.Text();

    dynamic_array<Object*> ofA(kMemTempAlloc);
    dynamic_array<Object*> ofB(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<TestObjectA>(), ofA, false);
    Object::FindObjectsOfType(TypeOf<TestObjectB>(), ofB, false);
    const auto holds = [](const dynamic_array<Object*>& set, Object* object)
    { return std::find(set.begin(), set.end(), object) != set.end(); };
    // Checks both tables for every position: the ID leads to the object, or to the holder at 70,
    // and the search by class finds it under its own class only. The refused object must appear
    // under neither class.
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t id = firstID + 2 * static_cast<int32_t>(i);
        Object* expected = i == refusedAt ? holder : objects[i];
        EXPECT_EQ(expected, Object::IDToPointer(id)) << "object " << i;
        EXPECT_EQ(i != refusedAt && i != otherClassAt, holds(ofA, objects[i])) << "object " << i;
        EXPECT_EQ(i == otherClassAt, holds(ofB, objects[i])) << "object " << i;
    }
    EXPECT_TRUE(holds(ofA, holder));
    // Registering it a second time through the queue must not add a second entry to the class
    // table.
    EXPECT_EQ(1, std::count(ofA.begin(), ofA.end(), objects[registeredAt])) << "registered once";
    // Comes last because the loop above still compares this pointer; the table never took the
    // object, so there is nothing to unregister.
    DeleteObjectWithoutUnregister(objects[refusedAt]);
}
