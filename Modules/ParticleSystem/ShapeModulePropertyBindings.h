#pragma once
// The shape module's animatable properties: its switch and the settings named by the shape's
// property list (radius, arc, thickness, angle, length, box thickness, the mesh settings, the
// direction and position amounts, the shape's position, rotation and scale, the clip threshold).
#include "Modules/ParticleSystem/ParticleSystemModulePropertyBindings.h"

class ShapeModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    void AddEntries(std::vector<PropertyBindingEntry>& entries) override;
    float GetValue(ParticleSystem& system, int index) const override;
    void SetValue(ParticleSystem& system, int index, float value) const override;
};
