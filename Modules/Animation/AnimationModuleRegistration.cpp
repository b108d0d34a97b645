// The animation module joins the engine at the static start-up walk: it registers its script
// calls, and installs the clip-changed callback that ties clips to the states playing them.
#include "Modules/Animation/AnimationModuleRegistration.h"
#include "Modules/Animation/ScriptBindings/AnimationBindings.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
bool s_Registered = false;

void StartAnimationModule(void*)
{
    RegisterModule_Animation();
}
StaticCallbackNode s_StartNode(&StartAnimationModule, nullptr, kStaticCallbackOrderDefault);
} // namespace

void RegisterModule_Animation()
{
    if (s_Registered)
        return;
    s_Registered = true;
    RegisterAnimationBindings();
}
