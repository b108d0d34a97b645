/*
 * Fills six cube faces from the ambient colours of the render settings and hashes those colours
 * with the ambient mode. Gradient mode gives each face one colour, skybox mode is refused, and the
 * remaining modes fill the whole cube with the sky colour. Fill and hash both work on linear
 * colours, but the gradient fill rounds to 8 bits first, so two hashes can differ where the texels
 * are equal.
 */
#include "Runtime/Camera/Skybox/SkyboxProcessor.h"
#include <cmath>
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Utilities/SpookyV2.h"

namespace
{
constexpr int32_t kSkyboxProcessorAmbientSkybox = 0;
constexpr int32_t kSkyboxProcessorAmbientGradient = 1;
constexpr uint32_t kSkyboxProcessorHashConstant = 0x0C02D526;

// The two hash words are both seed and result, so each call chains onto the earlier ones and the
// order of calls shapes the final hash.
void SkyboxProcessorHashInto(Hash128& hash, const void* bytes, size_t size)
{
    SpookyHash::Hash128(bytes, size, &hash.hashData.u64[0], &hash.hashData.u64[1]);
}

uint8_t SkyboxProcessorToByte(float value)
{
    const float clamped = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
    // Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
    return uint8_t(clamped * 255.0f + 0.5f);
}

// One face of a gamma-encoded colour at intensity 1, as an 8-bit image would give it.
void SkyboxProcessorFillFace(float* face, int32_t resolution, const ColorRGBAf& colour)
{
    const float texel[4] = {GammaToLinearSpace(SkyboxProcessorToByte(colour.r) / 255.0f),
                            GammaToLinearSpace(SkyboxProcessorToByte(colour.g) / 255.0f),
                            GammaToLinearSpace(SkyboxProcessorToByte(colour.b) / 255.0f), 1.0f};
    for (int32_t i = 0; i < resolution * resolution; ++i)
        for (int c = 0; c < 4; ++c)
            face[i * 4 + c] = texel[c];
}

ColorRGBAf SkyboxProcessorLinear(const ColorRGBAf& colour)
{
    return ColorRGBAf(GammaToLinearSpace(colour.r), GammaToLinearSpace(colour.g), GammaToLinearSpace(colour.b),
                      colour.a);
}
} // namespace

bool ProcessSkybox(const RenderSettings* settings, int32_t resolution, float* output)
{
    if (output == nullptr || settings == nullptr || resolution <= 0)
        return false;
    const int32_t mode = settings->GetAmbientMode();
    // Counted in floats: at resolution 16 a face takes 16 * 16 * 4 = 1024, so face 2 starts at
    // output + 2048.
    const size_t faceFloats = size_t(resolution) * size_t(resolution) * 4;
    if (mode == kSkyboxProcessorAmbientSkybox)
        return false;
    if (mode == kSkyboxProcessorAmbientGradient)
    {
        const ColorRGBAf& sky = settings->GetAmbientSkyColor();
        const ColorRGBAf& equator = settings->GetAmbientEquatorColor();
        const ColorRGBAf& ground = settings->GetAmbientGroundColor();
        // Faces run +x, -x, +y, -y, +z, -z, which puts the sky at index 2 and the ground at 3.
        const ColorRGBAf* faces[6] = {&equator, &equator, &sky, &ground, &equator, &equator};
        for (int face = 0; face < 6; ++face)
            SkyboxProcessorFillFace(output + face * faceFloats, resolution, *faces[face]);
        return true;
    }
    // Unlike the gradient faces, the flat colour is neither clamped nor rounded to 8 bits here,
    // and it keeps its own alpha.
    const ColorRGBAf linear = SkyboxProcessorLinear(settings->GetAmbientSkyColor());
    for (size_t i = 0; i < faceFloats * 6; i += 4)
    {
        output[i + 0] = linear.r;
        output[i + 1] = linear.g;
        output[i + 2] = linear.b;
        output[i + 3] = linear.a;
    }
    return true;
}

Hash128 GetEnvironmentHash(const RenderSettings* settings)
{
    Hash128 hash;
    if (settings == nullptr)
        return hash;
    const int32_t mode = settings->GetAmbientMode();
    if (mode == kSkyboxProcessorAmbientGradient)
    {
        const ColorRGBAf colours[3] = {SkyboxProcessorLinear(settings->GetAmbientSkyColor()),
                                       SkyboxProcessorLinear(settings->GetAmbientEquatorColor()),
                                       SkyboxProcessorLinear(settings->GetAmbientGroundColor())};
        for (const ColorRGBAf& colour : colours)
            SkyboxProcessorHashInto(hash, &colour, sizeof(colour));
    }
    else
    {
        const ColorRGBAf& sky = settings->GetAmbientSkyColor();
        // A black sky adds no colour bytes, whatever its alpha; only the mode and the constant are
        // then hashed.
        if (sky.r != 0.0f || sky.g != 0.0f || sky.b != 0.0f)
        {
            const ColorRGBAf linear = SkyboxProcessorLinear(sky);
            SkyboxProcessorHashInto(hash, &linear, sizeof(linear));
        }
    }
    // The mode is hashed as well, so equal colours under different modes still feed different
    // bytes.
    const float modeValue = float(mode);
    SkyboxProcessorHashInto(hash, &modeValue, sizeof(modeValue));
    SkyboxProcessorHashInto(hash, &kSkyboxProcessorHashConstant, sizeof(kSkyboxProcessorHashConstant));
    return hash;
}
