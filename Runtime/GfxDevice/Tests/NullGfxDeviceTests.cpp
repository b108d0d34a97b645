// The null device: installed once as the main device, renderer 4, and it counts what it is
// asked to do.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
TEST(NullGfxDevice, InstallsOnceAndAcceptsTheFrameBracket)
{
    ASSERT_FALSE(IsGfxDevice());
    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(IsGfxDevice());
    GfxDevice& device = GetGfxDevice();
    EXPECT_EQ(kGfxRendererNull, device.GetRenderer());
    EXPECT_EQ(4, device.GetRenderer());
    EXPECT_TRUE(device.IsValidState());
    {
        LogCapture capture;
        EXPECT_FALSE(CreateNullGfxDevice()) << "one main device at a time";
        EXPECT_TRUE(capture.Contains("already installed")) << capture.Text();
        EXPECT_EQ(&device, &GetGfxDevice());
    }

    NullGfxDevice& null = static_cast<NullGfxDevice&>(device);
    device.EndFrame();
    EXPECT_EQ(0u, null.GetFrameCount()) << "no frame was open";
    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    device.PresentFrameWithParam(-1);
    EXPECT_EQ(1u, null.GetFrameCount());
    EXPECT_EQ(1u, null.GetPresentCount());
    device.SetSRGBWrite(true);
    EXPECT_TRUE(device.GetSRGBWrite());

    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    DestroyGfxDevice();
    ASSERT_TRUE(CreateNullGfxDevice()) << "a new device after the old one is gone";
    DestroyGfxDevice();
}

TEST(NullGfxDevice, InvalidatingTheStateResetsTheImmediateAttributes)
{
    NullGfxDevice device;
    device.ImmediateColor(1.0f, 0.0f, 0.0f, 0.5f);
    device.ImmediateTexCoordAll(0.25f, 0.75f, 0.0f);
    device.InvalidateState();
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), device.GetImmediateColor());
    EXPECT_EQ(Vector2f(0, 0), device.GetImmediateTexCoord());

    device.ImmediateBegin(kPrimitiveTriangles, 0);
    device.ImmediateVertex(1.0f, 2.0f, 3.0f);
    device.ImmediateEnd();
    ASSERT_EQ(1u, device.GetDraws().size());
    const NullGfxDevice::DrawRecord& draw = device.GetDraws()[0];
    ASSERT_EQ(1u, draw.vertices.size());
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), draw.vertices[0].color) << "the vertex takes the reset colour";
    EXPECT_EQ(Vector2f(0, 0), draw.vertices[0].uv);
}
} // namespace
