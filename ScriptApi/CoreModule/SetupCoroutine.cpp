/*
 * Lets the engine run script code through method records instead of direct C++ calls. The class
 * definition looks up two class library methods and stores them in file-level pointers;
 * InvokeMoveNext and InvokeMember read these without a test, so the definition has to run before
 * either is called.
 */
#include "ScriptApi/CoreModule/SetupCoroutine.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
// The class library's IEnumerator.MoveNext and Type.InvokeMember.
const osk::Method* s_MoveNext = nullptr;
const osk::Method* s_InvokeMember = nullptr;

// Instance, public, non-public, invoke-method.
constexpr int32_t kInvokeMemberFlags = 4 + 16 + 32 + 256;

// Compares names only, not parameter lists. For an overloaded name, the first entry in the class's
// method order is returned.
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

osk::Class* GetEnumeratorClass()
{
    return osk::FindClass(osk::FindImage(osk::kCorlibImageName), "System.Collections", "IEnumerator");
}
} // namespace

void SetupCoroutine::InvokeMoveNext(osk::Object* enumerator, intptr_t returnValueAddress)
{
    if (returnValueAddress == 0)
        RaiseArgumentException("Return value address cannot be 0.", "returnValueAddress");
    NullChecked(enumerator);
    // s_MoveNext is the interface's declaration. The lookup on the object's own class finds the
    // implementation that belongs to this enumerator.
    const osk::Method* moveNext = osk::GetVirtualMethod(enumerator->klass, s_MoveNext);
    // The result is a boxed bool, hence the unboxing before it is stored as exactly 1 or 0.
    osk::Object* result = moveNext->invoker(moveNext, enumerator, nullptr);
    *reinterpret_cast<uint8_t*>(returnValueAddress) = *static_cast<bool*>(osk::Unbox(result)) ? 1 : 0;
}

osk::Object* SetupCoroutine::InvokeMember(osk::Object* behaviour, osk::String* name, osk::Object* variable)
{
    // Stays null when there is no argument, so passing null on purpose looks the same as passing
    // nothing.
    osk::Array* arguments = nullptr;
    if (variable != nullptr)
    {
        arguments = osk::NewArray(osk::Corlib().object, 1);
        osk::SetArrayElement(arguments, 0, variable);
    }
    osk::Object* type = osk::GetTypeObject(NullChecked(behaviour)->klass);
    int32_t flags = kInvokeMemberFlags;
    // Object references go in as they are, while the integer flags go in by address; flags must
    // therefore outlive the invoker call.
    void* args[] = {name, &flags, nullptr, behaviour, arguments, nullptr, nullptr, nullptr};
    return s_InvokeMember->invoker(s_InvokeMember, type, args);
}

OSK_DEFINE_CLASS(SetupCoroutine, kCoreModuleImageName, "TevraEngine")
{
    s_MoveNext = FindMethod(GetEnumeratorClass(), "MoveNext");
    s_InvokeMember = FindMethod(osk::Corlib().type, "InvokeMember");
    d.StaticClass();
    OSK_METHOD(InvokeMoveNext, osk::Param("enumerator", &GetEnumeratorClass),
               osk::Param("returnValueAddress", [] { return osk::Corlib().intptr; }));
    OSK_METHOD(InvokeMember, "behaviour", "name", "variable");
}
} // namespace TevraEngine
