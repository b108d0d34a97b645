/*
 * Checks the defaults that Reset writes and how the real-time answers are derived from the
 * settings. Real-time GI needs both its own switch and a pipeline with real-time lightmaps.
 * Environment lighting needs the same and, in addition, either mode 0 or baked lightmaps switched
 * off. When no pipeline answer is passed in and none can be had, both count as inactive. Every
 * test builds its own settings, so the order of the tests doesn't matter.
 */
#include <gtest/gtest.h>
#include "Runtime/GI/GISettings.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
TEST(GISettings, ResetWritesTheDefaults)
{
    GISettings settings;
    // These fields are moved off their defaults first, so the checks below pass only if Reset
    // really writes them.
    settings.m_Reserved0 = 3;
    settings.m_BounceScale = 4.0f;
    settings.m_EnvironmentLightingMode = 1;
    settings.m_EnableBakedLightmaps = false;
    settings.m_EnableRealtimeLightmaps = false;
    settings.m_IndirectOutputScale = 0.5f;
    settings.Reset();
    EXPECT_EQ(8, settings.m_Reserved0);
    EXPECT_EQ(1.0f, settings.m_Reserved1);
    EXPECT_EQ(1.0f, settings.m_BounceScale);
    EXPECT_EQ(1.0f, settings.m_AlbedoBoost);
    EXPECT_EQ(0u, settings.m_EnvironmentLightingMode);
    EXPECT_EQ(1.0f, settings.m_IndirectOutputScale);
    EXPECT_TRUE(settings.m_EnableBakedLightmaps);
    EXPECT_TRUE(settings.m_EnableRealtimeLightmaps);
}

struct GICase
{
    bool realtime;
    uint32_t environmentMode;
    bool baked;
    bool pipeline;
    bool giActive;
    bool environmentActive;
};

TEST(GISettings, RealtimeAnswersCombineTheSwitchesWithThePipeline)
{
    // The second row has mode 1 with baking on, so the environment is inactive while GI stays
    // active. In the last row baking is off too, but the real-time switch is off and that decides
    // both answers.
    const GICase cases[] = {
        {true, 0, true, true, true, true},
        {true, 1, true, true, true, false},  // baked environment while baking is on
        {true, 1, false, true, true, true},  // baked environment but no baking: real-time after all
        {true, 0, true, false, false, false}, // the pipeline has no real-time lightmaps
        {false, 0, true, true, false, false},
        {false, 1, false, true, false, false},
    };
    for (const GICase& c : cases)
    {
        GISettings settings;
        settings.m_EnableRealtimeLightmaps = c.realtime;
        settings.m_EnvironmentLightingMode = c.environmentMode;
        settings.m_EnableBakedLightmaps = c.baked;
        EXPECT_EQ(c.giActive, settings.IsRealtimeGIActive(c.pipeline))
            << c.realtime << c.environmentMode << c.baked << c.pipeline;
        EXPECT_EQ(c.environmentActive, settings.IsRealtimeEnvironmentLightingActive(c.pipeline))
            << c.realtime << c.environmentMode << c.baked << c.pipeline;
    }
}

TEST(GISettings, APipelineThatCannotBeAskedAnswersNo)
{
    LogCapture capture;
    GISettings settings;
    EXPECT_FALSE(settings.IsRealtimeGIActive());
    EXPECT_FALSE(settings.IsRealtimeEnvironmentLightingActive());
}
} // namespace
