// Attribute classes whose meaning is their presence on a class or field, which the engine tests by
// class: the markers of the native-container types (the first four mark the engine's native array
// type) and of the fields of jobs, two that the engine's own script classes carry, and those of
// assemblies and classes that the scripting host and the script field serializer test (built for
// the editor, extends a native class, kept by the linker, stored in binary form, all private
// fields serialized). Their constructors only run the base attribute constructor.
#include "ScriptApi/CoreModule/MarkerAttribute.h"

namespace TevraEngine
{
// Each marker is its own C++ struct; they live apart from the engine's other names.
namespace Markers
{
TEVRA_MARKER_ATTRIBUTE(NativeContainerAttribute, "Tevra.Collections.LowLevel.Unsafe")
TEVRA_MARKER_ATTRIBUTE(NativeContainerSupportsMinMaxWriteRestrictionAttribute, "Tevra.Collections.LowLevel.Unsafe")
TEVRA_MARKER_ATTRIBUTE(NativeContainerSupportsDeallocateOnJobCompletionAttribute, "Tevra.Collections.LowLevel.Unsafe")
TEVRA_MARKER_ATTRIBUTE(NativeContainerSupportsDeferredConvertListToArray, "Tevra.Collections.LowLevel.Unsafe")
TEVRA_MARKER_ATTRIBUTE(NativeDisableUnsafePtrRestrictionAttribute, "Tevra.Collections.LowLevel.Unsafe")
TEVRA_MARKER_ATTRIBUTE(NativeSetThreadIndexAttribute, "Tevra.Collections.LowLevel.Unsafe")
TEVRA_MARKER_ATTRIBUTE(NativeContainerIsAtomicWriteOnlyAttribute, "Tevra.Collections.LowLevel.Unsafe")
TEVRA_MARKER_ATTRIBUTE(NativeContainerIsReadOnlyAttribute, "Tevra.Collections.LowLevel.Unsafe")
TEVRA_MARKER_ATTRIBUTE(NativeContainerNeedsThreadIndexAttribute, "Tevra.Collections.LowLevel.Unsafe")
TEVRA_MARKER_ATTRIBUTE(NativeDisableContainerSafetyRestrictionAttribute, "Tevra.Collections.LowLevel.Unsafe")
TEVRA_MARKER_ATTRIBUTE(NativeSetClassTypeToNullOnScheduleAttribute, "Tevra.Collections.LowLevel.Unsafe")
TEVRA_MARKER_ATTRIBUTE(DeallocateOnJobCompletionAttribute, "Tevra.Collections")
TEVRA_MARKER_ATTRIBUTE(NativeDisableParallelForRestrictionAttribute, "Tevra.Collections")
TEVRA_MARKER_ATTRIBUTE(NativeFixedLengthAttribute, "Tevra.Collections")
TEVRA_MARKER_ATTRIBUTE(NativeMatchesParallelForLengthAttribute, "Tevra.Collections")
TEVRA_MARKER_ATTRIBUTE(ReadOnlyAttribute, "Tevra.Collections")
TEVRA_MARKER_ATTRIBUTE(WriteOnlyAttribute, "Tevra.Collections")
TEVRA_MARKER_ATTRIBUTE(ExcludeFromObjectFactoryAttribute, "TevraEngine")
TEVRA_MARKER_ATTRIBUTE(ExcludeFromPresetAttribute, "TevraEngine")
TEVRA_MARKER_ATTRIBUTE(AssemblyIsEditorAssembly, "TevraEngine")
TEVRA_MARKER_ATTRIBUTE(ExtensionOfNativeClassAttribute, "TevraEngine")
TEVRA_MARKER_ATTRIBUTE(PreferBinarySerialization, "TevraEngine")
TEVRA_MARKER_ATTRIBUTE(SerializePrivateVariables, "TevraEngine")
TEVRA_MARKER_ATTRIBUTE(PreserveAttribute, "TevraEngine.Scripting")
} // namespace Markers
} // namespace TevraEngine
