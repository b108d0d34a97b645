// The core module's event classes, a part of the module's image after the object classes: a
// call skips listeners whose engine-object target was destroyed.
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ListenerCall.h"
#include "ScriptApi/CoreModule/ListenerCallList.h"

namespace TevraEngine
{
namespace
{
void DefineEvents(osk::Image& image)
{
    Events::DefineListenerCalls(image);
    Events::DefineListenerCallList(image);
}

osk::ImageRegistration s_EventsPart(kCoreModuleImageName, &DefineEvents, kCoreModuleServicesPart);
} // namespace
} // namespace TevraEngine
