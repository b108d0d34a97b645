/*
 * Passes a script's request to release native memory on to the engine's own Free, which is found
 * by its full signature text, and registers the class and the Allocator enum with the script
 * runtime.
 */
#include "ScriptApi/CoreModule/UnsafeUtility.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
InternalCall<void (*)(void*, int32_t)>
    s_Free("Tevra.Collections.LowLevel.Unsafe.UnsafeUtility::Free(System.Void*,Tevra.Collections.Allocator)");
} // namespace

void UnsafeUtility::Free(void* memory, int32_t allocator)
{
    s_Free.Resolve()(memory, allocator);
}

osk::Class* GetAllocatorClass()
{
    return osk::ClassOf<Allocator>();
}

OSK_DEFINE_ENUM(Allocator, kCoreModuleImageName, "Tevra.Collections")
{
    OSK_ENUM_VALUE(Invalid);
    OSK_ENUM_VALUE(None);
    OSK_ENUM_VALUE(Temp);
    OSK_ENUM_VALUE(TempJob);
    OSK_ENUM_VALUE(Persistent);
    OSK_ENUM_VALUE(AudioKernel);
}

OSK_DEFINE_CLASS(UnsafeUtility, kCoreModuleImageName, "Tevra.Collections.LowLevel.Unsafe")
{
    d.Sealed().Abstract();
    // The C++ parameter is a plain int32_t, so GetAllocatorClass supplies the enum type that
    // scripts see, the same type the text of s_Free names.
    OSK_METHOD(Free, "memory", osk::Param("allocator", &GetAllocatorClass));
}
} // namespace TevraEngine
