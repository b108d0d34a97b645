/*
 * Checks that two values are equal and reports a failure either by raising an AssertionFailure or
 * by logging it, depending on one static flag. Engine objects are compared with their own
 * inequality operator, integers and other references with a comparer that the caller may supply.
 * Every failed check ends in ReportFailure, with the text composed by AssertionMessages. The flag
 * gets its starting value from the class constructor, so code that touches it runs the class
 * constructor check first.
 */
#include "ScriptApi/CoreModule/AssertionChecks.h"
#include <cstring>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/AssertionFailure.h"
#include "ScriptApi/CoreModule/AssertionMessages.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
namespace
{
// The static flag (a field of the class; set by its static constructor).
bool s_RaiseExceptions = false;
// System.Object's virtual Equals, called on the first value by the default equality.
const osk::Method* s_ObjectEquals = nullptr;

void AssertionChecksClassConstructor()
{
    s_RaiseExceptions = true;
}

// CheckEqual is overloaded, so its bare address would be ambiguous as a template argument; this
// wrapper and the next each give one overload a name of its own for the registration below.
void CheckEqualObjects(Object* expected, Object* actual, osk::String* message)
{
    AssertionChecks::CheckEqual(expected, actual, message);
}

void CheckEqualInt32s(int32_t expected, int32_t actual)
{
    AssertionChecks::CheckEqual(expected, actual);
}

// The order turns round here: the checks take the expected value first, while this and the message
// composer take the actual one first.
void ReportEqualityFailure(osk::Object* actual, osk::Object* expected, osk::String* message)
{
    AssertionChecks::ReportFailure(AssertionMessages::ComposeEquality(actual, expected, true), message);
}
} // namespace

bool AssertionChecks::get_raiseExceptions()
{
    RunClassConstructorCheck(GetClass());
    return s_RaiseExceptions;
}

void AssertionChecks::set_raiseExceptions(bool value)
{
    // Without this check, setting false before the class was first used would not last: the class
    // constructor would run later and put true back.
    RunClassConstructorCheck(GetClass());
    s_RaiseExceptions = value;
}

void AssertionChecks::ReportFailure(osk::String* message, osk::String* userMessage)
{
    RunClassConstructorCheck(GetClass());
    // When the flag is set, the raise leaves the method and the failed check does not return to
    // its caller; otherwise the failure is logged and the caller goes on.
    if (s_RaiseExceptions)
    {
        AssertionFailure* failure = static_cast<AssertionFailure*>(osk::AllocateObject(AssertionFailure::GetClass()));
        AssertionFailure::Ctor(failure, message, userMessage);
        osk::Raise(failure);
    }
    // Only the logged form puts the standard text in place of a null message; the exception is
    // given the null as it is.
    osk::String* text = message != nullptr ? message : osk::NewString(kAssertionFailedText);
    if (userMessage != nullptr)
    {
        // The user's message comes first, on a line of its own: "Door must be open" is followed by
        // a line break and then the composed text.
        std::u16string joined(osk::ToView(userMessage));
        joined += u'\n';
        joined += osk::ToView(text);
        text = osk::NewStringUtf16(joined.data(), joined.size());
    }
    Debug::LogAssertion(text);
}

void AssertionChecks::CheckEqual(TevraEngine::Object* expected, TevraEngine::Object* actual, osk::String* message)
{
    RunClassConstructorCheck(TevraEngine::Object::GetClass());
    // The operator decides here, not the virtual Equals that other references are compared with.
    if (TevraEngine::Object::op_Inequality(actual, expected))
        ReportEqualityFailure(actual, expected, message);
}

void AssertionChecks::CheckEqual(int32_t expected, int32_t actual)
{
    // Equal values return before the class constructor check and before anything is boxed.
    if (expected == actual)
        return;
    CheckEqualInt32(expected, actual, nullptr);
}

void AssertionChecks::CheckEqualInt32(int32_t expected, int32_t actual, osk::String* message)
{
    RunClassConstructorCheck(GetClass());
    CheckEqualInt32(expected, actual, message, &DefaultInt32Equals);
}

void AssertionChecks::CheckEqualInt32(int32_t expected, int32_t actual, osk::String* message, Int32Comparer comparer)
{
    osk::Class* int32 = osk::Corlib().int32;
    osk::Object* engineObjectType = TypeObjectFromHandle(TevraEngine::Object::GetClass());
    TypeObjectFromHandle(int32);
    NullChecked(engineObjectType);
    if (osk::IsSubclassOf(int32, TevraEngine::Object::GetClass(), false))
    {
        CheckEqual(ConditionalCast<TevraEngine::Object>(osk::Box(int32, &expected)),
                   ConditionalCast<TevraEngine::Object>(osk::Box(int32, &actual)), message);
        return;
    }
    if (comparer == nullptr)
        osk::RaiseNullReferenceException();
    if (comparer(actual, expected))
        return;
    // The values are boxed only now, because the message composer takes objects.
    ReportEqualityFailure(osk::Box(int32, &actual), osk::Box(int32, &expected), message);
}

void AssertionChecks::CheckEqualReference(osk::Class* typeArgument, osk::Object* expected, osk::Object* actual,
                                          osk::String* message)
{
    RunClassConstructorCheck(GetClass());
    CheckEqualReference(typeArgument, expected, actual, message, &DefaultObjectEquals);
}

void AssertionChecks::CheckEqualReference(osk::Class* typeArgument, osk::Object* expected, osk::Object* actual,
                                          osk::String* message, ObjectComparer comparer)
{
    osk::Object* engineObjectType = TypeObjectFromHandle(TevraEngine::Object::GetClass());
    TypeObjectFromHandle(typeArgument);
    NullChecked(engineObjectType);
    // The type argument decides, not the class of the values: two engine objects checked as
    // System.Object go on to the comparer.
    if (osk::IsSubclassOf(typeArgument, TevraEngine::Object::GetClass(), false))
    {
        CheckEqual(ConditionalCast<TevraEngine::Object>(expected), ConditionalCast<TevraEngine::Object>(actual), message);
        return;
    }
    // The comparer is looked at only after the engine object branch, so a null one raises nothing
    // for engine types.
    if (comparer == nullptr)
        osk::RaiseNullReferenceException();
    if (comparer(actual, expected))
        return;
    ReportEqualityFailure(actual, expected, message);
}

bool AssertionChecks::DefaultInt32Equals(int32_t x, int32_t y)
{
    return x == y;
}

bool AssertionChecks::DefaultObjectEquals(osk::Object* x, osk::Object* y)
{
    // Two nulls are equal and a single null is not; past this line x can be dereferenced.
    if (x == nullptr || y == nullptr)
        return x == y;
    // The method is looked up on the class of x, so an override there decides. The checks pass the
    // actual value as x.
    const osk::Method* equals = osk::GetVirtualMethod(x->klass, s_ObjectEquals);
    void* args[] = {y};
    // The invoker returns the bool boxed, hence the unboxing.
    return *static_cast<bool*>(osk::Unbox(equals->invoker(equals, x, args)));
}

OSK_DEFINE_CLASS(AssertionChecks, kCoreModuleImageName, "TevraEngine")
{
    for (const osk::Method* method : osk::Corlib().object->methods)
    {
        // The parameter count tells the virtual Equals(object) from System.Object's static
        // two-argument Equals. DefaultObjectEquals relies on this lookup having been made.
        if (std::strcmp(method->name, "Equals") == 0 && method->GetParameterCount() == 1)
            s_ObjectEquals = method;
    }
    d.StaticClass();
    // The field shares its storage with the two accessors, so script code that writes it directly
    // changes what ReportFailure does.
    d.Field("raiseExceptions", &s_RaiseExceptions);
    d.ClassConstructor(&AssertionChecksClassConstructor);
    OSK_METHOD(ReportFailure, "message", "userMessage");
    d.Method<&CheckEqualObjects>("CheckEqual", "expected", "actual", "message");
    d.Method<&CheckEqualInt32s>("CheckEqual", "expected", "actual");
    // The generic checks compiled scripts instantiate.
    OSK_GENERIC_METHOD(CheckEqual, void());
    OSK_GENERIC_METHOD(CheckEqual, void());
}
} // namespace TevraEngine
