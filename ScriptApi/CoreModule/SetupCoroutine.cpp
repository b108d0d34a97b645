#include "ScriptApi/CoreModule/SetupCoroutine.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_Class = nullptr;
// The class library's IEnumerator.MoveNext and Type.InvokeMember.
const osk::Method* s_MoveNext = nullptr;
const osk::Method* s_InvokeMember = nullptr;

// Instance, public, non-public, invoke-method.
constexpr int32_t kInvokeMemberFlags = 4 + 16 + 32 + 256;

const osk::Method* FindMethod(const osk::Class* klass, const char* name)
{
    if (klass == nullptr)
        return nullptr;
    for (const osk::Method* method : klass->methods)
    {
        if (strcmp(method->name, name) == 0)
            return method;
    }
    return nullptr;
}

void DefineSetupCoroutine(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* enumerator = osk::FindClass(osk::FindImage(osk::kCorlibImageName), "System.Collections", "IEnumerator");
    s_MoveNext = FindMethod(enumerator, "MoveNext");
    s_InvokeMember = FindMethod(c.type, "InvokeMember");
    constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
    typedef SetupCoroutine S;
    s_Class = StaticClassBuilder(image, "SetupCoroutine")
                  .Method("InvokeMoveNext", &osk::StaticInvoker<&S::InvokeMoveNext>::Invoke, osk::ByVal(c.voidClass),
                          {{"enumerator", osk::ByVal(enumerator)}, {"returnValueAddress", osk::ByVal(c.intptr)}},
                          kPublicStatic)
                  .Method("InvokeMember", &osk::StaticInvoker<&S::InvokeMember>::Invoke, osk::ByVal(c.object),
                          {{"behaviour", osk::ByVal(c.object)},
                           {"name", osk::ByVal(c.string)},
                           {"variable", osk::ByVal(c.object)}},
                          kPublicStatic)
                  .Done();
}
osk::ImageRegistration s_SetupCoroutinePart(kCoreModuleImageName, &DefineSetupCoroutine, kCoreModuleServicesPart);
} // namespace

osk::Class* SetupCoroutine::GetClass()
{
    return s_Class;
}

void SetupCoroutine::InvokeMoveNext(osk::Object* enumerator, intptr_t returnValueAddress)
{
    if (returnValueAddress == 0)
        RaiseArgumentException("Return value address cannot be 0.", "returnValueAddress");
    NullChecked(enumerator);
    const osk::Method* moveNext = osk::GetVirtualMethod(enumerator->klass, s_MoveNext);
    osk::Object* result = moveNext->invoker(moveNext, enumerator, nullptr);
    *reinterpret_cast<uint8_t*>(returnValueAddress) = *static_cast<bool*>(osk::Unbox(result)) ? 1 : 0;
}

osk::Object* SetupCoroutine::InvokeMember(osk::Object* behaviour, osk::String* name, osk::Object* variable)
{
    osk::Array* arguments = nullptr;
    if (variable != nullptr)
    {
        arguments = osk::NewArray(osk::Corlib().object, 1);
        osk::SetArrayElement(arguments, 0, variable);
    }
    osk::Object* type = osk::GetTypeObject(NullChecked(behaviour)->klass);
    int32_t flags = kInvokeMemberFlags;
    void* args[] = {name, &flags, nullptr, behaviour, arguments, nullptr, nullptr, nullptr};
    return s_InvokeMember->invoker(s_InvokeMember, type, args);
}
} // namespace TevraEngine
