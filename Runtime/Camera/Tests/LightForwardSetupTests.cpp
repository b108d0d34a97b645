// The per-object forward light block, from hand-built culled lights: main light, pixel and vertex
// split with the cut and its fades, render modes, lightmapped objects, the vertex-lit path, and
// the render record of each light type.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Checks how a list of scored lights for one object is turned into a forward light block, then
// checks the lower-level light functions with plain inputs. In the fixture, AddActive stores a
// light's data and a record pointing at it, and Build hands those records to SetupForwardLights,
// which appends a block to m_Frame. The block refers back to the records by pointer, so a test
// adds its lights first and builds afterwards. The later tests need no fixture: they feed render
// records, bake states, vertex constants and probe modes straight to the code.
class LightForwardSetupTest : public ::testing::Test
{
protected:
    // A light of that type and render mode; the active record refers to its shared data.
    void AddActive(int32_t type, int32_t renderMode, float x = 0.0f)
    {
        auto data = std::make_unique<SharedLightData>(kMemDefault);
        data->Reset();
        data->m_Type = type;
        data->m_RenderMode = renderMode;
        Matrix4x4f world = Matrix4x4f::identity;
        world.m_Data[12] = x;
        data->SetTransform(world, Matrix4x4f::identity);
        data->UpdateRenderData();
        ActiveLight active;
        // The record holds a raw pointer, so its address must be taken before the move into
        // m_Data. Keeping the data behind unique_ptr means that growth of the vector moves the
        // owners but leaves the objects, and thus these pointers, where they are.
        active.data = data.get();
        active.type = type;
        active.renderMode = renderMode;
        m_Data.push_back(std::move(data));
        m_Active.push_back(active);
    }
    // The returned reference points into m_Frame, and another Build appends to that same buffer
    // and may reallocate it. Use a reference before the next Build, or discard it as the two-block
    // test does.
    const ForwardLightsBlock& Build(const std::vector<PerObjectLightEntry>& list, uint32_t flags, int32_t limit,
                                    bool hasMain = false)
    {
        ActiveLights lights;
        // The block's light pointers are compared with addresses inside m_Active, so adding a
        // light after Build could move the vector and leave them dangling.
        lights.lights = m_Active.data();
        lights.count = m_Active.size();
        lights.hasMainLight = hasMain;
        ForwardLightsSetup setup;
        setup.flags = flags;
        setup.pixelLightLimit = limit;
        LightProbeContext context;
        context.ambientProbe.SetZero();
        const size_t offset =
            LightUtil::SetupForwardLights(m_Frame, list.data(), list.size(), lights, ForwardLightsObject(), setup, context, 0.0f);
        // Setup reports an offset, not an address. Adding it to data() after the call gives the
        // right place even if the append moved the buffer.
        return *reinterpret_cast<const ForwardLightsBlock*>(m_Frame.data() + offset);
    }
    std::vector<std::unique_ptr<SharedLightData>> m_Data;
    std::vector<ActiveLight> m_Active;
    dynamic_array<uint8_t> m_Frame{kMemTempAlloc};
};

TEST_F(LightForwardSetupTest, FivePointLightsWithALimitOfTwo)
{
    for (int i = 0; i < 5; ++i)
        AddActive(kLightPoint, kLightRenderAuto, float(i));
    // With a limit of 2 the cut falls on entry 1. Entries 0 and 1 are per pixel, and entries 1 to
    // 4 are vertex lights, so GetLights() holds 2 + 4 = 6 pointers, with the vertex ones starting
    // at index 2.
    const std::vector<PerObjectLightEntry> list = {{0, 10.0f}, {1, 8.0f}, {2, 5.0f}, {3, 3.0f}, {4, 1.0f}};
    const ForwardLightsBlock& block = Build(list, 0, 2);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.pixelLightCount, 2);
    EXPECT_EQ(block.vertexLightCount, 4);
    // The numerator is the gap from the cut light's score to the next one, the denominator the gap
    // from the best score to that next one: 3 / 5.001, about 0.6. The 0.001 keeps the division
    // defined when the scores are equal.
    EXPECT_NEAR(block.lastPixelLightFade, (8.0f - 5.0f) / (10.0f - 5.0f + 0.001f), 1e-6f);
    EXPECT_EQ(block.lastVertexLightFade, 1.0f);
    const ActiveLight* const* lights = block.GetLights();
    EXPECT_EQ(lights[0], &m_Active[0]);
    EXPECT_EQ(lights[1], &m_Active[1]);
    // The cut light repeats as the first vertex light.
    EXPECT_EQ(lights[2], &m_Active[1]);
    EXPECT_EQ(lights[3], &m_Active[2]);
    EXPECT_EQ(lights[5], &m_Active[4]);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(block.GetOcclusions()[i], 1.0f);
}

TEST_F(LightForwardSetupTest, ScoreGapsAcrossRenderModesLeaveTheFadesAtOne)
{
    for (int i = 0; i < 3; ++i)
        AddActive(kLightPoint, kLightRenderAuto);
    // The formula of the five-light test would give 1499 / 2999.001, about 0.5, for this cut. The
    // expected fade is 1 instead, so that formula must not be applied to every list.
    const std::vector<PerObjectLightEntry> list = {{0, 3000.0f}, {1, 1500.0f}, {2, 1.0f}};
    const ForwardLightsBlock& block = Build(list, 0, 2);
    EXPECT_EQ(block.lastPixelLightFade, 1.0f);
    EXPECT_EQ(block.lastVertexLightFade, 1.0f);
}

TEST_F(LightForwardSetupTest, ImportantLightIsPerPixelAboveTheLimit)
{
    AddActive(kLightPoint, kLightRenderAuto);
    AddActive(kLightPoint, kLightRenderImportant);
    AddActive(kLightPoint, kLightRenderNotImportant);
    // Light 0 uses up the limit of 1, light 1 is per pixel regardless because it is important, and
    // light 2 goes to the vertex lights. No cut light is repeated here, so the one vertex light
    // sits at index 2, straight after the two pixel lights.
    const std::vector<PerObjectLightEntry> list = {{0, 10.0f}, {1, 9.0f}, {2, 8.0f}};
    const ForwardLightsBlock& block = Build(list, 0, 1);
    EXPECT_EQ(block.pixelLightCount, 2);
    EXPECT_EQ(block.GetLights()[1], &m_Active[1]);
    // The cut stays at the automatic light: position 0 sets no fade.
    EXPECT_EQ(block.lastPixelLightFade, 1.0f);
    EXPECT_EQ(block.vertexLightCount, 1);
    EXPECT_EQ(block.GetLights()[2], &m_Active[2]);
}

TEST_F(LightForwardSetupTest, LightmappedObjectGetsNoVertexLights)
{
    for (int i = 0; i < 4; ++i)
        AddActive(kLightPoint, kLightRenderAuto, float(i));
    AddActive(kLightDirectional, kLightRenderNotImportant);
    const std::vector<PerObjectLightEntry> list = {{0, 10.0f}, {1, 8.0f}, {2, 5.0f}, {3, 3.0f}, {4, 1.0f}};
    // Entry 0 takes the single pixel slot. The remaining four, including the directional light,
    // must be dropped, where an object without this flag would get vertex lights from such a list.
    const ForwardLightsBlock& block = Build(list, kForwardLightsLightmapped, 1);
    EXPECT_EQ(block.pixelLightCount, 1);
    EXPECT_EQ(block.vertexLightCount, 0);
    // Nothing went into the harmonics either: the ambient probe was zero.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(block.shConstants[i].x, 0.0f) << i;
}

TEST_F(LightForwardSetupTest, DirectionalLightBecomesTheMainLight)
{
    AddActive(kLightDirectional, kLightRenderAuto);
    // The list is a temporary that dies at the end of this statement, while the block is read
    // below. The block may therefore point at the active lights but must keep nothing that refers
    // to the list. hasMain stays false, yet the directional light is still expected as main.
    const ForwardLightsBlock& block = Build({{0, 16.0f}}, 0, 2);
    EXPECT_EQ(block.mainLight, &m_Active[0]);
    // The main light has its own field and is counted in neither group, so a list with just that
    // light leaves both counts at zero.
    EXPECT_EQ(block.pixelLightCount, 0);
    EXPECT_EQ(block.vertexLightCount, 0);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(block.shConstants[i].y, 0.0f) << i;
}

TEST_F(LightForwardSetupTest, VertexLitPathTakesEightLightsAndNoMain)
{
    std::vector<PerObjectLightEntry> list;
    for (int i = 0; i < 12; ++i)
    {
        AddActive(i == 0 ? kLightDirectional : kLightPoint, kLightRenderAuto);
        list.push_back({uint32_t(i), 20.0f - float(i)});
    }
    // Everything here would favour a main light and pixel lights: entry 0 is directional, hasMain
    // is true and the limit is 4. The vertex-lit flag overrides all of it, and 8 of the 12 entries
    // are kept as vertex lights.
    const ForwardLightsBlock& block = Build(list, kForwardLightsVertexLit, 4, true);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.pixelLightCount, 0);
    EXPECT_EQ(block.vertexLightCount, 8);
}

TEST_F(LightForwardSetupTest, NoLightsFlagIgnoresTheList)
{
    AddActive(kLightPoint, kLightRenderImportant);
    // An important light with a high score and room under the limit would be per pixel, so a count
    // of zero can come from the flag alone. The fade must still hold its neutral value of 1.
    const ForwardLightsBlock& block = Build({{0, 1000.0f}}, kForwardLightsNoLights, 4);
    EXPECT_EQ(block.GetLightCount(), 0);
    EXPECT_EQ(block.lastPixelLightFade, 1.0f);
}

TEST_F(LightForwardSetupTest, BlocksFollowEachOtherInOneBuffer)
{
    AddActive(kLightPoint, kLightRenderAuto);
    Build({{0, 1.0f}}, 0, 4);
    // The size has to be read between the two calls, since it is the offset at which the second
    // block must start. The setup thus appends without clearing the buffer or leaving a gap.
    const size_t firstSize = m_Frame.size();
    const ForwardLightsBlock& second = Build({{0, 1.0f}}, 0, 4);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&second) - m_Frame.data(), static_cast<ptrdiff_t>(firstSize));
    EXPECT_EQ(second.pixelLightCount, 1);
}

TEST(LightRenderParamsTest, RecordPerLightType)
{
    SharedLightData data(kMemDefault);
    data.Reset();
    Matrix4x4f world = Matrix4x4f::identity;
    world.m_Data[12] = 1.0f;
    world.m_Data[13] = 2.0f;
    world.m_Data[14] = 3.0f;
    data.SetTransform(world, Matrix4x4f::identity);
    data.m_Type = kLightSpot;
    data.m_Range = 5.0f;
    // The render record is derived from the fields, so a change of type, range or area size shows
    // up in GetRenderParams() only after this call.
    data.UpdateRenderData();
    EXPECT_EQ(data.GetRenderParams().position.x, 1.0f);
    EXPECT_EQ(data.GetRenderParams().position.w, 1.0f);
    EXPECT_EQ(data.GetRenderParams().spotDirection.z, 1.0f);
    EXPECT_EQ(data.GetRenderParams().spotAngle, 30.0f);
    // The expected value fits 25 / range², which is 25 / 25 for a range of 5. The vertex constants
    // test uses the same relation for its spot: 25 / 16 for a range of 4.
    EXPECT_FLOAT_EQ(data.GetRenderParams().attenuation, 1.0f);

    data.m_Type = kLightDirectional;
    data.UpdateRenderData();
    // For a directional light, position carries the light's z axis instead of a place, and w = 0
    // tells the two apart. The translation (1, 2, 3) must not leak in, and a spotAngle of -1 marks
    // a record without a cone.
    EXPECT_EQ(data.GetRenderParams().position.z, 1.0f);
    EXPECT_EQ(data.GetRenderParams().position.w, 0.0f);
    EXPECT_EQ(data.GetRenderParams().attenuation, 0.0f);
    EXPECT_EQ(data.GetRenderParams().spotAngle, -1.0f);

    data.m_Type = kLightDisc;
    data.m_AreaSize = Vector2f(2, 2);
    data.UpdateRenderData();
    EXPECT_EQ(data.GetRenderParams().type, kLightDisc);
    // The record's range is not m_Range alone: with an area of 2 by 2 the 5 set above becomes 6.
    EXPECT_FLOAT_EQ(data.GetRenderParams().range, 6.0f);

    LogCapture capture;
    data.m_Type = 7;
    // Copied by value, because a reference would compare the record with itself. An unknown type
    // must log and leave the previous record's position as it was.
    const Vector4f before = data.GetRenderParams().position;
    data.UpdateRenderData();
    EXPECT_TRUE(capture.Contains("Unsupported light type"));
    EXPECT_EQ(data.GetRenderParams().position.x, before.x);
}

TEST(LightBakeStateTest, Table)
{
    // Rows come in pairs that differ in one input. For the point light, isBaked switches 2 to 0,
    // and with bake type 1 the mixed mode switches 1 to 0. For the rectangle, areaAllowed switches
    // 2 to 0, while the disc gives 2 even when area lights are allowed.
    struct
    {
        int32_t type;
        int32_t bakeType;
        int32_t mixedMode;
        bool baked;
        bool areaAllowed;
        int expected;
    } cases[] = {
        {kLightDisc, 4, 2, false, true, 2},  {kLightPoint, 2, 2, true, false, 2}, {kLightPoint, 2, 2, false, false, 0},
        {kLightPoint, 1, 1, true, false, 1}, {kLightPoint, 1, 0, true, false, 0}, {kLightRectangle, 4, 2, false, false, 2},
        {kLightRectangle, 4, 2, false, true, 0},
    };
    for (const auto& c : cases)
    {
        SharedLightData data(kMemDefault);
        data.m_Type = c.type;
        data.m_BakingOutput.lightmapBakeType = c.bakeType;
        data.m_BakingOutput.mixedLightingMode = c.mixedMode;
        data.m_BakingOutput.isBaked = c.baked;
        EXPECT_EQ(LightUtil::GetLightBakeState(data, c.areaAllowed), c.expected) << c.type << " " << c.bakeType;
    }
}
TEST(LightVertexConstantsTest, SpotPointAndDirectionalRecords)
{
    LightRenderParams spot;
    spot.position = Vector4f(1, 2, 3, 1);
    spot.spotDirection = Vector4f(0, 0, 1, 0);
    spot.spotAngle = 90.0f;
    spot.range = 4.0f;
    spot.attenuation = 25.0f / 16.0f;
    spot.color = Vector4f(1, 0.5f, 0.25f, 1);
    LightRenderParams directional;
    directional.position = Vector4f(0, 0, 1, 0);
    directional.spotAngle = -1.0f;
    Matrix4x4f view = Matrix4x4f::identity;
    view.m_Data[14] = -10.0f;
    const LightRenderParams records[] = {spot, directional};
    VertexLightConstants constants;
    LightUtil::SetupVertexLights(2, records, view, constants);
    EXPECT_EQ(constants.count, 2);
    // The cone is stored as cosines of half angles. For 90 degrees, x is cos 45° = 0.707, and y is
    // the reciprocal of cos 22.5° - cos 45°, about 4.61, which scales the falloff between the
    // inner and outer cone. w is the squared range.
    EXPECT_NEAR(constants.attenuation[0].x, std::cos(3.1415927f / 4.0f), 1e-6f);
    EXPECT_NEAR(constants.attenuation[0].y, 1.0f / (std::cos(3.1415927f / 8.0f) - std::cos(3.1415927f / 4.0f)), 1e-4f);
    EXPECT_FLOAT_EQ(constants.attenuation[0].w, 16.0f);
    EXPECT_FLOAT_EQ(constants.position[0].z, 3.0f - 10.0f);
    EXPECT_EQ(constants.spotDirection[0].z, -1.0f);
    // A directional light points against its axis and ignores the view's translation.
    EXPECT_EQ(constants.position[1].z, -1.0f);
    EXPECT_EQ(constants.position[1].w, 0.0f);
    EXPECT_EQ(constants.attenuation[1].x, -1.0f);
    EXPECT_EQ(constants.lightKindFlags, 1u);
    // Slots past the count must be filled too: a black colour with a position z of 1 keeps them
    // from adding light.
    for (int i = 2; i < VertexLightConstants::kMaxLights; ++i)
    {
        EXPECT_EQ(constants.color[i].x, 0.0f) << i;
        EXPECT_EQ(constants.position[i].z, 1.0f) << i;
    }

    // Reuses the constants filled above with the directional record alone, so a flag left over
    // from the spot would show.
    LightUtil::SetupVertexLights(1, &records[1], view, constants);
    EXPECT_EQ(constants.lightKindFlags, 0u);
}

TEST(LightProbeModeTest, Table)
{
    struct
    {
        const char* what;
        // Value 2 stands for usable probes and 1 for probes that are merely present. With 1, a
        // first renderer value of 1 falls back to mode 1, while a first value of 3 still gets mode
        // 4.
        uint32_t availability;
        ObjectProbeInputs renderer;
        // The two static lightmap rows share one renderer and differ just here: 3 when allowed, 0
        // when not.
        bool allow;
        int expected;
    } cases[] = {
        {"real-time lightmap", 3, {1, 2, 0xFFFF, 0}, true, 0},
        {"custom", 3, {4, 0xFFFF, 0xFFFF, 0}, true, 5},
        {"lod 1 with probes, no lightmap", 3, {1, 0xFFFF, 0xFFFF, 2}, true, 4},
        {"lod 1 with probes and a static lightmap", 3, {1, 0xFFFF, 3, 2}, true, 3},
        {"lod 1 not allowed, static lightmap", 3, {1, 0xFFFF, 3, 2}, false, 0},
        {"blend probes usable", 2, {1, 0xFFFF, 0xFFFF, 1}, true, 4},
        {"blend probes present but not usable", 1, {1, 0xFFFF, 0xFFFF, 1}, true, 1},
        {"third source needs presence only", 1, {3, 0xFFFF, 0xFFFF, 1}, true, 4},
        {"probes off", 3, {0, 0xFFFF, 0xFFFF, 1}, true, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LightUtil::GetObjectProbeMode(c.availability, c.renderer, c.allow), c.expected) << c.what;
}
} // namespace
