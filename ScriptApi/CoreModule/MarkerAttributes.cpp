// Attribute classes whose meaning is their presence on a class or field, which the engine tests by
// class: the markers of the native-container types (the first four mark the engine's native array
// type) and of the fields of jobs, two that the engine's own script classes carry, and those of
// assemblies and classes that the scripting host and the script field serializer test (built for
// the editor, extends a native class, kept by the linker, stored in binary form, all private
// fields serialized). Their constructors only run the base attribute constructor.
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
void AttributeCtor(osk::Object*)
{
    // The base attribute constructor does nothing.
}

const struct
{
    const char* namespaze;
    const char* name;
} kMarkers[] = {
    {"Tevra.Collections.LowLevel.Unsafe", "NativeContainerAttribute"},
    {"Tevra.Collections.LowLevel.Unsafe", "NativeContainerSupportsMinMaxWriteRestrictionAttribute"},
    {"Tevra.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeallocateOnJobCompletionAttribute"},
    {"Tevra.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeferredConvertListToArray"},
    {"Tevra.Collections.LowLevel.Unsafe", "NativeDisableUnsafePtrRestrictionAttribute"},
    {"Tevra.Collections.LowLevel.Unsafe", "NativeSetThreadIndexAttribute"},
    {"Tevra.Collections.LowLevel.Unsafe", "NativeContainerIsAtomicWriteOnlyAttribute"},
    {"Tevra.Collections.LowLevel.Unsafe", "NativeContainerIsReadOnlyAttribute"},
    {"Tevra.Collections.LowLevel.Unsafe", "NativeContainerNeedsThreadIndexAttribute"},
    {"Tevra.Collections.LowLevel.Unsafe", "NativeDisableContainerSafetyRestrictionAttribute"},
    {"Tevra.Collections.LowLevel.Unsafe", "NativeSetClassTypeToNullOnScheduleAttribute"},
    {"Tevra.Collections", "DeallocateOnJobCompletionAttribute"},
    {"Tevra.Collections", "NativeDisableParallelForRestrictionAttribute"},
    {"Tevra.Collections", "NativeFixedLengthAttribute"},
    {"Tevra.Collections", "NativeMatchesParallelForLengthAttribute"},
    {"Tevra.Collections", "ReadOnlyAttribute"},
    {"Tevra.Collections", "WriteOnlyAttribute"},
    {"TevraEngine", "ExcludeFromObjectFactoryAttribute"},
    {"TevraEngine", "ExcludeFromPresetAttribute"},
    {"TevraEngine", "AssemblyIsEditorAssembly"},
    {"TevraEngine", "ExtensionOfNativeClassAttribute"},
    {"TevraEngine", "PreferBinarySerialization"},
    {"TevraEngine", "SerializePrivateVariables"},
    {"TevraEngine.Scripting", "PreserveAttribute"},
};

void DefineMarkerAttributes(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    for (const auto& marker : kMarkers)
    {
        osk::ClassBuilder(image, marker.namespaze, marker.name, sizeof(osk::Object))
            .Parent(c.attribute)
            .Sealed()
            .Method(".ctor", &osk::InstanceInvoker<&AttributeCtor>::Invoke, osk::ByVal(c.voidClass), {})
            .Done();
    }
}
osk::ImageRegistration s_MarkerAttributesPart(kCoreModuleImageName, &DefineMarkerAttributes, kCoreModuleValueTypesPart);
} // namespace
} // namespace TevraEngine
