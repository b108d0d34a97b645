#pragma once
// The particle module's implementation of IParticleSystem, installed as the engine's particle
// interface by the module registry's initialise phase and removed by its cleanup phase.
#include "Runtime/BaseClasses/IParticleSystem.h"

class ParticlesModule : public IParticleSystem
{
public:
    void SyncAllSystems() override;
};

// The module registry's callbacks (also for tests): the first installs the interface once, the
// second removes what the first installed and does nothing without it.
void InitializeParticlesModule();
void CleanupParticlesModule();
bool IsParticlesModuleInitialized();
// Fills the two player-loop slots of the update manager's passes; the start-up does, and tests
// whose loop was emptied do again.
void InstallParticlePlayerLoopSystems();
