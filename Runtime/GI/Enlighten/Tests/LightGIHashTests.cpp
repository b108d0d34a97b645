// Lights' GI hashes: what lights the GI systems changes the hash, the rest does not.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GI/Enlighten/LightGIHash.h"

TEST(LightGIHash, FollowsWhatLightsTheSystems)
{
    SharedLightData a(kMemDefault);
    SharedLightData b(kMemDefault);
    // Different intensities with equal final colours light alike.
    a.m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    a.m_Intensity = 1.0f;
    b.m_Color = ColorRGBAf(0.125f, 0.125f, 0.125f, 0.25f);
    b.m_Intensity = 4.0f;
    a.ComputeFinalColor(false);
    b.ComputeFinalColor(false);
    ASSERT_EQ(0, memcmp(&a.GetFinalColor(), &b.GetFinalColor(), sizeof(ColorRGBAf)));
    EXPECT_EQ(GetLightGIHash(a), GetLightGIHash(b));

    const Hash128 before = GetLightGIHash(b);
    b.m_BounceIntensity = 2.0f;
    EXPECT_NE(before, GetLightGIHash(b));

    // A directional light's position does not matter; a point light's does.
    SharedLightData sun(kMemDefault);
    sun.m_Type = kLightDirectional;
    SharedLightData movedSun(sun);
    Matrix4x4f moved = Matrix4x4f::identity;
    moved.Get(0, 3) = 5.0f;
    movedSun.SetTransform(moved, moved);
    EXPECT_EQ(GetLightGIHash(sun), GetLightGIHash(movedSun));
    SharedLightData point(kMemDefault);
    SharedLightData movedPoint(point);
    movedPoint.SetTransform(moved, moved);
    EXPECT_NE(GetLightGIHash(point), GetLightGIHash(movedPoint));
}

TEST(LightGIHash, QuantisedValuesIgnoreChangesBelowAThousandth)
{
    const float a[3] = {1.0f, 2.0f, 3.0f};
    const float b[3] = {1.0001f, 2.0f, 3.0f};
    const float c[3] = {1.002f, 2.0f, 3.0f};
    const float huge[3] = {3.0e38f, -3.0e38f, NAN};
    EXPECT_EQ(GetQuantisedGIHash(a, 3), GetQuantisedGIHash(b, 3));
    EXPECT_NE(GetQuantisedGIHash(a, 3), GetQuantisedGIHash(c, 3));
    EXPECT_NE(Hash128(), GetQuantisedGIHash(huge, 3));
}
