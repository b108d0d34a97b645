#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/Tests/PlayerSettingsTestHelpers.h"
#include "Runtime/Misc/Tests/StoredResourceManager.h"
#include "Runtime/Testing/LogCapture.h"

using namespace settings_tests;

namespace
{
std::vector<int32_t> RecordObjects(const ResourceManager& manager)
{
    std::vector<int32_t> objects;
    for (const ResourceManager_Dependency& record : manager.GetDependentAssets())
        objects.push_back(record.m_Object.GetInstanceID());
    return objects;
}

// The same stored data read through the type tree, and as plain data.
enum class Reader
{
    kTypeTree,
    kPlain
};

bool ReadInto(ResourceManager& manager, StoredResourceManager& stored, Reader reader)
{
    if (reader == Reader::kPlain)
    {
        BinaryWrite writer;
        writer.Transfer(stored, "Base");
        BinaryRead read(writer.GetData(), writer.GetSize());
        manager.VirtualTransfer(read);
        return !read.HasError() && read.AtEnd();
    }
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    generate.TransferRoot(stored, manager.GetType());
    BinaryWrite writer;
    writer.Transfer(stored, "Base");
    SafeBinaryRead read(tree, writer.GetData(), writer.GetSize());
    manager.VirtualTransfer(read);
    return !read.HasError();
}

class ResourceManagerTest : public SettingsTest
{
};

TEST_F(ResourceManagerTest, StoredFormIsAMapOfPathsAndAVectorOfDependencyRecords)
{
    ResourceManager* manager = Construct<ResourceManager>();
    TypeTree tree;
    GenerateTree(*manager, tree);
    EXPECT_EQ(ChildNames(tree, 0), (std::vector<std::string>{"m_Container", "m_DependentAssets"}));

    const int container = tree.FindChild(0, "m_Container");
    EXPECT_STREQ(tree.GetTypeName(container), "map");
    const int pair = tree.FindChild(tree.FindChild(container, "Array"), "data");
    EXPECT_STREQ(tree.GetTypeName(pair), "pair");
    EXPECT_STREQ(tree.GetTypeName(tree.FindChild(pair, "first")), "string");
    EXPECT_STREQ(tree.GetTypeName(tree.FindChild(pair, "second")), "PPtr<Object>");

    const int dependencies = tree.FindChild(0, "m_DependentAssets");
    EXPECT_STREQ(tree.GetTypeName(dependencies), "vector");
    const int record = tree.FindChild(tree.FindChild(dependencies, "Array"), "data");
    EXPECT_STREQ(tree.GetTypeName(record), "ResourceManager_Dependency");
    EXPECT_EQ(ChildNames(tree, record), (std::vector<std::string>{"m_Object", "m_Dependencies"}));
    EXPECT_TRUE(manager->HasNoObjectReferences());
}

TEST_F(ResourceManagerTest, ReadingSortsTheDependencyRecordsAndKeepsEveryPathEntry)
{
    for (Reader reader : {Reader::kTypeTree, Reader::kPlain})
    {
        SCOPED_TRACE(reader == Reader::kPlain ? "plain" : "type tree");
        StoredResourceManager stored;
        stored.Add("textures/logo", 11);
        stored.Add("sounds/boom", 12);
        stored.Add("textures/logo", 13);
        stored.Add("Mixed/Case", 14);
        stored.Depends(30, {1, 2});
        stored.Depends(10, {3});
        stored.Depends(20, {});
        ResourceManager* manager = Construct<ResourceManager>();
        ASSERT_TRUE(ReadInto(*manager, stored, reader));

        EXPECT_EQ(RecordObjects(*manager), (std::vector<int32_t>{10, 20, 30}));
        EXPECT_EQ(manager->GetDependentAssets()[2].m_Dependencies.size(), 2u);
        std::vector<int32_t> logo = RangeIDs(manager->GetPathRange("Textures/LOGO"));
        std::sort(logo.begin(), logo.end());
        EXPECT_EQ(logo, (std::vector<int32_t>{11, 13})) << "any letter case finds both entries";
        EXPECT_EQ(RangeIDs(manager->GetPathRange("sounds/boom")), std::vector<int32_t>{12});
        EXPECT_TRUE(RangeIDs(manager->GetPathRange("missing")).empty());
        EXPECT_TRUE(RangeIDs(manager->GetPathRange("Mixed/Case")).empty()) << "keys are taken as stored";
        EXPECT_EQ(manager->GetContainer().size(), 4u);
    }
}

TEST_F(ResourceManagerTest, ReadingReplacesWhatWasReadBefore)
{
    ResourceManager* manager = Construct<ResourceManager>();
    StoredResourceManager first;
    first.Add("a", 1);
    first.Depends(5, {6});
    ASSERT_TRUE(ReadInto(*manager, first, Reader::kPlain));
    StoredResourceManager second;
    second.Add("b", 2);
    ASSERT_TRUE(ReadInto(*manager, second, Reader::kPlain));
    EXPECT_TRUE(RangeIDs(manager->GetPathRange("a")).empty());
    EXPECT_EQ(RangeIDs(manager->GetPathRange("b")), std::vector<int32_t>{2});
    EXPECT_TRUE(manager->GetDependentAssets().empty());
}

TEST_F(ResourceManagerTest, WritingAndReadingBackGivesTheSameTables)
{
    StoredResourceManager stored;
    stored.Add("b", 2);
    stored.Add("a", 1);
    stored.Depends(7, {8, 9});
    ResourceManager* source = Construct<ResourceManager>();
    ASSERT_TRUE(ReadInto(*source, stored, Reader::kPlain));
    ResourceManager* copy = Construct<ResourceManager>();
    ASSERT_TRUE(ReadPlain(*copy, WritePlain(*source)));
    EXPECT_EQ(RangeIDs(copy->GetPathRange("a")), std::vector<int32_t>{1});
    EXPECT_EQ(RangeIDs(copy->GetPathRange("b")), std::vector<int32_t>{2});
    ASSERT_EQ(copy->GetDependentAssets().size(), 1u);
    EXPECT_EQ(copy->GetDependentAssets()[0].m_Dependencies[1].GetInstanceID(), 9);
    ASSERT_TRUE(RoundTripWithTree(*source, *copy));
    EXPECT_EQ(copy->GetContainer().size(), 2u);
}

TEST_F(ResourceManagerTest, RemappingVisitsEveryReferenceAndWritesBack)
{
    StoredResourceManager stored;
    stored.Add("b", 2);
    stored.Add("a", 1);
    stored.Depends(7, {8, 9});
    ResourceManager* manager = Construct<ResourceManager>();
    ASSERT_TRUE(ReadInto(*manager, stored, Reader::kPlain));
    RecordingFunctor functor;
    functor.offset = 100;
    PPtrRemapTransfer remap(&functor, true);
    manager->VirtualTransfer(remap);
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{1, 2, 7, 8, 9}));
    EXPECT_EQ(RangeIDs(manager->GetPathRange("a")), std::vector<int32_t>{101});
    EXPECT_EQ(RangeIDs(manager->GetPathRange("b")), std::vector<int32_t>{102});
    EXPECT_EQ(manager->GetDependentAssets()[0].m_Dependencies[0].GetInstanceID(), 108);
}

TEST_F(ResourceManagerTest, CountsBeyondTheStoredDataAreRefused)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> words;
    };
    const Case cases[] = {
        {"container count far beyond the data", {0x3FFFFFFF}},
        {"negative container count", {-1}},
        {"dependency count far beyond the data", {0, 0x7FFFFFFF}},
        {"truncated dependency record", {0, 1, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(c.words.size() * 4);
        memcpy(bytes.data(), c.words.data(), bytes.size());
        ResourceManager* manager = Construct<ResourceManager>();
        LogCapture capture;
        EXPECT_FALSE(ReadPlain(*manager, bytes));
        EXPECT_FALSE(capture.Text().empty()) << "refused with a message";
        EXPECT_LE(manager->GetContainer().size(), 1u);
        EXPECT_LE(manager->GetDependentAssets().size(), 1u);
    }
}

} // namespace
