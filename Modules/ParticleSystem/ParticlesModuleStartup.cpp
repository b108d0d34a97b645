// The particle system module joins the engine at the static start-up walk: its script calls are
// registered there. The simulation, its modules and the particle renderer are not built yet.
#include "Modules/ParticleSystem/ParticleSystemBindings.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
void StartParticleSystemModule(void*)
{
    RegisterParticleSystemBindings();
}
StaticCallbackNode s_StartNode(&StartParticleSystemModule, nullptr, kStaticCallbackOrderDefault);
} // namespace
