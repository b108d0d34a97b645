// The particle systems' side of the cameras' light culling: the listener through which the lights
// modules' lights reach the cameras that see their systems' renderers.
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Lights/LightCulling.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

void ParticleSystem::LightsCallback(const LightCullingListenerState& state, dynamic_array<ActiveLight>& lights,
                                    uint64_t& counter, int32_t type)
{
    if (state.results == nullptr)
        return;
    // The systems whose renderer the camera sees; each light is still culled against the view.
    for (BaseRenderer* seen : state.results->visibleRenderersByType[kRendererParticleSystem])
    {
        ParticleSystem* system = GetParticleSystemOf(*static_cast<ParticleSystemRenderer*>(static_cast<Renderer*>(seen)));
        if (system == nullptr || !system->m_Modules.lights.enabled)
            continue;
        // The lists must not change while they are walked.
        SyncJobs(*system, false);
        system->m_Modules.lights.AppendVisibleLights(state, lights, counter, type);
    }
}

void ParticleSystem::RegisterLightsCallback()
{
    auto& listeners = GlobalCallbacks::Get().lightCullingListeners;
    if (!listeners.Contains(&LightsCallback))
        listeners.Register(&LightsCallback);
}

void ParticleSystem::UnregisterLightsCallback()
{
    GlobalCallbacks::Get().lightCullingListeners.Unregister(&LightsCallback);
}
