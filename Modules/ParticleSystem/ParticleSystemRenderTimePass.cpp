// The render-time pass: what the renderer draws of each particle beyond the simulation, its
// displayed colour (tinted by colour over lifetime and colour by speed) and its frame of the
// texture sheet, computed into the renderer's own arrays so the particles' stored colours never
// change.
#include <cmath>
#include <cstring>
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
// 2^x and log2 x by the short polynomials the pass uses for every colour channel.
float FastLog2(float x)
{
    int e = 0;
    const float m = std::frexp(x, &e); // x = m × 2^e, m in [0.5, 1)
    const float f = 2.0f * m - 1.0f;
    return float(e - 1) + f * 1.4379071f + f * f * (f * 0.19438113f - 0.6322882f);
}

float FastExp2(float p)
{
    const float i = std::floor(p);
    const float r = p - i;
    return std::ldexp(1.0f + r * 0.6822701f + r * r * 0.31772992f, int(i));
}

// One sRGB byte as a linear byte (IEC 61966-2-1).
uint8_t GammaByteToLinear(uint8_t byte)
{
    const float c = float(byte) / 255.0f;
    float base, exponent;
    if (c <= 0.04045f)
    {
        base = c * 0.07739938f;
        exponent = 1.0f;
    }
    else if (c < 1.0f)
    {
        base = (c + 0.055f) * 0.94786733f;
        exponent = 2.4f;
    }
    else
    {
        base = c;
        exponent = 2.2f;
    }
    if (!(base > 0.0f))
        return 0;
    const float product = std::max(exponent * FastLog2(base), -127.0f);
    const float linear = std::min(std::max(FastExp2(product), 0.0f), 1.0f);
    return uint8_t(linear * 255.0f + 0.5f);
}
} // namespace

void ParticleSystem::RenderTimePass(const ParticleSystemModules& modules, const ParticleBuffer& particles,
                                    const ParticleRenderTimeOutput& output, bool linear, int32_t meshCount)
{
    const size_t count = particles.GetParticleCount();
    const size_t padded = (count + 3) & ~size_t(3);
    if (output.colors != nullptr)
    {
        // The slots past the last particle are the output's own: cleared, never read from the buffer.
        if (count != 0)
            std::memcpy(output.colors, particles.color.data(), count * sizeof(uint32_t));
        for (size_t i = count; i < padded; ++i)
            output.colors[i] = 0;
        static_assert(sizeof(ColorRGBA32) == sizeof(uint32_t), "packed colours");
        ColorRGBA32* tinted = reinterpret_cast<ColorRGBA32*>(output.colors);
        if (modules.color.enabled)
            modules.color.Update(particles, tinted);
        if (modules.colorBySpeed.enabled)
            modules.colorBySpeed.Update(particles, tinted);
        if (linear)
            for (size_t i = 0; i < padded; ++i)
            {
                uint8_t bytes[4];
                std::memcpy(bytes, &output.colors[i], 4);
                for (int channel = 0; channel < 3; ++channel)
                    bytes[channel] = GammaByteToLinear(bytes[channel]);
                std::memcpy(&output.colors[i], bytes, 4);
            }
    }
    if (modules.uv.enabled && output.frameValues != nullptr)
        modules.uv.Update(particles, output.frameValues, meshCount);
}
