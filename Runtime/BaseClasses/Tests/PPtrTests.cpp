// Persistent pointers: dereferencing, loading on demand, and their stored form under the five
// transfer visitors.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/BaseClasses/Tests/ObjectModelTestEnvironment.h"
#include "Runtime/BaseClasses/Tests/ObjectTestClasses.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/PersistentTestFiles.h"

namespace
{
// Objects are tracked by instance ID, not by pointer. An ID can stand for an object that the
// persistent manager has yet to load, and an entry whose object is already gone turns into a
// failed lookup at teardown instead of a dangling pointer. Tests create objects through Create, or
// hand over IDs of stored objects through Track.
class PPtrTest : public testing::Test
{
protected:
    void SetUp() override { TestObjectCounters::Get().Clear(); }
    void TearDown() override
    {
        // The hook goes first, before objects are destroyed: it may capture a test's locals by
        // reference, and those no longer exist once the test body has returned.
        GetTestReadHook() = nullptr;
        for (int32_t id : m_Created)
            DestroySingleObject(Object::IDToPointer(id));
    }
    template <class T>
    T* Create()
    {
        T* object = CreateObjectFromCode<T>(kMemBaseObject);
        m_Created.push_back(object->GetInstanceID());
        return object;
    }
    void Track(int32_t instanceID) { m_Created.push_back(instanceID); }
    // Writes the objects into a new file, destroys them, and gives the instance IDs that the
    // persistent manager has for them in that file.
    std::vector<int32_t> StoreAndForget(const char* name, const std::vector<TestFileObject>& objects,
                                        const std::vector<TestFileExternal>& externals = {})
    {
        // Overwritten by each call, so a test that stores two files has to copy m_Path in between
        // if it still needs the first path.
        m_Path = MakeTestFilePath(name);
        std::vector<int32_t> ids;
        // EXPECT rather than ASSERT, because the fatal gtest macros return without a value and do
        // not compile in a function that returns a vector. All objects are written before the
        // first is destroyed, since they may point at one another.
        EXPECT_TRUE(WriteTestFile(m_Path, objects, externals));
        for (const TestFileObject& entry : objects)
        {
            // The old ID is taken out of the list while the object still exists to be asked for
            // it; only then is the object destroyed. The caller's pointers are dead after this
            // call, and an object may appear just once in the list.
            m_Created.erase(std::remove(m_Created.begin(), m_Created.end(), entry.object->GetInstanceID()),
                            m_Created.end());
            DestroySingleObject(entry.object);
            // The stored object has a new ID, derived from path and local ID. IDs are returned in
            // the order of the objects, so ids[0] belongs to the first entry. Tracking them here
            // means that whatever a test loads later is destroyed at teardown.
            ids.push_back(Manager().PathAndLocalIDToInstanceID(core::string(m_Path.c_str()), entry.localID));
            Track(ids.back());
        }
        return ids;
    }
    PersistentManager& Manager() { return GetTestPersistentManager(); }
    std::string m_Path;

    std::vector<int32_t> m_Created;
};

template <class T>
T Load(const uint8_t* bytes)
{
    T value;
    // Copying avoids an unaligned access: the tests read an int64_t at offset 4 of a buffer, where
    // casting the pointer would be undefined behaviour. T has to be trivially copyable.
    memcpy(&value, bytes, sizeof(T));
    return value;
}

// Two references that differ in their meta flags, plus a number that a visitor of references has
// to pass over. The order of the calls in Transfer is the order in which a functor sees the IDs.
struct ReferenceHolder
{
    PPtr<TestObjectBase> reference;
    PPtr<TestObjectBase> strong;
    int32_t number = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(reference, "reference");
        transfer.Transfer(strong, "strong", kMetaStrongReference);
        transfer.Transfer(number, "number");
    }
};

class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t RemapID(int32_t oldInstanceID, uint32_t metaFlags) override
    {
        seen.emplace_back(oldInstanceID, metaFlags);
        // Null stays null, and any other ID is shifted, so an unwanted write-back would show: with
        // offset 1000, ID 12 would come back as 1012.
        return oldInstanceID == 0 ? 0 : oldInstanceID + offset;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
    int32_t offset = 0;
};

} // namespace

TEST_F(PPtrTest, NullAndDestroyedReferencesDereferenceToNull)
{
    PPtr<TestObjectA> empty;
    EXPECT_EQ(nullptr, static_cast<TestObjectA*>(empty));
    EXPECT_EQ(nullptr, empty.operator->()) << "the arrow form asks the persistent manager, which has nothing for 0";
    EXPECT_TRUE(empty.IsNull());

    // Not made with Create, since the test destroys this object itself.
    TestObjectA* object = CreateObjectFromCode<TestObjectA>();
    PPtr<TestObjectA> reference(object);
    EXPECT_EQ(object, static_cast<TestObjectA*>(reference));
    EXPECT_EQ(object, reference.operator->());
    EXPECT_EQ(object->GetInstanceID(), reference.GetInstanceID());
    PPtr<TestObjectBase> widened = reference;
    EXPECT_EQ(object, static_cast<TestObjectBase*>(widened));

    DestroySingleObject(object);
    EXPECT_EQ(nullptr, static_cast<TestObjectA*>(reference));
    EXPECT_EQ(nullptr, reference.operator->());
    // IsNull asks whether an object can be found, not whether the ID is 0: here it is true while
    // the ID is still nonzero.
    EXPECT_TRUE(reference.IsNull());
    EXPECT_NE(0, reference.GetInstanceID()) << "the reference keeps its ID";
}

TEST_F(PPtrTest, APersistentObjectLoadsOnDereference)
{
    TestObjectA* original = Create<TestObjectA>();
    original->m_Value = 41;
    original->SetName("stored");
    const int32_t id = StoreAndForget("load-on-dereference.assets", {{original, 5}})[0];
    ASSERT_GT(id, 0);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));

    // Creating and destroying the original has touched the counters too. Clearing them here makes
    // the checks below speak of the load alone.
    TestObjectCounters::Get().Clear();
    PPtr<TestObjectA> reference = PPtr<TestObjectA>::FromInstanceID(id);
    // The conversion to a plain pointer is what triggers the load: the ID is not registered yet,
    // so the persistent manager reads the object from the file, registers it under that ID and
    // awakes it.
    TestObjectA* loaded = reference;
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(id, loaded->GetInstanceID());
    EXPECT_EQ(loaded, Object::IDToPointer(id));
    EXPECT_EQ(41, loaded->m_Value);
    EXPECT_STREQ("stored", loaded->GetName());
    EXPECT_TRUE(loaded->IsPersistent());
    EXPECT_EQ(kAwakeFromLoadFromFile, TestObjectCounters::Get().lastAwakeMode);
    EXPECT_EQ(0, TestObjectCounters::Get().resets) << "loaded objects are not reset";
    // Once loaded, dereferencing does not load again.
    EXPECT_EQ(loaded, static_cast<TestObjectA*>(reference));
    // Still one awake after two dereferences: the second found the registered object.
    EXPECT_EQ(1, TestObjectCounters::Get().awakes);
}

TEST_F(PPtrTest, NegativeIDsNeverLoad)
{
    EXPECT_EQ(nullptr, ReadObjectFromPersistentManager(-12));
    EXPECT_EQ(nullptr, ReadObjectFromPersistentManager(0));
    EXPECT_EQ(nullptr, ReadObjectFromPersistentManager(987654)) << "an ID the remapper does not know";
}

TEST_F(PPtrTest, FileReferencesAreWrittenAsFileIndexAndLocalID)
{
    // The local ID needs more than 32 bits on purpose. If any step cut it to 32 bits, it would
    // come back as 0x23456789 and the comparisons below would fail.
    const int32_t targetID = StoreAndForget("file-references.assets", {{Create<TestObjectB>(), 0x123456789LL}})[0];
    const std::string targetPath = m_Path;
    TestObjectB* target = PPtr<TestObjectB>::FromInstanceID(targetID);
    ASSERT_NE(nullptr, target);
    // Starts at -1 so that a lookup that leaves it alone is caught by the check for a non-negative
    // index.
    int32_t fileIndex = -1;
    int64_t localID = 0;
    Manager().InstanceIDToFileAndLocalID(target->GetInstanceID(), fileIndex, localID);
    ASSERT_EQ(0x123456789LL, localID);
    ASSERT_GE(fileIndex, 0);

    struct Case
    {
        int32_t instanceID;
        int32_t fileIndex;
        int64_t localID;
    };
    // Null and an object that is in no file are written alike, as 0 and 0, so a reference to an
    // unsaved object cannot be told from null in the stored data.
    const Case cases[] = {
        {0, 0, 0},                                           // null
        {target->GetInstanceID(), fileIndex, 0x123456789LL}, // a stored object
        {AllocateRuntimeInstanceID(), 0, 0},                 // not in any file
    };
    for (const Case& c : cases)
    {
        PPtr<TestObjectBase> reference = PPtr<TestObjectBase>::FromInstanceID(c.instanceID);
        // With this flag the writer turns the instance ID into a file index and a local ID. The
        // result is packed: 4 bytes of index, then 8 bytes of local ID at offset 4, with no
        // padding between them, hence 12.
        BinaryWrite writer(kTransferFileReferences);
        writer.Transfer(reference, "m_Reference");
        ASSERT_FALSE(writer.HasError());
        ASSERT_EQ(12u, writer.GetSize());
        EXPECT_EQ(c.fileIndex, Load<int32_t>(writer.GetData()));
        EXPECT_EQ(c.localID, Load<int64_t>(writer.GetData() + 4));
    }

    // Read back from a file, a reference to the target's file resolves to the target.
    TestObjectA* holder = Create<TestObjectA>();
    holder->m_Reference = PPtr<TestObjectBase>(target);
    // The external entry ties the target's instance ID to its path and local ID, which lets the
    // holder's file name an object stored elsewhere. Reading goes the other way, from path and
    // local ID to the instance ID that the loaded target already has.
    const int32_t holderID = StoreAndForget("file-references-holder.assets", {{holder, 1}},
                                            {{target->GetInstanceID(), targetPath, 0x123456789LL}})[0];
    TestObjectA* loaded = PPtr<TestObjectA>::FromInstanceID(holderID);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(target->GetInstanceID(), loaded->m_Reference.GetInstanceID());

    // Without remapping the instance ID travels in the file-ID slot.
    PPtr<TestObjectBase> reference(target);
    BinaryWrite plain;
    plain.Transfer(reference, "m_Reference");
    EXPECT_EQ(target->GetInstanceID(), Load<int32_t>(plain.GetData()));
    EXPECT_EQ(0, Load<int64_t>(plain.GetData() + 4));
}

TEST_F(PPtrTest, AReferenceToAnUnknownFileReadsAsNull)
{
    // No file is being read: there is no list of externals to find file 127 in.
    const uint8_t bytes[12] = {0x7F, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    // Starts with a nonzero ID, so that the 0 expected below proves the read has overwritten it.
    PPtr<TestObjectBase> back = PPtr<TestObjectBase>::FromInstanceID(5);
    LogCapture capture;
    BinaryRead reader(bytes, sizeof(bytes), kTransferFileReferences);
    reader.Transfer(back, "m_Reference");
    EXPECT_EQ(0, back.GetInstanceID());
    EXPECT_TRUE(capture.Contains("external file 127")) << capture.Text();
}

TEST_F(PPtrTest, TypeTreeOfReferences)
{
    TestObjectA* object = Create<TestObjectA>();
    TypeTree tree;
    // The same transfer code that reads and writes the object describes it here: this visitor adds
    // a node to the tree for each field it is given, so the tree follows the order of the transfer
    // calls.
    TypeTreeGenerate generate(tree);
    object->VirtualTransfer(generate);

    ASSERT_FALSE(tree.IsEmpty());
    EXPECT_EQ("Base", core::string(tree.GetFieldName(0)));
    EXPECT_EQ("TestObjectA", core::string(tree.GetTypeName(0)));
    const int reference = tree.FindChild(0, "m_Reference");
    ASSERT_NE(TypeTree::kNone, reference);
    EXPECT_EQ("PPtr<TestObjectBase>", core::string(tree.GetTypeName(reference)));
    // 4 bytes for m_FileID plus 8 for m_PathID: the size in the tree matches the packed stored
    // form, not a padded struct.
    EXPECT_EQ(12, tree.GetNode(reference).m_ByteSize);
    const int fileID = tree.FindChild(reference, "m_FileID");
    const int pathID = tree.FindChild(reference, "m_PathID");
    ASSERT_NE(TypeTree::kNone, fileID);
    ASSERT_NE(TypeTree::kNone, pathID);
    EXPECT_EQ(tree.GetFirstChild(reference), fileID) << "m_FileID comes first";
    EXPECT_EQ("int", core::string(tree.GetTypeName(fileID)));
    EXPECT_EQ(4, tree.GetNode(fileID).m_ByteSize);
    EXPECT_EQ(0x800001u, tree.GetNode(fileID).m_MetaFlag);
    EXPECT_EQ("SInt64", core::string(tree.GetTypeName(pathID)));
    EXPECT_EQ(8, tree.GetNode(pathID).m_ByteSize);
    EXPECT_EQ(0x800001u, tree.GetNode(pathID).m_MetaFlag);
    EXPECT_EQ(2, tree.GetChildCount(reference));

    const int partner = tree.FindChild(0, "m_Partner");
    ASSERT_NE(TypeTree::kNone, partner);
    EXPECT_EQ("PPtr<TestObjectA>", core::string(tree.GetTypeName(partner)));

    // An array takes two levels: the vector node holds an Array node, and that one holds the
    // element count and a single data node describing every element.
    const int list = tree.FindChild(0, "m_References");
    ASSERT_NE(TypeTree::kNone, list);
    EXPECT_EQ("vector", core::string(tree.GetTypeName(list)));
    const int array = tree.FindChild(list, "Array");
    ASSERT_NE(TypeTree::kNone, array);
    EXPECT_EQ("int", core::string(tree.GetTypeName(tree.FindChild(array, "size"))));
    EXPECT_EQ("PPtr<TestObjectBase>", core::string(tree.GetTypeName(tree.FindChild(array, "data"))));

    const int name = tree.FindChild(0, "m_Name");
    ASSERT_NE(TypeTree::kNone, name);
    EXPECT_EQ("string", core::string(tree.GetTypeName(name)));
    // The string's padding shows as kMetaAnyChildAligns on its node.
    EXPECT_EQ(0x80001u | kMetaAnyChildAligns, tree.GetNode(name).m_MetaFlag);
    EXPECT_EQ(tree.GetFirstChild(0), name) << "the base class's fields come first";
}

TEST_F(PPtrTest, OtherByteOrderReadsTheSameReference)
{
    // The same objects in a little- and a big-endian file: the reference reads the same.
    std::vector<int32_t> targets;
    std::vector<int32_t> references;
    for (bool bigEndian : {false, true})
    {
        TestObjectA* holder = Create<TestObjectA>();
        TestObjectB* target = Create<TestObjectB>();
        holder->m_Reference = PPtr<TestObjectBase>(target);
        SerializedFileWriter::Settings settings;
        settings.bigEndian = bigEndian;
        const std::string path = MakeTestFilePath(bigEndian ? "byte-order-big.assets" : "byte-order-little.assets");
        // All eight bytes of the target's local ID differ, so a missing or partial byte swap gives
        // another number: fully reversed it would be 0x0807060504030201, and the reference would
        // not resolve to the target.
        ASSERT_TRUE(WriteTestFile(path, {{holder, 1}, {target, 0x0102030405060708LL}}, {}, settings));
        DestroySingleObject(holder);
        DestroySingleObject(target);
        m_Created.clear();
        const int32_t holderID = Manager().PathAndLocalIDToInstanceID(core::string(path.c_str()), 1);
        targets.push_back(Manager().PathAndLocalIDToInstanceID(core::string(path.c_str()), 0x0102030405060708LL));
        Track(holderID);
        Track(targets.back());
        TestObjectA* loaded = PPtr<TestObjectA>::FromInstanceID(holderID);
        ASSERT_NE(nullptr, loaded) << bigEndian;
        references.push_back(loaded->m_Reference.GetInstanceID());
    }
    // The expected IDs come from path and local ID, the others from the loaded holders, so
    // equality means that each holder's reference was read correctly in its byte order.
    EXPECT_EQ(targets, references);
    EXPECT_NE(references[0], references[1]) << "two files, two objects";
}

TEST_F(PPtrTest, CheckedReadingFollowsTheStoredTree)
{
    TestObjectA* source = Create<TestObjectA>();
    TestObjectB* target = Create<TestObjectB>();
    source->m_Value = 1234;
    source->m_Weight = 2.5f;
    source->m_Reference = PPtr<TestObjectBase>(target);
    source->m_References.push_back(PPtr<TestObjectBase>(target));
    source->m_References.push_back(PPtr<TestObjectBase>(source));
    // The source points at itself, which tells a restored pointer from a confused one: the copy
    // must end up pointing at the source, not at the copy.
    source->m_Partner = source;
    source->SetName("checked");
    TypeTree tree;
    TypeTreeGenerate generate(tree);
    source->VirtualTransfer(generate);
    // Written without remapping, so the references hold plain instance IDs. That is enough here
    // because the objects stay alive between writing and reading.
    BinaryWrite writer;
    source->VirtualTransfer(writer);

    TestObjectA* copy = Create<TestObjectA>();
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    copy->VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(1234, copy->m_Value);
    EXPECT_EQ(2.5f, copy->m_Weight);
    EXPECT_STREQ("checked", copy->GetName());
    EXPECT_EQ(target->GetInstanceID(), copy->m_Reference.GetInstanceID());
    ASSERT_EQ(2u, copy->m_References.size());
    EXPECT_EQ(target->GetInstanceID(), copy->m_References[0].GetInstanceID());
    EXPECT_EQ(source->GetInstanceID(), copy->m_References[1].GetInstanceID());
    EXPECT_EQ(source, copy->m_Partner);

    // A truncated stream is refused as a whole: nothing is read.
    TestObjectA* untouched = Create<TestObjectA>();
    untouched->m_Value = 99;
    LogCapture capture;
    SafeBinaryRead truncated(tree, writer.GetData(), writer.GetSize() - 3);
    untouched->VirtualTransfer(truncated);
    EXPECT_TRUE(truncated.HasError());
    EXPECT_TRUE(capture.Contains("does not match its type tree")) << capture.Text();
    EXPECT_EQ(99, untouched->m_Value);
    // The name is the first stored field and lies well before the three missing bytes. That it is
    // still empty shows that the size is checked against the tree before any field is read.
    EXPECT_STREQ("", untouched->GetName());
}

TEST_F(PPtrTest, CheckedReadingConvertsAndSkipsFields)
{
    // A stored TestObjectA of an older layout: m_Value as SInt16, m_Weight as double, no
    // m_Reference, and a field the class no longer has.
    TypeTree tree;
    tree.AddNode("TestObjectA", "Base", 0, -1, 0);
    tree.AddNode("SInt16", "m_Value", 1, 2, kMetaAlignAfter);
    tree.AddNode("double", "m_Weight", 1, 8, 0);
    tree.AddNode("int", "m_Retired", 1, 4, 0);
    // Layout: the value in bytes 0 to 1, padding in 2 to 3 because of kMetaAlignAfter, the weight
    // in 4 to 11 and the retired field in 12 to 15. Without the align flag the reader would look
    // for the weight at offset 2.
    std::vector<uint8_t> bytes(4 + 8 + 4);
    // Negative and too large for one byte, so the widening has to keep the sign: read as unsigned,
    // -300 would become 65236.
    const int16_t value = -300;
    // 0.75 is exact in both double and float, so the converted value can be compared for equality.
    const double weight = 0.75;
    const int32_t retired = 5;
    memcpy(bytes.data(), &value, 2);
    memcpy(bytes.data() + 4, &weight, 8);
    memcpy(bytes.data() + 12, &retired, 4);

    TestObjectA* object = Create<TestObjectA>();
    object->m_Reference.SetInstanceID(-77);
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    object->VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(-300, object->m_Value);
    EXPECT_EQ(0.75f, object->m_Weight);
    EXPECT_EQ(-77, object->m_Reference.GetInstanceID()) << "a field missing from the stored data keeps its value";

    // Stored under another class name (a class this one replaced): read by field name all the same.
    TypeTree other;
    other.AddNode("SomethingElse", "Base", 0, 4, 0);
    other.AddNode("int", "m_Value", 1, 4, 0);
    const int32_t five = 5;
    SafeBinaryRead otherReader(other, &five, 4);
    object->VirtualTransfer(otherReader);
    EXPECT_FALSE(otherReader.HasError());
    EXPECT_EQ(5, object->m_Value);
    EXPECT_EQ(0.75f, object->m_Weight) << "what the stored class lacks keeps its value";
}

TEST_F(PPtrTest, CheckedReadingRefusesImpossibleArrays)
{
    TypeTree tree;
    tree.AddNode("vector", "m_References", 0, -1, 0);
    tree.AddNode("Array", "Array", 1, -1, 0);
    tree.AddNode("int", "size", 2, 4, 0);
    tree.AddNode("PPtr<TestObjectBase>", "data", 2, 12, 0);
    tree.AddNode("int", "m_FileID", 3, 4, 1);
    tree.AddNode("SInt64", "m_PathID", 3, 8, 1);
    // The buffer has room for one 12-byte element after the count. -1 is negative, 2 would need 24
    // bytes, and 0x7FFFFFFF times 12 does not fit in 32 bits, so a size computed in 32 bits could
    // wrap to something that looks acceptable.
    for (int32_t count : {-1, 2, 0x7FFFFFFF})
    {
        std::vector<uint8_t> bytes(4 + 12);
        memcpy(bytes.data(), &count, 4);
        dynamic_array<PPtr<TestObjectBase>> references(kMemTempAlloc);
        LogCapture capture;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        reader.Transfer(references, "m_References");
        EXPECT_TRUE(reader.HasError()) << count;
        EXPECT_TRUE(references.empty()) << count;
    }
}

TEST_F(PPtrTest, DirectPointerFieldsKeepOnlyObjectsOfTheirClass)
{
    TestObjectA* partner = Create<TestObjectA>();
    TestObjectB* wrongClass = Create<TestObjectB>();
    struct Case
    {
        int32_t storedID;
        TestObjectA* expected;
    };
    // A matching object, an object of the wrong class, null, and an ID with no object behind it.
    // Only the first may end up in a TestObjectA pointer.
    const Case cases[] = {{partner->GetInstanceID(), partner},
                          {wrongClass->GetInstanceID(), nullptr},
                          {0, nullptr},
                          {AllocateRuntimeInstanceID(), nullptr}};
    for (const Case& c : cases)
    {
        TestObjectA* source = CreateObjectFromCode<TestObjectA>();
        // Written as a PPtr of any object, read back into the plain pointer.
        PPtr<TestObjectBase> stored = PPtr<TestObjectBase>::FromInstanceID(c.storedID);
        BinaryWrite writer;
        writer.Transfer(stored, "m_Partner");
        BinaryRead reader(writer.GetData(), writer.GetSize());
        // Starts non-null, so the cases that expect null show that the field was really cleared
        // and not just left alone.
        source->m_Partner = partner;
        TransferObjectPointer(reader, source->m_Partner, "m_Partner");
        EXPECT_EQ(c.expected, source->m_Partner) << c.storedID;
        DestroySingleObject(source);
    }
}

TEST_F(PPtrTest, RemappingVisitsEveryReferenceWithItsMetaFlags)
{
    TestObjectA* a = Create<TestObjectA>();
    TestObjectA* b = Create<TestObjectA>();
    TestObjectB* c = Create<TestObjectB>();
    ReferenceHolder holder;
    holder.reference = PPtr<TestObjectBase>(a);
    holder.strong = PPtr<TestObjectBase>(c);
    holder.number = 17;

    RecordingFunctor functor;
    functor.offset = 1000;
    // With false the functor is called for each reference but its results are dropped. The flags
    // it receives are those of the field being visited: 0 for the first reference,
    // kMetaStrongReference for the second. The number is not reported.
    PPtrRemapTransfer collect(&functor, false);
    collect.Transfer(holder, "holder");
    EXPECT_EQ((std::vector<std::pair<int32_t, uint32_t>>{{a->GetInstanceID(), 0u},
                                                         {c->GetInstanceID(), uint32_t(kMetaStrongReference)}}),
              functor.seen);
    EXPECT_EQ(a->GetInstanceID(), holder.reference.GetInstanceID()) << "without write-back nothing changes";
    EXPECT_EQ(0u, collect.GetMetaFlags()) << "pushed flags are popped again";

    // Write-back through an object's transfer: references are replaced, the plain pointer is
    // resolved again and checked against its class.
    a->m_Reference = PPtr<TestObjectBase>(b);
    a->m_References.push_back(PPtr<TestObjectBase>(c));
    a->m_References.push_back(PPtr<TestObjectBase>());
    a->m_Partner = b;
    class SwapFunctor : public GenerateIDFunctor
    {
    public:
        int32_t from = 0, to = 0;
        int32_t RemapID(int32_t id, uint32_t) override { return id == from ? to : id; }
    } swap;
    swap.from = b->GetInstanceID();
    // Trace of the first pass: m_Reference goes from b to c; m_References[0] is already c and
    // stays; the null entry stays 0; m_Partner maps from b to c, fails the class check and becomes
    // null.
    swap.to = c->GetInstanceID(); // a TestObjectB: fine for the PPtr, wrong for the plain pointer
    PPtrRemapTransfer remap(&swap, true);
    a->VirtualTransfer(remap);
    EXPECT_EQ(c->GetInstanceID(), a->m_Reference.GetInstanceID());
    EXPECT_EQ(c->GetInstanceID(), a->m_References[0].GetInstanceID());
    EXPECT_EQ(0, a->m_References[1].GetInstanceID());
    EXPECT_EQ(nullptr, a->m_Partner);

    // The transfer holds a pointer to the functor, so changing the functor's fields is enough to
    // reverse the swap. m_Partner is set again because the first pass cleared it; a is not the ID
    // being replaced, so the pointer must survive being turned into an ID and resolved back.
    swap.from = c->GetInstanceID();
    swap.to = b->GetInstanceID();
    a->m_Partner = a;
    a->VirtualTransfer(remap);
    EXPECT_EQ(b->GetInstanceID(), a->m_Reference.GetInstanceID());
    EXPECT_EQ(a, a->m_Partner);
}

TEST_F(PPtrTest, DereferencingWhileLoadingIsRefused)
{
    // Two stored objects, the first pointing at the second through a plain pointer.
    TestObjectA* first = Create<TestObjectA>();
    TestObjectA* second = Create<TestObjectA>();
    first->m_Partner = second;
    second->m_Value = 2;
    const std::vector<int32_t> ids = StoreAndForget("recursive.assets", {{first, 1}, {second, 2}});

    // While the first object's data is read, its class dereferences the second.
    Object* dereferenced = reinterpret_cast<Object*>(1);
    const int32_t secondID = ids[1];
    GetTestReadHook() = [&dereferenced, secondID](Object& reading)
    {
        // The second object is read as well, through m_Partner, and runs this hook too. The test
        // skips that call so that the result comes from the first object's read alone.
        if (reading.GetInstanceID() != secondID)
            dereferenced = PPtr<Object>::FromInstanceID(secondID);
    };
    LogCapture capture;
    TestObjectA* loaded = PPtr<TestObjectA>::FromInstanceID(ids[0]);
    // Removed before the ASSERT, which can leave the function early while the hook still refers to
    // the local variable above.
    GetTestReadHook() = nullptr;
    ASSERT_NE(nullptr, loaded) << "the outer read goes on";
    EXPECT_EQ(nullptr, dereferenced);
    EXPECT_TRUE(
        capture.Contains("Recursive Serialization is not supported. You can't dereference a PPtr while loading."))
        << capture.Text();
    // The plain pointer was resolved without a recursive read: the second object was produced
    // and read afterwards.
    ASSERT_NE(nullptr, loaded->m_Partner);
    EXPECT_EQ(secondID, loaded->m_Partner->GetInstanceID());
    EXPECT_EQ(2, loaded->m_Partner->m_Value);
    // Dereferencing works again once loading is over, and it gives the very object that m_Partner
    // points at, not a second copy.
    EXPECT_EQ(loaded->m_Partner, static_cast<TestObjectA*>(PPtr<TestObjectA>::FromInstanceID(secondID)));
}

TEST_F(PPtrTest, LoadingThreadReferencesStayUnregisteredUntilIntegration)
{
    TestObjectA* source = Create<TestObjectA>();
    TestObjectA* partner = Create<TestObjectA>();
    partner->m_Value = 8;
    source->m_Partner = partner;
    const std::vector<int32_t> ids = StoreAndForget("loading-thread.assets", {{source, 1}, {partner, 2}});
    const int32_t sourceID = ids[0];
    const int32_t partnerID = ids[1];

    // The loading thread reads the source; the partner it points at is produced and read too.
    std::thread loader(
        [this, sourceID]
        {
            LoadProgress progress;
            progress.totalItems = 1;
            // Only the source is asked for. Its address is that of the lambda's own copy of the
            // ID, which lives as long as the call does.
            Manager().LoadObjects(&sourceID, 1, progress, true, PersistentManager::kLockFlagNone);
        });
    // Joined before any check, so the results of the load are visible to this thread and no
    // failing ASSERT can leave a joinable thread behind, whose destructor would end the program.
    loader.join();
    // Loaded objects are pending at this point: the ordinary lookup by ID does not see them, while
    // FindPendingObject and InstanceIDToObject with true do.
    EXPECT_EQ(nullptr, Object::IDToPointer(sourceID));
    EXPECT_EQ(nullptr, Object::IDToPointer(partnerID));
    TestObjectA* pendingSource = static_cast<TestObjectA*>(Manager().FindPendingObject(sourceID));
    ASSERT_NE(nullptr, pendingSource);
    ASSERT_NE(nullptr, pendingSource->m_Partner);
    EXPECT_EQ(partnerID, pendingSource->m_Partner->GetInstanceID());
    EXPECT_EQ(8, pendingSource->m_Partner->m_Value);
    EXPECT_EQ(pendingSource->m_Partner, Manager().FindPendingObject(partnerID));
    EXPECT_EQ(pendingSource->m_Partner, Object::InstanceIDToObject(partnerID, true));

    // The main thread integrates them.
    TestObjectCounters::Get().Clear();
    Manager().AwakePendingObjects();
    // Integration registers the very objects that the loading thread produced, so pointers between
    // them, such as m_Partner, stay valid. Both are awoken, although only the source was
    // requested.
    EXPECT_EQ(pendingSource, Object::IDToPointer(sourceID));
    EXPECT_EQ(pendingSource->m_Partner, Object::IDToPointer(partnerID));
    EXPECT_EQ(2, TestObjectCounters::Get().awakes);
    EXPECT_EQ(0u, Manager().GetPendingObjectCount());
}

TEST_F(PPtrTest, DamagedStoredObjectsDoNotLoad)
{
    const uint8_t damaged[3] = {1, 2, 3};
    const std::string path = MakeTestFilePath("damaged.assets");
    {
        SerializedFileWriter::Settings settings;
        settings.typeTrees = false;
        SerializedFileWriter writer(settings);
        // Three ways to fail: a real class with too little data (one reference alone takes 12
        // bytes), a class ID that cannot be produced, and a base class that cannot be
        // instantiated.
        ASSERT_TRUE(writer.AddRawObject(1, kTestObjectAClassID, nullptr, damaged, sizeof(damaged)));
        ASSERT_TRUE(writer.AddRawObject(2, 212, nullptr, damaged, sizeof(damaged)));
        ASSERT_TRUE(writer.AddRawObject(3, kTestObjectBaseClassID, nullptr, damaged, sizeof(damaged)));
        ASSERT_TRUE(writer.WriteToFile(path));
    }
    const core::string file(path.c_str());
    const int32_t id = Manager().PathAndLocalIDToInstanceID(file, 1);
    // The ID comes from path and local ID, so it exists even though the object's data is unusable;
    // the failure shows on dereference.
    ASSERT_GT(id, 0);
    const int32_t unknownClass = Manager().PathAndLocalIDToInstanceID(file, 2);
    const int32_t abstractClass = Manager().PathAndLocalIDToInstanceID(file, 3);
    const size_t before = Object::GetLoadedObjectCount();
    LogCapture capture;
    EXPECT_EQ(nullptr, static_cast<TestObjectA*>(PPtr<TestObjectA>::FromInstanceID(id)));
    EXPECT_TRUE(capture.Contains("TestObjectA")) << capture.Text();
    // An object is produced before its data is read, so a failed read has to take it back out of
    // the pending list as well.
    EXPECT_EQ(0u, Manager().GetPendingObjectCount());
    EXPECT_EQ(nullptr, ReadObjectFromPersistentManager(unknownClass));
    EXPECT_TRUE(capture.Contains("Could not produce class with ID 212")) << capture.Text();
    EXPECT_EQ(nullptr, ReadObjectFromPersistentManager(abstractClass));
    EXPECT_FALSE(Object::IsObjectAvailable(abstractClass));
    // Compared with the count taken before the first attempt: none of the three failures leaves a
    // registered object behind.
    EXPECT_EQ(before, Object::GetLoadedObjectCount());
}
