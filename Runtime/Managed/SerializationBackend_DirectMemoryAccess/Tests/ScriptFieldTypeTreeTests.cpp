/*
 * Checks that the fields of script objects can be described as a type tree, written as binary data
 * and read back through that tree, even into a class with different fields. Generate and Write
 * both run TransferScriptObjectFields over the same object, so the field nodes of the tree follow
 * the order of the bytes. ReadThrough then hands tree and bytes to SafeBinaryRead, which matches
 * stored fields to those of the target object. A test therefore has to take tree and bytes from
 * one object in one state. Type conversions and renames are registered globally, before the read
 * that needs them.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestFixture.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferScriptObjectFields.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using namespace fieldtests;
using Bytes = std::vector<uint8_t>;

// The cast lets one helper serve strings, arrays and script structs. It also drops the static
// type, so a value of the wrong class compiles; T must be a type that starts as an osk::Object.
template <class T>
void Store(T** slot, osk::Object* value)
{
    osk::StoreReference(reinterpret_cast<osk::Object**>(slot), value);
}

osk::Array* IntArray(std::initializer_list<int32_t> values)
{
    osk::Array* array = osk::NewArray(osk::Corlib().int32, static_cast<int64_t>(values.size()));
    int32_t i = 0;
    for (int32_t value : values)
        osk::ArrayElements<int32_t>(array)[i++] = value;
    return array;
}

// Searches direct children only, comparing the text and not the pointers; the first match wins. A
// null iterator means that no child has the name.
TypeTreeIterator Child(TypeTreeIterator parent, const char* name)
{
    for (TypeTreeIterator it = parent.Children(); !it.IsNull(); it = it.Next())
    {
        if (std::string(it.Name()) == name)
            return it;
    }
    return TypeTreeIterator();
}

class ScriptFieldTypeTreeTest : public ScriptFieldTest
{
protected:
    // The tree of an object: a root "Base" typed by its class name, holding its fields.
    static void Generate(osk::Object* object, TypeTree& tree)
    {
        // The script object and its instance size are set before the first transfer. The root is
        // opened before the fields and closed after them, which is what makes the fields its
        // children.
        TypeTreeGenerate generate(tree);
        generate.SetScriptObject(object, object->klass->instanceSize);
        generate.BeginTransfer("Base", object->klass->name, kMetaNone);
        EXPECT_TRUE(TransferScriptObjectFields(generate, object, object->klass));
        generate.EndTransfer();
    }
    static Bytes Write(osk::Object* object)
    {
        // No "Base" is opened here, unlike in Generate: the root node groups the fields but adds
        // no bytes of its own. EndWriting comes before the data is taken, and the bytes are copied
        // out because the writer ends with this function.
        BinaryWrite writer;
        EXPECT_TRUE(TransferScriptObjectFields(writer, object, object->klass));
        EXPECT_TRUE(writer.EndWriting());
        return Bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    }
    // Reads data stored under a tree into an object of whatever class.
    static bool ReadThrough(const TypeTree& tree, const Bytes& bytes, osk::Object* object)
    {
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        // The name has to be the "Base" that Generate used, while the type is the target's class.
        // Data of Simple read into Evolved passes this point with differing type names, so only a
        // missing root ends the read here.
        if (reader.BeginTransfer("Base", object->klass->name, nullptr, true) == SafeBinaryRead::kFieldMissing)
            return false;
        // This is expected to succeed for damaged data as well; an error met by the reader is
        // reported through the return value instead.
        EXPECT_TRUE(TransferScriptObjectFields(reader, object, object->klass));
        reader.EndTransfer();
        return !reader.HasError();
    }
};

TEST_F(ScriptFieldTypeTreeTest, FieldsAreDescribedByTheirStoredTypesSizesAndMarks)
{
    SimpleObject* simple = New<SimpleObject>("Simple");
    TypeTree tree;
    Generate(simple, tree);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "Simple");
    // m_Flag asks for alignment after itself, and that has to show on the root too, as a mark that
    // something below it aligns.
    EXPECT_NE(root.GetNode().m_MetaFlag & kMetaAnyChildAligns, 0u);

    // A size of -1 stands for a field whose length depends on its data. flagsSet names bits that
    // must be present and ignores others, so 0 checks nothing: flags & 0 equals 0 for m_Int
    // whatever its flags are.
    struct Expected
    {
        const char* name;
        const char* type;
        int32_t size;
        uint32_t flagsSet;
    };
    const Expected expected[] = {
        {"m_Int", "int", 4, 0},
        {"m_Flag", "UInt8", 1, kMetaBoolean | kMetaAlignAfter},
        {"m_Text", "string", -1, 0},
        {"m_Ints", "vector", -1, 0},
    };
    // The iterator moves in step with the table, so the order of the fields is checked along with
    // their contents.
    TypeTreeIterator field = root.Children();
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.name);
        ASSERT_FALSE(field.IsNull());
        EXPECT_STREQ(field.Name(), e.name);
        EXPECT_STREQ(field.Type(), e.type);
        EXPECT_EQ(field.GetNode().m_ByteSize, e.size);
        EXPECT_EQ(field.GetNode().m_MetaFlag & e.flagsSet, e.flagsSet);
        field = field.Next();
    }
    // A node left over here would be a field that the table does not know.
    EXPECT_TRUE(field.IsNull());
    // An int vector: "Array" { "size", "data" "int" }, the align mark on "Array" only.
    TypeTreeIterator ints = Child(root, "m_Ints");
    TypeTreeIterator array = ints.Children();
    ASSERT_FALSE(array.IsNull());
    EXPECT_TRUE(array.GetNode().IsArray());
    EXPECT_NE(array.GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    EXPECT_EQ(ints.GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    EXPECT_STREQ(Child(array, "data").Type(), "int");
}

TEST_F(ScriptFieldTypeTreeTest, NestedTypesReferencesAndCurvesHaveTheirNodes)
{
    HolderObject* holder = New<HolderObject>("Holder");
    TypeTree tree;
    // The holder is used as constructed, without values set: the nodes have to come from the
    // declared types. The pass also works on the holder itself, as the last check shows.
    Generate(holder, tree);
    TypeTreeIterator root = tree.Root();
    TypeTreeIterator inner = Child(root, "m_Inner");
    EXPECT_STREQ(inner.Type(), "Inner");
    EXPECT_STREQ(Child(inner, "count").Type(), "int");
    EXPECT_STREQ(Child(root, "m_Target").Type(), "PPtr<$GameObject>");
    EXPECT_STREQ(Child(Child(root, "m_Target"), "m_PathID").Type(), "SInt64");
    TypeTreeIterator reference = Child(root, "m_Reference");
    EXPECT_STREQ(reference.Type(), "managedReference");
    EXPECT_NE(reference.GetNode().m_TypeFlags & TypeTreeNode::kFlagIsManagedReference, 0);
    EXPECT_STREQ(Child(reference, "id").Type(), "int");
    TypeTreeIterator curve = Child(root, "m_Curve");
    EXPECT_STREQ(curve.Type(), "AnimationCurve");
    EXPECT_EQ(curve.GetNode().m_Version, 2);
    // The keys sit three levels below the field: the curve's own m_Curve, its "Array", then the
    // "data" element.
    EXPECT_STREQ(Child(Child(Child(curve, "m_Curve"), "Array"), "data").Type(), "Keyframe");
    TypeTreeIterator inners = Child(root, "m_Inners");
    // A vector of a script struct carries the element's type name on the field node, where a
    // vector of ints has "vector". The element node "data" repeats the name.
    EXPECT_STREQ(inners.Type(), "Inner");
    EXPECT_STREQ(Child(Child(inners, "Array"), "data").Type(), "Inner");
    // The registry follows the fields: the null references registered it.
    TypeTreeIterator registry = Child(root, "references");
    EXPECT_STREQ(registry.Type(), "ManagedReferencesRegistry");
    EXPECT_STREQ(Child(Child(registry, "xxxxxxxx"), "type").Type(), "ReferencedManagedType");
    // A class-typed nested field holding null got a default instance.
    EXPECT_NE(holder->m_Child, nullptr);
}

TEST_F(ScriptFieldTypeTreeTest, DataReadsBackThroughItsGeneratedTree)
{
    SimpleObject* simple = New<SimpleObject>("Simple");
    simple->m_Int = 12;
    simple->m_Flag = 1;
    Store(&simple->m_Text, osk::NewString("stored"));
    Store(&simple->m_Ints, IntArray({3, 4, 5}));
    TypeTree tree;
    Generate(simple, tree);
    const Bytes bytes = Write(simple);

    // A second object, so that the values checked below can come only from the bytes.
    SimpleObject* read = New<SimpleObject>("Simple");
    ASSERT_TRUE(ReadThrough(tree, bytes, read));
    EXPECT_EQ(read->m_Int, 12);
    EXPECT_EQ(read->m_Flag, 1);
    EXPECT_EQ(osk::ToUtf8(read->m_Text), "stored");
    ASSERT_NE(read->m_Ints, nullptr);
    // The length is asserted, not just expected, because element 2 exists only if all three were
    // read.
    ASSERT_EQ(read->m_Ints->length, 3u);
    EXPECT_EQ(osk::ArrayElements<int32_t>(read->m_Ints)[2], 5);
}

TEST_F(ScriptFieldTypeTreeTest, AfterARenameAndTypeChangesOldDataStillReads)
{
    RegisterStandardTypeConversions();
    // The rename is registered for the class that reads: Evolved's m_Count is filled from the data
    // stored as m_Int.
    RegisterRenamedField("Evolved", "m_Int", "m_Count");
    SimpleObject* simple = New<SimpleObject>("Simple");
    simple->m_Int = -7;
    simple->m_Flag = 1;
    Store(&simple->m_Text, osk::NewString("kept"));
    Store(&simple->m_Ints, IntArray({2, -3}));
    TypeTree tree;
    Generate(simple, tree);
    const Bytes bytes = Write(simple);

    EvolvedObject* evolved = New<EvolvedObject>("Evolved");
    // The old data has no m_Added, so 99 has to survive the read.
    evolved->m_Added = 99;
    {
        LogCapture quiet;
        ASSERT_TRUE(ReadThrough(tree, bytes, evolved));
    }
    EXPECT_EQ(evolved->m_Count, -7);
    EXPECT_EQ(evolved->m_Flag, 1);
    EXPECT_EQ(osk::ToUtf8(evolved->m_Text), "kept");
    ASSERT_NE(evolved->m_Ints, nullptr);
    ASSERT_EQ(evolved->m_Ints->length, 2u);
    // Each element is converted by value, 2 to 2.0f and -3 to -3.0f. Copying the four bytes
    // unchanged would give floats that are neither.
    EXPECT_EQ(osk::ArrayElements<float>(evolved->m_Ints)[0], 2.0f);
    EXPECT_EQ(osk::ArrayElements<float>(evolved->m_Ints)[1], -3.0f);
    EXPECT_EQ(evolved->m_Added, 99);
    // The rename would otherwise still apply to a later test that reads Evolved.
    ClearRenamedFields();
}

TEST_F(ScriptFieldTypeTreeTest, FieldsThatAreNotStoredKeepTheirValues)
{
    // Data of Evolved read as Simple: m_Int is not stored, m_Flag is stored as an int and converted,
    // m_Text is stored as it is, and m_Ints holds floats, which no conversion turns into ints.
    RegisterStandardTypeConversions();
    EvolvedObject* evolved = New<EvolvedObject>("Evolved");
    evolved->m_Count = 5;
    evolved->m_Flag = 1;
    Store(&evolved->m_Text, osk::NewString("shared"));
    osk::Array* floats = osk::NewArray(osk::Corlib().single, 2);
    osk::ArrayElements<float>(floats)[0] = 1.5f;
    osk::ArrayElements<float>(floats)[1] = 2.5f;
    Store(&evolved->m_Ints, floats);
    TypeTree tree;
    Generate(evolved, tree);
    const Bytes bytes = Write(evolved);

    SimpleObject* simple = New<SimpleObject>("Simple");
    // The stored counterpart, m_Count, holds 5, and no rename links the two here. 41 shows that
    // the field was neither filled nor reset.
    simple->m_Int = 41;
    // One element beforehand and two stored: a length of 2 after the read proves that this array
    // did not just stay in place.
    Store(&simple->m_Ints, IntArray({7}));
    LogCapture quiet;
    ASSERT_TRUE(ReadThrough(tree, bytes, simple));
    EXPECT_EQ(simple->m_Int, 41);
    EXPECT_EQ(simple->m_Flag, 1);
    EXPECT_EQ(osk::ToUtf8(simple->m_Text), "shared");
    // The stored count gives the array its length; the elements that could not be converted are
    // left at their default.
    ASSERT_NE(simple->m_Ints, nullptr);
    ASSERT_EQ(simple->m_Ints->length, 2u);
    EXPECT_EQ(osk::ArrayElements<int32_t>(simple->m_Ints)[0], 0);
    EXPECT_EQ(osk::ArrayElements<int32_t>(simple->m_Ints)[1], 0);
}

TEST_F(ScriptFieldTypeTreeTest, AnObjectOfEveryKindOfFieldReadsThroughItsTreeAndSurvivesCorruption)
{
    HolderObject* holder = New<HolderObject>("Holder");
    holder->m_Int = 8;
    Store(&holder->m_Name, osk::NewString("tree"));
    holder->m_Inner = {0.5f, 3};
    osk::Array* inners = osk::NewArray(GetClass("Inner"), 2);
    // Only element 1 is set, so finding count 4 there again also checks the step from one element
    // to the next.
    osk::ArrayElements<InnerValue>(inners)[1] = {1.5f, 4};
    Store(&holder->m_Inners, inners);
    // The object has to be constructed and not merely allocated, since its native curve m_Ptr is
    // used right below.
    CurveObject* curve = static_cast<CurveObject*>(
        NewConstructedScriptObject(osk::FindClass(osk::FindImage(kCoreModule), "TevraEngine", "AnimationCurve")).Get());
    curve->m_Ptr->AddKey(Keyframe(1.0f, 2.0f));
    Store(&holder->m_Curve, curve);
    // m_Kept comes after the nested fields, arrays and curve, so its value shows that they were
    // passed over correctly.
    holder->m_Kept = 6;
    TypeTree tree;
    Generate(holder, tree);
    const Bytes bytes = Write(holder);

    HolderObject* read = New<HolderObject>("Holder");
    {
        LogCapture quiet;
        ASSERT_TRUE(ReadThrough(tree, bytes, read));
    }
    EXPECT_EQ(read->m_Int, 8);
    EXPECT_EQ(osk::ToUtf8(read->m_Name), "tree");
    EXPECT_EQ(read->m_Inner.count, 3);
    ASSERT_NE(read->m_Inners, nullptr);
    ASSERT_EQ(read->m_Inners->length, 2u);
    EXPECT_EQ(osk::ArrayElements<InnerValue>(read->m_Inners)[1].count, 4);
    ASSERT_NE(read->m_Curve, nullptr);
    // Compares the two native curves by value; the pointers themselves differ.
    EXPECT_EQ(*read->m_Curve->m_Ptr, *curve->m_Ptr);
    EXPECT_EQ(read->m_Kept, 6);

    LogCapture quiet;
    // Each position is tried twice, once with its byte overwritten and once with the data cut off
    // before it. The results are ignored, as some changes still give readable data; what counts is
    // that every read returns.
    for (size_t at = 0; at < bytes.size(); ++at)
    {
        Bytes corrupted = bytes;
        // In the top byte of a little-endian 32-bit count, this turns 2 into 0xff000002, which is
        // negative when read as signed.
        corrupted[at] = 0xff;
        HolderObject* target = New<HolderObject>("Holder");
        ReadThrough(tree, corrupted, target);
        // At 0 this is an empty buffer. It is read into the same target, which by then holds
        // whatever the corrupted read left in it.
        Bytes truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        ReadThrough(tree, truncated, target);
    }
}
} // namespace
