// What the forward loop draws with the lights of each object: the main light in the base pass,
// one scissored additive draw per extra pixel light, and the per-object fade state.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LODFadeState.h"
#include "Runtime/Camera/RenderLoops/ReflectionProbeState.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestScene.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// Fills the context's shared render data with hand-made lights, builds the per-node light lists
// from them, runs the forward loop over the opaque items and compares the recorded draws and the
// device's built-in shader values with expected ones. The call order matters: nodes and lights are
// added first, FinishLights then takes pointers and offsets from them, and DrawOpaque builds the
// items and draws. Later tests leave the full loop and call the entry builder, the shadow receiver
// gathering, the LOD fade state or the reflection probe state directly, to look at results that a
// recorded draw does not carry.
class ForwardLightingLoopTest : public RenderLoopTestScene
{
protected:
    // Attaches an empty SharedRenderData to the scene's context, so that lights added later reach
    // the loop through m_Context.
    void SetUp() override
    {
        // The base set-up has to come first, since m_Context is dereferenced just below.
        RenderLoopTestScene::SetUp();
        m_Shared = TEVRA_NEW(SharedRenderData, kMemTempJobAlloc)(kMemTempJobAlloc);
        m_Context->sharedRenderData = m_Shared;
        // A view of 200 by 100 pixels has a different factor per axis, so a scissor computed with
        // the wrong one shows up: a normalised x of 0.25 becomes 50, a normalised y of 0.5 also
        // becomes 50.
        m_Context->pixelRect = Rectf(0, 0, 200, 100);
    }
    // A visible light of the camera; the shared data holds its reference.
    void AddLight(int32_t type, int32_t renderMode, const ColorRGBAf& color, const Rectf& screenRect)
    {
        // The new light data is handed to the array entry below, and tests that reuse the fixture
        // give it back with ReleaseActiveLightReferences before clearing the array.
        SharedLightData* data = TEVRA_NEW(SharedLightData, kMemDefault)(kMemDefault);
        data->Reset();
        data->m_Type = type;
        data->m_RenderMode = renderMode;
        data->m_Color = color;
        data->m_Range = 10.0f;
        data->SetTransform(Matrix4x4f::identity, Matrix4x4f::identity);
        // Comes after type, colour, range and transform are in place. A test that moves a light
        // later has to call it again for the move to count.
        data->UpdateRenderData();
        ActiveLight active;
        active.data = data;
        // Type, mode and range are held twice, in the light data and in the list entry, and are
        // kept equal here. The culling mask is left at its default, which the lit nodes of these
        // tests rely on to hold their layers.
        active.type = type;
        active.renderMode = renderMode;
        active.range = 10.0f;
        active.screenRects[0] = screenRect;
        // Growing the array can move its elements, so pointers or references to an ActiveLight may
        // be taken after the last AddLight and not before.
        m_Shared->activeLightArray.push_back(active);
    }
    // The views of the lights (a main directional light first) and every node's list: the lights
    // whose culling mask holds the node's layer, as per-object culling lists them.
    void FinishLights(bool hasMainLight)
    {
        ActiveLights& view = m_Shared->activeLights;
        // The view points straight into the array, so FinishLights has to follow the last
        // AddLight; a later push_back could leave this pointer dangling.
        view.lights = m_Shared->activeLightArray.data();
        view.count = m_Shared->activeLightArray.size();
        view.hasMainLight = hasMainLight;
        PerObjectCullingResults& lists = m_Shared->perObjectResults;
        // The offsets hold one more value than there are nodes: the lights of node n are the
        // entries from offsets[n] up to, but not including, offsets[n + 1]. Two nodes with one
        // light each give {0, 1, 2}. The lists are appended to, so a second call needs them
        // cleared first.
        lists.lightOffsets.push_back(0);
        for (uint32_t node = 0; node < m_Queue.GetNodeCount(); ++node)
        {
            // The mask keeps the shift between 0 and 31, since shifting a 32-bit value by 32 or
            // more is undefined.
            const uint32_t layerBit = 1u << (uint32_t(Node(node).layer) & 31u);
            for (uint32_t light = 0; light < view.count; ++light)
            {
                // The second value of an entry falls along the list, 3, 2, 1 for three lights, so
                // the order in which a test adds its lights is also their order of importance for
                // the node.
                if ((view.lights[light].cullingMask & layerBit) != 0)
                    lists.lightEntries.push_back(PerObjectLightEntry{light, float(view.count - light)});
            }
            lists.lightOffsets.push_back(uint32_t(lists.lightEntries.size()));
        }
    }
    // Draws the scene's opaque items through the whole loop. The items are rebuilt on each call,
    // so a test may change nodes or lists and draw again.
    void DrawOpaque(int renderingPath = kRenderPathForward)
    {
        BuildRenderLoopItems(*m_Context, nullptr, 0);
        CullResults results;
        // The rendering path is the one culling parameter the tests choose; the rest of the fresh
        // results stays at its defaults.
        results.sceneCullingParameters.renderingPath = renderingPath;
        DoForwardShaderRenderLoop(*m_Context, m_Context->opaqueItems, results, true, false, false);
    }
    // The same object that the context points to, kept here so that tests can edit lights and
    // lists between draws.
    SharedRenderData* m_Shared = nullptr;
};

TEST_F(ForwardLightingLoopTest, ThreeLightsGiveOneBaseDrawAndTwoScissoredAdditiveDraws)
{
    // One pass of each kind, so the number of draws tells how often the additive pass ran: once
    // for each extra pixel light.
    Shader* shader = MakeShader({{"ForwardBase", "ForwardAdd"}});
    AddNode({MakeMaterial(shader, 1)}, Vector3f(0, 0, -4));
    // The directional light is added first because FinishLights(true) declares the first light of
    // the view to be the main one.
    AddLight(kLightDirectional, kLightRenderAuto, ColorRGBAf(1, 1, 1, 1), Rectf(0, 0, 1, 1));
    // Marked important, because an automatic point light would not get a pixel-lit pass here, and
    // coloured pure red so that its draw can be told from the green one.
    AddLight(kLightPoint, kLightRenderImportant, ColorRGBAf(1, 0, 0, 1), Rectf(0.25f, 0.5f, 0.25f, 0.25f));
    AddLight(kLightPoint, kLightRenderImportant, ColorRGBAf(0, 1, 0, 1), Rectf(0.5f, 0, 0.5f, 0.5f));
    FinishLights(true);
    DrawOpaque();

    // One base draw for the main light plus two additive draws for the point lights.
    ASSERT_EQ(3u, m_Drawn.size());
    const RenderLoopTestDraw& base = m_Drawn[0];
    EXPECT_FALSE(base.scissorOn) << "the base pass covers the whole view";
    EXPECT_GT(base.lightColor.x, 0.0f);
    EXPECT_FLOAT_EQ(base.lightColor.x, base.lightColor.y) << "the white main light";
    struct Expected
    {
        // The normalised rectangles scaled by the 200 by 100 view. The first is 0.25 * 200 = 50,
        // 0.5 * 100 = 50, 0.25 * 200 = 50 and 0.25 * 100 = 25; the second is 100, 0, 100 and 50.
        Rectf scissor;
        bool red;
    } additive[] = {{Rectf(50, 50, 50, 25), true}, {Rectf(100, 0, 100, 50), false}};
    // Draw 0 is the base pass, so additive draw k sits at k + 1. The additive draws are expected
    // in the order of the node's light list.
    for (int k = 0; k < 2; ++k)
    {
        const RenderLoopTestDraw& draw = m_Drawn[size_t(k) + 1];
        EXPECT_EQ(0, draw.node);
        EXPECT_TRUE(draw.scissorOn) << k;
        EXPECT_FLOAT_EQ(additive[k].scissor.x, draw.scissor.x) << k;
        EXPECT_FLOAT_EQ(additive[k].scissor.y, draw.scissor.y) << k;
        EXPECT_FLOAT_EQ(additive[k].scissor.width, draw.scissor.width) << k;
        EXPECT_FLOAT_EQ(additive[k].scissor.height, draw.scissor.height) << k;
        // Red and green are tested as opposites, so a draw that carried both lights or neither
        // would fail one of the two checks.
        EXPECT_EQ(additive[k].red, draw.lightColor.x > 0.0f) << k;
        EXPECT_EQ(!additive[k].red, draw.lightColor.y > 0.0f) << k;
    }
    EXPECT_FALSE(GetGfxDevice().IsScissorEnabled()) << "the scissor is restored after each additive draw";
}

TEST_F(ForwardLightingLoopTest, ForwardAddEntriesFollowTheAdditionalPixelLights)
{
    Shader* shader = MakeShader({{"ForwardBase", "ForwardAdd"}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    AddNode({material}, Vector3f(0, 0, -4));
    struct Case
    {
        const char* name;
        // The first mode belongs to the directional light and the ones after it to point lights,
        // as the loop that adds them decides by index.
        std::vector<int32_t> modes;
        bool hasMainLight;
        size_t draws;
    } cases[] = {
        {"main light only", {kLightRenderAuto}, true, 1},
        // With no pixel-light budget the auto point light goes per vertex: no additive pass.
        {"auto point light", {kLightRenderAuto, kLightRenderAuto}, true, 1},
        {"important point light", {kLightRenderAuto, kLightRenderImportant}, true, 2},
        {"not-important point light", {kLightRenderAuto, kLightRenderNotImportant}, true, 1},
    };
    for (const Case& c : cases)
    {
        m_Drawn.clear();
        // The references are given back while the array still holds the pointers; clearing it
        // first would lose them.
        ReleaseActiveLightReferences(m_Shared->activeLightArray.data(), m_Shared->activeLightArray.size());
        m_Shared->activeLightArray.clear();
        // FinishLights appends to these lists. With the offsets of the previous case still in
        // front, the node would look up its old range instead of the new one.
        m_Shared->perObjectResults.lightEntries.clear();
        m_Shared->perObjectResults.lightOffsets.clear();
        for (size_t i = 0; i < c.modes.size(); ++i)
            AddLight(i == 0 ? kLightDirectional : kLightPoint, c.modes[i], ColorRGBAf(1, 1, 1, 1), Rectf(0, 0, 1, 1));
        FinishLights(c.hasMainLight);
        DrawOpaque();
        EXPECT_EQ(c.draws, m_Drawn.size()) << c.name;
    }
}

// A vertex-lit camera hands the object's lights to the fixed-function vertex lights, in view space;
// the slots past them are black.
TEST_F(ForwardLightingLoopTest, AVertexLitCameraWritesTheObjectsVertexLights)
{
    Shader* shader = MakeShader({{"Vertex"}});
    // A single node lists both lights, so one draw has to carry the two of them at once.
    AddNode({MakeMaterial(shader, 1)}, Vector3f(0, 0, -4));
    AddLight(kLightPoint, kLightRenderAuto, ColorRGBAf(1, 0, 0, 1), Rectf(0, 0, 1, 1));
    AddLight(kLightPoint, kLightRenderAuto, ColorRGBAf(0, 1, 0, 1), Rectf(0, 0, 1, 1));
    Matrix4x4f at = Matrix4x4f::identity;
    at.SetPosition(Vector3f(2, 0, -3));
    // Only the second light is moved, so its position cannot be mistaken for that of the first,
    // which stays at the origin. UpdateRenderData has to be repeated after the new transform.
    m_Shared->activeLightArray[1].data->SetTransform(at, Matrix4x4f::identity);
    m_Shared->activeLightArray[1].data->UpdateRenderData();
    // No main light: both point lights go through the node's list.
    FinishLights(false);
    GfxDevice& device = GetGfxDevice();
    // Reads the device's values at the moment of the call, so it reports what the last draw left
    // behind and is useful after DrawOpaque.
    auto vector = [&](const char* name) {
        int slot = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &slot)) << name;
        const float* v = device.GetBuiltinParamValues().vectors[slot];
        return Vector4f(v[0], v[1], v[2], v[3]);
    };
    DrawOpaque(kRenderPathVertexLit);
    // Vertex lights do not multiply draws: two lights still give one.
    ASSERT_EQ(1u, m_Drawn.size());
    // The slots follow the node's list, so the red light added first is in slot 0 and the green
    // one in slot 1.
    EXPECT_GT(vector("tevra_LightColor0").x, 0.0f);
    EXPECT_EQ(0.0f, vector("tevra_LightColor0").y);
    EXPECT_GT(vector("tevra_LightColor1").y, 0.0f);
    EXPECT_EQ(0.0f, vector("tevra_LightColor1").x);
    // With an identity view the view-space position equals the world position (2, 0, -3) given
    // above.
    const Vector4f position = vector("tevra_LightPosition1");
    EXPECT_FLOAT_EQ(2.0f, position.x) << "the context's view is the identity";
    EXPECT_FLOAT_EQ(-3.0f, position.z);
    EXPECT_FLOAT_EQ(1.0f, position.w) << "a local light";
    EXPECT_EQ(0.0f, vector("tevra_LightColor2").x + vector("tevra_LightColor2").y + vector("tevra_LightColor2").z);
}

// A lightmapped node binds its lightmap from the active lightmap settings; an unlightmapped
// neighbour does not, and the two never share a batch.
TEST_F(ForwardLightingLoopTest, ALightmappedNodeBindsItsLightmap)
{
    TestManagerSlot<LightmapSettings> lightmaps{ManagerContext::kLightmapSettings};
    LightmapSettings& settings = lightmaps.Install();
    // Two entries with different numbers, so binding the wrong entry, or the wrong member of the
    // right one, gives a value other than 401.
    const LightmapTextureEntry realtime[2] = {{301, 302, 0}, {401, 402, 0}};
    settings.SetRealtimeLightmaps(realtime, 2);
    Shader* shader = MakeShader({{"ForwardBase"}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    AddNode({material}, Vector3f(0, 0, -4));
    AddNode({material}, Vector3f(0.5f, 0, -4));
    // Index 1 selects the second entry, whose first number is 401. The neighbour's 0xFFFF stands
    // for having no lightmap.
    Node(0).rendererData.lightmapIndexDynamic = 1;
    Node(1).rendererData.lightmapIndexDynamic = 0xFFFF;
    AddLight(kLightDirectional, kLightRenderAuto, ColorRGBAf(1, 1, 1, 1), Rectf(0, 0, 1, 1));
    FinishLights(true);
    DrawOpaque();
    ASSERT_EQ(2u, m_Drawn.size());
    // The draws are told apart by node rather than by position, because their order is not part of
    // what is tested.
    for (const RenderLoopTestDraw& draw : m_Drawn)
    {
        EXPECT_EQ(1, draw.batchSize);
        if (draw.node == 0)
        {
            EXPECT_EQ(401u, draw.dynamicLightmap);
        }
    }
    EXPECT_EQ(1, settings.GetSharedData().GetRefCount()) << "the loop gave its snapshot back";
}

// Objects lit by the same lights share one set-up: their base draws join one batch.
TEST_F(ForwardLightingLoopTest, EqualLightSetupsBatchAndADifferentMainLightBreaksTheBatch)
{
    Shader* shader = MakeShader({{"ForwardBase"}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    for (int i = 0; i < 2; ++i)
    {
        const uint32_t node = AddNode({material}, Vector3f(0, 0, -4));
        // Both the batchable flag and an equal mesh word are needed for two nodes to share a
        // batch, so the light setup is the one thing left that can separate them.
        Node(node).nodeFlags = int32_t(kRenderNodeBatchable);
        Node(node).meshWord = 7;
    }
    AddLight(kLightDirectional, kLightRenderAuto, ColorRGBAf(1, 1, 1, 1), Rectf(0, 0, 1, 1));
    FinishLights(true);
    DrawOpaque();
    // One recorded draw that stands for two nodes.
    ASSERT_EQ(1u, m_Drawn.size());
    EXPECT_EQ(2, m_Drawn[0].batchSize);

    // The second node's list names no light and the view has no main light: different setups.
    m_Drawn.clear();
    m_Shared->activeLights.hasMainLight = false;
    // Setting the end of node 1's range to its start empties it: the offsets {0, 1, 2} become {0,
    // 1, 1}. Node 0 still lists the directional light.
    m_Shared->perObjectResults.lightOffsets[2] = m_Shared->perObjectResults.lightOffsets[1];
    DrawOpaque();
    ASSERT_EQ(2u, m_Drawn.size());
    // One of the two draws is still lit. The sum is tested because the order of the two draws is
    // not assumed.
    EXPECT_GT(m_Drawn[0].lightColor.x + m_Drawn[1].lightColor.x, 0.0f);
}

// The fade is written only when it changes at the precision its mode uses.
TEST_F(ForwardLightingLoopTest, LODFadeChangesFollowTheModesPrecision)
{
    int slot = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("tevra_LODFade", &slot));
    GfxDevice& device = GetGfxDevice();
    // Reads the first component of the device's fade vector afresh on each call, so it shows
    // whether a Set reached the device.
    auto fadeX = [&]() { return device.GetBuiltinParamValues().vectors[slot][0]; };
    auto fadeY = [&]() { return device.GetBuiltinParamValues().vectors[slot][1]; };
    struct Case
    {
        // Two consecutive settings of one state. In modes 2 and 3 the top four bits decide: 0x1FFF
        // and 0x1234 both give 1, 0x2000 gives 2. In mode 1 the lowest four bits are dropped:
        // 0x1230 and 0x123F both give 0x123, 0x1240 gives 0x124.
        uint16_t firstFade;
        uint8_t firstMode;
        uint16_t secondFade;
        uint8_t secondMode;
        // Whether the second setting replaces the first one on the device.
        bool written;
    } cases[] = {
        {0x1FFF, 2, 0x1234, 2, false},  // same top nibble
        {0x1FFF, 2, 0x2000, 2, true},
        {0x1FFF, 3, 0x1234, 3, false},
        {0x1230, 1, 0x123F, 1, false},  // same fade >> 4
        {0x1230, 1, 0x1240, 1, true},
        {0x1000, 0, 0x9000, 0, false},  // mode 0 ignores fade changes
        {0x1FFF, 2, 0x1FFF, 3, true},   // a mode change always counts
    };
    for (const Case& c : cases)
    {
        // A new state for each case, since the comparison is with the last fade set. Without a
        // batcher there are no pending draws to flush, and Init writes zero, which wipes the value
        // of the case before.
        LODFadeState state;
        state.Init(device, nullptr, false);
        EXPECT_EQ(0.0f, fadeX());
        state.Set(c.firstFade, c.firstMode);
        state.Set(c.secondFade, c.secondMode);
        // The state starts at mode 0 and fade 0: a first fade of mode 0 is not written either.
        float expected = 0.0f;
        // If the second setting counts, the device holds it; otherwise the first one is still
        // there. For 0x1FFF then 0x1234 in mode 2 that is 8191 / 65535, about 0.125, and not 4660
        // / 65535.
        if (c.written)
            expected = c.secondFade / 65535.0f * (c.secondMode == 3 ? -1.0f : 1.0f);
        else if (c.firstMode != 0)
            expected = c.firstFade / 65535.0f * (c.firstMode == 3 ? -1.0f : 1.0f);
        EXPECT_FLOAT_EQ(expected, fadeX()) << std::hex << c.secondFade << " after " << c.firstFade << " mode "
                                           << int(c.secondMode);
    }
    // Mode 3 negates both values; y is the fade quantised to 16 steps.
    LODFadeState state;
    state.Init(device, nullptr, false);
    state.Set(0x1FFF, 3);
    // x keeps the full 16-bit fade, while y keeps its top four bits: 0x1FFF becomes 0x1000, so y
    // is about -0.0625 where x is about -0.125.
    EXPECT_FLOAT_EQ(-float(0x1FFF) / 65535.0f, fadeX());
    EXPECT_FLOAT_EQ(-float(0x1000) / 65535.0f, fadeY());
}

// A fade change that counts flushes pending draws first; one that does not leaves them pending.
TEST_F(ForwardLightingLoopTest, ALODFadeChangeFlushesPendingDrawsOnlyWhenItCounts)
{
    Shader* shader = MakeShader({{nullptr}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    for (int i = 0; i < 2; ++i)
    {
        const uint32_t node = AddNode({material}, Vector3f(0, 0, -4));
        Node(node).nodeFlags = int32_t(kRenderNodeBatchable);
        Node(node).meshWord = 7;
    }
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext context;
    RenderNodeBatcher batcher(m_Queue, true, false, false);
    LODFadeState state;
    // Here the state is given the batcher, so a change of fade can flush the draws that were added
    // under the old one.
    state.Init(device, &batcher, false);
    // Set before anything is pending, so that the later settings are compared with 0x1FFF and not
    // with the initial zero.
    state.Set(0x1FFF, 2);
    // A pass has to be applied before Add, because the batcher drops draws that have no applied
    // pass.
    batcher.ApplyPass(context, *material, shader, *shader->GetRuntimeShader()->GetSubShader(0).GetPass(0), 0, 1, false);
    batcher.Add(0, 0, 0);
    // 0x1234 has the same top four bits as 0x1FFF, so the draw stays queued; 0x2000 below differs
    // in them and forces it out.
    state.Set(0x1234, 2);
    EXPECT_EQ(1u, batcher.GetPendingCount());
    state.Set(0x2000, 2);
    EXPECT_EQ(0u, batcher.GetPendingCount());
    batcher.Flush();
}
} // namespace

namespace
{
// Gathers shadow receivers without drawing: the loop object is filled by hand and kept by the
// test, so that its shadow records can be read after the entries are built and again after the
// shadow jobs are started.
class ForwardShadowReceiversTest : public ForwardLightingLoopTest
{
protected:
    // Builds the entries of the opaque list with receivers gathered, as the loop does.
    void Prepare(ForwardShaderRenderLoop& loop)
    {
        BuildRenderLoopItems(*m_Context, nullptr, 0);
        loop.items.assign(m_Context->opaqueItems.begin(), m_Context->opaqueItems.end());
        // Both shadow settings have to be in place before the entries are built, because the
        // receiver bounds are collected in that same walk over the items.
        loop.collectShadows = true;
        loop.shadowDistance = 50.0f;
        BuildForwardPassEntries(loop);
    }
    uint32_t AddReceiver(SharedMaterialData* material, const Vector3f& position, int32_t layer)
    {
        const uint32_t node = AddNode({material}, position);
        // Adds bit 8 to the flags and keeps the others as the scene set them. The layer also has
        // to be set before FinishLights, which reads it to decide which lights the node lists.
        Node(node).rendererData.rendererFlags |= 1u << 8;
        Node(node).layer = layer;
        return node;
    }
    void Shadowed(size_t light)
    {
        // The shadow type lives in the light data and the request for shadows in the list entry; a
        // light needs both here to be treated as shadowed.
        m_Shared->activeLightArray[light].data->m_Shadows.m_Type = 2;
        m_Shared->activeLightArray[light].needsShadows = true;
    }
};

TEST_F(ForwardShadowReceiversTest, ASecondShadowedDirectionalLightsReceiversGoToAnAdditionalRecord)
{
    Shader* shader = MakeShader({{"ForwardBase"}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    AddReceiver(material, Vector3f(0, 0, -4), 0);
    // The first light ignores layer 1: the second node's main light is the second light.
    AddReceiver(material, Vector3f(3, 0, -6), 1);
    AddLight(kLightDirectional, kLightRenderAuto, ColorRGBAf(1, 1, 1, 1), Rectf(0, 0, 1, 1));
    AddLight(kLightDirectional, kLightRenderAuto, ColorRGBAf(1, 1, 1, 1), Rectf(0, 0, 1, 1));
    // Clears bit 1 alone: the node on layer 0 lists both lights, the node on layer 1 just the
    // second. It has to happen before FinishLights compares the masks with the layers.
    m_Shared->activeLightArray[0].cullingMask = ~(1u << 1);
    Shadowed(0);
    Shadowed(1);
    FinishLights(true);

    ForwardShaderRenderLoop loop(*m_Context);
    Prepare(loop);
    ASSERT_EQ(&m_Shared->activeLightArray[0], loop.mainShadowedLight);
    // The node at (0, 0, -4) has bounds half a unit to each side: 0 - 0.5 = -0.5 and -4 + 0.5 =
    // -3.5.
    EXPECT_FLOAT_EQ(-0.5f, loop.mainShadow.receiverMin.x);
    EXPECT_FLOAT_EQ(-3.5f, loop.mainShadow.receiverMax.z) << "only the first node's bounds";
    ASSERT_EQ(1u, loop.additionalShadows.size());
    EXPECT_EQ(&m_Shared->activeLightArray[1], loop.additionalShadows[0].light);
    // The second node alone: 3 - 0.5 = 2.5 and -6 - 0.5 = -6.5. The first node lists this light
    // too, but it is not its main light; counting it would have pulled the minimum x down to -0.5.
    EXPECT_FLOAT_EQ(2.5f, loop.additionalShadows[0].receiverMin.x);
    EXPECT_FLOAT_EQ(-6.5f, loop.additionalShadows[0].receiverMin.z);

    // No shadow map can be made: the main light is dropped and every light draws unshadowed.
    CullResults results;
    StartForwardShadowJobs(loop, results);
    EXPECT_EQ(nullptr, loop.mainShadowedLight);
    // Starting the jobs widens the bounds by 0.01 to each side, 2.5 becoming 2.49, even though no
    // map results.
    EXPECT_FLOAT_EQ(2.49f, loop.additionalShadows[0].receiverMin.x) << "receiver bounds padded";
    EXPECT_EQ(nullptr, FindForwardShadow(loop, &m_Shared->activeLightArray[1]));
}

TEST_F(ForwardShadowReceiversTest, ALocalLightBeyondTheShadowDistanceGetsNoRecord)
{
    AddLight(kLightPoint, kLightRenderImportant, ColorRGBAf(1, 1, 1, 1), Rectf(0, 0, 1, 1));
    AddLight(kLightDirectional, kLightRenderImportant, ColorRGBAf(1, 1, 1, 1), Rectf(0, 0, 1, 1));
    // Taken after both lights were added, so no later growth of the array can move the element it
    // refers to.
    ActiveLight& point = m_Shared->activeLightArray[0];
    point.range = 10.0f;
    Matrix4x4f worldToCamera;
    worldToCamera.SetIdentity();
    const AABB bounds(Vector3f(0, 0, -4), Vector3f(1, 1, 1));
    struct Case
    {
        // The camera looks down negative z, so a light at z = -59 has a view depth of 59. The
        // limit is the shadow distance plus the light's range, 50 + 10 = 60, with the limit itself
        // included.
        float lightZ;
        size_t records;
    } cases[] = {
        {-59.0f, 1},  // view depth 59 <= 50 + 10
        {-60.0f, 1},  // exactly at the edge
        {-61.0f, 0},
    };
    for (const Case& c : cases)
    {
        // Only the light moves between the cases. The receiver stays at depth 4, well inside the
        // shadow distance, so the result depends on the light's own position.
        point.position = Vector3f(0, 0, c.lightZ);
        dynamic_array<ForwardShadowedLight> records(kMemTempAlloc);
        AddShadowReceiver(bounds, point, worldToCamera, records, 50.0f);
        EXPECT_EQ(c.records, records.size()) << c.lightZ;
        // A second receiver grows the same record.
        AddShadowReceiver(AABB(Vector3f(5, 0, -4), Vector3f(1, 1, 1)), point, worldToCamera, records, 50.0f);
        EXPECT_EQ(c.records, records.size()) << c.lightZ;
        if (!records.empty())
        {
            // The second box is centred on x = 5 with an extent of 1, so the joined bounds end at
            // 6; the first box alone would end at 1.
            EXPECT_FLOAT_EQ(6.0f, records[0].receiverMax.x);
        }
    }
    // Directional lights have no distance test.
    dynamic_array<ForwardShadowedLight> records(kMemTempAlloc);
    // Even a shadow distance of zero leaves the directional light its record.
    AddShadowReceiver(bounds, m_Shared->activeLightArray[1], worldToCamera, records, 0.0f);
    EXPECT_EQ(1u, records.size());
}
} // namespace

namespace
{
// The seven vectors the shader reads for a probe.
void ForwardProbeTestConstants(const SphericalHarmonicsL2& sh, Vector4f out[7])
{
    sh.GetShaderConstants(out);
}

// The render settings' ambient probe lights the base pass of an object without light probes.
TEST_F(ForwardLightingLoopTest, TheRenderSettingsAmbientProbeReachesTheBasePass)
{
    TestManagerSlot<RenderSettings> slot{ManagerContext::kRenderSettings};
    RenderSettings& settings = slot.Install();
    SphericalHarmonicsL2 ambient;
    // AddAmbient and AddDirectionalLight accumulate, so the coefficients have to start at zero.
    ambient.SetZero();
    ambient.AddAmbient(ColorRGBAf(0.2f, 0.3f, 0.4f, 1));
    ambient.AddDirectionalLight(Vector3f(0, 1, 0), ColorRGBAf(0.5f, 0.1f, 0.1f, 1));
    // The custom mode makes the settings use the probe given here; UpdateAmbientProbe then brings
    // the probe in use up to date before it is read.
    settings.SetAmbientMode(RenderSettings::kAmbientCustom);
    settings.SetAmbientProbe(ambient);
    settings.UpdateAmbientProbe();
    Vector4f expected[7];
    // The expected values come from the probe in use and not from the local one, so whatever the
    // settings do to it is part of both sides of the comparison.
    ForwardProbeTestConstants(settings.GetAmbientProbeInUse(), expected);
    // Guards the comparison below, which would also hold if both sides were zero.
    ASSERT_NE(0.0f, expected[0].w);

    Shader* shader = MakeShader({{"ForwardBase"}});
    const uint32_t node = AddNode({MakeMaterial(shader, 1)}, Vector3f(0, 0, -4));
    Node(node).rendererData.rendererFlags |= 1u << 15; // blends light probes
    AddLight(kLightDirectional, kLightRenderAuto, ColorRGBAf(1, 1, 1, 1), Rectf(0, 0, 1, 1));
    FinishLights(true);
    DrawOpaque();
    ASSERT_EQ(1u, m_Drawn.size());
    EXPECT_FLOAT_EQ(expected[0].x, m_Drawn[0].shAr.x);
    EXPECT_FLOAT_EQ(expected[0].w, m_Drawn[0].shAr.w);
}

// With probe data in the context, an object that blends light probes adds the coefficients its
// node carries to the ambient-free start; one that uses no probes keeps the ambient probe.
TEST_F(ForwardLightingLoopTest, AnObjectLitByLightProbesTakesItsNodesCoefficients)
{
    Shader* shader = MakeShader({{"ForwardBase"}});
    SharedMaterialData* material = MakeMaterial(shader, 1);
    const uint32_t probed = AddNode({material}, Vector3f(0, 0, -4));
    const uint32_t plain = AddNode({material}, Vector3f(1, 0, -4));
    SphericalHarmonicsL2 nodeProbes;
    nodeProbes.SetZero();
    nodeProbes.AddAmbient(ColorRGBAf(0.6f, 0.2f, 0.1f, 1));
    // Bit 15 marks the node as blending light probes. The other node gets the same coefficients
    // without this bit, so the flag alone makes the difference.
    Node(probed).rendererData.rendererFlags |= 1u << 15;
    Node(probed).lightProbe.hasCoefficients = 1;
    std::memcpy(Node(probed).lightProbe.coefficients, nodeProbes.sh, sizeof(nodeProbes.sh));
    // A node with coefficients but no probe usage ignores them.
    Node(plain).lightProbe.hasCoefficients = 1;
    std::memcpy(Node(plain).lightProbe.coefficients, nodeProbes.sh, sizeof(nodeProbes.sh));
    FinishLights(false);
    BuildRenderLoopItems(*m_Context, nullptr, 0);

    ForwardShaderRenderLoop loop(*m_Context);
    // The loop is put together by hand because the probe context has to be filled before the
    // entries are built, which is when the light blocks take their coefficients.
    loop.items.assign(m_Context->opaqueItems.begin(), m_Context->opaqueItems.end());
    loop.probeContext.ambientProbe.SetZero();
    loop.probeContext.ambientProbe.AddAmbient(ColorRGBAf(0.1f, 0.1f, 0.1f, 1));
    loop.probeContext.availability = 3;
    BuildForwardPassEntries(loop);
    Vector4f fromNode[7], fromAmbient[7];
    ForwardProbeTestConstants(nodeProbes, fromNode);
    ForwardProbeTestConstants(loop.probeContext.ambientProbe, fromAmbient);
    ASSERT_EQ(2u, loop.items.size());
    for (uint32_t i = 0; i < loop.items.size(); ++i)
    {
        // Each item has a light setup whose blockOffset counts bytes into lightData. The building
        // is finished here, so the buffer no longer grows and the reference stays valid.
        const ForwardLightsBlock& block =
            *reinterpret_cast<const ForwardLightsBlock*>(loop.lightData.data() + loop.lightSetups[i].blockOffset);
        const bool isProbed = loop.items[i].nodeIndex == probed;
        // Mode 4 goes with the node's own coefficients and mode 1 with the ambient probe.
        EXPECT_EQ(isProbed ? 4 : 1, block.probeMode) << i;
        // The probed object is expected to have exactly the node's values. If the ambient probe's
        // 0.1 were added on top, its constant term would be larger.
        EXPECT_FLOAT_EQ(isProbed ? fromNode[0].w : fromAmbient[0].w, block.shConstants[0].w) << i;
        EXPECT_FLOAT_EQ(isProbed ? fromNode[1].w : fromAmbient[1].w, block.shConstants[1].w) << i;
    }
}

// Every draw carries its reflection probes; without probes near it, the sky's: the manager's
// default cube, blended fully.
TEST_F(ForwardLightingLoopTest, DrawsWithoutNearbyProbesSampleTheSkyReflection)
{
    // The manager is created here only if there is none, and in that case alone cleaned up at the
    // end, so one that existed before the test survives it.
    const bool madeProbes = GetReflectionProbes() == nullptr;
    if (madeProbes)
        ReflectionProbes::Initialize();
    Cubemap* sky = CreateObjectFromCode<Cubemap>(kMemTexture);
    ASSERT_TRUE(sky->InitTexture(4, 4, kFormatRGBA8_UNorm, 0, 1));
    sky->UpdateImageData();
    GetReflectionProbes()->SetDefaultTexture(sky->GetInstanceID(), 1.0f);

    Shader* shader = MakeShader({{"ForwardBase"}});
    AddNode({MakeMaterial(shader, 1)}, Vector3f(0, 0, -4));
    AddLight(kLightDirectional, kLightRenderAuto, ColorRGBAf(1, 1, 1, 1), Rectf(0, 0, 1, 1));
    FinishLights(true);
    DrawOpaque();
    ASSERT_EQ(1u, m_Drawn.size());
    EXPECT_EQ(uint32_t(sky->GetTextureID()), m_Drawn[0].specCube0);
    EXPECT_FLOAT_EQ(1.0f, m_Drawn[0].specCube0Blend);

    // The default goes back to none before the cube is destroyed, so that the manager does not
    // keep the ID of a dead object.
    GetReflectionProbes()->SetDefaultTexture(0, 1.0f);
    DestroySingleObject(sky);
    if (madeProbes)
        ReflectionProbes::Cleanup();
}

// The probe state writes a pair once: both cubes with their dimension, the first probe's weight in
// its box minimum's w, every other corner's w 1; an equal pair writes nothing.
TEST_F(ForwardLightingLoopTest, TheReflectionProbeStateWritesAPairOnlyWhenItChanges)
{
    GfxDevice& device = GetGfxDevice();
    // A reference to the device's live values: the two lambdas below see whatever the state has
    // written by the time they are called.
    BuiltinShaderValues& values = device.GetBuiltinParamValues();
    ReflectionProbeState state;
    state.Init(device, nullptr);
    ReflectionProbeBlendInfo pair;
    pair.probes[0].center = Vector3f(1, 2, 3);
    pair.probes[0].extents = Vector3f(1, 1, 1);
    pair.probes[0].textureID = 71;
    pair.probes[0].decodeValues = Vector4f(2, 1, 0, 0);
    pair.probes[0].position = Vector3f(1, 2, 3);
    pair.probes[0].boxProjection = 1.0f;
    pair.probes[1].center = Vector3f(0, 0, 0);
    pair.probes[1].extents = Vector3f(5, 5, 5);
    // The second probe leaves its box projection at the default, which shows up below as a 0 in
    // the w of its position.
    pair.probes[1].textureID = 72;
    pair.blend = 0.75f;
    EXPECT_TRUE(state.Set(pair));

    auto vector = [&](const char* name) {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return Vector4f(values.vectors[index][0], values.vectors[index][1], values.vectors[index][2],
                        values.vectors[index][3]);
    };
    // Column 0 of a texture slot holds the texture ID and column 1 its dimension.
    auto texture = [&](const char* name, int column) {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinTexture(name, &index)) << name;
        return values.textures[index][column];
    };
    // The corners are centre minus and plus extents: for probe 0 the minimum is 1 - 1 = 0 in x and
    // 3 - 1 = 2 in z, and the maximum is 3 + 1 = 4 in z. For probe 1 the minimum x is 0 - 5 = -5.
    const Vector4f min0 = vector("tevra_SpecCube0_BoxMin");
    EXPECT_FLOAT_EQ(0.0f, min0.x);
    EXPECT_FLOAT_EQ(2.0f, min0.z);
    EXPECT_FLOAT_EQ(0.75f, min0.w);
    EXPECT_FLOAT_EQ(4.0f, vector("tevra_SpecCube0_BoxMax").z);
    EXPECT_FLOAT_EQ(1.0f, vector("tevra_SpecCube0_BoxMax").w);
    EXPECT_FLOAT_EQ(-5.0f, vector("tevra_SpecCube1_BoxMin").x);
    EXPECT_FLOAT_EQ(1.0f, vector("tevra_SpecCube1_BoxMin").w);
    EXPECT_FLOAT_EQ(2.0f, vector("tevra_SpecCube0_HDR").x);
    EXPECT_FLOAT_EQ(1.0f, vector("tevra_SpecCube0_ProbePosition").w) << "box projected";
    EXPECT_FLOAT_EQ(0.0f, vector("tevra_SpecCube1_ProbePosition").w);
    EXPECT_EQ(71u, texture("tevra_SpecCube0", 0));
    EXPECT_EQ(72u, texture("tevra_SpecCube1", 0));
    EXPECT_EQ(uint64_t(kTexDimCube), texture("tevra_SpecCube0", 1));

    // Cleared by hand, so that a write by the next Set would show as the flag turning true again.
    values.dirty = false;
    EXPECT_FALSE(state.Set(pair));
    EXPECT_FALSE(values.dirty) << "an equal pair writes nothing";
    // The blend weight counts as part of the pair: with both probes unchanged, a new weight is
    // enough to write again.
    pair.blend = 0.5f;
    EXPECT_TRUE(state.Set(pair));
    EXPECT_FLOAT_EQ(0.5f, vector("tevra_SpecCube0_BoxMin").w);
}
} // namespace
