#include "ScriptApi/CoreModule/SetupCoroutine.h"
#include <cstring>
#include <string>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_SetupCoroutineClass = nullptr;
const osk::Method* s_MoveNext = nullptr;

void DefineSetupCoroutine(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
    osk::Class* enumerator = osk::FindClass(osk::FindImage(osk::kCorlibImageName), "System.Collections", "IEnumerator");
    if (enumerator != nullptr)
    {
        for (const osk::Method* method : enumerator->methods)
            if (std::strcmp(method->name, "MoveNext") == 0)
                s_MoveNext = method;
    }
    s_SetupCoroutineClass =
        osk::ClassBuilder(image, "TevraEngine", "SetupCoroutine", sizeof(SetupCoroutine))
            .Sealed()
            .Method("InvokeMoveNext", &osk::StaticInvoker<&SetupCoroutine::InvokeMoveNext>::Invoke,
                    osk::ByVal(c.voidClass),
                    {{"enumerator", osk::ByVal(enumerator != nullptr ? enumerator : c.object)},
                     {"returnValueAddress", osk::ByVal(c.intptr)}},
                    kPublicStatic)
            .Method("InvokeMember", &osk::StaticInvoker<&SetupCoroutine::InvokeMember>::Invoke, osk::ByVal(c.object),
                    {{"behaviour", osk::ByVal(c.object)},
                     {"name", osk::ByVal(c.string)},
                     {"variable", osk::ByVal(c.object)}},
                    kPublicStatic)
            .Done();
}
osk::ImageRegistration s_SetupCoroutinePart(kCoreModuleImageName, &DefineSetupCoroutine, kCoreModuleServicesPart);

// The instance method a by-name call with that many arguments reaches: the most derived one.
const osk::Method* FindInstanceMethod(const osk::Class* klass, const std::string& name, int32_t parameterCount)
{
    for (const osk::Class* current = klass; current != nullptr; current = current->parent)
    {
        for (const osk::Method* method : current->methods)
        {
            if (!method->IsStatic() && method->GetParameterCount() == parameterCount && name == method->name)
                return method;
        }
    }
    return nullptr;
}
} // namespace

osk::Class* SetupCoroutine::GetClass()
{
    return s_SetupCoroutineClass;
}

void SetupCoroutine::InvokeMoveNext(osk::Object* enumerator, intptr_t returnValueAddress)
{
    if (returnValueAddress == 0)
        RaiseArgumentException("Return value address cannot be 0.", "returnValueAddress");
    NullChecked(enumerator);
    const osk::Method* moveNext = osk::GetVirtualMethod(enumerator->klass, s_MoveNext);
    if (moveNext == nullptr)
        osk::RaiseInvalidCastException(enumerator, s_MoveNext != nullptr ? s_MoveNext->klass : nullptr);
    osk::Object* result = osk::Invoke(moveNext, enumerator, nullptr, nullptr);
    const bool moved = result != nullptr && *static_cast<const uint8_t*>(osk::Unbox(result)) != 0;
    *reinterpret_cast<uint8_t*>(returnValueAddress) = moved ? 1 : 0;
}

osk::Object* SetupCoroutine::InvokeMember(osk::Object* behaviour, osk::String* name, osk::Object* variable)
{
    NullChecked(behaviour);
    const std::string methodName = name != nullptr ? osk::ToUtf8(name) : std::string();
    const int32_t count = variable != nullptr ? 1 : 0;
    const osk::Method* method = FindInstanceMethod(behaviour->klass, methodName, count);
    if (method == nullptr)
    {
        const std::string message = "Method '" + osk::GetFullName(behaviour->klass) + "." + methodName + "' not found.";
        osk::Raise(osk::CreateMissingMethodException(message.c_str()));
    }
    osk::Object* arguments[1] = {variable};
    return osk::InvokeConvertArgs(osk::GetVirtualMethod(behaviour->klass, method), behaviour, arguments, count,
                                  nullptr);
}
} // namespace TevraEngine
