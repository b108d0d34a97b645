/*
 * Checks how PreloadData is registered, described and stored by running its VirtualTransfer with
 * different transfer objects: a type tree generator, a binary writer and an ID remapper. The
 * fixture creates a fresh object for a test and destroys it afterwards. Two small stubs turn IDs
 * into easily recognised numbers, so a result shows which path a value took. The field order
 * appears both in the tree and in the byte offsets, so a change to it has to be made in both
 * tests.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/FileReferenceMap.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Stores instance ID n as path ID 10 n of the file itself.
class TenfoldReferences : public IFileReferenceMap
{
public:
    void InstanceIDToFileReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) override
    {
        fileID = 0;
        // Differs from the instance ID on purpose: 3 has to appear in the stream as 30, so a raw
        // instance ID would be noticed. The cast comes first so that the product is computed in 64
        // bits.
        pathID = int64_t(instanceID) * 10;
    }
};

// Records the order of the visits, and returns a changed ID so that the test can see it written
// back: 5 becomes 1005.
class RecordingRemap : public GenerateIDFunctor
{
public:
    int32_t RemapID(int32_t oldInstanceID, uint32_t) override
    {
        visited.push_back(oldInstanceID);
        return oldInstanceID + 1000;
    }
    std::vector<int32_t> visited;
};

class PreloadDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Data = CreateObjectFromCode<PreloadData>();
    }
    void TearDown() override { DestroySingleObject(m_Data); }

    PreloadData* m_Data = nullptr;
};

uint32_t ReadU32(const uint8_t* bytes)
{
    uint32_t value;
    // Copied because an offset into the stream need not be aligned for a 32-bit read. The value is
    // taken in the host's byte order.
    memcpy(&value, bytes, sizeof(value));
    return value;
}
} // namespace

TEST_F(PreloadDataTest, IsTheClassOfID150AndIsNotTracedThrough)
{
    EXPECT_EQ(150, PreloadData::GetTypeStatic()->persistentTypeID);
    EXPECT_STREQ("PreloadData", m_Data->GetClassName());
    EXPECT_TRUE(m_Data->IsDerivedFrom(TypeOf<NamedObject>()));
    // The class stores a list of object references and still answers that it has none, both for
    // the type and for the object.
    EXPECT_TRUE(HasNoObjectReferencesAttribute(PreloadData::GetTypeStatic()));
    EXPECT_TRUE(m_Data->HasNoObjectReferences());
}

TEST_F(PreloadDataTest, TheTypeTreeNamesTheStoredFieldsInOrder)
{
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    m_Data->VirtualTransfer(generate);
    ASSERT_FALSE(tree.IsEmpty());
    EXPECT_STREQ("PreloadData", tree.GetTypeName(0));

    struct Field
    {
        const char* name;
        const char* type;
        bool alignedAfter;
    };
    const Field fields[] = {
        {"m_Name", "string", false},
        {"m_Assets", "vector", true},
        {"m_Dependencies", "vector", true},
        {"m_ExplicitDataLayout", "bool", false},
    };
    // Walks the siblings instead of looking fields up by name, so the order is checked too. A
    // missing field ends the walk at kNone and stops the test before that index is used.
    int child = tree.GetFirstChild(0);
    for (const Field& field : fields)
    {
        ASSERT_NE(TypeTree::kNone, child) << field.name;
        EXPECT_STREQ(field.name, tree.GetFieldName(child));
        EXPECT_STREQ(field.type, tree.GetTypeName(child)) << field.name;
        EXPECT_EQ(field.alignedAfter, (tree.GetNode(child).m_MetaFlag & kMetaAlignAfter) != 0) << field.name;
        child = tree.GetNextSibling(child);
    }
    EXPECT_EQ(TypeTree::kNone, child) << "no other stored field";

    const int flag = tree.FindChild(0, "m_ExplicitDataLayout");
    EXPECT_EQ(1, tree.GetNode(flag).m_ByteSize);
    // A vector field holds an "Array" node, which holds the "data" node, so the element type lies
    // two levels below the field.
    const int element = tree.FindChild(tree.FindChild(tree.FindChild(0, "m_Assets"), "Array"), "data");
    ASSERT_NE(TypeTree::kNone, element);
    EXPECT_STREQ("PPtr<Object>", tree.GetTypeName(element));
    const int name = tree.FindChild(tree.FindChild(tree.FindChild(0, "m_Dependencies"), "Array"), "data");
    ASSERT_NE(TypeTree::kNone, name);
    EXPECT_STREQ("string", tree.GetTypeName(name));
}

TEST_F(PreloadDataTest, ThePlainStreamAlignsAfterEachListButNotAfterTheFlag)
{
    m_Data->m_Assets = {3, 4};
    m_Data->m_Dependencies.push_back(core::string("a"));
    m_Data->m_Dependencies.push_back(core::string("bc"));
    m_Data->m_ExplicitDataLayout = true;

    TenfoldReferences references;
    // With this flag and the map, a reference is written as a 32-bit file ID and a 64-bit path ID,
    // 12 bytes together.
    BinaryWrite writer(kTransferFileReferences);
    writer.SetFileReferenceMap(&references);
    m_Data->VirtualTransfer(writer);

    // name (4) | count 2, {0, 30}, {0, 40} (28, padded to 32) | count 2, "a" (8), "bc" (8) | 1
    ASSERT_EQ(53u, writer.GetSize());
    // The size assertion above must stop the test on a short stream, because the reads below go up
    // to offset 52, the last of 53 bytes.
    const uint8_t* bytes = writer.GetData();
    EXPECT_EQ(2u, ReadU32(bytes + 4));
    EXPECT_EQ(0u, ReadU32(bytes + 8));
    EXPECT_EQ(30u, ReadU32(bytes + 12));
    // Upper half of the first path ID, which fills offsets 12 to 19. The second file ID lies at 20
    // and the second path ID starts at 24.
    EXPECT_EQ(0u, ReadU32(bytes + 16));
    EXPECT_EQ(40u, ReadU32(bytes + 24));
    EXPECT_EQ(2u, ReadU32(bytes + 32));
    EXPECT_EQ(1u, ReadU32(bytes + 36));
    EXPECT_EQ('a', bytes[40]);
    // "a" takes 4 bytes of length, 1 character and 3 of padding, so the next string starts at 36 +
    // 8 = 44.
    EXPECT_EQ(2u, ReadU32(bytes + 44));
    EXPECT_EQ(0, memcmp(bytes + 48, "bc", 2));
    // "bc" ends at 48 + 2 = 50 and is padded to 52. Nothing follows the flag; padding after it
    // would make the size 56.
    EXPECT_EQ(1, bytes[52]);
}

TEST_F(PreloadDataTest, RemappingVisitsOnlyTheAssets)
{
    m_Data->m_Assets = {5, 6, 7};
    m_Data->m_Dependencies.push_back(core::string("sharedassets1.assets"));
    RecordingRemap remap;
    PPtrRemapTransfer transfer(&remap, true);
    m_Data->VirtualTransfer(transfer);
    // The dependencies are strings and offer no ID to the remapper, so three assets give three
    // visits.
    EXPECT_EQ((std::vector<int32_t>{5, 6, 7}), remap.visited);
    EXPECT_EQ((std::vector<int32_t>{1005, 1006, 1007}),
              std::vector<int32_t>(m_Data->m_Assets.begin(), m_Data->m_Assets.end()));
    ASSERT_EQ(1u, m_Data->m_Dependencies.size());
    EXPECT_STREQ("sharedassets1.assets", m_Data->m_Dependencies[0].c_str());
}
