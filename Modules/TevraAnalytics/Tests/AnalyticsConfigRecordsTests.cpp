#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/TevraAnalytics/AnalyticsConfigRecords.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
AnalyticsCoreConfig::ConfigValue ReadConnectEntry(const std::string& connect,
                                                  AnalyticsCoreConfig::ConfigValue config = {})
{
    JSONRead reader(("{\"connect\":" + connect + "}").c_str());
    reader.Transfer(config, "connect");
    return config;
}
} // namespace

TEST(AnalyticsConfigRecords, DefaultsSurviveAnEmptyEntry)
{
    const AnalyticsCoreConfig::ConfigValue config = ReadConnectEntry("{}");
    EXPECT_TRUE(config.enabled);
    EXPECT_FALSE(config.limitUserTracking || config.playerOptedOut);
    EXPECT_EQ(-1, config.protocolVersion);
    EXPECT_EQ((std::vector<int32_t>{60, 120, 120, 300, 600, 900}), config.appRunningTimeoutInSec);
    EXPECT_EQ(1800, config.session.resumeTimeoutInSec);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 30, 60, 120, 300}), config.session.dispatchRetryInSec);
    EXPECT_EQ(300u, config.session.grouping.maxNumInQueue);
    EXPECT_EQ(30u, config.session.grouping.maxNumInGroup);
    EXPECT_EQ(2592000u, config.session.grouping.archivedSessionExpiryTimeInSec);
    EXPECT_EQ(60u, config.session.grouping.maxContinuousRequestTimeoutInSec);
    EXPECT_TRUE(config.events.limits.entries.empty());
}

TEST(AnalyticsConfigRecords, DelayListsTakeOnlyTheirFirstTwentyNonZeroEntries)
{
    std::string many = "[";
    for (int i = 1; i <= 25; ++i)
        many += std::to_string(i) + (i < 25 ? "," : "]");
    const std::vector<int32_t> kRetries = {1, 2, 30, 60, 120, 300};
    const std::vector<int32_t> kRunning = {60, 120, 120, 300, 600, 900};
    std::vector<int32_t> first20;
    for (int32_t i = 1; i <= 20; ++i)
        first20.push_back(i);
    struct DelayCase
    {
        std::string json;
        std::vector<int32_t> retries; // what "dispatch_retry_in_sec" gives
        std::vector<int32_t> running; // what "app_running_timeout_in_sec" gives
    };
    const std::vector<DelayCase> cases = {
        {"[0,5,0,7]", {5, 7}, {5, 7}},
        {"[]", kRetries, kRunning},
        {"[0,0]", kRetries, kRunning},
        {"\"x\"", kRetries, kRunning},
        {many, first20, first20},
    };
    for (const DelayCase& test : cases)
    {
        LogCapture capture;
        const AnalyticsCoreConfig::ConfigValue config =
            ReadConnectEntry("{\"session\":{\"dispatch_retry_in_sec\":" + test.json + "},\"app_running_timeout_in_sec\":" +
                             test.json + "}");
        EXPECT_EQ(test.retries, config.session.dispatchRetryInSec) << test.json;
        EXPECT_EQ(test.running, config.appRunningTimeoutInSec) << test.json;
    }
}

TEST(AnalyticsConfigRecords, ScalarsFollowTheReadersRules)
{
    struct ScalarCase
    {
        const char* json;
        bool enabled;
        int32_t resume;
        uint32_t inGroup;
    };
    const ScalarCase cases[] = {
        {"{\"enabled\":\"yes\"}", false, 1800, 30},
        {"{\"enabled\":2}", true, 1800, 30},
        {"{\"enabled\":false,\"session\":{\"resume_timeout_in_sec\":0}}", false, 1800, 30},
        {"{\"session\":{\"resume_timeout_in_sec\":\"90\",\"grouping\":{\"max_num_in_group\":\"x\"}}}", true, 90, 0},
        {"{\"session\":{\"resume_timeout_in_sec\":\"soon\"}}", true, 1800, 30},
    };
    for (const ScalarCase& test : cases)
    {
        const AnalyticsCoreConfig::ConfigValue config = ReadConnectEntry(test.json);
        EXPECT_EQ(test.enabled, config.enabled) << test.json;
        EXPECT_EQ(test.resume, config.session.resumeTimeoutInSec) << test.json;
        EXPECT_EQ(test.inGroup, config.session.grouping.maxNumInGroup) << test.json;
    }
    const AnalyticsCoreConfig::ConfigValue opted = ReadConnectEntry("{\"player_opted_out\":true}");
    EXPECT_FALSE(opted.AllowsSending());
    EXPECT_TRUE(ReadConnectEntry("{}").AllowsSending());
}

TEST(AnalyticsConfigRecords, LimitMapsFromObjectsPairsNullAndOtherKinds)
{
    AnalyticsCoreConfig::ConfigValue config =
        ReadConnectEntry("{\"events\":{\"limits\":{\"a\":{\"limits\":3},\"b\":{}}}}");
    ASSERT_EQ(2u, config.events.limits.entries.size());
    const LimitEventConfig& a = config.events.limits.entries["a"];
    EXPECT_EQ(3u, a.limits);
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(100u, a.maxEventPerHour);
    EXPECT_EQ(10u, a.maxNumOfItems);
    EXPECT_EQ(500u, a.maxTotalItemsSize);

    // The first pair of a name wins; a missing "second" gives the defaults.
    config = ReadConnectEntry(
        "{\"events\":{\"limits\":[{\"first\":\"a\"},{\"first\":\"a\",\"second\":{\"limits\":9}},7,"
        "{\"second\":{\"max_event_per_hour\":4,\"continuous_event_config\":{\"period\":2.5,\"custom\":true}}}]}}");
    ASSERT_EQ(2u, config.events.limits.entries.size());
    EXPECT_EQ(100u, config.events.limits.entries["a"].limits);
    EXPECT_EQ(100u, config.events.limits.entries[""].maxEventPerHour); // 7 counts as an empty pair first

    // A number keeps the map and says so; null empties it; no "limits" keeps it.
    {
        LogCapture capture;
        config = ReadConnectEntry("{\"events\":{\"limits\":5}}", config);
        EXPECT_TRUE(capture.Contains("Unexpected node type."));
    }
    EXPECT_EQ(2u, config.events.limits.entries.size());
    config = ReadConnectEntry("{\"events\":{}}", config);
    EXPECT_EQ(2u, config.events.limits.entries.size());
    config = ReadConnectEntry("{\"events\":{\"limits\":null}}", config);
    EXPECT_TRUE(config.events.limits.entries.empty());
}

TEST(AnalyticsConfigRecords, TheServiceRecordFollowsEachDocumentsEnabledFlag)
{
    AnalyticsServiceConfig::ConfigValue service;
    const char* documents[] = {
        "{\"analytics\":{\"enabled\":false}}", "{\"analytics\":{}}", "{\"analytics\":{\"enabled\":\"TRUE\"}}",
        "{\"analytics\":{\"enabled\":0}}", "{\"other\":1}", "{\"analytics\":3}"};
    const bool expected[] = {false, false, true, false, false, false};
    for (size_t i = 0; i < std::size(documents); ++i)
    {
        JSONRead reader(documents[i]);
        reader.Transfer(service, "analytics");
        EXPECT_EQ(expected[i], service.enabled) << documents[i];
    }
    JSONRead custom("{\"analytics\":{\"events\":{\"custom_event\":{\"limits\":5}}}}");
    custom.Transfer(service, "analytics");
    EXPECT_EQ(5u, service.events.customEvent.limits);
    EXPECT_EQ(100u, service.events.customEvent.maxEventPerHour);
    EXPECT_EQ(10u, service.events.customEvent.maxNumOfItems);
    EXPECT_EQ(500u, service.events.customEvent.maxTotalItemsSize);
}
