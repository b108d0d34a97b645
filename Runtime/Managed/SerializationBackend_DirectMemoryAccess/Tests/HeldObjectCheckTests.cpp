// What a stream may put into fields that hold objects by reference: only objects of the field's
// class (or derived from it, or implementing it), only classes whose objects can be held at all,
// and only as many entries as the stream can still hold, whatever IDs and type records it names.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ManagedReferencesRegistry.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestFixture.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferScriptObjectFields.h"
#include "Runtime/Scripting/Tests/ManagerTestImages.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/ReferenceTypeLayouts.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/BigEndianStreams.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using namespace fieldtests;
using Bytes = std::vector<uint8_t>;

// FieldTests.Foreign: no kin of Payload, but its data has Payload's shape (an int, a string, an
// int), so that a type record renamed to it reads in step.
struct ForeignObject : osk::Object
{
    int32_t m_Value;
    osk::String* m_Label;
    int32_t m_Other;
};
OSK_SCRIPT_CLASS(ForeignObject);

// FieldTests.Special derives from Payload.
struct SpecialObject : PayloadObject
{
    int32_t m_Extra;
};
OSK_SCRIPT_CLASS(SpecialObject);

// FieldTests.TwoHeldBehaviour holds two Payloads by reference; OneHeldBehaviour is the same class
// after m_A was removed.
struct TwoHeldBehaviourObject : managertests::EngineObject
{
    osk::Object* m_A;
    osk::Object* m_B;
};
OSK_SCRIPT_CLASS(TwoHeldBehaviourObject);
struct OneHeldBehaviourObject : managertests::EngineObject
{
    osk::Object* m_B;
};
OSK_SCRIPT_CLASS(OneHeldBehaviourObject);

// FieldTests.StructByReference: a struct field marked to hold by reference, beside an int.
struct StructByReferenceObject : osk::Object
{
    InnerValue m_Inner;
    int32_t m_Count;
};
OSK_SCRIPT_CLASS(StructByReferenceObject);

constexpr uint32_t kSerializable = osk::kTypeAttributePublic | osk::kTypeAttributeSerializable;

void DefineCheckClasses(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Image* core = osk::FindImage(kCoreModule);
    osk::Class* payload = osk::FindClass(&image, kNamespace, "Payload");
    osk::Class* serializeReference = osk::FindClass(core, "TevraEngine", "SerializeReference");
    osk::Class* behaviour = osk::FindClass(core, "TevraEngine", "ScriptBehaviour");
    osk::ClassBuilder(image, kNamespace, "Foreign", sizeof(ForeignObject))
        .Flags(kSerializable)
        .Field("m_Value", osk::ByVal(c.int32), osk::OffsetOf(&ForeignObject::m_Value))
        .Field("m_Label", osk::ByVal(c.string), osk::OffsetOf(&ForeignObject::m_Label))
        .Field("m_Other", osk::ByVal(c.int32), osk::OffsetOf(&ForeignObject::m_Other))
        .Done();
    osk::ClassBuilder(image, kNamespace, "Special", sizeof(SpecialObject))
        .Flags(kSerializable)
        .Parent(payload)
        .Field("m_Extra", osk::ByVal(c.int32), osk::OffsetOf(&SpecialObject::m_Extra))
        .Done();
    osk::ClassBuilder(image, kNamespace, "AbstractHeld", sizeof(osk::Object))
        .Flags(kSerializable | osk::kTypeAttributeAbstract)
        .Done();
    osk::ClassBuilder(image, kNamespace, "StructByReference", sizeof(StructByReferenceObject))
        .Flags(kSerializable)
        .Field("m_Inner", osk::ByVal(osk::FindClass(&image, kNamespace, "Inner")),
               osk::OffsetOf(&StructByReferenceObject::m_Inner))
        .FieldAttribute(serializeReference)
        .Field("m_Count", osk::ByVal(c.int32), osk::OffsetOf(&StructByReferenceObject::m_Count))
        .Done();
    osk::ClassBuilder(image, kNamespace, "TwoHeldBehaviour", sizeof(TwoHeldBehaviourObject))
        .Parent(behaviour)
        .Field("m_A", osk::ByVal(payload), osk::OffsetOf(&TwoHeldBehaviourObject::m_A))
        .FieldAttribute(serializeReference)
        .Field("m_B", osk::ByVal(payload), osk::OffsetOf(&TwoHeldBehaviourObject::m_B))
        .FieldAttribute(serializeReference)
        .Done();
    osk::ClassBuilder(image, kNamespace, "OneHeldBehaviour", sizeof(OneHeldBehaviourObject))
        .Parent(behaviour)
        .Field("m_B", osk::ByVal(payload), osk::OffsetOf(&OneHeldBehaviourObject::m_B))
        .FieldAttribute(serializeReference)
        .Done();
}
osk::ImageRegistration s_CheckClasses(kImage, &DefineCheckClasses, 700);

template <class T>
void Store(T** slot, osk::Object* value)
{
    osk::StoreReference(reinterpret_cast<osk::Object**>(slot), value);
}

PayloadObject* NewPayload(const char* className, int32_t value, const char* label)
{
    PayloadObject* object = static_cast<PayloadObject*>(Scripting::NewObject(GetClass(className)).Get());
    object->m_Value = value;
    Store(&object->m_Label, osk::NewString(label));
    return object;
}

const char* LabelOf(const osk::Object* object)
{
    static std::string s_Text;
    s_Text = object != nullptr ? osk::ToUtf8(static_cast<const PayloadObject*>(object)->m_Label) : "(null)";
    return s_Text.c_str();
}

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class HeldObjectCheckTest : public ScriptFieldTest
{
protected:
    static Bytes Write(osk::Object* object)
    {
        BinaryWrite writer;
        EXPECT_TRUE(TransferScriptObjectFields(writer, object, object->klass));
        EXPECT_TRUE(writer.EndWriting());
        return Bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    }
    static void Read(osk::Object* object, const Bytes& bytes)
    {
        BinaryRead reader(bytes.data(), bytes.size());
        EXPECT_TRUE(TransferScriptObjectFields(reader, object, object->klass));
    }
};

// A type record renamed to an existing class unrelated to the field's: the object is read (the
// stream stays in step) but not stored; the places that name an object of the right class or a
// derived one get it. One error for the registry, naming both classes.
TEST_F(HeldObjectCheckTest, AnObjectOfAnotherClassThanTheFieldsIsNotStored)
{
    HolderObject* holder = New<HolderObject>("Holder");
    PayloadObject* payload = NewPayload("Payload", 1, "plain");
    PayloadObject* special = NewPayload("Special", 2, "special");
    static_cast<SpecialObject*>(special)->m_Extra = 3;
    Store(&holder->m_Reference, payload);
    Store(&holder->m_SameReference, special);
    osk::Array* references = osk::NewArray(GetClass("Payload"), 3);
    Store(&osk::ArrayElements<osk::Object*>(references)[0], special);
    Store(&osk::ArrayElements<osk::Object*>(references)[1], payload);
    Store(&holder->m_References, references);
    Bytes bytes = Write(holder);

    for (const bool rename : {false, true})
    {
        SCOPED_TRACE(rename ? "Payload's record renamed Foreign" : "as written");
        if (rename)
        {
            const std::string from = "Payload";
            const std::string to = "Foreign";
            auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
            ASSERT_NE(at, bytes.end());
            std::copy(to.begin(), to.end(), at);
            ASSERT_EQ(std::search(bytes.begin(), bytes.end(), from.begin(), from.end()), bytes.end());
        }
        HolderObject* read = New<HolderObject>("Holder");
        LogCapture log;
        Read(read, bytes);
        const std::string text = log.Text().c_str();
        EXPECT_EQ(CountOf(text, "cannot be stored in a field of class 'Payload'"), rename ? 1 : 0) << text;
        if (rename)
        {
            EXPECT_NE(text.find("'Foreign'"), std::string::npos) << text;
        }

        // The derived class is accepted everywhere.
        ASSERT_NE(read->m_SameReference, nullptr);
        EXPECT_EQ(read->m_SameReference->klass, GetClass("Special"));
        EXPECT_STREQ(LabelOf(read->m_SameReference), "special");
        EXPECT_EQ(static_cast<SpecialObject*>(read->m_SameReference)->m_Extra, 3);
        ASSERT_NE(read->m_References, nullptr);
        ASSERT_EQ(read->m_References->length, 3u);
        osk::Object** elements = osk::ArrayElements<osk::Object*>(read->m_References);
        EXPECT_EQ(elements[0], read->m_SameReference);
        EXPECT_EQ(elements[2], nullptr);
        if (rename)
        {
            EXPECT_EQ(read->m_Reference, nullptr) << "a field";
            EXPECT_EQ(elements[1], nullptr) << "an array element";
        }
        else
        {
            ASSERT_NE(read->m_Reference, nullptr);
            EXPECT_EQ(read->m_Reference->klass, GetClass("Payload"));
            EXPECT_EQ(elements[1], read->m_Reference);
        }
    }
}

// A field typed by an interface takes the classes implementing it, and only them.
TEST_F(HeldObjectCheckTest, AFieldOfAnInterfaceTakesOnlyItsImplementations)
{
    PayloadObject* owner = NewPayload("Payload", 1, "owner");
    Store(&owner->m_Next, NewPayload("Payload", 2, "next"));
    Bytes bytes = Write(owner);
    // The held object's record (the second "Payload" is its class name's only other use).
    const std::string from = "Payload";
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(at, bytes.end());
    PayloadObject* read = NewPayload("Payload", 0, "");
    Read(read, bytes);
    ASSERT_NE(read->m_Next, nullptr);
    EXPECT_STREQ(LabelOf(read->m_Next), "next");

    const std::string to = "Foreign";
    std::copy(to.begin(), to.end(), at);
    read = NewPayload("Payload", 0, "");
    Store(&read->m_Next, NewPayload("Payload", 9, "before"));
    LogCapture log;
    Read(read, bytes);
    EXPECT_EQ(read->m_Value, 1);
    EXPECT_EQ(read->m_Next, nullptr);
    EXPECT_TRUE(log.Contains("of class 'Foreign' cannot be stored in a field of class 'IPayload'")) << log.Text();
}

// Type records naming classes whose objects cannot be held by reference: nothing of them is
// made, the field that names them is left null, and the error says why.
TEST_F(HeldObjectCheckTest, ClassesThatCannotBeHeldAreRefusedBeforeAnythingIsMade)
{
    struct Case
    {
        const char* what;
        const char* className;
        const char* namespaze;
        const char* assembly;
    };
    const Case cases[] = {
        {"an interface", "IPayload", kNamespace, "FieldTests"},
        {"an abstract class", "AbstractHeld", kNamespace, "FieldTests"},
        {"a string", "String", "System", "mscorlib"},
        {"an engine object", "GameObject", "TevraEngine", "TevraEngine.CoreModule"},
        {"a value type", "Inner", kNamespace, "FieldTests"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        ASSERT_NE(
            Scripting::GetOptionalClass((std::string(test.assembly) + ".dll").c_str(), test.namespaze, test.className),
            nullptr)
            << "the record names a class that exists";
        // A Payload whose m_Next names entry 0, and entry 0 of the case's class with the bytes of
        // two ints after its record, then the terminator.
        BinaryWrite writer;
        int32_t value = 5;
        core::string label("owner");
        int32_t id = 0;
        writer.TransferBasicData(value);
        writer.Transfer(label, "m_Label");
        writer.TransferBasicData(id);
        for (const char* text : {test.className, test.namespaze, test.assembly})
        {
            core::string part(text);
            writer.Transfer(part, "part");
        }
        int32_t data[2] = {0x11111111, 0x22222222};
        writer.TransferBasicData(data[0]);
        writer.TransferBasicData(data[1]);
        for (const char* text : {"Terminus", "TevraEngine.DMAT", "FAKE_ASM"})
        {
            core::string part(text);
            writer.Transfer(part, "part");
        }
        ASSERT_TRUE(writer.EndWriting());
        const Bytes bytes(writer.GetData(), writer.GetData() + writer.GetSize());

        PayloadObject* read = NewPayload("Payload", 0, "");
        Store(&read->m_Next, NewPayload("Payload", 9, "before"));
        LogCapture log;
        Read(read, bytes);
        EXPECT_EQ(read->m_Value, 5);
        EXPECT_EQ(read->m_Next, nullptr);
        EXPECT_TRUE(log.Contains((std::string("The type '") + test.className + "'").c_str())) << log.Text();
        EXPECT_TRUE(log.Contains("cannot be held by reference")) << log.Text();
    }
}

// A struct has no room for the pointer a field holding by reference stores: such a field gets no
// command for any kind, and the struct's bytes are neither written as nor overwritten by one.
TEST_F(HeldObjectCheckTest, AStructFieldMarkedToHoldByReferenceIsNotTransferred)
{
    for (const uint16_t kind : {kTransferKindBinaryWrite, kTransferKindBinaryRead, kTransferKindSafeBinaryRead,
                                kTransferKindTypeTreeGenerate})
    {
        SCOPED_TRACE(kind);
        SerializationCommandList list(kMemTempAlloc);
        ASSERT_TRUE(BuildSerializationCommands(GetClass("StructByReference"), kind, list));
        std::vector<std::string> names;
        for (const SerializationCommand& command : list)
        {
            if (command.name != nullptr && command.name[0] != '\0')
                names.push_back(command.name);
        }
        EXPECT_EQ(names, std::vector<std::string>{"m_Count"});
    }
    StructByReferenceObject* source =
        static_cast<StructByReferenceObject*>(Scripting::NewObject(GetClass("StructByReference")).Get());
    source->m_Inner = {0.25f, 12};
    source->m_Count = 3;
    const Bytes bytes = Write(source);
    EXPECT_EQ(bytes.size(), 4u) << "m_Count only";
    StructByReferenceObject* read =
        static_cast<StructByReferenceObject*>(Scripting::NewObject(GetClass("StructByReference")).Get());
    read->m_Inner = {0.5f, 7};
    Read(read, bytes);
    EXPECT_EQ(read->m_Count, 3);
    EXPECT_EQ(read->m_Inner.weight, 0.5f);
    EXPECT_EQ(read->m_Inner.count, 7);
}

// The registry's own rules, without a stream: IDs grow the count to id + 1 when the bytes left
// can hold that many entries (12 bytes each at least), else they are refused and give null;
// stores check the place's declared class.
TEST_F(HeldObjectCheckTest, TheRegistryGrowsToTheHighestIDTheStreamCanHold)
{
    PayloadObject* owner = NewPayload("Payload", 1, "owner");
    SerializationCommandContext context;
    context.object = owner;
    context.klass = owner->klass;
    const int32_t nextOffset = static_cast<int32_t>(osk::OffsetOf(&PayloadObject::m_Next));
    osk::Class* payloadInterface = GetClass("IPayload");
    struct Case
    {
        int32_t id;
        uint64_t bytesLeft;
        int32_t count; // after the ID
        bool stored;
    };
    const Case cases[] = {
        {0, 12, 1, true},  {5, 72, 6, true},                                           // six entries of twelve bytes
        {5, 71, 0, false},                                                             // one byte short
        {0, 0, 0, false},  {-1, 1u << 20, 0, false}, {0x7FFFFFF0, 1u << 20, 0, false}, // refused without a slot for it
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "ID " << test.id << ", " << test.bytesLeft << " bytes left");
        ManagedReferencesRegistry registry;
        LogCapture log;
        Store(&owner->m_Next, NewPayload("Payload", 9, "before"));
        for (int twice = 0; twice < 2; ++twice)
        {
            EXPECT_EQ(registry.AddFieldFixup(test.id, payloadInterface, test.bytesLeft, context, nextOffset),
                      test.stored);
        }
        EXPECT_EQ(registry.GetCount(), test.count);
        EXPECT_EQ(CountOf(log.Text().c_str(), "Invalid serialized reference ID"), test.stored ? 0 : 1) << log.Text();
        PayloadObject* held = NewPayload("Payload", 2, "held");
        if (test.stored)
            registry.SetObject(test.id, held);
        registry.ResolvePendingAssignments();
        EXPECT_EQ(owner->m_Next, test.stored ? held : nullptr);
    }

    // Entries behind the reader need no room: an object read late may name any of them, and the
    // ones after it as far as the bytes left reach.
    ManagedReferencesRegistry registry;
    registry.AddFieldFixup(3, payloadInterface, 48, context, nextOffset);
    ASSERT_EQ(registry.GetCount(), 4);
    registry.BeginReadingEntry(3);
    LogCapture log;
    registry.AddFieldFixup(1, payloadInterface, 0, context, nextOffset);
    registry.AddFieldFixup(5, payloadInterface, 24, context, nextOffset);
    EXPECT_EQ(registry.GetCount(), 6);
    registry.AddFieldFixup(7, payloadInterface, 24, context, nextOffset);
    EXPECT_EQ(registry.GetCount(), 6);
    EXPECT_TRUE(log.Contains("Invalid serialized reference ID 7")) << log.Text();

    // An object of another class than the declared one is not stored.
    ManagedReferencesRegistry checked;
    checked.AddFieldFixup(0, payloadInterface, 12, context, nextOffset);
    ForeignObject* foreign = static_cast<ForeignObject*>(Scripting::NewObject(GetClass("Foreign")).Get());
    checked.SetObject(0, foreign);
    Store(&owner->m_Next, NewPayload("Payload", 9, "before"));
    LogCapture classLog;
    checked.ResolvePendingAssignments();
    EXPECT_EQ(owner->m_Next, nullptr);
    EXPECT_TRUE(classLog.Contains("of class 'Foreign' cannot be stored in a field of class 'IPayload'"))
        << classLog.Text();
}

// The layout of Payload as this program generates it, for readers over memory and for swapping
// a stream into big-endian order.
class PayloadLayout : public ReferenceTypeLayouts
{
public:
    PayloadLayout() { EXPECT_TRUE(DescribeReferencedClass(GetClass("Payload"), kTransferNoOptions, m_Tree)); }
    const TypeTree* FindReferenceTypeLayout(const char* className, const char* classNamespace,
                                            const char* assemblyName) const override
    {
        const bool payload = strcmp(className, "Payload") == 0 && strcmp(classNamespace, kNamespace) == 0 &&
                             strcmp(assemblyName, "FieldTests") == 0;
        return payload ? &m_Tree : nullptr;
    }

private:
    TypeTree m_Tree;
};

// A class that dropped its first reference field since writing: the reader meets only the later
// field's ID, 1, and still reads entry 1 for it, in either byte order, with or without the
// stored layouts of the held classes.
TEST_F(HeldObjectCheckTest, AFieldNamingALaterIDThanAnyBeforeItGetsItsObject)
{
    ScriptAsset* script = CreateEngineObject<ScriptAsset>();
    const auto rename = [script](const char* className)
    {
        script->Init(core::string(), core::string(className), core::string(kNamespace), core::string(kImage));
        script->AwakeFromLoad(kAwakeFromLoadFromCode);
    };
    rename("TwoHeldBehaviour");
    ScriptBehaviour* source = CreateEngineObject<ScriptBehaviour>();
    source->GetManagedReference().SetScript(*source, script->GetInstanceID());
    TwoHeldBehaviourObject* fields = static_cast<TwoHeldBehaviourObject*>(source->GetInstance().Get());
    ASSERT_NE(fields, nullptr);
    Store(&fields->m_A, NewPayload("Payload", 10, "first"));
    Store(&fields->m_B, NewPayload("Payload", 20, "second"));
    TypeTree tree;
    {
        TypeTreeGenerate generate(tree);
        source->VirtualTransfer(generate);
    }
    BinaryWrite writer;
    source->VirtualTransfer(writer);
    ASSERT_TRUE(writer.EndWriting());
    const Bytes little(writer.GetData(), writer.GetData() + writer.GetSize());
    const PayloadLayout layouts;
    Bytes big = little;
    std::string error;
    ASSERT_TRUE(SwapStreamToBigEndian(tree, big, &layouts, &error)) << error;

    rename("OneHeldBehaviour");
    struct Case
    {
        bool bigEndian;
        bool withLayouts;
    };
    for (const Case test : {Case{false, false}, Case{false, true}, Case{true, true}})
    {
        SCOPED_TRACE(testing::Message() << (test.bigEndian ? "big-endian" : "little-endian")
                                        << (test.withLayouts ? ", stored layouts" : ", no layouts"));
        const Bytes& bytes = test.bigEndian ? big : little;
        ScriptBehaviour* target = CreateEngineObject<ScriptBehaviour>();
        SafeBinaryRead reader(tree, bytes.data(), bytes.size(),
                              test.bigEndian ? kTransferSwapEndian : kTransferNoOptions);
        if (test.withLayouts)
            reader.SetReferenceTypeLayouts(&layouts);
        LogCapture log;
        target->VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError()) << log.Text();
        const OneHeldBehaviourObject* read = static_cast<const OneHeldBehaviourObject*>(target->GetInstance().Get());
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->klass, GetClass("OneHeldBehaviour"));
        ASSERT_NE(read->m_B, nullptr) << log.Text();
        EXPECT_EQ(static_cast<const PayloadObject*>(read->m_B)->m_Value, 20);
        EXPECT_STREQ(LabelOf(read->m_B), "second");
    }
}

// A stream whose reference IDs ask for more entries than it holds: refused, the field null, and
// no slot made per asked-for ID.
TEST_F(HeldObjectCheckTest, AnIDBeyondWhatTheStreamHoldsIsRefused)
{
    for (const int32_t id : {4, 0x7FFFFFFF})
    {
        SCOPED_TRACE(id);
        // A Payload naming the ID, then one null entry and the terminator: room for two records.
        BinaryWrite writer;
        int32_t value = 4;
        core::string label("x");
        writer.TransferBasicData(value);
        writer.Transfer(label, "m_Label");
        int32_t stored = id;
        writer.TransferBasicData(stored);
        for (const char* text : {"", "", "", "Terminus", "TevraEngine.DMAT", "FAKE_ASM"})
        {
            core::string part(text);
            writer.Transfer(part, "part");
        }
        ASSERT_TRUE(writer.EndWriting());
        const Bytes bytes(writer.GetData(), writer.GetData() + writer.GetSize());
        PayloadObject* read = NewPayload("Payload", 0, "");
        Store(&read->m_Next, NewPayload("Payload", 9, "before"));
        LogCapture log;
        Read(read, bytes);
        EXPECT_EQ(read->m_Value, 4);
        EXPECT_EQ(read->m_Next, nullptr);
        EXPECT_TRUE(log.Contains("Invalid serialized reference ID")) << log.Text();
    }
}
} // namespace
