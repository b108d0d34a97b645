// The render-time modules: the particle renderer draws copies of the particles' colours tinted
// by colour over lifetime and colour by speed, so the stored colours never change.
#include <cstring>
#include "Modules/ParticleSystem/ParticleSystem.h"

void ParticleSystem::ApplyRenderTimeModules(const ParticleSystemModules& modules, const ParticleBuffer& buffer,
                                            ColorRGBA32* colors)
{
    const size_t count = buffer.GetParticleCount();
    static_assert(sizeof(ColorRGBA32) == sizeof(uint32_t), "packed colours");
    std::memcpy(colors, buffer.color.data(), count * sizeof(uint32_t));
    if (modules.color.enabled)
        modules.color.Update(buffer, colors);
    if (modules.colorBySpeed.enabled)
        modules.colorBySpeed.Update(buffer, colors);
}
