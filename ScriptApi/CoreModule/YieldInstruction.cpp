#include "ScriptApi/CoreModule/YieldInstruction.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
// The base object constructor does nothing.
void YieldInstruction::Ctor(YieldInstruction*) {}

OSK_DEFINE_CLASS(YieldInstruction, kCoreModuleImageName, "TevraEngine")
{
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
}
} // namespace TevraEngine
