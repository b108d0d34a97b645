// Script behaviours carry their script object's fields through every transfer of the engine
// object: serialized files (plain and checked reading), copies, clones and bad data.
#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/ScriptingNativeValues.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestFixture.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferScriptObjectFields.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Scripting/Tests/ManagerTestImages.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/PersistentTestFiles.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using namespace fieldtests;
using Bytes = std::vector<uint8_t>;

// FieldTests.FieldBehaviour: a behaviour with one field of every kind a scene stores.
struct FieldBehaviourObject : managertests::EngineObject
{
    // The class builder below takes its offsets and the object size from this struct, so a member
    // added, removed or retyped here needs the same change in DefineFieldBehaviours, in Fill and
    // in ExpectFilled.
    int32_t m_Count;
    osk::String* m_Title;
    osk::Array* m_Floats;      // float[]
    osk::ListObject* m_Points; // List<Vector3>
    // Held by value inside the object, so Fill assigns it directly, while the reference members
    // around it are written through Store.
    InnerValue m_Inner;
    CurveObject* m_Curve;
    osk::Object* m_Target;    // GameObject
    osk::Object* m_Reference; // SerializeReference Payload
};
OSK_SCRIPT_CLASS(FieldBehaviourObject);

// FieldTests.EvolvedFieldBehaviour: FieldBehaviour later, its m_Count renamed m_Total and made a
// float.
struct EvolvedFieldBehaviourObject : managertests::EngineObject
{
    // A stored m_Count reaches this field only through a registered rename, and its int32 is
    // converted on the way: a stored 7 is read as 7.0f. m_Title kept its name and type and needs
    // neither.
    float m_Total;
    osk::String* m_Title;
};
OSK_SCRIPT_CLASS(EvolvedFieldBehaviourObject);

// Looks in the engine's core module and its own namespace. The test classes, such as Payload and
// Inner, live in kNamespace of the test image and are not found through this helper.
osk::Class* CoreClass(const char* name)
{
    return osk::FindClass(osk::FindImage(kCoreModule), "TevraEngine", name);
}

// Describes both test behaviours to the script runtime. The order of the Field calls matters: the
// stored form lists the fields in this order, and the first test compares the names one by one.
void DefineFieldBehaviours(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* behaviour = CoreClass("ScriptBehaviour");
    // Payload is taken from the image being built, as is Inner further down, so both have to be
    // defined in it before this function runs.
    osk::Class* payload = osk::FindClass(&image, kNamespace, "Payload");
    // FieldAttribute applies to the Field call just before it, so SerializeReference marks
    // m_Reference alone. That mark puts the payload in the "references" registry at the end of the
    // stored data instead of inline at the field.
    osk::ClassBuilder(image, kNamespace, "FieldBehaviour", sizeof(FieldBehaviourObject))
        .Parent(behaviour)
        .Field("m_Count", osk::ByVal(c.int32), osk::OffsetOf(&FieldBehaviourObject::m_Count))
        .Field("m_Title", osk::ByVal(c.string), osk::OffsetOf(&FieldBehaviourObject::m_Title))
        .Field("m_Floats", osk::ByVal(osk::GetArrayClass(c.single, 1)), osk::OffsetOf(&FieldBehaviourObject::m_Floats))
        .Field("m_Points", osk::ByVal(osk::GetListClass(CoreClass("Vector3"))),
               osk::OffsetOf(&FieldBehaviourObject::m_Points))
        .Field("m_Inner", osk::ByVal(osk::FindClass(&image, kNamespace, "Inner")),
               osk::OffsetOf(&FieldBehaviourObject::m_Inner))
        .Field("m_Curve", osk::ByVal(CoreClass("AnimationCurve")), osk::OffsetOf(&FieldBehaviourObject::m_Curve))
        .Field("m_Target", osk::ByVal(CoreClass("GameObject")), osk::OffsetOf(&FieldBehaviourObject::m_Target))
        .Field("m_Reference", osk::ByVal(payload), osk::OffsetOf(&FieldBehaviourObject::m_Reference))
        .FieldAttribute(CoreClass("SerializeReference"))
        .Done();
    osk::ClassBuilder(image, kNamespace, "EvolvedFieldBehaviour", sizeof(EvolvedFieldBehaviourObject))
        .Parent(behaviour)
        .Field("m_Total", osk::ByVal(c.single), osk::OffsetOf(&EvolvedFieldBehaviourObject::m_Total))
        .Field("m_Title", osk::ByVal(c.string), osk::OffsetOf(&EvolvedFieldBehaviourObject::m_Title))
        .Done();
}
osk::ImageRegistration s_FieldBehaviours(kImage, &DefineFieldBehaviours, 500);

// Lets a typed member such as String* or ListObject* be passed without a cast at the call. The
// write goes through the runtime's StoreReference instead of a plain assignment, and the cast
// relies on the slot holding one object pointer.
template <class T>
void Store(T** slot, osk::Object* value)
{
    osk::StoreReference(reinterpret_cast<osk::Object**>(slot), value);
}

class ScriptBehaviourFieldsTest : public ScriptFieldTest
{
protected:
    // Gives a script asset that names a class of the test image. The class name is looked up, not
    // checked here, so a misspelt one shows up later as a behaviour without an instance.
    ScriptAsset& Script(const char* className)
    {
        ScriptAsset* script = CreateEngineObject<ScriptAsset>();
        Rename(*script, className);
        return *script;
    }
    // Also works on an asset already in use: the same asset, under the same instance ID, then
    // stands for another class. The older layout test relies on this to change the class beneath
    // data already written.
    static void Rename(ScriptAsset& script, const char* className)
    {
        script.Init(core::string(), core::string(className), core::string(kNamespace), core::string(kImage));
        script.AwakeFromLoad(kAwakeFromLoadFromCode);
    }
    // Without a game object the behaviour stands alone, which is enough for plain transfers. With
    // one it is added as a component, so that it is reached through its owner when the owner is
    // loaded or cloned.
    ScriptBehaviour& Behaviour(ScriptAsset& script, GameObject* gameObject = nullptr)
    {
        ScriptBehaviour* behaviour = nullptr;
        if (gameObject != nullptr)
            behaviour = static_cast<ScriptBehaviour*>(AddComponent(*gameObject, "ScriptBehaviour"));
        else
            behaviour = CreateEngineObject<ScriptBehaviour>();
        // The behaviour has its script instance once this returns: the tests take Instance right
        // afterwards and write to its fields without a null check.
        behaviour->GetManagedReference().SetScript(*behaviour, script.GetInstanceID());
        return *behaviour;
    }
    // The object comes with a Transform, so a test that writes it to a file lists QueryTransform()
    // as an object of its own as well.
    GameObject& MakeGameObject(const char* name)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(gameObject);
        return *gameObject;
    }
    // The cast is unchecked, so T has to be the struct of the class the behaviour's script names
    // at that moment. Tests that load or read a behaviour check the result for null before they
    // use it.
    template <class T>
    static T* Instance(const ScriptBehaviour& behaviour)
    {
        return static_cast<T*>(behaviour.GetInstance().Get());
    }

    // Every field set; the target and the object held by reference as given.
    static void Fill(FieldBehaviourObject& fields, osk::Object* target)
    {
        fields.m_Count = 41;
        Store(&fields.m_Title, osk::NewString("Walker"));
        osk::Array* floats = osk::NewArray(osk::Corlib().single, 3);
        // Gives 0.5, 1.0 and 1.5. ExpectFilled looks at the last one, which is right only if the
        // length and the element order both survived.
        for (int i = 0; i < 3; ++i)
            osk::ArrayElements<float>(floats)[i] = 0.5f * static_cast<float>(i + 1);
        Store(&fields.m_Floats, floats);
        osk::ListObject* points = osk::NewList(osk::GetListClass(CoreClass("Vector3")));
        for (int i = 0; i < 2; ++i)
        {
            // The points are (0, 2, -3) and (1, 2, -3). They differ in x, so checking x of the
            // second one tells it from a repeated first element.
            const Vector3Value point = {static_cast<float>(i), 2.0f, -3.0f};
            osk::ListAdd(points, &point);
        }
        Store(&fields.m_Points, points);
        fields.m_Inner = {0.75f, 6};
        // The curve is made with its constructor run because the next lines add keys through
        // m_Ptr, the native curve behind the script object. The payload below has no such native
        // part and is made with NewObject.
        CurveObject* curve = static_cast<CurveObject*>(NewConstructedScriptObject(CoreClass("AnimationCurve")).Get());
        curve->m_Ptr->AddKey(Keyframe(0.0f, 1.0f));
        curve->m_Ptr->AddKey(Keyframe(4.0f, 2.0f));
        Store(&fields.m_Curve, curve);
        Store(&fields.m_Target, target);
        // m_Next is not set here, so the payload ends the chain of held objects until a test
        // stores another one in it.
        PayloadObject* payload = static_cast<PayloadObject*>(Scripting::NewObject(GetClass("Payload")).Get());
        payload->m_Value = 900;
        Store(&payload->m_Label, osk::NewString("held"));
        Store(&fields.m_Reference, payload);
    }
    // The values Fill gave, read back; the target as expected.
    static void ExpectFilled(const FieldBehaviourObject& fields, osk::Object* target)
    {
        EXPECT_EQ(fields.m_Count, 41);
        EXPECT_EQ(osk::ToUtf8(fields.m_Title), "Walker");
        // A failed ASSERT leaves this helper but not the test that called it, which goes on with
        // the failure recorded. The null and size checks therefore guard the reads below them, not
        // the code after the call.
        ASSERT_NE(fields.m_Floats, nullptr);
        ASSERT_EQ(fields.m_Floats->length, 3u);
        EXPECT_EQ(osk::ArrayElements<float>(fields.m_Floats)[2], 1.5f);
        ASSERT_NE(fields.m_Points, nullptr);
        ASSERT_EQ(fields.m_Points->size, 2);
        EXPECT_EQ(osk::ArrayElements<Vector3Value>(fields.m_Points->items)[1].x, 1.0f);
        EXPECT_EQ(osk::ArrayElements<Vector3Value>(fields.m_Points->items)[1].z, -3.0f);
        EXPECT_EQ(fields.m_Inner.weight, 0.75f);
        EXPECT_EQ(fields.m_Inner.count, 6);
        ASSERT_NE(fields.m_Curve, nullptr);
        ASSERT_NE(fields.m_Curve->m_Ptr, nullptr);
        ASSERT_EQ(fields.m_Curve->m_Ptr->GetKeyCount(), 2u);
        EXPECT_EQ(fields.m_Curve->m_Ptr->GetKey(1).time, 4.0f);
        // Compares the wrapper objects by identity, so the caller passes the wrapper of the engine
        // object the reference should lead to after the transfer, which need not be the one given
        // to Fill.
        EXPECT_EQ(fields.m_Target, target);
        ASSERT_NE(fields.m_Reference, nullptr);
        const PayloadObject* payload = static_cast<const PayloadObject*>(fields.m_Reference);
        EXPECT_EQ(payload->m_Value, 900);
        EXPECT_EQ(osk::ToUtf8(payload->m_Label), "held");
    }

    // Runs the object's own transfer into memory with no file around it, and so with no type tree.
    // The bytes are copied out because the writer and its buffer end with this function.
    static Bytes Write(Object& object)
    {
        BinaryWrite writer;
        object.VirtualTransfer(writer);
        EXPECT_TRUE(writer.EndWriting());
        return Bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    }
    // Records the layout of the object as it is now, by the same VirtualTransfer that writes it. A
    // tree therefore fits the bytes of Write only if both were taken under the same script class.
    static void Generate(Object& object, TypeTree& tree)
    {
        TypeTreeGenerate generate(tree);
        object.VirtualTransfer(generate);
    }
    // The behaviour is left without a script on purpose. It has to get the script from the
    // m_Script value in the stream, and its instance from that script, before the fields after it
    // can be read.
    ScriptBehaviour& NewReadTarget()
    {
        ScriptBehaviour* behaviour = CreateEngineObject<ScriptBehaviour>();
        return *behaviour;
    }
    // Loads a whole file's object through the persistent manager.
    template <class T>
    T* Load(const std::string& path, int64_t localID)
    {
        // The ID is recorded before the object is asked for, so an object that fails to load or
        // has another type is listed too. The cast gives null for a wrong type, which the tests
        // check. Loading an object already in memory returns that same object.
        const int32_t id = GetPersistentManager().PathAndLocalIDToInstanceID(core::string(path.c_str()), localID);
        m_Loaded.push_back(id);
        return DynamicObjectCast<T>(PPtrToObject(id));
    }
};

TEST_F(ScriptBehaviourFieldsTest, TheStoredFormHasTheScriptFieldsAfterTheOwnName)
{
    ScriptBehaviour& behaviour = Behaviour(Script("FieldBehaviour"));
    Fill(*Instance<FieldBehaviourObject>(behaviour), nullptr);
    TypeTree tree;
    Generate(behaviour, tree);
    std::vector<std::string> fields;
    // Walks the top level only; the members of m_Inner or of the lists are children further down
    // and do not appear in the list.
    for (TypeTreeIterator it = tree.Root().Children(); !it.IsNull(); it = it.Next())
        fields.push_back(it.Name());
    // The first four are the behaviour's own fields, then come the eight of the class in their
    // defined order. The registry is last, so the fields in front of it store just an ID for what
    // they hold by reference.
    EXPECT_EQ(fields, (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Script", "m_Name", "m_Count", "m_Title",
                                                "m_Floats", "m_Points", "m_Inner", "m_Curve", "m_Target", "m_Reference",
                                                "references"}));
    EXPECT_STREQ(tree.Root().Type(), "ScriptBehaviour");
    // The class held by reference has its own tree in the type-tree cache.
    TypeTree payload;
    // The key is made from the image, namespace and class name, not from the layout. The lookup
    // comes after Generate, which walked the behaviour that holds a Payload.
    ASSERT_TRUE(FindReferenceTypeTree(GetScriptClassHash(kImage, kNamespace, "Payload"), kTransferNoOptions, payload));
    EXPECT_STREQ(payload.Root().Type(), "Payload");
    EXPECT_STREQ(payload.Root().Children().Name(), "m_Value");
}

TEST_F(ScriptBehaviourFieldsTest, EveryKindOfFieldRoundTripsThroughASerializedFile)
{
    GameObject& target = MakeGameObject("Target");
    ScriptAsset& script = Script("FieldBehaviour");
    ScriptBehaviour& behaviour = Behaviour(script);
    // The target has to be a wrapper of an engine object that is written to the same file, so that
    // the reference can be resolved again when the file is loaded.
    Fill(*Instance<FieldBehaviourObject>(behaviour), Scripting::GetOrCreateScriptingWrapper(&target).Get());
    const std::string path = MakeTestFilePath("behaviour-fields.assets");
    // The number beside each object is its local ID in the file, and the Load calls below ask for
    // objects by it. The Transform is listed because the game object refers to it.
    ASSERT_TRUE(WriteTestFile(path, {{&behaviour, 1}, {&script, 2}, {&target, 3}, {target.QueryTransform(), 4}}));
    osk::Collect();

    // Script assets load before the scenes that use them (the player loads them with its managers).
    ASSERT_NE(Load<ScriptAsset>(path, 2), nullptr);
    ScriptBehaviour* loaded = Load<ScriptBehaviour>(path, 1);
    ASSERT_NE(loaded, nullptr);
    GameObject* loadedTarget = Load<GameObject>(path, 3);
    ASSERT_NE(loadedTarget, nullptr);
    ASSERT_NE(loaded->GetManagedReference().GetCache(), nullptr) << "the loaded behaviour is complete";
    // A collection between loading and checking shows that the values are really held by the
    // loaded instance: an array or string that nothing refers to could be gone by now.
    osk::Collect();
    const FieldBehaviourObject* fields = Instance<FieldBehaviourObject>(*loaded);
    ASSERT_NE(fields, nullptr);
    // The expected target is the wrapper of the loaded game object, not of the one written: the
    // reference must lead to the copy that came from the file.
    ExpectFilled(*fields, Scripting::GetOrCreateScriptingWrapper(loadedTarget).Get());
}

TEST_F(ScriptBehaviourFieldsTest, ThePlainAndTheCheckedReadersGiveTheSameFields)
{
    ScriptAsset& script = Script("FieldBehaviour");
    ScriptBehaviour& source = Behaviour(script);
    Fill(*Instance<FieldBehaviourObject>(source), nullptr);
    const Bytes bytes = Write(source);
    TypeTree tree;
    Generate(source, tree);

    ScriptBehaviour& plain = NewReadTarget();
    BinaryRead reader(bytes.data(), bytes.size());
    plain.VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
    // The plain reader has no tree to compare with, so ending exactly at the last byte is the sign
    // that it read the same layout the writer produced. A field read too short or too long would
    // leave the position off.
    EXPECT_TRUE(reader.AtEnd());
    ScriptBehaviour& checked = NewReadTarget();
    SafeBinaryRead safe(tree, bytes.data(), bytes.size());
    checked.VirtualTransfer(safe);
    EXPECT_FALSE(safe.HasError());
    osk::Collect();
    // Both targets began without a script, so an instance here also proves that m_Script was read
    // and applied ahead of the script fields.
    for (ScriptBehaviour* read : {&plain, &checked})
    {
        ASSERT_NE(Instance<FieldBehaviourObject>(*read), nullptr);
        ExpectFilled(*Instance<FieldBehaviourObject>(*read), nullptr);
        EXPECT_EQ(Write(*read), bytes) << "written again, the same bytes";
    }
}

// An object held by reference that holds one of its own (or a null): the owner's one registry
// lists both, written in either byte order, and both readers give the same objects back.
TEST_F(ScriptBehaviourFieldsTest, AHeldObjectHoldingAnotherIsWrittenInBothByteOrdersAndReadBack)
{
    for (const bool holdsNext : {true, false})
    {
        SCOPED_TRACE(holdsNext ? "the held object holds another" : "the held object holds null");
        // Drops the trees cached by the previous pass or by an earlier test, so that the held
        // class's tree found below is one made in this pass.
        FlushTypeTreeCaches();
        ScriptAsset& script = Script("FieldBehaviour");
        ScriptBehaviour& source = Behaviour(script);
        FieldBehaviourObject* fields = Instance<FieldBehaviourObject>(source);
        Fill(*fields, nullptr);
        PayloadObject* payload = static_cast<PayloadObject*>(fields->m_Reference);
        if (holdsNext)
        {
            PayloadObject* next = static_cast<PayloadObject*>(Scripting::NewObject(GetClass("Payload")).Get());
            next->m_Value = 901;
            Store(&next->m_Label, osk::NewString("next"));
            // Makes a chain of two: the field holds the payload with 900, which holds this one
            // with 901, whose own m_Next stays null. The other pass stores the same payload with a
            // null m_Next.
            Store(&payload->m_Next, next);
        }
        // Shared by the three ways of reading. An ASSERT that fails inside ends the lambda only,
        // so the remaining readers are still checked and the trace shows which pass they belong
        // to.
        const auto expectHeld = [holdsNext](const ScriptBehaviour& read)
        {
            const FieldBehaviourObject* readFields = Instance<FieldBehaviourObject>(read);
            ASSERT_NE(readFields, nullptr);
            ExpectFilled(*readFields, nullptr);
            const PayloadObject* readPayload = static_cast<const PayloadObject*>(readFields->m_Reference);
            ASSERT_NE(readPayload, nullptr);
            if (!holdsNext)
            {
                EXPECT_EQ(readPayload->m_Next, nullptr);
                return;
            }
            const PayloadObject* next = static_cast<const PayloadObject*>(readPayload->m_Next);
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->m_Value, 901);
            EXPECT_EQ(osk::ToUtf8(next->m_Label), "next");
            EXPECT_EQ(next->m_Next, nullptr);
        };

        // The held class's own tree describes its fields only: the stream has no registry after them.
        TypeTree tree;
        // Has to come before the lookup of the held class's tree, since the caches were flushed
        // above. The same tree then serves the checked reader.
        Generate(source, tree);
        TypeTree held;
        ASSERT_TRUE(FindReferenceTypeTree(GetScriptClassHash(kImage, kNamespace, "Payload"), kTransferNoOptions, held));
        std::vector<std::string> heldFields;
        for (TypeTreeIterator it = held.Root().Children(); !it.IsNull(); it = it.Next())
            heldFields.push_back(it.Name());
        // m_Next is itself held by reference, yet there is no "references" entry after it. Entries
        // in the owner's registry are read with this tree, and an extra registry in it would make
        // the reader look for bytes that are not in the stream.
        EXPECT_EQ(heldFields, (std::vector<std::string>{"m_Value", "m_Label", "m_Next"}));

        const Bytes bytes = Write(source);
        ScriptBehaviour& plain = NewReadTarget();
        BinaryRead reader(bytes.data(), bytes.size());
        plain.VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError());
        EXPECT_TRUE(reader.AtEnd());
        ScriptBehaviour& checked = NewReadTarget();
        SafeBinaryRead safe(tree, bytes.data(), bytes.size());
        checked.VirtualTransfer(safe);
        EXPECT_FALSE(safe.HasError());
        osk::Collect();
        expectHeld(plain);
        expectHeld(checked);

        for (const bool bigEndian : {false, true})
        {
            SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
            SerializedFileWriter::Settings settings;
            settings.bigEndian = bigEndian;
            const std::string path = MakeTestFilePath("held-holding.assets");
            // The log capture starts before the write, so the messages checked below cover the
            // writer as well as the loads that follow it.
            LogCapture log;
            // The writer walks each object's data through its tree (and swaps it by that walk).
            ASSERT_TRUE(WriteTestFile(path, {{&source, 1}, {&script, 2}}, {}, settings)) << log.Text();
            EXPECT_FALSE(log.Contains("not all listed")) << log.Text();
            ASSERT_NE(Load<ScriptAsset>(path, 2), nullptr);
            ScriptBehaviour* loaded = Load<ScriptBehaviour>(path, 1);
            ASSERT_NE(loaded, nullptr);
            osk::Collect();
            // The held objects read through the layouts the file lists, in either byte order.
            expectHeld(*loaded);
            EXPECT_FALSE(log.Contains("other byte order")) << log.Text();
            EXPECT_FALSE(log.Contains("held by reference")) << log.Text();
        }
    }
}

// The source sets just two fields and leaves the others at their defaults. They are stored all the
// same, and the reader has to pass over those the new class lacks, such as m_Points, without an
// error.
TEST_F(ScriptBehaviourFieldsTest, AnOlderLayoutIsReadThroughItsStoredTree)
{
    ScriptAsset& script = Script("FieldBehaviour");
    ScriptBehaviour& source = Behaviour(script);
    FieldBehaviourObject* fields = Instance<FieldBehaviourObject>(source);
    fields->m_Count = 7;
    Store(&fields->m_Title, osk::NewString("kept"));
    const Bytes bytes = Write(source);
    TypeTree tree;
    Generate(source, tree);

    // The class changed since: m_Count became the float m_Total.
    Rename(script, "EvolvedFieldBehaviour");
    // Tells the reader that a stored m_Count belongs to m_Total when the class is
    // EvolvedFieldBehaviour. Without it the name is not found in the new class and m_Total would
    // not get the 7.
    RegisterRenamedField("EvolvedFieldBehaviour", "m_Count", "m_Total");
    ScriptBehaviour& read = NewReadTarget();
    // This needs the checked reader: it matches the stored tree with the new class by name and
    // converts the integer 7 to 7.0f. The plain reader would take the bytes in the new order,
    // reading the integer's bits as a float.
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    read.VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
    const EvolvedFieldBehaviourObject* evolved = Instance<EvolvedFieldBehaviourObject>(read);
    ASSERT_NE(evolved, nullptr);
    EXPECT_EQ(evolved->m_Total, 7.0f);
    EXPECT_EQ(osk::ToUtf8(evolved->m_Title), "kept");
}

// Without a class nothing can say how the script fields are laid out, so the behaviour loads with
// its own fields and no instance. The rest of the file must not suffer from it.
TEST_F(ScriptBehaviourFieldsTest, AMissingScriptClassSkipsTheFieldsAndTheFileStillLoads)
{
    GameObject& after = MakeGameObject("After");
    ScriptAsset& script = Script("FieldBehaviour");
    ScriptBehaviour& behaviour = Behaviour(script);
    Fill(*Instance<FieldBehaviourObject>(behaviour), nullptr);
    // The script's class is gone by the time the file is read.
    script.Init(core::string(), core::string("Vanished"), core::string(kNamespace), core::string(kImage));
    const std::string path = MakeTestFilePath("missing-class.assets");
    ASSERT_TRUE(WriteTestFile(path, {{&behaviour, 1}, {&script, 2}, {&after, 3}, {after.QueryTransform(), 4}}));

    // Started after the file is written, so the count below holds messages of the loads only.
    LogCapture log;
    ASSERT_NE(Load<ScriptAsset>(path, 2), nullptr);
    ScriptBehaviour* loaded = Load<ScriptBehaviour>(path, 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->GetManagedReference().HasInstance(*loaded));
    GameObject* loadedAfter = Load<GameObject>(path, 3);
    ASSERT_NE(loadedAfter, nullptr);
    EXPECT_STREQ(loadedAfter->GetName(), "After");
    // One message is expected for the behaviour as a whole. Eight fields are skipped, so a message
    // for each of them would fail here just as silence would.
    int errors = 0;
    for (const LogCapture::Print& print : log.Prints())
        errors += print.text.find("script fields") != std::string::npos ? 1 : 0;
    EXPECT_EQ(errors, 1) << log.Text();
}

// The behaviour is loaded while its script asset is not yet in memory. The three cases differ in
// where the script is stored and in what asks for the behaviour first, and the stored 5 has to
// arrive in each.
TEST_F(ScriptBehaviourFieldsTest, ABehaviourReadBeforeItsScriptKeepsItsStoredFields)
{
    enum class Where
    {
        LaterInTheSameFile,
        InAnotherFile,
        LaterThanItsGameObjectProducedIt,
    };
    const Where cases[] = {Where::LaterInTheSameFile, Where::InAnotherFile, Where::LaterThanItsGameObjectProducedIt};
    for (Where where : cases)
    {
        SCOPED_TRACE(static_cast<int>(where));
        ScriptAsset& script = Script("FieldBehaviour");
        GameObject& owner = MakeGameObject("Owner");
        // Only the last case gives the behaviour an owner, since there the behaviour must first
        // come into being through the game object's components.
        ScriptBehaviour& behaviour = Behaviour(script, where == Where::LaterThanItsGameObjectProducedIt ? &owner : nullptr);
        Instance<FieldBehaviourObject>(behaviour)->m_Count = 5;
        const std::string path = MakeTestFilePath("script-after.assets");
        if (where == Where::InAnotherFile)
        {
            const std::string scripts = MakeTestFilePath("scripts.assets");
            ASSERT_TRUE(WriteTestFile(scripts, {{&script, 2}}));
            // The third list says where an object outside this file is found: the script's
            // instance ID, the other file and the local ID 2 in it. The behaviour's m_Script is
            // stored as a reference to that place.
            ASSERT_TRUE(WriteTestFile(path, {{&behaviour, 1}}, {{script.GetInstanceID(), scripts, 2}}));
        }
        else if (where == Where::LaterInTheSameFile)
        {
            ASSERT_TRUE(WriteTestFile(path, {{&behaviour, 1}, {&script, 2}}));
        }
        else
        {
            ASSERT_TRUE(WriteTestFile(path, {{&owner, 3}, {owner.QueryTransform(), 4}, {&behaviour, 1}, {&script, 2}}));
        }

        LogCapture log;
        if (where == Where::LaterThanItsGameObjectProducedIt)
        {
            // Loading the owner first creates the behaviour as something the owner refers to. The
            // load of ID 1 below then meets an object that already exists rather than making one.
            ASSERT_NE(Load<GameObject>(path, 3), nullptr);
        }
        ScriptBehaviour* loaded = Load<ScriptBehaviour>(path, 1);
        ASSERT_NE(loaded, nullptr);
        EXPECT_FALSE(log.Contains("are not read")) << log.Text();
        EXPECT_FALSE(log.Contains("Recursive")) << "nothing is loaded while the behaviour is read";
        ASSERT_NE(Instance<FieldBehaviourObject>(*loaded), nullptr);
        EXPECT_EQ(Instance<FieldBehaviourObject>(*loaded)->m_Count, 5);
        EXPECT_NE(loaded->GetManagedReference().GetCache(), nullptr) << "completed when it awoke";
        // What else the loads brought in goes at the end of the test.
        if (where == Where::LaterThanItsGameObjectProducedIt)
        {
            EXPECT_NE(Load<Transform>(path, 4), nullptr);
        }
        if (where != Where::InAnotherFile)
        {
            EXPECT_NE(Load<ScriptAsset>(path, 2), nullptr);
        }
        else
        {
            // Here the script is not in the behaviour's file, so a Load with this path could not
            // name it. Its ID is taken from the behaviour and recorded directly.
            m_Loaded.push_back(loaded->GetManagedReference().GetScriptInstanceID());
        }
    }
}

// The loading thread reads a behaviour while the main thread integrates the behaviour's script
// asset (moves it from the pending objects into the object table): the asset is found where it
// is, not read again as a second object under its ID.
TEST_F(ScriptBehaviourFieldsTest, ABehaviourReadWhileItsScriptIsIntegratedFindsTheIntegratedScript)
{
    ScriptAsset& script = Script("FieldBehaviour");
    // Read before the behaviour, so that the load stops between the two (its progress callback).
    ScriptAsset& before = Script("EvolvedFieldBehaviour");
    ScriptBehaviour& behaviour = Behaviour(script);
    const std::string scripts = MakeTestFilePath("integrated-scripts.assets");
    const std::string path = MakeTestFilePath("integrated-behaviour.assets");
    ASSERT_TRUE(WriteTestFile(scripts, {{&script, 2}}));
    // The file lists the unrelated script first, so the loader reads it, stops in the progress
    // callback and has the behaviour still ahead of it.
    ASSERT_TRUE(WriteTestFile(path, {{&before, 1}, {&behaviour, 3}}, {{script.GetInstanceID(), scripts, 2}}));
    PersistentManager& manager = GetPersistentManager();
    const int32_t scriptID = manager.PathAndLocalIDToInstanceID(core::string(scripts.c_str()), 2);
    m_Loaded.push_back(scriptID);

    // The asset is read and ready, not yet integrated.
    LoadProgress first;
    // Brings the asset to the state between reading and integration: it is in the pending objects,
    // and the object table does not have it yet. The check below makes sure of this, as the test
    // would show nothing without it.
    manager.LoadObjects(&scriptID, 1, first, true, PersistentManager::kLockFlagNone);
    ASSERT_NE(nullptr, manager.FindReadyPendingObject(scriptID));

    // The stages only go up, 0 to 1 by the loader and 1 to 2 by the main thread, and are changed
    // under the mutex. The struct is used from both threads and must outlive the loader, which is
    // joined before the test reads its results.
    struct Handshake
    {
        std::mutex mutex;
        std::condition_variable changed;
        int stage = 0; // 1: the first object is read; 2: the main thread holds the integration lock
    } handshake;
    LoadProgress progress;
    // Runs on the loading thread as objects are read. The first call parks the loader; later calls
    // see a stage other than 0 and return, so the loader does not wait a second time for a signal
    // that will not come.
    progress.callbacks.push_back({[](Object*, void* userData)
                                  {
                                      Handshake& shake = *static_cast<Handshake*>(userData);
                                      std::unique_lock<std::mutex> lock(shake.mutex);
                                      if (shake.stage != 0)
                                          return;
                                      shake.stage = 1;
                                      shake.changed.notify_all();
                                      // Waiting releases the mutex, which lets the main thread
                                      // take it and set stage 2. The condition is tested again on
                                      // waking, so a wake-up without the change of stage does not
                                      // let the loader go on.
                                      shake.changed.wait(lock, [&shake] { return shake.stage == 2; });
                                  },
                                  &handshake});
    LogCapture log;
    // The thread uses the path, the progress and the manager by reference, so the join further
    // down has to come before any of them goes out of scope.
    std::thread loader(
        [&]
        {
            manager.LoadFileObjects(core::string(path.c_str()), nullptr, nullptr, -1, PersistentManager::kLoadFlagNone,
                                    progress, PersistentManager::kLockFlagNone);
        });
    {
        std::unique_lock<std::mutex> lock(handshake.mutex);
        // If the loader has already set stage 1 the condition holds at once and the earlier
        // notification is not missed.
        handshake.changed.wait(lock, [&handshake] { return handshake.stage == 1; });
        // Taken while the loader is still parked, so the main thread is sure to have the
        // integration lock before the loader gets to the behaviour and its script.
        ASSERT_TRUE(manager.TryLockIntegration());
        handshake.stage = 2;
        handshake.changed.notify_all();
    }
    // Time for the loader to reach the behaviour's script; the asset then moves.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The pause above gives the loader time to be looking for the script when it moves here. It
    // makes the overlap likely, not certain; the results below are the same if the loader arrives
    // later and finds the script in the object table.
    Object* integrated = manager.IntegrateReadyObject(scriptID);
    loader.join();

    ASSERT_NE(nullptr, integrated);
    EXPECT_EQ(integrated, Object::IDToPointer(scriptID));
    EXPECT_EQ(nullptr, manager.FindReadyPendingObject(scriptID)) << "the asset was read again";
    // The two read by the loader are integrated as they are asked for.
    EXPECT_NE(nullptr, Load<ScriptAsset>(path, 1));
    ScriptBehaviour* loaded = Load<ScriptBehaviour>(path, 3);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(scriptID, loaded->GetManagedReference().GetScriptInstanceID());
    // Checked again after the behaviour is loaded: the ID must still lead to the object integrated
    // above, not to a second one read from the file.
    EXPECT_EQ(integrated, Object::IDToPointer(scriptID));
    EXPECT_FALSE(log.Contains("is already used by another object")) << log.Text();
}

TEST_F(ScriptBehaviourFieldsTest, AProducedBehaviourHasItsScriptBeforeItIsRead)
{
    ScriptAsset& script = Script("FieldBehaviour");
    ScriptBehaviour& behaviour = Behaviour(script);
    Instance<FieldBehaviourObject>(behaviour)->m_Count = 8;
    const std::string path = MakeTestFilePath("produced.assets");
    ASSERT_TRUE(WriteTestFile(path, {{&behaviour, 1}, {&script, 2}}));
    ScriptAsset* loadedScript = Load<ScriptAsset>(path, 2);
    ASSERT_NE(loadedScript, nullptr);

    const int32_t id = GetPersistentManager().PathAndLocalIDToInstanceID(core::string(path.c_str()), 1);
    // Makes the object for this ID without reading its data. The script asset was loaded before
    // this, so the script's class is known and an instance can be given to the behaviour straight
    // away.
    ScriptBehaviour* produced = DynamicObjectCast<ScriptBehaviour>(GetPersistentManager().ProduceReferencedObject(id));
    ASSERT_NE(produced, nullptr);
    EXPECT_EQ(produced->GetManagedReference().GetScriptInstanceID(), loadedScript->GetInstanceID());
    const FieldBehaviourObject* instance = Instance<FieldBehaviourObject>(*produced);
    ASSERT_NE(instance, nullptr) << "an instance of the script's class before any data";
    // The file stores 8, so a 0 shows that the data has not been read at this point.
    EXPECT_EQ(instance->m_Count, 0);

    ScriptBehaviour* loaded = Load<ScriptBehaviour>(path, 1);
    ASSERT_EQ(loaded, produced);
    // Code that took the instance between producing and loading would be left with a stale object
    // if the read made a new one. The pointer kept from before is used again below to see the 8
    // arrive.
    EXPECT_EQ(Instance<FieldBehaviourObject>(*loaded), instance) << "the read fills the instance it was given";
    EXPECT_EQ(instance->m_Count, 8);
}

// Builds a file in which the behaviour's data is longer than its layout needs, by taking the
// stored bytes from a normal file and writing them again with extra bytes at the end.
TEST_F(ScriptBehaviourFieldsTest, ASizeMismatchNamesTheScriptWhenItsAssetIsInMemory)
{
    ScriptAsset& script = Script("FieldBehaviour");
    ScriptBehaviour& behaviour = Behaviour(script);
    const std::string written = MakeTestFilePath("stored.assets");
    ASSERT_TRUE(WriteTestFile(written, {{&behaviour, 1}, {&script, 2}}));
    // The behaviour's stored bytes and tree, as the file holds them.
    SerializedFile* file = TEVRA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    ASSERT_EQ(0, file->OpenForReading(core::string(written.c_str()), ResourceImageGroup(), 7168, false, 0, 0,
                                      SerializedFile::kWholeStream));
    // The entry, and the tree below, are copied rather than referred to, because they are used
    // after the file is released.
    SerializedFile::ObjectEntry entry = file->GetObjects()[0];
    ASSERT_EQ(1, entry.localID);
    const TypeTree tree = *file->GetStoredTypes()[entry.typeIndex].tree;
    const int16_t scriptIndex = file->GetStoredTypes()[entry.typeIndex].scriptTypeIndex;
    file->Release();
    std::ifstream in(written, std::ios::binary);
    const Bytes whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(whole.size(), size_t(entry.start) + entry.byteSize);
    // Cuts the behaviour's bytes out of the whole file: start is the offset of its data and
    // byteSize the length, which the check above keeps inside the file.
    Bytes longer(whole.begin() + entry.start, whole.begin() + entry.start + entry.byteSize);
    longer.insert(longer.end(), 4, 0);

    // Four bytes of slack after the stream: the plain reader stops short.
    const std::string path = MakeTestFilePath("slack.assets");
    {
        // Written with the file writer directly because raw bytes are needed for the behaviour.
        // The script keeps local ID 2, as in the first file, so the m_Script inside the copied
        // bytes still leads to it.
        SerializedFileWriter writer(SerializedFileWriter::Settings{});
        ASSERT_EQ(0, scriptIndex) << "the writer names the behaviour's script";
        ASSERT_EQ(0, writer.AddScriptReference({0, 2}));
        ASSERT_TRUE(writer.AddObject(script, 2));
        ASSERT_TRUE(writer.AddRawObject(1, kClassIDScriptBehaviour, &tree, longer.data(), longer.size(), 0));
        ASSERT_TRUE(writer.WriteToFile(path));
    }
    // The script has to be in memory before the behaviour is loaded, as the message can give the
    // class name only from the asset.
    ASSERT_NE(Load<ScriptAsset>(path, 2), nullptr);
    LogCapture log;
    Load<ScriptBehaviour>(path, 1);
    // The reader uses the real length and the file states four more: for a behaviour of 200 bytes
    // the text is "(Read 200 bytes but expected 204 bytes)". The number is taken from the entry,
    // so the test does not depend on the layout's size.
    const std::string counts = "(Read " + std::to_string(entry.byteSize) + " bytes but expected " +
                               std::to_string(longer.size()) + " bytes)";
    EXPECT_TRUE(log.Contains("A scripted object (probably FieldTests.FieldBehaviour?) has a different serialization "
                             "layout when loading. " + counts))
        << log.Text();
}

TEST_F(ScriptBehaviourFieldsTest, ReadingTheHeldScriptAgainKeepsTheInstance)
{
    ScriptAsset& script = Script("FieldBehaviour");
    ScriptBehaviour& behaviour = Behaviour(script);
    FieldBehaviourObject* before = Instance<FieldBehaviourObject>(behaviour);
    before->m_Count = 3;
    const Bytes bytes = Write(behaviour);
    // Changed after writing, so the 3 found at the end can only come from the stream. The stream
    // names the script the behaviour already has, and the read must fill the present instance
    // instead of replacing it.
    before->m_Count = 9;
    BinaryRead reader(bytes.data(), bytes.size());
    behaviour.VirtualTransfer(reader);
    EXPECT_EQ(Instance<FieldBehaviourObject>(behaviour), before);
    EXPECT_EQ(before->m_Count, 3);
}

TEST_F(ScriptBehaviourFieldsTest, CopySerializedCopiesFieldsBetweenBehavioursOfOneClassOnly)
{
    ScriptAsset& script = Script("FieldBehaviour");
    ScriptBehaviour& source = Behaviour(script);
    Fill(*Instance<FieldBehaviourObject>(source), nullptr);
    ScriptBehaviour& same = Behaviour(script);
    CopySerialized(source, same);
    osk::Collect();
    ExpectFilled(*Instance<FieldBehaviourObject>(same), nullptr);

    ScriptBehaviour& other = Behaviour(Script("EvolvedFieldBehaviour"));
    // A value that neither a default nor the source would give, so the last check can tell that
    // the refused copy left the destination as it was.
    Instance<EvolvedFieldBehaviourObject>(other)->m_Total = 2.5f;
    LogCapture log;
    CopySerialized(source, other);
    EXPECT_TRUE(log.Contains("Source and Destination Types do not match")) << log.Text();
    EXPECT_EQ(Instance<EvolvedFieldBehaviourObject>(other)->m_Total, 2.5f);
}

TEST_F(ScriptBehaviourFieldsTest, CloningCopiesTheFieldsAndRemapsReferencesIntoTheClone)
{
    GameObject& original = MakeGameObject("Original");
    ScriptAsset& script = Script("FieldBehaviour");
    ScriptBehaviour& behaviour = Behaviour(script, &original);
    // The behaviour's target is its own game object. That makes it a reference inside what is
    // cloned, which the clone must turn to itself, while the original has to keep pointing at the
    // original.
    osk::Object* originalWrapper = Scripting::GetOrCreateScriptingWrapper(&original).Get();
    Fill(*Instance<FieldBehaviourObject>(behaviour), originalWrapper);

    GameObject* clone = DynamicObjectCast<GameObject>(CloneObject(&original));
    ASSERT_NE(clone, nullptr);
    // Cloned objects do not come through Load, so the ID is recorded by hand.
    m_Loaded.push_back(clone->GetInstanceID());
    ScriptBehaviour* cloned = clone->QueryComponent<ScriptBehaviour>();
    ASSERT_NE(cloned, nullptr);
    ASSERT_NE(cloned, &behaviour);
    osk::Collect();
    const FieldBehaviourObject* fields = Instance<FieldBehaviourObject>(*cloned);
    ASSERT_NE(fields, nullptr);
    ExpectFilled(*fields, Scripting::GetOrCreateScriptingWrapper(clone).Get());
    // Equal values are not enough here: with a shared payload, a change made through the clone
    // would also change the original.
    EXPECT_NE(fields->m_Reference, Instance<FieldBehaviourObject>(behaviour)->m_Reference)
        << "the clone holds its own copy of the object held by reference";
    EXPECT_EQ(Instance<FieldBehaviourObject>(behaviour)->m_Target, originalWrapper);
}

// Cuts the stream at many lengths, down to a few bytes, and expects an error from both readers
// each time. The same behaviour is read into throughout, so it also has to stand being filled
// partly again and again.
TEST_F(ScriptBehaviourFieldsTest, TruncatedFieldsAreRefusedByBothReaders)
{
    ScriptAsset& script = Script("FieldBehaviour");
    ScriptBehaviour& source = Behaviour(script);
    Fill(*Instance<FieldBehaviourObject>(source), nullptr);
    const Bytes bytes = Write(source);
    TypeTree tree;
    Generate(source, tree);
    ASSERT_GT(bytes.size(), 64u);
    ScriptBehaviour& read = NewReadTarget();
    LogCapture quiet;
    // A step of 7 is not a multiple of four, so the cuts move through the inside of values as well
    // as their edges. From 100 bytes the lengths are 99, 92, 85 and so on.
    for (size_t length = bytes.size() - 1; length > 0; length -= 7)
    {
        {
            BinaryRead reader(bytes.data(), length);
            read.VirtualTransfer(reader);
            EXPECT_TRUE(reader.HasError()) << length;
        }
        {
            SafeBinaryRead reader(tree, bytes.data(), length);
            read.VirtualTransfer(reader);
            EXPECT_TRUE(reader.HasError()) << length << " of " << bytes.size();
        }
        // The length is unsigned: taking 7 from a smaller value would wrap to a huge one, and the
        // readers would be told of bytes far past the buffer. At exactly 7 the loop condition ends
        // it instead.
        if (length < 7)
            break;
    }
    // After so many broken reads the collector walks what they left in the instance, which must
    // still be well-formed references or null.
    osk::Collect();
}
// A stored tree that describes each registry entry ("%08X" with its type record and data, then
// the end marker), as writers that expand the registry store it: a Payload whose m_Next holds
// entry 0, a Payload whose m_Next holds itself.
void DescribeExpandedPayload(TypeTreeGenerate& g)
{
    // A tree records names and types, so the values passed here, and the zeros in payloadFields
    // below, do not matter. The calls and their order do: they set the order in which the stream
    // is read.
    auto strings = [&](const char* a, const char* b, const char* c)
    {
        core::string x(a), y(b), z(c);
        g.Transfer(x, "class");
        g.Transfer(y, "ns");
        g.Transfer(z, "asm");
    };
    auto payloadFields = [&]()
    {
        int32_t value = 0, id = 0;
        core::string label;
        g.Transfer(value, "m_Value");
        g.Transfer(label, "m_Label");
        // A field held by reference is described as a node with just an ID in it. The object
        // itself is described under the registry entry for that ID.
        g.BeginTransfer("m_Next", "managedReference", kMetaNone);
        g.Transfer(id, "id");
        g.EndTransfer();
    };
    g.BeginTransfer("Base", "Payload", kMetaNone);
    payloadFields();
    g.BeginTransfer("references", "ManagedReferencesRegistry", kMetaHideInEditor);
    // The name is the entry's ID, 0, in eight hexadecimal digits. The ID stands in the tree and
    // not in the stream, so the reader has to take it from this name to connect the entry with the
    // m_Next that stores 0.
    g.BeginTransfer("00000000", "ReferencedObject", kMetaNone);
    g.BeginTransfer("type", "ReferencedManagedType", kMetaNone);
    strings("", "", "");
    g.EndTransfer();
    g.BeginTransfer("data", "ReferencedObjectData", kMetaNone);
    payloadFields();
    g.EndTransfer();
    g.EndTransfer();
    // The marker has a type record like an entry but no data after it. The last four EndTransfer
    // calls close its type, the marker, the registry and the root, in that order.
    g.BeginTransfer("EndOfObjectListMarker", "ReferencedObject", kMetaNone);
    g.BeginTransfer("type", "ReferencedManagedType", kMetaNone);
    strings("", "", "");
    g.EndTransfer();
    g.EndTransfer();
    g.EndTransfer();
    g.EndTransfer();
}

// Writes values in exactly the order DescribeExpandedPayload describes them, so a change to one
// needs the same change to the other. The names are left empty because the bytes carry none; the
// tree supplies them.
Bytes WriteExpandedPayload()
{
    BinaryWrite w;
    auto text = [&](const char* value)
    {
        core::string s(value);
        w.Transfer(s, "");
    };
    // The ID stays 0 for both payloads: the outer one's m_Next leads to entry 0, and the m_Next
    // inside entry 0 leads back to that entry.
    int32_t value = 1, id = 0;
    w.Transfer(value, "");
    text("outer");
    w.Transfer(id, "");
    text("Payload");
    text(kNamespace);
    text("FieldTests");
    // From here on this is the data of entry 0, after the three strings of its type record. It has
    // 2 and "inner" where the outer payload has 1 and "outer", so a mix-up of the two would show.
    value = 2;
    w.Transfer(value, "");
    text("inner");
    w.Transfer(id, "");
    // The type record of the end marker, again as three strings. No data follows, so the stream
    // ends here.
    text("Terminus");
    text("TevraEngine.DMAT");
    text("FAKE_ASM");
    EXPECT_TRUE(w.EndWriting());
    return Bytes(w.GetData(), w.GetData() + w.GetSize());
}

TEST_F(ScriptBehaviourFieldsTest, RegistryEntriesDescribedByTheStoredTreeAreReadByName)
{
    TypeTree tree;
    {
        TypeTreeGenerate generate(tree);
        DescribeExpandedPayload(generate);
    }
    const Bytes bytes = WriteExpandedPayload();
    PayloadObject* payload = static_cast<PayloadObject*>(Scripting::NewObject(GetClass("Payload")).Get());
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    // The fields are read without a behaviour around them, so the root node has to be entered by
    // hand before the transfer and left by the EndTransfer after it.
    ASSERT_NE(reader.BeginTransfer("Base", "Payload", nullptr, true), SafeBinaryRead::kFieldMissing);
    EXPECT_TRUE(TransferScriptObjectFields(reader, payload, GetClass("Payload")));
    reader.EndTransfer();
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(payload->m_Value, 1);
    EXPECT_EQ(osk::ToUtf8(payload->m_Label), "outer");
    const PayloadObject* inner = static_cast<const PayloadObject*>(payload->m_Next);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->m_Value, 2);
    EXPECT_EQ(osk::ToUtf8(inner->m_Label), "inner");
    // The object has to exist and be known under its ID before its own m_Next is resolved; reading
    // a fresh object for each mention of ID 0 would not end or would give two objects.
    EXPECT_EQ(inner->m_Next, inner) << "an entry naming itself holds itself";
}
} // namespace
