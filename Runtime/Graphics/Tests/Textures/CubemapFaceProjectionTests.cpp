// Cube faces projected into spherical harmonics: a white environment is a pure constant term,
// a single face adds its direction's band, the sRGB conversion, and the faces that are refused.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Graphics/Textures/CubemapFaceProjection.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Testing/LogCapture.h"

namespace cubemap_face_projection_tests
{
// Two in-plane axes and the centre direction of one cube face, in the argument order of
// ProjectCubemapFaceToSH.
struct Frame
{
    Vector3f u, v, c;
};
// Indexed by face number; the third vector runs +X, -X, +Y, -Y, +Z, -Z. Within a row the three are
// perpendicular, so keep them so when editing.
const Frame kFaces[6] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)}, {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},   {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, -1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},  {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
};

// Projection adds to the probe it gets, so each run needs an explicitly zeroed one.
SphericalHarmonicsL2 Zero()
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    return sh;
}

TEST(CubemapFaceProjection, SixWhiteFacesGiveTheConstantTermOnly)
{
    // 2 x 2 texels of 4 bytes, which makes the row stride 8.
    uint8_t white[16];
    std::fill(white, white + 16, 255);
    const ImageReference face(2, 2, 8, kTexFormatARGB32, white);
    SphericalHarmonicsL2 sh = Zero();
    for (int i = 0; i < 6; ++i)
        ProjectCubemapFaceToSH(sh, face, i, kFaces[i].u, kFaces[i].v, kFaces[i].c, false);
    for (int channel = 0; channel < 3; ++channel)
    {
        // The sum over all six faces is normalised: white gives 1, while the directional terms
        // cancel between the faces.
        EXPECT_NEAR(sh.GetCoefficient(channel, 0), 1.0f, 1e-4f);
        for (int n = 1; n < 9; ++n)
            EXPECT_NEAR(sh.GetCoefficient(channel, n), 0.0f, 1e-5f) << channel << " " << n;
    }
}

TEST(CubemapFaceProjection, OneFaceAddsItsDirectionAndFloatFacesWork)
{
    std::vector<float> white(2 * 2 * 4, 1.0f);
    const ImageReference face(2, 2, 32, kTexFormatARGBFloat, white.data());
    SphericalHarmonicsL2 sh = Zero();
    // The v axis is flipped against kFaces[4]. On a uniform face this changes nothing, as the
    // texels lie symmetrically around +Z and coefficients 1 and 3 still cancel.
    ProjectCubemapFaceToSH(sh, face, 4, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), false);
    EXPECT_GT(sh.GetCoefficient(0, 2), 0.0f);
    EXPECT_NEAR(sh.GetCoefficient(0, 1), 0.0f, 1e-6f);
    EXPECT_NEAR(sh.GetCoefficient(0, 3), 0.0f, 1e-6f);
}

TEST(CubemapFaceProjection, ConversionFromSRGBBeforeWeighting)
{
    struct Case
    {
        float value, linear;
    };
    // One case per branch of the curve: 0.5 on the sRGB power segment, 2.0 above one with a plain
    // 2.2 power, 0.02 on the linear segment divided by 12.92.
    for (const Case c : {Case{0.5f, 0.21404f}, Case{2.0f, std::pow(2.0f, 2.2f)}, Case{0.02f, 0.02f / 12.92f}})
    {
        // Alpha comes first in this format, then three equal colours.
        std::vector<float> texel = {1.0f, c.value, c.value, c.value};
        const ImageReference face(1, 1, 16, kTexFormatARGBFloat, texel.data());
        SphericalHarmonicsL2 converted = Zero(), plain = Zero();
        ProjectCubemapFaceToSH(converted, face, 0, kFaces[4].u, kFaces[4].v, kFaces[4].c, true);
        ProjectCubemapFaceToSH(plain, face, 0, kFaces[4].u, kFaces[4].v, kFaces[4].c, false);
        // The ratio removes the face's weight, leaving only the conversion: 0.21404 / 0.5 = 0.428
        // for the first case.
        EXPECT_NEAR(converted.GetCoefficient(0, 0) / plain.GetCoefficient(0, 0), c.linear / c.value, 1e-4f)
            << c.value;
    }
}

TEST(CubemapFaceProjection, OtherFormatsAndUnfitFacesLeaveTheProbeAlone)
{
    uint8_t bytes[64] = {};
    struct Case
    {
        ImageReference face;
        bool logs;
    };
    // An unsupported format is skipped silently, while a face that is not square or is empty logs
    // an error.
    const Case cases[] = {
        {ImageReference(2, 2, 8, kTexFormatRGBA32, bytes), false},
        {ImageReference(4, 2, 16, kTexFormatARGB32, bytes), true},
        {ImageReference(0, 0, 0, kTexFormatARGB32, bytes), true},
    };
    for (const Case& c : cases)
    {
        SphericalHarmonicsL2 sh = Zero();
        LogCapture log;
        ProjectCubemapFaceToSH(sh, c.face, 0, kFaces[0].u, kFaces[0].v, kFaces[0].c, false);
        EXPECT_TRUE(sh == Zero());
        // Compared both ways, so an unexpected message fails the silent case too.
        EXPECT_EQ(log.Contains("cannot be projected"), c.logs) << log.Text();
    }
}
} // namespace cubemap_face_projection_tests
