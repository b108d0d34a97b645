// Objects reach persistent objects only through the installed loader: dereferencing asks it
// once for an object the table does not hold, never for one it holds, and without a loader a
// persistent reference resolves to nothing.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/BaseClasses/ObjectLoader.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tests/ObjectModelTestEnvironment.h"
#include "Runtime/BaseClasses/Tests/ObjectTestClasses.h"

namespace
{
// Keeps the IDs from each load entry point in a list of its own and answers both with one preset
// pointer. A test can then check whether the loader was reached, with which ID and how often,
// without any file on disk.
class RecordingLoader : public IObjectLoader
{
public:
    Object* LoadMissingObject(int32_t instanceID) override
    {
        missing.push_back(instanceID);
        return answer;
    }
    Object* ProduceReferencedObject(int32_t instanceID) override
    {
        loadingThread.push_back(instanceID);
        return answer;
    }
    Object* FindPendingObject(int32_t) override { return nullptr; }
    bool IsObjectAvailable(int32_t instanceID) override { return instanceID == availableID; }
    void MakeObjectNotPersistent(int32_t instanceID, int) override { madeNotPersistent.push_back(instanceID); }
    void InstanceIDToFileAndLocalID(int32_t, int32_t& fileIndex, int64_t& localID) override
    {
        // Neither value is 0, which is what the query test's variables start from, so reading 3
        // and 77 back shows that the loader filled them.
        fileIndex = 3;
        localID = 77;
    }
    int32_t FileAndLocalIDToInstanceID(int32_t, int64_t) override { return 42; }

    std::vector<int32_t> missing;
    std::vector<int32_t> loadingThread;
    std::vector<int32_t> madeNotPersistent;
    Object* answer = nullptr;
    int32_t availableID = 0;
};

// Swaps the test's loader in for the environment's persistent manager and puts it back.
class ObjectLoaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The previous loader has to be read before it is replaced. TearDown must put it back,
        // because m_Loader dies with the fixture and the global pointer would otherwise dangle.
        m_Previous = GetObjectLoader();
        SetObjectLoader(&m_Loader);
    }
    void TearDown() override { SetObjectLoader(m_Previous); }

    RecordingLoader m_Loader;
    IObjectLoader* m_Previous = nullptr;
};
} // namespace

TEST_F(ObjectLoaderTest, AMissingObjectIsAskedForOnceAndAHeldOneNever)
{
    TestObjectA* held = CreateObjectFromCode<TestObjectA>(kMemBaseObject);
    const int32_t heldID = held->GetInstanceID();
    EXPECT_EQ(held, PPtrToObject(heldID));
    EXPECT_TRUE(m_Loader.missing.empty());

    // The answer is an object whose own ID is not 1000002, and the lookup is still expected to
    // hand back that same pointer. One entry in the list means one request for one dereference.
    m_Loader.answer = held;
    EXPECT_EQ(held, PPtrToObject(1000002));
    EXPECT_EQ(std::vector<int32_t>{1000002}, m_Loader.missing);
    DestroySingleObject(held);
}

TEST_F(ObjectLoaderTest, NegativeAndZeroIDsNeverReachTheLoader)
{
    EXPECT_EQ(nullptr, PPtrToObject(0));
    EXPECT_EQ(nullptr, PPtrToObject(-24));
    EXPECT_TRUE(m_Loader.missing.empty());
}

TEST_F(ObjectLoaderTest, QueriesAndTranslationsGoThroughTheLoader)
{
    // Only this ID counts as available, so the two queries that follow show that the ID reaches
    // the loader and that its answer comes back.
    m_Loader.availableID = 1000004;
    EXPECT_TRUE(Object::IsObjectAvailable(1000004));
    EXPECT_FALSE(Object::IsObjectAvailable(1000006));
    int32_t fileIndex = 0;
    int64_t localID = 0;
    InstanceIDToFileAndLocalID(1000004, fileIndex, localID);
    EXPECT_EQ(3, fileIndex);
    EXPECT_EQ(77, localID);
    EXPECT_EQ(42, FileAndLocalIDToInstanceID(3, 77));
}

TEST(ObjectLoaderAbsent, PersistentReferencesResolveToNothingWithoutALoader)
{
    // A plain TEST has no fixture to restore the loader, so it is saved here and put back on the
    // last line for the tests that run later.
    IObjectLoader* previous = GetObjectLoader();
    SetObjectLoader(nullptr);
    EXPECT_EQ(nullptr, PPtrToObject(1000002));
    EXPECT_FALSE(Object::IsObjectAvailable(1000002));
    // Starting from -1 makes the zeros expected later prove that the call writes both outputs even
    // without a loader.
    int32_t fileIndex = -1;
    int64_t localID = -1;
    InstanceIDToFileAndLocalID(1000002, fileIndex, localID);
    EXPECT_EQ(0, fileIndex);
    EXPECT_EQ(0, localID);
    EXPECT_EQ(0, FileAndLocalIDToInstanceID(1, 5));
    SetObjectLoader(previous);
}
