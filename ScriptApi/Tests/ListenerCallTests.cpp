// Listener calls of engine events: calls bound to script targets, skipped when their engine
// object was destroyed, refused without a target or method, and the call list that runs stored
// calls before runtime ones, removes runtime calls by target and method, and lets changes made
// during an invocation take effect at the next one.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ListenerCall.h"
#include "ScriptApi/CoreModule/ListenerCallList.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

using TevraEngine::Events::ActionListenerCall;
using TevraEngine::Events::ListenerCall;
using TevraEngine::Events::ListenerCallList;

namespace
{
// Which targets were called, in order (by their numbers).
std::vector<int32_t> s_Calls;

} // namespace

namespace listenercalltests
{
// A target outside the engine object hierarchy, so it has no native pointer that could mark it as
// destroyed. Hit records m_Number and Other records its negative, so a single list of numbers
// tells both which target ran and which method ran on it. TakesOne exists to be refused for its
// parameter, and Fails to raise from inside a call.
struct PlainTarget : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t m_Number;

    void Hit() { s_Calls.push_back(m_Number); }
    void Other() { s_Calls.push_back(-m_Number); }
    void TakesOne(int32_t) {}
    void Fails() { osk::RaiseInvalidOperationException("listener failed"); }
};

// The same Hit as PlainTarget, but over the engine's Object base, which brings m_CachedPtr.
// Comparing the two kinds of target shows that the skipping depends on that pointer and not on how
// the call was made.
struct EngineTarget : TevraEngine::Object
{
    OSK_CLASS(TevraEngine::Object);
    int32_t m_Number;

    void Hit() { s_Calls.push_back(m_Number); }
};

struct IHittable : osk::Object
{
    OSK_CLASS(osk::Object);
    // Declared without a body: the class definition registers it as abstract, so a call has to end
    // in the Hit of an implementing class.
    void Hit();
};

struct HittableTarget : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t m_Number;

    void Hit() { s_Calls.push_back(m_Number); }
};

// The names registered here are the ones MethodInfoOf searches for. A method added to the struct
// but not listed here cannot be bound by a test; the lookup reports it as missing.
OSK_DEFINE_CLASS(PlainTarget, "EventTestTargets.dll", "EventTests")
{
    OSK_FIELD(m_Number);
    OSK_METHOD(Hit);
    OSK_METHOD(Other);
    OSK_METHOD(TakesOne, "value");
    OSK_METHOD(Fails);
}

OSK_DEFINE_CLASS(EngineTarget, "EventTestTargets.dll", "EventTests")
{
    OSK_FIELD(m_Number);
    OSK_METHOD(Hit);
}

OSK_DEFINE_CLASS(IHittable, "EventTestTargets.dll", "EventTests")
{
    d.Interface();
    OSK_ABSTRACT(Hit);
}

OSK_DEFINE_CLASS(HittableTarget, "EventTestTargets.dll", "EventTests")
{
    d.Implements<IHittable>();
    OSK_FIELD(m_Number);
    // Virtual because it implements the interface's Hit. The test that binds the interface method
    // to this class depends on that link and on the Implements line above.
    OSK_METHOD(Hit, osk::kVirtual);
}
} // namespace listenercalltests

namespace
{
using listenercalltests::EngineTarget;
using listenercalltests::HittableTarget;
using listenercalltests::IHittable;
using listenercalltests::PlainTarget;

// Compares names only and takes the first match in the class's own method list, so two overloads
// of one name could not be told apart. When nothing matches, it records a non-fatal failure and
// returns null, and the calling test carries on with a null method.
osk::Object* MethodInfoOf(osk::Class* klass, const char* name)
{
    for (const osk::Method* method : klass->methods)
    {
        if (strcmp(method->name, name) == 0)
            return osk::NewMethodInfoObject(method);
    }
    ADD_FAILURE() << "no method " << name;
    return nullptr;
}

// No script constructor runs here; the storage is allocated and the number is set by hand.
PlainTarget* NewPlainTarget(int32_t number)
{
    PlainTarget* target = static_cast<PlainTarget*>(osk::AllocateObject(PlainTarget::GetClass()));
    target->m_Number = number;
    return target;
}

// An engine object whose native pointer is never read: alive while it is not zero.
EngineTarget* NewEngineTarget(int32_t number)
{
    EngineTarget* target = static_cast<EngineTarget*>(osk::AllocateObject(EngineTarget::GetClass()));
    target->m_CachedPtr = 1;
    target->m_Number = number;
    return target;
}

// Allocation and construction are separate steps, so Ctor has to run before the call is used. Ctor
// checks the target and the method, and the script exception it raises passes through this helper
// to the test, which the refusal cases rely on.
ActionListenerCall* NewCall(osk::Object* target, osk::Object* method)
{
    ActionListenerCall* call = static_cast<ActionListenerCall*>(osk::AllocateObject(ActionListenerCall::GetClass()));
    ActionListenerCall::Ctor(call, target, method);
    return call;
}

ListenerCallList* NewCallList()
{
    ListenerCallList* list = static_cast<ListenerCallList*>(osk::AllocateObject(ListenerCallList::GetClass()));
    ListenerCallList::Ctor(list);
    return list;
}

// Copies the list's element pointers, so tests compare calls by identity and not by what they are
// bound to. That matters where two calls share a target and a method. The vector is a snapshot:
// refilling the list later does not change it.
std::vector<ListenerCall*> Calls(osk::ListObject* list)
{
    std::vector<ListenerCall*> calls;
    for (int32_t i = 0; i < list->size; ++i)
        calls.push_back(*static_cast<ListenerCall**>(osk::ListElementAddress(list, i)));
    return calls;
}

class ListenerCallTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to
        // allocate from a missing class. The clearing below is needed because s_Calls is shared by
        // the tests of this file.
        ASSERT_NE(nullptr, PlainTarget::GetClass()) << "the test image was not defined";
        s_Calls.clear();
    }
};
} // namespace

TEST_F(ListenerCallTest, ACallRunsItsMethodOnItsTargetByEveryInvokeForm)
{
    PlainTarget* target = NewPlainTarget(4);
    ActionListenerCall* call = NewCall(target, MethodInfoOf(PlainTarget::GetClass(), "Hit"));
    // The typed form takes no argument array. Together with the two base forms below, one with
    // three elements and one with null, it makes three runs on target 4, hence 4, 4, 4.
    ActionListenerCall::Invoke(call);
    // The arguments of the array form are ignored, whatever their count.
    ListenerCall::Invoke(call, osk::NewArray(osk::Corlib().object, 3));
    ListenerCall::Invoke(call, nullptr);
    EXPECT_EQ((std::vector<int32_t>{4, 4, 4}), s_Calls);
    // The class the C++ type reports and the one found by name in the core module must be the same
    // object, not two equal descriptions.
    EXPECT_EQ(ActionListenerCall::GetClass(),
              TevraEngine::GetCoreModuleClass("TevraEngine.Events", "ActionListenerCall"));
}

TEST_F(ListenerCallTest, ACallWhoseEngineObjectWasDestroyedIsSkippedSilently)
{
    EngineTarget* engineTarget = NewEngineTarget(1);
    ActionListenerCall* engineCall = NewCall(engineTarget, MethodInfoOf(EngineTarget::GetClass(), "Hit"));
    ActionListenerCall* plainCall = NewCall(NewPlainTarget(2), MethodInfoOf(PlainTarget::GetClass(), "Hit"));
    ListenerCall::Invoke(engineCall, nullptr);
    ListenerCall::Invoke(plainCall, nullptr);
    // MayInvoke is given the delegate stored in m_Action, not the call that holds it.
    EXPECT_TRUE(ListenerCall::MayInvoke(engineCall->m_Action));

    // The call and its delegate stay as they were; only the target's pointer changes. The skip is
    // therefore decided at each invocation and not when the call is made. Both invoke forms skip
    // the engine call while the plain one still runs, so 1, 2 is followed by a single further 2.
    engineTarget->m_CachedPtr = 0; // destroyed
    EXPECT_FALSE(ListenerCall::MayInvoke(engineCall->m_Action));
    ListenerCall::Invoke(engineCall, nullptr);
    ActionListenerCall::Invoke(engineCall);
    ListenerCall::Invoke(plainCall, nullptr);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 2}), s_Calls);

    // A static method's delegate has no target and is always called.
    osk::Delegate* unbound =
        osk::NewDelegate(TevraEngine::Events::ListenerAction::GetClass(), nullptr, engineCall->m_Action->method);
    // The delegate borrows the method of engineCall, which is an instance method. That does no
    // harm, as it is only asked about here and is not invoked; what counts is its null target. A
    // null delegate, by contrast, raises instead of answering false.
    EXPECT_TRUE(ListenerCall::MayInvoke(unbound));
    EXPECT_EQ("System.NullReferenceException",
              CatchScriptException([] { ListenerCall::MayInvoke(nullptr); }).className);
}

TEST_F(ListenerCallTest, ACallNeedsATargetAndAMethodThatTakesNoArgument)
{
    struct Case
    {
        bool target;
        const char* method;
        const char* exception;
        const char* parameter;
    };
    // The rows fix the order of the checks. With both arguments null the exception names the
    // target, so the target is tested before the method. A method with a parameter gets the plain
    // ArgumentException and not the null one.
    const Case cases[] = {
        {false, nullptr, "System.ArgumentNullException", "target"},
        {false, "Hit", "System.ArgumentNullException", "target"},
        {true, nullptr, "System.ArgumentNullException", "method"},
        {true, "TakesOne", "System.ArgumentException", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.target << " " << (c.method ? c.method : "null"));
        osk::Object* target = c.target ? NewPlainTarget(1) : nullptr;
        osk::Object* method = c.method != nullptr ? MethodInfoOf(PlainTarget::GetClass(), c.method) : nullptr;
        // Both strings are made anew for each row, so a row that raises nothing cannot pass on the
        // class name left by the row before it.
        std::string raisedClass;
        std::string parameter;
        try
        {
            NewCall(target, method);
        }
        catch (const osk::ScriptException& raised)
        {
            raisedClass = osk::GetFullName(raised.GetException()->klass);
            // The cast fits the expected exceptions: ArgumentNullException derives from
            // ArgumentException, and paramName belongs to that base.
            osk::String* name = static_cast<osk::ArgumentException*>(raised.GetException())->paramName;
            parameter = name != nullptr ? osk::ToUtf8(name) : "";
        }
        EXPECT_EQ(c.exception, raisedClass);
        // The row for TakesOne leaves the parameter name open, so there only the class is
        // compared.
        if (c.parameter != nullptr)
        {
            EXPECT_EQ(c.parameter, parameter);
        }
    }
    // Building a call, or failing to, must not run the target's method.
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(ListenerCallTest, ACallBindsAnInterfaceMethodItsTargetImplementsAndMatchesItByEitherMethod)
{
    HittableTarget* target = static_cast<HittableTarget*>(osk::AllocateObject(HittableTarget::GetClass()));
    target->m_Number = 7;
    osk::Object* interfaceHit = MethodInfoOf(IHittable::GetClass(), "Hit");
    // The method info belongs to the interface, yet the call has to reach HittableTarget::Hit,
    // which records 7.
    ActionListenerCall* call = NewCall(target, interfaceHit);
    ActionListenerCall::Invoke(call);
    EXPECT_EQ(std::vector<int32_t>{7}, s_Calls);
    EXPECT_TRUE(ActionListenerCall::Matches(call, target, interfaceHit));
    EXPECT_TRUE(ActionListenerCall::Matches(call, target, MethodInfoOf(HittableTarget::GetClass(), "Hit")));
    // The other target carries the number 7 as well, so the answer has to come from the object's
    // identity and not from its contents.
    EXPECT_FALSE(ActionListenerCall::Matches(call, NewPlainTarget(7), interfaceHit));

    // A target that does not implement the interface is refused.
    EXPECT_EQ("System.ArgumentException",
              CatchScriptException([&] { NewCall(NewPlainTarget(1), interfaceHit); }).className);
}

TEST_F(ListenerCallTest, AListenersExceptionTravelsOutOfTheInvoke)
{
    ActionListenerCall* call = NewCall(NewPlainTarget(1), MethodInfoOf(PlainTarget::GetClass(), "Fails"));
    // The call adds no wrapper of its own: class and message arrive exactly as the listener raised
    // them.
    const RaisedScriptException raised = CatchScriptException([&] { ListenerCall::Invoke(call, nullptr); });
    EXPECT_EQ("System.InvalidOperationException", raised.className);
    EXPECT_EQ("listener failed", raised.message);
}

TEST_F(ListenerCallTest, StoredCallsComeFirstAndRuntimeCallsAreRemovedByTargetAndMethod)
{
    PlainTarget* a = NewPlainTarget(1);
    PlainTarget* b = NewPlainTarget(2);
    osk::Object* hit = MethodInfoOf(PlainTarget::GetClass(), "Hit");
    osk::Object* other = MethodInfoOf(PlainTarget::GetClass(), "Other");
    ActionListenerCall* callA = NewCall(a, hit);
    ActionListenerCall* callB = NewCall(b, hit);
    ActionListenerCall* callAOther = NewCall(a, other);
    // A second call with the same target and method as callA but a separate object. The list keeps
    // both, without merging duplicates, and a removal by target and method has to find both.
    ActionListenerCall* callAAgain = NewCall(a, hit);
    ActionListenerCall* stored = NewCall(a, hit);

    ListenerCallList* list = NewCallList();
    // A new list starts out marked, so the first preparation has to build the executing list.
    EXPECT_TRUE(list->m_NeedsUpdate);
    ListenerCallList::AddRuntimeCall(list, callA);
    ListenerCallList::AddRuntimeCall(list, callB);
    ListenerCallList::AddRuntimeCall(list, callAOther);
    ListenerCallList::AddRuntimeCall(list, callAAgain);
    // Added last on purpose: the stored call must still lead the prepared list, so its place comes
    // from its kind and not from the order of adding. The runtime calls keep the order in which
    // they were added.
    ListenerCallList::AddStoredCall(list, stored);
    osk::ListObject* executing = ListenerCallList::PrepareCalls(list);
    EXPECT_FALSE(list->m_NeedsUpdate);
    EXPECT_EQ((std::vector<ListenerCall*>{stored, callA, callB, callAOther, callAAgain}), Calls(executing));

    // Both calls of a and Hit go at once; the stored one made for them stays.
    ListenerCallList::RemoveRuntimeCalls(list, a, MethodInfoOf(PlainTarget::GetClass(), "Hit"));
    EXPECT_TRUE(list->m_NeedsUpdate);
    // PrepareCalls hands out the same list object again. A caller that kept the pointer therefore
    // sees the new contents after the next preparation, as the check below does through executing.
    EXPECT_EQ(executing, ListenerCallList::PrepareCalls(list)) << "the list object is refilled, not replaced";
    // callAOther shares the target but not the method, and callB the method but not the target.
    // Both stay, so a removal needs both to match.
    EXPECT_EQ((std::vector<ListenerCall*>{stored, callB, callAOther}), Calls(executing));

    // A removal that matches nothing still marks the list and changes no call.
    ListenerCallList::RemoveRuntimeCalls(list, NewPlainTarget(9), hit);
    EXPECT_TRUE(list->m_NeedsUpdate);
    EXPECT_EQ((std::vector<ListenerCall*>{stored, callB, callAOther}), Calls(ListenerCallList::PrepareCalls(list)));

    ListenerCallList::ClearStoredCalls(list);
    EXPECT_EQ((std::vector<ListenerCall*>{callB, callAOther}), Calls(ListenerCallList::PrepareCalls(list)));
}

TEST_F(ListenerCallTest, ChangesDuringAnInvocationTakeEffectAtTheNextPreparation)
{
    osk::Object* hit = MethodInfoOf(PlainTarget::GetClass(), "Hit");
    ActionListenerCall* first = NewCall(NewPlainTarget(1), hit);
    ActionListenerCall* second = NewCall(NewPlainTarget(2), hit);
    ListenerCallList* list = NewCallList();
    ListenerCallList::AddRuntimeCall(list, first);
    // Prepared while the list holds one call, so the loop below starts with a size of 1.
    osk::ListObject* executing = ListenerCallList::PrepareCalls(list);

    // An invocation walking the prepared list while a listener adds another call.
    for (int32_t i = 0; i < executing->size; ++i)
    {
        // The loop reads both the size and the elements again on each pass. If adding a call
        // changed the prepared list directly, the size would become 2, the second target would run
        // in the same walk, and s_Calls would be 1, 2 instead of 1.
        ListenerCall::Invoke(Calls(executing)[static_cast<size_t>(i)], nullptr);
        if (i == 0)
            ListenerCallList::AddRuntimeCall(list, second);
    }
    EXPECT_EQ((std::vector<int32_t>{1}), s_Calls);
    // The added call appears once the list is prepared again, after the one that was already
    // there.
    EXPECT_EQ((std::vector<ListenerCall*>{first, second}), Calls(ListenerCallList::PrepareCalls(list)));
}
