/*
 * Checks that script objects are written to and read from JSON field by field, through command
 * lists built for the two JSON transfer kinds. The fixture starts the JSON module before the
 * script classes load and stops it afterwards if it was the one to start it. Tests create objects
 * of the field-test classes, fill them from C++, and go through WriteJSON and ReadJSON. They cover
 * plain fields, arrays, fixed buffers, held objects that share IDs, engine object references,
 * callbacks and nested values. Two further script classes are registered here so that rect offsets
 * can be tested too.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONScriptingTraits.h"
#include "Modules/JSONSerialize/Public/JSONSerializeModule.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptObjectCommandRun.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestFixture.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using namespace fieldtests;

// Lets a test store into a field of its concrete pointer type while the store still goes through
// osk::StoreReference. The cast and the untyped value mean that nothing checks the object's class,
// so a test can also put an object of another class into a field.
template <class T>
void JSONScriptStore(T** slot, osk::Object* value)
{
    osk::StoreReference(reinterpret_cast<osk::Object**>(slot), value);
}

osk::Array* JSONScriptIntArray(std::initializer_list<int32_t> values)
{
    osk::Array* array = osk::NewArray(osk::Corlib().int32, static_cast<int64_t>(values.size()));
    int32_t i = 0;
    for (int32_t value : values)
        osk::ArrayElements<int32_t>(array)[i++] = value;
    return array;
}

// Null and an empty array both give an empty vector, so tests for which the difference matters
// look at the field's pointer itself.
std::vector<int32_t> JSONScriptInts(osk::Array* array)
{
    if (array == nullptr)
        return {};
    const int32_t* elements = osk::ArrayElements<int32_t>(array);
    return std::vector<int32_t>(elements, elements + array->length);
}

// TevraEngine.RectOffset (its engine-side value made by the constructor, from a fixed pool so
// that objects the collector keeps past a test free nothing) and FieldTests.JSONOffsets holding
// one, added to the field tests' images.
struct JSONScriptOffsetObject : osk::Object
{
    // Points into the static pool below. The object does not own the value and must not free it.
    RectOffsetValue* m_Ptr;
};
OSK_SCRIPT_CLASS(JSONScriptOffsetObject);

struct JSONScriptOffsetsObject : osk::Object
{
    JSONScriptOffsetObject* m_Offset;
};
OSK_SCRIPT_CLASS(JSONScriptOffsetsObject);

// Slots are handed out in turn and wrap around: construction number 257 gets slot 0 again. Two
// live objects have separate values only while fewer than 256 constructions lie between them.
RectOffsetValue s_JSONScriptOffsetPool[256];
size_t s_JSONScriptOffsetNext = 0;

void JSONScriptOffset_ctor(JSONScriptOffsetObject* self)
{
    // The slot is reset after it is picked, because after a wrap it still holds the values of an
    // earlier object.
    self->m_Ptr = &s_JSONScriptOffsetPool[s_JSONScriptOffsetNext++ % 256];
    *self->m_Ptr = RectOffsetValue{};
}

void DefineJSONScriptCoreParts(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    // The class is added only if the core image does not have it yet, so a definition that is
    // already there is kept.
    if (osk::FindClass(&image, "TevraEngine", "RectOffset") == nullptr)
    {
        // Size and field offset come from the C++ struct, so the script class and
        // JSONScriptOffsetObject describe the same memory and have to change together.
        osk::ClassBuilder(image, "TevraEngine", "RectOffset", sizeof(JSONScriptOffsetObject))
            .Sealed()
            .Field("m_Ptr", osk::ByVal(c.intptr), osk::OffsetOf(&JSONScriptOffsetObject::m_Ptr), osk::kFieldAttributePrivate)
            .Method(".ctor", &osk::InstanceInvoker<&JSONScriptOffset_ctor>::Invoke, osk::ByVal(c.voidClass), {})
            .Done();
    }
}

void DefineJSONScriptFieldTests(osk::Image& image)
{
    // The class of the field is looked up in the core module's image, so RectOffset has to be
    // defined there before this function runs.
    osk::Class* offset = osk::FindClass(osk::FindImage(kCoreModule), "TevraEngine", "RectOffset");
    osk::ClassBuilder(image, kNamespace, "JSONOffsets", sizeof(JSONScriptOffsetsObject))
        .Flags(osk::kTypeAttributePublic | osk::kTypeAttributeSerializable)
        .Field("m_Offset", osk::ByVal(offset), osk::OffsetOf(&JSONScriptOffsetsObject::m_Offset))
        .Done();
}

// These statics register both functions during static initialisation, before any test runs.
osk::ImageRegistration s_JSONScriptCoreParts(kCoreModule, &DefineJSONScriptCoreParts, 600);
osk::ImageRegistration s_JSONScriptFieldTests(kImage, &DefineJSONScriptFieldTests, 100);

// Each test gets a running JSON module and script classes loaded after it. The two helpers fail
// the test if the transfer itself reports failure, so test bodies only compare text and fields.
class JSONScriptFieldTest : public ScriptFieldTest
{
protected:
    void SetUp() override
    {
        // The module's initialisation comes before the script classes load, as at start-up.
        m_StartedModule = !IsJSONSerializeModuleInitialized();
        // The flag is taken before this call; asked afterwards, the module would no longer tell
        // who started it.
        JSONSerializeModuleInitialize();
        ScriptFieldTest::SetUp();
    }
    // The module started here stops again: its hook would add JSON lists to the serialization
    // cache entries of every later test in the process.
    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp: the script side first, then the module.
        ScriptFieldTest::TearDown();
        if (m_StartedModule)
            JSONSerializeModuleCleanup();
    }

    // The object's fields become the members of the root object, with no name around them. Each
    // call uses a new writer, so no text carries over from one call to the next.
    std::string WriteJSON(osk::Object* object, uint32_t options = kTransferNoOptions)
    {
        JSONWrite writer(options);
        EXPECT_TRUE(TransferScriptObjectFieldsJSON(writer, object, object->klass));
        core::string text;
        writer.OutputToString(text);
        return std::string(text.c_str());
    }

    // Reads onto the object as it stands, so what it held before matters: tests prefill fields to
    // tell a kept value from a replaced one.
    void ReadJSON(osk::Object* object, const std::string& text, uint32_t options = kTransferNoOptions)
    {
        JSONRead reader(text.c_str(), options);
        EXPECT_TRUE(TransferScriptObjectFieldsJSON(reader, object, object->klass));
    }

    // Stays false when the module was already running, and TearDown then leaves it running.
    bool m_StartedModule = false;
};
} // namespace

TEST_F(JSONScriptFieldTest, BothKindsHaveTablesOfThirtyTwoTypes)
{
    // The casts give both constants the same type, which the braced list needs to be deduced.
    for (uint16_t kind : {uint16_t(kTransferKindJSONRead), uint16_t(kTransferKindJSONWrite)})
    {
        TransferFunctionScriptingTraits* traits = GetScriptingTraits(kind);
        ASSERT_NE(traits, nullptr) << kind;
        // The exact count makes a type added to or dropped from just one of the two tables fail
        // here.
        EXPECT_EQ(traits->typeEntries.size(), 32u) << kind;
    }
}

TEST_F(JSONScriptFieldTest, ScriptObjectRoundTripsAsAnObjectOfItsFields)
{
    SimpleObject* simple = New<SimpleObject>("Simple");
    simple->m_Int = 7;
    simple->m_Flag = 1;
    // The text holds a two-byte UTF-8 character, which must appear unescaped in the JSON and
    // survive the way back.
    JSONScriptStore(&simple->m_Text, osk::NewString("h\xc3\xa9"));
    JSONScriptStore(&simple->m_Ints, JSONScriptIntArray({1, -2}));
    const std::string text = WriteJSON(simple);
    // The full comparison also fixes the order of the members and shows that a flag byte of 1 is
    // written as true.
    EXPECT_EQ(text, "{\"m_Int\":7,\"m_Flag\":true,\"m_Text\":\"h\xc3\xa9\",\"m_Ints\":[1,-2]}");

    SimpleObject* read = New<SimpleObject>("Simple");
    ReadJSON(read, text);
    EXPECT_EQ(read->m_Int, 7);
    EXPECT_EQ(read->m_Flag, 1);
    EXPECT_EQ(osk::ToUtf8(read->m_Text), "h\xc3\xa9");
    EXPECT_EQ(JSONScriptInts(read->m_Ints), (std::vector<int32_t>{1, -2}));
}

TEST_F(JSONScriptFieldTest, FormerFieldNamesOfTheClass)
{
    // Former names are registered under the bare class name, without its namespace.
    RegisterRenamedField("Simple", "m_OldInt", "m_Int");
    SimpleObject* simple = New<SimpleObject>("Simple");
    ReadJSON(simple, "{\"m_OldInt\":12}");
    EXPECT_EQ(simple->m_Int, 12);
    // With both names in the text the present one is used: m_Int goes from 12 to 14, and 13 is
    // ignored.
    ReadJSON(simple, "{\"m_OldInt\":13,\"m_Int\":14}");
    EXPECT_EQ(simple->m_Int, 14);
    ClearRenamedFields();
}

TEST_F(JSONScriptFieldTest, NullArrayFieldsAndMissingMembers)
{
    SimpleObject* simple = New<SimpleObject>("Simple");
    // A null array and a null string are written empty.
    EXPECT_EQ(WriteJSON(simple), "{\"m_Int\":0,\"m_Flag\":false,\"m_Text\":\"\",\"m_Ints\":[]}");
    // Only m_Int is in the text. The null array and string stay null and are not turned into the
    // empty values that writing shows for them.
    ReadJSON(simple, "{\"m_Int\":3}");
    EXPECT_EQ(simple->m_Int, 3);
    EXPECT_EQ(simple->m_Ints, nullptr);
    EXPECT_EQ(simple->m_Text, nullptr);
    ReadJSON(simple, "{\"m_Ints\":[1,2,3]}");
    EXPECT_EQ(JSONScriptInts(simple->m_Ints), (std::vector<int32_t>{1, 2, 3}));
    // The same length keeps the array; another replaces it; null empties it.
    osk::Array* kept = simple->m_Ints;
    // Comparing pointers shows that three new values go into the existing array of three, so other
    // holders of that array would see them change.
    ReadJSON(simple, "{\"m_Ints\":[4,5,6]}");
    EXPECT_EQ(simple->m_Ints, kept);
    ReadJSON(simple, "{\"m_Ints\":[7]}");
    EXPECT_NE(simple->m_Ints, kept);
    EXPECT_EQ(JSONScriptInts(simple->m_Ints), (std::vector<int32_t>{7}));
    LogCapture capture;
    // Unlike a native array, which keeps its elements when the member is of another kind, the
    // script field ends up with an array of length 0, and the message is logged as well.
    ReadJSON(simple, "{\"m_Ints\":\"x\"}");
    EXPECT_TRUE(capture.Contains("Unexpected node type."));
    ASSERT_NE(simple->m_Ints, nullptr);
    EXPECT_EQ(simple->m_Ints->length, 0u);
}

TEST_F(JSONScriptFieldTest, FixedBuffersTakeUpToTheirCapacity)
{
    struct Case
    {
        const char* text;
        std::vector<int32_t> expected;
    };
    // The buffer has four places, prefilled with 10 to 13. Six values fill it and the last two are
    // dropped; the single 9 replaces only the first place; without the member nothing changes.
    const Case cases[] = {
        {"{\"m_Packed\":{\"m_Values\":[1,2,3,4,5,6]}}", {1, 2, 3, 4}},
        {"{\"m_Packed\":{\"m_Values\":[9]}}", {9, 11, 12, 13}},
        {"{\"m_Packed\":{}}", {10, 11, 12, 13}},
    };
    for (const Case& c : cases)
    {
        BuffersObject* buffers = New<BuffersObject>("Buffers");
        for (int i = 0; i < 4; ++i)
            buffers->m_Packed.values[i] = 10 + i;
        ReadJSON(buffers, c.text);
        EXPECT_EQ(std::vector<int32_t>(buffers->m_Packed.values, buffers->m_Packed.values + 4), c.expected) << c.text;
    }
    BuffersObject* buffers = New<BuffersObject>("Buffers");
    for (int i = 0; i < 4; ++i)
        buffers->m_Packed.values[i] = i;
    const std::string text = WriteJSON(buffers);
    // All four places are written, since a fixed buffer has no separate count of used elements
    // here.
    EXPECT_NE(text.find("\"m_Values\":[0,1,2,3]"), std::string::npos) << text;
}

TEST_F(JSONScriptFieldTest, ReferencesToOneObjectShareAnId)
{
    HolderObject* holder = New<HolderObject>("Holder");
    PayloadObject* first = New<PayloadObject>("Payload");
    PayloadObject* second = New<PayloadObject>("Payload");
    JSONScriptStore(&holder->m_Reference, first);
    JSONScriptStore(&holder->m_SameReference, first);
    osk::Array* references = osk::NewArray(first->klass, 2);
    // The array meets the second object before it comes back to the first, so its IDs run 1, 0 and
    // differ from the element indices.
    osk::StoreReference(&osk::ArrayElements<osk::Object*>(references)[0], second);
    osk::StoreReference(&osk::ArrayElements<osk::Object*>(references)[1], first);
    JSONScriptStore(&holder->m_References, references);
    const std::string text = WriteJSON(holder);
    // IDs are given in the order in which objects are first met: m_Reference gives first the ID 0,
    // m_SameReference repeats it, and second gets 1 from the array.
    EXPECT_NE(text.find("\"m_Reference\":{\"id\":0}"), std::string::npos) << text;
    EXPECT_NE(text.find("\"m_SameReference\":{\"id\":0}"), std::string::npos) << text;
    EXPECT_NE(text.find("\"m_References\":[{\"reference\":{\"id\":1}},{\"reference\":{\"id\":0}}]"), std::string::npos)
        << text;
    // Without a registry of held objects the fields are left out, not written unguarded.
    {
        JSONWrite writer;
        // Running the commands directly skips the set-up that TransferScriptObjectFieldsJSON does,
        // so this writer has no registry.
        EXPECT_TRUE(RunScriptObjectCommands(kTransferKindJSONWrite, &writer, nullptr, holder, holder->klass));
        core::string unguarded;
        writer.OutputToString(unguarded);
        // This search also covers "m_References", which begins with the same letters. The next
        // check shows that the other fields are still written.
        EXPECT_EQ(std::string(unguarded.c_str()).find("m_Reference"), std::string::npos) << unguarded.c_str();
        EXPECT_NE(std::string(unguarded.c_str()).find("m_Target"), std::string::npos) << unguarded.c_str();
    }
    // A reader without a registry (one no script-object transfer set up) skips such fields.
    {
        HolderObject* read = New<HolderObject>("Holder");
        // The field is prefilled, so that being skipped differs from being set to null, even
        // though the text does hold an ID for it.
        JSONScriptStore(&read->m_Reference, second);
        JSONRead reader(text.c_str());
        EXPECT_TRUE(RunScriptObjectCommands(kTransferKindJSONRead, &reader, nullptr, read, read->klass));
        EXPECT_EQ(read->m_Reference, second);
    }
}

TEST_F(JSONScriptFieldTest, HeldObjectsRoundTripThroughTheRegistry)
{
    HolderObject* holder = New<HolderObject>("Holder");
    PayloadObject* shared = New<PayloadObject>("Payload");
    PayloadObject* other = New<PayloadObject>("Payload");
    // The values 7 and 8 tell the two payloads apart after reading, when their addresses no longer
    // help.
    shared->m_Value = 7;
    JSONScriptStore(&shared->m_Label, osk::NewString("shared"));
    other->m_Value = 8;
    // The shared object holds the other one by reference in turn: the registry grows while its
    // own objects are written.
    JSONScriptStore(&shared->m_Next, other);
    JSONScriptStore(&holder->m_Reference, shared);
    JSONScriptStore(&holder->m_SameReference, shared);
    osk::Array* references = osk::NewArray(shared->klass, 2);
    osk::StoreReference(&osk::ArrayElements<osk::Object*>(references)[0], other);
    osk::StoreReference(&osk::ArrayElements<osk::Object*>(references)[1], shared);
    JSONScriptStore(&holder->m_References, references);
    const std::string text = WriteJSON(holder);
    // The objects themselves are stored once, in the "references" list, each with its class,
    // namespace and assembly; the fields hold only IDs into it.
    EXPECT_NE(text.find("\"references\":[{\"type\":{\"class\":\"Payload\",\"ns\":\"FieldTests\""), std::string::npos)
        << text;

    HolderObject* read = New<HolderObject>("Holder");
    LogCapture log;
    ReadJSON(read, text);
    // Reading back the writer's own text must log nothing at all.
    EXPECT_TRUE(log.Prints().empty()) << log.Text();
    ASSERT_NE(read->m_Reference, nullptr) << text;
    // Sharing survives the round trip: both fields point to one object, and it is a new one, not
    // the original.
    EXPECT_EQ(read->m_Reference, read->m_SameReference);
    EXPECT_NE(read->m_Reference, shared);
    PayloadObject* readShared = static_cast<PayloadObject*>(read->m_Reference);
    EXPECT_EQ(readShared->m_Value, 7);
    EXPECT_EQ(osk::ToUtf8(readShared->m_Label), "shared");
    ASSERT_NE(readShared->m_Next, nullptr);
    EXPECT_EQ(static_cast<PayloadObject*>(readShared->m_Next)->m_Value, 8);
    ASSERT_NE(read->m_References, nullptr);
    ASSERT_EQ(read->m_References->length, 2);
    // The array elements must be the very objects reached through the fields, not equal copies.
    EXPECT_EQ(osk::ArrayElements<osk::Object*>(read->m_References)[0], readShared->m_Next);
    EXPECT_EQ(osk::ArrayElements<osk::Object*>(read->m_References)[1], readShared);
}

TEST_F(JSONScriptFieldTest, HeldObjectIDsTheTextCannotHoldGiveNull)
{
    struct Case
    {
        const char* text;
        // Whether the field is non-null after reading. It holds a payload beforehand, so true
        // means that it was left alone.
        bool referenceSet;
        const char* logged; // nullptr: nothing
    };
    const Case cases[] = {
        // An ID beyond the entries of "references" is refused, the field becomes null.
        {"{\"m_Reference\":{\"id\":2000000000},\"references\":[]}", false, "Invalid serialized reference ID"},
        {"{\"m_Reference\":{\"id\":-1}}", false, "Invalid serialized reference ID"},
        // An object without a readable "id" records nothing: the field keeps what it holds.
        {"{\"m_Reference\":{\"ID\":0}}", true, nullptr},
        // An entry whose type names no class is null.
        {"{\"m_Reference\":{\"id\":0},\"references\":[{\"type\":{\"class\":\"Gone\",\"ns\":\"N\","
         "\"asm\":\"X\"},\"data\":{}}]}",
         false, "does not exist or cannot be held by reference"},
        // An entry that is not an object is null; no entry at all is null.
        {"{\"m_Reference\":{\"id\":0},\"references\":[5]}", false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        HolderObject* read = New<HolderObject>("Holder");
        // A new payload for each case keeps one case's result out of the next.
        JSONScriptStore(&read->m_Reference, New<PayloadObject>("Payload"));
        LogCapture log;
        ReadJSON(read, c.text);
        EXPECT_EQ(read->m_Reference != nullptr, c.referenceSet);
        if (c.logged == nullptr)
            EXPECT_TRUE(log.Prints().empty());
        else
            EXPECT_TRUE(log.Contains(c.logged));
    }
    // A managed-reference array: non-object elements record nothing, so only indices 0 and 2
    // receive objects.
    HolderObject* read = New<HolderObject>("Holder");
    // Element 0 takes the entry with value 1 and element 2 the entry with value 2. The 5 between
    // them still counts towards the length of three and leaves its element null.
    ReadJSON(read, "{\"m_References\":[{\"reference\":{\"id\":0}},5,{\"reference\":{\"id\":1}}],"
                   "\"references\":[{\"type\":{\"class\":\"Payload\",\"ns\":\"FieldTests\",\"asm\":\"FieldTests\"},\"data\":{\"m_Value\":1}},{\"type\":{\"class\":\"Payload\",\"ns\":\"FieldTests\","
                       "\"asm\":\"FieldTests\"},\"data\":{\"m_Value\":2}}]}");
    ASSERT_NE(read->m_References, nullptr);
    ASSERT_EQ(read->m_References->length, 3);
    osk::Object** elements = osk::ArrayElements<osk::Object*>(read->m_References);
    ASSERT_NE(elements[0], nullptr);
    EXPECT_EQ(static_cast<PayloadObject*>(elements[0])->m_Value, 1);
    EXPECT_EQ(elements[1], nullptr);
    ASSERT_NE(elements[2], nullptr);
    EXPECT_EQ(static_cast<PayloadObject*>(elements[2])->m_Value, 2);
}

TEST_F(JSONScriptFieldTest, EngineObjectReferencesByInstanceID)
{
    GameObject* target = CreateEngineObject<GameObject>();
    osk::Object* wrapper = Scripting::GetOrCreateScriptingWrapper(target).Get();
    ASSERT_NE(wrapper, nullptr);
    HolderObject* holder = New<HolderObject>("Holder");
    JSONScriptStore(&holder->m_Target, wrapper);
    const std::string text = WriteJSON(holder);
    // A live engine object is written with its instance ID as the file ID and a path ID of 0.
    const std::string expected =
        "\"m_Target\":{\"m_FileID\":" + std::to_string(target->GetInstanceID()) + ",\"m_PathID\":0}";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    HolderObject* read = New<HolderObject>("Holder");
    ReadJSON(read, "{" + expected + "}");
    EXPECT_EQ(read->m_Target, wrapper);
    // A file ID of 0 means no object whatever the path ID says, so the 99 is ignored and the
    // earlier wrapper is cleared.
    ReadJSON(read, "{\"m_Target\":{\"m_FileID\":0,\"m_PathID\":99}}");
    EXPECT_EQ(read->m_Target, nullptr);

    // A field of another engine class does not take the object: it becomes null, with a warning.
    ShapesObject* shapes = New<ShapesObject>("Shapes");
    // The field starts with the wrapper itself, stored past any class check, so ending up null
    // shows that reading cleared it.
    JSONScriptStore(&shapes->m_Node, wrapper);
    LogCapture capture;
    ReadJSON(shapes, "{\"m_Node\":{\"m_FileID\":" + std::to_string(target->GetInstanceID()) + "}}");
    EXPECT_EQ(shapes->m_Node, nullptr);
    EXPECT_TRUE(capture.Contains("not of the field's class"));
}

TEST_F(JSONScriptFieldTest, CallbacksRunUnlessTurnedOff)
{
    CallbacksObject* object = New<CallbacksObject>("Callbacks");
    object->m_Value = 3;
    const std::string text = WriteJSON(object);
    // Writing runs only the callback before serialization, and reading only the one after it. Both
    // counters live in the object, so each callback shows as exactly one step.
    EXPECT_EQ(object->m_Before, 1);
    EXPECT_EQ(object->m_After, 0);
    // With the option set the counter stays at 1 and does not reach 2; the last read below checks
    // the same for the other callback.
    WriteJSON(object, kTransferNoScriptCallbacks);
    EXPECT_EQ(object->m_Before, 1);
    CallbacksObject* read = New<CallbacksObject>("Callbacks");
    ReadJSON(read, text);
    EXPECT_EQ(read->m_Value, 3);
    EXPECT_EQ(read->m_After, 1);
    ReadJSON(read, text, kTransferNoScriptCallbacks);
    EXPECT_EQ(read->m_After, 1);
}

TEST_F(JSONScriptFieldTest, NestedValuesListsAndCurves)
{
    HolderObject* holder = New<HolderObject>("Holder");
    holder->m_Inner = {0.25f, 9};
    // The object is made with its constructor run, because the native curve behind m_Ptr is used
    // straight away.
    CurveObject* curve = static_cast<CurveObject*>(
        NewConstructedScriptObject(osk::FindClass(osk::FindImage(kCoreModule), "TevraEngine", "AnimationCurve")).Get());
    ASSERT_NE(curve, nullptr);
    curve->m_Ptr->AddKey(Keyframe(0.0f, 1.0f));
    curve->m_Ptr->AddKey(Keyframe(2.0f, 3.0f));
    JSONScriptStore(&holder->m_Curve, curve);
    const std::string text = WriteJSON(holder);
    EXPECT_NE(text.find("\"m_Inner\":{\"weight\":0.25,\"count\":9}"), std::string::npos) << text;

    // A null class-typed nested field is written as a new object's fields and stays null; reading
    // gives it an object even when the JSON leaves it out.
    EXPECT_NE(text.find("\"m_Child\":{\"m_Value\":0"), std::string::npos) << text;
    EXPECT_EQ(holder->m_Child, nullptr);
    HolderObject* absent = New<HolderObject>("Holder");
    ReadJSON(absent, "{}");
    EXPECT_NE(absent->m_Child, nullptr);

    HolderObject* read = New<HolderObject>("Holder");
    ReadJSON(read, text);
    EXPECT_EQ(read->m_Inner.weight, 0.25f);
    EXPECT_EQ(read->m_Inner.count, 9);
    ASSERT_NE(read->m_Curve, nullptr);
    ASSERT_EQ(read->m_Curve->m_Ptr->GetArray().size(), 2u);
    // The second key is checked because its value 3 could not come from a default or from the
    // first key.
    EXPECT_EQ(read->m_Curve->m_Ptr->GetArray()[1].value, 3.0f);
    // A curve member that is present replaces the whole curve.
    ReadJSON(read, "{\"m_Curve\":3}");
    // The 3 carries no keys, yet the member is present, so the two keys read before are gone.
    EXPECT_EQ(read->m_Curve->m_Ptr->GetArray().size(), 0u);
}

TEST_F(JSONScriptFieldTest, APresentOffsetReplacesTheWholeValue)
{
    JSONScriptOffsetsObject* holder = New<JSONScriptOffsetsObject>("JSONOffsets");
    ASSERT_NE(holder, nullptr);
    // A null field is written as the default value and stays null.
    EXPECT_EQ(WriteJSON(holder), "{\"m_Offset\":{\"m_Left\":0,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":0}}");
    EXPECT_EQ(holder->m_Offset, nullptr);
    // An absent member keeps the field null; a present one makes an object.
    ReadJSON(holder, "{}");
    // This differs from a class-typed nested field such as m_Child, which gets an object even when
    // the text leaves it out.
    EXPECT_EQ(holder->m_Offset, nullptr);
    ReadJSON(holder, "{\"m_Offset\":{\"m_Left\":1,\"m_Right\":2,\"m_Top\":3,\"m_Bottom\":4}}");
    ASSERT_NE(holder->m_Offset, nullptr);
    JSONScriptOffsetObject* object = holder->m_Offset;
    EXPECT_EQ(object->m_Ptr->bottom, 4);
    // Only "m_Left" is given. The script object stays the same, but its value starts again from
    // the defaults: 1, 2, 3, 4 becomes 5, 0, 0, 0 and not 5, 2, 3, 4.
    ReadJSON(holder, "{\"m_Offset\":{\"m_Left\":5}}");
    EXPECT_EQ(holder->m_Offset, object);
    EXPECT_EQ(object->m_Ptr->left, 5);
    EXPECT_EQ(object->m_Ptr->right, 0);
    EXPECT_EQ(object->m_Ptr->top, 0);
    EXPECT_EQ(object->m_Ptr->bottom, 0);
}
