/*
 * Builds views from an address, a length and an allocator code, and declares the value type to the
 * script runtime.
 */
#include "ScriptApi/CoreModule/NativeArrayView.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/UnsafeUtility.h"

namespace TevraEngine
{
NativeArrayView NativeArrayView::ConvertExistingDataToNativeArray(intptr_t dataPointer, int32_t length,
                                                                  int32_t allocator)
{
    // Zero is a valid length, for an empty view; -1 raises ArgumentException naming the parameter.
    if (length < 0)
        RaiseArgumentException("Length must be >= 0", "length");
    return NativeArrayView{dataPointer, length, allocator};
}

OSK_DEFINE_CLASS(NativeArrayView, kCoreModuleImageName, "Tevra.Collections")
{
    using osk::kPrivate;
    d.Sealed();
    // The C++ types of the address and the allocator code are plain integers, so their script
    // types, IntPtr and the Allocator enum, are named explicitly.
    OSK_FIELD(m_Buffer, kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_FIELD(m_Length, kPrivate);
    OSK_FIELD(m_AllocatorLabel, kPrivate, osk::TypeIs(&GetAllocatorClass));
    OSK_METHOD(ConvertExistingDataToNativeArray, osk::Param("dataPointer", osk::IntPtrClass), "length",
               osk::Param("allocator", &GetAllocatorClass));
    OSK_METHOD(get_Length);
    OSK_METHOD(GetUnsafePtr, osk::TypeIs(osk::IntPtrClass));
    OSK_METHOD(get_IsCreated);
}
} // namespace TevraEngine
