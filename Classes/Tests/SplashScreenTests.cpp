/*
 * Checks which launch image names are tried for a device, and what the launch screen puts on the
 * window between presenting and dismissing. The fixture points the main bundle at a Game.app
 * folder in a temporary directory; a test picks a device with ActAs, writes the property list,
 * images or nib, and then calls Present. Results are read back through process-wide accessors, the
 * window and the engine recorder. Bundle path, device facts and screens are process-wide too, so
 * the files must be in place before Present, and TearDown puts everything back.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Classes/Tests/ScreenEngineRecorder.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIRotation.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
typedef std::vector<std::string> Names;

OrientationMask Mask(bool portrait, bool upsideDown, bool landscapeLeft, bool landscapeRight)
{
    OrientationMask mask;
    mask.portrait = portrait;
    mask.portraitUpsideDown = upsideDown;
    mask.landscapeLeft = landscapeLeft;
    mask.landscapeRight = landscapeRight;
    return mask;
}
} // namespace

// Each list is in the order of trying, from the most specific name down to plain "LaunchImage",
// which ends them all. The order is part of the contract, because the first name with a file in
// the bundle is the one shown.
TEST(LaunchImage, CandidatesForEachDeviceAndOrientation)
{
    struct Case
    {
        const char* name;
        int idiom;
        OrientationMask mask;
        double width, height, scale;
        // UIKit's interface orientation numbers: 1 portrait, 2 portrait upside down, 3 landscape
        // right, 4 landscape left.
        int orientation;
        Names candidates;
    };
    const OrientationMask portrait = Mask(true, false, false, false);
    const OrientationMask landscape = Mask(false, false, true, true);
    // The height in a phone's name is the longer side in points, so the turned 568 x 320 screen
    // still gives 568h. The 5.8-inch name uses pixels instead: 812 * 3 = 2436. A phone size
    // without a name of its own, such as 414 x 896, gets just the general names.
    const Case cases[] = {
        {"phone 4.7-inch",
         0,
         portrait,
         375,
         667,
         2,
         1,
         {"LaunchImage-800-667h@2x", "LaunchImage~667h", "LaunchImage@2x", "LaunchImage"}},
        {"phone 4.7-inch at scale 1",
         0,
         portrait,
         375,
         667,
         1,
         1,
         {"LaunchImage-800-667h", "LaunchImage-800-667h@2x", "LaunchImage~667h", "LaunchImage"}},
        {"phone 5.5-inch landscape",
         0,
         landscape,
         414,
         736,
         3,
         3,
         {"LaunchImage-800-Landscape-736h@3x", "LaunchImage~736h", "LaunchImage@2x", "LaunchImage"}},
        {"phone 5.5-inch portrait at scale 2",
         0,
         portrait,
         414,
         736,
         2,
         1,
         {"LaunchImage-800-Portrait-736h", "LaunchImage-800-Portrait-736h@3x", "LaunchImage~736h", "LaunchImage@2x",
          "LaunchImage"}},
        {"pad at scale 2", 1, portrait, 768, 1024, 2, 1, {"LaunchImage-700-Portrait@2x~ipad", "LaunchImage"}},
        {"pad at scale 1 in landscape",
         1,
         landscape,
         1024,
         768,
         1,
         4,
         {"LaunchImage-700-Landscape~ipad", "LaunchImage"}},
        {"pad at scale 3 counts as 2",
         1,
         landscape,
         1024,
         1366,
         3,
         3,
         {"LaunchImage-700-Landscape@2x~ipad", "LaunchImage"}},
        {"phone 5.8-inch",
         0,
         portrait,
         375,
         812,
         3,
         1,
         {"LaunchImage-1100-Portrait-2436h@3x", "LaunchImage@2x", "LaunchImage"}},
        {"phone 4-inch, turned",
         0,
         portrait,
         568,
         320,
         2,
         3,
         {"LaunchImage-700-568h@2x", "LaunchImage~568h", "LaunchImage@2x", "LaunchImage"}},
        {"phone of another size", 0, portrait, 414, 896, 2, 1, {"LaunchImage@2x", "LaunchImage"}},
        {"phone of another size at scale 1", 0, portrait, 320, 480, 1, 1, {"LaunchImage"}},
        {"television", 2, landscape, 1920, 1080, 1, 3, {"LaunchImage"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CGSize size;
        size.width = c.width;
        size.height = c.height;
        EXPECT_EQ(c.candidates, LaunchImageCandidates(c.idiom, c.mask, size, c.orientation, c.scale));
    }
}

TEST(LaunchImage, OrientationSuffix)
{
    struct Case
    {
        OrientationMask mask;
        int orientation;
        const char* suffix;
    };
    // A mask that allows only one kind of orientation decides alone: portrait only with
    // orientation 3 still gives "-Portrait". The current orientation counts when both kinds are
    // allowed, as in the full mask with 4. An empty mask gives "-Landscape" even for orientation
    // 1.
    const Case cases[] = {
        {Mask(true, false, false, false), 1, "-Portrait"},   {Mask(false, true, false, false), 2, "-Portrait"},
        {Mask(false, false, true, false), 3, "-Landscape"},  {Mask(false, false, false, true), 4, "-Landscape"},
        {Mask(true, false, false, false), 3, "-Portrait"},   {Mask(false, false, true, true), 1, "-Landscape"},
        {Mask(true, true, true, true), 4, "-Landscape"},     {Mask(false, false, false, false), 1, "-Landscape"},
        {Mask(false, false, false, false), 3, "-Landscape"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.suffix, LaunchImageOrientationSuffix(c.mask, c.orientation)) << c.orientation;
}

namespace
{
class LaunchScreenTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        MakeFolder("Game.app");
        // The folder has to exist before it becomes the main bundle, so this follows MakeFolder.
        ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("Game.app").c_str()));
        uikit::ResetScreens();
    }
    void TearDown() override
    {
        // Members are destroyed after TearDown, so the window is still alive while its launch
        // screen is dismissed. The bundle path is cleared before the base class takes the folder
        // away.
        DismissLaunchScreen();
        HideLoadingIndicator();
        NSBundle::SetMainBundlePath(nullptr);
        uikit::ResetDeviceFacts();
        ResetDeviceInfoCaches();
        uikit::ResetScreens();
        TemporaryFolderTest::TearDown();
    }

    // Width and height are in points; 375 x 667 at scale 2 is a screen of 750 x 1334 pixels. A
    // failed ASSERT in here leaves only this helper, and the calling test goes on.
    void ActAs(const char* model, const char* systemVersion, double width, double height, double scale)
    {
        uikit::SetModelIdentifier(model);
        uikit::SetSystemVersion(systemVersion);
        // The cached device answers must be dropped after the new model and version are set, or
        // the previous device would still be reported.
        ResetDeviceInfoCaches();
        UIScreenDescription screen;
        screen.width = width;
        screen.height = height;
        screen.scale = scale;
        ASSERT_TRUE(uikit::SetScreens({screen}));
    }

    // Presents the launch screen on a fresh key window, as the application controller does, with
    // its console output.
    std::string Present()
    {
        // The assignment destroys the window of an earlier Present, so tests that present twice
        // dismiss the launch screen first.
        m_Window = std::make_unique<UIWindow>(UIScreen::mainScreen()->bounds());
        m_Window->makeKeyAndVisible();
        // Capturing starts once the window is up, so the returned text covers PresentLaunchScreen
        // alone. GoogleTest allows one capture of stdout at a time, so it has to end before the
        // next begins.
        testing::internal::CaptureStdout();
        PresentLaunchScreen(m_Window.get());
        return testing::internal::GetCapturedStdout();
    }

    ScreenEngineRecorder m_Engine;
    std::unique_ptr<UIWindow> m_Window;
};

// Turns the rotation part of a transform into whole degrees; rounding hides the tiny errors of
// sine and cosine. For a half turn the sign of b decides between 180 and -180, so compared
// transforms must agree on that sign too.
int AngleOf(const CGAffineTransform& t)
{
    return static_cast<int>(std::lround(std::atan2(t.b, t.a) * 180.0 / M_PI));
}
} // namespace

TEST_F(LaunchScreenTest, AStoryboardBundleShowsNoSplashIndicatorOrSizeReport)
{
    // The compiled storyboard in the bundle selects the path without a splash: the window gets a
    // root controller, but neither splash object exists.
    MakeFolder("Game.app/LaunchScreen.storyboardc");
    Present();
    EXPECT_EQ(nullptr, SplashScreen::Instance());
    EXPECT_EQ(nullptr, SplashScreenController::Instance());
    ASSERT_NE(nullptr, m_Window->rootViewController());
    EXPECT_TRUE(m_Window->isKeyWindow());
    // The splash passed here is null, and the call must accept that and show nothing; style -1
    // stands for no indicator.
    ShowLoadingIndicator(SplashScreen::Instance(), 0);
    EXPECT_EQ(-1, LoadingIndicatorStyle());
    EXPECT_TRUE(m_Engine.sizes.empty());
    DismissLaunchScreen();
    EXPECT_EQ(nullptr, m_Window->rootViewController());
}

TEST_F(LaunchScreenTest, TheSplashReportsTheScreenAndShowsTheFirstLaunchImageFound)
{
    ActAs("iPhone8,1", "12.0", 375.0, 667.0, 2.0);
    WriteFile("Game.app/Info.plist", R"({"UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortrait"]})");
    WriteFile("Game.app/LaunchImage@2x.png", "");
    // Both images exist, but "LaunchImage~667h" comes before "LaunchImage@2x" in the candidates
    // for this screen, and the first candidate, "LaunchImage-800-667h@2x", has no file. Empty
    // files are enough for the choice.
    WriteFile("Game.app/LaunchImage~667h.png", "");
    Present();
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(nullptr, splash);
    EXPECT_EQ("LaunchImage~667h", splash->imageName());
    ASSERT_NE(nullptr, splash->imageView());
    EXPECT_EQ(m_Window->rootViewController(), SplashScreenController::Instance());
    // UIKit's orientation masks are 1 shifted by the orientation number, so portrait alone is 1 <<
    // 1 = 2.
    EXPECT_EQ(2, SplashScreenController::Instance()->supportedInterfaceOrientations());
    ASSERT_EQ(1u, m_Engine.sizes.size());
    // The engine is told pixels, not points: 375 * 2 = 750 and 667 * 2 = 1334.
    EXPECT_EQ(750u, m_Engine.sizes[0].width);
    EXPECT_EQ(1334u, m_Engine.sizes[0].height);
    EXPECT_EQ(1, m_Engine.sizes[0].orientation);

    ShowLoadingIndicator(splash, 0);
    EXPECT_EQ(0, LoadingIndicatorStyle());
    DismissLaunchScreen();
    EXPECT_EQ(nullptr, SplashScreen::Instance());
    EXPECT_EQ(nullptr, m_Window->rootViewController());
}

TEST_F(LaunchScreenTest, NoImageLeavesAnEmptySplash)
{
    // The bundle holds no launch image at all, so every candidate fails; the splash must still
    // exist, with an empty name and no image view.
    ActAs("iPhone8,1", "12.0", 375.0, 667.0, 2.0);
    Present();
    ASSERT_NE(nullptr, SplashScreen::Instance());
    EXPECT_EQ("", SplashScreen::Instance()->imageName());
    EXPECT_EQ(nullptr, SplashScreen::Instance()->imageView());
    ShowLoadingIndicator(SplashScreen::Instance(), -1);
    EXPECT_EQ(-1, LoadingIndicatorStyle()) << "a negative style shows nothing";
}

TEST_F(LaunchScreenTest, ALandscapeOnlyPhoneWithTheLaunchNibKeepsTheSplashInItsLandscape)
{
    struct Case
    {
        const char* orientations;
        int splashOrientation;
    };
    // With both landscapes allowed, the splash takes landscape right (3); landscape left (4) is
    // used only when it stands alone.
    const Case cases[] = {
        {R"(["UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"])", 3},
        {R"(["UIInterfaceOrientationLandscapeLeft"])", 4},
        {R"(["UIInterfaceOrientationLandscapeRight"])", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orientations);
        uikit::ResetDeviceOrientation();
        // The system version matters: before iOS 11 this splash is not orientable, while the last
        // test expects the opposite on 12.0.
        ActAs("iPhone8,1", "10.3", 320.0, 568.0, 2.0);
        WriteFile("Game.app/Info.plist",
                  std::string(R"({"UISupportedInterfaceOrientations": )") + c.orientations + "}");
        WriteFile("Game.app/LaunchScreen-iPhone.nib", "");
        // Setting the same path again makes the bundle read the rewritten Info.plist; otherwise
        // the second case would still see the orientations of the first.
        ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("Game.app").c_str())) << "the dictionary is read again";
        // The name given by the engine matches the nib file written above, which leads the splash
        // to the nib's view.
        m_Engine.storyboard = "LaunchScreen-iPhone";
        Present();
        const SplashScreenState state = GetSplashScreenState();
        EXPECT_FALSE(state.isOrientable);
        EXPECT_TRUE(state.usesLaunchNib);
        EXPECT_EQ(c.splashOrientation, state.splashOrientation);
        SplashScreen* splash = SplashScreen::Instance();
        ASSERT_NE(nullptr, splash);
        EXPECT_NE(nullptr, splash->xibView()) << "the nib's view, not an image";

        // Whatever orientation the interface takes, the splash is turned to show its own.
        for (int device : {3, 4, 1})
        {
            SCOPED_TRACE(device);
            uikit::RotateDevice(device);
            // The interface need not follow the device, since a landscape-only application does
            // not turn to portrait. The expected angle therefore starts from the orientation the
            // interface really took, and is 0 when that is the splash's own.
            const int interface = UIScreen::mainScreen()->interfaceOrientation();
            EXPECT_EQ(AngleOf(RotationBetweenOrientations(interface, c.splashOrientation)),
                      AngleOf(splash->transform()));
        }
        DismissLaunchScreen();
        uikit::ResetScreens();
    }
    // TearDown does not call this reset, so the last turn is undone here.
    uikit::ResetDeviceOrientation();
}

TEST_F(LaunchScreenTest, WithoutUpsideDownAnUpsideDownOnlyApplicationFallsBackToPortrait)
{
    ActAs("iPhone10,3", "12.0", 375.0, 812.0, 3.0);
    WriteFile("Game.app/Info.plist",
              R"({"UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortraitUpsideDown"]})");
    const std::string output = Present();
    // The whole output is compared, so the notice must be printed exactly once and nothing else
    // with it.
    EXPECT_EQ("This device does not support UpsideDown orientation, so we switched to Portrait.\n", output);
    EXPECT_EQ(2, SplashScreenController::Instance()->supportedInterfaceOrientations());
    EXPECT_TRUE(GetSplashScreenState().isOrientable) << "iOS 11 and later";

    // Without the key at all the same correction applies.
    DismissLaunchScreen();
    // An empty dictionary names no orientation at all. The path is set again so that this new file
    // is read before the second Present.
    WriteFile("Game.app/Info.plist", "{}");
    ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("Game.app").c_str()));
    EXPECT_NE(std::string::npos, Present().find("so we switched to Portrait"));
}
