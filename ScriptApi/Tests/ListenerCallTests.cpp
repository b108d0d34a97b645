// Listener calls of engine events: calls bound to script targets, skipped when their engine
// object was destroyed, refused without a target or method, and the call list that runs stored
// calls before runtime ones, removes runtime calls by target and method, and lets changes made
// during an invocation take effect at the next one.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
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

struct PlainTarget : osk::Object
{
    int32_t m_Number;
};
OSK_SCRIPT_CLASS(PlainTarget);

struct EngineTarget : TevraEngine::Object
{
    int32_t m_Number;
};
OSK_SCRIPT_CLASS(EngineTarget);

void PlainHit(PlainTarget* self)
{
    s_Calls.push_back(self->m_Number);
}
void PlainOther(PlainTarget* self)
{
    s_Calls.push_back(-self->m_Number);
}
void PlainTakesOne(PlainTarget*, int32_t) {}
void PlainFails(PlainTarget*)
{
    osk::RaiseInvalidOperationException("listener failed");
}
void EngineHit(EngineTarget* self)
{
    s_Calls.push_back(self->m_Number);
}

osk::Class* s_PlainTarget = nullptr;
osk::Class* s_EngineTarget = nullptr;
osk::Class* s_Hittable = nullptr;
osk::Class* s_HittableTarget = nullptr;

void DefineEventTargets(osk::Image& image)
{
    osk::RequireImage(TevraEngine::kCoreModuleImageName);
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* v = osk::ByVal(c.voidClass);
    s_PlainTarget =
        osk::ClassBuilder(image, "EventTests", "PlainTarget", sizeof(PlainTarget))
            .Field("m_Number", osk::ByVal(c.int32), osk::OffsetOf(&PlainTarget::m_Number))
            .Method("Hit", &osk::InstanceInvoker<&PlainHit>::Invoke, v, {})
            .Method("Other", &osk::InstanceInvoker<&PlainOther>::Invoke, v, {})
            .Method("TakesOne", &osk::InstanceInvoker<&PlainTakesOne>::Invoke, v, {{"value", osk::ByVal(c.int32)}})
            .Method("Fails", &osk::InstanceInvoker<&PlainFails>::Invoke, v, {})
            .Done();
    s_EngineTarget = osk::ClassBuilder(image, "EventTests", "EngineTarget", sizeof(EngineTarget))
                         .Parent(TevraEngine::Object::GetClass())
                         .Field("m_Number", osk::ByVal(c.int32), osk::OffsetOf(&EngineTarget::m_Number))
                         .Method("Hit", &osk::InstanceInvoker<&EngineHit>::Invoke, v, {})
                         .Done();
    s_Hittable = osk::ClassBuilder(image, "EventTests", "IHittable", sizeof(osk::Object))
                     .Interface()
                     .Method("Hit", nullptr, v, {},
                             osk::kMethodAttributePublic | osk::kMethodAttributeVirtual | osk::kMethodAttributeAbstract)
                     .Done();
    s_HittableTarget = osk::ClassBuilder(image, "EventTests", "HittableTarget", sizeof(PlainTarget))
                           .Implements(s_Hittable)
                           .Field("m_Number", osk::ByVal(c.int32), osk::OffsetOf(&PlainTarget::m_Number))
                           .Method("Hit", &osk::InstanceInvoker<&PlainHit>::Invoke, v, {},
                                   osk::kMethodAttributePublic | osk::kMethodAttributeVirtual)
                           .Done();
}
osk::ImageRegistration s_EventTargets("EventTestTargets.dll", &DefineEventTargets);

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

PlainTarget* NewPlainTarget(int32_t number)
{
    PlainTarget* target = static_cast<PlainTarget*>(osk::AllocateObject(s_PlainTarget));
    target->m_Number = number;
    return target;
}

// An engine object whose native pointer is never read: alive while it is not zero.
EngineTarget* NewEngineTarget(int32_t number)
{
    EngineTarget* target = static_cast<EngineTarget*>(osk::AllocateObject(s_EngineTarget));
    target->m_CachedPtr = 1;
    target->m_Number = number;
    return target;
}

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
        ASSERT_NE(nullptr, s_PlainTarget) << "the test image was not defined";
        s_Calls.clear();
    }
};
} // namespace

TEST_F(ListenerCallTest, ACallRunsItsMethodOnItsTargetByEveryInvokeForm)
{
    PlainTarget* target = NewPlainTarget(4);
    ActionListenerCall* call = NewCall(target, MethodInfoOf(s_PlainTarget, "Hit"));
    ActionListenerCall::Invoke(call);
    // The arguments of the array form are ignored, whatever their count.
    ListenerCall::Invoke(call, osk::NewArray(osk::Corlib().object, 3));
    ListenerCall::Invoke(call, nullptr);
    EXPECT_EQ((std::vector<int32_t>{4, 4, 4}), s_Calls);
    EXPECT_EQ(ActionListenerCall::GetClass(),
              TevraEngine::GetCoreModuleClass("TevraEngine.Events", "ActionListenerCall"));
}

TEST_F(ListenerCallTest, ACallWhoseEngineObjectWasDestroyedIsSkippedSilently)
{
    EngineTarget* engineTarget = NewEngineTarget(1);
    ActionListenerCall* engineCall = NewCall(engineTarget, MethodInfoOf(s_EngineTarget, "Hit"));
    ActionListenerCall* plainCall = NewCall(NewPlainTarget(2), MethodInfoOf(s_PlainTarget, "Hit"));
    ListenerCall::Invoke(engineCall, nullptr);
    ListenerCall::Invoke(plainCall, nullptr);
    EXPECT_TRUE(ListenerCall::MayInvoke(engineCall->m_Action));

    engineTarget->m_CachedPtr = 0; // destroyed
    EXPECT_FALSE(ListenerCall::MayInvoke(engineCall->m_Action));
    ListenerCall::Invoke(engineCall, nullptr);
    ActionListenerCall::Invoke(engineCall);
    ListenerCall::Invoke(plainCall, nullptr);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 2}), s_Calls);

    // A static method's delegate has no target and is always called.
    osk::Delegate* unbound =
        osk::NewDelegate(TevraEngine::Events::ListenerAction::GetClass(), nullptr, engineCall->m_Action->method);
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
        osk::Object* method = c.method != nullptr ? MethodInfoOf(s_PlainTarget, c.method) : nullptr;
        std::string raisedClass;
        std::string parameter;
        try
        {
            NewCall(target, method);
        }
        catch (const osk::ScriptException& raised)
        {
            raisedClass = osk::GetFullName(raised.GetException()->klass);
            osk::String* name = static_cast<osk::ArgumentException*>(raised.GetException())->paramName;
            parameter = name != nullptr ? osk::ToUtf8(name) : "";
        }
        EXPECT_EQ(c.exception, raisedClass);
        if (c.parameter != nullptr)
        {
            EXPECT_EQ(c.parameter, parameter);
        }
    }
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(ListenerCallTest, ACallBindsAnInterfaceMethodItsTargetImplementsAndMatchesItByEitherMethod)
{
    PlainTarget* target = static_cast<PlainTarget*>(osk::AllocateObject(s_HittableTarget));
    target->m_Number = 7;
    osk::Object* interfaceHit = MethodInfoOf(s_Hittable, "Hit");
    ActionListenerCall* call = NewCall(target, interfaceHit);
    ActionListenerCall::Invoke(call);
    EXPECT_EQ(std::vector<int32_t>{7}, s_Calls);
    EXPECT_TRUE(ActionListenerCall::Matches(call, target, interfaceHit));
    EXPECT_TRUE(ActionListenerCall::Matches(call, target, MethodInfoOf(s_HittableTarget, "Hit")));
    EXPECT_FALSE(ActionListenerCall::Matches(call, NewPlainTarget(7), interfaceHit));

    // A target that does not implement the interface is refused.
    EXPECT_EQ("System.ArgumentException",
              CatchScriptException([&] { NewCall(NewPlainTarget(1), interfaceHit); }).className);
}

TEST_F(ListenerCallTest, AListenersExceptionTravelsOutOfTheInvoke)
{
    ActionListenerCall* call = NewCall(NewPlainTarget(1), MethodInfoOf(s_PlainTarget, "Fails"));
    const RaisedScriptException raised = CatchScriptException([&] { ListenerCall::Invoke(call, nullptr); });
    EXPECT_EQ("System.InvalidOperationException", raised.className);
    EXPECT_EQ("listener failed", raised.message);
}

TEST_F(ListenerCallTest, StoredCallsComeFirstAndRuntimeCallsAreRemovedByTargetAndMethod)
{
    PlainTarget* a = NewPlainTarget(1);
    PlainTarget* b = NewPlainTarget(2);
    osk::Object* hit = MethodInfoOf(s_PlainTarget, "Hit");
    osk::Object* other = MethodInfoOf(s_PlainTarget, "Other");
    ActionListenerCall* callA = NewCall(a, hit);
    ActionListenerCall* callB = NewCall(b, hit);
    ActionListenerCall* callAOther = NewCall(a, other);
    ActionListenerCall* callAAgain = NewCall(a, hit);
    ActionListenerCall* stored = NewCall(a, hit);

    ListenerCallList* list = NewCallList();
    EXPECT_TRUE(list->m_NeedsUpdate);
    ListenerCallList::AddRuntimeCall(list, callA);
    ListenerCallList::AddRuntimeCall(list, callB);
    ListenerCallList::AddRuntimeCall(list, callAOther);
    ListenerCallList::AddRuntimeCall(list, callAAgain);
    ListenerCallList::AddStoredCall(list, stored);
    osk::ListObject* executing = ListenerCallList::PrepareCalls(list);
    EXPECT_FALSE(list->m_NeedsUpdate);
    EXPECT_EQ((std::vector<ListenerCall*>{stored, callA, callB, callAOther, callAAgain}), Calls(executing));

    // Both calls of a and Hit go at once; the stored one made for them stays.
    ListenerCallList::RemoveRuntimeCalls(list, a, MethodInfoOf(s_PlainTarget, "Hit"));
    EXPECT_TRUE(list->m_NeedsUpdate);
    EXPECT_EQ(executing, ListenerCallList::PrepareCalls(list)) << "the list object is refilled, not replaced";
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
    osk::Object* hit = MethodInfoOf(s_PlainTarget, "Hit");
    ActionListenerCall* first = NewCall(NewPlainTarget(1), hit);
    ActionListenerCall* second = NewCall(NewPlainTarget(2), hit);
    ListenerCallList* list = NewCallList();
    ListenerCallList::AddRuntimeCall(list, first);
    osk::ListObject* executing = ListenerCallList::PrepareCalls(list);

    // An invocation walking the prepared list while a listener adds another call.
    for (int32_t i = 0; i < executing->size; ++i)
    {
        ListenerCall::Invoke(Calls(executing)[static_cast<size_t>(i)], nullptr);
        if (i == 0)
            ListenerCallList::AddRuntimeCall(list, second);
    }
    EXPECT_EQ((std::vector<int32_t>{1}), s_Calls);
    EXPECT_EQ((std::vector<ListenerCall*>{first, second}), Calls(ListenerCallList::PrepareCalls(list)));
}
