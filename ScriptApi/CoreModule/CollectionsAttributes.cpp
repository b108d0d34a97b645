// Attributes of the native containers and of the fields of jobs, which the engine tests by class
// (the safety checks of scheduled jobs). Only their presence means something.
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
const struct
{
    const char* namespaze;
    const char* name;
} kAttributes[] = {
    {"Tevra.Collections", "DeallocateOnJobCompletionAttribute"},
    {"Tevra.Collections", "NativeDisableParallelForRestrictionAttribute"},
    {"Tevra.Collections", "NativeFixedLengthAttribute"},
    {"Tevra.Collections", "NativeMatchesParallelForLengthAttribute"},
    {"Tevra.Collections", "ReadOnlyAttribute"},
    {"Tevra.Collections", "WriteOnlyAttribute"},
    {"Tevra.Collections.LowLevel.Unsafe", "NativeContainerIsAtomicWriteOnlyAttribute"},
    {"Tevra.Collections.LowLevel.Unsafe", "NativeContainerIsReadOnlyAttribute"},
    {"Tevra.Collections.LowLevel.Unsafe", "NativeContainerNeedsThreadIndexAttribute"},
    {"Tevra.Collections.LowLevel.Unsafe", "NativeDisableContainerSafetyRestrictionAttribute"},
    {"Tevra.Collections.LowLevel.Unsafe", "NativeSetClassTypeToNullOnScheduleAttribute"},
};

void DefineCollectionsAttributes(osk::Image& image)
{
    for (const auto& attribute : kAttributes)
        osk::ClassBuilder(image, attribute.namespaze, attribute.name, sizeof(osk::Object))
            .Parent(osk::Corlib().attribute)
            .Sealed()
            .Done();
}
osk::ImageRegistration s_CollectionsAttributesPart(kCoreModuleImageName, &DefineCollectionsAttributes,
                                                   kCoreModuleValueTypesPart);
} // namespace
} // namespace TevraEngine
