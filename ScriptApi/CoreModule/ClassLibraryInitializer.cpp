// TevraEngine.ClassLibraryInitializer: the class library's start-up hook, which the engine finds
// by name and calls once the runtime runs: script console output goes to the engine's console.
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/StaticClass.h"
#include "ScriptApi/CoreModule/TevraLogWriter.h"

namespace TevraEngine
{
namespace
{
void Init()
{
    TevraLogWriter::Init();
}

void DefineClassLibraryInitializer(osk::Image& image)
{
    StaticClassBuilder(image, "ClassLibraryInitializer")
        .Method("Init", &osk::StaticInvoker<&Init>::Invoke, osk::ByVal(osk::Corlib().voidClass), {},
                osk::kMethodAttributePrivate | osk::kMethodAttributeStatic)
        .Done();
}
osk::ImageRegistration s_ClassLibraryInitializerPart(kCoreModuleImageName, &DefineClassLibraryInitializer,
                                                     kCoreModuleServicesPart);
} // namespace
} // namespace TevraEngine
