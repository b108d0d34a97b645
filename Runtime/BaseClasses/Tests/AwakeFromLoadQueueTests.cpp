// The queue that wakes loaded and cloned objects class by class.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/BaseClasses/Tests/ObjectTestClasses.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

TEST(AwakeFromLoadQueue, ClassesGoToTheirBuckets)
{
    struct Case
    {
        const char* className;
        int bucket;
    };
    const Case cases[] = {
        {"TimeManager", 0},   {"TagManager", 0},    {"RenderSettings", 0}, {"Transform", 2},
        {"RectTransform", 2}, {"Texture2D", 3},     {"RenderTexture", 3},  {"GameObject", 7},
        {"Material", 7},      {"Mesh", 7},          {"BoxCollider", 13},   {"Collider", 13},
        {"Camera", 16},       {"MeshRenderer", 16}, {"Rigidbody", 16},     {"ScriptBehaviour", 20},
    };
    for (const Case& c : cases)
    {
        const TypeRecord* type = TypeManager::Get().FindTypeByName(c.className, false);
        ASSERT_NE(nullptr, type) << c.className;
        EXPECT_EQ(c.bucket, AwakeFromLoadQueue::GetBucketOfType(type)) << c.className;
    }
    EXPECT_EQ(20, AwakeFromLoadQueue::GetBucketOfType(TypeOf<TestScriptHost>()));
    EXPECT_EQ(7, AwakeFromLoadQueue::GetBucketOfType(TypeOf<TestObjectA>()));
}

TEST(AwakeFromLoadQueue, WakesByBucketScriptsLargestIDFirstAndSkipsDestroyedObjects)
{
    TestScriptHost* s1 = CreateObjectFromCode<TestScriptHost>();
    TestScriptHost* s2 = CreateObjectFromCode<TestScriptHost>();
    TestScriptHost* s3 = CreateObjectFromCode<TestScriptHost>();
    TestObjectA* a1 = CreateObjectFromCode<TestObjectA>();
    TestObjectA* a2 = CreateObjectFromCode<TestObjectA>();
    TestObjectB* b = CreateObjectFromCode<TestObjectB>();
    GetTestAwakeOrder().clear();

    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(AwakeFromLoadQueue::kScriptHostBucket, 3);
    queue.Add(*s3);
    queue.Add(*s1);
    queue.Add(*b);
    queue.Add(*s2);
    queue.Add(*a2);
    queue.Add(*a1);
    EXPECT_EQ(3u, queue.GetBucketSize(AwakeFromLoadQueue::kScriptHostBucket));
    EXPECT_EQ(3u, queue.GetBucketSize(AwakeFromLoadQueue::kDefaultBucket));
    EXPECT_EQ(a2->GetInstanceID(), queue.GetItem(AwakeFromLoadQueue::kDefaultBucket, 1).instanceID);
    const int32_t a2ID = a2->GetInstanceID();
    DestroySingleObject(a2);

    TestObjectCounters::Get().Clear();
    queue.AwakeAll(kAwakeFromLoadFromCode);
    // Addition order within a bucket (b, then a1; a2 is gone), then the scripts, the largest
    // instance ID (the one created first) first.
    const std::vector<int32_t> expected = {b->GetInstanceID(), a1->GetInstanceID(), s1->GetInstanceID(),
                                           s2->GetInstanceID(), s3->GetInstanceID()};
    EXPECT_EQ(expected, GetTestAwakeOrder());
    EXPECT_EQ(kAwakeFromLoadFromCode, TestObjectCounters::Get().lastAwakeMode);
    EXPECT_TRUE(queue.IsEmpty());
    (void)a2ID;

    for (Object* object : std::vector<Object*>{s1, s2, s3, a1, b})
        DestroySingleObject(object);
}
