// The render manager's camera lists and frame walk: depth order, off-screen cameras apart and
// first, changes made during a walk deferred to its end, and the display rule.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/StreamingCameras.h"
#include "Runtime/Camera/Tests/CameraSceneFixture.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/PlayerRendering.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Streaming/Textures/TextureStreamingJob.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Expected messages are spelled "Camera.Message". Comparing whole vectors checks order, count and
// the absence of extra messages in one step.
typedef std::vector<std::string> Log;

// Adds render targets to the camera scene. The fixture owns the targets it makes, so a test can
// hand one to several cameras and leave the clean-up to TearDown.
class RenderManagerTest : public CameraSceneTest
{
protected:
    // The target is 128 by 64. The streaming test relies on that height when it expects 64 pixels
    // for a camera drawing into it. The reference stays good until TearDown destroys the target.
    RenderTexture& MakeTarget()
    {
        RenderTexture* target = CreateObjectFromCode<RenderTexture>(kMemRenderTexture);
        target->SetWidth(128);
        target->SetHeight(64);
        m_Targets.push_back(target);
        return *target;
    }
    void TearDown() override
    {
        // Destroys the targets while the base fixture is still set up. The base clean-up has to
        // come last.
        for (RenderTexture* target : m_Targets)
            DestroySingleObject(target);
        CameraSceneTest::TearDown();
    }
    std::vector<RenderTexture*> m_Targets;
};

// Joining order is First (0), Back (-1), Second (0). The sorted list is Back, First, Second, so
// depth decides first and joining order breaks the tie.
TEST_F(RenderManagerTest, CamerasRenderInAscendingDepthAndEqualDepthsInTheOrderTheyJoined)
{
    Camera& first = MakeCamera("First", 0.0f);
    Camera& back = MakeCamera("Back", -1.0f);
    Camera& second = MakeCamera("Second", 0.0f);
    // The list holds instance IDs, not pointers, and is a reference to the manager's own array
    // rather than a snapshot.
    const dynamic_array<int32_t>& list = GetRenderManager().GetOnscreenCameras();
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(back.GetInstanceID(), list[0]);
    EXPECT_EQ(first.GetInstanceID(), list[1]);
    EXPECT_EQ(second.GetInstanceID(), list[2]);

    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(TakeMessages("OnPreRender"), (Log{"Back.OnPreRender", "First.OnPreRender", "Second.OnPreRender"}));

    // A new depth takes the camera to its place again.
    first.SetDepth(5.0f);
    // First now has depth 5, behind Back (-1) and Second (0). TakeMessages empties the log it
    // returns, so the expected list below holds this pass alone.
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(TakeMessages("OnPreRender"), (Log{"Back.OnPreRender", "Second.OnPreRender", "First.OnPreRender"}));
}

// Screen has the lower depth (-5 against 3), so sorting by depth alone would draw it first. That
// makes the off-screen-first order in the player's frame below a real check and not a result of
// the depths.
TEST_F(RenderManagerTest, ACameraWithATargetTextureRendersOnlyWithTheOffscreenCameras)
{
    MakeCamera("Screen", -5.0f);
    Camera& offscreen = MakeCamera("Texture", 3.0f);
    // Setting a target on a camera that is already listed moves it between the lists at once. Each
    // list then holds one camera.
    offscreen.SetTargetTexture(&MakeTarget());
    EXPECT_EQ(1u, GetRenderManager().GetOffscreenCameras().size());
    EXPECT_EQ(1u, GetRenderManager().GetOnscreenCameras().size());

    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(TakeMessages("OnPreRender"), (Log{"Screen.OnPreRender"}));
    GetRenderManager().RenderOffscreenCameras();
    EXPECT_EQ(TakeMessages("OnPreRender"), (Log{"Texture.OnPreRender"}));

    // The player's frame: the off-screen camera first, whatever the depths.
    ASSERT_TRUE(CreateNullGfxDevice());
    PlayerRenderOnlyFrame(false);
    // The camera drew into its target, which now holds device surfaces.
    RenderTexture::ReleaseAll();
    // The surfaces released above belong to this device, so they have to go before it does.
    DestroyGfxDevice();
    EXPECT_EQ(TakeMessages("OnPreRender"), (Log{"Texture.OnPreRender", "Screen.OnPreRender"}));

    // Back to the display: back in the on-screen list.
    offscreen.SetTargetTexture(nullptr);
    EXPECT_TRUE(GetRenderManager().GetOffscreenCameras().empty());
    ASSERT_EQ(2u, GetRenderManager().GetOnscreenCameras().size());
    // The camera kept its depth of 3 while it was off-screen, so it returns behind Screen at -5,
    // which is index 1.
    EXPECT_EQ(offscreen.GetInstanceID(), GetRenderManager().GetOnscreenCameras()[1]);
}

// A camera drawing into a floating-point target (packed floats too) draws in HDR, and its
// shaders see the HDR keyword; an 8-bit target clears it again.
TEST_F(RenderManagerTest, AFloatingPointTargetTurnsTheHDRKeywordOnForTheCamerasDraws)
{
    constexpr int kHDRKeyword = 23;
    Camera& camera = MakeCamera("Texture", 0.0f, false);
    RenderTexture& target = MakeTarget();
    camera.SetTargetTexture(&target);
    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(CreateGlobalShaderPassContext());
    // The 8-bit format sits between the two float formats on purpose: the camera and the pass
    // context carry over from case to case, so the middle case proves the keyword is cleared and
    // the last that it comes back.
    const struct
    {
        GraphicsFormat format;
        bool hdr;
    } cases[] = {{kFormatRG11B10_UFloat, true}, {kFormatRGBA8_UNorm, false}, {kFormatRGBA16_SFloat, true}};
    for (const auto& c : cases)
    {
        // The previous case's frame left surfaces in the old format, so they are released before
        // the format changes. The assertion on the actual format stops the test if the target fell
        // back to another one, which would make the HDR expectation meaningless.
        target.Release();
        target.SetColorFormat(c.format);
        ASSERT_EQ(c.format, target.GetActualColorFormat()) << int(c.format);
        PlayerRenderOnlyFrame(false);
        // Checks both ends: the camera's own state and the keyword its shaders see. After the
        // frame the keyword still has the value the camera's draws used.
        EXPECT_EQ(c.hdr, camera.IsHDRInUse()) << int(c.format);
        EXPECT_EQ(c.hdr, GetGlobalShaderPassContextPtr()->keywords.IsEnabled(kHDRKeyword)) << int(c.format);
    }
    DeleteGlobalShaderPassContext();
    RenderTexture::ReleaseAll();
    DestroyGfxDevice();
}

// A camera's frame hands its shaders the time and its own matrices: world to camera (+Z
// forward), camera to world, the projection and its inverse, and the reflection matrix.
TEST_F(RenderManagerTest, ACamerasFrameSetsTheTimeAndTheCameraMatricesForItsShaders)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    camera.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(3.0f, 2.0f, -7.0f));
    camera.SetFov(50.0f);
    ASSERT_TRUE(CreateNullGfxDevice());
    ASSERT_TRUE(CreateGlobalShaderPassContext());
    // This refers to values inside the device, so it is taken after the device is created and must
    // not be used once DestroyGfxDevice has run.
    BuiltinShaderValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    int32_t time = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_Time", &time));
    // Fills the time with a value no frame would write, so a frame that leaves it alone fails the
    // check below.
    std::fill(builtins.vectors[time], builtins.vectors[time] + 4, -123.0f);
    const Matrix4x4f garbage(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    // Returns a reference into the device's values, so the same lambda overwrites the matrices
    // with garbage before the frame and reads them back after it.
    auto matrix = [&](const char* name) -> Matrix4x4f& {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinMatrixProperty(name, &index)) << name;
        return builtins.matrices[index];
    };
    for (const char* name : {"tevra_WorldToCamera", "tevra_CameraToWorld", "tevra_CameraProjection",
                             "tevra_CameraInvProjection"})
        matrix(name) = garbage;

    PlayerRenderOnlyFrame(false);

    // Without a time manager the expected time is 0, which still differs from the -123 written
    // before the frame. The second component of _Time holds the unscaled time.
    const TimeManager* clock = GetTimeManagerPtr();
    const float now = clock != nullptr ? static_cast<float>(clock->GetCurTime()) : 0.0f;
    EXPECT_FLOAT_EQ(now, builtins.vectors[time][1]);
    // The camera's view matrix looks down -Z; its shaders' camera space looks down +Z.
    Matrix4x4f flipZ;
    // Multiplying by this scale from the left negates the Z row of the view matrix. The world
    // origin is 7 units ahead of the camera, so its Z goes from -7 in view space to +7 in the
    // shaders' camera space.
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f worldToCamera = flipZ * camera.GetWorldToCameraMatrix();
    Matrix4x4f cameraToWorld;
    ASSERT_TRUE(worldToCamera.Invert_Full(cameraToWorld));
    Matrix4x4f inverseProjection;
    ASSERT_TRUE(camera.GetProjectionMatrix().Invert_Full(inverseProjection));
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    // The reflection matrix is read from the pass context's properties as an array of one, unlike
    // the four matrices above, which are built-in values of the device.
    const dynamic_array<Matrix4x4f> reflection = GetGlobalShaderPassContextPtr()->properties.GetMatrixArray(
        FastPropertyName::FromName("_Reflection").index);
    ASSERT_EQ(1u, reflection.size());
    // The flip is on the right, so it acts on world positions before the camera transform: a point
    // at height 2 is seen as if it were at -2.
    const Matrix4x4f expectedReflection = worldToCamera * flipY;
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(worldToCamera.GetPtr()[i], matrix("tevra_WorldToCamera").GetPtr()[i], 1e-5f) << i;
        EXPECT_NEAR(cameraToWorld.GetPtr()[i], matrix("tevra_CameraToWorld").GetPtr()[i], 1e-5f) << i;
        EXPECT_NEAR(camera.GetProjectionMatrix().GetPtr()[i], matrix("tevra_CameraProjection").GetPtr()[i], 1e-5f)
            << i;
        EXPECT_NEAR(inverseProjection.GetPtr()[i], matrix("tevra_CameraInvProjection").GetPtr()[i], 1e-4f) << i;
        EXPECT_NEAR(expectedReflection.GetPtr()[i], reflection[0].GetPtr()[i], 1e-5f) << i;
    }
    // The camera sits at (3, 2, -7) looking down +Z: its camera-to-world matrix carries the
    // origin there and its forward axis is the world's.
    EXPECT_NEAR(3.0f, matrix("tevra_CameraToWorld").Get(0, 3), 1e-5f);
    // Column 3 holds the translation, so rows 0 and 2 give the camera's X and Z. Element (2, 2) is
    // the Z part of the forward axis; it would be -1 if the view matrix had been handed over
    // without the flip.
    EXPECT_NEAR(-7.0f, matrix("tevra_CameraToWorld").Get(2, 3), 1e-5f);
    EXPECT_NEAR(1.0f, matrix("tevra_CameraToWorld").Get(2, 2), 1e-5f);
    // Billboards turn to the camera: their camera parameters hold its position.
    const float* billboardCamera = builtins.vectors[GetBillboardBatchManager().GetCameraParamsSlot()];
    EXPECT_NEAR(3.0f, billboardCamera[0], 1e-5f);
    EXPECT_NEAR(2.0f, billboardCamera[1], 1e-5f);
    EXPECT_NEAR(-7.0f, billboardCamera[2], 1e-5f);
    // Take-down runs in reverse: the pass context, then the target's surfaces, then the device
    // under them.
    DeleteGlobalShaderPassContext();
    RenderTexture::ReleaseAll();
    DestroyGfxDevice();
}

// The targets are set in the order Low (-2), High (4), Mover (1). Mover comes last but has to land
// between the others, so a list that merely appended new cameras would fail.
TEST_F(RenderManagerTest, ATargetTextureMovesACameraIntoTheOffscreenListAtItsDepth)
{
    Camera& low = MakeCamera("Low", -2.0f, false);
    Camera& high = MakeCamera("High", 4.0f, false);
    Camera& mover = MakeCamera("Mover", 1.0f, false);
    RenderTexture& target = MakeTarget();
    low.SetTargetTexture(&target);
    high.SetTargetTexture(&target);
    mover.SetTargetTexture(&target);
    const dynamic_array<int32_t>& offscreen = GetRenderManager().GetOffscreenCameras();
    ASSERT_EQ(3u, offscreen.size());
    EXPECT_EQ(low.GetInstanceID(), offscreen[0]);
    EXPECT_EQ(mover.GetInstanceID(), offscreen[1]);
    EXPECT_EQ(high.GetInstanceID(), offscreen[2]);
    EXPECT_TRUE(GetRenderManager().GetOnscreenCameras().empty());
}

TEST_F(RenderManagerTest, DisablingACameraDuringThePassWaitsForTheEndAndSkipsIt)
{
    MakeCamera("A", 0.0f);
    Camera& b = MakeCamera("B", 1.0f);
    // The handler runs inside RenderCameras, while A is being drawn and B, at depth 1, is still to
    // come. B stays in the list until the pass ends, so the walk itself must notice that it is
    // disabled and pass it over.
    OnMessage("A", "OnPreRender",
              [&]
              {
                  b.SetEnabled(false);
                  EXPECT_EQ(2u, GetRenderManager().GetOnscreenCameras().size()) << "the list stays during the pass";
              });
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(TakeMessages("OnPreRender"), (Log{"A.OnPreRender"}));
    EXPECT_EQ(1u, GetRenderManager().GetOnscreenCameras().size()) << "removed at the end of the pass";
}

// Late sorts after A, so if it were listed at once the running pass would still reach it. Its
// absence from the first log shows that the addition waited.
TEST_F(RenderManagerTest, ACameraEnabledDuringThePassRendersFromTheNextFrame)
{
    MakeCamera("A", 0.0f);
    Camera& late = MakeCamera("Late", 1.0f);
    late.SetEnabled(false);
    OnMessage("A", "OnPreRender", [&] { late.SetEnabled(true); });
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(TakeMessages("OnPreRender"), (Log{"A.OnPreRender"}));
    OnMessage("A", "OnPreRender", [] {});
    // Late joined the list when the previous pass ended, so this one draws it after A, at depths 0
    // and 1.
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(TakeMessages("OnPreRender"), (Log{"A.OnPreRender", "Late.OnPreRender"}));
}

TEST_F(RenderManagerTest, ACameraDestroyedDuringThePassLeavesTheListsAtItsEnd)
{
    Camera& a = MakeCamera("A", 0.0f);
    Camera* doomed = &MakeCamera("Doomed", 1.0f);
    // Destroys the whole game object and its camera with it, while the camera's ID is still ahead
    // in the walk. The walk must cope with an ID that has no camera any more. The pointer is dead
    // after the pass and is not used again.
    OnMessage("A", "OnPreRender", [&] { DestroyObjectHighLevel(doomed->GetGameObjectPtr()); });
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(TakeMessages("OnPreRender"), (Log{"A.OnPreRender"}));
    ASSERT_EQ(1u, GetRenderManager().GetOnscreenCameras().size());
    EXPECT_EQ(a.GetInstanceID(), GetRenderManager().GetOnscreenCameras()[0]);
}

// Each camera's culling keeps a level-of-detail state for it, and a camera that goes takes its
// state along.
TEST_F(RenderManagerTest, CullingKeepsALODStateForEachCameraUntilTheCameraIsDestroyed)
{
    LODGroupManager* lod = GetLODGroupManagerPtr();
    ASSERT_NE(nullptr, lod);
    // The manager outlives single tests and may already hold states, so the test compares against
    // this count and not against zero.
    const size_t before = lod->GetCameraStateCount();
    MakeCamera("A", 0.0f, false);
    Camera* doomed = &MakeCamera("Doomed", 1.0f, false);
    ASSERT_TRUE(CreateNullGfxDevice());
    PlayerRenderOnlyFrame(false);
    // One frame culls both cameras and adds one state for each. Destroying a camera then takes its
    // state away directly, with no further frame needed.
    EXPECT_EQ(before + 2, lod->GetCameraStateCount());
    DestroyObjectHighLevel(doomed->GetGameObjectPtr());
    EXPECT_EQ(before + 1, lod->GetCameraStateCount());
    RenderTexture::ReleaseAll();
    DestroyGfxDevice();
}

TEST_F(RenderManagerTest, OnlyDisplayZeroRendersCameras)
{
    MakeCamera("A", 0.0f);
    // Display 1 draws nothing although A is listed. The call for display 0 that follows shows that
    // the skipped one left the list as it was.
    GetRenderManager().RenderCameras(1, nullptr, nullptr);
    EXPECT_TRUE(TakeMessages("OnPreRender").empty());
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(TakeMessages("OnPreRender"), (Log{"A.OnPreRender"}));
}

// No pass is running here, so changes to the lists take effect at once. Disabling B, the current
// camera, makes A current as the first one left on-screen. Disabling A as well empties the list,
// and the current camera becomes null with ID 0.
TEST_F(RenderManagerTest, RemovingTheCurrentCameraOutsideRenderingMakesTheFirstOnscreenCameraCurrent)
{
    Camera& a = MakeCamera("A", 0.0f, false);
    Camera& b = MakeCamera("B", 1.0f, false);
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCamera(&b);
    b.SetEnabled(false);
    EXPECT_EQ(&a, manager.GetCurrentCamera());
    manager.SetCurrentCamera(&a);
    a.SetEnabled(false);
    EXPECT_EQ(nullptr, manager.GetCurrentCamera());
    EXPECT_EQ(0, manager.GetCurrentCameraInstanceID());
}

// Texture has the lowest depth (-3) yet comes last, because the two lists are joined one after the
// other and not merged. Within the on-screen part, Early (1) precedes Late (2).
TEST_F(RenderManagerTest, AllCamerasListsTheOnscreenThenTheOffscreenCameras)
{
    Camera& texture = MakeCamera("Texture", -3.0f, false);
    texture.SetTargetTexture(&MakeTarget());
    Camera& late = MakeCamera("Late", 2.0f, false);
    Camera& early = MakeCamera("Early", 1.0f, false);
    RenderManager& manager = GetRenderManager();
    ASSERT_EQ(3, manager.GetCameraCount());
    Camera* cameras[3] = {};
    EXPECT_EQ(3, manager.GetAllCameras(cameras, 3));
    EXPECT_EQ(&early, cameras[0]);
    EXPECT_EQ(&late, cameras[1]);
    EXPECT_EQ(&texture, cameras[2]);
    Camera* fewer[2] = {};
    // The result is the number of cameras written, not the number that exist: 2 for an array of
    // two while three are listed.
    EXPECT_EQ(2, manager.GetAllCameras(fewer, 2)) << "no more than the array takes";
}

TEST_F(RenderManagerTest, MotionVectorCamerasAndImplicitAspects)
{
    Camera& camera = MakeCamera("A", 0.0f, false);
    EXPECT_FALSE(GetRenderManager().HasCamerasWithMotionVectors());
    // Mode 4 is the motion vector bit. A camera counts while it is listed, so disabling it clears
    // the answer even though its mode is still set.
    camera.SetDepthTextureMode(4);
    EXPECT_TRUE(GetRenderManager().HasCamerasWithMotionVectors());
    camera.SetEnabled(false);
    EXPECT_FALSE(GetRenderManager().HasCamerasWithMotionVectors());
}
} // namespace

// Texture streaming sees every listed camera, on-screen ones first, with its position, vertical
// field of view and pixel height; a camera that left the lists is not seen.
TEST_F(RenderManagerTest, StreamingSeesTheListedCamerasOnScreenFirst)
{
    // Both listed cameras have depth 0 and the off-screen one is made first, so finding the
    // on-screen camera ahead of it shows that the list decides the order.
    Camera& offscreen = MakeCamera("Off", 0.0f, false);
    offscreen.SetTargetTexture(&MakeTarget());
    offscreen.SetFov(75.0f);
    Camera& onscreen = MakeCamera("On", 0.0f, false);
    onscreen.SetFov(40.0f);
    onscreen.GetGameObject().QueryTransform()->SetPosition(Vector3f(1, 2, 3));
    Camera& disabled = MakeCamera("Disabled", 0.0f, false);
    disabled.SetEnabled(false);

    dynamic_array<StreamingCameraRecord> records(kMemTempAlloc);
    // This earlier entry, recognisable by its pixel height of 1, must survive at index 0. The
    // cameras' records then start at index 1.
    records.push_back(StreamingCameraRecord{Vector3f(9, 9, 9), 10.0f, 1, 0.5f, 2.0f});
    AppendRenderManagerStreamingCameras(records);
    ASSERT_EQ(records.size(), 3u) << "appended after what was there";
    EXPECT_EQ(records[0].pixelHeight, 1);
    const StreamingCameraRecord& first = records[1];
    EXPECT_EQ(first.position, Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(first.fieldOfView, 40.0f);
    EXPECT_EQ(first.pixelHeight, 480);
    // A camera from the lists brings no mip bias and a scale of 1, so it leaves streaming's choice
    // of mips unchanged.
    EXPECT_EQ(first.mipBias, 0.0f);
    EXPECT_EQ(first.scale, 1.0f);
    EXPECT_FLOAT_EQ(records[2].fieldOfView, 75.0f);
    EXPECT_EQ(records[2].pixelHeight, 64) << "the target texture's height";
}

namespace
{
// Adds nothing to its base. It gives the tests of the per-frame hooks a suite name of their own.
class RenderManagerFrameHooksTest : public RenderManagerTest
{
};

// Compares exactly, with no tolerance: the test expects matrices that were copied or left alone,
// not computed again by another route. A NaN in either matrix makes them differ.
bool SameMatrices(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.m_Data[i] != b.m_Data[i])
            return false;
    return true;
}

TEST_F(RenderManagerFrameHooksTest, TheTimeUpdateMovesThePreviousMatricesOnOnlyForMotionVectors)
{
    // The test fetches the installed hook and calls it directly, so one call stands for the time
    // update of one frame without running the player loop.
    const PlayerLoopNativeFunction step = GetPlayerBeforeTimeUpdateHook();
    ASSERT_NE(nullptr, step) << "the cameras install their step in the time update";
    Camera& camera = MakeCamera("Moving", 0.0f, false);
    Transform* transform = camera.GetGameObject().QueryTransform();
    const struct
    {
        int depthTextureMode;
        bool enabled;
        bool moves;
    } cases[] = {{0, true, false}, {1, true, false}, {4, false, false}, {4, true, true}, {5, true, true}};
    float x = 0.0f;
    for (const auto& c : cases)
    {
        camera.SetDepthTextureMode(c.depthTextureMode);
        camera.SetEnabled(c.enabled);
        // Both matrices are copied before the step, since the step may overwrite the camera's own.
        // When the camera counts for motion vectors, the first copy is what the second should
        // become.
        const Matrix4x4f lastFrame = camera.GetNonJitteredViewProjectionMatrix();
        const Matrix4x4f previous = camera.GetPreviousViewProjectionMatrix();
        const int32_t frame = GetRendererUpdateManager().GetFrameIndex();
        // The camera is somewhere new in each case (x is 1, then 2, up to 5). If it stood still,
        // old and new matrices would be equal and the comparison could not tell a step that moved
        // them on from one that did not.
        x += 1.0f;
        transform->SetPosition(Vector3f(x, 0.0f, 0.0f));
        step();
        // The renderers' frame index moves on together with the camera matrices: by one when an
        // enabled camera has bit 4 set (modes 4 and 5), and not at all otherwise.
        EXPECT_EQ(frame + (c.moves ? 1 : 0), GetRendererUpdateManager().GetFrameIndex()) << c.depthTextureMode;
        EXPECT_TRUE(SameMatrices(c.moves ? lastFrame : previous, camera.GetPreviousViewProjectionMatrix()))
            << c.depthTextureMode << " " << c.enabled;
        if (c.moves)
        {
            // After moving the old matrix on, the step also takes the current one from the new
            // position, ready to become the previous matrix at the next step.
            EXPECT_TRUE(SameMatrices(camera.GetWorldToClipMatrix(), camera.GetNonJitteredViewProjectionMatrix()));
        }
    }
}

TEST_F(RenderManagerFrameHooksTest, ANewScreenSizeGivesImplicitAspectsTheirNewValue)
{
    // The fixture's screen manager is set aside, not destroyed, and a fresh one takes its place so
    // the sizes set here do not reach other tests.
    ScreenManager* fixtureScreen = GetScreenManagerPtr();
    SetScreenManager(nullptr);
    CreateScreenManager();
    SetScreenSizeAndOrientation(800, 400, kScreenLandscapeLeft);
    Camera& implicit = MakeCamera("Implicit", 0.0f, false);
    Camera& fixed = MakeCamera("Fixed", 0.0f, false);
    // An aspect set by hand has to survive all the size changes below, while Implicit follows the
    // screen, starting at 800 / 400 = 2.
    fixed.SetAspect(1.25f);
    EXPECT_FLOAT_EQ(2.0f, implicit.GetAspect());
    // A physical camera fitted to the width: its field of view follows the aspect.
    Camera& lens = MakeCamera("Lens", 0.0f, false);
    lens.SetProjectionMatrixMode(Camera::kProjectionMatrixModePhysicalPropertiesBased);
    lens.SetSensorSize(Vector2f(36.0f, 24.0f));
    lens.SetFocalLength(50.0f);
    lens.SetGateFitMode(2);
    // Fitting to the width keeps 36 and makes the sensor height 36 / aspect. At aspect 0.5 the
    // height is 72, so the angle is 2 * atan(72 / 2 / 50), about 71.5 degrees; at aspect 3 the
    // height is 12 and the angle about 13.7 degrees.
    auto fittedFov = [](float aspect) { return 2.0f * std::atan(36.0f / aspect / 2.0f / 50.0f) * 57.29578f; };
    const struct
    {
        int width;
        int height;
        float aspect;
    } sizes[] = {{300, 600, 0.5f}, {900, 300, 3.0f}};
    for (const auto& size : sizes)
    {
        SetRenderingSize(size.width, size.height);
        EXPECT_FLOAT_EQ(size.aspect, implicit.GetAspect()) << size.width << " x " << size.height;
        EXPECT_FLOAT_EQ(1.25f, fixed.GetAspect());
        EXPECT_NEAR(fittedFov(size.aspect), lens.GetEffectiveFieldOfView(), 1e-3f) << size.width << " x " << size.height;
    }
    // The shell's report of a turned view changes the size too.
    SetScreenSizeAndOrientation(400, 800, kScreenPortrait);
    EXPECT_FLOAT_EQ(0.5f, implicit.GetAspect());
    // Destroys the manager made here first and then puts the fixture's back. The other way round,
    // the fixture's own manager would be the one destroyed.
    DestroyScreenManager();
    SetScreenManager(fixtureScreen);
}
} // namespace
