#pragma once
// Order-2 spherical-harmonics light probe: nine coefficients per colour channel, and their
// packing into the seven probe vectors the shaders read.
#include <cstddef>
#include <cstdint>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

// Coefficient order within a channel: constant; y; z; x; xy; yz; z^2 - 1/3; xz; x^2 - y^2.
struct SphericalHarmonicsL2
{
    enum
    {
        kCoeffCount = 9,
        kColorChannels = 3,
        kFloatCount = kCoeffCount * kColorChannels
    };

    float sh[kFloatCount]; // channel-major: red 0..8, green 0..8, blue 0..8

    float& GetCoefficient(int channel, int index) { return sh[channel * kCoeffCount + index]; }
    float GetCoefficient(int channel, int index) const { return sh[channel * kCoeffCount + index]; }

    void SetZero();
    SphericalHarmonicsL2& operator+=(const SphericalHarmonicsL2& other);
    // this += other * weight
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    void AddAmbient(const ColorRGBAf& color);
    // Light from the unit direction with the given colour.
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);

    // The seven probe vectors in the order of kProbeShaderVectorNames.
    void GetShaderConstants(Vector4f out[7]) const;

    bool operator==(const SphericalHarmonicsL2& other) const;
    bool operator!=(const SphericalHarmonicsL2& other) const { return !(*this == other); }
};

// The nine basis functions at a unit direction, each times its normalisation constant, and the
// band weight of each coefficient (its sign follows the basis), which turns a projection into
// the probe's convolved form.
void EvaluateSHBasis(const Vector3f& direction, float out[SphericalHarmonicsL2::kCoeffCount]);
extern const float kSHBandWeights[SphericalHarmonicsL2::kCoeffCount];

// Names of the probe vectors: SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC. Their built-in
// property indices are kProbeShaderVectorBuiltinIndex + k.
extern const char* const kProbeShaderVectorNames[7];
inline constexpr int kProbeShaderVectorBuiltinIndex = 68;

// 8-bit colours (34, 44, 54) and (35, 31, 32) over 255, defined with the probe code.
inline constexpr ColorRGBAf kProbeDefaultColorA(0.13333334f, 0.17254902f, 0.21176471f, 1.0f);
inline constexpr ColorRGBAf kProbeDefaultColorB(0.13725491f, 0.12156863f, 0.1254902f, 1.0f);

// The vector properties of a material's property sheet, as the probe lookup reads them:
// entries [begin, end) of the sheet's name IDs (bit 30 set for a built-in name, whose index
// is then the low 30 bits) and descriptors (the low 20 bits are the byte offset of the
// four-float value in the data buffer).
struct ProbeVectorProperties
{
    const int32_t* nameIDs;
    const uint32_t* descriptors;
    int begin;
    int end;
    const uint8_t* data;
    size_t dataSize;
};

// The defaults of the seven probe vectors (all zero except SHC.w = 1), each replaced by the
// sheet's value when it holds the vector's built-in name. sheet may be null. Entries whose
// value would lie outside the data buffer are ignored.
void GetProbeShaderConstants(const ProbeVectorProperties* sheet, Vector4f out[7]);
