/*
 * Checks the connect settings object and the lookup of an old analytics user id in files under a
 * root folder. The settings tests work on a real engine object and cover its defaults, the tie
 * between analytics and purchasing, and what a reset keeps. The user id tests write small "values"
 * files into a temporary folder and compare the text found, with an empty string standing for no
 * id.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include "Modules/TevraAnalytics/TevraConnectSettings.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// Owns one settings object for the length of a scope, so it is destroyed even when a fatal
// assertion leaves the test early.
struct ConnectSettingsObject
{
    TevraConnectSettings* settings = CreateObjectFromCode<TevraConnectSettings>();
    ~ConnectSettingsObject() { DestroySingleObject(settings); }
};
} // namespace

TEST(TevraConnectSettingsTest, DefaultsAndTheRecordsInTheirOrder)
{
    ConnectSettingsObject object;
    TevraConnectSettings& s = *object.settings;
    EXPECT_FALSE(s.m_Enabled);
    EXPECT_FALSE(s.m_TestMode);
    EXPECT_EQ(0, s.m_TestInitMode);
    EXPECT_TRUE(s.m_EventUrl.empty() && s.m_EventOldUrl.empty() && s.m_ConfigUrl.empty());
    EXPECT_EQ(10u, s.m_CrashReporting.m_LogBufferSize);
    EXPECT_TRUE(s.m_Analytics.m_InitializeOnStartup);
    EXPECT_TRUE(s.m_Ads.m_InitializeOnStartup);
    EXPECT_FALSE(s.m_Analytics.m_TestMode || s.m_Ads.m_TestMode || s.m_Purchasing.m_TestMode);
    // The list holds addresses, so the comparison fails on a changed order as well as on records
    // that are not the object's own members.
    const std::vector<BaseConnectSettings*> expected = {&s.m_CrashReporting, &s.m_Purchasing, &s.m_Analytics,
                                                        &s.m_Ads, &s.m_PerformanceReporting};
    EXPECT_EQ(expected, s.GetSubSettings());
    for (BaseConnectSettings* record : s.GetSubSettings())
    {
        EXPECT_EQ(&s, record->m_Owner);
        EXPECT_FALSE(record->m_Enabled);
    }
}

TEST(TevraConnectSettingsTest, PurchasingNeverStaysOnWithoutAnalytics)
{
    struct SiblingCase
    {
        bool analyticsBefore, purchasingBefore;
        bool purchasing; // which record is set
        bool value;
        bool analyticsAfter, purchasingAfter;
    };
    const SiblingCase cases[] = {
        {false, false, true, true, true, true},   // enabling purchasing enables analytics
        {true, true, false, false, false, false}, // disabling analytics disables purchasing
        {true, true, true, false, true, false},   // disabling purchasing leaves analytics on
        {false, false, false, true, true, false}, // enabling analytics leaves purchasing off
    };
    for (const SiblingCase& test : cases)
    {
        ConnectSettingsObject object;
        TevraConnectSettings& s = *object.settings;
        // StoreEnabled sets up the starting state of both records. The call under test is the
        // single SetEnabled below, made on the record the case selects.
        s.m_Analytics.StoreEnabled(test.analyticsBefore);
        s.m_Purchasing.StoreEnabled(test.purchasingBefore);
        if (test.purchasing)
            s.m_Purchasing.SetEnabled(test.value);
        else
            s.m_Analytics.SetEnabled(test.value);
        EXPECT_EQ(test.analyticsAfter, s.m_Analytics.m_Enabled);
        EXPECT_EQ(test.purchasingAfter, s.m_Purchasing.m_Enabled);
    }
}

TEST(TevraConnectSettingsTest, ResetKeepsTheEndpointsAndClearsTheGameId)
{
    ConnectSettingsObject object;
    TevraConnectSettings& s = *object.settings;
    // Values that Reset should restore are first moved off their defaults, for instance the log
    // buffer size from 10 to 99; otherwise the checks would pass even if Reset did nothing.
    s.m_Enabled = s.m_TestMode = true;
    s.m_TestInitMode = 3;
    s.m_EventUrl = "https://events.test";
    s.m_ConfigUrl = "https://config.test";
    s.m_CrashReporting.m_EventUrl = "https://crash.test";
    s.m_CrashReporting.m_LogBufferSize = 99;
    s.m_Ads.m_GameId = "game";
    s.m_Ads.m_InitializeOnStartup = false;
    s.m_Analytics.StoreEnabled(true);
    s.Reset();
    EXPECT_FALSE(s.m_Enabled || s.m_TestMode || s.m_Analytics.m_Enabled);
    EXPECT_EQ(0, s.m_TestInitMode);
    EXPECT_EQ("https://events.test", s.m_EventUrl);
    EXPECT_EQ("https://config.test", s.m_ConfigUrl);
    EXPECT_EQ("https://crash.test", s.m_CrashReporting.m_EventUrl);
    EXPECT_EQ(10u, s.m_CrashReporting.m_LogBufferSize);
    EXPECT_TRUE(s.m_Ads.m_GameId.empty());
    EXPECT_TRUE(s.m_Ads.m_InitializeOnStartup);
}

class LegacyAnalyticsUserIdTest : public TemporaryFolderTest
{
protected:
    // The folder is created first because a test may name a nested one such as "Cloud/Analytics".
    // A failed assertion here ends only this helper and not the test that called it.
    void WriteValues(const std::string& folder, const std::string& content)
    {
        const std::string path = m_Root + "/Tevra/project/" + folder;
        ASSERT_EQ(0, system(("mkdir -p '" + path + "'").c_str()));
        WriteFile("Tevra/project/" + folder + "/values", content);
    }
    std::string Read() { return ReadLegacyAnalyticsUserId(m_Root.c_str(), "project").c_str(); }
};

TEST_F(LegacyAnalyticsUserIdTest, TheValueBetweenTheKeyAndTheNextQuote)
{
    EXPECT_EQ("", Read()); // no folder at all
    struct ValuesCase
    {
        const char* content;
        const char* expected;
    };
    // The file is searched as text and not parsed as JSON, so the cases without braces work too.
    // The value starts after the exact text "userid":" and ends at the next quote, even an escaped
    // one: a\"b gives a and a backslash.
    const ValuesCase cases[] = {
        {"{\"sessionid\":\"1\",\"userid\":\"abc\",\"x\":2}", "abc"},
        {"{\"userid\":\"abc", ""},             // cut short before the closing quote
        {"", ""},                              // empty file
        {"{\"userid\": \"abc\"}", ""},         // not the exact key text
        {"\"userid\":\"a\\\"b\"", "a\\"},      // escapes are not interpreted
        {"\"userid\":\"first\" \"userid\":\"second\"", "first"},
    };
    for (const ValuesCase& test : cases)
    {
        // Each case overwrites the same file, so no content from an earlier case remains.
        WriteValues("Analytics", test.content);
        EXPECT_EQ(test.expected, Read()) << test.content;
    }
}

TEST_F(LegacyAnalyticsUserIdTest, TheCloudFolderOnlyWhenTheFirstFileDoesNotOpen)
{
    WriteValues("Cloud/Analytics", "{\"userid\":\"cloud\"}");
    EXPECT_EQ("cloud", Read());
    // The first file now opens but lacks the key. The result is empty and not "cloud", since the
    // second folder stands in for a missing file and not for a missing key.
    WriteValues("Analytics", "{\"no\":\"key\"}");
    EXPECT_EQ("", Read());
}
