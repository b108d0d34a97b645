/*
 * Exercises typed preferences and the defaults read from a settings bundle, using files in a
 * temporary folder. The fixture points the home directory and the main bundle at that folder
 * before each test body runs, so the identifier in Info.plist decides which store file is used.
 * Panes written by WritePane are read either through RegisterSettingsDefaults, which makes their
 * defaults visible to PlayerPrefs, or through LoadSettingsDefaults, which fills a dictionary the
 * test inspects directly. The panes must be on disk before either call.
 */
#include <gtest/gtest.h>
#include <string>
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/SettingsBundle.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// Copies by length rather than up to the first null character, so an embedded null would still
// show up in a comparison.
std::string Str(const core::string& s)
{
    return std::string(s.c_str(), s.size());
}

// A home folder and a bundle of the test's own; the standard store follows them.
class PlayerPrefsTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        MakeFolder("home");
        MakeFolder("Game.app");
        // The identifier becomes the store's file name: com.example.mechs gives
        // com.example.mechs.json, the path the first test expects.
        WriteFile("Game.app/Info.plist", "{\"CFBundleIdentifier\": \"com.example.mechs\"}");
        ASSERT_TRUE(foundation::SetHomeDirectory(PathOf("home").c_str()));
        ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("Game.app").c_str()));
    }

    void TearDown() override
    {
        foundation::SetHomeDirectory(nullptr);
        NSBundle::SetMainBundlePath(nullptr);
        TemporaryFolderTest::TearDown();
    }

    // The specifiers are the inside of the array: comma-separated objects without the surrounding
    // brackets. The bundle folder is made on first use, so a test may write several panes, or
    // create the empty folder itself beforehand.
    void WritePane(const std::string& name, const std::string& specifiers)
    {
        if (!PathExists("Game.app/Settings.bundle"))
            MakeFolder("Game.app/Settings.bundle");
        WriteFile("Game.app/Settings.bundle/" + name + ".plist", "{\"PreferenceSpecifiers\": [" + specifiers + "]}");
    }
};
} // namespace

TEST_F(PlayerPrefsTest, ValuesLiveInTheApplicationsStoreUnderTheHomeFolder)
{
    EXPECT_TRUE(PlayerPrefs::SetInt("level", -42));
    EXPECT_TRUE(PlayerPrefs::SetFloat("volume", 0.75f));
    EXPECT_TRUE(PlayerPrefs::SetString("pilot", "Ada"));
    EXPECT_EQ(-42, PlayerPrefs::GetInt("level", 0));
    EXPECT_EQ(0.75f, PlayerPrefs::GetFloat("volume", 0.0f));
    EXPECT_EQ("Ada", Str(PlayerPrefs::GetString("pilot", "")));
    EXPECT_EQ(PathOf("home/.local/share/Preferences/com.example.mechs.json"),
              NSUserDefaults::standardUserDefaults()->path());
    // The file is read straight after the setters with no explicit save, so a setter must have
    // written to disk by the time it returns.
    EXPECT_NE(std::string::npos, ReadFile("home/.local/share/Preferences/com.example.mechs.json").find("\"pilot\""));

    PlayerPrefs::DeleteKey("pilot");
    EXPECT_FALSE(PlayerPrefs::HasKey("pilot"));
    EXPECT_EQ("none", Str(PlayerPrefs::GetString("pilot", "none")));
}

TEST_F(PlayerPrefsTest, AtSignsAndUnderscoresNameOnePreference)
{
    EXPECT_TRUE(PlayerPrefs::SetInt("best@arena", 12));
    EXPECT_EQ(12, PlayerPrefs::GetInt("best_arena", 0));
    EXPECT_TRUE(PlayerPrefs::HasKey("best@arena"));
    // Each at sign becomes one underscore and existing underscores stay, without merging: "@_"
    // turns into two. Two keys that differ only in these characters therefore share one value.
    EXPECT_EQ("a_b__c", Str(MakePrefsKey("a@b@_c")));
}

TEST_F(PlayerPrefsTest, AReadOfAnotherKindAnswersTheDefault)
{
    ASSERT_TRUE(PlayerPrefs::SetFloat("f", 2.5f));
    ASSERT_TRUE(PlayerPrefs::SetInt("i", 3));
    ASSERT_TRUE(PlayerPrefs::SetString("s", "7"));
    // Nothing is converted between kinds: 2.5 is not cut to 2, 3 is not widened to 3.0 and the
    // text "7" is not parsed. The default of -1 differs from each stored value, so a conversion
    // would be noticed.
    EXPECT_EQ(-1, PlayerPrefs::GetInt("f", -1));
    EXPECT_EQ(-1.0f, PlayerPrefs::GetFloat("i", -1.0f));
    EXPECT_EQ("default", Str(PlayerPrefs::GetString("i", "default")));
    EXPECT_EQ(-1, PlayerPrefs::GetInt("s", -1));
    EXPECT_EQ(-1, PlayerPrefs::GetInt("missing", -1));
}

TEST_F(PlayerPrefsTest, SettingsBundleDefaultsAreRegistered)
{
    WritePane("Root", R"({"Type": "PSSliderSpecifier", "Key": "sb_volume", "DefaultValue": 0.5},
                        {"Type": "PSToggleSwitchSpecifier", "Key": "sb_music", "DefaultValue": true},
                        {"Type": "PSTextFieldSpecifier", "Key": "sb_pilot", "DefaultValue": "Rookie"},
                        {"Type": "PSTextFieldSpecifier", "Key": "sb_rounds", "DefaultValue": 3},
                        {"Type": "PSGroupSpecifier", "Title": "no key"},
                        {"Type": "PSTextFieldSpecifier", "Key": "sb_nodefault"},
                        {"Key": "sb_override", "DefaultValue": 1},
                        {"Type": "PSChildPaneSpecifier", "File": "Audio"},
                        {"Key": "sb_late", "DefaultValue": 1})");
    // Items apply in document order and the last one wins. Root sets sb_override to 1, then Audio,
    // at its place in the list, sets it to 2; Audio sets sb_late to 2, then Root's final item sets
    // it to 1.
    WritePane("Audio", R"({"Key": "sb_override", "DefaultValue": 2}, {"Key": "sb_late", "DefaultValue": 2})");
    RegisterSettingsDefaults();

    EXPECT_EQ(0.5f, PlayerPrefs::GetFloat("sb_volume", 0.0f));
    EXPECT_EQ(-1, PlayerPrefs::GetInt("sb_volume", -1));
    // A boolean default answers an integer read, true as 1, whereas the real 0.5 and the integer 3
    // are not converted for a read of the other kind.
    EXPECT_EQ(1, PlayerPrefs::GetInt("sb_music", -1));
    EXPECT_EQ("Rookie", Str(PlayerPrefs::GetString("sb_pilot", "")));
    EXPECT_EQ(3, PlayerPrefs::GetInt("sb_rounds", 0));
    EXPECT_EQ(-1.0f, PlayerPrefs::GetFloat("sb_rounds", -1.0f));
    EXPECT_FALSE(PlayerPrefs::HasKey("sb_nodefault"));
    // The child pane overrides earlier items of its parent; later parent items override it.
    EXPECT_EQ(2, PlayerPrefs::GetInt("sb_override", 0));
    EXPECT_EQ(1, PlayerPrefs::GetInt("sb_late", 0));

    // A default stays visible after the stored value is deleted, and is never written.
    EXPECT_TRUE(PlayerPrefs::HasKey("sb_music"));
    ASSERT_TRUE(PlayerPrefs::SetInt("sb_music", 0));
    EXPECT_EQ(0, PlayerPrefs::GetInt("sb_music", -1));
    PlayerPrefs::DeleteKey("sb_music");
    EXPECT_TRUE(PlayerPrefs::HasKey("sb_music"));
    EXPECT_EQ(1, PlayerPrefs::GetInt("sb_music", -1));
    // The file exists because sb_music was stored above, so the missing sb_volume shows that
    // saving one key does not carry the registered defaults along.
    EXPECT_EQ(std::string::npos, ReadFile("home/.local/share/Preferences/com.example.mechs.json").find("sb_volume"));
}

TEST_F(PlayerPrefsTest, APaneThatIncludesItselfIsReadOnce)
{
    WritePane("Root", R"({"Key": "cycle_root", "DefaultValue": 1}, {"Type": "PSChildPaneSpecifier", "File": "Loop"})");
    WritePane("Loop", R"({"Key": "cycle_loop", "DefaultValue": 2},
                         {"Type": "PSChildPaneSpecifier", "File": "Loop"},
                         {"Type": "PSChildPaneSpecifier", "File": "Root"},
                         {"Type": "PSChildPaneSpecifier", "File": "../../home/Escape"})");
    LogCapture capture;
    NSPropertyListValue defaults;
    ASSERT_TRUE(LoadSettingsDefaults(defaults));
    // Two keys in total: the repeated Loop and Root panes add nothing, nor does the item whose
    // path leads out of the bundle.
    ASSERT_EQ(2u, defaults.dictionary.size());
    EXPECT_EQ(1, defaults.Find("cycle_root")->integer);
    EXPECT_EQ(2, defaults.Find("cycle_loop")->integer);
    EXPECT_TRUE(capture.Contains("Loop.plist' is included more than once")) << capture.Text();
    EXPECT_TRUE(capture.Contains("Root.plist' is included more than once")) << capture.Text();
}

TEST_F(PlayerPrefsTest, NoSettingsBundleOrNoDefaultsRegisterNothing)
{
    NSPropertyListValue defaults;
    EXPECT_FALSE(LoadSettingsDefaults(defaults));
    MakeFolder("Game.app/Settings.bundle");
    EXPECT_FALSE(LoadSettingsDefaults(defaults)); // no root pane
    WritePane("Root", R"({"Type": "PSGroupSpecifier"})");
    EXPECT_FALSE(LoadSettingsDefaults(defaults));
    // The array and the object are left open, so parsing fails. Unlike an absent pane, this case
    // is also expected to leave a log message.
    WriteFile("Game.app/Settings.bundle/Root.plist", "{\"PreferenceSpecifiers\": [");
    LogCapture capture;
    EXPECT_FALSE(LoadSettingsDefaults(defaults));
    EXPECT_TRUE(capture.Contains("is unreadable")) << capture.Text();
}

TEST_F(PlayerPrefsTest, ASetterReportsAStoreThatCannotBeWritten)
{
    // Mode 0555 takes away write access to the home folder, so the store's folders cannot be
    // created beneath it. Permission bits do not hold back a privileged user, hence the checks run
    // without privileges.
    ASSERT_EQ(0, chmod(PathOf("home").c_str(), 0555));
    EXPECT_TRUE(RunWithoutPrivileges(
        []
        {
            LogCapture capture;
            // A failed write still leaves the value in memory: SetInt returns false, yet the later
            // GetInt answers 1 and not its default 0.
            return !PlayerPrefs::SetInt("level", 1) && !PlayerPrefs::SetFloat("volume", 1.0f) &&
                   !PlayerPrefs::SetString("pilot", "x") && capture.Contains("Cannot write") &&
                   PlayerPrefs::GetInt("level", 0) == 1;
        }));
}
