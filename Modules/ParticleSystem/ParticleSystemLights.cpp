// The particle systems' side of the cameras' light culling: the listener through which the lights
// modules' lights reach every camera.
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Runtime/Camera/Lights/LightCulling.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

void ParticleSystem::LightsCallback(const LightCullingListenerState& state, dynamic_array<ActiveLight>& lights,
                                    uint64_t& counter, int32_t type)
{
    ParticleUpdateManager* manager = GetParticleUpdateManagerPtr();
    if (manager == nullptr)
        return;
    // Every listed system, not only those whose renderer the camera sees: each light is still
    // culled against the view on its own.
    for (ParticleSystem* system : manager->GetSystems())
    {
        if (!system->m_Modules.lights.enabled)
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
