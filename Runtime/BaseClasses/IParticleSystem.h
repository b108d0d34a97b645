#pragma once
// The particle module's interface to the core: fetched with GetParticlesInterface
// (ModuleInterfaces.h), null while no particle module runs. Main thread.
//
//   if (IParticleSystem* particles = GetParticlesInterface())
//       particles->SyncAllSystems();
class IParticleSystem
{
public:
    IParticleSystem() = default;
    IParticleSystem(const IParticleSystem&) = delete;
    IParticleSystem& operator=(const IParticleSystem&) = delete;
    virtual ~IParticleSystem() {}

    // Waits until no particle work of any system is running.
    virtual void SyncAllSystems() = 0;
};
