/*
 * Puts a native handle inside a script object. The factory allocates the object and then runs the
 * constructor on it by hand, so an object made from C++ passes the same zero test as one built
 * through ".ctor".
 */
#include "ScriptApi/CoreModule/BootConfigData.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
constexpr const char* kNullHandleMessage = "native handle can not be null";
} // namespace
BootConfigData* BootConfigData::WrapBootConfigData(intptr_t nativeHandle)
{
    BootConfigData* wrapper = static_cast<BootConfigData*>(osk::AllocateObject(GetClass()));
    Ctor(wrapper, nativeHandle);
    return wrapper;
}

void BootConfigData::Ctor(BootConfigData* self, intptr_t nativeHandle)
{
    // The base object constructor does nothing.
    if (nativeHandle == 0)
        RaiseArgumentException(kNullHandleMessage);
    // Reached only with a nonzero handle, because the raise above leaves the function.
    self->m_NativeHandle = nativeHandle;
}

OSK_DEFINE_CLASS(BootConfigData, kCoreModuleImageName, "TevraEngine")
{
    // The single field is an integer, not an object reference, so the collector has nothing to
    // follow here. Adding a field that refers to a script object would make PointerFree untrue.
    d.Sealed().PointerFree();
    OSK_FIELD(m_NativeHandle, osk::kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_METHOD(WrapBootConfigData, osk::kPrivate, osk::Param("nativeHandle", osk::IntPtrClass));
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kPrivate, osk::kReceiverFirst, osk::Param("nativeHandle", osk::IntPtrClass));
}
} // namespace TevraEngine
