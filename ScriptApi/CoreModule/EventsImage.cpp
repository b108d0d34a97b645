// The core module's event classes, a part of the module's image after the object classes: a
// call skips listeners whose engine-object target was destroyed, and stored listeners name
// engine objects.
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GenericListenerCalls.h"
#include "ScriptApi/CoreModule/StoredListeners.h"
#include "ScriptApi/CoreModule/TevraEvent.h"

namespace TevraEngine
{
namespace
{
void DefineEvents(osk::Image& image)
{
    Events::DefineGenericListenerCalls(image);
    Events::DefineStoredListeners(image);
    Events::DefineTevraEvents(image);
}

osk::ImageRegistration s_EventsPart(kCoreModuleImageName, &DefineEvents, kCoreModuleServicesPart);
} // namespace
} // namespace TevraEngine
