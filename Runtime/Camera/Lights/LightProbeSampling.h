#pragma once
// Light-probe values for one object, read from the scene's probe data: the SH of a probe or the
// weighted sum over a tetrahedron of probes, and how much each light (or each shadow-mask
// channel) is occluded there. Missing data gives neutral values: zero SH, occlusion 1.
//
//   LightProbeSample sample;             // filled by the tetrahedron search (index -1 without data)
//   float sh[27];
//   InterpolateLightProbeSH(data, sample, 4, sh);
//
// Any thread; the data is read only.
#include <cstdint>
#include "Runtime/Graphics/LightProbes/LightProbeTetrahedra.h"

constexpr int kLightProbeCoefficientCount = 27;

// Per probe: up to four lights, their occlusion there and each one's shadow-mask channel (-1: none).
struct LightProbeOcclusionRecord
{
    int32_t lightIndices[4];
    float occlusion[4];
    int8_t channels[4];
};

// The scene's probes; every pointer may be null (no such data).
struct LightProbeData
{
    // The probe set's cells (only their probe indices are read here).
    const LightProbeTetrahedron* tetrahedra = nullptr;
    uint32_t tetrahedronCount = 0;
    // 27 floats per probe.
    const float* bakedCoefficients = nullptr;
    const float* realtimeCoefficients = nullptr;
    uint32_t probeCount = 0;
    const LightProbeOcclusionRecord* occlusion = nullptr;
    float realtimeWeight = 0.0f;
};

// With `tetrahedron` the index is a tetrahedron and the weights barycentric; else a probe or -1.
struct LightProbeSample
{
    float weights[4] = {0, 0, 0, 0};
    int32_t index = -1;
    bool tetrahedron = false;
};

// Mode 2 baked, 3 real-time times the real-time weight, 4 both; other modes or indices: zero.
void GetLightProbeSH(const LightProbeData& data, int32_t probe, int mode, float out[kLightProbeCoefficientCount]);
void InterpolateLightProbeSH(const LightProbeData& data, const LightProbeSample& sample, int mode,
                             float out[kLightProbeCoefficientCount]);
// 1 for a negative light index, without occlusion data, or where a probe does not list the light.
float GetLightProbeOcclusion(const LightProbeData& data, const LightProbeSample& sample, int32_t lightIndex);
// The four shadow-mask channels; a channel that no entry names is 1.
void GetProbesOcclusion(const LightProbeData& data, const LightProbeSample& sample, float out[4]);
