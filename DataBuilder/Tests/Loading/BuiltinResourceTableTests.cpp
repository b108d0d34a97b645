/*
 * Checks a table that turns a resource name plus a class into an instance ID, and that ID into a
 * loaded object. The first fixture uses the built-in rows, so its tests cover sorting, exact
 * lookup and the message for a resource that cannot be had. The second fixture writes a small
 * resources file, redirects the built-in path to it and fills a table with its own rows, so
 * loading, refusal and unloading run against real objects. Both compute expected instance IDs from
 * the resource path and a local identifier, and that path has to match the one the table uses.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "DataBuilder/Tests/Loading/UnloadTestClasses.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/PersistentTestFiles.h"

namespace
{
const char* const kResourcePath = "Library/tevra default resources";
const char* const kMissingMessage = " could not be loaded from the resource file!";

const TypeRecord* ClassByID(int32_t classID)
{
    return TypeManager::Get().FindTypeByClassID(classID);
}

// Derives the expected ID from path and local identifier instead of a fixed number. Asking for an
// ID loads nothing: a test below finds BuiltinID(5) not alive before its first request.
int32_t BuiltinID(int64_t localIdentifier)
{
    return GetPersistentManager().PathAndLocalIDToInstanceID(kResourcePath, localIdentifier);
}

// An entry whose class is not registered has a null type. The -1 places it before entries of the
// same name with a real class, which is the order the table is expected to keep.
int32_t ClassIDOf(const BuiltinResourceEntry& entry)
{
    return entry.type != nullptr ? entry.type->persistentTypeID : -1;
}

class BuiltinResourceTableTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
};

TEST_F(BuiltinResourceTableTest, InitializeListsEveryResourceSortedByNameThenClass)
{
    BuiltinResourceTable table(kMemResource);
    EXPECT_FALSE(table.IsReady());
    table.Initialize();
    EXPECT_TRUE(table.IsReady());
    EXPECT_STREQ(table.GetResourcePath().c_str(), kResourcePath);

    size_t rowCount = 0;
    BuiltinResourceTable::GetBuiltinResourceRows(rowCount);
    const dynamic_array<BuiltinResourceEntry>& entries = table.GetResources();
    ASSERT_EQ(entries.size(), rowCount);
    EXPECT_EQ(rowCount, 67u);
    // The order is strict: two neighbours with the same name need rising class IDs, so a repeated
    // pair of name and class fails as well.
    for (size_t i = 1; i < entries.size(); ++i)
    {
        const int order = strcmp(entries[i - 1].name, entries[i].name);
        EXPECT_TRUE(order < 0 || (order == 0 && ClassIDOf(entries[i - 1]) < ClassIDOf(entries[i])))
            << entries[i - 1].name << " before " << entries[i].name;
    }
    // The three "Arial.ttf" entries: the font (no class in this build) first, then by class ID.
    std::vector<int64_t> arial;
    for (const BuiltinResourceEntry& entry : entries)
    {
        if (strcmp(entry.name, "Arial.ttf") == 0)
        {
            arial.push_back(entry.localIdentifier);
            EXPECT_EQ(entry.instanceID, BuiltinID(entry.localIdentifier));
        }
    }
    // The sort keys are -1 for the entry without a class, then 21 and 28. That gives 10102, 10100,
    // 10103, although the local identifiers themselves do not rise.
    EXPECT_EQ(arial, (std::vector<int64_t>{10102, 10100, 10103}));
}

TEST_F(BuiltinResourceTableTest, FindsAnEntryOnlyByItsNameAndExactClass)
{
    BuiltinResourceTable table(kMemResource);
    table.Initialize();
    struct Case
    {
        int32_t classID;
        const char* name;
        int64_t localIdentifier; // 0: not found
    };
    const Case cases[] = {
        {28, "Arial.ttf", 10103},
        {21, "Arial.ttf", 10100},
        {43, "Arial.ttf", 0},
        {28, "TevraSplash-cube.png", 10403},
        {213, "TevraSplash-cube.png", 10404},
        {28, "Soft.psd", 10001},
        {27, "Soft.psd", 0}, // the texture base class of the entry's class
        {48, "Internal-ErrorShader.shader", 17},
        {72, "Internal-BlendShape.compute", 301},
        {43, "Sphere.fbx", 10200},
        {114, "GameSkin/GameSkin.guiskin", 11000},
        {28, "GameSkin/slidert humb hover.png", 11012},
        {28, "GameSkin/textfield hover.png", 11026},
        {115, "TextStyleSheet", 19004},
        {28, "gameskin/box.png", 0}, // names compare byte for byte
        {28, "Default-Material.mat", 0},
        {43, "", 0},
    };
    for (const Case& c : cases)
    {
        // 0 means "not found" both in the case list and in the table's answer, so it is passed on
        // as it is. Other values become instance IDs: class 28 with "Arial.ttf" expects
        // BuiltinID(10103).
        const int32_t expected = c.localIdentifier != 0 ? BuiltinID(c.localIdentifier) : 0;
        EXPECT_EQ(table.GetResourceInstanceID(ClassByID(c.classID), c.name), expected)
            << c.name << " as class " << c.classID;
    }
    // No module registers the font class; a record for its ID still finds nothing.
    EXPECT_EQ(table.GetResourceInstanceID(TypeManager::Get().GetPlaceholderType(128), "Arial.ttf"), 0);
}

TEST_F(BuiltinResourceTableTest, GetResourceTellsWhenItCannotAnswerExceptForOtherNamesBeforeInitialisation)
{
    struct Case
    {
        bool initialized;
        int32_t classID;
        const char* name;
        bool message;
    };
    const Case cases[] = {
        {false, 43, "Cube.fbx", false},            // not ready: silently nothing
        {false, 28, "Soft.psd", true},             // looked up before initialisation, not listed yet
        {false, 21, "Default-Material.mat", true}, // never listed
        {true, 21, "Default-Material.mat", true},
        {true, 43, "Arial.ttf", true},   // listed under other classes
        {true, 28, "Soft.psd", true},    // listed, but its file has no such object here
        {true, 28, "Nothing.png", true}, // not listed
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own table, so an initialised one cannot influence the cases that need
        // it uninitialised.
        BuiltinResourceTable table(kMemResource);
        if (c.initialized)
            table.Initialize();
        // Capturing begins after Initialize, so the check below sees what GetResource logs and
        // nothing from filling the table.
        LogCapture capture;
        EXPECT_EQ(table.GetResource(ClassByID(c.classID), c.name), nullptr);
        // Compared in both directions: a case with message set to false fails if the text does
        // appear.
        EXPECT_EQ(capture.Contains(std::string("The resource ") + c.name + kMissingMessage), c.message);
    }
}

TEST_F(BuiltinResourceTableTest, InstanceIDLookupAndUnloadingNeverLog)
{
    BuiltinResourceTable table(kMemResource);
    table.Initialize();
    LogCapture capture;
    EXPECT_EQ(table.GetResourceInstanceID(ClassByID(43), "Nothing.fbx"), 0);
    // Neither name was loaded through this table before. Unloading has to accept that quietly, for
    // an unknown name as well as for "Cube.fbx".
    table.UnloadResource(ClassByID(43), "Nothing.fbx");
    table.UnloadResource(ClassByID(43), "Cube.fbx");
    EXPECT_TRUE(capture.Text().empty()) << capture.Text();
}

// A built-in resources file of one's own, reached through the player's redirect.
class BuiltinResourceFileTest : public UnloadTestFixture
{
protected:
    // The rows carry class IDs as numbers while the tests look up by TypeOf, so this must equal
    // the ID UnloadTestAsset is registered with, or "First.asset" would not be found.
    static constexpr int32_t kAssetClassID = 940100;
    static constexpr int32_t kNoTraceClassID = 940101;

    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        const std::filesystem::path folder = MakeTestFilePath("application");
        std::filesystem::create_directories(folder / "Data");
        UnloadTestAsset* first = Make<UnloadTestAsset>(false);
        UnloadTestAsset* second = Make<UnloadTestAsset>(false);
        first->SetName("First");
        // A failed write leaves SetUp at once; the test body is then skipped, but TearDown still
        // runs.
        ASSERT_TRUE(WriteTestFile((folder / "Data" / "tevra default resources").string(), {{first, 5}, {second, 6}}));
        // The originals go once they are written, so what the tests find later can only have come
        // from the file.
        DestroySingleObject(first);
        DestroySingleObject(second);
        // The redirect receives the folder above "Data", while the file lies inside "Data".
        SetBuiltinResourcePathRedirects(folder.string().c_str());
        // The file holds local identifiers 5 and 6. The row for 7 names an object that was not
        // written, and the second row for 6 claims a class the stored object does not have.
        static const BuiltinResourceRow kRows[] = {
            {5, "First.asset", kAssetClassID},
            {6, "Second.asset", kAssetClassID},
            {7, "Absent.asset", kAssetClassID},
            {6, "Wrong.asset", kNoTraceClassID},
        };
        m_Table.InitializeWithResources(kRows, 4);
        // Objects loaded from the file do not come from Make, so their IDs are entered in m_Made
        // by hand. 7 is harmless here, as no object ever appears under it.
        for (int64_t id : {5, 6, 7})
            m_Made.push_back(BuiltinID(id));
    }
    void TearDown() override
    {
        // The loaded objects go first, then the file is closed, then the redirect is cleared. The
        // base fixture comes last, after nothing depends on the file any more.
        m_Table.UnloadAllResources();
        // The next test writes its own file under the same path name: close this one.
        GetPersistentManager().UnloadFile(kResourcePath, true);
        GetPersistentManager().SetPathRedirect("library/tevra default resources", "");
        UnloadTestFixture::TearDown();
    }

    BuiltinResourceTable m_Table{kMemResource};
};

TEST_F(BuiltinResourceFileTest, ResourcesLoadFromTheRedirectedFileOnFirstRequest)
{
    EXPECT_FALSE(Alive(BuiltinID(5)));
    Object* first = m_Table.GetResource(TypeOf<UnloadTestAsset>(), "First.asset");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetInstanceID(), BuiltinID(5));
    EXPECT_STREQ(first->GetName(), "First");
    EXPECT_FALSE(Alive(BuiltinID(6))) << "only what was asked for loads";
    // A second request returns the same pointer: an object already in memory is reused, not read
    // again.
    EXPECT_EQ(m_Table.GetResource(TypeOf<UnloadTestAsset>(), "First.asset"), first);
}

TEST_F(BuiltinResourceFileTest, AnObjectOfAnotherClassOrMissingFromTheFileIsRefused)
{
    LogCapture capture;
    // The row is found by name and class, but local identifier 6 holds an UnloadTestAsset, so the
    // loaded object does not fit the class asked for.
    EXPECT_EQ(m_Table.GetResource(TypeOf<UnloadTestNoTraceAsset>(), "Wrong.asset"), nullptr);
    EXPECT_TRUE(capture.Contains(std::string("The resource Wrong.asset") + kMissingMessage));
    EXPECT_EQ(m_Table.GetResource(TypeOf<UnloadTestAsset>(), "Absent.asset"), nullptr);
    EXPECT_TRUE(capture.Contains(std::string("The resource Absent.asset") + kMissingMessage));
    EXPECT_EQ(m_Table.GetResource(TypeOf<NamedObject>(), "First.asset"), nullptr) << "the class must match";
}

TEST_F(BuiltinResourceFileTest, AnUnloadedResourceLoadsAgainAndUnloadingAllEmptiesTheTable)
{
    ASSERT_NE(m_Table.GetResource(TypeOf<UnloadTestAsset>(), "First.asset"), nullptr);
    ASSERT_NE(m_Table.GetResource(TypeOf<UnloadTestAsset>(), "Second.asset"), nullptr);
    // Unloading one resource destroys its object but keeps its row and the open file, which is why
    // the next request can load it again.
    m_Table.UnloadResource(TypeOf<UnloadTestAsset>(), "First.asset");
    EXPECT_FALSE(Alive(BuiltinID(5)));
    EXPECT_TRUE(Alive(BuiltinID(6)));
    EXPECT_NE(m_Table.GetResource(TypeOf<UnloadTestAsset>(), "First.asset"), nullptr)
        << "the file still knows the object";

    m_Table.UnloadAllResources();
    EXPECT_FALSE(Alive(BuiltinID(5)));
    EXPECT_FALSE(Alive(BuiltinID(6)));
    EXPECT_TRUE(m_Table.GetResources().empty());
    EXPECT_FALSE(m_Table.IsReady()) << "an emptied table is filled again by the next initialisation";

    // Emptying the table dropped its rows as well, so it needs a new initialisation before it can
    // answer. One row is enough to show that the file is still usable.
    static const BuiltinResourceRow kRow = {5, "First.asset", kAssetClassID};
    m_Table.InitializeWithResources(&kRow, 1);
    EXPECT_TRUE(m_Table.IsReady());
    Object* again = m_Table.GetResource(TypeOf<UnloadTestAsset>(), "First.asset");
    ASSERT_NE(again, nullptr) << "the file gives its objects again after the table was emptied";
    EXPECT_STREQ(again->GetName(), "First");
}

TEST_F(BuiltinResourceTableTest, TheGlobalTableExistsEmptyUntilInitialised)
{
    // The global table is shared by the whole process, so this holds only as long as no earlier
    // test initialises it.
    EXPECT_FALSE(GetBuiltinResources().IsReady());
    EXPECT_TRUE(GetBuiltinResources().GetResources().empty());
}
} // namespace
