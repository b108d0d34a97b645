#include "ScriptApi/CoreModule/AssertionChecks.h"
#include <cstring>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/AssertionFailure.h"
#include "ScriptApi/CoreModule/AssertionMessages.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_AssertionChecksClass = nullptr;
// The static flag (a field of the class; set by its static constructor).
bool s_RaiseExceptions = false;
// System.Object's virtual Equals, called on the first value by the default equality.
const osk::Method* s_ObjectEquals = nullptr;

void AssertionChecksClassConstructor()
{
    s_RaiseExceptions = true;
}

void CheckEqualObjects(Object* expected, Object* actual, osk::String* message)
{
    AssertionChecks::CheckEqual(expected, actual, message);
}

void CheckEqualInt32s(int32_t expected, int32_t actual)
{
    AssertionChecks::CheckEqual(expected, actual);
}

void DefineAssertionChecks(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    for (const osk::Method* method : c.object->methods)
    {
        if (std::strcmp(method->name, "Equals") == 0 && method->GetParameterCount() == 1)
            s_ObjectEquals = method;
    }
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* string = osk::ByVal(c.string);
    const osk::Type* int32 = osk::ByVal(c.int32);
    const osk::Type* object = osk::ByVal(Object::GetClass());
    constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
    typedef AssertionChecks A;
    osk::ClassBuilder builder = StaticClassBuilder(image, "AssertionChecks");
    s_AssertionChecksClass = builder.StaticField("raiseExceptions", osk::ByVal(c.boolean), &s_RaiseExceptions)
                                 .ClassConstructor(&AssertionChecksClassConstructor)
                                 .Method("ReportFailure", &osk::StaticInvoker<&A::ReportFailure>::Invoke, voidType,
                                         {{"message", string}, {"userMessage", string}}, kPublicStatic)
                                 .Method("CheckEqual", &osk::StaticInvoker<&CheckEqualObjects>::Invoke, voidType,
                                         {{"expected", object}, {"actual", object}, {"message", string}}, kPublicStatic)
                                 .Method("CheckEqual", &osk::StaticInvoker<&CheckEqualInt32s>::Invoke, voidType,
                                         {{"expected", int32}, {"actual", int32}}, kPublicStatic)
                                 .Method("CheckEqual", nullptr, voidType, {}, kPublicStatic)
                                 .GenericMethod()
                                 .Method("CheckEqual", nullptr, voidType, {}, kPublicStatic)
                                 .GenericMethod()
                                 .Done();
}
// After Object and Debug, which the checks call.
osk::ImageRegistration s_AssertionChecksPart(kCoreModuleImageName, &DefineAssertionChecks, kCoreModuleServicesPart + 4);

void ReportEqualityFailure(osk::Object* actual, osk::Object* expected, osk::String* message)
{
    AssertionChecks::ReportFailure(AssertionMessages::ComposeEquality(actual, expected, true), message);
}
} // namespace

osk::Class* AssertionChecks::GetClass()
{
    return s_AssertionChecksClass;
}

bool AssertionChecks::get_raiseExceptions()
{
    RunClassConstructorCheck(s_AssertionChecksClass);
    return s_RaiseExceptions;
}

void AssertionChecks::set_raiseExceptions(bool value)
{
    RunClassConstructorCheck(s_AssertionChecksClass);
    s_RaiseExceptions = value;
}

void AssertionChecks::ReportFailure(osk::String* message, osk::String* userMessage)
{
    RunClassConstructorCheck(s_AssertionChecksClass);
    if (s_RaiseExceptions)
    {
        AssertionFailure* failure = static_cast<AssertionFailure*>(osk::AllocateObject(AssertionFailure::GetClass()));
        AssertionFailure::Ctor(failure, message, userMessage);
        osk::Raise(failure);
    }
    osk::String* text = message != nullptr ? message : osk::NewString(kAssertionFailedText);
    if (userMessage != nullptr)
    {
        std::u16string joined(osk::ToView(userMessage));
        joined += u'\n';
        joined += osk::ToView(text);
        text = osk::NewStringUtf16(joined.data(), joined.size());
    }
    Debug::LogAssertion(text);
}

void AssertionChecks::CheckEqual(Object* expected, Object* actual, osk::String* message)
{
    RunClassConstructorCheck(Object::GetClass());
    if (Object::op_Inequality(actual, expected))
        ReportEqualityFailure(actual, expected, message);
}

void AssertionChecks::CheckEqual(int32_t expected, int32_t actual)
{
    if (expected == actual)
        return;
    CheckEqualInt32(expected, actual, nullptr);
}

void AssertionChecks::CheckEqualInt32(int32_t expected, int32_t actual, osk::String* message)
{
    RunClassConstructorCheck(s_AssertionChecksClass);
    CheckEqualInt32(expected, actual, message, &DefaultInt32Equals);
}

void AssertionChecks::CheckEqualInt32(int32_t expected, int32_t actual, osk::String* message, Int32Comparer comparer)
{
    osk::Class* int32 = osk::Corlib().int32;
    osk::Object* engineObjectType = TypeObjectFromHandle(Object::GetClass());
    TypeObjectFromHandle(int32);
    NullChecked(engineObjectType);
    if (osk::IsSubclassOf(int32, Object::GetClass(), false))
    {
        CheckEqual(ConditionalCast<Object>(osk::Box(int32, &expected)),
                   ConditionalCast<Object>(osk::Box(int32, &actual)), message);
        return;
    }
    if (comparer == nullptr)
        osk::RaiseNullReferenceException();
    if (comparer(actual, expected))
        return;
    ReportEqualityFailure(osk::Box(int32, &actual), osk::Box(int32, &expected), message);
}

void AssertionChecks::CheckEqualReference(osk::Class* typeArgument, osk::Object* expected, osk::Object* actual,
                                          osk::String* message)
{
    RunClassConstructorCheck(s_AssertionChecksClass);
    CheckEqualReference(typeArgument, expected, actual, message, &DefaultObjectEquals);
}

void AssertionChecks::CheckEqualReference(osk::Class* typeArgument, osk::Object* expected, osk::Object* actual,
                                          osk::String* message, ObjectComparer comparer)
{
    osk::Object* engineObjectType = TypeObjectFromHandle(Object::GetClass());
    TypeObjectFromHandle(typeArgument);
    NullChecked(engineObjectType);
    if (osk::IsSubclassOf(typeArgument, Object::GetClass(), false))
    {
        CheckEqual(ConditionalCast<Object>(expected), ConditionalCast<Object>(actual), message);
        return;
    }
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
    if (x == nullptr || y == nullptr)
        return x == y;
    const osk::Method* equals = osk::GetVirtualMethod(x->klass, s_ObjectEquals);
    void* args[] = {y};
    return *static_cast<bool*>(osk::Unbox(equals->invoker(equals, x, args)));
}
} // namespace TevraEngine
