#include "ScriptApi/CoreModule/UnsafeUtility.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_Allocator = nullptr;

const int32_t kAllocatorValues[] = {0, 1, 2, 3, 4, 5};
const char* const kAllocatorNames[] = {"Invalid", "None", "Temp", "TempJob", "Persistent", "AudioKernel"};

InternalCall<void (*)(void*, int32_t)>
    s_Free("Tevra.Collections.LowLevel.Unsafe.UnsafeUtility::Free(System.Void*,Tevra.Collections.Allocator)");

void DefineAllocator(osk::Image& image)
{
    osk::ClassBuilder allocator(image, "Tevra.Collections", "Allocator", sizeof(osk::Object) + 4);
    allocator.Enum(osk::Corlib().int32).Sealed();
    const osk::Type* self = osk::ByVal(allocator.GetClass());
    for (size_t i = 0; i < sizeof(kAllocatorValues) / sizeof(kAllocatorValues[0]); ++i)
        allocator.StaticField(kAllocatorNames[i], self, const_cast<int32_t*>(&kAllocatorValues[i]),
                              osk::kEnumValueAttributes);
    s_Allocator = allocator.Done();
}
osk::ImageRegistration s_AllocatorPart(kCoreModuleImageName, &DefineAllocator, kCoreModuleValueTypesPart);

void DefineUnsafeUtility(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder(image, "Tevra.Collections.LowLevel.Unsafe", "UnsafeUtility", sizeof(osk::Object))
        .Sealed()
        .Abstract()
        .Method("Free", &osk::StaticInvoker<&UnsafeUtility::Free>::Invoke, osk::ByVal(c.voidClass),
                {{"memory", osk::ByVal(c.intptr)}, {"allocator", osk::ByVal(s_Allocator)}},
                osk::kMethodAttributePublic | osk::kMethodAttributeStatic)
        .Done();
}
osk::ImageRegistration s_UnsafeUtilityPart(kCoreModuleImageName, &DefineUnsafeUtility, kCoreModuleServicesPart);
} // namespace

void UnsafeUtility::Free(void* memory, int32_t allocator)
{
    s_Free.Resolve()(memory, allocator);
}

osk::Class* GetAllocatorClass()
{
    return s_Allocator;
}
} // namespace TevraEngine
