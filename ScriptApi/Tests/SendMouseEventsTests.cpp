// The script side's mouse-event dispatch: three slots, each with its own hover and press
// bookkeeping, fed by the cameras under the pointer in their order, and the messages a pointer
// and the primary button send to the behaviours of what lies under it. The cameras' ray tests
// are stand-ins here that answer what each camera is told it sees.
#include <gtest/gtest.h>
#include <gc.h>
#include <cmath>
#include <string>
#include <vector>
#include "Modules/InputLegacy/InputLegacyModule.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/InputLegacyModule/InputLegacyModuleImage.h"
#include "ScriptApi/InputLegacyModule/SendMouseEvents.h"
#include "ScriptApi/Tests/CoroutineSceneFixture.h"
#include "ScriptApi/Tests/CoroutineTestScripts.h"
#include "ScriptApi/Tests/ScopedInternalCallBodies.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace mouseeventtests
{
// MouseEventTests.Watcher: logs "<object> <message>" for every mouse message it gets.
struct Watcher : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    void Say(const char* message)
    {
        coroutinetests::Log().push_back(
            osk::ToUtf8(TevraEngine::Object::get_name(TevraEngine::Component::get_gameObject(this))) + " " + message);
    }
    void OnMousePressed() { Say("pressed"); }
    void OnMouseDragged() { Say("dragged"); }
    void OnMouseClicked() { Say("clicked"); }
    void OnMouseReleased() { Say("released"); }
    void OnMouseEntered() { Say("entered"); }
    void OnMouseHovered() { Say("hovered"); }
    void OnMouseExited() { Say("exited"); }
};

OSK_DEFINE_CLASS(Watcher, TevraEngine::kCoreModuleImageName, "MouseEventTests")
{
    OSK_METHOD(OnMousePressed, osk::kPrivate);
    OSK_METHOD(OnMouseDragged, osk::kPrivate);
    OSK_METHOD(OnMouseClicked, osk::kPrivate);
    OSK_METHOD(OnMouseReleased, osk::kPrivate);
    OSK_METHOD(OnMouseEntered, osk::kPrivate);
    OSK_METHOD(OnMouseHovered, osk::kPrivate);
    OSK_METHOD(OnMouseExited, osk::kPrivate);
}
} // namespace mouseeventtests

namespace
{
namespace te = TevraEngine;
using Lines = std::vector<std::string>;

// What each camera's ray tests answer: instance IDs of camera and hit object (0 for nothing).
struct Sight
{
    int32_t camera;
    int32_t hit3D;
    int32_t hit2D;
};
std::vector<Sight> s_Sights;
// What the ray tests were asked: "<slot> <camera name> <mask>".
std::vector<std::string> s_Casts;
std::vector<float> s_Distances;

osk::Object* Answer(osk::Object* camera, float distance, int32_t mask, bool flat)
{
    const int32_t id = te::Object::GetInstanceID(static_cast<te::Object*>(camera));
    s_Casts.push_back(std::string(flat ? "2D " : "3D ") +
                      osk::ToUtf8(te::Object::get_name(static_cast<te::Object*>(camera))) + " " + std::to_string(mask));
    s_Distances.push_back(distance);
    for (const Sight& sight : s_Sights)
    {
        if (sight.camera != id)
            continue;
        ::Object* hit = ::Object::IDToPointer(flat ? sight.hit2D : sight.hit3D);
        return hit != nullptr ? Scripting::GetOrCreateScriptingWrapper(hit).Get() : nullptr;
    }
    return nullptr;
}

osk::Object* RaycastTry(osk::Object* camera, const void*, float distance, int32_t mask)
{
    return Answer(camera, distance, mask, false);
}

osk::Object* RaycastTry2D(osk::Object* camera, const void*, float distance, int32_t mask)
{
    return Answer(camera, distance, mask, true);
}

class SizedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }
};

class MouseEventsTest : public CoroutineSceneTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {te::kInputLegacyModuleImageName}; }
    void SetUp() override
    {
        CoroutineSceneTest::SetUp();
        RegisterModule_InputLegacy();
        m_Input.Install();
        m_Input.Get()->SetMousePosition(Vector2f(320.0f, 240.0f));
        m_SavedScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
        m_Bodies.Register("TevraEngine.CameraRaycastHelper::RaycastTry_Injected", &RaycastTry);
        m_Bodies.Register("TevraEngine.CameraRaycastHelper::RaycastTry2D_Injected", &RaycastTry2D);
        // Each test starts from an empty dispatch: nothing under the pointer, nothing pressed.
        te::SendMouseEvents::SetMouseMoved();
        Dispatch();
        s_Sights.clear();
        s_Casts.clear();
        s_Distances.clear();
    }
    void TearDown() override
    {
        te::SendMouseEvents::SetMouseMoved();
        Dispatch();
        s_Sights.clear();
        SetScreenManager(m_SavedScreen);
        m_Input.Remove();
        CoroutineSceneTest::TearDown();
    }
    ::Camera& MakeCamera(const char* name)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        gameObject->QueryComponent<::Transform>()->SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
        return *static_cast<::Camera*>(AddComponent(*gameObject, "Camera"));
    }
    ::GameObject& MakeTarget(const char* name)
    {
        ::GameObject& target = *MakeGameObject(name);
        AddScript(target, "MouseEventTests", "Watcher", te::kCoreModuleImageName);
        return target;
    }
    static void Sees(::Camera& camera, ::GameObject* hit3D, ::GameObject* hit2D = nullptr)
    {
        for (Sight& sight : s_Sights)
            if (sight.camera == camera.GetInstanceID())
            {
                sight.hit3D = hit3D != nullptr ? hit3D->GetInstanceID() : 0;
                sight.hit2D = hit2D != nullptr ? hit2D->GetInstanceID() : 0;
                return;
            }
        s_Sights.push_back({camera.GetInstanceID(), hit3D != nullptr ? hit3D->GetInstanceID() : 0,
                            hit2D != nullptr ? hit2D->GetInstanceID() : 0});
    }
    // One frame: the button's change (if any), the dispatch, the end of the input frame; the
    // messages it sent.
    enum Button
    {
        kKeep,
        kPress,
        kRelease,
        kClick // pressed and released before the frame's dispatch
    };
    Lines Frame(Button button = kKeep)
    {
        InputManager& input = *m_Input.Get();
        if (button == kPress || button == kClick)
            input.SetKeyState(kMouseButtonKeyBase, true);
        if (button == kRelease || button == kClick)
            input.SetKeyState(kMouseButtonKeyBase, false);
        Dispatch();
        input.InputEndFrame();
        return TakeLog();
    }
    static void Dispatch() { te::SendMouseEvents::DoSendMouseEvents(1); }

    TestManagerSlot<InputManager> m_Input{ManagerContext::kInputManager};
    SizedScreen m_Screen;
    ScreenManager* m_SavedScreen = nullptr;
    ScopedInternalCallBodies m_Bodies;
};

TEST_F(MouseEventsTest, PointerAndButtonSendEnterHoverPressDragReleaseClickAndExit)
{
    ::Camera& camera = MakeCamera("Eye");
    ::GameObject& a = MakeTarget("A");
    ::GameObject& b = MakeTarget("B");
    struct Step
    {
        const char* what;
        ::GameObject* under;
        Button button;
        Lines messages;
    };
    const Step steps[] = {
        {"onto A", &a, kKeep, {"A entered", "A hovered"}},
        {"press on A", &a, kPress, {"A pressed", "A hovered"}},
        {"held onto B", &b, kKeep, {"A dragged", "A exited", "B entered", "B hovered"}},
        {"released over B: no click", &b, kRelease, {"A released", "B hovered"}},
        {"press on B", &b, kPress, {"B pressed", "B hovered"}},
        {"released on B", &b, kRelease, {"B clicked", "B released", "B hovered"}},
        {"off everything", nullptr, kKeep, {"B exited"}},
        {"press on nothing", nullptr, kPress, {}},
        {"held onto A: no button message", &a, kKeep, {"A entered", "A hovered"}},
        {"released on A", &a, kRelease, {"A hovered"}},
        // A press and a release before one dispatch: only the press is seen, the release comes
        // in the next frame.
        {"click within a frame", &a, kClick, {"A pressed", "A hovered"}},
        {"the frame after", &a, kKeep, {"A clicked", "A released", "A hovered"}},
    };
    for (const Step& step : steps)
    {
        Sees(camera, step.under);
        EXPECT_EQ(Frame(step.button), step.messages) << step.what;
        GC_gcollect(); // the records of the slots live in script memory between frames
    }
}

TEST_F(MouseEventsTest, EachSlotKeepsItsOwnTargetAndAnEmptySlotStaysQuiet)
{
    ::Camera& camera = MakeCamera("Eye");
    ::GameObject& body = MakeTarget("Body");
    ::GameObject& sprite = MakeTarget("Sprite");
    Sees(camera, &body, &sprite);
    // No GUI layer on the camera: slot 0 stays empty; the 3D slot speaks before the 2D one.
    EXPECT_EQ(Frame(kPress), (Lines{"Body pressed", "Body entered", "Body hovered", "Sprite pressed", "Sprite entered",
                                    "Sprite hovered"}));
    Sees(camera, &body, nullptr);
    EXPECT_EQ(Frame(kRelease),
              (Lines{"Body clicked", "Body released", "Body hovered", "Sprite released", "Sprite exited"}));
    // One object in two slots gets the messages of both.
    Sees(camera, &body, &body);
    EXPECT_EQ(Frame(), (Lines{"Body hovered", "Body entered", "Body hovered"}));
    // After SetMouseMoved the next dispatch sees nothing, and the one after that sees again.
    te::SendMouseEvents::SetMouseMoved();
    s_Casts.clear();
    EXPECT_EQ(Frame(), (Lines{"Body exited", "Body exited"}));
    EXPECT_EQ(s_Casts, Lines{}) << "no ray test while hit tests are skipped";
    EXPECT_EQ(Frame(), (Lines{"Body entered", "Body hovered", "Body entered", "Body hovered"}));
}

TEST_F(MouseEventsTest, LaterCamerasWinASlotAndOnlyClearingCamerasEmptyIt)
{
    ::Camera& first = MakeCamera("First");
    ::Camera& second = MakeCamera("Second");
    ::GameObject& near = MakeTarget("Near");
    ::GameObject& far = MakeTarget("Far");
    first.SetCullingMask(0x0F);
    second.SetCullingMask(0xF0);
    Sees(first, &far);
    Sees(second, &near);
    EXPECT_EQ(Frame(), (Lines{"Near entered", "Near hovered"}));
    // Each camera casts with its culling mask and event mask, in the order the cameras came.
    EXPECT_EQ(s_Casts, (Lines{"3D First 15", "2D First 15", "3D Second 240", "2D Second 240"}));
    // The distance reaches from the near to the far plane along the ray.
    ASSERT_EQ(s_Distances.size(), 4u);
    EXPECT_NEAR(s_Distances[0], 1000.0f - 0.3f, 0.01f);

    // A later camera that sees nothing and only clears depth (3) keeps the earlier camera's hit.
    second.SetClearFlags(3);
    Sees(second, nullptr);
    EXPECT_EQ(Frame(), (Lines{"Near exited", "Far entered", "Far hovered"}));
    // One that clears the screen (1) empties the slot.
    second.SetClearFlags(1);
    EXPECT_EQ(Frame(), (Lines{"Far exited"}));

    // A camera without an event mask makes no ray test; one the pointer is not over is skipped.
    s_Casts.clear();
    second.SetEventMask(0);
    Frame();
    EXPECT_EQ(s_Casts, (Lines{"3D First 15", "2D First 15"}));
    m_Input.Get()->SetMousePosition(Vector2f(700.0f, 10.0f));
    s_Casts.clear();
    Frame();
    EXPECT_EQ(s_Casts, Lines{});
}

TEST_F(MouseEventsTest, ADestroyedTargetGetsNoFurtherMessageNotEvenItsExit)
{
    ::Camera& camera = MakeCamera("Eye");
    ::GameObject& doomed = MakeTarget("Doomed");
    Sees(camera, &doomed);
    EXPECT_EQ(Frame(kPress), (Lines{"Doomed pressed", "Doomed entered", "Doomed hovered"}));
    DestroyObjectHighLevel(&doomed);
    EXPECT_EQ(Frame(), Lines{});
    EXPECT_EQ(Frame(kRelease), Lines{});
}

TEST_F(MouseEventsTest, TheCameraListHoldsTheRenderingCamerasAndRefusesBadArrays)
{
    ::Camera& shown = MakeCamera("Shown");
    ::Camera& off = MakeCamera("Off");
    ::Camera& hidden = MakeCamera("Hidden");
    off.SetEnabled(false);
    hidden.GetGameObject().SetActive(false);
    EXPECT_EQ(te::Camera::GetAllCamerasCount(), 1);
    EXPECT_EQ(te::Camera::get_allCamerasCount(), 1);
    osk::Array* cameras = osk::NewArray(te::Camera::GetClass(), 2);
    EXPECT_EQ(te::Camera::GetAllCameras(cameras), 1);
    EXPECT_EQ(osk::ArrayElements<te::Camera*>(cameras)[0], Wrap<te::Camera>(&shown));
    EXPECT_EQ(osk::ArrayElements<te::Camera*>(cameras)[1], nullptr);
    EXPECT_EQ(te::Camera::get_targetTexture(Wrap<te::Camera>(&shown)), nullptr);

    off.SetEnabled(true);
    osk::Array* shorter = osk::NewArray(te::Camera::GetClass(), 1);
    EXPECT_EQ(CatchScriptException([&] { te::Camera::GetAllCameras(shorter); }).className, "System.ArgumentException");
    EXPECT_EQ(osk::ArrayElements<te::Camera*>(shorter)[0], nullptr);
    EXPECT_EQ(CatchScriptException([] { te::Camera::GetAllCameras(nullptr); }).className,
              "System.NullReferenceException");
}
} // namespace
