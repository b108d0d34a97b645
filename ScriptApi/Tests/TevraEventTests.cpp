// Engine events: stored listeners turned into calls by reflection (each argument mode, disabled,
// destroyed and unresolvable listeners left out), runtime listeners subscribed and removed, also
// while an invocation runs, and the generic listener calls of one to four arguments.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassOf.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GenericListenerCalls.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/StoredListeners.h"
#include "ScriptApi/CoreModule/TevraEvent.h"
#include "ScriptApi/CoreModule/Vector3.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

using namespace TevraEngine::Events;

namespace
{
// The stored type names in these tests refer to this image by its assembly name,
// "EventListenerTests", without the extension.
constexpr const char* kImage = "EventListenerTests.dll";

// What the listeners were called with, in order: "<number>:<method>[:<argument>...]".
std::vector<std::string> s_Calls;

// The target of the events under test, with one handler for each parameter list they need. Each
// handler only appends to s_Calls, so the tests can compare the receiver, the method, the
// arguments and the order in one go. The instance handlers take the receiver as an explicit first
// parameter; StaticInt has none.
struct Listener : TevraEngine::Object
{
    OSK_CLASS(TevraEngine::Object);
    // Identifies the receiver in s_Calls, so a test can tell which of several listeners ran.
    int32_t m_Number;

    static void OnInt(Listener* self, int32_t value);
    static void OnNothing(Listener* self);
    static void OnFloat(Listener* self, float value);
    static void OnText(Listener* self, osk::String* value);
    static void OnBool(Listener* self, bool value);
    static void OnEngineObject(Listener* self, TevraEngine::Object* value);
    static void OnListener(Listener* self, Listener* value);
    static void OnBoxed(Listener* self, osk::Object* value);
    static void OnPair(Listener* self, int32_t number, osk::String* text);
    static void OnThree(Listener* self, int32_t number, osk::String* text, float value);
    static void OnFour(Listener* self, int32_t number, osk::String* text, float value, bool flag);
    static void Secret(Listener* self);
    static void StaticInt(int32_t value);
};

// Declares no methods of its own, so anything found on it must come from its base class.
struct DerivedListener : Listener
{
    OSK_CLASS(Listener);
};

struct Adder : Listener
{
    OSK_CLASS(Listener);
    // Subscribes another listener while the event runs, and runs the event again inside itself.
    static void SubscribeDuringInvoke(Listener* self, int32_t value);
};

std::string Name(Listener* self, const char* method)
{
    return std::to_string(self->m_Number) + ":" + method;
}
std::string Text(osk::String* text)
{
    return text != nullptr ? osk::ToUtf8(text) : "null";
}

void Listener::OnInt(Listener* self, int32_t value)
{
    s_Calls.push_back(Name(self, "int") + ":" + std::to_string(value));
}
void Listener::OnNothing(Listener* self)
{
    s_Calls.push_back(Name(self, "void"));
}
void Listener::OnFloat(Listener* self, float value)
{
    // std::to_string prints a float with six decimals, hence expected texts such as "0.500000" for
    // 0.5.
    s_Calls.push_back(Name(self, "float") + ":" + std::to_string(value));
}
void Listener::OnText(Listener* self, osk::String* value)
{
    s_Calls.push_back(Name(self, "text") + ":" + Text(value));
}
void Listener::OnBool(Listener* self, bool value)
{
    s_Calls.push_back(Name(self, "bool") + ":" + (value ? "true" : "false"));
}
void Listener::OnEngineObject(Listener* self, TevraEngine::Object* value)
{
    // The cast holds only because the tests store nothing but Listener objects for this method; a
    // plain TevraEngine.Object has no m_Number to read.
    s_Calls.push_back(Name(self, "object") + ":" +
                      (value != nullptr ? std::to_string(reinterpret_cast<Listener*>(value)->m_Number) : "null"));
}
void Listener::OnListener(Listener* self, Listener* value)
{
    s_Calls.push_back(Name(self, "listener") + ":" + (value != nullptr ? std::to_string(value->m_Number) : "null"));
}
void Listener::OnBoxed(Listener* self, osk::Object* value)
{
    s_Calls.push_back(Name(self, "boxed") + ":" + (value != nullptr ? osk::GetFullName(value->klass) : "null"));
}
void Listener::OnPair(Listener* self, int32_t number, osk::String* text)
{
    s_Calls.push_back(Name(self, "pair") + ":" + std::to_string(number) + ":" + Text(text));
}
void Listener::OnThree(Listener* self, int32_t number, osk::String* text, float value)
{
    s_Calls.push_back(Name(self, "three") + ":" + std::to_string(number) + ":" + Text(text) + ":" +
                      std::to_string(value));
}
void Listener::OnFour(Listener* self, int32_t number, osk::String* text, float value, bool flag)
{
    s_Calls.push_back(Name(self, "four") + ":" + std::to_string(number) + ":" + Text(text) + ":" +
                      std::to_string(value) + ":" + (flag ? "true" : "false"));
}
void Listener::Secret(Listener* self)
{
    s_Calls.push_back(Name(self, "secret"));
}
void Listener::StaticInt(int32_t value)
{
    s_Calls.push_back("static:int:" + std::to_string(value));
}

// The handler receives only its target and an integer, so the event and the listener to add reach
// it through these globals. The test sets them up and clears both pointers afterwards.
TevraEvent* s_Reentrant = nullptr;
Listener* s_Added = nullptr;
int32_t s_Depth = 0;
void InvokeInt(TevraEvent* event, int32_t value);
osk::Delegate* ActionOf(osk::Class* actionClass, osk::Object* target, const char* method);

void Adder::SubscribeDuringInvoke(Listener* self, int32_t value)
{
    s_Calls.push_back(Name(self, "adder") + ":" + std::to_string(value));
    // The counter is never decreased, so only the first call since the test reset it subscribes
    // and invokes again. The nested call sees 1 and just records itself, which ends the recursion.
    if (s_Depth++ == 0)
    {
        TevraEvent::Subscribe(s_Reentrant, ActionOf(GetListenerActionClass({osk::Corlib().int32}), s_Added, "OnInt"));
        // Adding 100 tells the nested invocation from the outer one: an outer value of 1 shows up
        // as 101.
        InvokeInt(s_Reentrant, value + 100);
    }
}

OSK_DEFINE_CLASS(Listener, kImage, "EventTests")
{
    OSK_FIELD(m_Number);
    // kReceiverFirst marks the first parameter as the receiver, so OnInt counts as an instance
    // method with a single parameter. StaticInt is registered without it and takes only its value.
    OSK_METHOD(OnInt, "value", osk::kReceiverFirst);
    OSK_METHOD(OnNothing, osk::kReceiverFirst);
    OSK_METHOD(OnFloat, "value", osk::kReceiverFirst);
    OSK_METHOD(OnText, "value", osk::kReceiverFirst);
    OSK_METHOD(OnBool, "value", osk::kReceiverFirst);
    OSK_METHOD(OnEngineObject, "value", osk::kReceiverFirst);
    OSK_METHOD(OnListener, "value", osk::kReceiverFirst);
    OSK_METHOD(OnBoxed, "value", osk::kReceiverFirst);
    OSK_METHOD(OnPair, "number", "text", osk::kReceiverFirst);
    OSK_METHOD(OnThree, "number", "text", "value", osk::kReceiverFirst);
    OSK_METHOD(OnFour, "number", "text", "value", "flag", osk::kReceiverFirst);
    OSK_METHOD(Secret, osk::kReceiverFirst, osk::kPrivate);
    OSK_METHOD(StaticInt, "value");
}

OSK_DEFINE_CLASS(DerivedListener, kImage, "EventTests")
{
}

OSK_DEFINE_CLASS(Adder, kImage, "EventTests")
{
    // Registered as "Add" on Adder itself. MethodOf searches only Listener's methods, so the test
    // fetches this one as the first entry of Adder's method list; another method registered ahead
    // of it would break that.
    OSK_METHOD_NAMED("Add", SubscribeDuringInvoke, "value", osk::kReceiverFirst);
}

// Searches only the methods registered on Listener. A misspelled name is reported as a test
// failure here, and the caller then gets null.
const osk::Method* MethodOf(const char* name)
{
    for (const osk::Method* method : Listener::GetClass()->methods)
    {
        if (std::strcmp(method->name, name) == 0)
            return method;
    }
    ADD_FAILURE() << "no method " << name;
    return nullptr;
}

// An engine object whose native pointer is never read: alive while it is not zero.
Listener* NewListener(int32_t number, osk::Class* klass = nullptr)
{
    // The class given must be Listener or derive from it, since m_Number is written through the
    // cast. No constructor runs; the two fields below are set by hand.
    Listener* listener = static_cast<Listener*>(osk::AllocateObject(klass != nullptr ? klass : Listener::GetClass()));
    listener->m_CachedPtr = 1;
    listener->m_Number = number;
    return listener;
}

// Appends the record straight to the event's stored list and returns it, so the caller can still
// set its argument or call state before the next invocation. A null target or method name is
// stored as null. The event isn't marked dirty, so once its calls have been built an addition has
// no effect until OnAfterDeserialize runs.
StoredListener* AddStored(TevraEventBase* event, Listener* target, const char* method, int32_t mode)
{
    StoredListener* listener = static_cast<StoredListener*>(osk::AllocateObject(StoredListener::GetClass()));
    StoredListener::Ctor(listener);
    osk::StoreReference(&listener->m_Target, static_cast<TevraEngine::Object*>(target));
    osk::StoreReference(&listener->m_MethodName, method != nullptr ? osk::NewString(method) : nullptr);
    listener->m_Mode = mode;
    osk::ListAdd(event->m_PersistentListeners->m_Listeners, &listener);
    return listener;
}

// The method must fit the signature of the action class. A static method is given a null target.
osk::Delegate* ActionOf(osk::Class* actionClass, osk::Object* target, const char* method)
{
    return osk::CreateDelegate(actionClass, target, MethodOf(method));
}

void InvokeInt(TevraEvent* event, int32_t value)
{
    // Value arguments are passed by address, so the array holds a pointer to the integer.
    void* args[] = {&value};
    TevraEvent::Invoke(event, args);
}

class TevraEventTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, Listener::GetClass()) << "the test image was not defined";
        s_Calls.clear();
        const osk::CorlibClasses& c = osk::Corlib();
        // The class of an event with one Int32 argument, which most tests here create.
        m_IntEvent = GetTevraEventClass({c.int32});
    }
    osk::Class* m_IntEvent = nullptr;
};
} // namespace

TEST_F(TevraEventTest, StoredListenersAreCalledByReflectionBeforeRuntimeOnes)
{
    TevraEvent* event = NewTevraEvent(m_IntEvent);
    // The calls are built by the first invocation, so everything stored before then is taken into
    // account.
    EXPECT_TRUE(event->m_CallsDirty);
    AddStored(event, NewListener(1), "OnInt", kListenerEventDefined);
    // A call state of 0 turns the listener off, so number 2 is missing from the expected calls.
    AddStored(event, NewListener(2), "OnInt", kListenerEventDefined)->m_CallState = 0;
    Listener* destroyed = NewListener(3);
    AddStored(event, destroyed, "OnInt", kListenerEventDefined);
    // Destroyed after it was stored but before the first invocation, so number 3 is still in the
    // list and must be left out when the calls are built.
    destroyed->m_CachedPtr = 0;
    AddStored(event, NewListener(4), "OnNothing", kListenerVoid);
    // The mode decides where the argument comes from. This listener gets its stored 5, while
    // number 1, in the event-defined mode, gets the 42 passed to the event.
    AddStored(event, NewListener(5), "OnInt", kListenerInt)->m_Arguments->m_IntArgument = 5;
    AddStored(event, NewListener(6), "OnFloat", kListenerFloat)->m_Arguments->m_FloatArgument = 0.5f;
    osk::StoreReference(&AddStored(event, NewListener(7), "OnText", kListenerString)->m_Arguments->m_StringArgument,
                        osk::NewString("stored"));
    AddStored(event, NewListener(8), "OnBool", kListenerBool)->m_Arguments->m_BoolArgument = true;
    // A private method declared by a base class of the target's class is found.
    AddStored(event, NewListener(9, DerivedListener::GetClass()), "Secret", kListenerVoid);

    // The calls keep what they were made from (targets, stored texts) through a collection.
    osk::Collect();
    InvokeInt(event, 42);
    EXPECT_FALSE(event->m_CallsDirty);
    const std::vector<std::string> stored = {"1:int:42",      "4:void",      "5:int:5", "6:float:0.500000",
                                             "7:text:stored", "8:bool:true", "9:secret"};
    EXPECT_EQ(stored, s_Calls);

    // Runtime listeners come after every stored one; a static method is a listener too.
    TevraEvent::Subscribe(event, ActionOf(GetListenerActionClass({osk::Corlib().int32}), NewListener(10), "OnInt"));
    TevraEvent::Subscribe(event, ActionOf(GetListenerActionClass({osk::Corlib().int32}), nullptr, "StaticInt"));
    s_Calls.clear();
    osk::Collect();
    InvokeInt(event, 1);
    // Seven stored calls and two runtime ones give nine entries, with the runtime ones at
    // positions 7 and 8. The size is asserted because the lines below index into the list.
    ASSERT_EQ(stored.size() + 2, s_Calls.size());
    EXPECT_EQ("5:int:5", s_Calls[2]) << "a bound argument ignores what the event passes";
    EXPECT_EQ("10:int:1", s_Calls[stored.size()]);
    EXPECT_EQ("static:int:1", s_Calls[stored.size() + 1]);
}

TEST_F(TevraEventTest, StoredListenersThatCannotBeResolvedAreLeftOutSilently)
{
    const osk::CorlibClasses& c = osk::Corlib();
    TevraEvent* event = NewTevraEvent(m_IntEvent);
    AddStored(event, NewListener(1), "NoSuchMethod", kListenerEventDefined);
    AddStored(event, NewListener(2), "", kListenerVoid);
    AddStored(event, NewListener(3), nullptr, kListenerVoid);
    AddStored(event, nullptr, "OnInt", kListenerEventDefined);
    // Mode 1 looks for a method without parameters; OnInt takes one.
    AddStored(event, NewListener(4), "OnInt", kListenerVoid);
    // The stored integer looks for an Int32 parameter, not a float one.
    AddStored(event, NewListener(5), "OnFloat", kListenerInt);
    // An Int32 is no match for an object parameter: the two must agree in being primitive.
    AddStored(event, NewListener(6), "OnBoxed", kListenerInt);
    // 99 matches none of the listener modes, so no call is made although the target and method
    // both exist.
    AddStored(event, NewListener(7), "OnInt", 99);
    // A stored listener is looked up as an instance method of its target, so a static method isn't
    // found, even though the same method can be subscribed at run time.
    AddStored(event, NewListener(8), "StaticInt", kListenerEventDefined);
    InvokeInt(event, 1);
    // The message is evaluated only when the check fails, and then the list has at least one entry
    // for front() to return.
    EXPECT_TRUE(s_Calls.empty()) << s_Calls.front();
    // An empty list shows that unresolved listeners get no entry at all, rather than entries that
    // do nothing when invoked.
    EXPECT_EQ(0, event->m_Calls->m_StoredCalls->size);

    // The same resolution through the event's reflection operation.
    EXPECT_EQ(nullptr,
              TevraEventBase::FindMatchingMethod(NewListener(9), osk::NewString("GetType"), osk::NewArray(c.type, 0)))
        << "the root class's methods are never listeners";
    // A null target raises here, while a method that doesn't match merely gives null.
    EXPECT_EQ("System.NullReferenceException",
              CatchScriptException(
                  [&]
                  { TevraEventBase::FindMatchingMethod(nullptr, osk::NewString("OnInt"), osk::NewArray(c.type, 0)); })
                  .className);
}

TEST_F(TevraEventTest, AStoredEngineObjectIsPassedWhenItIsOfTheNamedType)
{
    TevraEvent* event = NewTevraEvent(m_IntEvent);
    // Number 50 is the stored argument and number 1 the receiver, so "1:object:50" shows that each
    // landed in its place.
    Listener* argument = NewListener(50);
    struct Case
    {
        const char* method;
        const char* typeName;
        bool plainObject; // the stored object is a TevraEngine.Object, not a Listener
    };
    // A type name that names nothing resolves the method with a TevraEngine.Object parameter.
    const Case cases[] = {
        {"OnListener", "EventTests.Listener, EventListenerTests", false},
        {"OnEngineObject", "No.Such.Type, EventListenerTests", false},
        {"OnEngineObject", nullptr, false},
        {"OnListener", "EventTests.Listener, EventListenerTests", true},
        // Resolved against the core module first when no assembly is named.
        {"OnEngineObject", "TevraEngine.Object", false},
    };
    for (const Case& test : cases)
    {
        StoredListener* listener = AddStored(event, NewListener(1), test.method, kListenerObject);
        TevraEngine::Object* stored = argument;
        if (test.plainObject)
        {
            // The type name asks for a Listener but the stored object is only a
            // TevraEngine.Object. The method is still resolved and called, with null in place of
            // the object.
            stored = static_cast<TevraEngine::Object*>(osk::AllocateObject(TevraEngine::Object::GetClass()));
            stored->m_CachedPtr = 1;
        }
        osk::StoreReference(&listener->m_Arguments->m_ObjectArgument, stored);
        osk::StoreReference(&listener->m_Arguments->m_ObjectArgumentAssemblyTypeName,
                            test.typeName != nullptr ? osk::NewString(test.typeName) : nullptr);
    }
    // The 3 passed to the event appears in none of the expected calls, since every listener here
    // uses its stored object.
    InvokeInt(event, 3);
    EXPECT_EQ(
        (std::vector<std::string>{"1:listener:50", "1:object:50", "1:object:50", "1:listener:null", "1:object:50"}),
        s_Calls);
}

TEST_F(TevraEventTest, ReloadingRebuildsTheStoredCallsOnceAndKeepsRuntimeOnes)
{
    TevraEvent* event = NewTevraEvent(m_IntEvent);
    AddStored(event, NewListener(1), "OnInt", kListenerEventDefined);
    TevraEvent::Subscribe(event, ActionOf(GetListenerActionClass({osk::Corlib().int32}), NewListener(2), "OnInt"));
    InvokeInt(event, 1);
    // The second invocation reuses the calls built by the first. If it built them again on top,
    // "1:int:2" would appear twice.
    InvokeInt(event, 2);
    EXPECT_EQ((std::vector<std::string>{"1:int:1", "2:int:1", "1:int:2", "2:int:2"}), s_Calls);

    // Data changed by a load only counts once the load is finished.
    AddStored(event, NewListener(3), "OnNothing", kListenerVoid);
    s_Calls.clear();
    InvokeInt(event, 3);
    EXPECT_EQ((std::vector<std::string>{"1:int:3", "2:int:3"}), s_Calls);
    // Marks the end of a load. It only sets the dirty flag, and the rebuild waits for the next
    // invocation.
    TevraEventBase::OnAfterDeserialize(event);
    EXPECT_TRUE(event->m_CallsDirty);
    s_Calls.clear();
    InvokeInt(event, 4);
    InvokeInt(event, 5);
    // Number 3 now runs ahead of number 2 although it was added later, because stored calls come
    // before runtime ones.
    EXPECT_EQ((std::vector<std::string>{"1:int:4", "3:void", "2:int:4", "1:int:5", "3:void", "2:int:5"}), s_Calls);
    // The rebuild replaced the earlier stored call: one old entry added to two new ones would have
    // given three.
    EXPECT_EQ(2, event->m_Calls->m_StoredCalls->size);
}

TEST_F(TevraEventTest, UnsubscribingRemovesEveryRuntimeCallOfTheTargetAndMethodButNoStoredOne)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* action = GetListenerActionClass({c.int32});
    TevraEvent* event = NewTevraEvent(m_IntEvent);
    Listener* target = NewListener(1);
    // The same target and method are stored once and subscribed twice, so a removal that reached
    // too far or not far enough changes how often number 1 appears.
    AddStored(event, target, "OnInt", kListenerEventDefined);
    TevraEvent::Subscribe(event, ActionOf(action, target, "OnInt"));
    TevraEvent::Subscribe(event, ActionOf(action, NewListener(2), "OnInt"));
    TevraEvent::Subscribe(event, ActionOf(action, target, "OnInt"));
    // The delegate is a new object, so the match is made on target and method rather than on
    // identity, and one request removes both subscriptions. The remaining "1:int:7" comes from the
    // stored listener.
    TevraEvent::Unsubscribe(event, ActionOf(action, target, "OnInt"));
    InvokeInt(event, 7);
    EXPECT_EQ((std::vector<std::string>{"1:int:7", "2:int:7"}), s_Calls);
    EXPECT_EQ("System.NullReferenceException",
              CatchScriptException([&] { TevraEvent::Unsubscribe(event, nullptr); }).className);
}

TEST_F(TevraEventTest, ListenersAddedDuringAnInvocationRunFromTheNextPreparation)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* adderClass = Adder::GetClass();
    s_Reentrant = NewTevraEvent(m_IntEvent);
    s_Added = NewListener(2);
    s_Depth = 0;
    Listener* adder = NewListener(1, adderClass);
    osk::Class* action = GetListenerActionClass({c.int32});
    // Taken by position because the lookup by name covers only Listener's methods.
    const osk::Method* add = adderClass->methods[0];
    TevraEvent::Subscribe(s_Reentrant, osk::CreateDelegate(action, adder, add));
    // The nested invocation prepares the list again and sees the new listener; the outer one
    // goes on over the list rebuilt in place and reaches it too.
    InvokeInt(s_Reentrant, 1);
    EXPECT_EQ((std::vector<std::string>{"1:adder:1", "1:adder:101", "2:int:101", "2:int:1"}), s_Calls);
    // Cleared so that no pointer to this test's objects is left behind for later tests.
    s_Reentrant = nullptr;
    s_Added = nullptr;
}

TEST_F(TevraEventTest, EventsOfZeroToFourArgumentsCallTheirListeners)
{
    const osk::CorlibClasses& c = osk::Corlib();
    Listener* target = NewListener(1);

    TevraEvent* none = NewTevraEvent(TevraEvent::GetClass());
    TevraEvent::Subscribe(none, ActionOf(ListenerAction::GetClass(), target, "OnNothing"));
    // Stored after the subscription above, yet its call comes first: the expected order is the
    // stored "1:void", the bound "1:int:9", then the runtime "1:void".
    AddStored(none, target, "OnNothing", kListenerEventDefined);
    AddStored(none, target, "OnInt", kListenerInt)->m_Arguments->m_IntArgument = 9;
    // An event without arguments needs no argument array, and the listener with a stored 9 gets
    // its value regardless.
    TevraEvent::Invoke(none, nullptr);
    EXPECT_EQ((std::vector<std::string>{"1:void", "1:int:9", "1:void"}), s_Calls);

    // One event shape per row. The argument classes choose both the event class and the action
    // class, so they must agree with the parameters of the named method.
    struct Case
    {
        std::vector<osk::Class*> arguments;
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        {{c.int32, c.string}, "OnPair", "1:pair:4:four"},
        {{c.int32, c.string, c.single}, "OnThree", "1:three:4:four:0.250000"},
        {{c.int32, c.string, c.single, c.boolean}, "OnFour", "1:four:4:four:0.250000:true"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.method);
        s_Calls.clear();
        TevraEvent* event = NewTevraEvent(GetTevraEventClass(test.arguments));
        AddStored(event, target, test.method, kListenerEventDefined);
        TevraEvent::Subscribe(event, ActionOf(GetListenerActionClass(test.arguments), target, test.method));
        // A no-argument listener ignores the arguments.
        AddStored(event, target, "OnNothing", kListenerVoid);
        int32_t number = 4;
        osk::String* text = osk::NewString("four");
        float value = 0.25f;
        bool flag = true;
        // Numbers and flags are passed by address, while the string goes in as the reference
        // itself. The array always has four entries, and an event with fewer arguments uses the
        // leading ones.
        void* args[] = {&number, text, &value, &flag};
        TevraEvent::Invoke(event, args);
        // The same text is expected twice, first from the stored listener and last from the
        // runtime one, with the stored no-argument call between them.
        EXPECT_EQ((std::vector<std::string>{test.expected, "1:void", test.expected}), s_Calls);
    }
}

TEST_F(TevraEventTest, ArrayInvokesCheckTheirArgumentsBeforeCalling)
{
    const osk::CorlibClasses& c = osk::Corlib();
    Listener* target = NewListener(1);
    osk::Object* onFloat = osk::NewMethodInfoObject(MethodOf("OnFloat"));
    ActionListenerCallOf* call = NewActionListenerCall(GetActionListenerCallClass({c.single}), target, onFloat);
    float quarter = 0.25f;
    int32_t three = 3;
    // Builds the object array a reflection-style invocation takes: values must be boxed by the
    // caller, and null elements are allowed.
    auto array = [](std::initializer_list<osk::Object*> elements)
    {
        osk::Array* result = osk::NewArray(osk::Corlib().object, static_cast<int64_t>(elements.size()));
        int64_t i = 0;
        for (osk::Object* element : elements)
            osk::SetArrayElement(result, i++, element);
        return result;
    };
    // An empty exception name means that nothing was raised. An array of the wrong length and a
    // boxed Int32 for a Single parameter both give ArgumentException, so numbers aren't converted.
    // A null element passes the type check and fails only when it is unboxed.
    struct Case
    {
        osk::Array* arguments;
        const char* exception;
    };
    const Case cases[] = {
        {array({osk::Box(c.single, &quarter)}), ""},
        {array({}), "System.ArgumentException"},
        {array({osk::Box(c.single, &quarter), osk::Box(c.single, &quarter)}), "System.ArgumentException"},
        {array({osk::Box(c.int32, &three)}), "System.ArgumentException"},
        {array({nullptr}), "System.NullReferenceException"},
        {nullptr, "System.NullReferenceException"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.exception, CatchScriptException([&] { ListenerCall::Invoke(call, test.arguments); }).className);
    // Only the first row got as far as the method; the others raised before calling it.
    EXPECT_EQ((std::vector<std::string>{"1:float:0.250000"}), s_Calls);

    // A destroyed target returns before the conversion: the null element is never unboxed.
    target->m_CachedPtr = 0;
    EXPECT_EQ("", CatchScriptException([&] { ListenerCall::Invoke(call, array({nullptr})); }).className);
    EXPECT_EQ("System.ArgumentException",
              CatchScriptException([&] { ListenerCall::Invoke(call, array({osk::Box(c.int32, &three)})); }).className)
        << "the type check comes first";

    // A bound argument ignores the array, even its length.
    target->m_CachedPtr = 1;
    int32_t seven = 7;
    BoundArgumentCall* bound = static_cast<BoundArgumentCall*>(osk::AllocateObject(GetBoundArgumentCallClass(c.int32)));
    // The value is handed over by address and has to be of the class the call class was made for,
    // here Int32.
    BoundArgumentCall::Ctor(bound, target, osk::NewMethodInfoObject(MethodOf("OnInt")), &seven);
    s_Calls.clear();
    ListenerCall::Invoke(bound, array({osk::Box(c.int32, &three)}));
    ListenerCall::Invoke(bound, array({}));
    int32_t passed = 3;
    void* typed[] = {&passed};
    // The typed path passes 3 and the call still delivers 7, just as it does through the array
    // path.
    ActionListenerCallOf::InvokeTyped(bound, typed);
    EXPECT_EQ((std::vector<std::string>{"1:int:7", "1:int:7", "1:int:7"}), s_Calls);
    // The method object is newly made, so matching compares the method it describes rather than
    // the object. The next line shows that the target has to be the same one as well.
    EXPECT_TRUE(ListenerCall::Matches(bound, target, osk::NewMethodInfoObject(MethodOf("OnInt"))));
    EXPECT_FALSE(ListenerCall::Matches(bound, NewListener(1), osk::NewMethodInfoObject(MethodOf("OnInt"))));
}

TEST_F(TevraEventTest, ABoundArgumentTooLargeForItsWordIsRefusedAndLeavesNoClass)
{
    const osk::CorlibClasses& c = osk::Corlib();
    // A twelve-byte value cannot be bound; asking twice refuses twice (no half-made class is kept).
    osk::Class* large = osk::ClassOf<TevraEngine::Vector3>();
    // Guards the premise: if the value fitted, the refusals expected below would say nothing.
    ASSERT_GT(large->valueSize, sizeof(uint64_t));
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ("System.NotSupportedException",
                  CatchScriptException([&] { GetBoundArgumentCallClass(large); }).className);
    // Arguments that fit still make their class.
    EXPECT_NE(nullptr, GetBoundArgumentCallClass(c.doubleClass));
    EXPECT_NE(nullptr, GetBoundArgumentCallClass(c.string));
}

TEST_F(TevraEventTest, ACallsActionFieldCombinesAndRemovesDelegates)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* action = GetListenerActionClass({c.int32});
    Listener* first = NewListener(1);
    Listener* second = NewListener(2);
    ActionListenerCallOf* call =
        NewActionListenerCallFromAction(GetActionListenerCallClass({c.int32}), ActionOf(action, first, "OnInt"));
    // Adding combines the delegates, so one call object then runs both targets, in the order they
    // were added.
    ActionListenerCallOf::AddAction(call, ActionOf(action, second, "OnInt"));
    int32_t value = 5;
    void* args[] = {&value};
    ActionListenerCallOf::InvokeTyped(call, args);
    // Removed through a new delegate with the same target and method. Only the second target is
    // left, which is why "2:int:5" appears twice and "1:int:5" once.
    ActionListenerCallOf::RemoveAction(call, ActionOf(action, first, "OnInt"));
    ActionListenerCallOf::InvokeTyped(call, args);
    EXPECT_EQ((std::vector<std::string>{"1:int:5", "2:int:5", "2:int:5"}), s_Calls);
    // An action of another delegate class is refused.
    EXPECT_EQ(
        "System.ArgumentException",
        CatchScriptException(
            [&]
            { ActionListenerCallOf::AddAction(call, ActionOf(GetListenerActionClass({c.single}), first, "OnFloat")); })
            .className);
}

TEST_F(TevraEventTest, StoredTypeNamesAreTidiedAndEventsNameTheirType)
{
    struct Case
    {
        const char* stored;
        const char* tidy;
    };
    // Version, culture and key token are cut off, and an assembly named exactly "TevraEngine"
    // becomes "TevraEngine.CoreModule". "TevraEngine.UI" merely starts the same way and is kept,
    // and a name without an assembly stays as it is.
    const Case cases[] = {
        {"TevraEngine.GameObject, TevraEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null",
         "TevraEngine.GameObject, TevraEngine.CoreModule"},
        {"TevraEngine.GameObject, TevraEngine", "TevraEngine.GameObject, TevraEngine.CoreModule"},
        {"Game.Unit, Game, Culture=neutral", "Game.Unit, Game"},
        {"Game.Unit, TevraEngine.UI, PublicKeyToken=null", "Game.Unit, TevraEngine.UI"},
        {"Game.Unit", "Game.Unit"},
    };
    StoredArgument* argument = static_cast<StoredArgument*>(osk::AllocateObject(StoredArgument::GetClass()));
    for (const Case& test : cases)
    {
        osk::StoreReference(&argument->m_ObjectArgumentAssemblyTypeName, osk::NewString(test.stored));
        // Called directly, without a serializer, so only the tidying itself is under test.
        StoredArgument::OnAfterDeserialize(argument);
        EXPECT_EQ(test.tidy, osk::ToUtf8(argument->m_ObjectArgumentAssemblyTypeName)) << test.stored;
    }
    osk::StoreReference(&argument->m_ObjectArgumentAssemblyTypeName, static_cast<osk::String*>(nullptr));
    // A missing type name has to stay null, not turn into an empty string, and must not raise.
    StoredArgument::OnBeforeSerialize(argument);
    EXPECT_EQ(nullptr, argument->m_ObjectArgumentAssemblyTypeName);

    // Script code reads the stored values through the accessors.
    argument->m_IntArgument = 31;
    osk::StoreReference(&argument->m_StringArgument, osk::NewString("kept"));
    // Finds a public instance method by name and invokes it without arguments. A number comes back
    // boxed and a string as the object itself. A missing accessor is reported as a failure and
    // gives null, so the null expected for get_objectArgument can't hide one.
    auto accessor = [&](const char* name)
    {
        const osk::Method* found =
            osk::FindMethod(argument->klass, name, osk::kBindingInstance | osk::kBindingPublic, nullptr);
        EXPECT_NE(nullptr, found) << name;
        return found != nullptr ? osk::Invoke(found, argument, nullptr, nullptr) : nullptr;
    };
    EXPECT_EQ(31, *static_cast<int32_t*>(osk::Unbox(accessor("get_intArgument"))));
    EXPECT_EQ("kept", osk::ToUtf8(static_cast<osk::String*>(accessor("get_stringArgument"))));
    EXPECT_EQ(nullptr, accessor("get_objectArgument"));

    TevraEvent* event = NewTevraEvent(m_IntEvent);
    EXPECT_EQ("TevraEngine.Events.TevraEvent`1[System.Int32] TevraEngine.Events.TevraEvent`1[System.Int32]",
              osk::ToUtf8(TevraEventBase::ToString(event)));
    // Compared by pointer: asking for the same argument class again must give the class already
    // made, not a second one.
    EXPECT_EQ(GetTevraEventClass({osk::Corlib().int32}), event->klass);
    EXPECT_NE(nullptr, TevraEngine::GetCoreModuleClass("TevraEngine.Events", "TevraEventBase"));
    EXPECT_TRUE(osk::IsSubclassOf(event->klass, GetSerializationCallbackReceiverClass(), true));
}
