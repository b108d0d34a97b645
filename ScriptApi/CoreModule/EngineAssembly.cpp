// "TevraEngine.dll", the engine's first assembly: it holds no class of its own. The scripting
// host finds every engine class through it (the modules' classes, the core module's first), so
// it must be an image of the build for engine objects to get their script classes.
#include "Platform/ScriptRuntime/ClassRegistry.h"

namespace TevraEngine
{
namespace
{
void DefineEngineAssembly(osk::Image&) {}
osk::ImageRegistration s_EngineAssembly("TevraEngine.dll", &DefineEngineAssembly, 0);
} // namespace
} // namespace TevraEngine
