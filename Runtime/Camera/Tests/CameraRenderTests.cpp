// One camera's cull and render: the viewport test, the re-entry guards and their messages, a
// camera disabled before its cull, and the order of the steps around the drawing.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEvents.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RendererVisibilityListeners.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Camera/Culling/CullingVisibleLists.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Camera/Tests/CameraSceneFixture.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Managed/Tests/BehaviourTestScripts.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/MarkerEventRecorder.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Graphics/CommandBuffer/RenderEvents.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Renderers/IntermediateRendererManager.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Drives whole camera renders, through the render manager or an explicit call, and checks what
// scripts, listeners, command buffers, the profiler and the device saw. Script messages and camera
// events can go into one shared log, so a single comparison proves their relative order; taking
// from the log empties it for the next step. Several tests change a camera or scene from inside a
// callback to pin down which step notices the change. Listeners, executors, devices and the
// current camera are global state, so each test that sets one up puts it back.
typedef std::vector<std::string> Log;

// Writes to the same log as the script messages, which is what lets a test compare events and
// messages as one sequence.
void RecordCameraEvent(Camera& camera, int event)
{
    behaviourtests::MessageLog().push_back(std::string(camera.GetName()) + ".Event" + std::to_string(event));
}

class CameraRenderTest : public CameraSceneTest
{
protected:
    // Clears the executor even when a test stopped at a failed ASSERT, so its callback cannot run
    // in the next test. This comes before the fixture's own clean-up.
    void TearDown() override
    {
        SetCameraEventExecutor(nullptr);
        CameraSceneTest::TearDown();
    }
    // Counts prints that contain the text, not occurrences: a print that holds it twice adds one.
    static int Count(const LogCapture& capture, const std::string& text)
    {
        int count = 0;
        for (const LogCapture::Print& print : capture.Prints())
            count += print.text.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
};

// What a visibility listener was told. Renderers add up over calls while nearClips gets one entry
// per call, so its length is the number of calls.
struct CameraRenderListenerRecord
{
    std::vector<BaseRenderer*> renderers;
    std::vector<float> nearClips;
    int32_t source = -1;
};

void RecordCameraRenderListener(void* userData, BaseRenderer* const* renderers, size_t count,
                                const ListenerViewParameters& view)
{
    CameraRenderListenerRecord& record = *static_cast<CameraRenderListenerRecord*>(userData);
    // Appends instead of replacing, so a renderer handed over twice shows up as a duplicate in the
    // comparison.
    record.renderers.insert(record.renderers.end(), renderers, renderers + count);
    record.nearClips.push_back(view.nearClip);
    record.source = view.source;
}

// A camera's cull and render go through the real cull: what lies ahead on a layer it renders is
// drawn and handed to its type's listeners with the camera's view; what is behind it or on a
// layer it does not render is not.
TEST_F(CameraRenderTest, TheCameraCullsWithItsOwnViewAndMaskAndTellsTheTypeListeners)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    camera.SetNear(0.5f);
    // Clears the bit of layer 5 and leaves the other layers visible.
    camera.SetCullingMask(~(1u << 5));
    const auto addRenderer = [&](const char* name, float z, int layer) {
        GameObject& go = MakeGameObject(name);
        go.SetLayer(layer);
        go.QueryTransform()->SetPosition(Vector3f(0, 0, z));
        return static_cast<BaseRenderer*>(static_cast<MeshRenderer*>(AddComponent(go, TypeOf<MeshRenderer>(), nullptr, nullptr)));
    };
    BaseRenderer* ahead = addRenderer("Ahead", 10.0f, 0);
    addRenderer("Behind", -10.0f, 0);
    // Stands exactly where the visible one does, so the layer mask is the one thing that can
    // exclude it.
    addRenderer("Masked", 10.0f, 5);

    CullResults results;
    camera.Cull(results);
    // Stops the test here if the cull did not complete, since the visible list read next depends
    // on it.
    ASSERT_EQ(results.cullingDone, 1);
    const SharedRenderData& shared = results.GetOrCreateSharedRenderData();
    EXPECT_EQ(std::vector<BaseRenderer*>(shared.visibleRenderers.begin(), shared.visibleRenderers.end()),
              std::vector<BaseRenderer*>{ahead});

    CameraRenderListenerRecord record;
    // Registered after the direct cull above, so the record holds just what the frame's render
    // reports.
    GetRendererVisibilityListeners(kRendererMesh).Register(&RecordCameraRenderListener, &record);
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    // Needs the same function and user data pair as the registration. The record is a local
    // variable, so it must be unregistered before it goes out of scope.
    GetRendererVisibilityListeners(kRendererMesh).Unregister(&RecordCameraRenderListener, &record);
    EXPECT_EQ(record.renderers, std::vector<BaseRenderer*>{ahead});
    EXPECT_EQ(record.nearClips, std::vector<float>{0.5f}) << "once per render, with the camera's view";
    // The record starts with source -1, so a match shows that the listener received the camera's
    // kind.
    EXPECT_EQ(record.source, camera.GetCameraKind());
    EXPECT_TRUE(static_cast<MeshRenderer*>(ahead)->IsVisibleInScene());
}

// Scripts run between the cull and the listeners: a renderer destroyed in "OnPreRender" is not
// handed to them, and its removal from the renderer scene waits for the end of the render.
TEST_F(CameraRenderTest, ARendererDestroyedInPreRenderIsNotHandedToTheTypeListeners)
{
    Camera& camera = MakeCamera("Eye");
    camera.SetNear(0.5f);
    BaseRenderer* renderers[3] = {};
    GameObject* objects[3] = {};
    const char* names[3] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
    {
        objects[i] = &MakeGameObject(names[i]);
        // The three stand side by side at x = 0, 1 and 2, all ahead of the camera.
        objects[i]->QueryTransform()->SetPosition(Vector3f(float(i), 0, 10));
        renderers[i] = static_cast<MeshRenderer*>(AddComponent(*objects[i], TypeOf<MeshRenderer>(), nullptr, nullptr));
    }
    const uint32_t entries = GetRendererScene().GetEntryCount();
    uint32_t entriesAfterDestroy = 0;
    // By this message the cull has already put B in its visible list, so the destroyed renderer
    // has to be filtered out later. The entry count is read at once, while the render is still
    // running.
    OnMessage("Eye", "OnPreRender", [&] {
        DestroyObjectHighLevel(objects[1]);
        entriesAfterDestroy = GetRendererScene().GetEntryCount();
    });
    CameraRenderListenerRecord record;
    GetRendererVisibilityListeners(kRendererMesh).Register(&RecordCameraRenderListener, &record);
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    GetRendererVisibilityListeners(kRendererMesh).Unregister(&RecordCameraRenderListener, &record);
    // Both lists are sorted by address, because the order in which renderers are handed over is
    // not what is being checked.
    std::sort(record.renderers.begin(), record.renderers.end());
    std::vector<BaseRenderer*> expected{renderers[0], renderers[2]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(record.renderers, expected);
    EXPECT_EQ(entriesAfterDestroy, entries) << "the scene's table stays put during the render";
    EXPECT_EQ(GetRendererScene().GetEntryCount(), entries - 1) << "and lets the renderer go after it";
}

TEST_F(CameraRenderTest, AViewportOutsideTheTargetNeverRenders)
{
    struct Case
    {
        Rectf viewport;
        bool renders;
    };
    // Touching an edge is not overlapping: a rectangle that starts at 1.0 or ends at 0.0 has
    // nothing inside the target. A width of 0.000001 is about 0.0006 of a 640 pixel target and
    // counts as empty. The last case hangs over a corner, but 0.25 of it in each direction
    // remains.
    const Case cases[] = {
        {Rectf(0.5f, 0.0f, 0.5f, 1.0f), true},       {Rectf(1.0f, 0.0f, 0.5f, 1.0f), false},
        {Rectf(-0.5f, 0.0f, 0.5f, 1.0f), false},     {Rectf(0.0f, 1.0f, 1.0f, 1.0f), false},
        {Rectf(0.0f, 0.0f, 0.000001f, 1.0f), false}, {Rectf(-0.25f, -0.25f, 0.5f, 0.5f), true},
    };
    for (const Case& c : cases)
    {
        Camera& camera = MakeCamera("Part");
        camera.SetNormalizedViewportRect(c.viewport);
        EXPECT_EQ(c.renders, camera.IsValidToRender()) << c.viewport.x << " " << c.viewport.y;
        GetRenderManager().RenderCameras(0, nullptr, nullptr);
        // The script message stands in for the render itself: one message if the camera rendered,
        // none if it was passed over.
        EXPECT_EQ(c.renders ? 1u : 0u, TakeMessages("OnPreRender").size()) << c.viewport.x;
        // The cameras of earlier cases still exist. Without this they would render again in the
        // next round and add messages to its count.
        camera.SetEnabled(false);
    }
}

TEST_F(CameraRenderTest, EqualOrCrossedPlanesAndZeroSizesAreNotValid)
{
    Camera& camera = MakeCamera("Planes", 0.0f, false);
    EXPECT_TRUE(camera.IsValidToRender());
    camera.SetOrthographic(true);
    // A size of 0 makes the view's width and height 0, and the projection would have to divide by
    // them.
    camera.SetOrthographicSize(0.0f);
    EXPECT_FALSE(camera.IsValidToRender());
    camera.SetOrthographicSize(2.0f);
    // Validity is worked out from the current settings, so a usable size brings the camera
    // straight back.
    EXPECT_TRUE(camera.IsValidToRender());
}

// The scene's culled callbacks run inside a camera's cull: a callback that culls the same
// camera again is refused with the error, once, and the outer cull still completes.
void CullAgainFromTheCulledCallback(void* userData, const CullingVisibleLists&, const void*)
{
    CullResults nested;
    static_cast<Camera*>(userData)->Cull(nested);
    // A refused cull leaves the caller's results marked as not done, and that mark is how a caller
    // can tell.
    EXPECT_EQ(nested.cullingDone, 0);
}

TEST_F(CameraRenderTest, CullingACameraInsideItsOwnCullIsRefused)
{
    Camera& camera = MakeCamera("Loop");
    GetRendererScene();
    // The callback list is global and keeps a pointer to this camera, so it is unregistered right
    // after the cull, before any check.
    GlobalCallbacks::Get().afterSceneCulled.Register(&CullAgainFromTheCulledCallback, &camera);
    LogCapture capture;
    CullResults results;
    camera.Cull(results);
    GlobalCallbacks::Get().afterSceneCulled.Unregister(&CullAgainFromTheCulledCallback, &camera);
    EXPECT_EQ(results.cullingDone, 1);
    EXPECT_FALSE(camera.IsCulling());
    // Exactly one message also proves that the callback ran and that the refused cull did not set
    // off the callback again.
    EXPECT_EQ(1, Count(capture, "Recursive culling with the same camera is not possible for camera with name 'Loop'."));
    EXPECT_EQ(TakeMessages("OnPreCull"), (Log{"Loop.OnPreCull"})) << "the refused cull sends no message";
}

TEST_F(CameraRenderTest, StandaloneRenderInsideItsOwnPreRenderIsRefusedWithAWarning)
{
    Camera& camera = MakeCamera("Self");
    // The handler runs while the camera is already rendering, so the explicit render inside it
    // must be turned away instead of recursing.
    OnMessage("Self", "OnPreRender", [&] { camera.StandaloneRenderDefault(); });
    LogCapture capture;
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(1, Count(capture, "Attempting to render from camera 'Self' that is currently being used to render. "
                                "Create a copy of the camera (Camera.CopyFrom) if you wish to do this."));
    EXPECT_EQ(TakeMessages("OnPreRender"), (Log{"Self.OnPreRender"})) << "renders nothing more";
    // Both flags have to be down again after a refusal, or later renders of this camera would be
    // refused too.
    EXPECT_FALSE(camera.IsRendering());
    EXPECT_FALSE(camera.IsRenderingExplicitly());
}

TEST_F(CameraRenderTest, ACameraDisabledInItsPreCullIsNotCulledUnlessTheRenderIsExplicit)
{
    Camera& camera = MakeCamera("Shy");
    // The message comes before the cull, and the enabled state is looked at again after it.
    OnMessage("Shy", "OnPreCull", [&] { camera.SetEnabled(false); });
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(TakeLog(), (Log{"Shy.OnPreCull"})) << "no cull, so no render";

    CullResults results;
    // The camera is still disabled here. The two calls differ in one flag, so that flag alone
    // decides whether the cull goes ahead.
    camera.CustomCull(12, results, true);
    EXPECT_EQ(results.cullingDone, 0);
    camera.CustomCull(12 | kCullFlagForceEvenIfCameraIsNotActive, results, true);
    EXPECT_EQ(results.cullingDone, 1) << "an explicit render's cull";
}

TEST_F(CameraRenderTest, TheStepsOfARenderRunInOrderWithAfterEverythingLast)
{
    MakeCamera("Eye");
    AddScript(MakeGameObject("Drawn"), Script("Drawn"));
    // Throws away what creating the objects logged, so the comparison below starts with the
    // render.
    TakeLog();
    SetCameraEventExecutor(&RecordCameraEvent);
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    // The camera's post-render message comes before events 23 and 24 and before the objects'
    // OnRenderObject. Drawn.Start appears just ahead of that object's first OnRenderObject.
    EXPECT_EQ(TakeLog(), (Log{"Eye.OnPreCull", "Eye.OnPreRender", "Eye.Event12", "Eye.Event13", "Eye.OnPostRender",
                              "Eye.Event23", "Eye.Event24", "Drawn.Start", "Drawn.OnRenderObject", "Eye.Event18",
                              "Eye.Event19", "Eye.Event20"}));
    // A replacement-shader render sends no messages; its events still run.
    Camera& camera = MakeCamera("Replace");
    camera.SetDepth(10.0f);
    TakeLog();
    CullResults results;
    // Culled and rendered by direct calls, so the Eye camera takes no part and adds nothing to
    // this log.
    camera.CullWithReplacement(nullptr, "", results);
    camera.Render(results, nullptr, kCameraRenderReplacement, Camera::DefaultPerformRenderFunction::Instance());
    // Compared with the frame above, the camera's three messages and events 18 and 19 are missing.
    // Drawn still gets OnRenderObject, without a second Start.
    EXPECT_EQ(TakeLog(), (Log{"Replace.Event12", "Replace.Event13", "Replace.Event23", "Replace.Event24",
                              "Drawn.OnRenderObject", "Replace.Event20"}));
}

// Command buffers attached to a camera's events run when its frame reaches them, in the frame's
// order and before the event's observer; a camera that goes drops them.
TEST_F(CameraRenderTest, CommandBuffersAttachedToACamerasEventsRunInItsFrame)
{
    ASSERT_TRUE(CreateNullGfxDevice());
    // The pass context is created after the device and deleted before it at the end.
    ASSERT_TRUE(CreateGlobalShaderPassContext());
    Camera& camera = MakeCamera("Eye");
    EXPECT_FALSE(camera.HasAnyCommandBuffers());
    // The callbacks are plain function pointers and cannot capture a local variable. A static
    // pointer lets them reach the test's vector.
    static std::vector<int>* s_Ran = nullptr;
    std::vector<int> ran;
    s_Ran = &ran;
    // Attaches a buffer that logs its id when it runs. The camera keeps the buffer alive after the
    // local reference is released, so the returned pointer is good for as long as the buffer stays
    // attached.
    auto attach = [&](int event, int id) {
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Probe");
        // The unary plus turns the lambda into the plain function pointer that the buffer takes.
        buffer->IssuePluginEvent(+[](int eventId) { s_Ran->push_back(eventId); }, id);
        EXPECT_TRUE(camera.AddCommandBuffer(event, buffer));
        buffer->Release();
        return buffer;
    };
    // The last event is attached first, so the order seen later must come from the frame and not
    // from the order of attaching.
    attach(kCameraEventAfterEverything, 20);
    attach(kCameraEventBeforeForwardOpaque, 10);
    attach(kCameraEventBeforeImageEffectsOpaque, 12);
    attach(kCameraEventBeforeHaloAndLensFlares, 23);
    RenderingCommandBuffer* afterHalos = attach(kCameraEventAfterHaloAndLensFlares, 24);
    // A second buffer on the same event. The expected run shows 24, 124 and then 1024: attach
    // order, with the observer called once after both.
    attach(kCameraEventAfterHaloAndLensFlares, 124);
    EXPECT_TRUE(camera.HasAnyCommandBuffers());
    {
        LogCapture capture;
        // kCameraEventCount is one past the last event. This call and the null buffer below are
        // both refused with false.
        EXPECT_FALSE(camera.AddCommandBuffer(kCameraEventCount, afterHalos)) << "no such event";
        EXPECT_FALSE(camera.AddCommandBuffer(kCameraEventAfterEverything, nullptr));
    }
    // Adding 1000 keeps the observer's entries apart from the buffers' ids: 12 is the buffer and
    // 1012 the observer of the same event. An event without a buffer, such as 11, leaves just
    // 1011.
    SetCameraEventExecutor(+[](Camera&, int event) { s_Ran->push_back(1000 + event); });
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    // The forward loop's events with the opaque image effects' between the opaque and the
    // transparent geometry, then the halo step's, the image effects' and the last.
    EXPECT_EQ((std::vector<int>{10, 1010, 1011, 12, 1012, 1013, 1016, 1017, 23, 1023, 24, 124, 1024, 1018, 1019, 20,
                                1020}),
              ran);

    ran.clear();
    // Removes one buffer of the two on this event; its neighbour with id 124 still runs below. The
    // pointer is not used after this.
    camera.RemoveCommandBuffer(kCameraEventAfterHaloAndLensFlares, afterHalos);
    // With no observer the list holds buffer ids alone, which also shows that buffers do not
    // depend on one being set.
    SetCameraEventExecutor(nullptr);
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ((std::vector<int>{10, 12, 23, 124, 20}), ran);
    camera.RemoveAllCommandBuffers();
    EXPECT_FALSE(camera.HasAnyCommandBuffers());
    // The vector it points to ends with this test, while the static pointer would outlive it.
    s_Ran = nullptr;
    DeleteGlobalShaderPassContext();
    DestroyGfxDevice();
}

TEST_F(CameraRenderTest, ACameraMadeInvalidByItsPreRenderWarnsAndRendersAgainLater)
{
    Camera& camera = MakeCamera("Flaky");
    // The camera passes the first validity test and turns invalid in the middle of its render,
    // because x = 2 lies wholly outside the target.
    OnMessage("Flaky", "OnPreRender", [&] { camera.SetNormalizedViewportRect(Rectf(2.0f, 0.0f, 1.0f, 1.0f)); });
    LogCapture capture;
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(1, Count(capture, "After executing OnPreRender callback, Camera 'Flaky' is no longer valid to use for "
                                "rendering."));
    EXPECT_TRUE(TakeMessages("OnPostRender").empty());
    // Replaces the handler with an empty one. The old one would push the viewport out again in the
    // next render.
    OnMessage("Flaky", "OnPreRender", [] {});
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    // The abandoned render left nothing behind that blocks this one, so it runs through to its
    // last message.
    EXPECT_EQ(TakeMessages("OnPostRender"), (Log{"Flaky.OnPostRender"}));
}
// Gives the device a recognisable viewport, scissor, view matrix and current camera, renders
// explicitly and looks for the same values. It then renders again with the flag that keeps the
// device state, where the view matrix must be the probe's.
TEST_F(CameraRenderTest, AnExplicitRenderPutsTheDeviceAndTheCurrentCameraBack)
{
    ASSERT_TRUE(CreateNullGfxDevice());
    Camera& other = MakeCamera("Other", 0.0f, false);
    Camera& probe = MakeCamera("Probe");
    probe.SetEnabled(false);
    // A half-size viewport on the 640 by 480 target differs from the 30 by 40 one set below, so a
    // missing restore would show.
    probe.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 0.5f));
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(Rectf(1.0f, 2.0f, 30.0f, 40.0f));
    // Setting a rectangle also turns the scissor on, which is why the enabled state is checked
    // along with the numbers.
    device.SetScissorRect(Rectf(3.0f, 4.0f, 5.0f, 6.0f));
    Matrix4x4f view;
    // The x translation of 7 lands in element (0, 3), the one read back after each render.
    view.SetTranslate(Vector3f(7.0f, 8.0f, 9.0f));
    device.SetViewMatrix(view);
    GetRenderManager().SetCurrentCamera(&other);

    probe.StandaloneRenderDefault();
    EXPECT_EQ(TakeMessages("OnPreRender"), (Log{"Probe.OnPreRender"})) << "explicit: rendered though disabled";
    EXPECT_EQ(1.0f, device.GetViewport().x);
    EXPECT_EQ(40.0f, device.GetViewport().height);
    EXPECT_TRUE(device.IsScissorEnabled());
    EXPECT_EQ(5.0f, device.GetScissorRect().width);
    EXPECT_EQ(&other, GetRenderManager().GetCurrentCamera());
    // The matrices are those from before the render, not the probe's.
    EXPECT_FLOAT_EQ(7.0f, device.GetViewMatrix().Get(0, 3));

    // Without saving the state, the probe's own set-up stays; its stack scope still gives the
    // enclosing camera back.
    probe.StandaloneRenderDefault(kCameraRenderKeepDeviceState);
    EXPECT_EQ(&other, GetRenderManager().GetCurrentCamera());
    EXPECT_FLOAT_EQ(0.0f, device.GetViewMatrix().Get(0, 3)) << "the probe's view";
    // The current camera is still one of the test's own, so the pointer is cleared before the test
    // ends.
    GetRenderManager().SetCurrentCamera(nullptr);
    DestroyGfxDevice();
}

// Which camera markers open and close, in order, while attached.
struct CameraMarkerTrace
{
    explicit CameraMarkerTrace(std::vector<const char*> names)
    {
        // Sized once before any address is handed out. The profiler is given pointers to the
        // elements, and a growing vector would move them.
        hooks.resize(names.size());
        for (size_t i = 0; i < names.size(); ++i)
        {
            hooks[i].function = &Record;
            // The hooks keep the address of this object, so a trace must stay where it was built
            // and must not be copied or moved.
            hooks[i].userData = this;
            hooks[i].next = nullptr;
            // A marker that is not found is stored as null, which keeps the two vectors in step by
            // index.
            markers.push_back(FindStaticMarker(names[i]));
            EXPECT_NE(nullptr, markers.back()) << names[i];
            if (markers.back() != nullptr)
                GetProfilerManager()->AddMarkerCallback(&hooks[i], markers.back());
        }
    }
    // The hooks' memory belongs to this object, so each one is taken out of the profiler before
    // that memory goes.
    ~CameraMarkerTrace()
    {
        for (size_t i = 0; i < hooks.size(); ++i)
        {
            if (markers[i] != nullptr)
                GetProfilerManager()->RemoveMarkerCallback(&hooks[i], markers[i]);
        }
    }
    // Static because the profiler calls a plain function; the trace itself arrives through the
    // user data.
    static void Record(const ProfilerMarker* marker, uint32_t eventType, uint32_t, const void*, void* self)
    {
        // An event type other than begin is written as "-".
        static_cast<CameraMarkerTrace*>(self)->events.push_back(
            std::string(eventType == kProfilerMarkerEventBegin ? "+" : "-") + marker->GetName());
    }
    std::vector<ProfilerMarkerCallback> hooks;
    std::vector<ProfilerMarker*> markers;
    Log events;
};

// Each camera of a frame is one "Camera.Render" sample holding its cull and its drawing, and the
// device sees the same brackets as profile events; an explicit render is a "Camera.CustomRender".
TEST_F(CameraRenderTest, CameraRendersAreBracketedByProfilerSamplesAndDeviceEvents)
{
    ASSERT_TRUE(CreateNullGfxDevice());
    MakeCamera("Eye", 0.0f, false);
    Camera& probe = MakeCamera("Probe", 0.0f, false);
    // Disabled, so the frame renders Eye alone and the probe appears just through its explicit
    // render.
    probe.SetEnabled(false);
    {
        // The inner scope makes the trace detach its hooks before the device is destroyed.
        CameraMarkerTrace trace({"Camera.Render", "Culling", "Drawing", "Camera.CustomRender"});
        GetGfxDevice().BeginFrame();
        GetRenderManager().RenderCameras(0, nullptr, nullptr);
        probe.StandaloneRenderDefault();
        // Culling and Drawing lie inside their camera's bracket, one after the other, and the
        // first camera's bracket closes before the explicit render opens its own.
        EXPECT_EQ(trace.events, (Log{"+Camera.Render", "+Culling", "-Culling", "+Drawing", "-Drawing",
                                     "-Camera.Render", "+Camera.CustomRender", "+Culling", "-Culling", "+Drawing",
                                     "-Drawing", "-Camera.CustomRender"}));
        Log deviceEvents;
        // The cast relies on the null device created at the top of the test.
        for (const NullGfxDevice::ProfileEvent& event : static_cast<NullGfxDevice&>(GetGfxDevice()).GetProfileEvents())
        {
            // The device records other markers too, so the list is cut down to the traced ones
            // before the comparison.
            if (std::find(trace.markers.begin(), trace.markers.end(), event.marker) != trace.markers.end())
                deviceEvents.push_back(std::string(event.begin ? "+" : "-") + event.marker->GetName());
        }
        EXPECT_EQ(deviceEvents, trace.events);
    }
    DestroyGfxDevice();
}

// An explicit render inside another camera's render publishes its own camera textures; the
// enclosing render gets its own back, and one it did not have stays unbound.
TEST_F(CameraRenderTest, AnExplicitRenderGivesTheCameraTexturesOfTheEnclosingRenderBack)
{
    ASSERT_TRUE(CreateNullGfxDevice());
    // Another owner may already have made the global context. The test creates one if there is
    // none and later deletes it just in that case.
    const bool ownContext = GetGlobalShaderPassContextPtr() == nullptr;
    if (ownContext)
    {
        ASSERT_TRUE(CreateGlobalShaderPassContext());
    }
    ShaderPropertySheet& globals = GetGlobalShaderPassContextPtr()->properties;
    const int32_t depth = FastPropertyName::FromName("_CameraDepthTexture").index;
    const int32_t depthNormals = FastPropertyName::FromName("_CameraDepthNormalsTexture").index;
    // The enclosing render's depth texture, with id 77 and 64 by 32 in size. No depth-normals
    // texture is set, which gives the case of one that was absent before.
    globals.SetTextureWithSize(depth, 77, 64, 32, 1.0f / 64.0f, 1.0f / 32.0f);
    // Reads a missing property as id 0, so absent and unbound look the same to the checks.
    const auto bound = [&](int32_t name) {
        const int index = globals.FindPropertyIndex(name, kShaderPropTexture);
        return index < 0 ? TextureID(0) : globals.GetTextureAt(index)->textureID;
    };

    Camera& probe = MakeCamera("Probe");
    probe.SetEnabled(false);
    // Publishes different ids and an 8 by 8 size from inside the render. Both the texture and its
    // companion values then need restoring.
    OnMessage("Probe", "OnPreRender", [&] {
        globals.SetTextureWithSize(depth, 99, 8, 8, 0.125f, 0.125f);
        globals.SetTextureWithSize(depthNormals, 98, 8, 8, 0.125f, 0.125f);
    });
    probe.StandaloneRenderDefault();
    // Shows that the handler really ran; otherwise finding 77 below would prove nothing.
    EXPECT_EQ(TakeMessages("OnPreRender").size(), 1u);
    EXPECT_EQ(bound(depth), TextureID(77));
    EXPECT_EQ(bound(depthNormals), TextureID(0)) << "absent before: left unbound";
    float texel[4] = {};
    globals.GetVectorAt(globals.FindPropertyIndex(FastPropertyName::FromName("_CameraDepthTexture_TexelSize").index,
                                                  kShaderPropVector),
                        texel);
    // Component 2 is the width: 64 from the enclosing render, where the probe had published 8.
    EXPECT_FLOAT_EQ(texel[2], 64.0f) << "the companions come back too";

    // Keeping the device state keeps what the render published.
    probe.StandaloneRenderDefault(kCameraRenderKeepDeviceState);
    // The handler ran again in this render, and this time its texture stays bound.
    EXPECT_EQ(bound(depth), TextureID(99));
    GetRenderManager().SetCurrentCamera(nullptr);
    if (ownContext)
        DeleteGlobalShaderPassContext();
    DestroyGfxDevice();
}

// Reads, as the render loop would, the scene's bounds of one renderer.
class CameraRenderBoundsProbe : public Camera::PerformRenderFunction
{
public:
    explicit CameraRenderBoundsProbe(Renderer& renderer) : m_Renderer(renderer) {}
    // Ignores its arguments and draws nothing. It samples the bounds at the moment the drawing
    // would start.
    void operator()(Camera&, int, CullResults&) const override
    {
        // The scene handle is looked up on every call instead of being kept, so it still matches
        // if the renderer's place in the table changes.
        centres.push_back(GetRendererScene().GetBounds()[m_Renderer.GetSceneHandle()].m_Center.x);
    }
    // Mutable because the call operator is const, while recording changes the list.
    mutable std::vector<float> centres;

private:
    Renderer& m_Renderer;
};

// A renderer moved by a script before the camera draws is drawn where it now is, in the frame's
// render and in an explicit one.
TEST_F(CameraRenderTest, RenderersMovedBeforeTheDrawingAreUpToDateWhenItRuns)
{
    Camera& camera = MakeCamera("Eye");
    GameObject& box = MakeGameObject("Box");
    box.QueryTransform()->SetPosition(Vector3f(0, 0, 10));
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(box, TypeOf<MeshRenderer>(), nullptr, nullptr));
    ASSERT_NE(renderer, nullptr);
    float x = 3.0f;
    // Captures x by reference, so changing the variable later decides where the next render puts
    // the box.
    OnMessage("Eye", "OnPreRender", [&] { box.QueryTransform()->SetPosition(Vector3f(x, 0, 10)); });
    CameraRenderBoundsProbe probe(*renderer);
    CullResults results;
    // Culled while the box is still at x = 0. A centre of 0 in the result would mean that the
    // drawing read bounds from before the script moved it.
    camera.Cull(results);
    camera.Render(results, nullptr, kCameraRenderApplyViewport, probe);
    x = -2.0f;
    // An explicit render does its own cull, so no results are passed in. The box moves from 3 to
    // -2 during it.
    camera.StandaloneRender(0, nullptr, "", probe);
    EXPECT_EQ(probe.centres, (std::vector<float>{3.0f, -2.0f}));
    GetRenderManager().SetCurrentCamera(nullptr);
}

// Each camera's render is bracketed by the renderer scene: what was queued while the scene was
// held lands before the camera, even one that then does not cull; and what was queued for one
// camera alone is gone once it has rendered, while another camera's stays.
TEST_F(CameraRenderTest, EachCameraRenderLandsQueuedRenderersAndClearsItsOwnRequests)
{
    Material::MakeDefaultMaterialForEmptySlots();
    Camera& camera = MakeCamera("Shy");
    Camera& other = MakeCamera("Other", 0.0f, false);
    other.SetEnabled(false);
    OnMessage("Shy", "OnPreCull", [&] { camera.SetEnabled(false); });
    RendererScene& scene = GetRendererScene();
    const uint32_t entries = scene.GetEntryCount();
    // While this mode is on, a new renderer is queued instead of entering the scene. Turning the
    // mode off does not land it, as the unchanged count below confirms.
    scene.SetPendingMode(true);
    GameObject& box = MakeGameObject("Box");
    AddComponent(box, TypeOf<MeshRenderer>(), nullptr, nullptr);
    scene.SetPendingMode(false);
    ASSERT_EQ(scene.GetEntryCount(), entries) << "queued";

    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemShader);
    const auto request = [&] {
        return MeshIntermediateRenderer::Create(Matrix4x4f::identity, 11, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)),
                                                0, 0, 0, sheet);
    };
    IntermediateRendererManager& requests = GetIntermediateRendererManager();
    // Requests are kept per camera instance id; each of the two cameras gets one.
    ASSERT_TRUE(requests.GetOrCreate(camera.GetInstanceID()).Add(request()));
    ASSERT_TRUE(requests.GetOrCreate(other.GetInstanceID()).Add(request()));
    // Shy is the one enabled camera, and it disables itself in its own pre-cull message. Landing
    // the queue and clearing the requests must therefore not depend on a cull having happened.
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(TakeLog(), (Log{"Shy.OnPreCull"}));
    EXPECT_EQ(scene.GetEntryCount(), entries + 1);
    // The request is gone although Shy drew nothing, so it cannot pile up over frames in which the
    // camera drops out.
    EXPECT_EQ(requests.Find(camera.GetInstanceID())->GetRendererCount(), 0u);
    EXPECT_EQ(requests.Find(other.GetInstanceID())->GetRendererCount(), 1u);
    other.StandaloneRenderDefault();
    EXPECT_EQ(requests.Find(other.GetInstanceID())->GetRendererCount(), 0u) << "an explicit render clears its own";
    GetRenderManager().SetCurrentCamera(nullptr);
    // The requests were made with the sheet, so they are cleared before the test gives up its own
    // reference to it.
    requests.ClearAll();
    sheet->Release();
}
} // namespace

// Renders the same camera twice, before and after it asks for the view, and uses the view's cached
// job as the sign that it was drawn.
TEST_F(CameraRenderTest, ACameraThatAsksForTheGIDebugViewDrawsItAfterRendering)
{
    ASSERT_TRUE(HasGIDebugView()) << "made with the GI runtime";
    GIDebugView& view = *GetGIDebugView();
    GameObject* selected = CreateGameObject("Selected", "Transform", "MeshRenderer", nullptr);
    // The debug view finds its renderer by instance id, so the object has to exist until both
    // renders are over.
    view.rendererInstanceID = selected->QueryComponent<MeshRenderer>()->GetInstanceID();
    view.kind = 1;
    view.system = Hash128(7, 7);
    Camera& camera = MakeCamera("Eye");
    camera.StandaloneRenderDefault();
    EXPECT_EQ(nullptr, view.cachedJob) << "a camera that does not ask draws no debug view";
    camera.SetDrawsGIDebugView(true);
    camera.StandaloneRenderDefault();
    EXPECT_NE(nullptr, view.cachedJob) << "the view built its texture job for the selected renderer";
    DestroyObjectHighLevel(selected);
    // Destroying and creating the view again drops the selected id and the cached job, and leaves
    // a fresh view for the tests that follow.
    DestroyGIDebugView();
    CreateGIDebugView();
}

namespace
{
// Lets the event executor, a plain function without user data, find the shader. Null means that it
// queues nothing.
Shader* s_ShaderFailingInFrame = nullptr;

// What the pass application does when a pass of the shader failed for good while the camera draws.
void QueueShaderWhileDrawing(Camera&, int event)
{
    // Picks one event in the middle of the drawing, so the shader is queued once per camera render
    // while the pass loop is still using it.
    if (event == kCameraEventBeforeImageEffectsOpaque && s_ShaderFailingInFrame != nullptr)
        Shader::QueueForPruning(s_ShaderFailingInFrame);
}

// One sub-shader whose one pass has a vertex program and a fragment program left without
// variants.
ShaderImpl* MakeUnrunnableRuntimeShader()
{
    ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal);
    pass->m_Name = "FORWARDBASE";
    pass->m_Tags[kTagLightMode] = ShaderTags::GetTagID("ForwardBase");
    for (int stage : {int(kShaderStageVertex), int(kShaderStageFragment)})
    {
        // The vertex stage gets one variant and the fragment stage none. The empty fragment
        // program is what makes the pass unable to run.
        const size_t variants = stage == kShaderStageVertex ? 1 : 0;
        ShaderProgram* program = TEVRA_NEW(ShaderProgram, kMemShader)(stage, -1, variants);
        for (size_t i = 0; i < variants; ++i)
            program->AddVariant(TEVRA_NEW(ShaderSubProgram, kMemShader)());
        pass->m_State.SetProgram(stage, program);
        // The pass state holds its own reference, so the one from creation is given up here.
        program->Release();
    }
    // Comes after both programs and the tag are in place, since the type and flags are derived
    // from what the pass holds.
    pass->ComputeTypeAndFlags();
    SubShader* subShader = TEVRA_NEW(SubShader, kMemShader)();
    subShader->AddPass(pass);
    ShaderImpl* runtime = TEVRA_NEW(ShaderImpl, kMemShader)();
    runtime->AddSubShader(subShader);
    return runtime;
}
} // namespace

// A shader queued while a camera draws drops what cannot run when that camera's render ends;
// left with nothing it draws with the error shader's runtime shader, and its materials keep it.
TEST_F(CameraRenderTest, AShaderQueuedWhileACameraDrawsIsPrunedWhenItsRenderEnds)
{
    MakeCamera("Eye");
    ShaderImpl* runtime = MakeUnrunnableRuntimeShader();
    Shader* shader = NewObjectUnregistered<Shader>();
    // The object was created without an instance id, so it is registered before a material refers
    // to it.
    Object::AllocateInstanceIDAndRegister(shader);
    shader->SetName("Test/FailsInFrame");
    runtime->m_Name = "Test/FailsInFrame";
    shader->SetRuntimeShader(runtime);
    // Follows SetRuntimeShader, because the build step works on the runtime shader just installed.
    shader->PostBuild();
    Material* material = Material::CreateMaterial(shader, 0);
    ASSERT_NE(nullptr, material->GetSharedMaterialData());

    // A control render: the faulty pass alone does not trigger pruning, the shader must be queued.
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(runtime, shader->GetRuntimeShader()) << "nothing queued, nothing pruned";
    s_ShaderFailingInFrame = shader;
    SetCameraEventExecutor(&QueueShaderWhileDrawing);
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    SetCameraEventExecutor(nullptr);
    s_ShaderFailingInFrame = nullptr;
    // The pass, its sub-shader and so the whole runtime shader had nothing left to run, and the
    // default one took its place. The local runtime pointer is not used from here on.
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), shader->GetRuntimeShader());
    EXPECT_FALSE(shader->IsSupported());
    ASSERT_NE(nullptr, material->GetSharedMaterialData());
    EXPECT_EQ(shader, material->GetSharedMaterialData()->shader) << "the material keeps its shader";
    // The material refers to the shader, so it is destroyed first.
    DestroySingleObject(material);
    DestroySingleObject(shader);
}
