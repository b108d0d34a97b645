/*
 * Checks that objects destroyed in batches leave the object table on the calling thread while
 * their destructors run on a separate thread, or on the caller when that thread isn't running. The
 * destructors of the test classes record the name of the thread they run on, and each test takes
 * those records to see how many ran and where. With the thread running, records may be taken only
 * after it was stopped or waited for, since destructors can still be pending before that. The
 * fixture discards leftover records around each test, so the expected counts are exact.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "DataBuilder/Tests/Loading/UnloadTestClasses.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
// "BatchDeleteObjects" as the system keeps it: its first 15 characters.
const char* const kThreadName = "BatchDeleteObje";

class BatchDeleteThreadTest : public UnloadTestFixture
{
protected:
    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        // Drops names left by earlier destructors, which would otherwise be counted in this test.
        TakeDestructorThreadNames();
    }
    void TearDown() override
    {
        // Stopped before the base fixture is torn down, so no destructor is still running on the
        // other thread by then. Tests that never started the thread or already stopped it come
        // through here too.
        StopBatchDeleteThread();
        UnloadTestFixture::TearDown();
        TakeDestructorThreadNames();
    }
    // Returns IDs, not pointers: an ID can still be looked up after its object is gone.
    std::vector<int32_t> MakeAssets(int count)
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(Make<UnloadTestAsset>(true)->GetInstanceID());
        return ids;
    }
    // Rounds of count new assets each handed to the batch deletion; the number handed over.
    size_t DestroyInRounds(int rounds, int count)
    {
        size_t destroyed = 0;
        for (int round = 0; round < rounds; ++round)
        {
            const std::vector<int32_t> ids = MakeAssets(count);
            DestroyObjectsBatched(ids.data(), ids.size());
            destroyed += ids.size();
        }
        return destroyed;
    }
};

// The commit observer is a plain function and can carry no state of its own, so the counts go into
// this vector. The test that uses it clears it first.
std::vector<uint32_t> s_Commits;
void RecordCommit(uint32_t count)
{
    s_Commits.push_back(count);
}

TEST_F(BatchDeleteThreadTest, DestructorsRunOnTheBatchDeleteThreadAfterTheObjectsLeftTheTable)
{
    CreateBatchDeleteThread();
    ASSERT_TRUE(IsBatchDeleteThreadRunning());
    const std::vector<int32_t> ids = MakeAssets(3);

    DestroyObjectsBatched(ids.data(), ids.size());
    // Looked up while the thread is still running, so the result must not depend on how far it has
    // got with the destructors.
    for (int32_t id : ids)
        EXPECT_FALSE(Alive(id)) << "unregistered on the calling thread at once";

    StopBatchDeleteThread(); // waits for every batch sent before
    EXPECT_FALSE(IsBatchDeleteThreadRunning());
    EXPECT_EQ(TakeDestructorThreadNames(), std::vector<std::string>(3, kThreadName));
}

TEST_F(BatchDeleteThreadTest, WithoutTheThreadDestructorsRunOnTheCallingThread)
{
    const std::vector<int32_t> ids = MakeAssets(2);
    // Room for 15 characters and the terminator. The name is asked for at run time because it
    // depends on the process running the tests.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));

    DestroyObjectsBatched(ids.data(), ids.size());

    // Nothing is waited for here: without the thread, the destructors have finished when
    // DestroyObjectsBatched returns.
    EXPECT_EQ(TakeDestructorThreadNames(), std::vector<std::string>(2, name));
}

TEST_F(BatchDeleteThreadTest, GameObjectHierarchiesAreDeletedOnTheThreadToo)
{
    CreateBatchDeleteThread();
    GameObject& root = MakeGameObject("Root");
    ASSERT_NE(AddComponent(root, TypeOf<UnloadTestComponent>()), nullptr);
    // Taken now because root is a dangling reference after the destruction below.
    const int32_t rootID = root.GetInstanceID();

    DestroyObjectHighLevel(&root);
    EXPECT_FALSE(Alive(rootID));
    StopBatchDeleteThread();

    // One record for the root and its component together: only the test component leaves a name.
    EXPECT_EQ(TakeDestructorThreadNames(), std::vector<std::string>(1, kThreadName));
}

TEST_F(BatchDeleteThreadTest, SixHundredObjectsGoOutInBatchesOf256And256And88)
{
    CreateBatchDeleteThread();
    const std::vector<int32_t> ids = MakeAssets(600);
    // Read after the assets were made, so the difference below counts deletions alone.
    const size_t before = Object::GetLoadedObjectCount();
    s_Commits.clear();
    SetBatchDeleteCommitObserver(&RecordCommit);
    DestroyObjectsBatched(ids.data(), ids.size());
    // Removed before the thread is stopped, so all three commits must have been reported by the
    // time DestroyObjectsBatched returns.
    SetBatchDeleteCommitObserver(nullptr);
    StopBatchDeleteThread();

    // 600 = 256 + 256 + 88: a batch goes out when it is full, and the rest follows as a smaller
    // one.
    EXPECT_EQ(s_Commits, std::vector<uint32_t>({256, 256, 88}));
    EXPECT_EQ(before - Object::GetLoadedObjectCount(), 600u);
    EXPECT_EQ(TakeDestructorThreadNames().size(), 600u);
}

TEST_F(BatchDeleteThreadTest, IDsWithoutObjectsAreSkipped)
{
    CreateBatchDeleteThread();
    std::vector<int32_t> ids = MakeAssets(2);
    // The bad IDs sit between the two real ones, so the last asset is deleted only if the loop
    // goes on past them.
    ids.insert(ids.begin() + 1, {0, 987654321, -7});
    const size_t before = Object::GetLoadedObjectCount();

    DestroyObjectsBatched(ids.data(), ids.size());
    StopBatchDeleteThread();

    EXPECT_EQ(before - Object::GetLoadedObjectCount(), 2u);
    EXPECT_EQ(TakeDestructorThreadNames().size(), 2u);
}

TEST_F(BatchDeleteThreadTest, ManyBatchesPassThroughTheStreamWhileTheThreadCatchesUp)
{
    // Far more pointer bytes than the smallest stream holds: the writer waits for the reader.
    CreateBatchDeleteThread();
    const size_t destroyed = DestroyInRounds(8, 2000);
    StopBatchDeleteThread();
    // 8 rounds of 2000 must give 16000 records: a lost pointer lowers the count and one deleted
    // twice could raise it.
    EXPECT_EQ(TakeDestructorThreadNames().size(), destroyed);
}

// Waiting for the thread leaves it running and returns once everything committed before has been
// deleted: the engine's shutdown waits so before any manager goes, since the destructors it runs
// may still reach them.
TEST_F(BatchDeleteThreadTest, WaitingReturnsOnceEveryBatchCommittedBeforeIsDeleted)
{
    CreateBatchDeleteThread();
    const size_t destroyed = DestroyInRounds(4, 1000);
    WaitForBatchDeletion();
    EXPECT_TRUE(IsBatchDeleteThreadRunning());
    // The names are taken with the thread still alive, which works only because the wait has
    // covered all 4000 assets.
    EXPECT_EQ(TakeDestructorThreadNames(), std::vector<std::string>(destroyed, kThreadName));
    WaitForBatchDeletion(); // nothing sent since: returns at once
    StopBatchDeleteThread();
    WaitForBatchDeletion(); // without the thread: nothing to wait for
}

TEST(BatchDeleteStreamSize, FollowsTheDevicePhysicalMemory)
{
    struct Case
    {
        int memoryMB;
        size_t size;
    };
    // 2047 and 2048 pin the step: below 2048 MB the stream has 256 KiB, from there on 1 MiB, and
    // more memory doesn't raise it further.
    for (const Case& c :
         {Case{512, 256 * 1024}, Case{2047, 256 * 1024}, Case{2048, 1024 * 1024}, Case{16384, 1024 * 1024}})
        EXPECT_EQ(GetBatchDeleteStreamSize(c.memoryMB), c.size) << c.memoryMB << " MB";
}

TEST_F(BatchDeleteThreadTest, CreatingTwiceKeepsOneThreadAndStoppingTwiceIsHarmless)
{
    CreateBatchDeleteThread();
    // The second call must not start another thread, as a single stop has to be enough to end it.
    CreateBatchDeleteThread();
    const std::vector<int32_t> ids = MakeAssets(1);
    DestroyObjectsBatched(ids.data(), ids.size());
    StopBatchDeleteThread();
    StopBatchDeleteThread();
    EXPECT_EQ(TakeDestructorThreadNames(), std::vector<std::string>(1, kThreadName));
}
} // namespace
