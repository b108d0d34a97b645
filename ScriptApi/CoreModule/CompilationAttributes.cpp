// Attributes that the scripting host and the script field serializer test by class: on an
// assembly (built for the editor), on a class (extends a native class, kept by the linker, stored
// in binary form, all its private fields serialized). Only their presence means something.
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
    {"TevraEngine", "AssemblyIsEditorAssembly"},    {"TevraEngine", "ExtensionOfNativeClassAttribute"},
    {"TevraEngine", "PreferBinarySerialization"},   {"TevraEngine", "SerializePrivateVariables"},
    {"TevraEngine.Scripting", "PreserveAttribute"},
};

void DefineCompilationAttributes(osk::Image& image)
{
    for (const auto& attribute : kAttributes)
        osk::ClassBuilder(image, attribute.namespaze, attribute.name, sizeof(osk::Object))
            .Parent(osk::Corlib().attribute)
            .Sealed()
            .Done();
}
osk::ImageRegistration s_CompilationAttributesPart(kCoreModuleImageName, &DefineCompilationAttributes,
                                                   kCoreModuleValueTypesPart);
} // namespace
} // namespace TevraEngine
