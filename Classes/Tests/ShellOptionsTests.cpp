/*
 * Checks how the player's command line is split: ExtractShellOptions applies the --shell options
 * to the platform layer and removes them from argv, leaving the other arguments in their order. It
 * returns ok, help or error, and an error comes with the usage on standard error. Some values land
 * in the ShellOptions structure, others in state shared by the process, such as the screen, the
 * main bundle, the run loop and the user defaults. The fixture therefore resets much of that state
 * after each test. The last test ties the usage text to the event kinds the script parser accepts.
 */
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>
#include "Classes/RenderingAPISelection.h"
#include "Classes/ShellOptions.h"
#include "Platform/AudioKit/fmod.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/GameKit/GKLocalPlayer.h"
#include "Platform/GameKit/GameKitState.h"
#include "Platform/Security/SecTrust.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlayerInitialization.h"
#include "Runtime/PreloadManager/PreloadManager.h"

namespace
{
// argv as the process gets it, writable, null-terminated.
class Arguments
{
public:
    // The strings are all stored before a pointer is taken. Growing the vector moves them, and a
    // short string may keep its characters inside the object, so pointers taken in the first loop
    // could dangle.
    Arguments(std::initializer_list<const char*> words)
    {
        for (const char* word : words)
            m_Storage.emplace_back(word);
        for (std::string& word : m_Storage)
            m_Pointers.push_back(word.data());
        // The terminator is in the array but not in argc, as for the arguments of main.
        m_Pointers.push_back(nullptr);
        argc = static_cast<int>(m_Storage.size());
    }
    char** argv() { return m_Pointers.data(); }
    // Reads through the pointers and the current argc, not the stored words, and so shows the list
    // as the extraction left it.
    std::vector<std::string> Remaining() const
    {
        std::vector<std::string> remaining;
        for (int i = 0; i < argc; ++i)
            remaining.emplace_back(m_Pointers[i]);
        return remaining;
    }
    // Public because ExtractShellOptions lowers it directly when it takes options out.
    int argc;

private:
    std::vector<std::string> m_Storage;
    std::vector<char*> m_Pointers;
};

class ShellOptionsTest : public testing::Test
{
protected:
    // Options are applied to state that outlives the test, so it is put back here, which also runs
    // when an ASSERT has ended the test early.
    void TearDown() override
    {
        uikit::ResetDeviceFacts();
        uikit::ResetScreens();
        // The device queries cache their answers, so the caches have to go along with the facts;
        // otherwise a later test could read the previous model.
        ResetDeviceInfoCaches();
        NSBundle::SetMainBundlePath(nullptr);
        foundation::SetHomeDirectory(nullptr);
        NSRunLoop::mainRunLoop()->setVirtualClock(false);
        PreloadManager::SetFrameLockedLoading(false);
        gamekit::ResetStandIn();
        PlayerSetFirstSceneName(core::string());
        SetShellGraphicsInterface(kShellGraphicsNull);
    }
};
} // namespace

TEST_F(ShellOptionsTest, TheGraphicsInterfaceAndThePngFramesAreTakenOut)
{
    // An array and not a literal, because mkdtemp writes the chosen name over the X characters.
    char folder[] = "/tmp/tevra-png-options-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    // Two levels below the new folder, neither of which exists yet.
    const std::string pngFolder = std::string(folder) + "/out/frames";
    // The list holds the three accepted forms: 5 is a single frame, 10-12 a range with both ends,
    // and 100/50 means every 50th frame from 100 on, so 100, 150 and 200 match while 99, 120 and
    // 149 do not.
    Arguments arguments({"TevraPlayer", "--shell-graphics", "opengles", "--shell-png", pngFolder.c_str(),
                         "--shell-png-frames", "5,10-12,100/50", "-batchmode"});
    ShellOptions options;
    ASSERT_EQ(kShellOptionsOk, ExtractShellOptions(arguments.argc, arguments.argv(), options));
    EXPECT_EQ((std::vector<std::string>{"TevraPlayer", "-batchmode"}), arguments.Remaining());
    EXPECT_TRUE(options.openGLES);
    EXPECT_EQ(kShellGraphicsOpenGLES, GetShellGraphicsInterface());
    EXPECT_EQ(pngFolder, options.pngFolder);
    EXPECT_EQ(0, access(pngFolder.c_str(), W_OK)) << "the folder and its parent are made";
    for (uint64_t frame : {5, 10, 11, 12, 100, 150, 200})
        EXPECT_TRUE(options.pngFrames.Contains(frame)) << frame;
    for (uint64_t frame : {1, 6, 9, 13, 60, 99, 120, 149})
        EXPECT_FALSE(options.pngFrames.Contains(frame)) << frame;

    // Without the list: every 60th frame from the 60th; without the interface: the null device.
    Arguments plain({"TevraPlayer", "--shell-png", pngFolder.c_str()});
    ShellOptions defaults;
    ASSERT_EQ(kShellOptionsOk, ExtractShellOptions(plain.argc, plain.argv(), defaults));
    EXPECT_FALSE(defaults.openGLES);
    // The extraction before this chose OpenGL ES, so the null device here shows that a missing
    // option sets the default again instead of keeping the last choice.
    EXPECT_EQ(kShellGraphicsNull, GetShellGraphicsInterface());
    EXPECT_FALSE(defaults.pngFrames.Contains(59));
    EXPECT_TRUE(defaults.pngFrames.Contains(60));
    EXPECT_FALSE(defaults.pngFrames.Contains(61));
    EXPECT_TRUE(defaults.pngFrames.Contains(120));
    EXPECT_TRUE(defaults.pngFrames.Contains(6000));
    EXPECT_EQ(0, system((std::string("rm -rf '") + folder + "'").c_str()));
}

TEST_F(ShellOptionsTest, TheCAFileBecomesTheTrustAnchorsOfSecureRequests)
{
    char path[] = "/tmp/tevra-ca-options-XXXXXX";
    // The option wants a file that exists, so an empty one is created. Only its path matters here,
    // and the descriptor is closed at once.
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    close(file);
    Arguments arguments({"TevraPlayer", "--shell-ca-file", path});
    ShellOptions options;
    ASSERT_EQ(kShellOptionsOk, ExtractShellOptions(arguments.argc, arguments.argv(), options));
    EXPECT_EQ(std::string(path), SecTrustGetAnchorFile());
    // Without the option the system bundle is trusted again.
    Arguments none({"TevraPlayer"});
    ShellOptions noneOptions;
    EXPECT_EQ(kShellOptionsOk, ExtractShellOptions(none.argc, none.argv(), noneOptions));
    // An empty path stands for no anchor file of one's own.
    EXPECT_EQ("", SecTrustGetAnchorFile());
    unlink(path);
}

TEST_F(ShellOptionsTest, TheAudioWavFileBecomesTheAutomaticOutputsFile)
{
    char folder[] = "/tmp/tevra-wav-options-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string wav = std::string(folder) + "/run.wav";
    Arguments arguments({"TevraPlayer", "--shell-audio-wav", wav.c_str(), "-batchmode"});
    ShellOptions options;
    ASSERT_EQ(kShellOptionsOk, ExtractShellOptions(arguments.argc, arguments.argv(), options));
    EXPECT_EQ((std::vector<std::string>{"TevraPlayer", "-batchmode"}), arguments.Remaining());
    EXPECT_EQ(wav, FMOD_GetAutomaticWavPath());
    // Making the file during extraction lets a path that cannot be written be refused at the
    // start, as the bad options below expect.
    EXPECT_EQ(0, access(wav.c_str(), W_OK)) << "the file is made at once";
    // A relative name is taken from the folder the player started in.
    char here[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(here, sizeof(here)));
    // The working folder belongs to the whole process. It is saved above and restored before the
    // temporary folder is removed.
    ASSERT_EQ(0, chdir(folder));
    Arguments relative({"TevraPlayer", "--shell-audio-wav", "relative.wav"});
    ShellOptions relativeOptions;
    EXPECT_EQ(kShellOptionsOk, ExtractShellOptions(relative.argc, relative.argv(), relativeOptions));
    // The stored path is absolute, so a later change of the working folder does not move the
    // output.
    EXPECT_EQ(std::string(folder) + "/relative.wav", FMOD_GetAutomaticWavPath());
    ASSERT_EQ(0, chdir(here));
    // Without the option the automatic output makes no sound.
    Arguments none({"TevraPlayer"});
    ShellOptions noneOptions;
    EXPECT_EQ(kShellOptionsOk, ExtractShellOptions(none.argc, none.argv(), noneOptions));
    EXPECT_STREQ("", FMOD_GetAutomaticWavPath());
    EXPECT_EQ(0, system((std::string("rm -rf '") + folder + "'").c_str()));
}

TEST_F(ShellOptionsTest, TheGameCenterPlayerIsSetAndTheOptionRemoved)
{
    Arguments arguments({"TevraPlayer", "--shell-game-center", "signed-in", "-batchmode"});
    ShellOptions options;
    ASSERT_EQ(kShellOptionsOk, ExtractShellOptions(arguments.argc, arguments.argv(), options));
    EXPECT_EQ((std::vector<std::string>{"TevraPlayer", "-batchmode"}), arguments.Remaining());
    ASSERT_NE(nullptr, GKLocalPlayer::localPlayer());
    EXPECT_TRUE(GKLocalPlayer::localPlayer()->isAuthenticated());

    // With "absent" there is no local player object at all, which differs from a player who is not
    // signed in.
    Arguments absent({"TevraPlayer", "--shell-game-center", "absent"});
    ASSERT_EQ(kShellOptionsOk, ExtractShellOptions(absent.argc, absent.argv(), options));
    EXPECT_EQ(nullptr, GKLocalPlayer::localPlayer());
}

TEST_F(ShellOptionsTest, TheSceneToStartWithIsCheckedOnceTheBundlesSceneListIsKnown)
{
    Arguments arguments({"TevraPlayer", "--shell-scene", "Hangar", "-batchmode"});
    ShellOptions options;
    // The name is accepted without a check here, because the scene list is not known while the
    // arguments are read; ShellSceneIsInBundle makes the check later.
    ASSERT_EQ(kShellOptionsOk, ExtractShellOptions(arguments.argc, arguments.argv(), options));
    EXPECT_EQ((std::vector<std::string>{"TevraPlayer", "-batchmode"}), arguments.Remaining());
    EXPECT_STREQ("Hangar", PlayerGetFirstSceneName().c_str());
    // No bundle is loaded here, so no scene list holds the name: the refusal names it, with the usage.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ShellSceneIsInBundle());
    const std::string refusal = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, refusal.find("--shell-scene names no scene of the bundle's scene list: 'Hangar'"))
        << refusal;
    EXPECT_NE(std::string::npos, refusal.find("Usage: TevraPlayer ")) << refusal;

    // Without the option the list's first scene is taken, and nothing is refused.
    Arguments plain({"TevraPlayer"});
    ShellOptions plainOptions;
    ASSERT_EQ(kShellOptionsOk, ExtractShellOptions(plain.argc, plain.argv(), plainOptions));
    EXPECT_TRUE(PlayerGetFirstSceneName().empty());
    // With no name asked for, the answer is true even though no bundle is loaded.
    EXPECT_TRUE(ShellSceneIsInBundle());
}

TEST_F(ShellOptionsTest, TheSeedReachesTheGameAsALaunchPreferenceWithAFixedDefault)
{
    // The expected seeds include both ends of the 32-bit range, and 55 is what the game gets
    // without the option.
    const std::vector<std::pair<std::vector<const char*>, int64_t>> cases = {
        {{"TevraPlayer"}, 55},
        {{"TevraPlayer", "--shell-seed", "7"}, 7},
        {{"TevraPlayer", "--shell-seed", "-2147483648"}, INT32_MIN},
        {{"TevraPlayer", "--shell-seed", "2147483647", "-batchmode"}, INT32_MAX},
    };
    for (const auto& c : cases)
    {
        // The words are copied into writable strings before their pointers are taken, since argv
        // is not const and the vector must not grow afterwards.
        std::vector<std::string> storage(c.first.begin(), c.first.end());
        std::vector<char*> argv;
        for (std::string& word : storage)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(storage.size());
        ShellOptions options;
        ASSERT_EQ(kShellOptionsOk, ExtractShellOptions(argc, argv.data(), options)) << c.second;
        // Only the case with four words carries -batchmode, so 2 arguments stay there and just the
        // program name in the others.
        EXPECT_EQ(c.first.size() == 4 ? 2 : 1, argc) << "the option is taken out";
        NSPropertyListValue value;
        // The seed is read back through the user defaults, the way the game sees it, not from the
        // options structure.
        ASSERT_TRUE(NSUserDefaults::standardUserDefaults()->valueForKey(kShellSeedPreference, value));
        EXPECT_EQ(c.second, value.integer);
    }
}

TEST_F(ShellOptionsTest, TheShellActsAsTheDeviceModelItIsGiven)
{
    // Options of the shell and of the player are mixed on purpose. --shell-virtual-clock takes no
    // value, so the -logFile after it must stay, together with its "x".
    Arguments arguments({"TevraPlayer",
                         "--shell-model",
                         "iPhone10,3",
                         "-batchmode",
                         "--shell-screen",
                         "375x812@3",
                         "--shell-max-fps",
                         "120",
                         "--shell-system-version",
                         "12.4",
                         "--shell-device-name",
                         "Rig",
                         "--shell-home",
                         "/tmp/tevra-shell-home",
                         "--shell-bundle",
                         "/opt/Game.app",
                         "--shell-virtual-clock",
                         "-logFile",
                         "x",
                         "--shell-frames",
                         "3",
                         "--shell-fps",
                         "30"});
    ShellOptions options;
    ASSERT_EQ(kShellOptionsOk, ExtractShellOptions(arguments.argc, arguments.argv(), options));
    EXPECT_EQ((std::vector<std::string>{"TevraPlayer", "-batchmode", "-logFile", "x"}), arguments.Remaining());
    // The terminator moves up with the remaining arguments, so code that walks argv until null
    // stops at the right place.
    EXPECT_EQ(nullptr, arguments.argv()[arguments.argc]);

    // Drops answers cached before the options were applied, so the queries below see the new
    // model.
    ResetDeviceInfoCaches();
    EXPECT_STREQ("iPhone10,3", QueryModelIdentifier());
    // The generation, the orientation mask and the dots per inch all follow from the model name;
    // no option sets them. 26 is 2 + 8 + 16, so bits 1, 3 and 4 are set.
    EXPECT_EQ(39, QueryDeviceGeneration());
    EXPECT_EQ(26, QueryDeviceOrientationMask());
    EXPECT_EQ(458.0f, QueryScreenDpi());
    EXPECT_STREQ("12.4", QuerySystemVersion());
    EXPECT_STREQ("Rig", QueryDeviceName());
    // The size is in points and the scale is kept apart: the height stays 812 and is not
    // multiplied by 3.
    EXPECT_EQ(812.0, UIScreen::mainScreen()->bounds().height);
    EXPECT_EQ(3.0, UIScreen::mainScreen()->scale());
    EXPECT_EQ(120, UIScreen::mainScreen()->maximumFramesPerSecond());
    EXPECT_STREQ("/tmp/tevra-shell-home", NSHomeDirectory());
    EXPECT_STREQ("/opt/Game.app", NSBundle::mainBundle()->bundlePath());
    EXPECT_TRUE(NSRunLoop::mainRunLoop()->usesVirtualClock());
    EXPECT_TRUE(PreloadManager::IsFrameLockedLoading()) << "loads keep step with the virtual clock's frames";
    EXPECT_EQ(3, options.frameCount);
    EXPECT_EQ(30, options.framesPerSecond);
}

TEST_F(ShellOptionsTest, ARelativeBundleFolderIsTakenFromTheWorkingFolder)
{
    char workingFolder[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(workingFolder, sizeof(workingFolder)));
    // The working folder is put in front of a relative path, "." gives that folder without a
    // trailing "/.", and an absolute path is kept as it is.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"Game.app", std::string(workingFolder) + "/Game.app"},
        {"build/bundle", std::string(workingFolder) + "/build/bundle"},
        {".", std::string(workingFolder)},
        {"/opt/Game.app", "/opt/Game.app"},
    };
    for (const auto& c : cases)
    {
        Arguments arguments({"TevraPlayer", "--shell-bundle", c.first});
        ShellOptions options;
        ASSERT_EQ(kShellOptionsOk, ExtractShellOptions(arguments.argc, arguments.argv(), options)) << c.first;
        EXPECT_EQ(c.second, NSBundle::mainBundle()->bundlePath()) << c.first;
    }
}

TEST_F(ShellOptionsTest, BadOptionsAreRefused)
{
    // Each option is tried without its value and with values just past what is accepted: seeds one
    // beyond either end of the 32-bit range, frame rate 1001, a range that runs backwards, a
    // trailing comma. Names are case-sensitive, so "OpenGLES" is refused. /dev/null exists but is
    // no folder, so nothing can be created in or below it, whoever runs the test.
    const std::vector<std::vector<const char*>> cases = {
        {"TevraPlayer", "--shell-bogus"},
        {"TevraPlayer", "--shell-model"},
        {"TevraPlayer", "--shell-model", ""},
        {"TevraPlayer", "--shell-screen", "375"},
        {"TevraPlayer", "--shell-screen", "375x0"},
        {"TevraPlayer", "--shell-screen", "375x667@"},
        {"TevraPlayer", "--shell-screen", "-375x667"},
        {"TevraPlayer", "--shell-screen", "375x667@2x"},
        {"TevraPlayer", "--shell-screen", "nanx667"},
        {"TevraPlayer", "--shell-max-fps", "0"},
        {"TevraPlayer", "--shell-max-fps", "60fps"},
        {"TevraPlayer", "--shell-max-fps", "99999999999999999999"},
        {"TevraPlayer", "--shell-home", "relative/home"},
        {"TevraPlayer", "--shell-frames", "0"},
        {"TevraPlayer", "--shell-frames", "-1"},
        {"TevraPlayer", "--shell-frames", "2x"},
        {"TevraPlayer", "--shell-frames"},
        {"TevraPlayer", "--shell-fps", "0"},
        {"TevraPlayer", "--shell-fps", "1001"},
        {"TevraPlayer", "--shell-fps", "29.97"},
        {"TevraPlayer", "--shell-fps"},
        {"TevraPlayer", "--shell-game-center", "yes"},
        {"TevraPlayer", "--shell-game-center"},
        {"TevraPlayer", "--shell-scene"},
        {"TevraPlayer", "--shell-seed"},
        {"TevraPlayer", "--shell-seed", "seven"},
        {"TevraPlayer", "--shell-seed", "1.5"},
        {"TevraPlayer", "--shell-seed", "2147483648"},
        {"TevraPlayer", "--shell-seed", "-2147483649"},
        {"TevraPlayer", "--shell-seed", "99999999999999999999999"},
        {"TevraPlayer", "--shell-scene", ""},
        {"TevraPlayer", "--shell-graphics"},
        {"TevraPlayer", "--shell-graphics", "vulkan"},
        {"TevraPlayer", "--shell-graphics", "OpenGLES"},
        {"TevraPlayer", "--shell-png"},
        {"TevraPlayer", "--shell-png", "/dev/null"},
        {"TevraPlayer", "--shell-png", "/dev/null/frames"},
        {"TevraPlayer", "--shell-png-frames"},
        {"TevraPlayer", "--shell-png-frames", "0"},
        {"TevraPlayer", "--shell-png-frames", "60,"},
        {"TevraPlayer", "--shell-png-frames", "20-10"},
        {"TevraPlayer", "--shell-png-frames", "60/0"},
        {"TevraPlayer", "--shell-png-frames", "sixty"},
        {"TevraPlayer", "--shell-audio-wav"},
        {"TevraPlayer", "--shell-audio-wav", ""},
        {"TevraPlayer", "--shell-audio-wav", "/dev/null/sound.wav"},
        {"TevraPlayer", "--shell-ca-file"},
        {"TevraPlayer", "--shell-ca-file", "/nonexistent/tevra/ca.pem"},
    };
    for (const auto& words : cases)
    {
        std::vector<std::string> storage(words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& word : storage)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(storage.size());
        ShellOptions options;
        // A capture has to end before the next one starts. The expectation that reads it runs in
        // every pass, because the one before it does not leave the loop.
        testing::internal::CaptureStderr();
        EXPECT_EQ(kShellOptionsError, ExtractShellOptions(argc, argv.data(), options)) << words.back();
        EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Usage: ")) << words.back();
    }
    // The screen still has its default rate, so none of the refused values got through.
    EXPECT_EQ(60, UIScreen::mainScreen()->maximumFramesPerSecond());
}

TEST_F(ShellOptionsTest, HelpPrintsTheUsageOnStandardOutputAndAppliesNothing)
{
    // --help stands after a valid option, which shows that the arguments are read to the end
    // before any of them is applied.
    Arguments arguments{"TevraPlayer", "--shell-virtual-clock", "--help", "-batchmode"};
    ShellOptions options;
    testing::internal::CaptureStdout();
    EXPECT_EQ(kShellOptionsHelp, ExtractShellOptions(arguments.argc, arguments.argv(), options));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("Usage: TevraPlayer "));
    EXPECT_FALSE(NSRunLoop::mainRunLoop()->usesVirtualClock()) << "nothing is applied";
    EXPECT_FALSE(PreloadManager::IsFrameLockedLoading());
}

TEST_F(ShellOptionsTest, TheUsageListsEveryEventTheEventsFileTakes)
{
    // One line of each kind, in the order of the kinds: a kind added without a line here fails
    // the kind check below.
    const char* const lines[] = {
        "1 rotate 3",
        "1 resign",
        "1 activate",
        "1 screen-connect 800x600",
        "1 screen-disconnect 1",
        "1 touch began 0 1 1",
        "1 key w",
        "1 text hello",
        "1 text-done",
        "1 text-cancel",
        "1 controller-connect Acme basic",
        "1 controller-disconnect 1",
        "1 controller-button 1 a 1",
        "1 controller-axis 1 lx 0",
        "1 controller-pause 1",
        "1 open-url mechs://arena",
        "1 user-activity https://mechs.example",
        "1 local-notification Ready",
        "1 background-url-session downloads",
        "1 status-bar-orientation 2",
    };
    testing::internal::CaptureStdout();
    // Captured from standard output because that is the stream passed in.
    PrintShellUsage("TevraPlayer", stdout);
    const std::string usage = testing::internal::GetCapturedStdout();
    // Counts the lines and is compared with each parsed kind, which relies on the kinds being
    // numbered from 0 without gaps.
    int kind = 0;
    for (const char* line : lines)
    {
        std::vector<ShellEvent> events;
        ShellEventsError error;
        ASSERT_TRUE(ParseShellEvents(line, events, error)) << line << ": " << error.message;
        EXPECT_EQ(kind++, static_cast<int>(events[0].kind)) << line;
        // Takes the word after "1 ". In "1 rotate 3" the next blank is at index 8, so 8 - 2 = 6
        // characters give "rotate". In "1 resign" there is none; the count is then huge, and
        // substr cuts it at the end of the string.
        const std::string name = std::string(line).substr(2, std::string(line).find(' ', 2) - 2);
        // The usage may show a name with arguments after it, alone at the end of its line, or as a
        // further choice after a bar.
        const bool listed = usage.find("<tick> " + name + " ") != std::string::npos ||
                            usage.find("<tick> " + name + "\n") != std::string::npos ||
                            usage.find("| " + name) != std::string::npos;
        EXPECT_TRUE(listed) << name << " is missing from the usage:\n" << usage;
    }
    // Catches a kind added at the end of the enumeration, which the comparison inside the loop
    // would never reach. The constant named here has to stay the last kind.
    EXPECT_EQ(kShellEventStatusBarOrientation + 1, kind) << "every kind has its line";
}
