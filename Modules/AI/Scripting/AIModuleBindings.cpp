#include "Modules/AI/Scripting/AIModuleBindings.h"

namespace
{
bool s_Registered = false;
} // namespace

void RegisterAIModuleBindings()
{
    // The runtime keeps registered bodies for the life of the process.
    if (s_Registered)
        return;
    s_Registered = true;
    RegisterNavMeshBindings();
    RegisterNavMeshPathBindings();
    RegisterNavMeshAgentBindings();
}
