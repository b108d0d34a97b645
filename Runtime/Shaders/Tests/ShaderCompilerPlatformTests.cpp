/*
 * Runs a table of renderer numbers through GetShaderCompilerPlatform and compares the platform
 * number each one gives, with negative and very large numbers falling back to 21.
 */
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Shaders/ShaderCompilerPlatform.h"

TEST(ShaderCompilerPlatform, EachRendererRunsThePlatformOfItsApi)
{
    // Renderers can share a platform, as 2 and 18 both give 4.
    const struct
    {
        int renderer;
        int platform;
    } cases[] = {
        {2, 4},
        {18, 4},
        {8, 5},
        {11, 9},
        {13, 11},
        {14, 12},
        {16, 14},
        {17, 15},
        {21, 18},
        {22, 19},
        {23, 20},
        // The null device and every renderer without programs of its own.
        {kGfxRendererNull, 21},
        {0, 21},
        {1, 21},
        {19, 21},
        {-1, 21},
        {24, 21},
        {1000, 21},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.platform, GetShaderCompilerPlatform(c.renderer)) << c.renderer;
}
