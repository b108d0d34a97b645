/*
 * Checks how a LoadOperation brings a list of instance IDs into memory: a loading thread reads the
 * objects, then the main thread integrates them in slices as the preload manager is updated. Each
 * test writes its assets to a file, destroys the originals and queues one operation with their
 * IDs. It then drives the manager either step by step or until the operation is done. Because
 * reading and integrating are separate, the tests can look at the state between them, where
 * everything is read but no object can be found by its ID yet.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/PersistentTestFiles.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

namespace
{
// The upload the test's "graphics layer" reports for objects named "upload...".
AsyncUploadCommand s_Upload;
// The version a handle remembers. An upload counts as pending while the command still has this
// version.
constexpr uint32_t kRecordedVersion = 5;

// A search from the end limited to position 0 matches only at the start of the name: "upload0"
// gives 0 and receives a handle, while "asset1" gives no match and returns an empty one.
AsyncUploadHandle PendingUploadOfNamedObjects(Object* object)
{
    AsyncUploadHandle handle;
    if (std::string(object->GetName()).rfind("upload", 0) != 0)
        return handle;
    handle.command = &s_Upload;
    handle.version = kRecordedVersion;
    return handle;
}

class LoadOperationTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        // The loading thread is stopped before the manager, the hooks and the operation are given
        // up, as it may use all of them. The operation stays null in a test that queues nothing.
        StopPreloadManager();
        ReleasePreloadManager();
        SetAsyncUploadManagerHooks({nullptr, nullptr});
        if (m_Operation != nullptr)
            m_Operation->Release();
    }

    // Writes one named asset per name at local IDs 1, 2, ... and returns their instance IDs,
    // none of them in memory.
    std::vector<int32_t> WriteAssets(const std::vector<std::string>& names)
    {
        const std::string path = MakeTestFilePath("sharedassets0.assets");
        std::vector<Object*> made;
        std::vector<TestFileObject> objects;
        for (size_t i = 0; i < names.size(); ++i)
        {
            PreloadData* asset = CreateObjectFromCode<PreloadData>();
            asset->SetName(names[i].c_str());
            made.push_back(asset);
            objects.push_back(TestFileObject{asset, int64_t(i + 1)});
        }
        EXPECT_TRUE(WriteTestFile(path, objects));
        // With the originals gone, an object found later under one of the returned IDs has to come
        // from the file.
        for (Object* object : made)
            DestroySingleObject(object);
        std::vector<int32_t> ids;
        // Local IDs start at 1, so names[0] lies at 1 and names[i] at i + 1; the returned IDs keep
        // the order of the names.
        for (size_t i = 0; i < names.size(); ++i)
            ids.push_back(
                GetPersistentManager().PathAndLocalIDToInstanceID(core::string(path.c_str()), int64_t(i + 1)));
        m_Path = path;
        return ids;
    }

    // The fixture keeps the operation and releases it in TearDown. There is room for one, so a
    // test should queue once.
    LoadOperation* Queue(const std::vector<int32_t>& ids)
    {
        m_Operation = TEVRA_NEW(LoadOperation, kMemFile)(kMemFile);
        m_Operation->SetInstanceIDs(ids.data(), ids.size());
        GetPreloadManager().AddToQueue(m_Operation);
        return m_Operation;
    }

    // Starts the loading thread and waits for the operation's loading step, integrating nothing.
    bool WaitForLoadingStep()
    {
        GetPreloadManager().UpdatePreloadingSingleStep(0, 0);
        return threadtests::WaitUntil([&]
                                      { return m_Operation->GetStatus() == PreloadManagerOperation::kStatusLoaded; });
    }

    // The number of frames is bounded, so an operation that never finishes fails the test instead
    // of hanging it.
    bool PumpUntilDone()
    {
        for (int frame = 0; frame < 10000 && !m_Operation->IsDone(); ++frame)
        {
            GetPreloadManager().UpdatePreloading();
            ++m_Frames;
        }
        return m_Operation->IsDone();
    }

    // IDToPointer only looks in memory and loads nothing, so counting does not disturb what is
    // being observed.
    static int CountInMemory(const std::vector<int32_t>& ids)
    {
        int count = 0;
        for (int32_t id : ids)
            count += Object::IDToPointer(id) != nullptr ? 1 : 0;
        return count;
    }

    std::string m_Path;
    LoadOperation* m_Operation = nullptr;
    int m_Frames = 0;
};

std::vector<std::string> Names(const char* prefix, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}
} // namespace

TEST_F(LoadOperationTest, ReadsTheListOnTheLoadingThreadAndWakesItOnTheMainThreadInTimeSlices)
{
    // More objects than the first block of the awake queue holds, all queued before the main
    // thread drains any.
    const std::vector<std::string> names = Names("asset", 1500);
    const std::vector<int32_t> ids = WriteAssets(names);
    Queue(ids);
    ASSERT_TRUE(WaitForLoadingStep());
    // Progress covers the reading step, so it is already full while no object has been integrated.
    EXPECT_FLOAT_EQ(1.0f, m_Operation->GetProgress());
    EXPECT_EQ(0, CountInMemory(ids)) << "read, not yet integrated";

    EXPECT_FALSE(GetPreloadManager().UpdatePreloadingSingleStep(0, 0)) << "a budget of 0 integrates nothing";
    EXPECT_EQ(0, CountInMemory(ids));

    ASSERT_TRUE(PumpUntilDone());
    ASSERT_EQ(1500, CountInMemory(ids));
    // Samples the indices 0, 499, 998 and 1497, enough to notice names that were mixed up along
    // the list.
    for (size_t i = 0; i < ids.size(); i += 499)
        EXPECT_EQ(names[i], Object::IDToPointer(ids[i])->GetName());
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
}

TEST_F(LoadOperationTest, AnUploadStillOnItsWayHoldsTheIntegrationUntilItsVersionMoves)
{
    SetAsyncUploadManagerHooks({nullptr, &PendingUploadOfNamedObjects});
    // Equal to the version in the handle, so the upload of "upload0" starts out as pending.
    s_Upload.version = kRecordedVersion;
    const std::vector<int32_t> ids = WriteAssets({"upload0", "asset1", "asset2"});
    Queue(ids);
    ASSERT_TRUE(WaitForLoadingStep());

    // These updates could integrate the two plain assets, but the pending upload holds them back
    // too.
    for (int frame = 0; frame < 10; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FALSE(m_Operation->IsDone());
    EXPECT_EQ(0, CountInMemory(ids)) << "uploads are integrated before the rest";

    // 6 no longer matches the 5 in the handle, which marks the upload as finished and frees the
    // integration.
    s_Upload.version = kRecordedVersion + 1;
    ASSERT_TRUE(PumpUntilDone());
    EXPECT_EQ(3, CountInMemory(ids));
}

TEST_F(LoadOperationTest, ObjectsThatNoFileHoldsAreSkipped)
{
    std::vector<int32_t> ids = WriteAssets({"asset0", "asset1"});
    const int32_t absent = GetPersistentManager().PathAndLocalIDToInstanceID(core::string(m_Path.c_str()), 99);
    // An instance ID can be had for a path where no file exists; the failure shows up only when
    // the object is read.
    const int32_t missingFile =
        GetPersistentManager().PathAndLocalIDToInstanceID(core::string(MakeTestFilePath("missing.assets").c_str()), 1);
    // The list is now asset0, absent, asset1, and the missing file's ID follows at the end. That
    // is why "asset1" is looked up at index 2 below, and why it also proves that loading goes on
    // after a gap.
    ids.insert(ids.begin() + 1, absent);
    ids.push_back(missingFile);

    LogCapture capture;
    Queue(ids);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(m_Operation->IsDone());
    EXPECT_EQ(nullptr, Object::IDToPointer(absent));
    EXPECT_EQ(nullptr, Object::IDToPointer(missingFile));
    EXPECT_STREQ("asset0", Object::IDToPointer(ids[0])->GetName());
    EXPECT_STREQ("asset1", Object::IDToPointer(ids[2])->GetName());
}
