/*
 * Exercises the display manager, its connections and the shell functions over them with no
 * graphics device. The fixture replaces the surface builders with ones that log a step name, so a
 * test clears the log, acts and compares the steps. A connected screen is listed at once but gets
 * its window, view and surface record on the engine's first request; recreateSurface then rebuilds
 * what changed, and disconnecting releases it. The manager, the screens, the display list and the
 * builders are process-wide, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <string>
#include <vector>
#include "Classes/DisplayList.h"
#include "Classes/ScreenShellHookInstall.h"
#include "Classes/Tests/ScreenEngineRecorder.h"
#include "Classes/Tevra/DisplayManager.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/ScreenShellHooks.h"
#include "Runtime/Input/TargetFrameRate.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
// Records the buffer steps of the display records.
struct BuildLog
{
    // Names in the order the builders ran. Tests clear the list after their preparations, so that
    // it holds just the steps of the action under test.
    std::vector<std::string> steps;
    // The recording builders' answer to whether the device supports MSAA.
    bool msaa = false;
};
// The builders are lambdas without captures, so they reach the running test's log through this
// pointer. It must be set whenever one of them can run.
BuildLog* s_Log = nullptr;

void Step(const char* name)
{
    s_Log->steps.push_back(name);
}

// The entries are matched by position, so they must follow the order of the struct's fields. Apart
// from the first, which answers the MSAA question, they just log and leave the surface untouched;
// buffer pointers a test puts there stay as they are.
const DisplaySurfaceBuilders kRecordingBuilders = {
    [] { return s_Log->msaa; },
    [](TevraDisplaySurfaceBase*) { Step("system"); },
    [](TevraDisplaySurfaceBase*) { Step("target"); },
    [](TevraDisplaySurfaceBase*) { Step("depth"); },
    [](TevraDisplaySurfaceBase*) { Step("wrappers"); },
    [](TevraDisplaySurfaceBase*) { Step("releaseBuffers"); },
    [](TevraDisplaySurfaceBase*) { Step("releaseWrappers"); },
    [](TevraDisplaySurfaceBase*) { Step("present"); },
    [](TevraDisplaySurfaceBase*) { Step("startFrame"); },
    [](TevraDisplaySurfaceBase*) { Step("endFrame"); },
};

int s_FailedAssertions = 0;
// Counts the failure and returns, so the code under test carries on and the test can look at what
// it gives back.
void CountAssertion(const char*, const char*, const char*, int)
{
    ++s_FailedAssertions;
}

// The starting point for the tests' parameters: one sample and everything else zero, except the
// width and height of -1, which ask for the native size.
RenderingSurfaceParams NativeParams()
{
    RenderingSurfaceParams params = {};
    params.sampleCount = 1;
    params.renderWidth = -1;
    params.renderHeight = -1;
    return params;
}

class DisplayManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Log = &m_Log;
        SetDisplaySurfaceBuilders(&kRecordingBuilders);
        uikit::ResetScreens();
        TevraResetDisplayList();
        // Drops any manager left over, so that the Instance call below makes one after the screens
        // have been reset.
        DisplayManager::Destroy();
        // The main display as the application controller makes it: its window and game view.
        UIScreen* main = UIScreen::mainScreen();
        m_Window = std::make_unique<UIWindow>(main->bounds());
        m_View = std::make_unique<UIView>(main->bounds());
        m_View->setContentScaleFactor(main->scale());
        // The connection gets plain pointers; the fixture keeps ownership of the window and view
        // and must outlast the connection's use of them.
        DisplayManager::Instance()->mainDisplay()->createWithWindow(m_Window.get(), m_View.get());
    }
    void TearDown() override
    {
        // The manager goes first, while the window, the view and the log still exist, since its
        // teardown can still run recording builders. The builders are taken out before s_Log
        // becomes null for the same reason.
        DisplayManager::Destroy();
        TevraResetDisplayList();
        uikit::ResetScreens();
        SetDisplaySurfaceBuilders(nullptr);
        s_Log = nullptr;
    }

    UIScreen* ConnectExternal()
    {
        UIScreenDescription external;
        external.width = 1920.0;
        external.height = 1080.0;
        // At scale 1 points and pixels are the same, so the tests expect exactly 1920 by 1080.
        external.scale = 1.0;
        return uikit::ConnectScreen(external);
    }

    BuildLog m_Log;
    // Collects the colour and depth buffers that are detached when a screen goes away.
    ScreenEngineRecorder m_Engine;
    std::unique_ptr<UIWindow> m_Window;
    std::unique_ptr<UIView> m_View;
};
} // namespace

TEST_F(DisplayManagerTest, WithOneScreenTheEngineListsTheMainScreenAlone)
{
    DisplayManager* manager = DisplayManager::Instance();
    EXPECT_EQ(1u, manager->displayCount());
    EXPECT_EQ(1u, ShellDisplayCount());
    EXPECT_EQ(0, ShellMainDisplayIndex());
    // Pushes the manager's screens into the engine's list, which SetUp left empty.
    manager->updateDisplayListCacheInTevra();
    EXPECT_EQ(1, TevraGetDisplayCount());
    EXPECT_EQ(UIScreen::mainScreen(), TevraGetDisplay(0)->screen);
    EXPECT_EQ(UIScreen::mainScreen(), manager->mainDisplay()->screen());
    EXPECT_EQ(2, UIScreen::mainScreen()->overscanCompensation()) << "no overscan compensation";
}

TEST_F(DisplayManagerTest, ASecondScreenGetsItsDisplayOnFirstRequestAndLosesItOnDisconnect)
{
    DisplayManager* manager = DisplayManager::Instance();
    UIScreen* external = ConnectExternal();
    ASSERT_NE(nullptr, external);
    ASSERT_EQ(2u, manager->displayCount());
    // Looking a connection up does not build anything: its view and surface are still null
    // afterwards.
    DisplayConnection* connection = manager->display(external);
    ASSERT_NE(nullptr, connection);
    EXPECT_EQ(nullptr, connection->view()) << "no view until the engine asks";
    EXPECT_EQ(nullptr, connection->surface());
    // The test has made no update call of its own, yet the engine's list already holds the new
    // screen.
    ASSERT_EQ(2, TevraGetDisplayCount());
    EXPECT_EQ(UIScreen::mainScreen(), TevraGetDisplay(0)->screen);

    // The engine's first request for the display makes its window, view and record.
    const TevraDisplay* display = TevraGetDisplay(1);
    ASSERT_NE(nullptr, display);
    EXPECT_EQ(external, display->screen);
    EXPECT_EQ(1920, display->renderingWidth);
    EXPECT_EQ(1080, display->renderingHeight);
    ASSERT_NE(nullptr, connection->view());
    ASSERT_NE(nullptr, connection->surface());
    EXPECT_FALSE(connection->window()->isHidden());
    EXPECT_EQ(external, connection->window()->screen());
    int width = 0, height = 0;
    ShellScreenSystemResolution(external, &width, &height);
    EXPECT_EQ(1920, width);
    EXPECT_EQ(1080, height);

    // Cameras leave its buffers before the buffers go, then the engine's list forgets it.
    TevraDisplaySurfaceBase* surface = connection->surface();
    // Made-up addresses that serve as marks: they are compared below and not read through. The
    // recording builders create no buffers, so without these there would be nothing to recognise.
    surface->engineColorBuffer = reinterpret_cast<RenderSurfaceBase*>(0x1000);
    surface->engineDepthBuffer = reinterpret_cast<RenderSurfaceBase*>(0x2000);
    // Drops the steps logged while the record was made, leaving the disconnect's own.
    m_Log.steps.clear();
    ASSERT_TRUE(uikit::DisconnectScreen(external));
    ASSERT_EQ(1u, m_Engine.detachedBuffers.size());
    EXPECT_EQ(reinterpret_cast<void*>(0x1000), m_Engine.detachedBuffers[0].first);
    EXPECT_EQ(reinterpret_cast<void*>(0x2000), m_Engine.detachedBuffers[0].second);
    EXPECT_EQ((std::vector<std::string>{"releaseBuffers", "releaseWrappers"}), m_Log.steps);
    EXPECT_EQ(1u, manager->displayCount());
    // The entry is freed as well, so index 1 answers null and does not hand out a screen that is
    // gone.
    EXPECT_EQ(nullptr, TevraGetDisplay(1));
    EXPECT_NE(nullptr, manager->mainDisplay());
}

TEST_F(DisplayManagerTest, AScreenWithoutRecordIsSimplyRemoved)
{
    UIScreen* external = ConnectExternal();
    // The engine has not asked for this display, so it has no record, and disconnecting has no
    // buffers to detach or release.
    ASSERT_TRUE(uikit::DisconnectScreen(external));
    EXPECT_TRUE(m_Engine.detachedBuffers.empty());
    EXPECT_TRUE(m_Log.steps.empty());
    EXPECT_EQ(1u, DisplayManager::Instance()->displayCount());
}

TEST_F(DisplayManagerTest, UnknownScreensWriteNoResolution)
{
    // No resolution can be -7, so finding it afterwards proves that the outputs were not written.
    int width = -7, height = -7;
    ShellScreenRenderingResolution(nullptr, &width, &height);
    // Made directly and not connected through uikit, so the manager has no connection for it.
    UIScreen stranger{UIScreenDescription()};
    ShellScreenSystemResolution(&stranger, &width, &height);
    EXPECT_EQ(-7, width);
    EXPECT_EQ(-7, height);
    EXPECT_EQ(nullptr, DisplayManager::Instance()->display(&stranger));
}

TEST_F(DisplayManagerTest, TheSystemExtentsOfADisplayAreThoseOfItsRecord)
{
    InstallScreenShellHooks();
    UIScreen* external = ConnectExternal();
    int width = -7, height = -7;
    // The hook just looks: it reports failure and does not make the record, unlike the
    // TevraGetDisplay request below.
    EXPECT_FALSE(ShellHookSystemExtents(external, width, height)) << "no record until the engine asks";
    ASSERT_NE(nullptr, TevraGetDisplay(1));
    ASSERT_TRUE(ShellHookSystemExtents(external, width, height));
    EXPECT_EQ(1920, width);
    EXPECT_EQ(1080, height);

    // A null or unknown display writes nothing.
    width = height = -7;
    UIScreen stranger{UIScreenDescription()};
    EXPECT_FALSE(ShellHookSystemExtents(&stranger, width, height));
    EXPECT_FALSE(ShellHookSystemExtents(nullptr, width, height));
    EXPECT_EQ(-7, width);
    EXPECT_EQ(-7, height);
    // The hooks and the frame rate callback outlast this test unless they are cleared here.
    SetScreenShellHooks(ScreenShellHooks());
    SetTargetFrameRateChangedCallback(nullptr);
}

TEST_F(DisplayManagerTest, BrightnessIsClampedToTheUnitRange)
{
    // Pairs of the value set and the value expected back: one above the range, one below, one
    // inside, and both ends, which must pass unchanged.
    const float cases[][2] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        ShellSetBrightness(c[0]);
        EXPECT_FLOAT_EQ(c[1], ShellGetBrightness()) << c[0];
    }
}

TEST_F(DisplayManagerTest, MaxFrameRateIsTheMainScreens)
{
    UIScreenDescription fast;
    fast.maximumFramesPerSecond = 120;
    // Replaces the screens after SetUp has made the manager, so 120 can come only from the current
    // main screen and not from a remembered one.
    ASSERT_TRUE(uikit::SetScreens({fast}));
    EXPECT_EQ(120, ShellMaxFrameRate());
    DisplayManager::Destroy();
}

TEST_F(DisplayManagerTest, RecreationRebuildsOnlyWhatTheParametersChangeAndAlwaysMarksTheSizesStale)
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    UIScreen* screen = UIScreen::mainScreen();
    main->recreateSurface(NativeParams());
    // With nothing built yet, the first call runs the four building steps in order.
    EXPECT_EQ((std::vector<std::string>{"system", "target", "depth", "wrappers"}), m_Log.steps);
    TevraDisplaySurfaceBase* surface = main->surface();
    ASSERT_NE(nullptr, surface);
    // The default main screen is 375 by 667 points at scale 2, hence 750 by 1334 pixels.
    EXPECT_EQ(750u, surface->systemWidth);
    EXPECT_EQ(1334u, surface->systemHeight);
    EXPECT_EQ(750u, surface->targetWidth) << "native: the target takes the on-screen size";
    EXPECT_EQ(0, surface->sampleCount) << "no MSAA on this device";

    // The engine caches the display's size; unchanged parameters rebuild nothing but still make
    // the engine measure the display again.
    TevraUpdateDisplayList(&screen, 1);
    TevraDisplay* display = const_cast<TevraDisplay*>(TevraGetDisplay(0));
    // A planted wrong size: 750 coming back below shows that the display was measured again
    // although no building step ran.
    display->renderingWidth = 1;
    m_Log.steps.clear();
    main->recreateSurface(NativeParams());
    EXPECT_TRUE(m_Log.steps.empty());
    EXPECT_EQ(surface, main->surface()) << "the record keeps its address";
    EXPECT_EQ(750, TevraGetDisplay(0)->renderingWidth);

    struct Case
    {
        const char* name;
        void (*change)(RenderingSurfaceParams&);
        std::vector<std::string> steps;
    };
    // The wrappers are rebuilt whenever a buffer is. A new target size takes the depth buffer
    // along, while depth settings leave the target alone. Four samples count as no change without
    // MSAA, and colour formats are stored without a rebuild.
    const Case cases[] = {
        {"target size",
         [](RenderingSurfaceParams& p) { p.renderWidth = 640, p.renderHeight = 360; },
         {"target", "depth", "wrappers"}},
        {"depth disabled", [](RenderingSurfaceParams& p) { p.depthAndStencilDisabled = 1; }, {"depth", "wrappers"}},
        {"memoryless depth", [](RenderingSurfaceParams& p) { p.depthMemoryless = 1; }, {"depth", "wrappers"}},
        {"texture cache", [](RenderingSurfaceParams& p) { p.useTextureCache = 1; }, {"target", "wrappers"}},
        {"samples without MSAA", [](RenderingSurfaceParams& p) { p.sampleCount = 4; }, {}},
        {"colour formats only", [](RenderingSurfaceParams& p) { p.srgbFormat = 1, p.wideColorGamut = 1; }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Returns to the native parameters first, so that a case is compared with the same start
        // and not with the case before it.
        main->recreateSurface(NativeParams());
        m_Log.steps.clear();
        RenderingSurfaceParams params = NativeParams();
        c.change(params);
        main->recreateSurface(params);
        EXPECT_EQ(c.steps, m_Log.steps);
    }
    // Left by the table's last case: the format reached the record even though nothing was
    // rebuilt. This check relies on that case staying last.
    EXPECT_EQ(1, surface->srgbFormat);

    // A new view size rebuilds everything.
    m_Log.steps.clear();
    // The view turned on its side: 667 points at scale 2 make the new width of 1334.
    m_View->setBounds(CGRect{0.0, 0.0, 667.0, 375.0});
    main->recreateSurface(NativeParams());
    EXPECT_EQ((std::vector<std::string>{"system", "target", "depth", "wrappers"}), m_Log.steps);
    EXPECT_EQ(1334u, surface->systemWidth);
}

TEST_F(DisplayManagerTest, SamplesCountOnlyWhereMSAAIsSupported)
{
    // Set before the first build, so that the sample count is the sole difference between the two
    // calls.
    m_Log.msaa = true;
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    main->recreateSurface(NativeParams());
    m_Log.steps.clear();
    RenderingSurfaceParams params = NativeParams();
    params.sampleCount = 4;
    main->recreateSurface(params);
    // No system step: the on-screen size is unchanged, and only the buffers that depend on the
    // sample count are made again.
    EXPECT_EQ((std::vector<std::string>{"target", "depth", "wrappers"}), m_Log.steps);
    EXPECT_EQ(4, main->surface()->sampleCount);
}

TEST_F(DisplayManagerTest, ARequestedResolutionIsAppliedAfterTheNextPresent)
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    main->recreateSurface(NativeParams());
    CGSize size;
    size.width = 320.0;
    size.height = 568.0;
    // Records the request and leaves the buffers alone, so the frame in progress keeps its target
    // until it has been shown.
    main->requestRenderingResolution(size);
    EXPECT_EQ(750u, main->surface()->targetWidth) << "not before the present";
    m_Log.steps.clear();
    DisplayManager::Instance()->present();
    // Presenting has to come first in the log; rebuilding before it would replace the buffers of
    // the frame about to be shown.
    EXPECT_EQ("present", m_Log.steps.front());
    EXPECT_EQ(320u, main->surface()->targetWidth);
    EXPECT_EQ(568u, main->surface()->targetHeight);
    EXPECT_FALSE(main->needsRecreateSurface());
    EXPECT_EQ(320.0, main->requestedRenderingSize().width);

    // 0 x 0 goes back to the native size.
    main->requestRenderingResolution(CGSize());
    DisplayManager::Instance()->present();
    EXPECT_EQ(750u, main->surface()->targetWidth);
    EXPECT_EQ(1334u, main->surface()->targetHeight);
    // After the return to native the requested size reads as the real 750, not as the 0 that was
    // passed in.
    EXPECT_EQ(750.0, main->requestedRenderingSize().width);
}

TEST_F(DisplayManagerTest, FrameStepsReachEveryDisplayWithARecord)
{
    DisplayManager* manager = DisplayManager::Instance();
    UIScreen* external = ConnectExternal();
    manager->startFrameRendering();
    // Two displays are connected here, but the frame steps skip a display that has no surface
    // record.
    EXPECT_TRUE(m_Log.steps.empty()) << "no display has a record yet";
    manager->mainDisplay()->recreateSurface(NativeParams());
    int width = 0, height = 0;
    // Called for its side effect: asking for the resolution makes the external display's record.
    // The numbers are not used.
    ShellScreenRenderingResolution(external, &width, &height);
    m_Log.steps.clear();
    manager->startFrameRendering();
    manager->endFrameRendering();
    // A step goes through both displays before the next step begins, so the names come in pairs
    // and do not alternate.
    EXPECT_EQ((std::vector<std::string>{"startFrame", "startFrame", "endFrame", "endFrame"}), m_Log.steps);
    int others = 0;
    manager->enumerateNonMainDisplays([&others, external](DisplayConnection& connection)
                                      { others += connection.screen() == external ? 1 : 100; });
    EXPECT_EQ(1, others);
}

TEST_F(DisplayManagerTest, ProgrammingErrorsAreFailedAssertions)
{
    s_FailedAssertions = 0;
    NSAssertionHandlerFunction previous = NSSetAssertionHandler(&CountAssertion);
    // SetUp has already made the instance, so a second initialisation must fail an assertion.
    DisplayManager::Initialize();
    EXPECT_EQ(1, s_FailedAssertions) << "a second singleton";
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    main->createView(true);
    EXPECT_EQ(2, s_FailedAssertions) << "the main display's view comes from the application controller";
    // The recording builders set no graphics interface, so this record belongs to neither OpenGL
    // ES nor Metal.
    main->recreateSurface(NativeParams());
    EXPECT_EQ(nullptr, main->surfaceGLES()) << "a record of no interface is no OpenGL ES record";
    EXPECT_EQ(2, s_FailedAssertions) << "nor a Metal one";
    // Both accessors answer null, but surfaceGLES does so quietly and the count stays at 2, while
    // this one fails an assertion and brings it to 3.
    EXPECT_EQ(nullptr, main->surfaceMTL());
    EXPECT_EQ(3, s_FailedAssertions);
    EXPECT_EQ(nullptr, ShellMainContextGLES());
    // The handler is process-wide, so the previous one is put back.
    NSSetAssertionHandler(previous);
}

TEST_F(DisplayManagerTest, FrameStepsOnTheRenderThreadNeverSeeADisplayGoingAway)
{
    // The render thread presents and steps frames while the main thread connects screens, gives
    // them records and disconnects them: each step sees a whole display or none.
    DisplayManager* manager = DisplayManager::Instance();
    // Gives the main display a record before the thread starts, so the frame steps have a display
    // to work on from the first round.
    manager->mainDisplay()->recreateSurface(NativeParams());
    SetDisplaySurfaceBuilders(nullptr); // the recording log is not for two threads
    // Both values are shared by the two threads without a lock, so they are atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread render(
        [&]
        {
            while (!stop.load())
            {
                manager->startFrameRendering();
                manager->present();
                manager->endFrameRendering();
                rounds.fetch_add(1);
            }
        });
    for (int i = 0; i < 1000; ++i)
    {
        UIScreen* external = ConnectExternal();
        int width = 0, height = 0;
        // Makes the record, so that a round covers a display's whole life, from connecting through
        // building to release, while frames are being stepped.
        ShellScreenRenderingResolution(external, &width, &height);
        ASSERT_EQ(1920, width);
        ASSERT_TRUE(uikit::DisconnectScreen(external));
    }
    // The render thread has run at least once before it stops.
    while (rounds.load() == 0)
        std::this_thread::yield();
    stop.store(true);
    // The thread uses this function's locals by reference, so it must have ended before they go.
    render.join();
    EXPECT_EQ(1u, manager->displayCount());
}

TEST_F(DisplayManagerTest, TheEnginesShutdownReleasesTheWrappersOfEveryDisplayWithARecord)
{
    DisplayManager* manager = DisplayManager::Instance();
    UIScreen* external = ConnectExternal();
    ConnectExternal(); // no record: nothing to release
    manager->mainDisplay()->recreateSurface(NativeParams());
    int width = 0, height = 0;
    ShellScreenRenderingResolution(external, &width, &height);
    m_Log.steps.clear();
    ShellReleaseAllEngineWrappers();
    // Three displays are connected, but just the main one and the first external one have records,
    // hence two releases.
    EXPECT_EQ((std::vector<std::string>{"releaseWrappers", "releaseWrappers"}), m_Log.steps);

    // Without displays, nothing is made just to release nothing.
    DisplayManager::Destroy();
    // Calling Instance here would create a manager, so the function has to check for an existing
    // one first.
    ShellReleaseAllEngineWrappers();
    EXPECT_FALSE(DisplayManager::HasInstance());
}

TEST_F(DisplayManagerTest, TheEngineCountsTheShellsDisplaysWithoutMakingAManager)
{
    InstallScreenShellHooks();
    EXPECT_EQ(1u, ShellHookDisplayCount());
    ConnectExternal();
    EXPECT_EQ(2u, ShellHookDisplayCount());
    DisplayManager::Destroy();
    // The screens are still connected, but the count comes from the manager, and without one the
    // answer is 0.
    EXPECT_EQ(0u, ShellHookDisplayCount());
    EXPECT_FALSE(DisplayManager::HasInstance()) << "counting made no new manager";
    SetScreenShellHooks(ScreenShellHooks());
}
