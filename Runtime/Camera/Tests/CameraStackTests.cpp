// Camera stacks: which cameras share a stack, where a stack renders (its target type), the
// sample count from the quality level, the built-in temporaries, and a frame of two cameras of
// which the second has an image filter drawing through one intermediate into the back buffer.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraSceneFixture.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// Runs stacks on a null device with graphics and quality settings of the test's own. Tests change
// those settings through the helpers, and TearDown puts the global state back.
class CameraStackTest : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        ASSERT_TRUE(CreateNullGfxDevice());
        // The capabilities are global, so the old value is kept for TearDown. Multisampling is
        // forced on because GetQualityMSAASamples answers 1 without it, whatever the quality level
        // says.
        m_SavedMultiSample = GetGraphicsCaps().hasMultiSample;
        GetGraphicsCaps().hasMultiSample = true;
        m_Graphics.Install();
        m_Quality.Install();
        SetAntiAliasing(0);
    }
    void TearDown() override
    {
        for (RenderTexture* texture : m_Textures)
            DestroySingleObject(texture);
        m_Quality.Remove();
        m_Graphics.Remove();
        GetGraphicsCaps().hasMultiSample = m_SavedMultiSample;
        // A test may have made one of its cameras current; the pointer is cleared here, before the
        // base fixture takes the scene down.
        GetRenderManager().SetCurrentCamera(nullptr);
        // The pool's free textures hold device surfaces: they go before the device.
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->GarbageCollect(0);
        DestroyGfxDevice();
        CameraSceneTest::TearDown();
    }
    void SetAntiAliasing(int samples)
    {
        // The whole level is read, changed in one value and written back, so its other settings
        // stay as they were.
        QualitySettings::QualitySetting level = m_Quality.Get()->GetCurrent();
        level.antiAliasing = samples;
        m_Quality.Get()->SetCurrent(level);
    }
    void SetTierHDR(bool on)
    {
        // Only the active tier is changed, as the one that BuildCameraStacks is expected to
        // follow; its other settings are written back unchanged.
        TierGraphicsSettings tier = m_Graphics.Get()->GetTierSettings(GetGraphicsCaps().activeTier);
        tier.useHDR = on;
        m_Graphics.Get()->SetTierSettings(GetGraphicsCaps().activeTier, tier);
    }
    RenderTexture* MakeTarget(GraphicsFormat format)
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        texture->SetWidth(64);
        texture->SetHeight(32);
        texture->SetColorFormat(format);
        m_Textures.push_back(texture);
        return texture;
    }
    // The target type of the camera's own stack.
    int TargetTypeOf(Camera& camera)
    {
        // The list holds this camera alone, so cameras left over from earlier cases can't join its
        // stack. A new state begins the stack and is asked for its target type without anything
        // being rendered.
        dynamic_array<int32_t> ids(kMemTempAlloc);
        ids.push_back(camera.GetInstanceID());
        dynamic_array<CameraStack> stacks(kMemTempAlloc);
        BuildCameraStacks(ids, stacks);
        EXPECT_EQ(stacks.size(), 1u);
        CameraStackRenderingState state;
        state.BeginStack(stacks[0], true);
        return state.GetTargetType();
    }

    TestManagerSlot<GraphicsSettings> m_Graphics{ManagerContext::kGraphicsSettings};
    TestManagerSlot<QualitySettings> m_Quality{ManagerContext::kQualitySettings};
    std::vector<RenderTexture*> m_Textures;
    bool m_SavedMultiSample = false;
};

struct CameraStackFilterRecord
{
    std::vector<RenderTexture*> sources;
    std::vector<RenderTexture*> destinations;
};
// The filter callback is a plain function pointer and can't capture, so it reaches the test's
// record through this pointer. It must be set before a render that uses the filter.
CameraStackFilterRecord* s_CameraStackFilterRecord = nullptr;

void CameraStackRecordingFilter(Behaviour*, RenderTexture* source, RenderTexture* destination)
{
    s_CameraStackFilterRecord->sources.push_back(source);
    s_CameraStackFilterRecord->destinations.push_back(destination);
}

TEST_F(CameraStackTest, CamerasOfOneViewportShareAStackAndOthersStartTheirOwn)
{
    Camera& a = MakeCamera("A", 0.0f, false);
    Camera& b = MakeCamera("B", 1.0f, false);
    Camera& c = MakeCamera("C", 2.0f, false);
    Camera& d = MakeCamera("D", 3.0f, false);
    // C and D get the same half-width rectangle while A and B keep the default one, so in depth
    // order the viewport changes once, between B and C. Only D asks for HDR, which shows that one
    // camera is enough for its stack.
    c.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    d.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    for (Camera* camera : {&a, &b, &c})
        camera->SetHDR(false);
    d.SetHDR(true);
    SetTierHDR(true);
    Camera& off = MakeCamera("Off", 4.0f, false);
    // The disabled camera has the greatest depth and the default viewport; it must appear in
    // neither stack.
    off.SetEnabled(false);
    dynamic_array<CameraStack> stacks(kMemTempAlloc);
    BuildCameraStacks(GetRenderManager().GetOnscreenCameras(), stacks);
    ASSERT_EQ(stacks.size(), 2u);
    EXPECT_EQ(std::vector<int32_t>(stacks[0].cameras.begin(), stacks[0].cameras.end()),
              (std::vector<int32_t>{a.GetInstanceID(), b.GetInstanceID()}));
    EXPECT_EQ(std::vector<int32_t>(stacks[1].cameras.begin(), stacks[1].cameras.end()),
              (std::vector<int32_t>{c.GetInstanceID(), d.GetInstanceID()}));
    EXPECT_FALSE(stacks[0].hdr);
    EXPECT_TRUE(stacks[1].hdr) << "any camera of the stack";
    SetTierHDR(false);
    // The same array is passed again. Were the new stacks appended, stacks[1] would still be the
    // earlier one with HDR on and the next check would fail.
    BuildCameraStacks(GetRenderManager().GetOnscreenCameras(), stacks);
    EXPECT_FALSE(stacks[1].hdr) << "the tier's setting gates it";
}

TEST_F(CameraStackTest, TheTargetTypeFollowsMultisamplingHDRAndTheTargetFormat)
{
    struct Case
    {
        const char* name;
        bool allowMSAA;
        int antiAliasing;
        bool hdr;
        GraphicsFormat target; // none: the back buffer
        int type;
    };
    // Rows two and three differ only in the quality samples: a camera that refuses MSAA leaves the
    // back buffer only when the quality level asks for samples. The two HDR rows with a texture
    // differ only in format: the float target is drawn to directly, the 8-bit one needs an
    // intermediate.
    const Case cases[] = {
        {"MSAA allowed", true, 4, false, kFormatNone, kCameraStackTargetBackBuffer},
        {"MSAA not allowed, 4 quality samples", false, 4, false, kFormatNone, kCameraStackTargetIntermediate},
        {"MSAA not allowed, no quality samples", false, 0, false, kFormatNone, kCameraStackTargetBackBuffer},
        {"HDR on the back buffer", true, 4, true, kFormatNone, kCameraStackTargetIntermediate},
        {"HDR into a float target", true, 0, true, kFormatRGBA16_SFloat, kCameraStackTargetTexture},
        {"HDR into an 8-bit target", true, 0, true, kFormatRGBA8_UNorm, kCameraStackTargetIntermediate},
        {"LDR into an 8-bit target", true, 0, false, kFormatRGBA8_UNorm, kCameraStackTargetTexture},
    };
    // With the tier's HDR off the cameras' own HDR flags would have no effect, and the rows that
    // expect an HDR intermediate would fail.
    SetTierHDR(true);
    for (const Case& c : cases)
    {
        Camera& camera = MakeCamera(c.name, 0.0f, false);
        camera.SetAllowMSAA(c.allowMSAA);
        camera.SetHDR(c.hdr);
        SetAntiAliasing(c.antiAliasing);
        if (c.target != kFormatNone)
            camera.SetTargetTexture(MakeTarget(c.target));
        EXPECT_EQ(TargetTypeOf(camera), c.type) << c.name;
        camera.SetEnabled(false);
    }
}

TEST_F(CameraStackTest, QualitySamplesAreClampedAndNeedMultisampledTargets)
{
    // Each pair is the setting and the expected sample count. The result stays within 1 to 8: 16
    // comes down to 8, while 0 and -3 come up to 1.
    const int cases[][2] = {{0, 1}, {1, 1}, {4, 4}, {8, 8}, {16, 8}, {-3, 1}};
    for (const auto& c : cases)
    {
        SetAntiAliasing(c[0]);
        EXPECT_EQ(GetQualityMSAASamples(), c[1]) << c[0];
    }
    // Without multisampled targets the same setting of 4 that gave 4 above must give 1.
    GetGraphicsCaps().hasMultiSample = false;
    SetAntiAliasing(4);
    EXPECT_EQ(GetQualityMSAASamples(), 1);
}

TEST_F(CameraStackTest, BuiltinTemporariesAreKeptPerTypeAndAFailureIsLogged)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    GetRenderManager().SetCurrentCamera(&camera);
    CameraStackRenderingState state;
    state.BeginSingleCamera(camera);
    // Width and height of -1 stand for the camera's own size, here the 640 x 480 of the fixture's
    // screen.
    RenderTexture* normals = state.CreateTemporaryBuiltin(4, -1, -1, kDepthFormatNone, kFormatRGBA8_UNorm, 0, 1);
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(normals->GetDataWidth(), 640) << "the camera's size";
    // The type alone is the key: asking again with 8 x 8 returns the texture made at 640 wide, not
    // a smaller one.
    EXPECT_EQ(state.CreateTemporaryBuiltin(4, 8, 8, kDepthFormatNone, kFormatRGBA8_UNorm, 0, 1), normals);
    EXPECT_EQ(state.GetTemporaryBuiltin(4), normals);

    RenderTexture* active = MakeTarget(kFormatRGBA8_UNorm);
    RenderTexture::SetActive(active);
    EXPECT_EQ(state.CreateTemporaryBuiltin(1, 8, 8, kDepthFormatNone, kFormatRGBA8_UNorm, 0, 1), active);
    // The active target is cleared before the lookup, so a null answer shows that the earlier call
    // stored nothing under type 1.
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(state.GetTemporaryBuiltin(1), nullptr) << "the active target, never kept";

    // The capture starts just before the request that is expected to fail, so the message found in
    // it comes from that request.
    LogCapture capture;
    EXPECT_EQ(state.CreateTemporaryBuiltin(7, 16, 8, kDepthFormatMin24bits, kFormatRGBA8_UNorm, 0, 0), nullptr);
    bool logged = false;
    // Other messages may be printed as well, so one match among them is enough. The formats appear
    // in the text as numbers.
    for (const LogCapture::Print& print : capture.Prints())
        logged |= print.text.find("Failed to create temporary builtin render texture (type 7 size 16x8 color format 8 "
                                  "depth format 2)") != std::string::npos;
    EXPECT_TRUE(logged);
    state.ReleaseTemporaries();
    // Releasing also forgets the kept texture, so a later lookup can't return one that went back
    // to the pool.
    EXPECT_EQ(state.GetTemporaryBuiltin(4), nullptr);
}

// Two cameras on the back buffer, the second with an image filter: both draw into one
// intermediate, and the filter reads it and writes the back buffer.
TEST_F(CameraStackTest, AStackWithAnImageFilterDrawsThroughOneIntermediateIntoTheBackBuffer)
{
    Camera& first = MakeCamera("First", 0.0f, true);
    Camera& second = MakeCamera("Second", 1.0f, true);
    ImageFilter filter;
    filter.behaviour = &second;
    filter.callback = &CameraStackRecordingFilter;
    second.GetImageFilters().AddImageFilter(filter);
    CameraStackFilterRecord record;
    s_CameraStackFilterRecord = &record;
    std::vector<int32_t> targets;
    std::vector<int> types;
    // Target and stack are read from inside OnPostRender, because the current stack is null again
    // once RenderCameras returns. Each listening camera adds one entry, the first camera before
    // the second.
    const auto remember = [&] {
        targets.push_back(GetRenderManager().GetCurrentTargetTextureInstanceID());
        types.push_back(GetRenderManager().GetCurrentCameraStack()->GetTargetType());
    };
    OnMessage("First", "OnPostRender", remember);
    OnMessage("Second", "OnPostRender", remember);
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    // The record is a local of this test, so the global pointer is cleared before it can dangle.
    s_CameraStackFilterRecord = nullptr;

    ASSERT_EQ(targets.size(), 2u);
    // The first camera has no filter, yet it too draws into the intermediate, since the target
    // type belongs to the stack and not to the camera.
    EXPECT_EQ(types, (std::vector<int>{kCameraStackTargetIntermediate, kCameraStackTargetIntermediate}));
    EXPECT_NE(targets[0], 0) << "an intermediate, not the back buffer";
    EXPECT_EQ(targets[0], targets[1]) << "one intermediate for the stack";
    ASSERT_EQ(record.sources.size(), 1u);
    ASSERT_NE(record.sources[0], nullptr);
    EXPECT_EQ(record.sources[0]->GetInstanceID(), targets[0]);
    EXPECT_EQ(record.destinations[0], nullptr) << "the back buffer";
    EXPECT_EQ(GetRenderManager().GetCurrentCameraStack(), nullptr);
    (void)first;
}
} // namespace
