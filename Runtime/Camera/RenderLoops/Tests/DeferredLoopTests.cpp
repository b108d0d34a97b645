// The deferred shading path on the recording null device: which items the G-buffer takes and which
// go forward, the stencil bits of light layers, and how each light is drawn over the G-buffer.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEvents.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderLoops/Tests/DeferredTestScene.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestScene.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferPool.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
TEST(DeferredLightLayersTest, TheFirstFourLayersGetBitsThreeToZeroAndAFifthNone)
{
    LightLayerTable table;
    // Bits are handed out from 3 downwards in ascending layer order, so layers 2, 5, 9 and 17 get
    // 3, 2, 1 and 0. The count still includes layer 30, which came fifth and got no bit, so a
    // count above 4 does not mean that many usable bits. Layers that no light excludes, such as 0,
    // read -1 as well.
    BuildLightLayerTable(table, (1u << 2) | (1u << 5) | (1u << 9) | (1u << 17) | (1u << 30));
    EXPECT_EQ(5, table.count);
    EXPECT_EQ(3, table.bits[2]);
    EXPECT_EQ(2, table.bits[5]);
    EXPECT_EQ(1, table.bits[9]);
    EXPECT_EQ(0, table.bits[17]);
    EXPECT_EQ(-1, table.bits[30]) << "a fifth excluded layer gets no stencil bit";
    EXPECT_EQ(-1, table.bits[0]);
    // A light of every layer tests no layer bit; one without layers 5 and 30 tests only layer 5's
    // bit, so it also lights the pixels of layer 30.
    EXPECT_EQ(0u, LightLayerStencilMask(0xFFFFFFFFu, table));
    EXPECT_EQ(1u << 2, LightLayerStencilMask(~((1u << 5) | (1u << 30)), table));
}

TEST(DeferredLightLayersTest, ExcludedLayersAreThoseSomeLightLeavesOut)
{
    // The result is the union of what the counted lights leave out, here layers 4 and 7. Were the
    // light with mask 0 counted, it would exclude all 32 layers and use up the four stencil bits.
    // With count 0 the lights pointer is still set, yet nothing is read from it.
    ActiveLight lights[3];
    lights[0].cullingMask = ~(1u << 4);
    lights[1].cullingMask = 0; // lights nothing: not counted
    lights[2].cullingMask = ~(1u << 7);
    ActiveLights view;
    view.lights = lights;
    view.count = 3;
    EXPECT_EQ((1u << 4) | (1u << 7), ExcludedLightLayers(view));
    view.count = 0;
    EXPECT_EQ(0u, ExcludedLightLayers(view));
}

TEST(DeferredItemRouteTest, ItemsTheGBufferCannotHoldGoForward)
{
    // Each row changes one input against a neighbour, so a failure points at one rule. A
    // subtractive main light sends lightmapped objects and those with probe mode 2 forward, but
    // not probe mode 1. Shadow mask mode 2 does the same to a lightmapped object, mode 1 does not.
    // The last row sets both reasons at once, and 0xFFFE still keeps the object in the G-buffer
    // because it counts as no lightmap, like 0xFFFF.
    const uint16_t kNone = 0xFFFF;
    struct Case
    {
        const char* what;
        int subShader;
        uint16_t lightmap;
        int probeMode;
        bool subtractive;
        int shadowmaskMode;
        DeferredItemRoute route;
    } cases[] = {
        {"no deferred sub-shader", -1, kNone, 1, false, 0, kDeferredItemLeftover},
        {"plain object", 0, kNone, 1, false, 0, kDeferredItemGBuffer},
        {"lightmapped, subtractive main light", 0, 3, 1, true, 0, kDeferredItemForwardMarked},
        {"probe mode 2, subtractive main light", 0, kNone, 2, true, 0, kDeferredItemForwardMarked},
        {"probe mode 1, subtractive main light", 0, kNone, 1, true, 0, kDeferredItemGBuffer},
        {"lightmapped, too few targets for the shadow mask", 0, 3, 1, false, 2, kDeferredItemForwardMarked},
        {"lightmapped, shadow mask target", 0, 3, 1, false, 1, kDeferredItemGBuffer},
        {"index 0xFFFE means none", 0, 0xFFFE, 1, true, 2, kDeferredItemGBuffer},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.route, RouteDeferredItem(c.subShader, c.lightmap, c.probeMode, c.subtractive, c.shadowmaskMode))
            << c.what;
    // 0xC0 is bit 7, which marks a deferred pixel, plus bit 6 for a probe-lit object without a
    // static lightmap; layer bit 3 adds 8, giving 0xC8. The next two objects do not qualify for
    // bit 6, and their layer index -1 adds no bit, so 0x80 remains.
    EXPECT_EQ(0xC0u | (1u << 3), DeferredObjectStencilRef(1, false, 3));
    EXPECT_EQ(0x80u, DeferredObjectStencilRef(2, false, -1));
    EXPECT_EQ(0x80u, DeferredObjectStencilRef(0, true, -1));
}

// Sets just the fields the draw choice is tested on; the rest keep the defaults of ActiveLight.
// Baked class 0 is the plain case, and the tests pass 1 for a subtractive light and 2 for one that
// must not be marked.
ActiveLight MakeDeferredTestLight(int type, bool nearPlane, bool farPlane, int bakedClass = 0)
{
    ActiveLight light;
    light.type = type;
    light.reachesNearPlane = nearPlane;
    light.reachesFarPlane = farPlane;
    light.bakedLightingClass = bakedClass;
    return light;
}

TEST(DeferredLightDrawTest, ShapeCullingAndDepthFollowTheClipPlanesTheLightReaches)
{
    // Read the point light rows together. Reaching neither plane gives a marked volume; reaching
    // the near plane alone switches culling and depth test from 2 and 4 to 1 and 5, since the
    // volume's front is cut away around the camera; reaching both planes gives a quad; reaching
    // the far plane alone keeps the usual faces but drops the mark. A directional light takes the
    // quad whatever its plane flags say, and baked class 2 or an area light loses the mark though
    // it touches no plane.
    struct Case
    {
        const char* what;
        ActiveLight light;
        bool quad;
        bool marked;
        int cull;
        uint8_t depthFunc;
    } cases[] = {
        {"point light away from both planes", MakeDeferredTestLight(kLightPoint, false, false), false, true, 2, 4},
        {"point light containing the camera", MakeDeferredTestLight(kLightPoint, true, false), false, false, 1, 5},
        {"spot light containing the camera", MakeDeferredTestLight(kLightSpot, true, false), false, false, 1, 5},
        {"point light reaching both planes", MakeDeferredTestLight(kLightPoint, true, true), true, false, 2, 4},
        {"point light past the far plane", MakeDeferredTestLight(kLightPoint, false, true), false, false, 2, 4},
        {"directional light", MakeDeferredTestLight(kLightDirectional, false, false), true, false, 2, 4},
        {"baked-class point light", MakeDeferredTestLight(kLightPoint, false, false, 2), false, false, 2, 4},
        {"area light", MakeDeferredTestLight(kLightRectangle, false, false), false, false, 2, 4},
    };
    for (const Case& c : cases)
    {
        const DeferredLightDraw draw = ChooseDeferredLightDraw(c.light, 0, true);
        EXPECT_EQ(c.quad, draw.quad) << c.what;
        EXPECT_EQ(c.marked, draw.marked) << c.what;
        EXPECT_EQ(c.cull, draw.cullMode) << c.what;
        EXPECT_EQ(c.depthFunc, draw.depthFunc) << c.what;
    }
    // Row 0 is the one row expected to be marked, so it is the one where switching the mark off
    // can show.
    EXPECT_FALSE(ChooseDeferredLightDraw(cases[0].light, 0, true, false).marked)
        << "without the stencil-write shader nothing is marked";
}

TEST(DeferredLightDrawTest, StencilAndBlendOfTheLightDraw)
{
    // LDR multiplies the exponentially encoded buffer (dst colour, zero); HDR adds (one, one).
    const DeferredLightDraw ldr = ChooseDeferredLightDraw(MakeDeferredTestLight(kLightDirectional, false, false), 0, false);
    EXPECT_EQ(2.0f, ldr.srcBlend);
    EXPECT_EQ(0.0f, ldr.dstBlend);
    const DeferredLightDraw hdr = ChooseDeferredLightDraw(MakeDeferredTestLight(kLightDirectional, false, false), 0, true);
    EXPECT_EQ(1.0f, hdr.srcBlend);
    EXPECT_EQ(1.0f, hdr.dstBlend);
    EXPECT_EQ(0x80u, hdr.stencil.readMask) << "only deferred pixels";
    EXPECT_EQ(0x80, hdr.stencilRef);
    EXPECT_EQ(3, hdr.stencil.func[0]);

    // A subtractive light lights only pixels with bit 6 (probe-lit, no static lightmap).
    const DeferredLightDraw subtractive =
        ChooseDeferredLightDraw(MakeDeferredTestLight(kLightDirectional, false, false, 1), 0x4, true);
    // The read mask picks the bits to compare and the reference gives their wanted values. With
    // mask 0xC4 and reference 0xC0, a stored 0xC8 masks to 0xC0 and is lit, a stored 0xC4 keeps
    // its excluded layer bit and is not, and a stored 0x80 lacks bit 6 and is not.
    EXPECT_EQ(0x80u | 0x40u | 0x4u, subtractive.stencil.readMask);
    EXPECT_EQ(0xC0, subtractive.stencilRef) << "excluded layer bits must read 0";

    // A marked light: the mark inverts bit 4 where the volume's faces fail the depth test, and the
    // light draws only there, clearing the mark.
    const DeferredLightDraw marked = ChooseDeferredLightDraw(MakeDeferredTestLight(kLightPoint, false, false), 0x2, true);
    // The checks below mean something only for a marked light, so the test stops here otherwise.
    ASSERT_TRUE(marked.marked);
    // The mark may write bit 4 alone; a wider mask would let the inversion destroy the object's
    // deferred, probe and layer bits, which later lights still compare.
    EXPECT_EQ(0x10u, marked.markStencil.writeMask);
    EXPECT_EQ(6, marked.markStencil.func[0]) << "not-equal with excluded bits";
    EXPECT_EQ(5, marked.markStencil.depthFail[1]);
    EXPECT_EQ(0xC2, marked.markRef);
    // Mask 0x92 against reference 0x90 asks for a deferred pixel with the mark set and the
    // excluded layer bit clear. A stored 0xD0 masks to 0x90 and is lit, an unmarked 0xC0 masks to
    // 0x80 and is not, and 0xD2 fails on its layer bit. The light draw writes bit 4 alone as well,
    // so that it clears the mark for the next light and leaves the rest.
    EXPECT_EQ(0x80u | 0x10u | 0x2u, marked.stencil.readMask);
    EXPECT_EQ(0x10u, marked.stencil.writeMask);
    EXPECT_EQ(0x90, marked.stencilRef);
    EXPECT_EQ(1, marked.stencil.pass[0]);
    EXPECT_EQ(8, ChooseDeferredLightDraw(MakeDeferredTestLight(kLightPoint, false, false), 0, true).markStencil.func[0])
        << "always without excluded bits";
}

TEST(DeferredLightDrawTest, ABigPointLightUsesTheFineSphereAndASmallOneTheCoarse)
{
    ActiveLight light = MakeDeferredTestLight(kLightPoint, false, false);
    // The two rectangles differ only in their last value, 0.6 against 0.25, so the switch to the
    // fine sphere lies somewhere between them. The exact threshold is not pinned here.
    light.screenRects[0] = Rectf(0.1f, 0.1f, 0.5f, 0.6f);
    EXPECT_TRUE(UsesFineLightSphere(light));
    light.screenRects[0] = Rectf(0.1f, 0.1f, 0.5f, 0.25f);
    EXPECT_FALSE(UsesFineLightSphere(light));
}

// The whole loop over hand-made shaders: a camera rendering on its own (its stack keeps the
// G-buffer), the recording device, and the camera events the loop runs.
std::vector<int>* s_DeferredTestEvents = nullptr;
// The executor is set as a plain function pointer and has no room for a fixture pointer, so events
// reach the running test through the static above. While that is null, events are dropped.
void RecordDeferredTestEvent(Camera&, int event)
{
    if (s_DeferredTestEvents != nullptr)
        s_DeferredTestEvents->push_back(event);
}

// Runs a render loop over the scene of the base fixture and keeps what it did. A test first
// chooses the built-in shaders and adds nodes and lights, then calls Render, then reads the
// leftover list, the node draws in m_Drawn, the events in m_Events and the clears and draws
// recorded by the device. These records pile up over several renders of one test. Render leaves
// m_Stack open, because Temporary finds the loop's buffers only through the current camera stack.
class DeferredLoopTest : public DeferredTestScene
{
protected:
    void SetUp() override
    {
        DeferredTestScene::SetUp();
        m_Shared = TEVRA_NEW(SharedRenderData, kMemTempJobAlloc)(kMemTempJobAlloc);
        m_Context->sharedRenderData = m_Shared;
        s_DeferredTestEvents = &m_Events;
        SetCameraEventExecutor(&RecordDeferredTestEvent);
    }
    void TearDown() override
    {
        // The recorder is unhooked first, so that nothing raised while the stack closes is written
        // to m_Events. The stack scope was built on m_Camera and therefore ends before the base
        // fixture tears down.
        SetCameraEventExecutor(nullptr);
        s_DeferredTestEvents = nullptr;
        m_Stack.reset();
        DeferredTestScene::TearDown();
    }
    void UseDeferredShader(int passes, BuiltinShaderType type = BuiltinShaderType::Deferred)
    {
        // A braced list cannot be an operand of the conditional operator, so both lists get names;
        // this also keeps their arrays alive until MakeShader has returned. Any count other than 2
        // gives the one-pass shader.
        std::initializer_list<const char*> two = {nullptr, nullptr};
        std::initializer_list<const char*> one = {nullptr};
        Shader* shading = MakeShader({passes == 2 ? two : one});
        m_Settings.Get()->GetBuiltinShaderSettings(type).m_Shader = shading;
    }
    void AddDirectionalLight()
    {
        // The type is written both to the light data and to the active light, as they are separate
        // fields and the two have to agree.
        SharedLightData* data = TEVRA_NEW(SharedLightData, kMemDefault)(kMemDefault);
        data->Reset();
        data->m_Type = kLightDirectional;
        data->SetTransform(Matrix4x4f::identity, Matrix4x4f::identity);
        data->UpdateRenderData();
        ActiveLight active;
        active.data = data;
        active.type = kLightDirectional;
        active.screenRects[0] = Rectf(0, 0, 1, 1);
        m_Shared->activeLightArray.push_back(active);
        // The view's pointer is taken again after every push_back, since growing the array can
        // move its elements. The directional count may be the whole array size only because this
        // helper adds directional lights and nothing else; a helper for another type would have to
        // count for itself.
        m_Shared->activeLights.lights = m_Shared->activeLightArray.data();
        m_Shared->activeLights.count = m_Shared->activeLightArray.size();
        m_Shared->activeLights.counts[kActiveDirectional] = m_Shared->activeLightArray.size();
        m_Shared->activeLights.hasMainLight = true;
    }
    // The camera's stack keeps the loop's temporaries until the test ends.
    void Render(dynamic_array<RenderLoopItem>& leftovers, int path = kRenderPathDeferred, bool withDepthNormals = false)
    {
        m_Camera->SetDepthTextureMode(withDepthNormals ? 2 : 0);
        // The items are built from the nodes as they are at this moment, so nodes and their
        // materials must be added before Render is called.
        BuildRenderLoopItems(*m_Context, nullptr, 0);
        m_Stack = std::make_unique<CameraStackScope>(*m_Camera);
        CullResults results;
        RenderTexture* depth = nullptr;
        RenderTexture* depthNormals = nullptr;
        // Starts as the opposite of what is expected, so the check at the end also proves that the
        // loop wrote the flag. For the same reason a shading shader that makes the loop give up
        // must still let it clear the flag.
        bool own = true;
        if (path == kRenderPathDeferred)
            DoDeferredRenderLoop(*m_Context, m_Context->opaqueItems, leftovers, results, depth, depthNormals, own);
        else
            DoPrePassRenderLoop(*m_Context, m_Context->opaqueItems, leftovers, results, depth, depthNormals, own);
        EXPECT_EQ(nullptr, depthNormals) << "no depth-normals without bit 1 or without the combine shader";
        EXPECT_FALSE(own) << "the null device needs no depth copy";
    }
    // Answers null both when no stack is open and when the loop made no such buffer, so a check
    // for null says something about the loop only while m_Stack is set.
    RenderTexture* Temporary(int type) const
    {
        CameraStackRenderingState* stack = GetRenderManager().GetCurrentCameraStack();
        return stack != nullptr ? stack->GetTemporaryBuiltin(type) : nullptr;
    }
    std::unique_ptr<CameraStackScope> m_Stack;
    // The cast is unchecked and holds only where the real device is the null device, as it is for
    // these tests.
    NullGfxDevice& Device() { return static_cast<NullGfxDevice&>(GetRealGfxDevice()); }

    SharedRenderData* m_Shared = nullptr;
    std::vector<int> m_Events;
};

TEST_F(DeferredLoopTest, AnEmptyListStillClearsTheGBufferRunsTheEventsAndDrawsTheLights)
{
    UseDeferredShader(2);
    AddDirectionalLight();
    dynamic_array<RenderLoopItem> leftovers(kMemTempAlloc);
    Render(leftovers);
    EXPECT_TRUE(leftovers.empty());
    EXPECT_EQ((std::vector<int>{4, 5, 6, 7, 8, 9}), m_Events);
    // Stops the test before the first record is indexed. The G-buffer clear must also be the very
    // first one, as the later checks read record 0.
    ASSERT_FALSE(Device().GetClears().empty());
    const NullGfxDevice::ClearRecord& gbuffer = Device().GetClears()[0];
    EXPECT_EQ(7u, gbuffer.flags) << "colour, depth and stencil";
    EXPECT_EQ(0.0f, gbuffer.color.r);
    EXPECT_EQ(0.0f, gbuffer.color.a);
    // The directional light's quad, then the final pass's full-screen quad.
    ASSERT_EQ(2u, Device().GetDraws().size());
    EXPECT_EQ(4u, Device().GetDraws()[0].vertices.size());
}

TEST_F(DeferredLoopTest, AShaderWithoutADeferredSubShaderEndsInTheLeftoverList)
{
    UseDeferredShader(2);
    Shader* forwardOnly = MakeShader({{"ForwardBase"}});
    Shader* deferred = MakeShader({{"Deferred"}});
    AddNode({MakeMaterial(forwardOnly, 1)}, Vector3f(0, 0, -4));
    AddNode({MakeMaterial(deferred, 2)}, Vector3f(0, 0, -5));
    dynamic_array<RenderLoopItem> leftovers(kMemTempAlloc);
    Render(leftovers);
    ASSERT_EQ(1u, leftovers.size());
    EXPECT_EQ(0u, leftovers[0].nodeIndex);
    // Node draws arrive in m_Drawn, while the device's own draw list holds the full-screen and
    // light quads. The final quad therefore does not disturb this count.
    ASSERT_EQ(1u, m_Drawn.size()) << "the G-buffer draws the deferred object alone";
    EXPECT_EQ(1, m_Drawn[0].node);
}

// The scene is the one that gave a leftover in the test before, but the list stays empty here: the
// loop gives up before it sorts items, clears a target or raises an event. An empty list thus does
// not mean that everything was drawn.
TEST_F(DeferredLoopTest, AShadingShaderOfOnePassDrawsNothingAndLeavesTheListAlone)
{
    UseDeferredShader(1);
    Shader* forwardOnly = MakeShader({{"ForwardBase"}});
    AddNode({MakeMaterial(forwardOnly, 1)}, Vector3f(0, 0, -4));
    dynamic_array<RenderLoopItem> leftovers(kMemTempAlloc);
    Render(leftovers);
    EXPECT_TRUE(leftovers.empty());
    EXPECT_TRUE(m_Events.empty());
    EXPECT_TRUE(Device().GetClears().empty());
}
// Temporary 8 is the light buffer and 7 the normals buffer, as the names checked below show. No
// light is added, so buffer 8 is 16 by 16 under its own name, while the next test adds one light
// and gets the camera's width of 64. Code that reads the light buffer thus finds one in either
// case.
TEST_F(DeferredLoopTest, APrePassWithoutLightsStillMakesTheSixteenPixelPlaceholderLightBuffer)
{
    UseDeferredShader(2, BuiltinShaderType::LegacyDeferred);
    Shader* prePass = MakeShader({{"PrePassBase", "PrePassFinal"}});
    Shader* forwardOnly = MakeShader({{"ForwardBase"}});
    AddNode({MakeMaterial(prePass, 1)}, Vector3f(0, 0, -4));
    AddNode({MakeMaterial(forwardOnly, 2)}, Vector3f(0, 0, -5));
    dynamic_array<RenderLoopItem> leftovers(kMemTempAlloc);
    Render(leftovers, kRenderPathPrePass);
    RenderTexture* buffer = Temporary(8);
    ASSERT_NE(nullptr, buffer);
    EXPECT_STREQ("Fake Light Buffer", buffer->GetName());
    EXPECT_EQ(16, buffer->GetDataWidth());
    EXPECT_EQ(16, buffer->GetDataHeight());
    ASSERT_NE(nullptr, Temporary(7));
    EXPECT_STREQ("Deferred NormalsSpec", Temporary(7)->GetName());
    ASSERT_EQ(1u, leftovers.size()) << "the shader without pre-pass passes goes forward";
    EXPECT_EQ(1u, leftovers[0].nodeIndex);
    // The pre-pass object drawn twice: normals, then the final pass.
    ASSERT_EQ(2u, m_Drawn.size());
    EXPECT_EQ(0, m_Drawn[0].node);
    EXPECT_EQ(0, m_Drawn[1].node);
    // The pre-pass path raises the same six events in the same order as the deferred loop, so what
    // is attached to them runs on both paths.
    EXPECT_EQ((std::vector<int>{4, 5, 6, 7, 8, 9}), m_Events);
}

TEST_F(DeferredLoopTest, APrePassWithALightMakesTheCameraSizedLightBuffer)
{
    UseDeferredShader(2, BuiltinShaderType::LegacyDeferred);
    AddDirectionalLight();
    dynamic_array<RenderLoopItem> leftovers(kMemTempAlloc);
    Render(leftovers, kRenderPathPrePass);
    RenderTexture* buffer = Temporary(8);
    ASSERT_NE(nullptr, buffer);
    EXPECT_STREQ("Light Buffer", buffer->GetName());
    EXPECT_EQ(64, buffer->GetDataWidth());
    // LDR: no light is 1 in the exponential encoding.
    bool clearedToOne = false;
    // Flag 1 is colour alone, out of the 7 that stands for colour, depth and stencil. Other
    // targets are cleared as well and the position of this clear is not fixed, so the whole list
    // is searched. The value matters where lights multiply into the buffer, as the LDR blend above
    // does: from 0 the product would stay 0 whatever the lights add.
    for (const NullGfxDevice::ClearRecord& clear : Device().GetClears())
        clearedToOne = clearedToOne || (clear.flags == 1u && clear.color.r == 1.0f && clear.color.a == 1.0f);
    EXPECT_TRUE(clearedToOne);
}
// OpenGL ES 2 cannot read the depth of the normals pass, so the pre-pass draws its objects once
// more into a depth texture of its own, which it hands back as the camera's depth with the
// own-target flag; other renderers make none.
TEST_F(DeferredLoopTest, APrePassOnOpenGLES2DrawsItsOwnBasePassDepthTexture)
{
    const int kBasePassDepthType = 6;
    UseDeferredShader(2, BuiltinShaderType::LegacyDeferred);
    Shader* prePass = MakeShader({{"PrePassBase", "PrePassFinal"}});
    AddNode({MakeMaterial(prePass, 1)}, Vector3f(0, 0, -4));
    AddDirectionalLight();
    // The second renderer is the counter-check: the scene is the same, so the extra texture can
    // come only from the reported renderer. The loop is called directly instead of through Render,
    // which expects the own-target flag to come back false and keeps the depth pointer to itself.
    for (const int renderer : {int(kGfxRendererOpenGLES20), int(kGfxRendererOpenGLES3x)})
    {
        SCOPED_TRACE(renderer);
        Device().SetReportedRenderer(renderer);
        BuildRenderLoopItems(*m_Context, nullptr, 0);
        m_Stack = std::make_unique<CameraStackScope>(*m_Camera);
        dynamic_array<RenderLoopItem> leftovers(kMemTempAlloc);
        CullResults results;
        RenderTexture* depth = nullptr;
        RenderTexture* depthNormals = nullptr;
        bool own = false;
        DoPrePassRenderLoop(*m_Context, m_Context->opaqueItems, leftovers, results, depth, depthNormals, own);
        // Put back before the checks, because a failing ASSERT leaves the test at once and the
        // device would go on reporting OpenGL ES 2 to the tests after it.
        Device().SetReportedRenderer(kGfxRendererNull);
        RenderTexture* baseDepth = Temporary(kBasePassDepthType);
        if (renderer == kGfxRendererOpenGLES20)
        {
            ASSERT_NE(nullptr, baseDepth);
            EXPECT_STREQ("Deferred BasePassDepth", baseDepth->GetName());
            EXPECT_EQ(64, baseDepth->GetDataWidth());
            EXPECT_EQ(baseDepth, depth);
            EXPECT_TRUE(own);
        }
        else
        {
            EXPECT_EQ(nullptr, baseDepth);
            EXPECT_FALSE(own);
        }
    }
}

TEST(MotionVectorChunksTest, ChunksAreAtLeast128DrawsAndAtMostOnePerWorker)
{
    // The expected ends fit a chunk size of draws / workers + 1, raised to 128 where it is
    // smaller. 1000 draws on 4 workers give 251 per chunk and 247 in the last; 300 on 2 give 151
    // and 149; 100 on 4 would give 26, so a single chunk takes them all. No draws still give one
    // empty chunk, and zero workers one chunk with everything, so there is no division by zero.
    struct Case
    {
        uint32_t draws;
        int workers;
        std::vector<uint32_t> ends;
    } cases[] = {
        {1000, 4, {251, 502, 753, 1000}},
        {100, 4, {100}},
        {0, 4, {0}},
        {1000, 0, {1000}},
        {300, 2, {151, 300}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<MotionVectorChunk> chunks(kMemTempAlloc);
        ComputeMotionVectorChunks(c.draws, c.workers, chunks);
        ASSERT_EQ(c.ends.size(), chunks.size()) << c.draws << " draws, " << c.workers << " workers";
        // Carries each end over as the next start: the chunks must join without gap or overlap, or
        // a draw would be lost or made twice.
        uint32_t start = 0;
        for (size_t i = 0; i < chunks.size(); ++i)
        {
            EXPECT_EQ(start, chunks[i].first);
            EXPECT_EQ(c.ends[i], chunks[i].end);
            start = chunks[i].end;
        }
    }
}

TEST(MotionVectorChoiceTest, WhichObjectsDrawTheirOwnMotion)
{
    // Mode 0 beats every other reason to draw and mode 2 needs none. Mode 1 draws when at least
    // one of the three holds, and each is tested alone: last positions, having moved, or a motion
    // pass of the object's own.
    struct Case
    {
        int mode;
        bool lastPositions, moved, ownPass, drawn;
    } cases[] = {
        {0, true, true, true, false}, // camera motion only: never
        {1, false, false, false, false}, {1, false, true, false, true}, {1, false, false, true, true},
        {1, true, false, false, true},  {2, false, false, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.drawn, ShouldDrawObjectMotion(c.mode, c.lastPositions, c.moved, c.ownPass))
            << "mode " << c.mode << " moved " << c.moved << " own pass " << c.ownPass;
    // The camera's motion uses pass 1 or 2 of the built-in shader, after the object pass 0. This
    // fits the test below, where a shader of two passes draws nothing.
    EXPECT_EQ(1, MotionVectorCameraPass(false));
    EXPECT_EQ(2, MotionVectorCameraPass(true));
}

// Runs the motion vector pass alone, without a G-buffer before it, on the scene and recorders of
// the deferred fixture. The built-in shader must be set before RenderMotion, and a test that
// renders twice closes m_Stack in between.
class MotionVectorLoopTest : public DeferredLoopTest
{
protected:
    // The built-in shader with the given passes (the first a "MotionVectors" one).
    void UseMotionShader(int passes)
    {
        std::initializer_list<const char*> three = {"MotionVectors", nullptr, nullptr};
        std::initializer_list<const char*> two = {"MotionVectors", nullptr};
        Shader* shader = MakeShader({passes == 3 ? three : two});
        ReadForceNoMotion(*shader);
        m_Settings.Get()->GetBuiltinShaderSettings(BuiltinShaderType::MotionVectors).m_Shader = shader;
    }
    // Every pass's vertex program of the shader reads "_ForceNoMotion", so that the device's
    // prepared values show what the loop set for each draw.
    static void ReadForceNoMotion(Shader& shader)
    {
        SubShader& sub = shader.GetRuntimeShader()->GetSubShader(0);
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            // Passes without a vertex program are skipped by the null check in the loop below.
            ShaderProgram* program = sub.GetPass(p)->m_State.GetProgram(kShaderStageVertex);
            for (int v = 0; program != nullptr && v < program->GetVariantCount(); ++v)
            {
                ShaderSubProgram& variant = program->GetVariant(v);
                variant.m_Parameters.AddVectorParam("_ForceNoMotion", 0, 0, 0, 1, -1, -1, nullptr);
                // The parameter is added first, then the block is made ready, and last the variant
                // is pointed at its own block. That pointer refers to a member of the same
                // variant, so the variants must stay where they are afterwards.
                variant.m_Parameters.MakeReady();
                variant.parameters = &variant.m_Parameters;
            }
        }
    }
    void RenderMotion(int depthTextureMode)
    {
        m_Camera->SetDepthTextureMode(depthTextureMode);
        BuildRenderLoopItems(*m_Context, nullptr, 0);
        m_Stack = std::make_unique<CameraStackScope>(*m_Camera);
        RenderMotionVectorPass(*m_Context);
    }
    uint32_t SetMode(uint32_t node, uint32_t mode)
    {
        uint32_t& flags = Node(node).rendererData.rendererFlags;
        // The mode takes bits 10 and 11, which are cleared before the new value goes in; mode 2
        // sets 0x800. A mode above 3 would spill into bit 12 and change an unrelated flag.
        flags = (flags & ~(3u << 10)) | (mode << 10);
        return flags;
    }
};

TEST_F(MotionVectorLoopTest, OnlyTheMotionBitOrATwoPassShaderDrawsNothingAndMakesNoTexture)
{
    // Each row fails for one reason only. The first has all three passes but asks for mode 4, the
    // motion bit without the depth bit. The second asks for mode 5, which does draw in the next
    // test, so the missing third pass alone stops it.
    struct Case
    {
        const char* what;
        int passes;
        int depthTextureMode;
    } cases[] = {{"motion bit without depth bit", 3, 4}, {"two-pass built-in shader", 2, 5}};
    for (const Case& c : cases)
    {
        UseMotionShader(c.passes);
        RenderMotion(c.depthTextureMode);
        EXPECT_EQ(nullptr, Temporary(15)) << c.what;
        EXPECT_TRUE(Device().GetDraws().empty()) << c.what;
        // Ends this case's stack, so that its temporaries cannot answer for the next case.
        m_Stack.reset();
    }
}

TEST_F(MotionVectorLoopTest, CameraMotionIsDrawnAndModeZeroObjectsNever)
{
    UseMotionShader(3);
    Shader* lit = MakeShader({{"ForwardBase"}});
    Shader* moving = MakeShader({{"ForwardBase", "MotionVectors"}});
    ReadForceNoMotion(*moving);
    AddNode({MakeMaterial(lit, 1)}, Vector3f(0, 0, -4));    // mode 0: never
    AddNode({MakeMaterial(moving, 2)}, Vector3f(0, 0, -5)); // own pass: drawn
    AddNode({MakeMaterial(lit, 3)}, Vector3f(0, 0, -6));    // mode 2: drawn with the built-in pass
    AddNode({MakeMaterial(lit, 4)}, Vector3f(0, 0, -7));    // mode 1, static, no own pass: not drawn
    // All standing still: last frame's matrix is this frame's.
    for (uint32_t n = 0; n < 4; ++n)
        Node(n).transformInfo.prevWorldMatrix = Node(n).transformInfo.worldMatrix;
    SetMode(0, 0);
    SetMode(1, 1);
    SetMode(2, 2);
    SetMode(3, 1);
    RenderMotion(5);
    RenderTexture* motion = Temporary(15);
    ASSERT_NE(nullptr, motion);
    EXPECT_EQ(kFormatRG16_SFloat, motion->GetRenderTextureDesc().colorFormat);
    // The node draws are not in this list, so the camera's quad stands alone here although two
    // objects were drawn as well.
    ASSERT_EQ(1u, Device().GetDraws().size()) << "the camera's full-screen quad";
    std::vector<int> nodes;
    for (const RenderLoopTestDraw& draw : m_Drawn)
        nodes.push_back(draw.node);
    // Sorted because the test is about which nodes are drawn, not in what order.
    std::sort(nodes.begin(), nodes.end());
    EXPECT_EQ((std::vector<int>{1, 2}), nodes);
    // The mode 2 renderer is drawn as not moving; the one with its own pass as it moves.
    for (const RenderLoopTestDraw& draw : m_Drawn)
        EXPECT_EQ(draw.node == 2 ? 1.0f : 0.0f, draw.forceNoMotion) << "node " << draw.node;
    // The same static renderer drawn once it moved in this update frame.
    m_Drawn.clear();
    m_Stack.reset();
    // The new matrix differs from the previous one in y, 0.5 against 0, and the transform frame
    // below is set to the frame being rendered, so the move counts as this frame's. Node 3 keeps
    // mode 1 and has no own pass, so having moved is its only reason to be drawn.
    Node(3).transformInfo.worldMatrix.SetTranslate(Vector3f(0, 0.5f, -7));
    Node(3).transformInfo.transformFrame = uint32_t(m_Context->rendererFrame);
    RenderMotion(5);
    nodes.clear();
    for (const RenderLoopTestDraw& draw : m_Drawn)
        nodes.push_back(draw.node);
    std::sort(nodes.begin(), nodes.end());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), nodes);
    const int32_t name = FastPropertyName::FromName("_CameraMotionVectorsTexture").index;
    const ShaderPropertySheet& globals = GetGlobalShaderPassContextPtr()->properties;
    EXPECT_GE(globals.FindPropertyIndex(name, kShaderPropTexture), 0) << "the texture is published";
}

TEST_F(MotionVectorLoopTest, ACameraStartsWithoutMotion)
{
    // A first frame compares against this matrix. Were it left at some other value, the whole
    // screen would appear to move in a frame where nothing did.
    const Matrix4x4f previous = m_Camera->GetPreviousViewProjectionMatrix();
    const Matrix4x4f current = m_Camera->GetWorldToClipMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(current.GetPtr()[i], previous.GetPtr()[i]) << i;
}
TEST(DeferredReflectionOrderTest, LowerImportanceFirstAndThenTheLargerBox)
{
    // The important probe also has the largest box and still comes last, so importance is compared
    // before size. Between the equal ones, 3 by 1 by 1 goes before 1 by 1 by 1.
    const ReflectionProbeOrderKey small{0, Vector3f(1, 1, 1)};
    const ReflectionProbeOrderKey large{0, Vector3f(3, 1, 1)};
    const ReflectionProbeOrderKey important{1, Vector3f(9, 9, 9)};
    EXPECT_TRUE(CompareReflectionProbes(large, small)) << "equal importance: the larger box first";
    EXPECT_FALSE(CompareReflectionProbes(small, large));
    EXPECT_TRUE(CompareReflectionProbes(small, important));
    EXPECT_FALSE(CompareReflectionProbes(important, large));
    // A probe is not before itself; a sort comparator has to answer false for equal keys.
    EXPECT_FALSE(CompareReflectionProbes(small, small));
}

TEST(DeferredReflectionShapeTest, TheBoxIsAQuadABackFaceDrawOrAMarkedVolume)
{
    // The camera looks along z with planes at 0.3 and 100, so each box can be checked by its z
    // range. From -200 to 200 it crosses both planes and becomes a quad; from -4 to 6 only the
    // near one, which leaves neither quad nor mark and so the back faces; from 28 to 32 neither,
    // so it is marked; from 97 to 101 only the far one, which rules out the mark.
    const Vector3f camera(0, 0, 0), forward(0, 0, 1);
    struct Case
    {
        const char* what;
        Vector3f centre, extents;
        bool nearHit, farHit, quad, marked;
    } cases[] = {
        {"camera inside a box past the far plane", Vector3f(0, 0, 0), Vector3f(200, 200, 200), true, true, true, false},
        {"camera inside a box ending before the far plane", Vector3f(0, 0, 1), Vector3f(5, 5, 5), true, false, false,
         false},
        {"a small box in the distance", Vector3f(0, 0, 30), Vector3f(2, 2, 2), false, false, false, true},
        {"a box across the far plane", Vector3f(0, 0, 99), Vector3f(2, 2, 2), false, true, false, false},
    };
    for (const Case& c : cases)
    {
        const ReflectionProbeShape shape = ChooseReflectionProbeShape(c.centre, c.extents, camera, forward, 0.3f, 100.0f);
        EXPECT_EQ(c.nearHit, shape.nearHit) << c.what;
        EXPECT_EQ(c.farHit, shape.farHit) << c.what;
        EXPECT_EQ(c.quad, shape.quad) << c.what;
        EXPECT_EQ(c.marked, shape.marked) << c.what;
    }
}

TEST_F(DeferredLoopTest, ReflectionsNeedTheirModeAndAOnePassShaderNeverAddsTheBuffer)
{
    UseDeferredShader(2);
    Shader* onePass = MakeShader({{nullptr}});
    BuiltinShaderSettings& setting = m_Settings.Get()->GetBuiltinShaderSettings(BuiltinShaderType::DeferredReflections);
    setting.m_Shader = onePass;
    setting.m_Mode = 0;
    dynamic_array<RenderLoopItem> leftovers(kMemTempAlloc);
    Render(leftovers);
    EXPECT_EQ(nullptr, Temporary(14)) << "mode 0: no reflections";
    // The first render's buffers have to go before the second, or the lookup of temporary 14 could
    // not tell the two apart.
    m_Stack.reset();

    setting.m_Mode = 1;
    Render(leftovers);
    RenderTexture* buffer = Temporary(14);
    ASSERT_NE(nullptr, buffer);
    EXPECT_STREQ("Deferred Reflections", buffer->GetName());
    // The first render left its six events at the front of m_Events, so the comparison starts at
    // the seventh. Reflections put 21 and 22 between 5 and 6.
    EXPECT_EQ((std::vector<int>{4, 5, 21, 22, 6, 7, 8, 9}), std::vector<int>(m_Events.begin() + 6, m_Events.end()));

    Material* one = Material::CreateMaterial(onePass, 0);
    Material* two = Material::CreateMaterial(MakeShader({{nullptr, nullptr}}), 0);
    // The stack is still open at this point, which keeps the buffer alive for both calls. The
    // return value tells whether the reflections were added, and it takes the shader's second pass
    // to do so.
    EXPECT_FALSE(AddReflectionsToLighting(*m_Context, *one, buffer, nullptr, nullptr, true));
    EXPECT_TRUE(AddReflectionsToLighting(*m_Context, *two, buffer, nullptr, nullptr, true));
    DestroySingleObject(one);
    DestroySingleObject(two);
}
// A camera rendering into a floating-point texture renders HDR: the G-buffer's lighting target is
// the camera's target itself and no final pass draws (its events run back to back).
TEST_F(DeferredLoopTest, InHDRTheCameraTargetIsTheLightingTargetAndNoFinalPassDraws)
{
    UseDeferredShader(2);
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps savedCaps = caps;
    // Here the camera renders as a whole and chooses its path itself, unlike in Render, so both
    // the capability and the camera's path are set to deferred. The capabilities are global, hence
    // the copy that is written back at the end.
    caps.hasDeferredShadingPath = true;
    RenderTexture* target = CreateObjectFromCode<RenderTexture>(kMemRenderTexture);
    target->SetWidth(64);
    target->SetHeight(48);
    target->SetColorFormat(kFormatRGBA16_SFloat);
    ASSERT_TRUE(target->Create());
    m_Camera->SetTargetTexture(target);
    m_Camera->SetRenderingPath(kRenderPathDeferred);
    m_Camera->StandaloneRenderDefault();
    // A whole camera render may raise other events around those of the loop, so only the stretch
    // from the first 4 to the first 9 is compared.
    EXPECT_EQ((std::vector<int>{4, 5, 6, 7, 8, 9}),
              std::vector<int>(std::find(m_Events.begin(), m_Events.end(), 4), std::find(m_Events.begin(), m_Events.end(), 9) + 1));
    EXPECT_TRUE(Device().GetDraws().empty()) << "no lights and no final pass";
    const ShaderPropertySheet& globals = GetGlobalShaderPassContextPtr()->properties;
    const int index =
        globals.FindPropertyIndex(FastPropertyName::FromName("_CameraGBufferTexture3").index, kShaderPropTexture);
    ASSERT_GE(index, 0);
    // Equal texture IDs show that the lighting target is the camera's texture itself and not a
    // copy of the same size.
    EXPECT_EQ(target->GetTextureID(), globals.GetTextureAt(index)->textureID);
    // The camera lets go of the texture before it is destroyed, so that it does not keep a target
    // that no longer exists.
    m_Camera->SetTargetTexture(nullptr);
    DestroySingleObject(target);
    caps = savedCaps;
}
TEST_F(DeferredLoopTest, DepthNormalsWithoutTheCombineShaderAreLeftOut)
{
    UseDeferredShader(2);
    dynamic_array<RenderLoopItem> leftovers(kMemTempAlloc);
    // Both paths are asked for depth-normals through the last argument while no combine shader is
    // set. Render checks that the loop hands back none, and the lookup of temporary 4 checks that
    // none was made and left on the stack.
    for (int path : {kRenderPathDeferred, kRenderPathPrePass})
    {
        UseDeferredShader(2, BuiltinShaderType::LegacyDeferred);
        Render(leftovers, path, true);
        EXPECT_EQ(nullptr, Temporary(4)) << path;
        m_Stack.reset();
    }
}
} // namespace
