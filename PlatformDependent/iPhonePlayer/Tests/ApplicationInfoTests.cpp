#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIApplication.h"
#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include "PlatformDependent/iPhonePlayer/SystemLanguage.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
std::string Profile(const std::string& dictionary)
{
    // The property list inside the binary signature envelope of a profile.
    return std::string("0\x82\x1f\x00binary", 10) +
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict><key>Name</key><string>Mechs &amp; more</string>" +
           dictionary + "</dict></plist>" + std::string("\x00\xa0signature", 11);
}

int32_t ModeOf(const std::string& bytes)
{
    return InstallModeFromProvisioningProfile(bytes.data(), bytes.size());
}
} // namespace

TEST(ApplicationInfo, InstallModeFromTheProvisioningProfile)
{
    EXPECT_EQ(ApplicationInfo::kInstallModeStore, ModeOf(""));
    EXPECT_EQ(ApplicationInfo::kInstallModeEnterprise, ModeOf(Profile("<key>ProvisionsAllDevices</key><true/>")));
    const std::string devices = "<key>ProvisionedDevices</key><array><string>00008030</string></array>";
    EXPECT_EQ(ApplicationInfo::kInstallModeDevelopment,
              ModeOf(Profile(devices + "<key>Entitlements</key><dict><key>get-task-allow</key><true/></dict>")));
    EXPECT_EQ(ApplicationInfo::kInstallModeAdHoc,
              ModeOf(Profile(devices + "<key>Entitlements</key><dict><key>get-task-allow</key><false/></dict>")));
    EXPECT_EQ(ApplicationInfo::kInstallModeAdHoc, ModeOf(Profile(devices)));
    EXPECT_EQ(ApplicationInfo::kInstallModeStore,
              ModeOf(Profile("<key>ProvisionedDevices</key><array/><key>ProvisionsAllDevices</key><false/>")));
    // A profile that does not read is the store's.
    EXPECT_EQ(ApplicationInfo::kInstallModeStore, ModeOf(Profile("<key>ProvisionsAllDevices</key><true>")));
    EXPECT_EQ(ApplicationInfo::kInstallModeStore, ModeOf("<plist><dict><key>ProvisionsAllDevices</key><true/>"));
    std::string deep = "<plist>";
    for (int i = 0; i < 100000; ++i)
        deep += "<array>";
    EXPECT_EQ(ApplicationInfo::kInstallModeStore, ModeOf(deep + "</plist>"));
}

TEST(ApplicationInfo, RecordIsProcessWideAndNamedAfterTheBundle)
{
    ApplicationInfo& info = GetApplicationInfo();
    EXPECT_EQ(&info, &GetApplicationInfo());
    EXPECT_FALSE(info.GetApplicationName().empty()); // named after the bundle folder
    // The test executable's folder has no provisioning profile: a store install.
    EXPECT_EQ(ApplicationInfo::kInstallModeStore, info.GetInstallMode());
    EXPECT_STREQ("Apple Store", info.GetInstallerName().c_str());
}

TEST(ApplicationInfo, LanguageCodesMapToTheEnginesNumbers)
{
    struct Case
    {
        const char* code;
        int language;
    };
    const Case cases[] = {{"zh-Hant-TW", 41}, {"zh-Hans-CN", 40}, {"zh", 6},  {"zh-HK", 41}, {"zh-TW", 41},
                          {"pt-BR", 28},      {"hr", 31},         {"sr", 31}, {"xx", 42},    {"en-GB", 10},
                          {"iw", 17},         {"nb-NO", 26},      {"e", 42},  {"", 42}};
    for (const Case& test : cases)
        EXPECT_EQ(test.language, LanguageCodeToSystemLanguage(test.code)) << test.code;
    EXPECT_EQ(42, LanguageCodeToSystemLanguage(nullptr));
    const int language = GetSystemLanguage();
    EXPECT_TRUE(language >= 0 && language <= 42);
    EXPECT_EQ(language, GetSystemLanguage());
}

TEST(ApplicationInfo, IdleTimer)
{
    SetIdleTimerEnabled(false);
    EXPECT_FALSE(IsIdleTimerEnabled());
    EXPECT_TRUE(UIApplication::sharedApplication()->isIdleTimerDisabled());
    SetIdleTimerEnabled(true);
    EXPECT_TRUE(IsIdleTimerEnabled());
}

namespace
{
class ApplicationBundleTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        MakeFolder("Game.app");
        ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("Game.app").c_str()));
    }
    void TearDown() override
    {
        NSBundle::SetMainBundlePath(nullptr);
        TemporaryFolderTest::TearDown();
    }
};
} // namespace

TEST_F(ApplicationBundleTest, IdentifierAndVersionFromTheInformationDictionary)
{
    WriteFile("Game.app/Info.plist", R"({"CFBundleIdentifier": "com.example.mechs",
                                         "CFBundleShortVersionString": "1.2", "CFBundleVersion": "345"})");
    ApplicationInfo info;
    EXPECT_STREQ("com.example.mechs", info.GetApplicationIdentifier().c_str());
    EXPECT_STREQ("1.2", info.GetVersion().c_str());
    EXPECT_STREQ("Game.app", info.GetApplicationName().c_str());

    WriteFile("Game.app/Info.plist", R"({"CFBundleVersion": "345"})");
    NSBundle::SetMainBundlePath(PathOf("Game.app").c_str()); // read the dictionary again
    ApplicationInfo buildOnly;
    EXPECT_STREQ("345", buildOnly.GetVersion().c_str());

    // Without either (and without player settings) the version is not known yet.
    WriteFile("Game.app/Info.plist", R"({"CFBundleShortVersionString": 12})");
    NSBundle::SetMainBundlePath(PathOf("Game.app").c_str());
    ApplicationInfo none;
    EXPECT_STREQ("", none.GetVersion().c_str());
    EXPECT_STREQ("", none.GetApplicationIdentifier().c_str());
}

TEST_F(ApplicationBundleTest, InstallModeFromTheBundlesProfile)
{
    WriteFile("Game.app/embedded.mobileprovision", Profile("<key>ProvisionsAllDevices</key><true/>"));
    ApplicationInfo info;
    EXPECT_EQ(ApplicationInfo::kInstallModeEnterprise, info.GetInstallMode());
    EXPECT_STREQ("", info.GetInstallerName().c_str());
}

TEST_F(ApplicationBundleTest, LaunchStoryboardNameIsCopiedOnce)
{
    // The first answer is kept for the process, and other tests of this executable (the launch's)
    // may have asked already: the question is put in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WriteFile("Game.app/Info.plist", R"({"UILaunchStoryboardName": "LaunchScreen"})");
    EXPECT_EXIT(
        {
            NSBundle::SetMainBundlePath(PathOf("Game.app").c_str());
            const char* name = GetLaunchStoryboardName();
            const bool first = name != nullptr && strcmp(name, "LaunchScreen") == 0;
            WriteFile("Game.app/Info.plist", R"({"UILaunchStoryboardName": "Other"})");
            NSBundle::SetMainBundlePath(PathOf("Game.app").c_str());
            const bool kept = GetLaunchStoryboardName() == name && strcmp(GetLaunchStoryboardName(), "LaunchScreen") == 0;
            fprintf(stderr, "first %d kept %d\n", first, kept);
            _exit(first && kept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "first 1 kept 1");
}
