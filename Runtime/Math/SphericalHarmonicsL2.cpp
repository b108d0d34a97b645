/*
 * Accumulates light into 27 floats, nine per colour channel, and packs them into seven shader
 * vectors. The Add methods and += add to what the probe already holds, so a new probe needs
 * SetZero first. Alpha is ignored throughout. GetProbeShaderConstants uses no probe: it fills the
 * same seven vectors from a property sheet.
 */
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include <cstring>

const char* const kProbeShaderVectorNames[7] = {
    "tevra_SHAr", "tevra_SHAg", "tevra_SHAb", "tevra_SHBr", "tevra_SHBg", "tevra_SHBb", "tevra_SHC",
};

void SphericalHarmonicsL2::SetZero()
{
    std::memset(sh, 0, sizeof(sh));
}

SphericalHarmonicsL2& SphericalHarmonicsL2::operator+=(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
    return *this;
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbient(const ColorRGBAf& color)
{
    GetCoefficient(0, 0) += color.r;
    GetCoefficient(1, 0) += color.g;
    GetCoefficient(2, 0) += color.b;
}

// Signs pair with EvaluateSHBasis and cancel in the product: for direction (0, 1, 0), basis[1] is
// -0.4886, times -0.3257 gives +0.159.
const float kSHBandWeights[SphericalHarmonicsL2::kCoeffCount] = {
    0.28209478f, -0.32573497f, 0.32573497f, -0.32573497f, 0.2731371f, -0.2731371f, 0.07884789f, -0.2731371f, 0.13656854f,
};

void EvaluateSHBasis(const Vector3f& d, float out[SphericalHarmonicsL2::kCoeffCount])
{
    const float x = d.x, y = d.y, z = d.z;
    // Basis terms, each times its normalisation constant.
    out[0] = 0.2820948f;
    out[1] = -y * 0.48860252f;
    out[2] = z * 0.48860252f;
    out[3] = -x * 0.48860252f;
    out[4] = x * y * 1.0925485f;
    out[5] = -y * z * 1.0925485f;
    out[6] = (z * z - 0.33333334f) * 0.9461747f;
    out[7] = -x * z * 1.0925485f;
    out[8] = (x * x - y * y) * 0.54627424f;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& d, const ColorRGBAf& color)
{
    float basis[kCoeffCount];
    EvaluateSHBasis(d, basis);
    const float channel[kColorChannels] = {color.r * 2.956793f, color.g * 2.956793f, color.b * 2.956793f};
    for (int ch = 0; ch < kColorChannels; ++ch)
        for (int k = 0; k < kCoeffCount; ++k)
            GetCoefficient(ch, k) += basis[k] * kSHBandWeights[k] * channel[ch];
}

void SphericalHarmonicsL2::GetShaderConstants(Vector4f out[7]) const
{
    for (int ch = 0; ch < kColorChannels; ++ch)
    {
        const float* c = sh + ch * kCoeffCount;
        // The term 3 * c[6] * (z * z - 1/3) splits in two: its constant part, -c[6], joins c[0]
        // here, and 3 * c[6] goes to the second vector.
        out[ch] = Vector4f(c[3], c[1], c[2], c[0] - c[6]);
        out[3 + ch] = Vector4f(c[4], c[5], 3.0f * c[6], c[7]);
    }
    out[6] = Vector4f(GetCoefficient(0, 8), GetCoefficient(1, 8), GetCoefficient(2, 8), 1.0f);
}

bool SphericalHarmonicsL2::operator==(const SphericalHarmonicsL2& other) const
{
    // Written as !(a == b) so that a NaN coefficient makes probes unequal, even a probe and
    // itself.
    for (int i = 0; i < kFloatCount; ++i)
        if (!(sh[i] == other.sh[i]))
            return false;
    return true;
}

void GetProbeShaderConstants(const ProbeVectorProperties* sheet, Vector4f out[7])
{
    // Defaults come before the null checks, so an early return still leaves out fully set.
    for (int k = 0; k < 7; ++k)
        out[k] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    out[6].w = 1.0f;
    if (sheet == nullptr || sheet->nameIDs == nullptr || sheet->descriptors == nullptr || sheet->data == nullptr)
        return;

    const int32_t kBuiltinBit = 1 << 30;
    for (int i = sheet->begin < 0 ? 0 : sheet->begin; i < sheet->end; ++i)
    {
        const int32_t nameID = sheet->nameIDs[i];
        if ((nameID & kBuiltinBit) == 0 || nameID < 0)
            continue;
        // Index 74 gives k = 6, the SHC vector; indices below 68 give a negative k.
        const int k = (nameID & (kBuiltinBit - 1)) - kProbeShaderVectorBuiltinIndex;
        if (k < 0 || k >= 7)
            continue;
        const size_t offset = sheet->descriptors[i] & 0xFFFFFu;
        // The first test keeps the unsigned subtraction from wrapping. With 32 bytes of data,
        // offset 16 just fits and offset 20 leaves 12 bytes, too few.
        if (offset > sheet->dataSize || sheet->dataSize - offset < sizeof(Vector4f))
            continue;
        std::memcpy(&out[k], sheet->data + offset, sizeof(Vector4f));
    }
}
