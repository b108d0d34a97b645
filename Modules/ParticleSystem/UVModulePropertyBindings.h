#pragma once
// The texture-sheet module's animatable properties: its switch, the frame curves' scalars, the
// frame rate and the speed range. Its settings are read while render data are built, so writes
// also wait for those jobs.
#include "Modules/ParticleSystem/ParticleSystemModulePropertyBindings.h"

class UVModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    void AddEntries(std::vector<PropertyBindingEntry>& entries) override;
    float GetValue(ParticleSystem& system, int index) const override;
    void SetValue(ParticleSystem& system, int index, float value) const override;
};
