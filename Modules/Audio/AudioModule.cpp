// The audio module joins the engine at the static start-up walk: its script calls are registered
// there. The sound system itself (kit, manager, listeners, mixing) is not built yet.
#include "Modules/Audio/AudioBindings.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
void StartAudioModule(void*)
{
    RegisterAudioBindings();
}
StaticCallbackNode s_StartNode(&StartAudioModule, nullptr, kStaticCallbackOrderDefault);
} // namespace
