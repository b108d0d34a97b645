// The start-up splash on an injected clock, drawn on the null device: its timeline, pausing, the
// background colour and image, the logos and what the device receives.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <vector>
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SplashScreenSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/ListedTestShader.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// The time in seconds that TestClock hands to a splash. It stands still until a test assigns it,
// so a test writes the new time first and then calls Frame, AdvanceClock, SetPaused or IsFinished,
// which act on the time they find here.
double s_Now = 0.0;
double TestClock()
{
    return s_Now;
}

// The states reported through the splashScreenStateChanged callback, in order. SetUp empties it,
// and a test that compares the list after using more than one splash has to clear it in between,
// because entries of all splashes end up here.
std::vector<int> s_StateChanges;
void OnStateChanged(int state)
{
    s_StateChanges.push_back(state);
}

// Fixture with player settings, a script mapper and a null device that records draws, clears and
// calls for the tests to read back. Its helpers are public because the timeline cases call
// MakeSprite through a SplashScreenTest reference from a lambda, where protected access would not
// compile.
class SplashScreenTest : public testing::Test
{
public:
    void SetUp() override
    {
        StartObjectModelForTests();
        s_Now = 0.0;
        s_StateChanges.clear();
        GlobalCallbacks::Get().splashScreenStateChanged.Register(&OnStateChanged);
        // Made first, so the reverse loop in TearDown destroys it after the other objects in
        // m_Made.
        m_PlayerSettings = Make<PlayerSettings>();
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kPlayerSettings, m_PlayerSettings));
        // The splash finds its shaders through the script mapper; tests list the ones they make.
        m_Mapper.Install();
        ASSERT_TRUE(CreateNullGfxDevice());
        // The pixel positions and crops expected by the tests rest on this size. A test that needs
        // another one sets it before its first frame.
        Device().SetDisplaySize(1024, 768);
        // The white fallback is the built-in "TevraWhite".
        GenerateBuiltinTextures();
    }
    void TearDown() override
    {
        // The steps run in dependency order: the callback goes first so that nothing below can add
        // to the list, the built-in textures go while the device still exists, and the manager
        // slot is emptied before the settings object it points to is destroyed. Objects in m_Made
        // outlive the device, so one that holds device buffers has to be destroyed by its test.
        GlobalCallbacks::Get().splashScreenStateChanged.Unregister(&OnStateChanged);
        ClearBuiltinTextures();
        DestroyGfxDevice();
        SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
        // Newest first, so that a sprite goes before the texture made for it. An ID may have lost
        // its object by now, in which case the lookup gives null.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroySingleObject(Object::IDToPointer(*it));
        m_Mapper.Remove();
    }

    template <class T>
    T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        // Recording the ID hands the object to TearDown. An object created without Make has to be
        // added to m_Made by hand, as Track and the engine logo fixture do.
        m_Made.push_back(object->GetInstanceID());
        return object;
    }

    // A sprite of width x height pixels at 100 pixels per unit, on a texture of its own size.
    Sprite* MakeSprite(float width, float height)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->InitTexture(int(width), int(height), kTexFormatRGBA32, 0, 1, 1);
        Sprite* sprite = Make<Sprite>();
        sprite->GetRenderData().texture = texture;
        sprite->SetRect(Rectf(0, 0, width, height));
        // Pixels divided by 100 give the size in units: 200 x 100 pixels become 2 x 1.
        sprite->SetPixelsToUnits(100.0f);
        return sprite;
    }

    // A listed shader of that name; with properties, its materials keep the values the splash sets.
    Shader* ListedShader(const char* name, bool withProperties)
    {
        Shader* shader = MakeListedTestShader(*m_Mapper.Get(), name, withProperties);
        m_Made.push_back(shader->GetInstanceID());
        return shader;
    }
    // Needed before the first draw in tests that read _MainTex or _Color back from the splash's
    // materials, because both shaders are made with properties here.
    void ListSplashShaders()
    {
        ListedShader("Hidden/Internal-GUITexture", true);
        ListedShader("Sprites/Default", true);
    }
    // Gives 0 for a missing material or texture, so that a comparison with a real instance ID
    // fails as an expectation and does not dereference null.
    static int32_t MainTextureOf(Material* material)
    {
        Texture* texture = material != nullptr ? material->GetTexture(FastPropertyName::FromName("_MainTex")) : nullptr;
        return texture != nullptr ? texture->GetInstanceID() : 0;
    }

    SplashScreenSettings& Settings() { return m_PlayerSettings->GetSplashScreenSettings(); }
    // The cast holds because SetUp creates a NullGfxDevice. It must not be called once TearDown
    // has destroyed the device.
    static NullGfxDevice& Device() { return static_cast<NullGfxDevice&>(GetRealGfxDevice()); }

    // The splash's own materials, destroyed with the test.
    void Track(SplashScreen& splash)
    {
        // Call it after the splash has run and while it is still in scope, since the materials are
        // asked for here. A getter that gives null is skipped, so a splash that has made no
        // material can be passed too.
        if (Material* material = splash.GetBackgroundMaterial())
            m_Made.push_back(material->GetInstanceID());
        if (Material* material = splash.GetForegroundMaterial())
            m_Made.push_back(material->GetInstanceID());
    }

    // One frame as the player draws it: the device's records then hold this frame only.
    void Frame(SplashScreen& splash)
    {
        Device().BeginFrame();
        // Draw also advances the splash's clock, so a test that uses Frame needs no AdvanceClock
        // to reach the next state.
        splash.Draw();
        Device().EndFrame();
        Device().PresentFrameWithParam(-1);
    }

    PlayerSettings* m_PlayerSettings = nullptr;
    // IDs and not pointers, because an object can be gone before TearDown: a finished splash
    // unloads the engine logo while its ID is still listed here.
    std::vector<int32_t> m_Made;
    TestManagerSlot<ScriptMapper> m_Mapper{ManagerContext::kScriptMapper};
};

// One moment of a timeline: s_Now is set to time, the clock is advanced once, and the other two
// fields are compared. The states are 0 not started, 1 showing logos, 2 fading and 3 finished.
struct TimelineStep
{
    double time;
    int state;
    // What GetLogoDuration gives at that moment: the length of the current logo, or 0.5 from the
    // start of the fade onwards, finished state included.
    double logoDuration;
};

struct TimelineCase
{
    const char* name;
    // Runs after the settings were reset and before the splash is constructed, so it states only
    // what differs from the defaults.
    std::function<void(SplashScreenTest&, SplashScreenSettings&)> configure;
    std::vector<TimelineStep> steps;
    std::vector<int> stateChanges;
    // Time of the logos without the fade. With the engine logo alone it is 2 s, while the splash
    // finishes at 2.5 s.
    float totalDuration;
};

// Adds nothing to the fixture; it gives the timeline tests a suite name of their own.
class SplashTimelineTest : public SplashScreenTest
{
};

TEST_F(SplashTimelineTest, StatesFollowTheLogosAndTheFadeOnTheInjectedClock)
{
    const TimelineCase cases[] = {
        {"no logos: the engine logo alone for 2 s, then a 0.5 s fade",
         [](SplashScreenTest&, SplashScreenSettings&) {},
         {{0.0, 1, 2.0}, {1.99, 1, 2.0}, {2.0, 2, 0.5}, {2.49, 2, 0.5}, {2.5, 3, 0.5}, {9.0, 3, 0.5}},
         {1, 2, 3},
         2.0f},
        {"logos of 1 s and 3 s show for 2 s and 3 s",
         [](SplashScreenTest& test, SplashScreenSettings& settings)
         {
             // The 1 s asked for is raised to the minimum of 2 s, so the next logo runs from 2 s
             // to 5 s and the total is 5 s and not 4 s.
             settings.m_SplashScreenLogos.push_back(SplashScreenLogo{test.MakeSprite(64, 64), 1.0f});
             settings.m_SplashScreenLogos.push_back(SplashScreenLogo{test.MakeSprite(64, 64), 3.0f});
         },
         {{0.0, 1, 2.0}, {1.5, 1, 2.0}, {2.0, 1, 3.0}, {4.99, 1, 3.0}, {5.0, 2, 0.5}, {5.5, 3, 0.5}},
         {1, 2, 3},
         5.0f},
        {"a late frame moves on one step only",
         [](SplashScreenTest& test, SplashScreenSettings& settings) {
             // The logo is due to end at 2.5 s but the next clock reading is 7 s. The fade then
             // starts at 7 s, not at 2.5 s, and finishes at 7.5 s, so a long stall cannot swallow
             // it.
             settings.m_SplashScreenLogos.push_back(SplashScreenLogo{test.MakeSprite(64, 64), 2.5f});
         },
         {{0.0, 1, 2.5}, {7.0, 2, 0.5}, {7.4, 2, 0.5}, {7.5, 3, 0.5}},
         {1, 2, 3},
         2.5f},
        {"neither logos nor engine logo: the fade starts at once",
         [](SplashScreenTest&, SplashScreenSettings& settings) { settings.m_ShowTevraSplashLogo = false; },
         {{0.0, 2, 0.5}, {0.49, 2, 0.5}, {0.5, 3, 0.5}},
         {1, 2, 3},
         2.0f},
        {"an unresolved logo keeps its time",
         [](SplashScreenTest&, SplashScreenSettings& settings) {
             // The reference resolves to no sprite, yet the entry holds its place for 4 s. The
             // steps stop at 4.0, where the fade has just begun, so state 3 is missing from the
             // expected changes.
             settings.m_SplashScreenLogos.push_back(SplashScreenLogo{PPtr<Sprite>::FromInstanceID(0x7FFFFF00), 4.0f});
         },
         {{0.0, 1, 4.0}, {3.9, 1, 4.0}, {4.0, 2, 0.5}},
         {1, 2},
         4.0f},
    };
    for (const TimelineCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without the reset the logos pushed by one case would still be in the list for the next.
        Settings().Reset();
        s_StateChanges.clear();
        c.configure(*this, Settings());
        // s_Now still holds the last time of the previous case here, for example 9.0. That does no
        // harm, as the splash takes its start time from the first AdvanceClock, which the first
        // step makes at 0.0.
        SplashScreen splash(&TestClock);
        EXPECT_EQ(splash.GetState(), 0);
        for (const TimelineStep& step : c.steps)
        {
            s_Now = step.time;
            splash.AdvanceClock();
            EXPECT_EQ(splash.GetState(), step.state) << "at " << step.time;
            EXPECT_DOUBLE_EQ(splash.GetLogoDuration(), step.logoDuration) << "at " << step.time;
            // IsFading stays true after the fade is over, so it cannot tell state 2 from state 3.
            EXPECT_EQ(splash.IsFading(), step.state >= 2) << "at " << step.time;
        }
        // State 1 is reported even when there is nothing to show. In that case the first
        // AdvanceClock passes through 1 to 2, so the step at 0.0 already sees state 2 while the
        // list begins with 1.
        EXPECT_EQ(s_StateChanges, c.stateChanges);
        EXPECT_FLOAT_EQ(splash.GetTotalDuration(), c.totalDuration);
        Track(splash);
    }
}

TEST_F(SplashTimelineTest, FinishedAsksTheClockAndADisabledSplashFinishesAtOnce)
{
    SplashScreen splash(&TestClock);
    EXPECT_FALSE(splash.IsFinished()) << "an enabled splash that has not started";
    EXPECT_EQ(splash.GetState(), 0) << "asking does not start it";
    splash.AdvanceClock();
    // The 2 s logo is over by 0.5 s. IsFinished advances the splash by one state, so the fade
    // starts now, at 2.5, and ends at 3.0.
    s_Now = 2.5;
    EXPECT_FALSE(splash.IsFinished()); // to the fade
    EXPECT_TRUE(splash.IsFading());
    s_Now = 3.0;
    EXPECT_TRUE(splash.IsFinished());
    Track(splash);

    Settings().m_ShowTevraSplashScreen = false;
    // Drops the changes of the first splash, so that the list below belongs to the disabled one.
    s_StateChanges.clear();
    SplashScreen disabled(&TestClock);
    // The query itself moves the splash to its end: no clock advance and no frame come before it.
    EXPECT_TRUE(disabled.IsFinished());
    EXPECT_EQ(s_StateChanges, std::vector<int>{3}) << "0 to 3 directly";
    Frame(disabled);
    EXPECT_TRUE(Device().GetDraws().empty());
    EXPECT_TRUE(Device().GetClears().empty());
}

TEST_F(SplashTimelineTest, APauseMovesTheLogoStartOnByTheStoppedSpan)
{
    SplashScreen splash(&TestClock);
    splash.AdvanceClock();
    s_Now = 1.0;
    splash.SetPaused(true);
    splash.SetPaused(true); // the same value changes nothing
    // The pause lasts from 1.0 to 10.0, which is 9 s, so the logo start moves from 0 to 9 and its
    // 2 s end at 11.0. At 10.99 it has been shown for 1.99 s.
    s_Now = 10.0;
    splash.AdvanceClock();
    EXPECT_EQ(splash.GetState(), 1) << "the clock stands while paused";
    splash.SetPaused(false);
    s_Now = 10.99;
    splash.AdvanceClock();
    EXPECT_EQ(splash.GetState(), 1);
    s_Now = 11.0;
    splash.AdvanceClock();
    EXPECT_EQ(splash.GetState(), 2);
    Track(splash);
}

TEST_F(SplashTimelineTest, TheFadeHoldsTheFullBackgroundWhilePausedThenRunsItsHalfSecond)
{
    Settings().m_SplashScreenBackgroundColor = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    SplashScreen splash(&TestClock);
    splash.AdvanceClock();
    // The logo has to be over before the pause. The first AdvanceClock started it at 0, and this
    // one enters the fade at exactly 2.0.
    s_Now = 2.0;
    splash.AdvanceClock();
    ASSERT_EQ(splash.GetState(), 2);
    splash.SetPaused(true); // the first scene activates
    struct Step
    {
        double time;
        bool resume;
        float alpha; // of the background quad's vertex colour: half the computed alpha
    };
    // The fade follows 1 - (3u^2 - 2u^3), where u is the time since the resume divided by 0.5. At
    // 6.125 u is 0.25, which gives 1 - 0.15625 = 0.84375, halved to about 0.422. At 6.25 u is 0.5
    // and the vertex alpha is 0.25.
    const Step steps[] = {
        {2.0, false, 0.5f},
        {4.0, false, 0.5f}, // held at full background however long
        {6.0, true, 0.5f},  // resumed: the fade starts now
        {6.125, false, 0.5f * (1.0f - (3 * 0.0625f - 2 * 0.015625f))},
        {6.25, false, 0.25f},
        {6.499, false, 0.5f * (1.0f - (3 * 0.998f * 0.998f - 2 * 0.998f * 0.998f * 0.998f))},
    };
    for (const Step& step : steps)
    {
        // Set before the resume below, because the fade is timed from the clock reading at that
        // call: resumed at 6.0, it ends at 6.5.
        s_Now = step.time;
        if (step.resume)
            splash.SetPaused(false);
        Frame(splash);
        // The quad is still drawn at 6.499, where its alpha is almost 0. Only the finished state
        // stops the drawing.
        ASSERT_EQ(Device().GetDraws().size(), 1u) << "at " << step.time << ": the background only";
        EXPECT_NEAR(Device().GetDraws()[0].vertices[0].color.a, step.alpha, 1e-3f) << "at " << step.time;
        EXPECT_TRUE(Device().GetClears().empty()) << "no clear while fading over the game";
    }
    // Exactly 0.5 s after the resume, although the fade state was entered at 2.0.
    s_Now = 6.5;
    Frame(splash);
    EXPECT_EQ(splash.GetState(), 3);
    EXPECT_TRUE(Device().GetDraws().empty());
    Track(splash);
}

struct ColorCase
{
    const char* name;
    ColorRGBAf background;
    // 1 stands for a light logo, which darkens a bright background towards mid grey; 0 stands for
    // a dark logo, which lightens a dark one.
    int style;
    // How far the correction goes: at 1 white behind a light logo becomes 0.5, at 0.5 it becomes
    // 0.75. Values below 0 act like 0.
    float opacity;
    // 1 is linear space, where both the quad and the clear colour are converted from sRGB; 0
    // leaves the values as they are.
    int colorSpace;
    ColorRGBAf quad;  // the vertex colour: half the corrected colour
    // Takes the stored colour with its own alpha and without the contrast correction, so it can
    // differ from the quad even before the halving.
    ColorRGBAf clear; // the clear colour
};

TEST_F(SplashScreenTest, BackgroundColourIsCorrectedForContrastAndConvertedInLinearSpace)
{
    // White behind a light logo is first corrected to 0.5 and then converted, which gives this
    // value; the quad holds half of it, about 0.107. Converting first would give another result,
    // so the case fixes the order of the two steps.
    const float midGreyLinear = 0.21404114f; // ((0.5 + 0.055) / 1.055)^2.4
    const ColorCase cases[] = {
        {"black, light logo: no correction", {0, 0, 0, 1}, 1, 1.0f, 0, {0, 0, 0, 0.5f}, {0, 0, 0, 1}},
        {"white, light logo, full opacity: mid grey",
         {1, 1, 1, 1},
         1,
         1.0f,
         0,
         {0.25f, 0.25f, 0.25f, 0.5f},
         {1, 1, 1, 1}},
        {"white, light logo, half opacity", {1, 1, 1, 1}, 1, 0.5f, 0, {0.375f, 0.375f, 0.375f, 0.5f}, {1, 1, 1, 1}},
        {"black, dark logo, full opacity: mid grey",
         {0, 0, 0, 1},
         0,
         1.0f,
         0,
         {0.25f, 0.25f, 0.25f, 0.5f},
         {0, 0, 0, 1}},
        {"white, dark logo: no correction", {1, 1, 1, 1}, 0, 1.0f, 0, {0.5f, 0.5f, 0.5f, 0.5f}, {1, 1, 1, 1}},
        {"negative opacity counts as none", {1, 1, 1, 1}, 1, -2.0f, 0, {0.5f, 0.5f, 0.5f, 0.5f}, {1, 1, 1, 1}},
        {"stored alpha is replaced for the quad, kept for the clear",
         {0.2f, 0.2f, 0.2f, 0.3f},
         1,
         1.0f,
         0,
         {0.1f, 0.1f, 0.1f, 0.5f},
         {0.2f, 0.2f, 0.2f, 0.3f}},
        {"linear space: white corrected to mid grey, then converted",
         {1, 1, 1, 1},
         1,
         1.0f,
         1,
         {midGreyLinear / 2, midGreyLinear / 2, midGreyLinear / 2, 0.5f},
         {1, 1, 1, 1}},
        {"linear space: dark values divide by 12.92",
         {0.04f, 0.0f, 0.0f, 1},
         1,
         1.0f,
         1,
         {0.04f / 12.92f / 2, 0, 0, 0.5f},
         {0.04f / 12.92f, 0, 0, 1}},
    };
    for (const ColorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Settings().Reset();
        Settings().m_SplashScreenBackgroundColor = c.background;
        Settings().m_SplashScreenLogoStyle = c.style;
        Settings().m_SplashScreenOverlayOpacity = c.opacity;
        // The colour space belongs to the player settings and not to the splash settings, so the
        // Reset above does not cover it and it is assigned for each case.
        m_PlayerSettings->m_ActiveColorSpace = c.colorSpace;
        SplashScreen splash(&TestClock);
        Frame(splash);
        // The clock stays at 0 in this test, where the background is the only draw, so draw 0 is
        // its quad.
        ASSERT_EQ(Device().GetDraws().size(), 1u);
        const ColorRGBAf& quad = Device().GetDraws()[0].vertices[0].color;
        EXPECT_NEAR(quad.r, c.quad.r, 1e-5f);
        EXPECT_NEAR(quad.g, c.quad.g, 1e-5f);
        EXPECT_NEAR(quad.b, c.quad.b, 1e-5f);
        EXPECT_NEAR(quad.a, c.quad.a, 1e-5f);
        ASSERT_EQ(Device().GetClears().size(), 1u);
        const NullGfxDevice::ClearRecord& clear = Device().GetClears()[0];
        EXPECT_EQ(clear.flags, uint32_t(kGfxClearAll));
        EXPECT_NEAR(clear.color.r, c.clear.r, 1e-5f);
        EXPECT_NEAR(clear.color.g, c.clear.g, 1e-5f);
        EXPECT_NEAR(clear.color.a, c.clear.a, 1e-5f);
        Track(splash);
    }
}

TEST_F(SplashScreenTest, ABackgroundWithoutImageIsOneScreenQuadOfTheWhiteTexture)
{
    ListSplashShaders();
    SplashScreen splash(&TestClock);
    // Called directly and not through Frame, which would open the frame itself and hide whether
    // Draw does.
    splash.Draw(); // outside a frame: it opens and closes one of its own
    EXPECT_EQ(Device().GetFrameCount(), 1u);
    EXPECT_FALSE(Device().IsInsideFrame());
    ASSERT_EQ(Device().GetDraws().size(), 1u);
    const NullGfxDevice::DrawRecord& quad = Device().GetDraws()[0];
    EXPECT_EQ(quad.type, kPrimitiveQuads);
    ASSERT_EQ(quad.vertices.size(), 4u);
    // Bottom-left, top-left, top-right, bottom-right, with UVs (0, 0, 1, 1).
    const float expected[4][4] = {{0, 0, 0, 0}, {0, 768, 0, 1}, {1024, 768, 1, 1}, {1024, 0, 1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(quad.vertices[i].position.x, expected[i][0]) << i;
        EXPECT_EQ(quad.vertices[i].position.y, expected[i][1]) << i;
        EXPECT_EQ(quad.vertices[i].uv.x, expected[i][2]) << i;
        EXPECT_EQ(quad.vertices[i].uv.y, expected[i][3]) << i;
    }
    // Without an image the quad still samples a texture: white leaves the vertex colour unchanged.
    EXPECT_EQ(MainTextureOf(splash.GetBackgroundMaterial()), GetWhiteTexture()->GetInstanceID());
    EXPECT_EQ(quad.viewport, Rectf(0, 0, 1024, 768));
    EXPECT_FALSE(quad.sRGBWrite);
    Material* background = splash.GetBackgroundMaterial();
    ASSERT_NE(background, nullptr);
    EXPECT_STREQ(background->GetName(), "SplashScreen-Background");
    EXPECT_EQ(background->GetHideFlags(), 61u);
    EXPECT_STREQ(splash.GetForegroundMaterial()->GetName(), "SplashScreen-Foreground");
    Track(splash);
}

TEST_F(SplashScreenTest, DrawingIsBracketedByItsProfileEventsInsideAnOpenFrame)
{
    Settings().m_SplashScreenLogos.push_back(SplashScreenLogo{MakeSprite(64, 64), 2.0f});
    SplashScreen splash(&TestClock);
    // Set before the first Draw, so the logo starts at 1.0 and is still fully transparent in this
    // frame. The foreground events are expected all the same.
    s_Now = 1.0;
    // The frame is opened by hand because the check has to come between Draw and EndFrame, which
    // Frame leaves no room for.
    Device().BeginFrame();
    splash.Draw();
    EXPECT_TRUE(Device().IsInsideFrame()) << "a frame the player opened stays open";
    Device().EndFrame();
    // A begin event becomes "+name" and an end event "-name", so a single comparison covers order,
    // nesting and pairing.
    std::vector<std::string> events;
    for (const NullGfxDevice::ProfileEvent& event : Device().GetProfileEvents())
        events.push_back(std::string(event.begin ? "+" : "-") + event.marker->GetName());
    EXPECT_EQ(events, (std::vector<std::string>{"+SplashScreenRender", "+SplashScreenRenderBackground",
                                                "-SplashScreenRenderBackground", "+SplashScreenRenderForeground",
                                                "-SplashScreenRenderForeground", "-SplashScreenRender"}));
    Track(splash);
}

TEST_F(SplashScreenTest, MissingShadersAreReportedOnceEachAndTheErrorShaderServes)
{
    // Listed before the first frame, as the splash falls back to it when the two named shaders are
    // not found.
    Shader* error = ListedShader("Hidden/InternalErrorShader", false);
    LogCapture capture;
    SplashScreen splash(&TestClock);
    Frame(splash);
    s_Now = 0.5;
    // A second frame at a later time, so that a message logged per frame would show up twice.
    Frame(splash);
    const std::string text = capture.Text();
    const char* messages[] = {"Could not find splash screen shader: 'Hidden/Internal-GUITexture'",
                              "Could not find splash screen shader: 'Sprites/Default'"};
    for (const char* message : messages)
    {
        // If the message is missing, first is npos and first + 1 wraps to 0. The second search
        // then scans the whole text and finds nothing either, so only the first expectation fails.
        const size_t first = text.find(message);
        EXPECT_NE(first, std::string::npos) << message;
        EXPECT_EQ(text.find(message, first + 1), std::string::npos) << "once: " << message;
    }
    EXPECT_EQ(splash.GetBackgroundMaterial()->GetShader(), error);
    EXPECT_EQ(splash.GetForegroundMaterial()->GetShader(), error);
    Track(splash);
}

TEST_F(SplashScreenTest, FoundShadersAreUsedWithoutAnError)
{
    // Made without properties, since this test compares shader identity and reads no material
    // values.
    Shader* gui = ListedShader("Hidden/Internal-GUITexture", false);
    Shader* sprites = ListedShader("Sprites/Default", false);
    LogCapture capture;
    SplashScreen splash(&TestClock);
    Frame(splash);
    EXPECT_FALSE(capture.Contains("Could not find splash screen shader")) << capture.Text();
    EXPECT_EQ(splash.GetBackgroundMaterial()->GetShader(), gui);
    EXPECT_EQ(splash.GetForegroundMaterial()->GetShader(), sprites);
    EXPECT_EQ(1u, Device().GetDraws().size()) << "the background, drawn with its material";
    Track(splash);
}

struct LogoStep
{
    double time;
    float alpha; // 0: nothing drawn
};

TEST_F(SplashScreenTest, ALogoFadesInAndOutOverPointEightSecondsFittedIntoItsBox)
{
    // With the engine logo off, the only draw that can follow the background is the project logo,
    // at index 1.
    Settings().m_ShowTevraSplashLogo = false;
    Settings().m_SplashScreenAnimation = 0; // no zoom
    Sprite* logo = MakeSprite(200, 100);
    Settings().m_SplashScreenLogos.push_back(SplashScreenLogo{logo, 3.0f});
    ListSplashShaders();
    SplashScreen splash(&TestClock);
    // The fades take 0.8 s at both ends of the 3 s: 0.4 / 0.8 = 0.5 on the way in, (3 - 2.6) / 0.8
    // = 0.5 on the way out, and 0.001 / 0.8 = 0.00125 just before the end. The first step also
    // starts the logo at 0.
    const LogoStep steps[] = {{0.0, 0.0f}, {0.4, 0.5f}, {0.8, 1.0f}, {1.5, 1.0f}, {2.6, 0.5f}, {2.999, 0.00125f}};
    for (const LogoStep& step : steps)
    {
        s_Now = step.time;
        Frame(splash);
        // A logo with alpha 0 is skipped and not drawn transparent, so draw 1 does not exist at
        // that step and the checks on it have to be left out.
        const size_t expectedDraws = step.alpha > 0.0f ? 2 : 1;
        ASSERT_EQ(Device().GetDraws().size(), expectedDraws) << "at " << step.time;
        if (expectedDraws == 1)
            continue;
        const NullGfxDevice::DrawRecord& sprite = Device().GetDraws()[1];
        const ColorRGBAf color = splash.GetForegroundMaterial()->GetColor(FastPropertyName::FromName("_Color"));
        EXPECT_NEAR(color.a, step.alpha, 1e-3f) << "at " << step.time;
        EXPECT_EQ(color.r, 1.0f) << "project logos are white";
        EXPECT_EQ(MainTextureOf(splash.GetForegroundMaterial()), logo->GetTexture()->GetInstanceID());
        // Screen 1024 x 768: box (64, 0, 896, 768) scaled by 0.8 about its centre (512, 384) is
        // 716.8 x 614.4; the 2 x 1 sprite fits its width: 716.8 x 358.4, centred.
        ASSERT_EQ(sprite.vertices.size(), 4u);
        // Vertex 0 is the lower left corner and vertex 2 the upper right: 512 -/+ 358.4 across and
        // 384 -/+ 179.2 upwards.
        EXPECT_NEAR(sprite.vertices[0].position.x, 153.6f, 1e-2f);
        EXPECT_NEAR(sprite.vertices[0].position.y, 204.8f, 1e-2f);
        EXPECT_NEAR(sprite.vertices[2].position.x, 870.4f, 1e-2f);
        EXPECT_NEAR(sprite.vertices[2].position.y, 563.2f, 1e-2f);
    }
    Track(splash);
}

TEST_F(SplashScreenTest, ALogoWithGeometryIsPreparedAndDrawnThroughItsOwnBuffers)
{
    Settings().m_ShowTevraSplashLogo = false;
    Settings().m_SplashScreenAnimation = 0;
    // A 200 x 100 sprite whose quad lies about its pivot in units (2 x 1).
    Sprite* logo = MakeSprite(200, 100);
    struct QuadVertex
    {
        Vector3f pos;
        Vector2f uv;
    };
    const QuadVertex vertices[4] = {{Vector3f(-1, -0.5f, 0), Vector2f(0, 0)},
                                    {Vector3f(1, -0.5f, 0), Vector2f(1, 0)},
                                    {Vector3f(1, 0.5f, 0), Vector2f(1, 1)},
                                    {Vector3f(-1, 0.5f, 0), Vector2f(0, 1)}};
    // Two triangles that share the diagonal from 0 to 2. The vertices are listed counter-clockwise
    // and both triangles run clockwise.
    const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
    ApplyStoredSpriteGeometry(*logo->GetRenderData().m_MeshData, vertices, 4, indices, 6);
    // A scale of 100 pixels per unit and an offset of (100, 50), the pivot in pixels. Vertex 2 at
    // (1, 0.5) lands on pixel (200, 100), the far corner of the texture, which agrees with the UV
    // (1, 1) checked below.
    logo->GetRenderData().uvTransform = Vector4f(100, 100, 100, 50);
    Settings().m_SplashScreenLogos.push_back(SplashScreenLogo{logo, 3.0f});
    ListSplashShaders();
    SplashScreen splash(&TestClock);
    s_Now = 0.0;
    Frame(splash); // the logo starts
    // Halfway through the 3 s, clear of both fades, so the logo is certain to be drawn.
    s_Now = 1.5;
    Frame(splash);
    EXPECT_EQ(Device().GetDraws().size(), 1u) << "only the background is an immediate quad";
    // Geometry goes out through the sprite's own buffers and is counted as a call, while GetDraws
    // holds the immediate quads.
    EXPECT_EQ(Device().CountCalls("DrawBuffers"), 1u);
    const SpriteRenderData& rd = logo->GetRenderData();
    ASSERT_NE(rd.m_GpuBuffers.indexBuffer, nullptr) << "prepared with its buffers";
    EXPECT_FALSE(rd.m_UVsDirty);
    EXPECT_EQ(rd.m_MeshData->m_VertexData.MakeBegin<Vector2f>(kShaderChannelTexCoord0)[2], Vector2f(1, 1));
    Track(splash);
    // The sprite gives its buffers back while the device that made them is still there.
    m_Made.erase(std::remove(m_Made.begin(), m_Made.end(), logo->GetInstanceID()), m_Made.end());
    // TearDown destroys the device before the objects in m_Made, which would be too late for this
    // sprite. Its ID has been taken out of the list, so TearDown does not come across it again.
    DestroySingleObject(logo);
}

TEST_F(SplashScreenTest, DollyAnimationGrowsTheLogoTowardsItsScale)
{
    Settings().m_ShowTevraSplashLogo = false;
    Settings().m_SplashScreenAnimation = 1; // logo zoom 0.6
    Settings().m_SplashScreenLogos.push_back(SplashScreenLogo{MakeSprite(100, 100), 2.0f});
    SplashScreen splash(&TestClock);
    // Without this the logo would start at the frame below, with no time elapsed, and would not be
    // drawn.
    splash.AdvanceClock(); // started at 0
    s_Now = 1.0;           // remaining 1 s: scale 0.8 / (1 * 0.05 * 0.6 + 1)
    Frame(splash);
    ASSERT_EQ(Device().GetDraws().size(), 2u);
    const NullGfxDevice::DrawRecord& sprite = Device().GetDraws()[1];
    // 614.4 / 1.03 is about 596.5. The divisor shrinks to 1 as the remaining time runs out, so the
    // logo grows to 0.8 of the box height by its end.
    const float side = 768.0f * 0.8f / 1.03f; // the square sprite fits the box's height
    EXPECT_NEAR(sprite.vertices[2].position.y - sprite.vertices[0].position.y, side, 1e-2f);
    EXPECT_NEAR((sprite.vertices[2].position.x + sprite.vertices[0].position.x) / 2, 512.0f, 1e-3f);
    Track(splash);
}

struct ImageCase
{
    const char* name;
    int width, height;
    bool portrait;       // a portrait image is given too
    bool expectPortrait; // it is the one drawn
    // The part of the image that stays visible, centred on the cropped axis. For a 1024 x 768
    // screen and an image of aspect 2 the width is (4/3) / 2 = 2/3, starting at (1 - 2/3) / 2 =
    // 1/6. For 2048 x 768 the height is 2 / (8/3) = 0.75, starting at 0.125.
    Rectf uv;            // expected texture rectangle of the quad
};

TEST_F(SplashScreenTest, BackgroundImageIsCroppedToTheScreenAndChosenByOrientation)
{
    ListSplashShaders();
    const ImageCase cases[] = {
        {"landscape screen, landscape image of aspect 2: width cropped", 1024, 768, false, false,
         Rectf(1.0f / 6.0f, 0.0f, 2.0f / 3.0f, 1.0f)},
        {"wide screen: height cropped", 2048, 768, false, false, Rectf(0.0f, 0.125f, 1.0f, 0.75f)},
        {"tall screen without portrait image keeps the landscape one", 768, 1024, false, false,
         Rectf(0.3125f, 0.0f, 0.375f, 1.0f)},
        {"tall screen with portrait image of aspect 0.5", 768, 1024, true, true,
         Rectf(0.0f, 1.0f / 6.0f, 1.0f, 2.0f / 3.0f)},
        {"landscape screen ignores the portrait image", 1024, 768, true, false,
         Rectf(1.0f / 6.0f, 0.0f, 2.0f / 3.0f, 1.0f)},
    };
    for (const ImageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Settings().Reset();
        Settings().m_SplashScreenAnimation = 0;
        // The textures are given no size: the crop comes from the aspect values in the settings.
        // They serve here to tell by instance ID which image was drawn.
        Texture2D* landscape = Make<Texture2D>();
        Texture2D* portrait = Make<Texture2D>();
        Settings().m_SplashScreenBackgroundLandscape = landscape;
        Settings().m_SplashScreenBackgroundLandscapeAspect = 2.0f;
        if (c.portrait)
            Settings().m_SplashScreenBackgroundPortrait = portrait;
        // Set in all cases, so the landscape image must be kept on a tall screen because no
        // portrait image is given, not because its aspect is missing.
        Settings().m_SplashScreenBackgroundPortraitAspect = 0.5f;
        // Comes before the splash is made and drawn, as both the choice of image and the crop
        // depend on the screen's shape.
        Device().SetDisplaySize(c.width, c.height);
        SplashScreen splash(&TestClock);
        Frame(splash);
        ASSERT_GE(Device().GetDraws().size(), 1u);
        const NullGfxDevice::DrawRecord& quad = Device().GetDraws()[0];
        EXPECT_EQ(MainTextureOf(splash.GetBackgroundMaterial()),
                  (c.expectPortrait ? portrait : landscape)->GetInstanceID());
        EXPECT_NEAR(quad.vertices[0].uv.x, c.uv.x, 1e-5f);
        EXPECT_NEAR(quad.vertices[0].uv.y, c.uv.y, 1e-5f);
        EXPECT_NEAR(quad.vertices[2].uv.x, c.uv.GetXMax(), 1e-5f);
        EXPECT_NEAR(quad.vertices[2].uv.y, c.uv.GetYMax(), 1e-5f);
        EXPECT_EQ(quad.vertices[0].color.r, 0.5f) << "white, halved";
        EXPECT_EQ(quad.vertices[2].position.x, float(c.width));
        Track(splash);
    }
}

TEST_F(SplashScreenTest, BackgroundImageZoomsInOverTheWholeSplash)
{
    Settings().m_SplashScreenAnimation = 2;
    Settings().m_SplashScreenBackgroundAnimationZoom = 2.0f;
    Texture2D* landscape = Make<Texture2D>();
    Settings().m_SplashScreenBackgroundLandscape = landscape;
    Settings().m_SplashScreenBackgroundLandscapeAspect = 4.0f / 3.0f; // the screen's: no crop
    SplashScreen splash(&TestClock);                                  // total 2 s
    struct Step
    {
        double time;
        // z is the zoom of 2, T the total of 2 s and t the step's time. The divisor is 0.05 * 2 *
        // 2 + 1 = 1.2, and at 1 s the dividend is 0.05 * 2 * 1 + 1 = 1.1. A smaller texture
        // rectangle on the same quad makes the image look larger.
        float shrink; // (0.05 z (T - t) + 1) / (0.05 z T + 1)
    };
    const Step steps[] = {{0.0, 1.0f}, {1.0, 1.1f / 1.2f}, {1.9, 1.01f / 1.2f}};
    for (const Step& step : steps)
    {
        s_Now = step.time;
        Frame(splash);
        const NullGfxDevice::DrawRecord& quad = Device().GetDraws()[0];
        EXPECT_NEAR(quad.vertices[2].uv.x - quad.vertices[0].uv.x, step.shrink, 1e-4f) << "at " << step.time;
        EXPECT_NEAR((quad.vertices[2].uv.x + quad.vertices[0].uv.x) / 2, 0.5f, 1e-5f) << "centred";
    }
    Track(splash);
}
} // namespace

namespace
{
// The built-in engine logo, made in memory under the instance ID of its built-in resource entry,
// so that the splash finds it as it would in the built-in resources file.
class SplashEngineLogoTest : public SplashScreenTest
{
public:
    void SetUp() override
    {
        // The base has to run first: the steps below need its object model, script mapper and
        // m_Made.
        SplashScreenTest::SetUp();
        BuiltinResourceTable& table = GetBuiltinResources();
        // The table is reached through a global getter and may already be set up by an earlier
        // test, so it is initialised only when it is not ready.
        if (!table.IsReady())
            table.Initialize();
        const int32_t id = table.GetResourceInstanceID(TypeOf<Sprite>(), "TevraSplash-cube.png");
        ASSERT_NE(id, 0);
        // Created with an explicit ID, which Make cannot do, because the splash looks the logo up
        // by the ID of its table entry.
        m_EngineLogo = static_cast<Sprite*>(
            Object::CreateByType(TypeOf<Sprite>(), TypeOf<Sprite>(), id, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_EngineLogo, nullptr);
        m_EngineLogo->SetRect(Rectf(0, 0, 100, 100));
        m_EngineLogo->SetPixelsToUnits(100.0f);
        // Takes the place of the tracking in Make, so that TearDown destroys the logo when the
        // splash has not unloaded it.
        m_Made.push_back(id);
        ListSplashShaders();
    }

    Sprite* m_EngineLogo = nullptr;
};

struct EngineLogoCase
{
    const char* name;
    int style;
    bool projectLogo;     // one project logo of 200 x 100 pixels, 2 s
    // Takes precedence over projectLogo: when both are set, the list holds the engine logo and no
    // other sprite.
    bool engineLogoEntry; // the engine logo itself stands in the logo list
    bool below;           // the engine logo is drawn beneath the project logo
    // Follows the logo style: white for style 1, black for style 0.
    ColorRGBAf engineColor;
};

TEST_F(SplashEngineLogoTest, TheEngineLogoShowsAloneOrBeneathTheProjectLogosInItsStyleColour)
{
    const EngineLogoCase cases[] = {
        {"no logos: the engine logo alone, light style", 1, false, false, false, {1, 1, 1, 1}},
        {"no logos: the engine logo alone, dark style", 0, false, false, false, {0, 0, 0, 1}},
        {"a project logo: the engine logo beneath it", 1, true, false, true, {1, 1, 1, 1}},
        {"the engine logo listed: shown as an entry, not beneath", 0, true, true, false, {0, 0, 0, 1}},
    };
    for (const EngineLogoCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Settings().Reset();
        Settings().m_SplashScreenLogoStyle = c.style;
        Settings().m_SplashScreenAnimation = 0; // no zoom: sizes are the boxes'
        if (c.engineLogoEntry)
            Settings().m_SplashScreenLogos.push_back(SplashScreenLogo{m_EngineLogo, 2.0f});
        else if (c.projectLogo)
            Settings().m_SplashScreenLogos.push_back(SplashScreenLogo{MakeSprite(200, 100), 2.0f});
        // The previous case left the clock at 1.0. The logo has to start at 0 so that the frame at
        // 1.0 falls between its fades, after 0.8 and before 1.2, with full alpha.
        s_Now = 0.0;
        SplashScreen splash(&TestClock);
        splash.AdvanceClock();
        EXPECT_EQ(splash.GetEngineLogo(), m_EngineLogo->GetInstanceID());
        EXPECT_EQ(splash.GetShowEngineLogoBelow(), c.below);
        s_Now = 1.0;
        Frame(splash);
        // Done before the checks, because the cases without a logo beneath leave the loop body
        // early.
        Track(splash);
        const auto& draws = Device().GetDraws();
        // The engine logo draws last: the foreground material holds its colour after the frame.
        const ColorRGBAf last = splash.GetForegroundMaterial()->GetColor(FastPropertyName::FromName("_Color"));
        // Screen 1024 x 768: m = 768, the logo box (64, 0, 896, 768), engine logo height
        // E = 0.21 m = 161.28.
        if (!c.below)
        {
            ASSERT_EQ(draws.size(), 2u);
            const NullGfxDevice::DrawRecord& engine = draws[1];
            EXPECT_EQ(last.r, c.engineColor.r);
            EXPECT_EQ(last.a, 1.0f);
            // Centred in (64, 384 - E / 2, 896, E) at scale 1: a square of side E.
            EXPECT_NEAR(engine.vertices[0].position.y, 384.0f - 80.64f, 1e-2f);
            EXPECT_NEAR(engine.vertices[2].position.y, 384.0f + 80.64f, 1e-2f);
            EXPECT_NEAR(engine.vertices[0].position.x, 512.0f - 80.64f, 1e-2f);
            continue;
        }
        // Background, project logo and engine logo, in that order.
        ASSERT_EQ(draws.size(), 3u);
        // The project logo stands on the bottom of the upper half's box (64, 384, 896, 384)
        // scaled by 0.8 about its centre: bottom edge 576 - 153.6.
        const NullGfxDevice::DrawRecord& project = draws[1];
        // The 2 x 1 sprite is limited by the height here: 0.8 * 384 = 307.2 high and 614.4 wide,
        // which fits into 716.8. It therefore fills the scaled box from bottom to top.
        EXPECT_NEAR(project.vertices[0].position.y, 422.4f, 1e-2f);
        // The engine logo in (64, 0.15 * 768 + 192 / 2 - E / 2, 896, E), over the whole splash.
        const NullGfxDevice::DrawRecord& engine = draws[2];
        // The centre is 115.2 + 96 = 211.2, and half of E, 80.64, to either side gives 130.56 and
        // 291.84.
        EXPECT_NEAR(engine.vertices[0].position.y, 130.56f, 1e-2f);
        EXPECT_NEAR(engine.vertices[2].position.y, 291.84f, 1e-2f);
        EXPECT_EQ(last.r, c.engineColor.r);
    }
}

TEST_F(SplashEngineLogoTest, AFinishedSplashUnloadsTheEngineLogo)
{
    // Kept apart from the pointer, because m_EngineLogo must not be dereferenced once the splash
    // has unloaded the sprite; the checks below go through the ID.
    const int32_t id = m_EngineLogo->GetInstanceID();
    SplashScreen splash(&TestClock);
    Frame(splash);
    EXPECT_EQ(splash.GetCurrentLogo(), id) << "shown alone for 2 s";
    s_Now = 2.0;
    Frame(splash);
    EXPECT_NE(Object::IDToPointer(id), nullptr) << "kept while the fade runs";
    // The fade began at 2.0 and ends here. The unloading belongs to the step into state 3, not to
    // the end of the logo's own 2 s.
    s_Now = 2.5;
    Frame(splash);
    EXPECT_EQ(splash.GetState(), 3);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(splash.GetCurrentLogo(), 0);
    Track(splash);
}
} // namespace
