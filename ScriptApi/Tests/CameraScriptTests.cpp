// The camera's script side against engine cameras: the main camera, the settings, and the
// conversions between screen and world space through the camera's real projection over the
// screen's size.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace cameratests
{
// Filled by the static handler below, which has no instance to keep state in. It outlives a single
// test, so a test that reads it clears it first.
std::vector<TevraEngine::Camera*> s_Rendered;

// CameraTests.Watcher: a script class whose static method handles camera events.
struct Watcher : osk::Object
{
    OSK_CLASS(osk::Object);
};

void Watcher_OnRender(TevraEngine::Camera* camera)
{
    s_Rendered.push_back(camera);
}

OSK_DEFINE_CLASS(Watcher, TevraEngine::kCoreModuleImageName, "CameraTests")
{
    // The tests fetch this method as methods[0], so it has to stay the first one declared.
    d.Method<&Watcher_OnRender>("OnRender", "camera");
}
} // namespace cameratests

namespace
{
namespace te = TevraEngine;

// Stands in for the device's screen, with a size the test picks and can change while a camera
// exists.
class SizedScreen : public ScreenManager
{
public:
    SizedScreen(int width, int height) : m_Width(width), m_Height(height) {}
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }
    // Only stores the new size and tells nobody; a camera shows the change because it asks for the
    // size again.
    void Resize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }

private:
    int m_Width;
    int m_Height;
};

// Runs each test against a screen of known size, so the expected pixels and aspect can be worked
// out by hand.
class CameraScriptTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        // The screen manager is a global pointer, and m_Screen dies with the fixture. The former
        // pointer is kept so that TearDown can put it back before then.
        m_SavedScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        SetScreenManager(m_SavedScreen);
        EngineObjectsTest::TearDown();
    }
    ::Camera& MakeCamera(const char* name, const Vector3f& position, uint32_t tag = kMainCameraTag)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        // Position and tag are set before the camera is added, so the camera never exists on an
        // object that is still unplaced or untagged. The tag defaults to the main camera's; a test
        // that wants a camera get_main must pass over gives 0.
        gameObject->QueryComponent<::Transform>()->SetPosition(position);
        gameObject->SetTag(tag);
        return *static_cast<::Camera*>(AddComponent(*gameObject, "Camera"));
    }

    // A 4:3 screen whose centre is the pixel (320, 240), the point the conversion tests use for a
    // ray straight ahead.
    SizedScreen m_Screen{640, 480};
    ScreenManager* m_SavedScreen = nullptr;
};

// The tolerance is absolute and serves both world units and pixels, since the same helper checks
// conversions in either direction.
void ExpectNear(const te::Vector3& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

TEST_F(CameraScriptTest, MainIsTheEnabledCameraOnAnActiveObjectTaggedMainCamera)
{
    // Without a camera the answer is null and no exception.
    EXPECT_EQ(te::Camera::get_main(), nullptr);
    ::Camera& untagged = MakeCamera("Side", Vector3f(0.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(te::Camera::get_main(), nullptr);

    ::Camera& main = MakeCamera("Main", Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(te::Camera::get_main(), Wrap<te::Camera>(&main));

    struct Case
    {
        const char* what;
        bool enabled;
        bool active;
        bool found;
    };
    const Case cases[] = {
        {"disabled", false, true, false},
        {"inactive", true, false, false},
        {"enabled and active", true, true, true},
    };
    // Each row sets both flags, so no row depends on the one before. The untagged camera stays
    // enabled and active throughout, so the null rows also show that get_main does not fall back
    // on it. The last row finds the camera again, which ties the nulls to the flags.
    for (const Case& c : cases)
    {
        main.SetEnabled(c.enabled);
        main.GetGameObject().SetActive(c.active);
        EXPECT_EQ(te::Camera::get_main() != nullptr, c.found) << c.what;
    }
    (void)untagged;
}

TEST_F(CameraScriptTest, SettingsReadBackAndTheAspectFollowsTheScreen)
{
    ::Camera& camera = MakeCamera("Main", Vector3f(0.0f, 0.0f, 0.0f));
    te::Camera* script = Wrap<te::Camera>(&camera);
    // A camera made at run time takes the defaults.
    EXPECT_FLOAT_EQ(te::Camera::get_fieldOfView(script), 60.0f);
    EXPECT_FLOAT_EQ(te::Camera::get_nearClipPlane(script), 0.3f);
    EXPECT_FLOAT_EQ(te::Camera::get_farClipPlane(script), 1000.0f);
    EXPECT_FLOAT_EQ(te::Camera::get_orthographicSize(script), 5.0f);
    EXPECT_EQ(te::Camera::get_clearFlags(script), 1);
    // The engine holds the mask as 32 unsigned bits and the script side reads it as a signed
    // number, so all layers on reads as -1.
    EXPECT_EQ(te::Camera::get_cullingMask(script), -1);
    EXPECT_FLOAT_EQ(te::Camera::get_aspect(script), 640.0f / 480.0f);

    te::Camera::set_orthographicSize(script, 12.5f);
    te::Camera::set_orthographic(script, true);
    // Bit 31 is the sign bit of the script's integer, so this value is negative there. Reading it
    // back equal shows that the top layer survives the change between signed and unsigned.
    te::Camera::set_cullingMask(script, 1 << 8 | 1 << 31);
    te::Camera::set_clearFlags(script, 3);
    te::Camera::set_nearClipPlane(script, 1.0f);
    te::Camera::set_farClipPlane(script, 50.0f);
    EXPECT_FLOAT_EQ(te::Camera::get_orthographicSize(script), 12.5f);
    // Read from the engine camera and not through the script getter, to show that the setter
    // reached the engine object.
    EXPECT_TRUE(camera.GetOrthographic());
    EXPECT_EQ(te::Camera::get_cullingMask(script), static_cast<int32_t>(1u << 8 | 1u << 31));
    EXPECT_EQ(te::Camera::get_clearFlags(script), 3);
    EXPECT_FLOAT_EQ(te::Camera::get_nearClipPlane(script), 1.0f);
    EXPECT_FLOAT_EQ(te::Camera::get_farClipPlane(script), 50.0f);
    EXPECT_EQ(te::Camera::get_targetDisplay(script), 0);

    // The aspect was never set by hand, so it has to follow the new size: 1136 / 640 = 1.775 in
    // place of 1.333.
    m_Screen.Resize(1136, 640);
    EXPECT_FLOAT_EQ(te::Camera::get_aspect(script), 1136.0f / 640.0f);
    const te::Rect pixels = te::Camera::get_pixelRect(script);
    EXPECT_EQ(pixels.width, 1136.0f);
    EXPECT_EQ(pixels.height, 640.0f);
}

TEST_F(CameraScriptTest, ScreenPointsMapThroughTheProjection)
{
    // About 0.577: half the height of the view at a distance of one unit. Multiplied by the depth
    // it gives the half height there, and by the aspect as well, the half width.
    const float t = std::tan(30.0f * 3.14159265f / 180.0f); // half the 60 degree field of view
    const float aspect = 640.0f / 480.0f;
    // The z of a screen point is its depth in world units along the view direction, measured from
    // the eye and not from the near plane.
    struct Case
    {
        const char* what;
        bool orthographic;
        Vector3f screen;
        Vector3f world;
    };
    // The camera stands at (0, 1, -10) looking along +z.
    const Case cases[] = {
        {"centre", false, {320.0f, 240.0f, 10.0f}, {0.0f, 1.0f, 0.0f}},
        {"top right", false, {640.0f, 480.0f, 10.0f}, {10.0f * t * aspect, 1.0f + 10.0f * t, 0.0f}},
        {"bottom left", false, {0.0f, 0.0f, 4.0f}, {-4.0f * t * aspect, 1.0f - 4.0f * t, -6.0f}},
        {"at the eye", false, {100.0f, 50.0f, 0.0f}, {0.0f, 1.0f, -10.0f}},
        {"orthographic centre", true, {320.0f, 240.0f, 7.0f}, {0.0f, 1.0f, -3.0f}},
        {"orthographic corner", true, {640.0f, 0.0f, 2.0f}, {5.0f * aspect, -4.0f, -8.0f}},
    };
    ::Camera& camera = MakeCamera("Main", Vector3f(0.0f, 1.0f, -10.0f));
    te::Camera* script = Wrap<te::Camera>(&camera);
    for (const Case& c : cases)
    {
        // One camera serves all rows, so the projection is set on each pass and not left over from
        // the row before.
        te::Camera::set_orthographic(script, c.orthographic);
        const te::Vector3 screen{c.screen.x, c.screen.y, c.screen.z};
        const te::Vector3 world = te::Camera::ScreenToWorldPoint(script, screen);
        ExpectNear(world, c.world, c.what);
        // In perspective, depth 0 puts every pixel at the eye itself, so the pixel cannot be
        // recovered from the world point and that row has no way back.
        if (c.screen.z != 0.0f)
            ExpectNear(te::Camera::WorldToScreenPoint(script, world), c.screen, c.what);

        // The ray through the pixel starts on the near plane and passes through the point.
        const te::Ray ray = te::Camera::ScreenPointToRay(script, screen);
        const te::Vector3 d = ray.m_Direction;
        EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0f, 1e-5f) << c.what;
        // The near plane is 0.3 in front of the eye, so the origin has z = -9.7 in both
        // projections.
        EXPECT_NEAR(ray.m_Origin.z - (-10.0f), 0.3f, 1e-3f) << c.what;
        if (c.screen.z != 0.0f)
        {
            // How far the ray must run to reach the depth of the expected point. For the centre
            // row that is (0 + 9.7) / 1 = 9.7. The division holds because every ray here leads
            // forward, so d.z is not zero.
            const float along = (c.world.z - ray.m_Origin.z) / d.z;
            // The expected z is passed in as the actual one, so this compares only x and y, where
            // the ray crosses that plane.
            ExpectNear(te::Vector3{ray.m_Origin.x + d.x * along, ray.m_Origin.y + d.y * along, c.world.z}, c.world,
                       c.what);
        }
    }
}

TEST_F(CameraScriptTest, RaysIgnoreTheScreenDepthAndFollowTheCamerasTurn)
{
    ::Camera& camera = MakeCamera("Main", Vector3f(2.0f, 20.0f, 0.0f));
    // Looking straight down.
    camera.GetGameObject().QueryComponent<::Transform>()->SetRotation(
        EulerToQuaternion(Vector3f(90.0f * 3.14159265f / 180.0f, 0.0f, 0.0f)));
    te::Camera* script = Wrap<te::Camera>(&camera);
    // The two rays share a pixel and differ only in depth, one of them negative; the depth must
    // have no effect on the direction.
    const te::Ray near = te::Camera::ScreenPointToRay(script, te::Vector3{320.0f, 240.0f, 5.0f});
    const te::Ray far = te::Camera::ScreenPointToRay(script, te::Vector3{320.0f, 240.0f, -3.0f});
    ExpectNear(near.m_Direction, Vector3f(0.0f, -1.0f, 0.0f), "down");
    // The eye is at height 20 and looks down, so the near plane lies at 20 - 0.3 = 19.7.
    ExpectNear(near.m_Origin, Vector3f(2.0f, 19.7f, 0.0f), "origin");
    ExpectNear(far.m_Direction, Vector3f(near.m_Direction.x, near.m_Direction.y, near.m_Direction.z), "same ray");
    // Depth 20 from height 20 ends exactly on the plane y = 0, below the camera.
    ExpectNear(te::Camera::ScreenToWorldPoint(script, te::Vector3{320.0f, 240.0f, 20.0f}), Vector3f(2.0f, 0.0f, 0.0f),
               "ground");
}

TEST_F(CameraScriptTest, ACameraWithoutAScreenLogsAndAnswersTheFallbackRay)
{
    ::Camera& camera = MakeCamera("Main", Vector3f(1.0f, 2.0f, 3.0f));
    camera.SetNormalizedViewportRect(Rectf(2.0f, 2.0f, 1.0f, 1.0f)); // entirely off the screen
    te::Camera* script = Wrap<te::Camera>(&camera);
    // Has to exist before the conversion, so that it is listening when the message is logged.
    LogCapture capture;
    const te::Vector3 world = te::Camera::ScreenToWorldPoint(script, te::Vector3{10.0f, 10.0f, 5.0f});
    // The camera stands at (1, 2, 3), so a zero vector cannot be mistaken for the eye's position.
    ExpectNear(world, Vector3f(0.0f, 0.0f, 0.0f), "no viewport");
    EXPECT_TRUE(capture.Contains("Screen position out of view frustum"));
    const te::Ray ray = te::Camera::ScreenPointToRay(script, te::Vector3{10.0f, 10.0f, 0.0f});
    // The fallback starts at the camera's own position and not on the near plane: z is 3.0, where
    // an ordinary ray would start at 3.3.
    ExpectNear(ray.m_Origin, Vector3f(1.0f, 2.0f, 3.0f), "fallback origin");
    ExpectNear(ray.m_Direction, Vector3f(0.0f, 0.0f, 1.0f), "fallback direction");
}

TEST_F(CameraScriptTest, ADestroyedCameraRaisesNullReference)
{
    ::Camera& camera = MakeCamera("Main", Vector3f(0.0f, 0.0f, 0.0f));
    // The script object is taken while the engine camera is alive. It remains after the
    // destruction, and using it then is what has to raise.
    te::Camera* script = Wrap<te::Camera>(&camera);
    DestroyObjectHighLevel(&camera);
    EXPECT_EQ(CatchScriptException([&] { te::Camera::get_aspect(script); }).className, "System.NullReferenceException");
    EXPECT_EQ(CatchScriptException([&] { te::Camera::ScreenPointToRay(script, te::Vector3{0, 0, 0}); }).className,
              "System.NullReferenceException");
    // A static lookup has no destroyed instance to trip over, so it answers null where the calls
    // above raise.
    EXPECT_EQ(te::Camera::get_main(), nullptr);
}

TEST_F(CameraScriptTest, StoredFieldsRoundTripAndLoadedValuesAreRepaired)
{
    ::Camera& camera = MakeCamera("Main", Vector3f(0.0f, 0.0f, 0.0f));
    camera.SetOrthographicSize(7.0f);
    camera.SetCullingMask(0x00f0u);
    camera.SetClearFlags(::Camera::kDepthOnly);
    // Over the limit on purpose: the setter brings 200 down to 179, and the stored value is then
    // the limited one.
    camera.SetFov(200.0f);
    EXPECT_FLOAT_EQ(camera.GetFov(), 179.0f);
    // Two planes at zero enclose no depth and cannot project. The checks below expect 0.01 and
    // 0.02 instead, which keeps near above zero and far beyond near.
    camera.SetNear(0.0f);
    camera.SetFar(0.0f);
    BinaryWrite writer;
    // Writing and reading go through the same VirtualTransfer, so both walk the camera's fields in
    // the order given there.
    camera.VirtualTransfer(writer);
    ASSERT_FALSE(writer.HasError());

    ::Camera* read = CreateObjectFromCode<::Camera>();
    BinaryRead reader(writer.GetData(), writer.GetSize());
    read->VirtualTransfer(reader);
    // The copy stands alone in this test, so its link to a game object is cleared before it is
    // used further.
    read->SetGameObjectInternal(nullptr);
    EXPECT_FALSE(reader.HasError());
    // Every byte written must have been consumed. A field handled on one side only, or with
    // another size, would leave the two positions apart.
    EXPECT_EQ(reader.GetPosition(), writer.GetSize());
    EXPECT_FLOAT_EQ(read->GetOrthographicSize(), 7.0f);
    EXPECT_EQ(read->GetCullingMask(), 0x00f0u);
    EXPECT_EQ(read->GetClearFlags(), static_cast<uint32_t>(::Camera::kDepthOnly));
    EXPECT_FLOAT_EQ(read->GetFov(), 179.0f);
    // The setters keep a loaded camera's limits: clip planes that cannot project never get in.
    EXPECT_FLOAT_EQ(read->GetNear(), 0.01f);
    EXPECT_FLOAT_EQ(read->GetFar(), 0.02f);
    // Now the source camera, not the copy: the check must hold it to the same limits as the loaded
    // one.
    camera.CheckConsistency();
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.01f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 0.02f);
    // No game object owns the copy, so the test destroys it itself.
    DestroySingleObject(read);
}
} // namespace

namespace
{
// Script code subscribing to a camera event stores the handler in the event's static field.
void SetCameraEvent(const char* name, osk::Object* handler)
{
    // Looks the static field up by name among the fields the class declares, so a misspelt event
    // ends in the failure below and is not silently ignored.
    for (osk::Field* field : te::Camera::GetClass()->fields)
    {
        if (std::strcmp(field->name, name) == 0)
        {
            // Replaces whatever the field held and does not combine handlers; a null handler
            // therefore unsubscribes.
            osk::StoreReference(static_cast<osk::Object**>(field->staticAddress), handler);
            return;
        }
    }
    // FAIL leaves only this helper, which has to return void for it; the calling test is marked
    // failed but runs on.
    FAIL() << "no field " << name;
}

TEST_F(CameraScriptTest, TheEngineFiredEventsCallTheirHandlersOnly)
{
    ::Camera& camera = MakeCamera("Main", Vector3f(0.0f, 0.0f, 0.0f));
    te::Camera* script = Wrap<te::Camera>(&camera);
    cameratests::s_Rendered.clear();
    // No handler: nothing happens.
    te::Camera::FireOnPreCull(script);
    te::Camera::FireOnPreRender(script);
    te::Camera::FireOnPostRender(script);
    EXPECT_TRUE(cameratests::s_Rendered.empty());

    const osk::Method* onRender = cameratests::Watcher::GetClass()->methods[0];
    // The delegate has no target because OnRender is static. Only one of the three events gets a
    // handler, so firing all of them must record the camera exactly once.
    SetCameraEvent("onPreRender", osk::NewDelegate(te::CameraEventHandler::GetClass(), nullptr, onRender));
    te::Camera::FireOnPreCull(script);
    te::Camera::FireOnPreRender(script);
    te::Camera::FireOnPostRender(script);
    // The field is static and would keep the handler for later tests, so it is emptied before the
    // result is checked.
    SetCameraEvent("onPreRender", nullptr);
    EXPECT_EQ(cameratests::s_Rendered, std::vector<te::Camera*>{script});
}
} // namespace

namespace
{
TEST_F(CameraScriptTest, TheEngineFiresTheCameraEventsAroundEachRender)
{
    ::Camera& camera = MakeCamera("Main", Vector3f(0.0f, 0.0f, 0.0f));
    te::Camera* script = Wrap<te::Camera>(&camera);
    cameratests::s_Rendered.clear();
    const osk::Method* onRender = cameratests::Watcher::GetClass()->methods[0];
    // One handler serves all three events. The recorded list therefore shows how many calls came
    // and for which camera, not which event made each call.
    for (const char* event : {"onPreCull", "onPreRender", "onPostRender"})
        SetCameraEvent(event, osk::NewDelegate(te::CameraEventHandler::GetClass(), nullptr, onRender));
    // Here the render manager fires the events itself while rendering; the test calls none of the
    // Fire methods.
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    for (const char* event : {"onPreCull", "onPreRender", "onPostRender"})
        SetCameraEvent(event, nullptr);
    EXPECT_EQ(cameratests::s_Rendered, (std::vector<te::Camera*>{script, script, script}));
}

TEST_F(CameraScriptTest, AllCamerasAreTheRenderManagersListsAndTheArrayIsChecked)
{
    ::Camera& later = MakeCamera("Later", Vector3f(0.0f, 0.0f, 0.0f));
    ::Camera& earlier = MakeCamera("Earlier", Vector3f(0.0f, 0.0f, 0.0f));
    // Later is made first but gets the greater depth, so the order expected below can come only
    // from the depth and not from the order of creation.
    later.SetDepth(2.0f);
    ::Camera& disabled = MakeCamera("Off", Vector3f(0.0f, 0.0f, 0.0f));
    disabled.SetEnabled(false);
    // Three cameras exist, but the disabled one is not counted.
    ASSERT_EQ(2, te::Camera::GetAllCamerasCount());
    EXPECT_EQ(2, te::Camera::get_allCamerasCount());

    osk::Array* exact = osk::NewArray(te::Camera::GetClass(), 2);
    // The return value is the number of cameras written, here the full length of the array.
    ASSERT_EQ(2, te::Camera::GetAllCameras(exact));
    EXPECT_EQ(static_cast<osk::Object*>(Wrap<te::Camera>(&earlier)), osk::GetArrayElement(exact, 0)) << "depth order";
    EXPECT_EQ(static_cast<osk::Object*>(Wrap<te::Camera>(&later)), osk::GetArrayElement(exact, 1));

    // Two cameras do not fit in one element. The length has to be checked before anything is
    // written, so element 0 is still null after the exception.
    osk::Array* shorter = osk::NewArray(te::Camera::GetClass(), 1);
    EXPECT_EQ(CatchScriptException([&] { te::Camera::GetAllCameras(shorter); }).className, "System.ArgumentException");
    EXPECT_EQ(static_cast<osk::Object*>(nullptr), osk::GetArrayElement(shorter, 0)) << "left untouched";
    EXPECT_EQ(CatchScriptException([] { te::Camera::GetAllCameras(nullptr); }).className,
              "System.NullReferenceException");
    osk::Object* raised = nullptr;
    // Caught by hand because the exception object itself is needed: the parameter name is checked
    // as well as the class. Given null, this inner call raises ArgumentNullException, while
    // GetAllCameras above raises NullReferenceException.
    try
    {
        te::Camera::GetAllCamerasImpl(nullptr);
    }
    catch (const osk::ScriptException& exception)
    {
        raised = exception.GetException();
    }
    // Stops the test if nothing was raised, since the next checks dereference the object.
    ASSERT_NE(nullptr, raised);
    EXPECT_EQ("System.ArgumentNullException", osk::GetFullName(raised->klass));
    EXPECT_EQ("cam", osk::ToUtf8(static_cast<osk::ArgumentException*>(raised)->paramName));
}

TEST_F(CameraScriptTest, ConversionsWithoutAnEyeUseTheCamerasOwnView)
{
    ::Camera& camera = MakeCamera("Main", Vector3f(1.0f, 2.0f, 3.0f));
    te::Camera* script = Wrap<te::Camera>(&camera);
    const te::Vector3 point{4.0f, 5.0f, 20.0f};
    const te::Vector3 mono = te::Camera::WorldToScreenPoint(script, point);
    const te::Vector3 eye2 = te::Camera::WorldToScreenPointEye(script, point, 2);
    // Compares bytes, with no tolerance: the call without an eye and the call with eye 2 must give
    // the very same floats, not merely close ones.
    EXPECT_EQ(0, std::memcmp(&mono, &eye2, sizeof(mono)));
    // The screen point carries its depth in z, 20 - 3 = 17 here, which is what makes the way back
    // to the world point possible.
    const te::Vector3 back = te::Camera::ScreenToWorldPoint(script, mono);
    const te::Vector3 backEye2 = te::Camera::ScreenToWorldPointEye(script, mono, 2);
    EXPECT_EQ(0, std::memcmp(&back, &backEye2, sizeof(back)));
    ExpectNear(back, Vector3f(4.0f, 5.0f, 20.0f), "round trip");
}
} // namespace
