/*
 * Tests the stored forms of a type tree, from writing and reading back to the refusal of damaged
 * data. The helpers write a tree to bytes for a given version and byte order, and read it back
 * while reporting how far the cursor moved. Version 22 stores a count of nodes, a string size,
 * nodes of 32 bytes and then the strings; version 17 uses nodes of 24 bytes, and version 9 is
 * recursive. Many tests share one small tree of seven nodes, so their byte positions depend on its
 * exact shape. Iteration and the sharing of tree data are covered as well.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Serialize/Tests/SerializeTestRecord.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTreeBlob.h"
#include "Runtime/Testing/LogCapture.h"

using namespace serialize_test;

namespace
{
std::vector<uint8_t> Blob(const TypeTree& tree, int version, bool swap = false)
{
    dynamic_array<uint8_t> out(kMemTempAlloc);
    WriteTypeTree(tree, out, version, swap);
    return std::vector<uint8_t>(out.begin(), out.end());
}

// The reader moves the cursor itself, so the distance from the start is the number of bytes used.
// It is reported whether or not the read succeeded.
bool Read(TypeTree& tree, const std::vector<uint8_t>& bytes, int version, bool swap, size_t* consumed = nullptr)
{
    const uint8_t* cursor = bytes.data();
    const bool ok = ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), version, swap);
    if (consumed != nullptr)
        *consumed = static_cast<size_t>(cursor - bytes.data());
    return ok;
}

// Base (Holder) { m_Value int, m_Other float, m_Name string { Array { size, data } } }
void SmallTree(TypeTree& tree)
{
    tree.AddNode("Holder", "Base", 0, -1, 0);
    tree.AddNode("int", "m_Value", 1, 4, 0);
    tree.AddNode("float", "m_Other", 1, 4, 0);
    tree.AddNode("string", "m_Name", 1, -1, kMetaAnyChildAligns);
    tree.AddNode("Array", "Array", 2, -1, 0x4001);
    tree.AddNode("int", "size", 3, 4, 1);
    tree.AddNode("char", "data", 3, 1, 1);
}
} // namespace

TEST(TypeTreeBlobTests, NamesResolveToTheCommonBlockOrTheTreesOwnBuffer)
{
    TypeTree tree;
    SmallTree(tree);
    // The top bit marks an offset into the common block; without it the offset counts from the
    // start of the tree's own buffer.
    EXPECT_EQ(0x80000000u | 225u, tree.GetNode(1).m_TypeStrOffset); // "int"
    EXPECT_EQ(0x80000000u | 849u, tree.GetNode(3).m_TypeStrOffset); // "string"
    EXPECT_EQ(0x80000000u | 49u, tree.GetNode(4).m_TypeStrOffset);  // "Array"
    EXPECT_EQ(0x80000000u | 49u, tree.GetNode(4).m_NameStrOffset);  // "Array"
    // A common name leaves the own buffer alone, so this call does not disturb the contents
    // checked next.
    EXPECT_EQ(0x80000000u | 1147u, tree.StoreString("m_PrefabAsset"));
    // Names of no common entry go to the tree's buffer once each, in order of first use.
    const std::string buffer(tree.GetData().m_StringBuffer.begin(), tree.GetData().m_StringBuffer.end());
    // The explicit length is needed because the text contains zero bytes, at which a plain
    // conversion would stop after "Holder". The three names take 7, 8 and 8 bytes with their
    // terminators, 23 in all, and so start at 0, 7 and 15.
    EXPECT_EQ(std::string("Holder\0m_Value\0m_Other\0", 23), buffer);
    EXPECT_EQ(0u, tree.GetNode(0).m_TypeStrOffset);
    EXPECT_EQ(7u, tree.GetNode(1).m_NameStrOffset);
    // Storing a name again returns its earlier offset and adds nothing, so the size stays at 23.
    EXPECT_EQ(7u, tree.StoreString("m_Value"));
    EXPECT_EQ(23u, tree.GetData().m_StringBuffer.size());
}

TEST(TypeTreeBlobTests, EveryStoredFormRoundTrips)
{
    TestRecord record = MakeFilledRecord();
    TypeTree tree;
    GenerateRecordTree(record, tree);
    for (const int version : {22, 18, 17, 12, 10, 11, 9, 3, 2})
    {
        for (const bool swap : {false, true})
        {
            const std::vector<uint8_t> bytes = Blob(tree, version, swap);
            TypeTree back;
            size_t consumed = 0;
            ASSERT_TRUE(Read(back, bytes, version, swap, &consumed)) << version << " " << swap;
            // Whatever follows a tree in a file is found by where the cursor stops, so a form must
            // use up exactly what it wrote.
            EXPECT_EQ(bytes.size(), consumed) << version;
            // Version 3 stores no meta flags, so alignment marks do not survive it.
            if (version != 3)
            {
                EXPECT_TRUE(IsTypeTreeEqual(tree.Root(), back.Root())) << version << " " << swap;
            }
            ASSERT_EQ(tree.GetNodeCount(), back.GetNodeCount());
            for (int i = 0; i < tree.GetNodeCount(); ++i)
            {
                EXPECT_EQ(tree.GetNode(i).m_Level, back.GetNode(i).m_Level);
                EXPECT_EQ(version == 3 ? 0u : tree.GetNode(i).m_MetaFlag, back.GetNode(i).m_MetaFlag);
                if (version != 3)
                {
                    EXPECT_EQ(tree.GetNode(i).m_Index, back.GetNode(i).m_Index);
                }
            }
        }
    }
}

TEST(TypeTreeBlobTests, BlobKeepsNodesAndStringsExactly)
{
    TypeTree tree;
    SmallTree(tree);
    // Set by hand because AddNode takes no hash; it shows which node sizes carry the field.
    tree.GetNode(2).m_RefTypeHash = 0x1122334455667788ull;
    const std::vector<uint8_t> bytes = Blob(tree, 22);
    // A header of 8 bytes, 7 nodes of 32 and 23 bytes of names make 255 bytes.
    ASSERT_EQ(8u + 7 * 32 + 23, bytes.size());
    uint32_t header[2];
    memcpy(header, bytes.data(), 8);
    EXPECT_EQ(7u, header[0]);
    EXPECT_EQ(23u, header[1]);
    TypeTree back;
    ASSERT_TRUE(Read(back, bytes, 22, false));
    // Compares the raw nodes, 224 bytes in all, so string offsets must come back with the same
    // values and not merely lead to the same names.
    EXPECT_EQ(0, memcmp(tree.GetData().m_Nodes.data(), back.GetData().m_Nodes.data(), 7 * 32));
    EXPECT_STREQ("m_Other", back.GetFieldName(2));

    // Byte-swapped: the hash is kept as stored; 24-byte nodes carry none and read flag 2 as 1.
    const std::vector<uint8_t> swapped = Blob(tree, 22, true);
    TypeTree backSwapped;
    ASSERT_TRUE(Read(backSwapped, swapped, 22, true));
    EXPECT_EQ(0x1122334455667788ull, backSwapped.GetNode(2).m_RefTypeHash);
    EXPECT_EQ(-1, backSwapped.GetNode(3).m_ByteSize);
    std::vector<uint8_t> old = Blob(tree, 17);
    ASSERT_EQ(8u + 7 * 24 + 23, old.size());
    // Skips the header and four nodes of 24 bytes, then takes byte 3 of the node: 8 + 96 + 3 =
    // 107.
    old[8 + 4 * 24 + 3] = 2; // type flags of the "Array" node
    TypeTree backOld;
    ASSERT_TRUE(Read(backOld, old, 17, false));
    EXPECT_EQ(1, backOld.GetNode(4).m_TypeFlags);
    EXPECT_EQ(0u, backOld.GetNode(2).m_RefTypeHash);
}

TEST(TypeTreeBlobTests, EmptyBlobLeavesTheDefaultRoot)
{
    // A node count of zero ends the blob after four bytes. The string size is not read and the two
    // trailing bytes are left to the caller.
    const std::vector<uint8_t> bytes = {0, 0, 0, 0, 99, 99};
    TypeTree tree;
    size_t consumed = 0;
    ASSERT_TRUE(Read(tree, bytes, 22, false, &consumed));
    EXPECT_EQ(4u, consumed);
    // An empty tree still has its default root, so the count is 1; IsEmpty is the call that tells
    // the two cases apart.
    EXPECT_EQ(1, tree.GetNodeCount());
    EXPECT_TRUE(tree.IsEmpty());
}

// The recursive form changes the type names of 32-bit integers when it is stored and read back,
// while the 16-bit name comes through unchanged.
TEST(TypeTreeBlobTests, RecursiveFormNamesIntegersByWidth)
{
    TypeTree tree;
    tree.AddNode("Holder", "Base", 0, -1, 0);
    tree.AddNode("SInt32", "m_A", 1, 4, 0);
    tree.AddNode("UInt32", "m_B", 1, 4, 0);
    tree.AddNode("SInt16", "m_C", 1, 2, 0);
    const std::vector<uint8_t> bytes = Blob(tree, 9);
    TypeTree back;
    ASSERT_TRUE(Read(back, bytes, 9, false));
    EXPECT_STREQ("int", back.GetTypeName(1));
    EXPECT_STREQ("unsigned int", back.GetTypeName(2));
    EXPECT_STREQ("SInt16", back.GetTypeName(3));
}

TEST(TypeTreeBlobTests, IteratorWalksSiblingsParentsAndOffsets)
{
    TypeTree tree;
    SmallTree(tree);
    TypeTreeIterator name = tree.Root().Children().Next().Next();
    EXPECT_STREQ("m_Name", name.Name());
    EXPECT_TRUE(name.Next().IsNull()) << "the last child has no sibling even though deeper nodes follow";
    EXPECT_EQ(tree.Root(), name.Father());
    EXPECT_TRUE(tree.Root().Father().IsNull());
    EXPECT_EQ(name, tree.Root().Children().Last());
    EXPECT_STREQ("data", name.Children().Children().Next().Name());
    // AddNode is given no byte offset, and such a node reports all bits set.
    EXPECT_EQ(0xFFFFFFFFu, name.ByteOffset());
}

TEST(TypeTreeBlobTests, SharedTreesCountTheirUsers)
{
    // The flag makes the data counted and shared. Copying and assigning then add a user, and the
    // inner scope gives its one back, so the count goes 2, 3, 2.
    TypeTree shared(kMemTypeTree, true);
    SmallTree(shared);
    TypeTree copy(shared);
    EXPECT_EQ(&shared.GetData(), &copy.GetData());
    EXPECT_EQ(2, shared.GetData().m_RefCount.load());
    {
        TypeTree third(kMemTypeTree);
        third = copy;
        EXPECT_EQ(3, shared.GetData().m_RefCount.load());
    }
    EXPECT_EQ(2, shared.GetData().m_RefCount.load());
    TypeTree inlineTree;
    SmallTree(inlineTree);
    TypeTree inlineCopy(inlineTree);
    // A tree built without that flag keeps its data to itself, so a copy gets its own nodes with
    // equal contents.
    EXPECT_NE(&inlineTree.GetData(), &inlineCopy.GetData());
    EXPECT_TRUE(IsTypeTreeEqual(inlineTree.Root(), inlineCopy.Root()));
}

namespace
{
// One way to spoil a valid blob. The text names the case when an expectation fails.
struct BlobCase
{
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
};

uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}

void PutU32At(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    memcpy(b.data() + at, &v, 4);
}

// Position of a node in a version 22 blob. The cases below use byte 2 of a node for its level,
// byte 3 for its type flags, and bytes 4 and 8 for the offsets of its type and name.
size_t NodeAt(int index)
{
    return 8 + static_cast<size_t>(index) * 32;
}
} // namespace

TEST(TypeTreeBlobTests, CorruptedBlobsAreRefusedWithALogEntry)
{
    TypeTree tree;
    SmallTree(tree);
    const std::vector<uint8_t> good = Blob(tree, 22);
    // Sizes are chosen to catch 32-bit arithmetic: 0x08000001 nodes of 32 bytes wrap to just 32
    // bytes, and 0xFFFFFFF0 added to the 232 bytes before the strings wraps to 216. An own offset
    // of 23 is the first one past a buffer of 23 bytes.
    const BlobCase cases[] = {
        {"huge node count", [](std::vector<uint8_t>& b) { PutU32At(b, 0, 0xFFFFFFFFu); }},
        {"count times size past the end", [](std::vector<uint8_t>& b) { PutU32At(b, 0, 0x08000001u); }},
        {"huge string size", [](std::vector<uint8_t>& b) { PutU32At(b, 4, 0xFFFFFFF0u); }},
        {"own string offset outside the buffer", [](std::vector<uint8_t>& b) { PutU32At(b, NodeAt(1) + 8, 23); }},
        {"common string offset outside the block",
         [](std::vector<uint8_t>& b) { PutU32At(b, NodeAt(1) + 4, 0x80000000u | 5000u); }},
        {"string without terminator", [](std::vector<uint8_t>& b) { b.back() = 'x'; }},
        {"root below level 0", [](std::vector<uint8_t>& b) { b[NodeAt(0) + 2] = 1; }},
        {"node two levels below its predecessor", [](std::vector<uint8_t>& b) { b[NodeAt(2) + 2] = 3; }},
        {"second root", [](std::vector<uint8_t>& b) { b[NodeAt(3) + 2] = 0; }},
        {"array without children", [](std::vector<uint8_t>& b) { b[NodeAt(6) + 3] = 1; }},
        {"array with only its size",
         [](std::vector<uint8_t>& b)
         {
             // Moves "data" up to level 2, next to the array, which leaves "size" as the array's
             // only child.
             b[NodeAt(6) + 2] = 2;
             b[NodeAt(5) + 3] = 0;
         }},
    };
    for (const BlobCase& c : cases)
    {
        // Each case damages its own copy, so faults do not add up. The check after the loop
        // confirms that the original still has its count of 7.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        LogCapture capture;
        TypeTree back;
        EXPECT_FALSE(Read(back, bytes, 22, false)) << c.what;
        EXPECT_FALSE(capture.Text().empty()) << c.what;
    }
    EXPECT_EQ(7u, U32At(good, 0));
}

TEST(TypeTreeBlobTests, TruncationAtEveryByteIsRefused)
{
    TypeTree tree;
    SmallTree(tree);
    for (const int version : {22, 17, 9})
    {
        const std::vector<uint8_t> good = Blob(tree, version);
        for (size_t cut = 0; cut < good.size(); ++cut)
        {
            // The vector is cut to the exact length, so the end handed to the reader is also the
            // end of the stored data.
            const std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
            LogCapture capture;
            TypeTree back;
            EXPECT_FALSE(Read(back, bytes, version, false)) << version << " cut " << cut;
            EXPECT_FALSE(capture.Text().empty()) << version << " cut " << cut;
        }
    }
}

TEST(TypeTreeBlobTests, TreesDeeperOrWiderThanAllowedAreRefused)
{
    // Recursive form, built by hand: a chain of 51 levels, and a node with 5001 children.
    auto node = [](std::vector<uint8_t>& out, uint32_t children)
    {
        const char names[] = "int\0f";
        out.insert(out.end(), names, names + sizeof(names));
        const uint32_t fields[] = {4, 0xFFFFFFFFu, 0, 1, 0, children};
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(fields);
        out.insert(out.end(), bytes, bytes + sizeof(fields));
    };
    std::vector<uint8_t> deep;
    // Every record but the last announces one child, so 51 records form a single chain. The third
    // case has 50 and is accepted, which fixes the limit from both sides.
    for (int level = 0; level < 51; ++level)
        node(deep, level < 50 ? 1 : 0);
    std::vector<uint8_t> wide;
    node(wide, 5001);
    for (int i = 0; i < 5001; ++i)
        node(wide, 0);
    std::vector<uint8_t> deepest;
    for (int level = 0; level < 50; ++level)
        node(deepest, level < 49 ? 1 : 0);
    for (const auto& c : {std::make_pair(&deep, false), std::make_pair(&wide, false), std::make_pair(&deepest, true)})
    {
        LogCapture capture;
        TypeTree back;
        EXPECT_EQ(c.second, Read(back, *c.first, 9, false)) << c.first->size();
        if (!c.second)
        {
            EXPECT_TRUE(capture.Contains("Header is invalid")) << capture.Text();
        }
    }
}
