/*
 * Checks the plain binary stream of script object fields, in both directions. The usual path is to
 * fill an object, turn it into bytes with Write, feed those to Read on a second object and compare
 * the two; other tests build or damage the bytes by hand to pin the layout and the handling of bad
 * input. Both directions go through TransferScriptObjectFields, with BinaryWrite or BinaryRead
 * deciding which way the data flows. Objects held by reference are stored as IDs in the fields
 * plus entries with a type record, so shared objects and nulls need checks of their own.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ReferenceRegistryTransfer.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestFixture.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferScriptObjectFields.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using namespace fieldtests;
using Bytes = std::vector<uint8_t>;

// Finds an engine class by its bare name in the core module. The result is not checked here, so a
// misspelt name surfaces only where the class is used.
osk::Class* CoreClass(const char* name)
{
    return osk::FindClass(osk::FindImage(kCoreModule), "TevraEngine", name);
}

// Fields and array elements that hold references are filled through this helper, never by plain
// assignment, so that osk::StoreReference sees the write. Plain values such as m_Int are assigned
// directly.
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

// Null and empty arrays both give an empty vector. A test that must tell them apart has to look at
// the pointer itself.
std::vector<int32_t> Ints(osk::Array* array)
{
    if (array == nullptr)
        return {};
    const int32_t* elements = osk::ArrayElements<int32_t>(array);
    return std::vector<int32_t>(elements, elements + array->length);
}

class ScriptFieldStreamTest : public ScriptFieldTest
{
protected:
    // The plain stream of an object's fields.
    Bytes Write(osk::Object* object, uint32_t options = kTransferNoOptions)
    {
        BinaryWrite writer(options);
        EXPECT_TRUE(TransferScriptObjectFields(writer, object, object->klass));
        EXPECT_TRUE(writer.EndWriting());
        // The bytes are copied out because the writer, a local, owns the buffer and goes away on
        // return.
        return Bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    }
    // Reads into the object; true when the whole stream was read without error.
    bool Read(osk::Object* object, const Bytes& bytes, uint32_t options = kTransferNoOptions)
    {
        BinaryRead reader(bytes.data(), bytes.size(), options);
        // The transfer returns true even for a damaged stream, so this only says that the class
        // could be transferred. Trouble with the data shows in the reader's state, which makes up
        // the return value.
        EXPECT_TRUE(TransferScriptObjectFields(reader, object, object->klass));
        // AtEnd also catches a reader that stops early without an error, for instance one that
        // skips the last field.
        return !reader.HasError() && reader.AtEnd();
    }
};

TEST_F(ScriptFieldStreamTest, ValuesAreStoredInTheirNaturalWidthWithAlignmentWhereTheLayoutSaysSo)
{
    SimpleObject* simple = New<SimpleObject>("Simple");
    simple->m_Int = 7;
    simple->m_Flag = 1;
    // Two characters but three bytes in UTF-8, so the stored length is 3 and one padding byte
    // follows. A length counted in characters would give 2.
    Store(&simple->m_Text, osk::NewString("h\xc3\xa9"));
    Store(&simple->m_Ints, IntArray({1, -2}));

    const Bytes expected = {
        7, 0, 0, 0,                                             // m_Int
        1, 0, 0, 0,                                             // m_Flag, aligned
        3, 0, 0, 0, 'h', 0xc3, 0xa9, 0,                         // m_Text: UTF-8 byte length, bytes, aligned
        2, 0, 0, 0, 1,   0,    0,    0, 0xfe, 0xff, 0xff, 0xff, // m_Ints
    };
    EXPECT_EQ(Write(simple), expected);

    SimpleObject* read = New<SimpleObject>("Simple");
    // Reads the bytes spelled out above, not the output of Write, so the same mistake in writer
    // and reader cannot cancel out.
    EXPECT_TRUE(Read(read, expected));
    EXPECT_EQ(read->m_Int, 7);
    EXPECT_EQ(read->m_Flag, 1);
    EXPECT_EQ(osk::ToUtf8(read->m_Text), "h\xc3\xa9");
    EXPECT_EQ(Ints(read->m_Ints), (std::vector<int32_t>{1, -2}));
}

TEST_F(ScriptFieldStreamTest, EveryKindOfFieldRoundTripsThroughThePlainStream)
{
    GameObject* target = CreateEngineObject<GameObject>();
    osk::Object* targetWrapper = Scripting::GetOrCreateScriptingWrapper(target).Get();
    ASSERT_NE(targetWrapper, nullptr);

    HolderObject* holder = New<HolderObject>("Holder");
    holder->m_Int = -41;
    Store(&holder->m_Name, osk::NewString("Atlas"));
    osk::Array* floats = osk::NewArray(osk::Corlib().single, 3);
    for (int i = 0; i < 3; ++i)
        osk::ArrayElements<float>(floats)[i] = 0.5f * static_cast<float>(i + 1);
    Store(&holder->m_Floats, floats);
    osk::ListObject* points = osk::NewList(osk::GetListClass(CoreClass("Vector3")));
    for (int i = 0; i < 3; ++i)
    {
        // Gives (0, 0, -1), (1, 2, -1) and (2, 4, -1), which is where the 4 and -1 expected of the
        // last point come from.
        const Vector3Value point = {static_cast<float>(i), 2.0f * static_cast<float>(i), -1.0f};
        osk::ListAdd(points, &point);
    }
    Store(&holder->m_Points, points);
    holder->m_Inner = {0.25f, 9};
    // Made through NewConstructedScriptObject, since the keys are added to the native curve behind
    // m_Ptr, which has to exist first.
    CurveObject* curve = static_cast<CurveObject*>(NewConstructedScriptObject(CoreClass("AnimationCurve")).Get());
    ASSERT_NE(curve->m_Ptr, nullptr);
    curve->m_Ptr->AddKey(Keyframe(0.0f, 1.0f));
    curve->m_Ptr->AddKey(Keyframe(2.0f, 3.0f));
    curve->m_Ptr->SetPostInfinityInternal(2);
    Store(&holder->m_Curve, curve);
    Store(&holder->m_Target, targetWrapper);
    // This object is reachable three ways: m_Reference, m_SameReference and the last element of
    // m_References. After reading, the three must again be one object.
    PayloadObject* first = New<PayloadObject>("Payload");
    first->m_Value = 100;
    Store(&first->m_Label, osk::NewString("first"));
    PayloadObject* second = New<PayloadObject>("Payload");
    second->m_Value = 200;
    Store(&holder->m_Reference, first);
    Store(&holder->m_SameReference, first);
    // Element 1 is left null on purpose, to check that a null between two references keeps its
    // place.
    osk::Array* references = osk::NewArray(fieldtests::GetClass("Payload"), 3);
    Store(&osk::ArrayElements<osk::Object*>(references)[0], second);
    Store(&osk::ArrayElements<osk::Object*>(references)[2], first);
    Store(&holder->m_References, references);
    // Of the same class as the objects above, but m_Child is a nested field, so its values are
    // written in place and not as a registry entry.
    PayloadObject* child = New<PayloadObject>("Payload");
    child->m_Value = 5;
    Store(&child->m_Label, osk::NewString("child"));
    Store(&holder->m_Child, child);
    osk::Array* inners = osk::NewArray(fieldtests::GetClass("Inner"), 2);
    osk::ArrayElements<InnerValue>(inners)[0] = {1.5f, 1};
    osk::ArrayElements<InnerValue>(inners)[1] = {2.5f, 2};
    Store(&holder->m_Inners, inners);
    holder->m_Kept = 77;
    holder->m_Private = 13;

    const Bytes bytes = Write(holder);
    // The first collection runs between writing and reading, the second after reading. The checks
    // that follow then also cover whether the objects made by the read are properly held.
    osk::Collect();

    HolderObject* read = New<HolderObject>("Holder");
    {
        LogCapture quiet;
        ASSERT_TRUE(Read(read, bytes));
    }
    osk::Collect();
    EXPECT_EQ(read->m_Int, -41);
    EXPECT_EQ(osk::ToUtf8(read->m_Name), "Atlas");
    ASSERT_NE(read->m_Floats, nullptr);
    ASSERT_EQ(read->m_Floats->length, 3u);
    EXPECT_EQ(osk::ArrayElements<float>(read->m_Floats)[2], 1.5f);
    ASSERT_NE(read->m_Points, nullptr);
    ASSERT_EQ(read->m_Points->size, 3);
    const Vector3Value* readPoints = osk::ArrayElements<Vector3Value>(read->m_Points->items);
    EXPECT_EQ(readPoints[2].y, 4.0f);
    EXPECT_EQ(readPoints[2].z, -1.0f);
    EXPECT_EQ(read->m_Inner.weight, 0.25f);
    EXPECT_EQ(read->m_Inner.count, 9);
    ASSERT_NE(read->m_Curve, nullptr);
    ASSERT_NE(read->m_Curve->m_Ptr, nullptr);
    // Compares the native curves by value, so both keys and the infinity setting have to arrive.
    EXPECT_EQ(*read->m_Curve->m_Ptr, *curve->m_Ptr);
    EXPECT_EQ(read->m_Target, targetWrapper);
    // One object for both fields that named it; the array keeps its order and its null.
    ASSERT_NE(read->m_Reference, nullptr);
    // A different object from the source's: the read builds its own from the stream and does not
    // find its way back to the original.
    EXPECT_NE(read->m_Reference, first);
    EXPECT_EQ(read->m_SameReference, read->m_Reference);
    PayloadObject* readFirst = static_cast<PayloadObject*>(read->m_Reference);
    EXPECT_EQ(readFirst->m_Value, 100);
    EXPECT_EQ(osk::ToUtf8(readFirst->m_Label), "first");
    ASSERT_NE(read->m_References, nullptr);
    ASSERT_EQ(read->m_References->length, 3u);
    osk::Object** readReferences = osk::ArrayElements<osk::Object*>(read->m_References);
    ASSERT_NE(readReferences[0], nullptr);
    EXPECT_EQ(static_cast<PayloadObject*>(readReferences[0])->m_Value, 200);
    EXPECT_EQ(readReferences[1], nullptr);
    EXPECT_EQ(readReferences[2], read->m_Reference);
    ASSERT_NE(read->m_Child, nullptr);
    EXPECT_EQ(static_cast<PayloadObject*>(read->m_Child)->m_Value, 5);
    EXPECT_EQ(osk::ToUtf8(static_cast<PayloadObject*>(read->m_Child)->m_Label), "child");
    ASSERT_NE(read->m_Inners, nullptr);
    ASSERT_EQ(read->m_Inners->length, 2u);
    EXPECT_EQ(osk::ArrayElements<InnerValue>(read->m_Inners)[1].weight, 2.5f);
    EXPECT_EQ(osk::ArrayElements<InnerValue>(read->m_Inners)[1].count, 2);
    EXPECT_EQ(read->m_Kept, 77);
    // The source held 13 and the new object has 0, so this field is not in the stream. That is
    // also why the two streams below can be equal although the objects differ here.
    EXPECT_EQ(read->m_Private, 0);

    // Written again, the read object gives the same stream.
    EXPECT_EQ(Write(read), bytes);
}

TEST_F(ScriptFieldStreamTest, NullFieldsAreWrittenAsEmptyValuesAndComeBackAsThem)
{
    HolderObject* holder = New<HolderObject>("Holder");
    // Taken before Write, because writing the null curve constructs one curve to get its values
    // from. The counter goes up by one while the field itself stays null.
    const int constructionsBefore = GetCurveConstructions();
    const Bytes bytes = Write(holder);
    // Writing leaves null arrays, strings and curves null, but gives a class-typed nested field
    // its object.
    EXPECT_EQ(holder->m_Floats, nullptr);
    EXPECT_EQ(holder->m_Points, nullptr);
    EXPECT_EQ(holder->m_Name, nullptr);
    EXPECT_EQ(holder->m_Curve, nullptr);
    EXPECT_EQ(GetCurveConstructions(), constructionsBefore + 1);
    EXPECT_NE(holder->m_Child, nullptr);

    HolderObject* read = New<HolderObject>("Holder");
    ASSERT_TRUE(Read(read, bytes));
    // Null does not survive the trip for arrays, lists, strings and curves: the stream holds only
    // a count of zero or default values, so the reader makes empty objects. Serialized references
    // differ, as the last check shows.
    ASSERT_NE(read->m_Floats, nullptr);
    EXPECT_EQ(read->m_Floats->length, 0u);
    ASSERT_NE(read->m_Points, nullptr);
    EXPECT_EQ(read->m_Points->size, 0);
    EXPECT_EQ(osk::ToUtf8(read->m_Name), "");
    ASSERT_NE(read->m_Curve, nullptr);
    EXPECT_EQ(read->m_Curve->m_Ptr->GetKeyCount(), 0u);
    // A null serialized reference is stored and read back as null.
    EXPECT_EQ(read->m_Reference, nullptr);
}

TEST_F(ScriptFieldStreamTest, AListIsWrittenWithItsCountNotItsCapacity)
{
    ShapesObject* shapes = New<ShapesObject>("Shapes");
    osk::ListObject* list = osk::NewList(osk::GetListClass(osk::Corlib().int32));
    for (int32_t value : {4, 5, 6})
        osk::ListAdd(list, &value);
    // The test means something only while the backing array is longer than the list. If growth
    // gave exactly 3 slots, writing the capacity by mistake would pass unnoticed.
    ASSERT_GT(list->items->length, 3u);
    Store(&shapes->m_List, list);
    LogCapture quiet;
    const Bytes bytes = Write(shapes);
    ShapesObject* read = New<ShapesObject>("Shapes");
    ASSERT_TRUE(Read(read, bytes));
    ASSERT_NE(read->m_List, nullptr);
    EXPECT_EQ(read->m_List->size, 3);
    // The reader sizes the backing array by the stored count, so the spare capacity of the source
    // is gone.
    EXPECT_EQ(read->m_List->items->length, 3u);
    EXPECT_EQ(osk::ArrayElements<int32_t>(read->m_List->items)[2], 6);
}

TEST_F(ScriptFieldStreamTest, ReadingKeepsAnArrayOfTheStoredLengthAndReplacesOthers)
{
    SimpleObject* source = New<SimpleObject>("Simple");
    Store(&source->m_Ints, IntArray({8, 9}));
    const Bytes bytes = Write(source);

    SimpleObject* same = New<SimpleObject>("Simple");
    // Same length as the stored array, so the elements are overwritten in place and the pointer
    // must not change. Script code that holds the array then sees the new values.
    osk::Array* kept = IntArray({0, 0});
    Store(&same->m_Ints, kept);
    ASSERT_TRUE(Read(same, bytes));
    EXPECT_EQ(same->m_Ints, kept);
    EXPECT_EQ(Ints(same->m_Ints), (std::vector<int32_t>{8, 9}));

    SimpleObject* other = New<SimpleObject>("Simple");
    // Three elements against two stored ones: an array cannot change its length, so the field gets
    // a new one.
    osk::Array* replaced = IntArray({0, 0, 0});
    Store(&other->m_Ints, replaced);
    ASSERT_TRUE(Read(other, bytes));
    EXPECT_NE(other->m_Ints, replaced);
    EXPECT_EQ(Ints(other->m_Ints), (std::vector<int32_t>{8, 9}));
}

TEST_F(ScriptFieldStreamTest, StringsEndAtTheirFirstZeroCharacter)
{
    SimpleObject* simple = New<SimpleObject>("Simple");
    const char16_t text[] = {u'a', u'b', 0, u'c'};
    // The explicit length of 4 puts the zero inside the string. With a zero-terminated source it
    // would end at "ab" before the writer ever saw it.
    Store(&simple->m_Text, osk::NewStringUtf16(text, 4));
    const Bytes bytes = Write(simple);
    SimpleObject* read = New<SimpleObject>("Simple");
    ASSERT_TRUE(Read(read, bytes));
    EXPECT_EQ(osk::ToUtf8(read->m_Text), "ab");

    // A stored text with a zero byte inside gives the text before it.
    Bytes stored = {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'x', 0, 'y', 0, 0, 0, 0, 0};
    // The stream is m_Int, the aligned m_Flag, length 3 with 'x', 0, 'y' and one padding byte,
    // then a zero count for m_Ints. Read must still consume all 20 bytes, so the cut affects the
    // string and not the position in the stream.
    ASSERT_TRUE(Read(read, stored));
    EXPECT_EQ(osk::ToUtf8(read->m_Text), "x");
}

TEST_F(ScriptFieldStreamTest, CallbacksRunBeforeWritingAndAfterReadingUnlessTurnedOff)
{
    CallbacksObject* object = New<CallbacksObject>("Callbacks");
    object->m_Value = 3;
    const Bytes bytes = Write(object);
    EXPECT_EQ(object->m_Before, 1);
    EXPECT_EQ(object->m_After, 0);
    // The same object is written again, so the counter staying at 1 shows that the option
    // suppressed the call.
    Write(object, kTransferNoScriptCallbacks);
    EXPECT_EQ(object->m_Before, 1);

    CallbacksObject* read = New<CallbacksObject>("Callbacks");
    ASSERT_TRUE(Read(read, bytes));
    EXPECT_EQ(read->m_Value, 3);
    EXPECT_EQ(read->m_Before, 0);
    EXPECT_EQ(read->m_After, 1);
    // Here the option also stops the callback after reading, unlike in a remap pass with
    // write-back, where that callback still runs.
    ASSERT_TRUE(Read(read, bytes, kTransferNoScriptCallbacks));
    EXPECT_EQ(read->m_After, 1);
}

TEST_F(ScriptFieldStreamTest, CountsThatCannotFitInTheStreamAreRefused)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // In the third row the length of m_Text is 0x7fffffff, with no bytes behind it. The last row
    // ends inside m_Int, so even the first field cannot be read.
    const Case cases[] = {
        // m_Int, m_Flag, an empty m_Text, then m_Ints claiming 2^30 elements.
        {"huge count", {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}},
        {"negative count", {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}},
        {"huge string", {1, 0, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f}},
        {"truncated", {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SimpleObject* read = New<SimpleObject>("Simple");
        LogCapture quiet;
        // Refusing means that the reader reports an error; the transfer itself still returns true
        // and goes on to the remaining fields.
        EXPECT_FALSE(Read(read, c.bytes));
        // The array field still ends up holding an array, an empty one.
        ASSERT_NE(read->m_Ints, nullptr);
        EXPECT_EQ(read->m_Ints->length, 0u);
    }
}

TEST_F(ScriptFieldStreamTest, AReferenceEntryOfAMissingClassLeavesTheFieldsNull)
{
    HolderObject* holder = New<HolderObject>("Holder");
    PayloadObject* payload = New<PayloadObject>("Payload");
    payload->m_Value = 1;
    Store(&holder->m_Reference, payload);
    Bytes bytes = Write(holder);

    // Rename the stored class of entry 0 ("Payload") to a class that does not exist.
    const std::string name = "Payload";
    // The strings of the source object are null, so the match comes from a type record and not
    // from field data. Changing a single letter keeps the name at seven bytes, which leaves its
    // stored length and everything after it valid.
    auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    *at = 'X';

    HolderObject* read = New<HolderObject>("Holder");
    // The field starts out non-null, so finding null afterwards proves that the read cleared it.
    osk::Object* previous = New<PayloadObject>("Payload");
    Store(&read->m_Reference, previous);
    LogCapture capture;
    // A reader of its own is used instead of Read, as this test judges the log and the fields and
    // not how the stream ended.
    BinaryRead reader(bytes.data(), bytes.size());
    EXPECT_TRUE(TransferScriptObjectFields(reader, read, read->klass));
    EXPECT_TRUE(capture.Contains("The referenced object type 'Xayload'"));
    EXPECT_EQ(read->m_Reference, nullptr);
    EXPECT_EQ(read->m_SameReference, nullptr);
}

TEST_F(ScriptFieldStreamTest, ReferenceIDsFromTheStreamAreBounded)
{
    // A Payload whose m_Next names reference ID -1, then ID 1000: neither names an entry.
    PayloadObject* read = New<PayloadObject>("Payload");
    for (int32_t id : {-1, 1000})
    {
        SCOPED_TRACE(id);
        BinaryWrite writer;
        int32_t value = 4;
        core::string label("x");
        // Written by hand in the field order of Payload: value, label, then the reference ID. No
        // registry entries follow, so no ID could be resolved.
        writer.TransferBasicData(value);
        writer.Transfer(label, "m_Label");
        writer.TransferBasicData(id);
        ASSERT_TRUE(writer.EndWriting());
        // Refilled on each round, because the round before may have changed the field and a null
        // left over from it would hide a read that does nothing.
        Store(&read->m_Next, New<PayloadObject>("Payload"));
        LogCapture quiet;
        BinaryRead reader(writer.GetData(), writer.GetSize());
        EXPECT_TRUE(TransferScriptObjectFields(reader, read, read->klass));
        EXPECT_EQ(read->m_Value, 4);
        // A negative ID is checked by its message, an ID past the entries by the null it leaves in
        // the field.
        if (id < 0)
            EXPECT_TRUE(quiet.Contains("Invalid serialized reference ID -1"));
        else
            EXPECT_EQ(read->m_Next, nullptr);
    }
}

TEST_F(ScriptFieldStreamTest, NestedClassesAreNamedAfterTheirOuterClassInTypeRecords)
{
    osk::Class* extra = nullptr;
    for (osk::Class* nested : fieldtests::GetClass("Payload")->nestedClasses)
        extra = nested;
    ASSERT_NE(extra, nullptr);
    ReferencedManagedType triple;
    // The type record joins outer and nested name with a slash, while namespace and assembly stay
    // separate. ToClass has to split the name again to find the same class.
    ReferencedManagedType::FromClass(triple, extra);
    EXPECT_EQ(std::string(triple.className.c_str()), "Payload/Extra");
    EXPECT_EQ(std::string(triple.namespaze.c_str()), "FieldTests");
    EXPECT_EQ(std::string(triple.assembly.c_str()), "FieldTests");
    // Starts as true so that the false expected below must have been set by ToClass.
    bool terminator = true;
    EXPECT_EQ(triple.ToClass(terminator), extra);
    EXPECT_FALSE(terminator);

    // Held by reference, it comes back as an object of its class.
    PayloadObject* owner = New<PayloadObject>("Payload");
    PayloadObject* held = static_cast<PayloadObject*>(Scripting::NewObject(extra).Get());
    held->m_Value = 31;
    Store(&owner->m_Next, held);
    const Bytes bytes = Write(owner);
    PayloadObject* read = New<PayloadObject>("Payload");
    ASSERT_TRUE(Read(read, bytes));
    ASSERT_NE(read->m_Next, nullptr);
    // The class comes from the stored type record; building a plain Payload instead would lose the
    // nested type.
    EXPECT_EQ(read->m_Next->klass, extra);
    EXPECT_EQ(static_cast<PayloadObject*>(read->m_Next)->m_Value, 31);
}
TEST_F(ScriptFieldStreamTest, EveryTruncationAndCorruptedByteOfAStreamIsReadSafely)
{
    // A stream with strings, arrays, a list, a curve, nested values and registry entries; every
    // prefix of it and every byte of it set to 0xff or 0x80 must read without a fault (the
    // sanitizers watch), and the object must stay usable for writing.
    HolderObject* holder = New<HolderObject>("Holder");
    Store(&holder->m_Name, osk::NewString("Atlas"));
    Store(&holder->m_Floats, osk::NewArray(osk::Corlib().single, 2));
    PayloadObject* payload = New<PayloadObject>("Payload");
    Store(&payload->m_Label, osk::NewString("held"));
    Store(&holder->m_Reference, payload);
    osk::Array* references = osk::NewArray(fieldtests::GetClass("Payload"), 2);
    Store(&osk::ArrayElements<osk::Object*>(references)[1], payload);
    Store(&holder->m_References, references);
    const Bytes bytes = Write(holder);
    ASSERT_GT(bytes.size(), 100u);

    LogCapture quiet;
    std::vector<Bytes> inputs;
    // Lengths run from 0 to one below the full size, so the intact stream is not among the inputs.
    // Together with two damaged copies per byte this makes three inputs for each byte of the
    // stream.
    for (size_t length = 0; length < bytes.size(); ++length)
        inputs.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    for (size_t at = 0; at < bytes.size(); ++at)
    {
        // The effect depends on the byte that is hit. For the count 2 of m_Floats, stored as 2, 0,
        // 0, 0, a first byte of 0xff gives 255 elements, and a last byte of 0x80 makes the count
        // negative.
        for (uint8_t value : {uint8_t{0xff}, uint8_t{0x80}})
        {
            Bytes corrupted = bytes;
            corrupted[at] = value;
            inputs.push_back(corrupted);
        }
    }
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        HolderObject* read = New<HolderObject>("Holder");
        BinaryRead reader(inputs[i].data(), inputs[i].size());
        EXPECT_TRUE(TransferScriptObjectFields(reader, read, read->klass));
        // The written bytes are not compared with anything. Walking the object once more is the
        // check, as it touches whatever the damaged read left in the fields.
        BinaryWrite writer;
        EXPECT_TRUE(TransferScriptObjectFields(writer, read, read->klass));
        // Runs for inputs 0, 64, 128 and so on, so the collector also walks objects from damaged
        // reads without a collection for each input.
        if (i % 64 == 0)
            osk::Collect();
    }
}
TEST_F(ScriptFieldStreamTest, FixedBuffersAreStoredAsArraysOfTheirCapacityAndReadUpToIt)
{
    BuffersObject* buffers = New<BuffersObject>("Buffers");
    for (int i = 0; i < 4; ++i)
        buffers->m_Packed.values[i] = 10 + i;
    for (int i = 0; i < 5; ++i)
        buffers->m_Packed.shorts[i] = static_cast<int16_t>(-i);
    const Bytes bytes = Write(buffers);
    // Four ints with their count; five shorts with their count and two bytes of padding.
    ASSERT_EQ(bytes.size(), 4u + 16 + 4 + 10 + 2);
    // The int count sits at byte 0 and its 16 bytes of values end at 20, where the short count
    // starts. The shorts fill 24 to 33, which leaves 34 and 35 as padding.
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[20], 5);
    EXPECT_EQ(bytes[34], 0);
    EXPECT_EQ(bytes[35], 0);

    struct Case
    {
        const char* what;
        std::vector<int32_t> stored;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"more than the capacity", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}},
        {"fewer than the capacity", {1, 2}, {1, 2, 12, 13}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes stored;
        // Appends the raw memory of the value, which matches the stream's low-byte-first layout on
        // a little-endian machine.
        auto put = [&](int32_t value)
        {
            const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
            stored.insert(stored.end(), raw, raw + 4);
        };
        put(static_cast<int32_t>(c.stored.size()));
        for (int32_t value : c.stored)
            put(value);
        // The shorts as written.
        stored.insert(stored.end(), bytes.begin() + 20, bytes.end());
        BuffersObject* read = New<BuffersObject>("Buffers");
        // The target starts with 10, 11, 12, 13, which makes untouched elements visible: after two
        // stored values the last two must still be 12 and 13.
        read->m_Packed = buffers->m_Packed;
        // With six stored values the two beyond the capacity have to be read and dropped. If they
        // were left in the stream, the shorts would start at the wrong place and the end would not
        // be reached.
        ASSERT_TRUE(Read(read, stored));
        EXPECT_EQ(std::vector<int32_t>(read->m_Packed.values, read->m_Packed.values + 4), c.expected);
        // The last short was written as -4, so this confirms that the second buffer was read from
        // its right position.
        EXPECT_EQ(read->m_Packed.shorts[4], -4);
    }
}
} // namespace
