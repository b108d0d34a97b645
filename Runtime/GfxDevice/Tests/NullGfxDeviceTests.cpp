// The null device: installed once as the main device, renderer 4, and it counts what it is
// asked to do.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
TEST(NullGfxDevice, InstallsOnceAndAcceptsTheFrameBracket)
{
    // The main device is global, so this test relies on earlier ones having destroyed theirs.
    ASSERT_FALSE(IsGfxDevice());
    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(IsGfxDevice());
    GfxDevice& device = GetGfxDevice();
    EXPECT_EQ(kGfxRendererNull, device.GetRenderer());
    // The literal pins the number itself: if the enumerator were renumbered, the comparison above
    // would still pass and this one would fail.
    EXPECT_EQ(4, device.GetRenderer());
    EXPECT_TRUE(device.IsValidState());
    {
        LogCapture capture;
        EXPECT_FALSE(CreateNullGfxDevice()) << "one main device at a time";
        EXPECT_TRUE(capture.Contains("already installed")) << capture.Text();
        // The refused creation must leave the first device in place, which the unchanged address
        // shows.
        EXPECT_EQ(&device, &GetGfxDevice());
    }

    // The downcast is valid because CreateNullGfxDevice installed this device; it gives access to
    // the counters that the interface lacks.
    NullGfxDevice& null = static_cast<NullGfxDevice&>(device);
    // An end without a begin must not count, or the frame count below would be 2 instead of 1.
    device.EndFrame();
    EXPECT_EQ(0u, null.GetFrameCount()) << "no frame was open";
    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    // Presenting after the frame has closed adds to the present count and leaves the frame count
    // at 1.
    device.PresentFrameWithParam(-1);
    EXPECT_EQ(1u, null.GetFrameCount());
    EXPECT_EQ(1u, null.GetPresentCount());
    device.SetSRGBWrite(true);
    EXPECT_TRUE(device.GetSRGBWrite());

    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    // A second destroy with no device installed must do nothing, which fixtures that destroy in
    // TearDown rely on.
    DestroyGfxDevice();
    ASSERT_TRUE(CreateNullGfxDevice()) << "a new device after the old one is gone";
    DestroyGfxDevice();
}

TEST(NullGfxDevice, InvalidatingTheStateResetsTheImmediateAttributes)
{
    NullGfxDevice device;
    // The colour and coordinates differ from the reset values, so the checks after InvalidateState
    // can't pass by accident.
    device.ImmediateColor(1.0f, 0.0f, 0.0f, 0.5f);
    device.ImmediateTexCoordAll(0.25f, 0.75f, 0.0f);
    device.InvalidateState();
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), device.GetImmediateColor());
    EXPECT_EQ(Vector2f(0, 0), device.GetImmediateTexCoord());

    // One vertex makes no triangle, yet the draw is recorded with it, so a single vertex is enough
    // to see which attributes it picked up.
    device.ImmediateBegin(kPrimitiveTriangles, 0);
    device.ImmediateVertex(1.0f, 2.0f, 3.0f);
    device.ImmediateEnd();
    ASSERT_EQ(1u, device.GetDraws().size());
    const NullGfxDevice::DrawRecord& draw = device.GetDraws()[0];
    ASSERT_EQ(1u, draw.vertices.size());
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), draw.vertices[0].color) << "the vertex takes the reset colour";
    EXPECT_EQ(Vector2f(0, 0), draw.vertices[0].uv);
}

// The values a program binding prepared are read back by name; an entry naming no value of the
// parameters ends the reading, and the next binding replaces what the last one left.
TEST(NullGfxDevice, KeepsTheValuesTheLastProgramBindingPrepared)
{
    ASSERT_TRUE(CreateNullGfxDevice());
    NullGfxDevice& null = static_cast<NullGfxDevice&>(GetGfxDevice());
    GpuProgramParameters parameters;
    // The scale has one component and the tint four, matching the lengths of the lists read back
    // below.
    parameters.AddVectorParam("_NullPreparedScale", 0, 0, 0, 1, -1, -1, nullptr);
    parameters.AddVectorParam("_NullPreparedTint", 16, 0, 0, 4, -1, -1, nullptr);
    parameters.MakeReady();
    const int32_t scale = FastPropertyName::FromName("_NullPreparedScale").index;
    const int32_t tint = FastPropertyName::FromName("_NullPreparedTint").index;
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetFloat(scale, 0, 0.5f);
    const float tintValue[4] = {1, 2, 3, 4};
    sheet.SetVector(tint, tintValue, 0);
    dynamic_array<uint8_t> prepared(kMemTempAlloc);
    parameters.PrepareValues(sheet, prepared);

    // Only element 0 of the parameter and value arrays is filled, so the vertex lookups below need
    // kShaderVertex to be 0. The programs are all null, and the prepared values are kept all the
    // same.
    const GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {&parameters};
    // This is a bare pointer into prepared, so that buffer must stay alive and unchanged until the
    // binding call has read it.
    const uint8_t* values[kShaderTypeCount] = {prepared.data()};
    null.SetShadersThreadable(programs, params, values);
    ASSERT_NE(nullptr, null.GetPreparedValue(kShaderVertex, scale));
    EXPECT_EQ(std::vector<float>{0.5f}, *null.GetPreparedValue(kShaderVertex, scale));
    ASSERT_NE(nullptr, null.GetPreparedValue(kShaderVertex, tint));
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), *null.GetPreparedValue(kShaderVertex, tint));
    EXPECT_EQ(nullptr, null.GetPreparedValue(kShaderFragment, scale)) << "no fragment program was bound";
    // A type outside the range gives null instead of indexing before the first stage.
    EXPECT_EQ(nullptr, null.GetPreparedValue(ShaderType(-1), scale));

    // An entry for a seventh value of a list of two: nothing after it is read.
    const uint32_t stray[3] = {7u | (1u << 16), 0x3F800000u, GpuProgramParameters::kSectionEnd};
    // The parameters stay the same and only the value stream changes, so the null results below
    // come from the stray entry.
    values[0] = reinterpret_cast<const uint8_t*>(stray);
    null.SetShadersThreadable(programs, params, values);
    // Null here also shows that the 0.5 from the first binding was dropped and not carried over.
    EXPECT_EQ(nullptr, null.GetPreparedValue(kShaderVertex, scale));
    EXPECT_EQ(nullptr, null.GetPreparedValue(kShaderVertex, tint));
    DestroyGfxDevice();
}
} // namespace
