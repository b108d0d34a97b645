#include <gtest/gtest.h>
#include <string>
#include "PlatformDependent/iPhonePlayer/ShellAccessors.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
class ShellAccessorsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        ASSERT_EQ(nullptr, GetPlayerSettings());
    }
    PlayerSettings& InstallSettings() { return m_Settings.Install(); }

    TestManagerSlot<PlayerSettings> m_Settings{ManagerContext::kPlayerSettings};
};
} // namespace

TEST_F(ShellAccessorsTest, DeferredGestureEdgesFollowTheModeBits)
{
    PlayerSettings& settings = InstallSettings();
    struct Case
    {
        int mode;
        bool top, left, bottom, right;
    };
    const Case cases[] = {
        {0, false, false, false, false}, {5, true, false, true, false},  {10, false, true, false, true},
        {15, true, true, true, true},    {8, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        settings.deferSystemGesturesMode = c.mode;
        EXPECT_EQ(c.top, DeferSystemGesturesTopEdge() != 0);
        EXPECT_EQ(c.left, DeferSystemGesturesLeftEdge() != 0);
        EXPECT_EQ(c.bottom, DeferSystemGesturesBottomEdge() != 0);
        EXPECT_EQ(c.right, DeferSystemGesturesRightEdge() != 0);
    }
}

TEST_F(ShellAccessorsTest, SettingsAreReadWhenAskedAndAnswerNothingBeforeTheyLoad)
{
    EXPECT_FALSE(GetUseOSAutorotation());
    EXPECT_EQ(0, GetAccelerometerFrequency());
    EXPECT_FALSE(GetUseCustomAppBackgroundBehavior());
    EXPECT_FALSE(GetHideHomeButton());
    EXPECT_EQ(0, DeferSystemGesturesTopEdge());

    PlayerSettings& settings = InstallSettings();
    settings.useOSAutorotation = true;
    settings.accelerometerFrequency = 60;
    settings.iosUseCustomAppBackgroundBehavior = true;
    settings.hideHomeButton = true;
    EXPECT_TRUE(GetUseOSAutorotation());
    EXPECT_EQ(60, GetAccelerometerFrequency());
    EXPECT_TRUE(GetUseCustomAppBackgroundBehavior());
    EXPECT_TRUE(GetHideHomeButton());
    settings.useOSAutorotation = false;
    settings.iosUseCustomAppBackgroundBehavior = false;
    EXPECT_FALSE(GetUseOSAutorotation());
    EXPECT_FALSE(GetUseCustomAppBackgroundBehavior());
}

TEST_F(ShellAccessorsTest, DeepLinksAreStoredInTheSettingsAndDroppedWithAWarningBeforeThem)
{
    {
        LogCapture capture;
        SetDeepLinkURL("tevra://early");
        EXPECT_TRUE(capture.Contains("tevra://early")) << capture.Text();
    }
    PlayerSettings& settings = InstallSettings();
    SetDeepLinkURL("tevra://battle?map=2");
    EXPECT_STREQ("tevra://battle?map=2", settings.GetDeepLinkURL().c_str());
    SetDeepLinkURL(nullptr);
    EXPECT_STREQ("", settings.GetDeepLinkURL().c_str());
}

TEST(ShellAccessors, DeviceFactsAreTheShellsAnswers)
{
    ASSERT_NE(nullptr, GetDeviceModel());
    EXPECT_STRNE("", GetDeviceModel());
    ASSERT_NE(nullptr, GetVendorIdentifier());
    EXPECT_EQ(36u, std::string(GetVendorIdentifier()).size());
}

TEST(ShellAccessors, TheFirstUnhandledExceptionRecordIsKeptAsPrivateCopies)
{
    EXPECT_FALSE(HasUnhandledExceptionTexts());
    EXPECT_EQ(nullptr, GetUnhandledExceptionName());
    std::string name = "NullReferenceException";
    std::string message = "Object reference not set";
    StoreUnhandledExceptionTexts(name.c_str(), message.c_str(), nullptr);
    name.assign("overwritten");
    message.assign("overwritten");
    StoreUnhandledExceptionTexts("Second", "second", "second");
    EXPECT_TRUE(HasUnhandledExceptionTexts());
    EXPECT_STREQ("NullReferenceException", GetUnhandledExceptionName());
    EXPECT_STREQ("Object reference not set", GetUnhandledExceptionMessage());
    EXPECT_STREQ("", GetUnhandledExceptionStackTrace());
}
