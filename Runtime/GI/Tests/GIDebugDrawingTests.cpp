// The GI debug view's layout and sampling: the texture view fitted into the screen, the decode,
// linear conversion and UV set per texture kind, and the wire box around an object.
#include <gtest/gtest.h>
#include "Runtime/GI/GIDebugDrawing.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

TEST(GIDebugDrawing, TheTextureViewFitsTheScreenKeepingItsAspect)
{
    struct Case
    {
        int32_t textureWidth, textureHeight, screenWidth, screenHeight;
        float exposure;
        float width, height;
    };
    const Case cases[] = {
        // Height limited by the width: floor(64/128 x 1024) = 512 < floor(768.5) = 768.
        {128, 64, 1034, 778, 1.0f, 1024.0f, 512.0f},
        // Limited by the height: a square texture on a wide screen.
        {32, 32, 1034, 778, 1.0f, 768.0f, 768.0f},
        // Half the screen.
        {128, 64, 1034, 778, 0.5f, 512.0f, 256.0f},
        // No exposure: the texture's own size.
        {128, 64, 1034, 778, 0.0f, 128.0f, 64.0f},
    };
    for (const Case& c : cases)
    {
        const GITextureViewLayout layout =
            ComputeGITextureViewLayout(c.textureWidth, c.textureHeight, c.screenWidth, c.screenHeight, c.exposure);
        EXPECT_FLOAT_EQ(c.width, layout.texture.width) << c.textureWidth << "x" << c.textureHeight << " at " << c.exposure;
        EXPECT_FLOAT_EQ(c.height, layout.texture.height) << c.textureWidth << "x" << c.textureHeight;
        EXPECT_FLOAT_EQ(5.0f, layout.texture.x);
        EXPECT_FLOAT_EQ(c.width + 2.0f, layout.frame.width);
        EXPECT_FLOAT_EQ(c.height + 2.0f, layout.frame.height);
        EXPECT_FLOAT_EQ(4.0f, layout.frame.y);
    }
}

TEST(GIDebugDrawing, EachKindSamplesItsWay)
{
    const Vector4f baked(2.0f, 2.2f, 0.0f, 0.0f);
    struct Case
    {
        int32_t kind;
        bool samplesRGB9E5;
        bool linear;
        float decodeX;
        float toLinear;
        float staticUV1;
        int32_t chartSet;
    };
    const Case cases[] = {
        {3, false, true, 5.0f, 0.0f, 0.0f, 1},  // RGBM irradiance
        {3, true, true, -1.0f, 0.0f, 0.0f, 1},  // shared-exponent irradiance
        {3, true, false, -1.0f, 1.0f, 0.0f, 1}, // gamma project
        {2, true, false, -1.0f, 1.0f, 0.0f, 1},
        {1, true, false, -1.0f, 0.0f, 0.0f, 1},
        {5, true, true, 2.0f, 0.0f, 1.0f, 0},   // baked: the caller's decode, static UVs
        {7, true, true, -1.0f, 0.0f, 0.0f, 1},  // input workspace: dynamic UVs
        {9, true, true, -1.0f, 0.0f, 1.0f, 0},  // baked albedo: static UVs
    };
    for (const Case& c : cases)
    {
        const GITextureViewSettings settings = GetGITextureViewSettings(c.kind, c.samplesRGB9E5, c.linear, baked);
        EXPECT_FLOAT_EQ(c.decodeX, settings.decode.x) << "kind " << c.kind;
        EXPECT_FLOAT_EQ(c.toLinear, settings.convertToLinear) << "kind " << c.kind;
        EXPECT_FLOAT_EQ(c.staticUV1, settings.staticUV1) << "kind " << c.kind;
        EXPECT_EQ(c.chartSet, settings.chartUVSet) << "kind " << c.kind;
    }
}

TEST(GIDebugDrawing, TheWireBoxIsTheBoundsGrownByOnePercent)
{
    Vector3f lines[24];
    GetGIDebugWireBoxLines(Vector3f(1, 2, 3), Vector3f(10, 20, 30), lines);
    // Bottom face first, at the lowest y, starting from the minimum corner.
    EXPECT_FLOAT_EQ(1.0f - 10.1f, lines[0].x);
    EXPECT_FLOAT_EQ(2.0f - 20.2f, lines[0].y);
    EXPECT_FLOAT_EQ(3.0f - 30.3f, lines[0].z);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(2.0f - 20.2f, lines[i].y);
    for (int i = 8; i < 16; ++i)
        EXPECT_FLOAT_EQ(2.0f + 20.2f, lines[i].y);
    // Vertical edges join the faces at the same corner.
    for (int i = 16; i < 24; i += 2)
    {
        EXPECT_FLOAT_EQ(lines[i].x, lines[i + 1].x);
        EXPECT_FLOAT_EQ(lines[i].z, lines[i + 1].z);
        EXPECT_LT(lines[i].y, lines[i + 1].y);
    }
}

TEST(GIDebugDrawing, TheScaleOffsetGoesIntoBothLightmapBuiltins)
{
    NullGfxDevice device;
    device.GetBuiltinParamValues().dirty = false;
    SetLightmapScaleOffsetBuiltins(device, Vector4f(0.5f, 0.25f, 0.125f, 0.75f));
    const BuiltinShaderValues& builtins = device.GetBuiltinParamValues();
    for (int slot : {0x42, 0x43})
    {
        EXPECT_EQ(0.5f, builtins.vectors[slot][0]);
        EXPECT_EQ(0.25f, builtins.vectors[slot][1]);
        EXPECT_EQ(0.125f, builtins.vectors[slot][2]);
        EXPECT_EQ(0.75f, builtins.vectors[slot][3]);
    }
    EXPECT_TRUE(builtins.dirty);
}
