/*
 * Exercises the helpers that move whole objects through serialization: writing to and reading from
 * a byte vector, copying one object onto another, collecting referenced IDs, and caching generated
 * type trees. Objects come from the fixture, which destroys them after each test. The tree caches
 * are shared by the whole process, so tests that count entries flush them first. A flush also
 * starts a new generation, and a tree generated under an earlier one is refused by the cache. The
 * last test compares trees and looks up nodes by path without using any objects.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/Tests/SerializeTestObjects.h"
#include "Runtime/Serialize/Tests/SerializeTestRecord.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// Objects made by a test and destroyed at its end.
class TransferUtilityTest : public testing::Test
{
protected:
    // Objects made here belong to the fixture, so a test must not destroy them itself. Creation
    // already counts as one awake, which the copy test below has to subtract.
    template <class T>
    T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object);
        return object;
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }

private:
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(TransferUtilityTest, ObjectsGoIntoBytesAndBack)
{
    SerializeTestObject* source = Make<SerializeTestObject>();
    source->SetName("source");
    source->m_Value = 41;
    source->m_Text = "payload";
    // The ID need not belong to a live object: the reference travels as a number and is compared
    // as one.
    source->m_Parts.push_back(PPtr<Object>::FromInstanceID(12));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Starts before the write, so the later check for empty text covers both the write and the
    // first read. It has to come before the shortened read, which logs on purpose.
    LogCapture capture;
    WriteObjectToVector(*source, bytes, kTransferNoOptions);
    EXPECT_FALSE(bytes.empty());
    // The vector ends up with no spare capacity, so the caller holds no more memory than the
    // object needs.
    EXPECT_EQ(bytes.size(), bytes.capacity());

    SerializeTestObject* copy = Make<SerializeTestObject>();
    ReadObjectFromVector(copy, bytes, kTransferNoOptions);
    EXPECT_EQ(41, copy->m_Value);
    EXPECT_EQ(std::string("payload"), copy->m_Text.c_str());
    EXPECT_STREQ("source", copy->GetName());
    ASSERT_EQ(1u, copy->m_Parts.size());
    EXPECT_EQ(12, copy->m_Parts[0].GetInstanceID());
    EXPECT_TRUE(capture.Text().empty()) << capture.Text();

    // Too few bytes for the object: logged.
    bytes.resize_uninitialized(bytes.size() - 3);
    ReadObjectFromVector(copy, bytes, kTransferNoOptions);
    EXPECT_TRUE(capture.Contains("Error while reading serialized data.")) << capture.Text();
}

TEST_F(TransferUtilityTest, CopySerializedCopiesStateAndAwakensTheDestination)
{
    SerializeTestObject* source = Make<SerializeTestObject>();
    source->m_Value = 7;
    source->m_Text = "copied";
    // The source refers to itself. After the copy the destination still refers to the source,
    // since references are copied as they are and not redirected to the new object.
    source->m_Owned = PPtr<Object>::FromInstanceID(source->GetInstanceID());
    SerializeTestObject* destination = Make<SerializeTestObject>();
    CopySerialized(*source, *destination);
    EXPECT_EQ(7, destination->m_Value);
    EXPECT_EQ(std::string("copied"), destination->m_Text.c_str());
    EXPECT_EQ(source->GetInstanceID(), destination->m_Owned.GetInstanceID());
    EXPECT_EQ(1, destination->m_Checks);
    // The destination has been awakened twice in total, once when made and once by the copy;
    // taking away the first leaves the one under test.
    EXPECT_EQ(1, destination->m_Awakes - 1) << "created from code, then awakened by the copy";

    // A destination of another class is left as it was: the mismatch is logged and the weight of 2
    // set here remains.
    SerializeOtherTestObject* other = Make<SerializeOtherTestObject>();
    other->m_Weight = 2;
    LogCapture capture;
    CopySerialized(*source, *other);
    EXPECT_TRUE(capture.Contains("Source and Destination Types do not match"));
    EXPECT_EQ(2.0f, other->m_Weight);
}

// The walk starts at root, which is part of its own result, and reaches owned and part directly
// and deep through part. The object in m_Seen is left out although it is live, because that field
// is not a strong reference.
TEST_F(TransferUtilityTest, CollectingFollowsStrongReferencesOnly)
{
    SerializeTestObject* root = Make<SerializeTestObject>();
    SerializeTestObject* owned = Make<SerializeTestObject>();
    SerializeTestObject* part = Make<SerializeTestObject>();
    SerializeTestObject* seen = Make<SerializeTestObject>();
    SerializeOtherTestObject* deep = Make<SerializeOtherTestObject>();
    root->m_Owned = PPtr<Object>(owned);
    root->m_Seen = PPtr<Object>(seen);
    root->m_Parts.push_back(PPtr<Object>(part));
    root->m_Parts.push_back(PPtr<Object>(root)); // a cycle back: visited once
    part->m_Owned = PPtr<Object>(deep);
    // Gives seen a link of its own to part. As part is also reached from root, the expected set
    // still has four IDs.
    seen->m_Owned = PPtr<Object>(part);
    std::set<int32_t> ids;
    CollectStronglyReferencedIDs(*root, ids);
    const std::set<int32_t> expected = {root->GetInstanceID(), owned->GetInstanceID(), part->GetInstanceID(),
                                        deep->GetInstanceID()};
    EXPECT_EQ(expected, ids);
}

TEST_F(TransferUtilityTest, TreeCacheIsFlushedByTheSerializationCacheEvent)
{
    FlushTypeTreeCaches();
    SerializeTestObject* object = Make<SerializeTestObject>();
    // Held across the flush to show that dropping the cache entry does not take the tree away from
    // its holder.
    TypeTree kept;
    ASSERT_TRUE(GenerateTypeTreeCached(object, 0, kept));
    ASSERT_EQ(1u, GetTypeTreeCacheCount());
    GlobalCallbacks::Get().flushSerializationCaches.Invoke(nullptr);
    EXPECT_EQ(0u, GetTypeTreeCacheCount());
    EXPECT_STREQ("SerializeTestObject", kept.GetTypeName(0));
    // The listener stays registered: a later event flushes again.
    TypeTree again;
    ASSERT_TRUE(GenerateTypeTreeCached(object, 0, again));
    GlobalCallbacks::Get().flushSerializationCaches.Invoke(nullptr);
    EXPECT_EQ(0u, GetTypeTreeCacheCount());
}

// Counts are exact because the caches start empty: two objects of one class give one entry, and
// the same class with another transfer option gives a second.
TEST_F(TransferUtilityTest, TreeCacheGeneratesEachLayoutOnce)
{
    FlushTypeTreeCaches();
    SerializeTestObject* a = Make<SerializeTestObject>();
    SerializeTestObject* b = Make<SerializeTestObject>();
    TypeTree first;
    TypeTree second;
    EXPECT_TRUE(GenerateTypeTreeCached(a, 0, first));
    EXPECT_TRUE(GenerateTypeTreeCached(b, 0, second));
    // Comparing addresses, not contents, proves that the tree was shared and not generated twice.
    EXPECT_EQ(&first.GetData(), &second.GetData()) << "the second object shares the cached tree";
    EXPECT_EQ(1u, GetTypeTreeCacheCount());
    TypeTree third;
    EXPECT_TRUE(GenerateTypeTreeCached(a, kTransferNoHierarchyLinks, third));
    EXPECT_NE(&first.GetData(), &third.GetData());
    EXPECT_EQ(2u, GetTypeTreeCacheCount());
    // A null object yields false.
    EXPECT_FALSE(GenerateTypeTreeCached(nullptr, 0, third));

    // Flushing leaves trees handed out valid.
    FlushTypeTreeCaches();
    EXPECT_EQ(0u, GetTypeTreeCacheCount());
    EXPECT_STREQ("SerializeTestObject", first.GetTypeName(0));
    TypeTree again;
    EXPECT_TRUE(GenerateTypeTreeCached(a, 0, again));
    // The first tree is still held, so its memory cannot have been reused and a different address
    // means a newly generated tree. The next check shows that the contents are equal all the same.
    EXPECT_NE(&first.GetData(), &again.GetData());
    EXPECT_TRUE(IsTypeTreeEqual(first.Root(), again.Root()));

    const uint64_t hash = GetScriptClassHash("Game.dll", "Mechs", "Pilot");
    EXPECT_NE(hash, GetScriptClassHash("Game.dll", "Mechs", "Pilots"));
    // The generation is passed along with the tree so that the cache can tell whether a flush came
    // in between.
    const uint64_t generation = GetTypeTreeCacheGeneration();
    EXPECT_TRUE(AddReferenceTypeTree(hash, 0, first, generation));
    // A second add under the same hash and options is refused, and the entry already there stays.
    EXPECT_FALSE(AddReferenceTypeTree(hash, 0, first, generation));
    TypeTree found;
    EXPECT_TRUE(FindReferenceTypeTree(hash, 0, found));
    EXPECT_TRUE(IsTypeTreeEqual(first.Root(), found.Root()));
    FlushTypeTreeCaches();
}

// The script classes may be reloaded (and the cache flushed) while a tree is being generated: the
// tree of the former layout is handed to its caller but never kept.
TEST_F(TransferUtilityTest, ATreeWhoseGenerationSawAFlushIsNotKept)
{
    FlushTypeTreeCaches();
    SerializeOtherTestObject* object = Make<SerializeOtherTestObject>();
    // Makes the object flush the caches from inside its own transfer, which puts the flush in the
    // middle of generation.
    object->m_FlushWhileTransferred = true;
    TypeTree during;
    // False here means "not cached" and not "no tree": the output is filled in either way, as the
    // root's type name below shows.
    EXPECT_FALSE(GenerateTypeTreeCached(object, 0, during));
    EXPECT_EQ(0u, GetTypeTreeCacheCount());
    EXPECT_STREQ("SerializeOtherTestObject", during.GetTypeName(0)) << "the caller still gets its tree";

    object->m_FlushWhileTransferred = false;
    TypeTree after;
    EXPECT_TRUE(GenerateTypeTreeCached(object, 0, after));
    EXPECT_EQ(1u, GetTypeTreeCacheCount());
    EXPECT_NE(&during.GetData(), &after.GetData()) << "generated anew, not the tree of before the flush";

    // A held class's tree generated before a flush is refused the same way.
    const uint64_t hash = GetScriptClassHash("Game.dll", "Mechs", "Pilot");
    // Read before the flush on purpose, so it is out of date when the add is tried. The same tree
    // is accepted further down once the current generation is passed.
    const uint64_t generation = GetTypeTreeCacheGeneration();
    FlushTypeTreeCaches();
    EXPECT_FALSE(AddReferenceTypeTree(hash, 0, after, generation));
    TypeTree found;
    EXPECT_FALSE(FindReferenceTypeTree(hash, 0, found));
    EXPECT_TRUE(AddReferenceTypeTree(hash, 0, after, GetTypeTreeCacheGeneration()));
    FlushTypeTreeCaches();
}

TEST(TypeTreeComparisonTests, EqualityAndPathsFollowTheNodes)
{
    serialize_test::TestRecord record;
    TypeTree a;
    TypeTree b;
    serialize_test::GenerateRecordTree(record, a);
    serialize_test::GenerateRecordTree(record, b);
    EXPECT_TRUE(IsTypeTreeEqual(a.Root(), b.Root()));
    // Meta flags other than the alignment mark do not count.
    b.GetNode(3).m_MetaFlag ^= 0x10;
    EXPECT_TRUE(IsTypeTreeEqual(a.Root(), b.Root()));
    b.GetNode(3).m_MetaFlag ^= kMetaAlignAfter;
    EXPECT_FALSE(IsTypeTreeEqual(a.Root(), b.Root()));
    TypeTree c;
    serialize_test::GenerateRecordTree(record, c);
    // Adds a child of the root after all existing nodes, so the trees agree up to the last node
    // and differ only in length.
    c.AddNode("int", "m_Extra", 1, 4, 0);
    EXPECT_FALSE(IsTypeTreeEqual(a.Root(), c.Root()));

    TypeTreeIterator array = FindTypeTreeNodeByPath(a.Root(), "m_Numbers.Array");
    ASSERT_FALSE(array.IsNull());
    EXPECT_STREQ("Array", array.Name());
    EXPECT_STREQ("int", FindTypeTreeNodeByPath(a.Root(), "m_Inner.m_Label.Array.size").Type());
    // A path must name whole nodes: a trailing dot, a mere prefix of a name and a missing first
    // step each give a null iterator, not the nearest match.
    EXPECT_TRUE(FindTypeTreeNodeByPath(a.Root(), "m_Numbers.").IsNull());
    EXPECT_TRUE(FindTypeTreeNodeByPath(a.Root(), "m_Num").IsNull());
    EXPECT_TRUE(FindTypeTreeNodeByPath(a.Root(), "m_Missing.Array").IsNull());
}
