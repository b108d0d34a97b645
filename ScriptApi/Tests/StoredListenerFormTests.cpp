// Stored listeners as the script-field serializer writes and reads them: every field of a
// listener and its argument survives the round trip, type names are tidied on both ways, and a
// loaded event rebuilds its stored calls at its next invocation.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Managed/SerializationBackend_DirectMemoryAccess/TransferScriptObjectFields.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "ScriptApi/CoreModule/TevraEvent.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"

using namespace TevraEngine::Events;

namespace
{
// The list holds references, so the element address points at a StoredListener* and is
// dereferenced once. The result is the list's own record rather than a copy, which is how the test
// sees changes the serializer makes to it. The index isn't checked here.
StoredListener* ListenerAt(TevraEvent* event, int32_t index)
{
    return *static_cast<StoredListener**>(osk::ListElementAddress(event->m_PersistentListeners->m_Listeners, index));
}

// A null string becomes "<null>", so a string lost on the way can't pass for the empty one stored
// in the second listener.
std::string Text(osk::String* text)
{
    return text != nullptr ? osk::ToUtf8(text) : "<null>";
}

// The serializer's routines follow the loaded script classes: a scripting manager on the core
// module for the length of the test.
class StoredListenerFormTest : public EngineObjectsTest
{
protected:
    TevraEvent* NewIntEvent() { return NewTevraEvent(GetTevraEventClass({osk::Corlib().int32})); }
};
} // namespace

TEST_F(StoredListenerFormTest, ListenersRoundTripAndALoadedEventRebuildsItsCalls)
{
    TevraEvent* written = NewIntEvent();
    // The two entries differ in every field, so a value that is swapped or left at a default shows
    // up. 0.5 and -2.25 are exact in binary, which lets the test compare floats with plain
    // equality.
    const struct
    {
        const char* method;
        int32_t mode;
        int32_t callState;
        int32_t number;
        float value;
        const char* text;
        bool flag;
        const char* typeName;
    } listeners[] = {
        {"OnInt", kListenerInt, 2, 5, 0.5f, "five", true,
         "TevraEngine.GameObject, TevraEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"},
        {"OnNothing", kListenerVoid, 0, -1, -2.25f, "", false, nullptr},
    };
    for (const auto& entry : listeners)
    {
        StoredListener* listener = static_cast<StoredListener*>(osk::AllocateObject(StoredListener::GetClass()));
        // The constructor must run before the fields are filled: m_Arguments is used just below
        // and nothing here creates it.
        StoredListener::Ctor(listener);
        osk::StoreReference(&listener->m_MethodName, osk::NewString(entry.method));
        listener->m_Mode = entry.mode;
        listener->m_CallState = entry.callState;
        StoredArgument* arguments = listener->m_Arguments;
        arguments->m_IntArgument = entry.number;
        arguments->m_FloatArgument = entry.value;
        osk::StoreReference(&arguments->m_StringArgument, osk::NewString(entry.text));
        arguments->m_BoolArgument = entry.flag;
        if (entry.typeName != nullptr)
            osk::StoreReference(&arguments->m_ObjectArgumentAssemblyTypeName, osk::NewString(entry.typeName));
        osk::ListAdd(written->m_PersistentListeners->m_Listeners, &listener);
    }

    BinaryWrite writer(kTransferNoOptions);
    ASSERT_TRUE(TransferScriptObjectFields(writer, written, written->klass));
    ASSERT_TRUE(writer.EndWriting());
    // The bytes are copied out, so reading back depends on nothing the writer holds.
    const std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    // Writing tidies the type name of the written record too.
    EXPECT_EQ("TevraEngine.GameObject, TevraEngine.CoreModule",
              Text(ListenerAt(written, 0)->m_Arguments->m_ObjectArgumentAssemblyTypeName));

    TevraEvent* event = NewIntEvent();
    int32_t value = 0;
    void* args[] = {&value};
    // A new event starts out dirty. Invoking it while it is still empty clears the flag, so the
    // flag can only be true again below because the load set it.
    TevraEvent::Invoke(event, args);
    EXPECT_FALSE(event->m_CallsDirty);
    osk::Collect();
    BinaryRead reader(bytes.data(), bytes.size(), kTransferNoOptions);
    ASSERT_TRUE(TransferScriptObjectFields(reader, event, event->klass));
    EXPECT_FALSE(reader.HasError());
    // No error and no bytes left over together show that reading consumed exactly what writing
    // produced, field for field.
    EXPECT_TRUE(reader.AtEnd());

    EXPECT_TRUE(event->m_CallsDirty) << "the stored calls are rebuilt at the next invocation";
    // The size is asserted before the loop, since ListenerAt would otherwise read past the end of
    // a shorter list.
    ASSERT_EQ(2, event->m_PersistentListeners->m_Listeners->size);
    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        StoredListener* listener = ListenerAt(event, i);
        EXPECT_EQ(listeners[i].method, Text(listener->m_MethodName));
        EXPECT_EQ(listeners[i].mode, listener->m_Mode);
        EXPECT_EQ(listeners[i].callState, listener->m_CallState);
        // No target was stored in either listener, so a null reference has to come back as null.
        EXPECT_EQ(nullptr, listener->m_Target);
        ASSERT_NE(nullptr, listener->m_Arguments);
        EXPECT_EQ(listeners[i].number, listener->m_Arguments->m_IntArgument);
        EXPECT_EQ(listeners[i].value, listener->m_Arguments->m_FloatArgument);
        EXPECT_EQ(listeners[i].text, Text(listener->m_Arguments->m_StringArgument));
        EXPECT_EQ(listeners[i].flag, listener->m_Arguments->m_BoolArgument);
    }
    // The name was already tidied on writing, so tidying it again on reading has to leave it
    // unchanged.
    EXPECT_EQ("TevraEngine.GameObject, TevraEngine.CoreModule",
              Text(ListenerAt(event, 0)->m_Arguments->m_ObjectArgumentAssemblyTypeName));
}
