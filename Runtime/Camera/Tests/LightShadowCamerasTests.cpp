// The shadow cameras of local lights and the values the lit passes sample shadow maps with.
#include <gtest/gtest.h>
#include "Runtime/Camera/Shadows/ShadowMapCameras.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

// Checks the matrices, planes and bias values used to render and sample shadow maps, against
// numbers worked out by hand. Point light cameras are built first and then passed on to the
// projection parameters, which depend on their near and far planes. Spot cameras are checked by
// projecting a point on the axis, for both depth directions. The bias and cascade tests feed plain
// values in, and the cascade call also switches a keyword in the set it is given.
TEST(ShadowCameras, PointLightFacesLookAlongTheirAxes)
{
    const Vector3f light(1, 2, 3);
    const PointLightShadowCameras cameras = CalculatePointLightShadowCameras(light, 10.0f, 0.2f);
    // The light's own near plane wins here: the floor for a range of 10 is min(0.1, 1 % of 10) =
    // 0.1, below 0.2. In the short-range case below, the floor is min(0.1, 0.05) = 0.05, which
    // replaces 0.01.
    EXPECT_FLOAT_EQ(cameras.nearPlane, 0.2f);
    EXPECT_FLOAT_EQ(cameras.farPlane, 10.1f);
    const Vector3f directions[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                    Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    for (int face = 0; face < 6; ++face)
    {
        // View space looks down negative z, so a point 4 units out along the face's axis lands at
        // (0, 0, -4). The light is off the origin, so a view without its translation would fail.
        const Vector3f v = cameras.views[face].MultiplyPoint3(light + directions[face] * 4.0f);
        EXPECT_NEAR(v.x, 0.0f, 1e-5f) << face;
        EXPECT_NEAR(v.y, 0.0f, 1e-5f) << face;
        EXPECT_NEAR(v.z, -4.0f, 1e-5f) << "face " << face << " looks down its axis";
    }
    // A short range takes the smaller of 0.1 and 1 % of the range when the light's own near
    // plane is below it.
    EXPECT_FLOAT_EQ(CalculatePointLightShadowCameras(light, 5.0f, 0.01f).nearPlane, 0.05f);
    const Vector4f params = CalculatePointLightProjectionParams(cameras, 0.05f);
    // x and y turn view depth into 0 to 1: (x * z + y) / -z is 0 at z = -0.2 and 1 at z = -10.1. z
    // passes the bias through unchanged.
    EXPECT_FLOAT_EQ(params.x, 10.1f / (0.2f - 10.1f));
    EXPECT_FLOAT_EQ(params.y, 10.1f * 0.2f / (0.2f - 10.1f));
    EXPECT_FLOAT_EQ(params.z, 0.05f);
    EXPECT_FLOAT_EQ(params.w, 0.97f);
}

TEST(ShadowCameras, SpotLightMapsItsAxisToTheMapCentre)
{
    // A spot at (0, 0, -2) pointing along +z: world to local is a translation.
    Matrix4x4f worldToLocal;
    worldToLocal.SetTranslate(Vector3f(0, 0, 2));
    float depths[2];
    for (bool reversed : {false, true})
    {
        const SpotLightShadowCamera spot = CalculateSpotLightShadowCamera(worldToLocal, 60.0f, 20.0f, 0.2f, reversed);
        const Vector3f onAxis(0, 0, 5);
        // The point lies 5 + 2 = 7 units in front of the light, hence -7 in view space.
        EXPECT_NEAR(spot.view.MultiplyPoint3(onAxis).z, -7.0f, 1e-5f);
        const Matrix4x4f& m = spot.worldToShadow;
        float p[4];
        // The product is written out because the fourth component is needed: the projection is
        // perspective, and the map position appears only after dividing by p[3]. The centre is
        // 0.5, not 0, since worldToShadow ends in texture space.
        for (int r = 0; r < 4; ++r)
            p[r] = m.Get(r, 0) * onAxis.x + m.Get(r, 1) * onAxis.y + m.Get(r, 2) * onAxis.z + m.Get(r, 3);
        EXPECT_NEAR(p[0] / p[3], 0.5f, 1e-5f);
        EXPECT_NEAR(p[1] / p[3], 0.5f, 1e-5f);
        depths[reversed ? 1 : 0] = p[2] / p[3];
    }
    EXPECT_GT(depths[0], 0.0f);
    EXPECT_LT(depths[0], 1.0f);
    EXPECT_NEAR(depths[0] + depths[1], 1.0f, 1e-5f) << "reversed depth mirrors the texture-space depth";
}

TEST(ShadowCameras, BiasVectors)
{
    struct Case
    {
        ShadowBiasInput input;
        Vector4f expected;
    };
    ShadowBiasInput directional;
    directional.lightType = kLightDirectional;
    // x becomes 0.05 * 0.2 = 0.01, using the size of the projection term without its sign. z is
    // 0.4 * 0.5 = 0.2, from the larger texel size; the soft filter multiplies that by 3.65, giving
    // 0.73.
    directional.bias = 0.05f;
    directional.normalBias = 0.4f;
    directional.projection22 = -0.2f;
    directional.texelSizeX = 0.5f;
    directional.texelSizeY = 0.25f;
    ShadowBiasInput soft = directional;
    soft.softScreenSpaceFilter = true;
    ShadowBiasInput spot;
    spot.lightType = kLightSpot;
    // Bias is left at its default, which the point case shows to be 0.05. With both flags set it
    // is doubled and negated to -0.1.
    spot.capsDoubleBias = true;
    spot.reversedDepth = true;
    ShadowBiasInput point;
    point.lightType = kLightPoint;
    const Case cases[] = {
        {directional, Vector4f(0.01f, 1.0f, 0.2f, 0.0f)},
        {soft, Vector4f(0.01f, 1.0f, 0.4f * 3.65f * 0.5f, 0.0f)},
        {spot, Vector4f(-0.1f, 0.0f, 0.0f, 0.0f)},
        {point, Vector4f(0.05f, 0.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        const Vector4f v = CalculateShadowBiasVector(c.input);
        EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.input.lightType;
        EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.input.lightType;
        EXPECT_FLOAT_EQ(v.z, c.expected.z) << c.input.lightType;
        EXPECT_FLOAT_EQ(v.w, c.expected.w) << c.input.lightType;
    }
}

TEST(ShadowCameras, CascadeValues)
{
    Matrix4x4f matrices[4];
    // The x scales are 1, 1/2, 1/4 and 1/8. cascadeScales is the first scale divided by the
    // cascade's own, so it comes out as 1, 2, 4 and 8.
    for (int k = 0; k < 4; ++k)
        matrices[k].SetScale(Vector3f(1.0f / float(1 << k), 1.0f, 1.0f));
    // Five bounds describe four cascades: cascade k runs from splits[k] to splits[k + 1], so the
    // first near is 0.3 and the last far is 60.
    const float splits[5] = {0.3f, 5.0f, 15.0f, 30.0f, 60.0f};
    const Vector4f spheres[4] = {Vector4f(1, 2, 3, 2), Vector4f(0, 0, 0, 3), Vector4f(0, 0, 0, 4),
                                 Vector4f(0, 0, 0, 5)};
    ShaderKeywordSet keywords;
    // Enabled beforehand so that the check after the four-cascade call proves it was switched off.
    // The single-cascade call at the end must switch it back on.
    keywords.Enable(10);
    const CascadeShadowValues v = CalculateCascadeShadowValues(matrices, 4, splits, spheres, keywords);
    EXPECT_FALSE(keywords.IsEnabled(10));
    EXPECT_FLOAT_EQ(v.splitsNear.x, 0.3f);
    EXPECT_FLOAT_EQ(v.splitsFar.w, 60.0f);
    // The sphere's w goes in as a radius and comes out squared: 2 becomes 4, and the last radius
    // of 5 becomes 25.
    EXPECT_FLOAT_EQ(v.splitSpheres[0].w, 4.0f);
    EXPECT_FLOAT_EQ(v.splitSpheres[0].x, 1.0f);
    EXPECT_FLOAT_EQ(v.splitSquaredRadii.w, 25.0f);
    EXPECT_FLOAT_EQ(v.cascadeScales.x, 1.0f);
    EXPECT_NEAR(v.cascadeScales.y, 2.0f, 1e-4f);
    EXPECT_NEAR(v.cascadeScales.w, 8.0f, 1e-3f);
    CalculateCascadeShadowValues(matrices, 1, splits, spheres, keywords);
    EXPECT_TRUE(keywords.IsEnabled(10));
}
