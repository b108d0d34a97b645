/*
 * Checks how messages get their numbers and how a class comes to answer them. Tests of the
 * engine's registry only read it; the others build a handler over a private registry. Their usual
 * order is to define messages, number them with Initialize, register callbacks, spread these to
 * subclasses with BuildSupportTable, and then send or query. The callbacks append to one static
 * list, emptied before each fixture test, which shows the handler that ran, the receiver and the
 * value. The last test covers the typed slot that carries a message's parameter.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Tests/ObjectModelTestEnvironment.h"
#include "Runtime/BaseClasses/Tests/ObjectTestClasses.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// What the test handlers saw.
struct Delivery
{
    // Tells the callbacks apart: "base", "derived" or "script".
    std::string handler;
    Object* receiver;
    int messageID;
    int value;
};
// A static list, because the callbacks are plain function pointers and have no way to reach the
// fixture.
std::vector<Delivery>& Deliveries()
{
    static std::vector<Delivery> deliveries;
    return deliveries;
}
void BaseHandler(Object* receiver, int messageID, MessageData& data)
{
    // Read as int, which is what Send stores, whatever parameter type the callback was registered
    // with.
    Deliveries().push_back({"base", receiver, messageID, data.GetData<int>()});
}
void DerivedHandler(Object* receiver, int messageID, MessageData& data)
{
    Deliveries().push_back({"derived", receiver, messageID, data.GetData<int>()});
}
void ScriptFallback(Object* receiver, int messageID, MessageData& data)
{
    Deliveries().push_back({"script", receiver, messageID, data.GetData<int>()});
}
// The test script implements every message whose name starts with "OnScript".
bool ScriptQuery(Object*, int, MessageData& data, const MessageIdentifier& message)
{
    // Says yes only to data without a type, and compares the first eight characters of the name:
    // OnScriptPing passes, OnOtherPing does not.
    return data.GetType() == nullptr && strncmp(message.name, "OnScript", 8) == 0;
}

// A handler over a registry of its own, with messages that stay out of the engine's.
class LocalMessageHandlerTest : public testing::Test
{
protected:
    LocalMessageHandlerTest() : m_Registry(kMemDefault), m_Handler(kMemDefault, m_Registry) {}

    void SetUp() override { Deliveries().clear(); }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        for (MessageIdentifier* message : m_Messages)
            delete message;
    }

    // Adds a message to the local registry. It has no number until Initialize runs, so callbacks
    // can be registered for it only after that. The reference stays valid when the registry is
    // reordered, because the messages live on the heap and only the pointers move.
    MessageIdentifier& Define(const char* name, int32_t options, const TypeRecord* parameterType = nullptr,
                              const char* scriptParameterClassName = nullptr)
    {
        MessageIdentifier* message =
            new MessageIdentifier(name, options, parameterType, scriptParameterClassName, false);
        m_Messages.push_back(message);
        m_Registry.push_back(message);
        return *message;
    }

    template <class T>
    T* Create()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object);
        return object;
    }

    // Reads the support bit by type index, so no object of the class is needed.
    bool Supported(const TypeRecord* type, const MessageIdentifier& message) const
    {
        return m_Handler.IsSupported(type->runtimeTypeIndex, message.GetMessageID());
    }

    // Sends like a game object does: test the bit, then dispatch through the class's table.
    bool Send(Object* object, const MessageIdentifier& message, int value)
    {
        // A clear bit ends the call with false and no callback runs. A true result means that the
        // class supports the message and Dispatch was called.
        const uint32_t index = object->GetRuntimeTypeIndex();
        if (!m_Handler.IsSupported(index, message.GetMessageID()))
            return false;
        MessageData data;
        data.SetData(value, TypeOf<int>());
        // The table belongs to the object's own class. BuildSupportTable has already put inherited
        // handlers into it, so the result depends on the last build, not on later registrations.
        MessageHandler::Dispatch(*m_Handler.GetClassTable(index), object, message.GetMessageID(), data);
        return true;
    }

    // Declared before m_Handler, which is constructed with it. The handler looks at it again on
    // each Initialize, so messages defined in between are picked up.
    dynamic_array<MessageIdentifier*> m_Registry;
    MessageHandler m_Handler;
    // Owns the messages; the registry holds the same pointers without deleting them.
    std::vector<MessageIdentifier*> m_Messages;
    std::vector<Object*> m_Objects;
};
} // namespace

// --- The engine's messages ---

TEST(MessageRegistryTests, MaskMessagesAreNumberedFirstInNameOrder)
{
    // The list is in strcmp order, where a name comes before a longer one that begins with it:
    // OnCollisionEnter before OnCollisionEnter2D.
    const MessageIdentifier* const expected[] = {
        &kOnAnimatorIK,        &kOnAnimatorMove,    &kOnCollisionEnter,   &kOnCollisionEnter2D,
        &kOnCollisionExit,     &kOnCollisionExit2D, &kOnCollisionStay,    &kOnCollisionStay2D,
        &kOnDidVelocityChange, &kOnTriggerStay,     &kOnWillRenderObject,
    };
    for (int id = 0; id < 11; ++id)
    {
        EXPECT_EQ(id, expected[id]->GetMessageID()) << expected[id]->name;
        // The lookup has to lead back to the same object, so number and message agree in both
        // directions.
        EXPECT_EQ(expected[id], GetMessageHandler().GetMessage(id));
    }
    EXPECT_EQ(11u, GetMaskMessageCount());
    EXPECT_EQ(11u, GetMessageHandler().GetMaskMessageCount());
}

TEST(MessageRegistryTests, OtherMessagesFollowInStrcmpOrder)
{
    const dynamic_array<MessageIdentifier*>& registry = GetMessageRegistry();
    // A lower bound, since the registry may hold further messages. It is an ASSERT because the end
    // of the test indexes the last two entries.
    ASSERT_GE(registry.size(), static_cast<size_t>(kEngineMessageCount));
    EXPECT_EQ(registry.size(), GetMessageHandler().GetMessageCount());
    // A message's number is its position in the registry.
    for (size_t i = 0; i < registry.size(); ++i)
        EXPECT_EQ(static_cast<int32_t>(i), registry[i]->GetMessageID()) << registry[i]->name;
    // Starts at 12 because each step compares with the entry before. Entry 11 is the first one
    // after the mask messages, where the name order starts afresh, so comparing 10 with 11 would
    // mean nothing. The strict comparison also rules out equal names.
    for (size_t i = 12; i < registry.size(); ++i)
        EXPECT_LT(strcmp(registry[i - 1]->name, registry[i]->name), 0)
            << registry[i - 1]->name << " / " << registry[i]->name;
    // Upper case sorts before lower case: the two tilemap messages named "k..." come last.
    EXPECT_EQ(11, kForceRecreateCollider.GetMessageID());
    EXPECT_STREQ("kOnTilemapTileChanged", registry[registry.size() - 2]->name);
    EXPECT_STREQ("kOnTilemapTilePreChange", registry[registry.size() - 1]->name);
}

TEST(MessageRegistryTests, ParameterTypesAndOptionsOfTheEngineMessages)
{
    TypeManager& types = TypeManager::Get();
    // Types are compared as records found by name, so these classes' headers are not needed here.
    EXPECT_EQ(types.FindTypeByName("Collider"), kOnTriggerEnter.parameterType);
    EXPECT_EQ(types.FindTypeByName("Collision"), kOnCollisionEnter.parameterType);
    EXPECT_EQ(types.FindTypeByName("Component"), kOnDidAddComponent.parameterType);
    EXPECT_EQ(types.FindTypeByName("AnimationClip"), kOnDidDeleteMotion.parameterType);
    EXPECT_EQ(TypeOf<float>(), kOnJointBreak.parameterType);
    EXPECT_EQ(TypeOf<Vector3f>(), kOnDidVelocityChange.parameterType);
    EXPECT_EQ(TypeOf<bool>(), kOnApplicationPause.parameterType);
    EXPECT_EQ(nullptr, kOnLayersChanged.parameterType);
    // The parameter travels as an int, while the message also names the class that scripts see.
    EXPECT_STREQ("TerrainChangedFlags", kOnTerrainChanged.scriptParameterClassName);
    EXPECT_EQ(TypeOf<int>(), kOnTerrainChanged.parameterType);

    // Classes this build does not register keep placeholder records, distinct per class.
    ASSERT_NE(nullptr, kOnTriggerEnter2D.parameterType);
    EXPECT_STREQ("[UNREGISTERED]", kOnTriggerEnter2D.parameterType->className);
    // Two messages with the same parameter class share one record, so comparing pointers still
    // tells equal and different types apart without the class.
    EXPECT_EQ(kOnTriggerEnter2D.parameterType, kOnTriggerExit2D.parameterType);
    EXPECT_NE(kOnTriggerEnter2D.parameterType, kOnJointBreak2D.parameterType);

    // Options are flags combined in one number. Comparing the whole number catches an extra flag
    // as well as a missing one.
    EXPECT_EQ(12, kOnDidVelocityChange.options);
    EXPECT_EQ(13, kOnWillRenderObject.options);
    EXPECT_EQ(5, kOnPreCull.options);
    EXPECT_EQ(0, kOnAnimatorMoveBuiltin.options);
}

// --- Registry build over a registry of one's own ---

TEST_F(LocalMessageHandlerTest, ConflictingParameterTypesAreReportedAndBothDefinitionsStay)
{
    // Same name and options, so the parameter type is the only difference.
    MessageIdentifier& first = Define("OnConflict", MessageIdentifier::kSendToScripts, TypeOf<int>());
    MessageIdentifier& second = Define("OnConflict", MessageIdentifier::kSendToScripts, TypeOf<float>());
    LogCapture capture;
    // The argument is the root of the class tree: Object and everything below it get tables.
    m_Handler.Initialize(TypeOf<Object>());
    EXPECT_TRUE(capture.Contains(
        "There are conflicting definitions of the message: OnConflict. The parameter of one message has to be "
        "the same across all definitions of that message."))
        << capture.Text();
    EXPECT_FALSE(capture.Contains("conflicting options"));
    EXPECT_EQ(2u, m_Handler.GetMessageCount());
    // Both definitions keep a number of their own; neither is dropped or merged into the other.
    EXPECT_NE(first.GetMessageID(), second.GetMessageID());
    EXPECT_GE(first.GetMessageID(), 0);
    EXPECT_GE(second.GetMessageID(), 0);
}

TEST_F(LocalMessageHandlerTest, ConflictsOfScriptParameterClassAndOfOptions)
{
    // The native type is the same in both, so the difference in script class name alone is enough
    // for a conflict.
    Define("OnFlags", MessageIdentifier::kSendToScripts, TypeOf<int>(), "Flags");
    Define("OnFlags", MessageIdentifier::kSendToScripts, TypeOf<int>(), "OtherFlags");
    Define("OnOptions", MessageIdentifier::kSendToScripts);
    Define("OnOptions", MessageIdentifier::kNoOptions);
    LogCapture capture;
    m_Handler.Initialize(TypeOf<Object>());
    EXPECT_TRUE(capture.Contains("There are conflicting definitions of the message: OnFlags.")) << capture.Text();
    EXPECT_TRUE(capture.Contains("There are conflicting options of the message: OnOptions")) << capture.Text();
    // Differing options have a text of their own and do not count as conflicting definitions.
    EXPECT_FALSE(capture.Contains("conflicting definitions of the message: OnOptions"));
}

TEST_F(LocalMessageHandlerTest, IdenticalDefinitionsAreNoConflict)
{
    Define("OnSame", MessageIdentifier::kSendToScripts, TypeOf<int>(), "Flags");
    Define("OnSame", MessageIdentifier::kSendToScripts, TypeOf<int>(), "Flags");
    LogCapture capture;
    m_Handler.Initialize(TypeOf<Object>());
    EXPECT_EQ("", capture.Text());
}

TEST_F(LocalMessageHandlerTest, MaskMessagesComeFirstThenNamesInStrcmpOrder)
{
    // Defined out of order, so the numbers checked below can only come from the sorting in
    // Initialize.
    MessageIdentifier& late = Define("b", MessageIdentifier::kNoOptions);
    MessageIdentifier& upper = Define("Z", MessageIdentifier::kNoOptions);
    MessageIdentifier& maskB = Define("OnB", MessageIdentifier::kSupportedInMask);
    MessageIdentifier& plainA = Define("OnA", MessageIdentifier::kSendToScripts);
    MessageIdentifier& maskZ = Define("OnZ", MessageIdentifier::kSupportedInMask | MessageIdentifier::kSendToScripts);
    m_Handler.Initialize(TypeOf<Object>());
    // OnB and OnZ take 0 and 1 because they are mask messages, although OnA sorts before them. The
    // others follow by character code, "O" before "Z" before "b", which gives OnA 2, Z 3 and b 4.
    EXPECT_EQ(0, maskB.GetMessageID());
    EXPECT_EQ(1, maskZ.GetMessageID());
    EXPECT_EQ(2, plainA.GetMessageID());
    EXPECT_EQ(3, upper.GetMessageID());
    EXPECT_EQ(4, late.GetMessageID());
    EXPECT_EQ(2u, m_Handler.GetMaskMessageCount());
    EXPECT_EQ(&maskZ, m_Handler.GetMessage(1));
    // Five messages have the numbers 0 to 4; the numbers just outside give null.
    EXPECT_EQ(nullptr, m_Handler.GetMessage(5));
    EXPECT_EQ(nullptr, m_Handler.GetMessage(-1));
    // A registry of one's own leaves the engine's count alone.
    EXPECT_EQ(11u, GetMaskMessageCount());
}

TEST_F(LocalMessageHandlerTest, MoreThan32MaskMessagesAreReported)
{
    std::vector<std::string> names;
    // Adding 100 keeps every number at three digits, so the names sort in the order they are made,
    // from OnMask100 to OnMask132.
    for (int i = 0; i < 33; ++i)
        names.push_back("OnMask" + std::to_string(100 + i));
    // A second loop, because a growing vector may move its strings and so invalidate pointers
    // taken from c_str() earlier. No name is added once the first pointer is handed out.
    for (const std::string& name : names)
        Define(name.c_str(), MessageIdentifier::kSupportedInMask);
    LogCapture capture;
    m_Handler.Initialize(TypeOf<Object>());
    EXPECT_TRUE(capture.Contains("33 messages ask to be supported in the 32-bit message mask")) << capture.Text();
    // The count stops at the width of the mask, so one of the 33 messages gets no bit.
    EXPECT_EQ(32u, m_Handler.GetMaskMessageCount());
}

// --- Handlers and the support table ---

TEST_F(LocalMessageHandlerTest, ABaseClassHandlerReachesSubclassesOnlyAfterTheBuild)
{
    MessageIdentifier& message = Define("OnPoke", MessageIdentifier::kNoOptions, TypeOf<int>());
    m_Handler.Initialize(TypeOf<Object>());
    ASSERT_TRUE(m_Handler.RegisterMessageCallback(TypeOf<TestObjectBase>(), message, &BaseHandler, TypeOf<int>()));

    TestObjectA* a = Create<TestObjectA>();
    // Registering fills only the entry of the class itself. The support bits, including that
    // class's own, come with BuildSupportTable.
    EXPECT_FALSE(Supported(TypeOf<TestObjectBase>(), message)) << "no bits before the build";
    EXPECT_FALSE(Supported(TypeOf<TestObjectA>(), message));
    // HasHandler already sees the direct registration here, while IsSupported still says no: the
    // two answer from different states before the build.
    EXPECT_TRUE(m_Handler.HasHandler(nullptr, TypeOf<TestObjectBase>()->runtimeTypeIndex, message));
    EXPECT_FALSE(m_Handler.HasHandler(a, TypeOf<TestObjectA>()->runtimeTypeIndex, message))
        << "inherited only by the build";

    m_Handler.BuildSupportTable();
    EXPECT_TRUE(Supported(TypeOf<TestObjectBase>(), message));
    EXPECT_TRUE(Supported(TypeOf<TestObjectA>(), message));
    EXPECT_TRUE(Supported(TypeOf<TestObjectB>(), message));
    // Inheritance runs downwards only: neither the base class of TestObjectBase nor a class
    // outside its subtree gains the handler.
    EXPECT_FALSE(Supported(TypeOf<TestUnrelatedObject>(), message));
    EXPECT_FALSE(Supported(TypeOf<Object>(), message));
    EXPECT_TRUE(m_Handler.HasHandler(a, TypeOf<TestObjectA>()->runtimeTypeIndex, message));

    ASSERT_TRUE(Send(a, message, 42));
    ASSERT_EQ(1u, Deliveries().size());
    EXPECT_EQ("base", Deliveries()[0].handler);
    EXPECT_EQ(a, Deliveries()[0].receiver);
    EXPECT_EQ(message.GetMessageID(), Deliveries()[0].messageID);
    EXPECT_EQ(42, Deliveries()[0].value);
    // The clear bit stops this send before Dispatch, so the list still has its single entry.
    EXPECT_FALSE(Send(Create<TestUnrelatedObject>(), message, 1));
    EXPECT_EQ(1u, Deliveries().size());
}

TEST_F(LocalMessageHandlerTest, ASubclassHandlerReplacesTheBaseOneForThatSubclassOnly)
{
    MessageIdentifier& message = Define("OnPoke", MessageIdentifier::kNoOptions);
    MessageIdentifier& other = Define("OnOther", MessageIdentifier::kNoOptions);
    m_Handler.Initialize(TypeOf<Object>());
    // A null parameter type means that the handler declares none.
    m_Handler.RegisterMessageCallback(TypeOf<TestObjectBase>(), message, &BaseHandler, nullptr);
    m_Handler.RegisterMessageCallback(TypeOf<TestObjectA>(), message, &DerivedHandler, nullptr);
    m_Handler.BuildSupportTable();

    // TestObjectA has an entry of its own, which wins over the inherited one; TestObjectB has none
    // and gets the base handler.
    Send(Create<TestObjectA>(), message, 1);
    Send(Create<TestObjectB>(), message, 2);
    ASSERT_EQ(2u, Deliveries().size());
    EXPECT_EQ("derived", Deliveries()[0].handler);
    EXPECT_EQ("base", Deliveries()[1].handler);
    // Support is kept per message: a handler for OnPoke says nothing about OnOther.
    EXPECT_FALSE(Supported(TypeOf<TestObjectA>(), other));
}

TEST_F(LocalMessageHandlerTest, AHandlerWithTheWrongParameterTypeIsReportedAndNotSupported)
{
    MessageIdentifier& message = Define("OnTyped", MessageIdentifier::kNoOptions, TypeOf<int>());
    MessageIdentifier& untyped = Define("OnUntyped", MessageIdentifier::kNoOptions);
    m_Handler.Initialize(TypeOf<Object>());
    // Three cases: float against int is a mismatch, no type against int is accepted, and int
    // against a message without a parameter is a mismatch again.
    m_Handler.RegisterMessageCallback(TypeOf<TestObjectA>(), message, &BaseHandler, TypeOf<float>());
    m_Handler.RegisterMessageCallback(TypeOf<TestObjectB>(), message, &BaseHandler, nullptr);
    m_Handler.RegisterMessageCallback(TypeOf<TestObjectB>(), untyped, &BaseHandler, TypeOf<int>());
    // Capture starts after the registrations, because the types are compared and reported during
    // the build.
    LogCapture capture;
    m_Handler.BuildSupportTable();
    // The type index depends on which classes are registered, so the text is put together at run
    // time.
    const std::string expected =
        "The message: OnTyped in the class with type index: " +
        std::to_string(TypeOf<TestObjectA>()->runtimeTypeIndex) +
        " uses a parameter type that is different from the message's parameter type: float != int.";
    EXPECT_TRUE(capture.Contains(expected)) << capture.Text();
    EXPECT_TRUE(
        capture.Contains("The message: OnUntyped in the class with type index: " +
                         std::to_string(TypeOf<TestObjectB>()->runtimeTypeIndex) +
                         " uses a parameter type that is different from the message's parameter type: int != null."))
        << capture.Text();
    EXPECT_FALSE(Supported(TypeOf<TestObjectA>(), message));
    EXPECT_TRUE(Supported(TypeOf<TestObjectB>(), message)) << "a handler without parameter type accepts any";
    EXPECT_FALSE(Supported(TypeOf<TestObjectB>(), untyped));
}

TEST_F(LocalMessageHandlerTest, ScriptFallbackReceivesOnlyMessagesScriptsMayReceive)
{
    MessageIdentifier& toScripts = Define("OnScriptPing", MessageIdentifier::kSendToScripts);
    MessageIdentifier& notImplemented = Define("OnOtherPing", MessageIdentifier::kSendToScripts);
    MessageIdentifier& engineOnly = Define("OnScriptBuiltin", MessageIdentifier::kNoOptions);
    m_Handler.Initialize(TypeOf<Object>());
    // One pair serves the whole class: the query tells whether a script implements a message, and
    // the fallback receives it.
    ASSERT_TRUE(m_Handler.SetScriptCallbacks(TypeOf<TestScriptHost>(), &ScriptFallback, &ScriptQuery));
    m_Handler.BuildSupportTable();

    TestScriptHost* host = Create<TestScriptHost>();
    const uint32_t index = TypeOf<TestScriptHost>()->runtimeTypeIndex;
    EXPECT_TRUE(Supported(TypeOf<TestScriptHost>(), toScripts));
    EXPECT_TRUE(Supported(TypeOf<TestScriptHost>(), notImplemented))
        << "the bit says the class can; the query says the script does";
    // The name begins with "OnScript", so the query would accept it. The missing kSendToScripts
    // option alone keeps this message from scripts.
    EXPECT_FALSE(Supported(TypeOf<TestScriptHost>(), engineOnly));
    EXPECT_TRUE(m_Handler.HasHandler(host, index, toScripts));
    // The support bit is set for this message, but HasHandler also asks the query, which turns
    // down OnOtherPing.
    EXPECT_FALSE(m_Handler.HasHandler(host, index, notImplemented));
    EXPECT_FALSE(m_Handler.HasHandler(host, index, engineOnly));

    ASSERT_TRUE(Send(host, toScripts, 7));
    ASSERT_EQ(1u, Deliveries().size());
    EXPECT_EQ("script", Deliveries()[0].handler);
    EXPECT_EQ(7, Deliveries()[0].value);
}

TEST_F(LocalMessageHandlerTest, NativeHandlersTakePrecedenceAndFallbacksAreInherited)
{
    MessageIdentifier& message = Define("OnScriptPing", MessageIdentifier::kSendToScripts);
    MessageIdentifier& other = Define("OnScriptPong", MessageIdentifier::kSendToScripts);
    m_Handler.Initialize(TypeOf<Object>());
    // Set on the base class only, so TestObjectA and TestObjectB can have it only by inheritance.
    m_Handler.SetScriptCallbacks(TypeOf<TestObjectBase>(), &ScriptFallback, &ScriptQuery);
    m_Handler.RegisterMessageCallback(TypeOf<TestObjectA>(), message, &DerivedHandler, nullptr);
    m_Handler.BuildSupportTable();

    TestObjectA* a = Create<TestObjectA>();
    TestObjectB* b = Create<TestObjectB>();
    // The first send finds TestObjectA's own native handler, which comes before the fallback. The
    // second message has no native handler there, and TestObjectB has none at all, so both of
    // those reach the script fallback.
    Send(a, message, 1);
    Send(a, other, 2);
    Send(b, message, 3);
    ASSERT_EQ(3u, Deliveries().size());
    EXPECT_EQ("derived", Deliveries()[0].handler);
    EXPECT_EQ("script", Deliveries()[1].handler);
    EXPECT_EQ("script", Deliveries()[2].handler);
    EXPECT_TRUE(m_Handler.HasHandler(b, TypeOf<TestObjectB>()->runtimeTypeIndex, other));
}

TEST_F(LocalMessageHandlerTest, BuildingAgainTakesLaterRegistrationsIntoAccount)
{
    MessageIdentifier& message = Define("OnPoke", MessageIdentifier::kNoOptions);
    m_Handler.Initialize(TypeOf<Object>());
    // This build sees no handlers; the later ones show that its result is not final.
    m_Handler.BuildSupportTable();
    EXPECT_FALSE(Supported(TypeOf<TestObjectA>(), message));
    m_Handler.RegisterMessageCallback(TypeOf<TestObjectBase>(), message, &BaseHandler, nullptr);
    m_Handler.BuildSupportTable();
    EXPECT_TRUE(Supported(TypeOf<TestObjectA>(), message));
    // The second build gave TestObjectA the inherited base handler. A handler of its own,
    // registered afterwards, still has to replace it in the third build.
    m_Handler.RegisterMessageCallback(TypeOf<TestObjectA>(), message, &DerivedHandler, nullptr);
    m_Handler.BuildSupportTable();
    Send(Create<TestObjectA>(), message, 0);
    Send(Create<TestObjectB>(), message, 0);
    ASSERT_EQ(2u, Deliveries().size());
    EXPECT_EQ("derived", Deliveries()[0].handler);
    EXPECT_EQ("base", Deliveries()[1].handler);
}

TEST_F(LocalMessageHandlerTest, RegistrationsAreRefusedWithoutNumberedMessageOrTypeIndex)
{
    MessageIdentifier& message = Define("OnPoke", MessageIdentifier::kNoOptions);
    {
        // In a scope of its own, so that this text is not mixed with those captured further down.
        LogCapture capture;
        // Initialize has not run yet, so the message has no number to register under.
        EXPECT_FALSE(m_Handler.RegisterMessageCallback(TypeOf<TestObjectA>(), message, &BaseHandler, nullptr));
        EXPECT_TRUE(capture.Contains("not numbered")) << capture.Text();
    }
    m_Handler.Initialize(TypeOf<Object>());
    MessageIdentifier stranger("OnStranger", MessageIdentifier::kNoOptions, static_cast<const TypeRecord*>(nullptr),
                               nullptr, false);
    // OnPoke is the only message here and has the number 0 as well. The number alone therefore
    // looks valid, and the refusal has to rest on the message not being the one registered under
    // it.
    stranger.messageID = 0; // a number from somebody else's registry
    // A record that was never registered has no index, so there is no class table to put a
    // callback into.
    TypeRecord unnumbered = TEVRA_UNREGISTERED_TYPE_RECORD;
    LogCapture capture;
    EXPECT_FALSE(m_Handler.RegisterMessageCallback(TypeOf<TestObjectA>(), stranger, &BaseHandler, nullptr));
    EXPECT_FALSE(m_Handler.RegisterMessageCallback(&unnumbered, message, &BaseHandler, nullptr));
    EXPECT_FALSE(m_Handler.RegisterMessageCallback(nullptr, message, &BaseHandler, nullptr));
    EXPECT_FALSE(m_Handler.SetScriptCallbacks(&unnumbered, &ScriptFallback, &ScriptQuery));
    EXPECT_TRUE(capture.Contains("has no runtime type index")) << capture.Text();
    m_Handler.BuildSupportTable();
    // The refused calls left nothing behind that a build could pick up.
    EXPECT_FALSE(Supported(TypeOf<TestObjectA>(), message));
}

TEST_F(LocalMessageHandlerTest, SupportQueriesOutsideTheTableAnswerFalse)
{
    MessageIdentifier& message = Define("OnPoke", MessageIdentifier::kNoOptions);
    m_Handler.Initialize(TypeOf<Object>());
    // Object is the root and has type index 0. The single message also has number 0, so 0 and 0 is
    // the one pair here that must answer true before the queries around it.
    m_Handler.RegisterMessageCallback(TypeOf<Object>(), message, &BaseHandler, nullptr);
    m_Handler.BuildSupportTable();
    EXPECT_TRUE(m_Handler.IsSupported(0, message.GetMessageID()));
    EXPECT_FALSE(m_Handler.IsSupported(0, -1));
    // With one message only number 0 exists; 1 is the first number past the end.
    EXPECT_FALSE(m_Handler.IsSupported(0, 1));
    EXPECT_FALSE(m_Handler.IsSupported(kMaxRuntimeTypeCount + 5, 0));
    EXPECT_FALSE(m_Handler.IsSupported(0x7FF, 0)) << "the index of an unregistered object";
    // Valid type indices end one below kMaxRuntimeTypeCount, so this is the first one outside, and
    // it gives no table.
    EXPECT_EQ(nullptr, m_Handler.GetClassTable(kMaxRuntimeTypeCount));
    EXPECT_FALSE(m_Handler.HasHandler(nullptr, kMaxRuntimeTypeCount, message));
    // Every class of Object's subtree has a table, and inherits Object's handler.
    EXPECT_EQ(TypeOf<Object>()->descendantCount, m_Handler.GetClassCount());
    EXPECT_TRUE(Supported(TypeOf<TestObjectA>(), message));

    // After Cleanup even the pair that was supported before answers false, and no class is left.
    m_Handler.Cleanup();
    EXPECT_FALSE(m_Handler.IsSupported(0, 0));
    EXPECT_EQ(0u, m_Handler.GetClassCount());
}

TEST_F(LocalMessageHandlerTest, NumberingAgainForgetsHandlersOfTheOldNumbering)
{
    MessageIdentifier& message = Define("OnPoke", MessageIdentifier::kNoOptions);
    m_Handler.Initialize(TypeOf<Object>());
    m_Handler.RegisterMessageCallback(TypeOf<TestObjectA>(), message, &BaseHandler, nullptr);
    // "OnEarlier" sorts before "OnPoke", so numbering again gives it 0, the number OnPoke had when
    // its handler was registered.
    MessageIdentifier& earlier = Define("OnEarlier", MessageIdentifier::kNoOptions);
    LogCapture capture;
    m_Handler.Initialize(TypeOf<Object>());
    EXPECT_TRUE(capture.Contains("numbered again")) << capture.Text();
    EXPECT_EQ(0, earlier.GetMessageID());
    // Handlers are stored by number, so the ones from before are dropped rather than moved. OnPoke
    // loses its handler too and would have to be registered again.
    m_Handler.BuildSupportTable();
    EXPECT_FALSE(Supported(TypeOf<TestObjectA>(), message));
    EXPECT_FALSE(Supported(TypeOf<TestObjectA>(), earlier))
        << "the old handler must not answer the message that took its number";
}

TEST(MessageDataTests, SlotsKeepWhatWasStored)
{
    // A fresh slot has no type and reads as zero or null.
    MessageData empty;
    EXPECT_EQ(nullptr, empty.GetType());
    EXPECT_EQ(0, empty.GetData<int>());
    EXPECT_EQ(nullptr, empty.GetObject());

    MessageData data;
    data.SetData(2.5f, TypeOf<float>());
    EXPECT_EQ(TypeOf<float>(), data.GetType());
    EXPECT_EQ(2.5f, data.GetData<float>());
    data.SetData(true, TypeOf<bool>());
    EXPECT_TRUE(data.GetData<bool>());
    // The slot held the bits of 2.5f before. The bool writes one byte, so a slot not cleared first
    // would show remains of the float in the upper bytes; masking out bit 0 drops the true itself
    // and must leave 0.
    EXPECT_EQ(0, data.GetData<int>() & ~1) << "a smaller value clears the rest of the slot";
    Vector3f velocity(1.0f, 2.0f, 3.0f);
    // A vector is passed by address under the type of the vector itself. The slot holds only the
    // pointer, so the vector has to outlive the data.
    data.SetData(&velocity, TypeOf<Vector3f>());
    EXPECT_EQ(&velocity, data.GetData<Vector3f*>());
    data.SetObject(nullptr, TypeOf<Object>());
    // The type is kept even when the object is null, so an empty reference still differs from data
    // without a parameter.
    EXPECT_EQ(TypeOf<Object>(), data.GetType());
}
