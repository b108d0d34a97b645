// TevraEngine.ClassLibraryInitializer: the class library's start-up hook, which the engine finds
// by name and calls once the runtime runs: script console output goes to the engine's console.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/TevraLogWriter.h"

namespace TevraEngine
{
struct ClassLibraryInitializer : osk::Object
{
    OSK_CLASS(osk::Object);
    static void Init() { TevraLogWriter::Init(); }
};

OSK_DEFINE_CLASS(ClassLibraryInitializer, kCoreModuleImageName, "TevraEngine")
{
    d.StaticClass();
    OSK_METHOD(Init, osk::kPrivate);
}
} // namespace TevraEngine
