/*
 * Reads a sample from the scene's probe arrays and returns SH coefficients or occlusion for it.
 * SampleProbes turns either kind of sample into a short list of probe indices and weights, and the
 * tetrahedron path of the SH function and both occlusion functions sum over that list.
 * GetLightProbeSH is the one place that reads the coefficient arrays, so mode handling and index
 * checks for SH stay there. Outputs are set to neutral values first, so an early return leaves a
 * usable result.
 */
#include "Runtime/Camera/Lights/LightProbeSampling.h"
#include <cstddef>

namespace
{
// The probes of a sample with their weights: one with weight 1, or a tetrahedron's three or four.
int SampleProbes(const LightProbeData& data, const LightProbeSample& sample, int32_t probes[4], float weights[4])
{
    if (!sample.tetrahedron)
    {
        // The sign is tested before the cast, since -1 as uint32_t would be a huge index.
        if (sample.index < 0 || uint32_t(sample.index) >= data.probeCount)
            return 0;
        probes[0] = sample.index;
        weights[0] = 1.0f;
        return 1;
    }
    if (data.tetrahedra == nullptr || sample.index < 0 || uint32_t(sample.index) >= data.tetrahedronCount)
        return 0;
    const LightProbeTetrahedron& t = data.tetrahedra[sample.index];
    // A negative fourth index marks a cell of three probes, so the fourth weight is not read.
    const int count = t.indices[3] < 0 ? 3 : 4;
    int used = 0;
    for (int i = 0; i < count; ++i)
    {
        if (t.indices[i] < 0 || uint32_t(t.indices[i]) >= data.probeCount)
            continue;
        // Accepted probes are packed to the front, so callers can loop up to the returned count
        // without testing indices again.
        probes[used] = t.indices[i];
        weights[used] = sample.weights[i];
        ++used;
    }
    return used;
}
} // namespace

void GetLightProbeSH(const LightProbeData& data, int32_t probe, int mode, float out[kLightProbeCoefficientCount])
{
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        out[i] = 0.0f;
    if (probe < 0 || uint32_t(probe) >= data.probeCount || mode < 2 || mode > 4)
        return;
    // Coefficients lie probe after probe: probe 2 starts at float 54. The size_t cast keeps the
    // product from overflowing 32 bits.
    const size_t base = size_t(probe) * kLightProbeCoefficientCount;
    if ((mode == 2 || mode == 4) && data.bakedCoefficients != nullptr)
    {
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            out[i] += data.bakedCoefficients[base + i];
    }
    if ((mode == 3 || mode == 4) && data.realtimeCoefficients != nullptr)
    {
        // Added rather than assigned, because mode 4 has already put the baked part in out.
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            out[i] += data.realtimeCoefficients[base + i] * data.realtimeWeight;
    }
}

void InterpolateLightProbeSH(const LightProbeData& data, const LightProbeSample& sample, int mode,
                             float out[kLightProbeCoefficientCount])
{
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        out[i] = 0.0f;
    if (!sample.tetrahedron)
    {
        // Here the index names a probe, not a cell; GetLightProbeSH handles -1 by leaving zeros.
        GetLightProbeSH(data, sample.index, mode, out);
        return;
    }
    int32_t probes[4];
    float weights[4];
    const int count = SampleProbes(data, sample, probes, weights);
    float probe[kLightProbeCoefficientCount];
    for (int p = 0; p < count; ++p)
    {
        GetLightProbeSH(data, probes[p], mode, probe);
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            out[i] += probe[i] * weights[p];
    }
}

float GetLightProbeOcclusion(const LightProbeData& data, const LightProbeSample& sample, int32_t lightIndex)
{
    if (lightIndex < 0 || data.occlusion == nullptr)
        return 1.0f;
    int32_t probes[4];
    float weights[4];
    const int count = SampleProbes(data, sample, probes, weights);
    if (count == 0)
        return 1.0f;
    float sum = 0.0f;
    for (int p = 0; p < count; ++p)
    {
        const LightProbeOcclusionRecord& record = data.occlusion[probes[p]];
        // A probe that does not list the light counts as unoccluded. With two probes of weight
        // 0.5, one storing 0.2 and the other without the light, the sum is 0.1 + 0.5 = 0.6.
        float value = 1.0f;
        for (int e = 0; e < 4; ++e)
        {
            if (record.lightIndices[e] == lightIndex)
            {
                value = record.occlusion[e];
                break;
            }
        }
        sum += value * weights[p];
    }
    return sum;
}

void GetProbesOcclusion(const LightProbeData& data, const LightProbeSample& sample, float out[4])
{
    for (int c = 0; c < 4; ++c)
        out[c] = 1.0f;
    if (data.occlusion == nullptr)
        return;
    int32_t probes[4];
    float weights[4];
    const int count = SampleProbes(data, sample, probes, weights);
    float sums[4] = {0, 0, 0, 0};
    // Tells a channel whose sum is truly 0 (fully occluded) from one that had no entry, which
    // keeps its 1.
    bool named[4] = {false, false, false, false};
    for (int p = 0; p < count; ++p)
    {
        const LightProbeOcclusionRecord& record = data.occlusion[probes[p]];
        for (int e = 0; e < 4; ++e)
        {
            const int channel = record.channels[e];
            if (channel < 0 || channel > 3)
                continue;
            sums[channel] += weights[p] * record.occlusion[e];
            named[channel] = true;
        }
    }
    for (int c = 0; c < 4; ++c)
    {
        if (named[c])
            out[c] = sums[c];
    }
}
