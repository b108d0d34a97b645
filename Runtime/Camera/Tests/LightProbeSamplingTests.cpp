// Light-probe values of one object: SH by mode, tetrahedra of three or four probes, occlusion per
// light and per shadow-mask channel, and neutral values without data.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Camera/Lights/LightProbeSampling.h"

namespace
{
// Three probes whose baked coefficient i is (probe + 1) * 100 + i, real-time ones (probe + 1).
struct LightProbeSamplingScene
{
    std::vector<float> baked, realtime;
    std::vector<LightProbeTetrahedron> tetrahedra{{{0, 1, 2, -1}, {}, {}}, {{0, 1, 2, 7}, {}, {}}};
    std::vector<LightProbeOcclusionRecord> occlusion;
    LightProbeData data;

    LightProbeSamplingScene()
    {
        for (int p = 0; p < 3; ++p)
        {
            for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            {
                baked.push_back(float((p + 1) * 100 + i));
                realtime.push_back(float(p + 1));
            }
        }
        // Probe 0 names light 5 (channel 1) and light 6 (no channel); probe 1 names light 5 only;
        // probe 2 names nothing.
        occlusion.push_back({{5, 6, -1, -1}, {0.5f, 0.2f, 1.0f, 1.0f}, {1, -1, -1, -1}});
        occlusion.push_back({{5, -1, -1, -1}, {0.25f, 1.0f, 1.0f, 1.0f}, {1, -1, -1, -1}});
        occlusion.push_back({{-1, -1, -1, -1}, {1.0f, 1.0f, 1.0f, 1.0f}, {-1, -1, -1, -1}});
        data.tetrahedra = tetrahedra.data();
        data.tetrahedronCount = uint32_t(tetrahedra.size());
        data.bakedCoefficients = baked.data();
        data.realtimeCoefficients = realtime.data();
        data.probeCount = 3;
        data.occlusion = occlusion.data();
        data.realtimeWeight = 0.5f;
    }
};

TEST(LightProbeSampling, ModesPickBakedRealtimeOrBothAndOtherModesGiveZero)
{
    LightProbeSamplingScene scene;
    struct Case
    {
        int probe;
        int mode;
        float first;
    } cases[] = {
        {1, 2, 200.0f}, {1, 3, 1.0f}, {1, 4, 201.0f}, {1, 1, 0.0f}, {1, 5, 0.0f}, {3, 2, 0.0f}, {-1, 4, 0.0f},
    };
    for (const Case& c : cases)
    {
        float sh[kLightProbeCoefficientCount];
        GetLightProbeSH(scene.data, c.probe, c.mode, sh);
        EXPECT_FLOAT_EQ(c.first, sh[0]) << "probe " << c.probe << " mode " << c.mode;
    }
    // Without real-time data mode 4 is the baked part alone.
    scene.data.realtimeCoefficients = nullptr;
    float sh[kLightProbeCoefficientCount];
    GetLightProbeSH(scene.data, 0, 4, sh);
    EXPECT_FLOAT_EQ(126.0f, sh[26]);
}

TEST(LightProbeSampling, ATetrahedronWithANegativeFourthIndexSumsThreeProbes)
{
    LightProbeSamplingScene scene;
    LightProbeSample sample;
    sample.tetrahedron = true;
    sample.index = 0;
    sample.weights[0] = 0.5f;
    sample.weights[1] = 0.25f;
    sample.weights[2] = 0.25f;
    sample.weights[3] = 100.0f;  // must not be read
    float sh[kLightProbeCoefficientCount];
    InterpolateLightProbeSH(scene.data, sample, 2, sh);
    EXPECT_FLOAT_EQ(0.5f * 100 + 0.25f * 200 + 0.25f * 300, sh[0]);
    // An index outside the tetrahedra, or a single probe outside the probes, gives zero.
    sample.index = 9;
    InterpolateLightProbeSH(scene.data, sample, 2, sh);
    EXPECT_EQ(0.0f, sh[0]);
    LightProbeSample single;
    single.index = 2;
    InterpolateLightProbeSH(scene.data, single, 2, sh);
    EXPECT_FLOAT_EQ(300.0f, sh[0]);
}

TEST(LightProbeSampling, OcclusionPerLightAndPerChannel)
{
    LightProbeSamplingScene scene;
    LightProbeSample sample;
    sample.tetrahedron = true;
    sample.index = 0;
    sample.weights[0] = 0.5f;
    sample.weights[1] = 0.25f;
    sample.weights[2] = 0.25f;
    // Light 5: 0.5 * 0.5 + 0.25 * 0.25 + 0.25 * 1 (probe 2 does not list it).
    EXPECT_FLOAT_EQ(0.5625f, GetLightProbeOcclusion(scene.data, sample, 5));
    EXPECT_FLOAT_EQ(0.5f * 0.2f + 0.25f + 0.25f, GetLightProbeOcclusion(scene.data, sample, 6));
    EXPECT_EQ(1.0f, GetLightProbeOcclusion(scene.data, sample, -1));
    float channels[4];
    GetProbesOcclusion(scene.data, sample, channels);
    EXPECT_FLOAT_EQ(0.5f * 0.5f + 0.25f * 0.25f, channels[1]) << "only the entries that name the channel";
    EXPECT_EQ(1.0f, channels[0]) << "a channel no entry names stays 1";
    EXPECT_EQ(1.0f, channels[2]);
    EXPECT_EQ(1.0f, channels[3]);

    // No data: neutral values.
    LightProbeData none;
    LightProbeSample nowhere;
    EXPECT_EQ(1.0f, GetLightProbeOcclusion(none, nowhere, 5));
    GetProbesOcclusion(none, nowhere, channels);
    EXPECT_EQ(1.0f, channels[1]);
    float sh[kLightProbeCoefficientCount];
    InterpolateLightProbeSH(none, nowhere, 4, sh);
    EXPECT_EQ(0.0f, sh[0]);
}
} // namespace
