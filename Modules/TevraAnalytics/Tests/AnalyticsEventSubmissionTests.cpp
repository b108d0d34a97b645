/*
 * Drives events from their construction to the pending list of AnalyticsCoreStats, where they stay
 * as JSON lines because no dispatcher is attached. The first tests check the rendering and the
 * type names without a service. The fixture tests then send events through a service whose clock
 * is a plain member, which lets them step over the hourly window without waiting, and read the
 * parked lines back to see what was accepted, refused or announced. The later tests cover
 * registration limits, the stored values that decide whether device information is sent again,
 * submission from several threads, and the sensor mask.
 */
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Platform/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Modules/TevraAnalytics/AnalyticsCoreStats.h"
#include "Modules/TevraAnalytics/AnalyticsDeviceInfo.h"
#include "Modules/TevraAnalytics/AnalyticsEvents.h"
#include "Runtime/Serialize/StringTransfer.h"

using namespace TevraEngine::Analytics;

namespace
{
// The members of a rendered line with "ts" and "t_since_start" taken out (they vary).
std::string SubmissionTestShape(const core::string& line)
{
    // Each number is replaced by "#" and its key stays, so a test still sees that the member was
    // written and where: "ts":1234 becomes "ts":#. Only the first occurrence of each key is
    // changed, and a line without the key passes through as it is.
    std::string text = line.c_str();
    for (const char* key : {"\"ts\":", "\"t_since_start\":"})
    {
        const size_t at = text.find(key);
        if (at == std::string::npos)
            continue;
        // The search key includes the quotes and the colon, so this index is that of the first
        // digit.
        size_t end = at + strlen(key);
        while (end < text.size() && isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        text.replace(at + strlen(key), end - at - strlen(key), "#");
    }
    return text;
}

std::vector<std::string> SubmissionTestTypes(AnalyticsCoreStats& service)
{
    // The result keeps the order of the pending list, which lets tests compare positions as well
    // as counts.
    std::vector<std::string> types;
    for (const core::string& line : service.GetPendingEventJson())
    {
        JSONRead reader(line.c_str());
        core::string type;
        reader.Transfer(type, "type");
        types.push_back(type.c_str());
    }
    return types;
}

class AnalyticsSubmissionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Without this service the configuration accepts no events; the parking test switches it
        // off again to show that.
        m_Service.SetServiceEnabled("deviceStats", true);
        // The lambda reads the member at each call, so a test moves time by changing m_NowMs and
        // need not install the clock again.
        m_Service.SetStartupClock([this] { return m_NowMs; });
    }
    AnalyticsCoreStats m_Service;
    uint64_t m_NowMs = 1000;
};
} // namespace

TEST(AnalyticsEventRecords, LinesOfEachVersionAndKind)
{
    BaseAnalyticsEventWithParam plain("plain", 0);
    int32_t a = 1;
    core::string b = "two";
    plain.GetParams().Transfer(a, "a");
    plain.GetParams().Transfer(b, "b");
    plain.m_Ts = 5;
    core::string json;
    EXPECT_EQ("plain", BuildEventJson(plain, json, 0, "analytics"));
    // Version 0 gives a flat line with the bare name as its type. From version 1 on, the type
    // carries prefix and version and the members move into "msg".
    EXPECT_EQ("{\"type\":\"plain\",\"a\":1,\"b\":\"two\",\"ts\":5}", json);
    // The line above had no t_since_start; once the field holds a value, the member follows ts.
    plain.m_TSinceStart = 7;
    EXPECT_EQ("analytics.plain.v2", BuildEventJson(plain, json, 2, "analytics"));
    EXPECT_EQ("{\"type\":\"analytics.plain.v2\",\"msg\":{\"a\":1,\"b\":\"two\",\"ts\":5,\"t_since_start\":7}}", json);
    // A null prefix leaves out the prefix and its dot, while the version is still appended.
    EXPECT_EQ("plain.v3", BuildEventJson(plain, json, 3, nullptr));

    UserCustomEvent bare("levelDone");
    BuildEventJson(bare, json, 1, "analytics");
    // A custom event has the fixed type "custom" and carries its own name as a member. The
    // custom_params object is left out when no parameter was written, but ts is written even at 0.
    EXPECT_EQ("{\"type\":\"analytics.custom.v1\",\"msg\":{\"ts\":0,\"name\":\"levelDone\"}}", json);
    UserCustomEvent withParams("levelDone");
    withParams.GetParams().Transfer(a, "score");
    BuildEventJson(withParams, json, 1, "analytics");
    EXPECT_EQ("{\"type\":\"analytics.custom.v1\",\"msg\":{\"custom_params\":{\"score\":1},\"ts\":0,\"name\":\"levelDone\"}}",
              json);
    EXPECT_EQ(core::string::npos, json.find('\n'));

    EventLimitResumedEvent resumed;
    resumed.m_DroppedEvents = 3;
    BuildEventJson(resumed, json, 1, "analytics");
    EXPECT_EQ("{\"type\":\"analytics.eventLimitResumed.v1\",\"msg\":{\"ts\":0,\"dropped_events\":3}}", json);
}

TEST(AnalyticsEventRecords, TypeNamesBothWays)
{
    // An empty prefix falls back to "analytics".
    EXPECT_EQ("analytics.appStart.v1", AnalyticsCoreStats::MakeEventTypeName("appStart", 1, ""));
    EXPECT_EQ("game.x.v12", AnalyticsCoreStats::MakeEventTypeName("x", 12, "game"));
    struct ParseCase
    {
        const char* text;
        const char* prefix;
        const char* name;
        uint32_t version;
    };
    // The outputs start as "keep" and 99, so these values in a row mean that the parser left them
    // alone. A text without a dot sets only the name, and one without a third part leaves the
    // version. If the third part is there, anything before its digits is skipped and reading stops
    // after them, so "vv 42x" gives 42 and a lone "v" gives 0.
    const ParseCase cases[] = {
        {"analytics.appStart.v1", "analytics", "appStart", 1},
        {"p.n", "p", "n", 99},
        {"lonely", "keep", "lonely", 99},
        {"p.n.vv 42x", "p", "n", 42},
        {"p.n.v", "p", "n", 0},
    };
    for (const ParseCase& test : cases)
    {
        core::string prefix = "keep";
        core::string name;
        uint32_t version = 99;
        AnalyticsCoreStats::ParseEventTypeName(test.text, prefix, name, version);
        EXPECT_EQ(test.prefix, prefix) << test.text;
        EXPECT_EQ(test.name, name) << test.text;
        EXPECT_EQ(test.version, version) << test.text;
    }
}

TEST_F(AnalyticsSubmissionTest, EventsParkUntilADispatcherAndStopWhenTheConfigurationSaysSo)
{
    JSONWrite params;
    core::string level = "one";
    params.Transfer(level, "level");
    EXPECT_TRUE(m_Service.SendCustomEvent("levelDone", &params));
    EXPECT_TRUE(m_Service.SendApiUsageEvent("Analytics.Test"));
    const std::vector<core::string> lines = m_Service.GetPendingEventJson();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("{\"type\":\"analytics.levelDone.v1\",\"msg\":{\"level\":\"one\",\"ts\":#,\"t_since_start\":#}}",
              SubmissionTestShape(lines[0]));
    EXPECT_EQ("{\"type\":\"analytics.apiUsage.v1\",\"msg\":{\"api_name\":\"Analytics.Test\",\"ts\":#,\"t_since_start\":#}}",
              SubmissionTestShape(lines[1]));

    // A player who opted out stops events as a disabled configuration does.
    m_Service.GetConfig().playerOptedOut = true;
    BaseAnalyticsEvent event("appStart", 0);
    EXPECT_FALSE(m_Service.SendEvent(event, false));
    // Each switch is put back before the next one is tried, so every refusal has a single cause.
    m_Service.GetConfig().playerOptedOut = false;
    m_Service.GetConfig().enabled = false;
    EXPECT_FALSE(m_Service.SendEvent(event, false));
    EXPECT_FALSE(m_Service.SendCustomEvent("levelDone", nullptr));
    m_Service.GetConfig().enabled = true;
    m_Service.SetServiceEnabled("deviceStats", false);
    EXPECT_FALSE(m_Service.SendEvent(event, false));
    // The count is still that of the two events sent at the start: a refused event leaves nothing
    // in the list.
    EXPECT_EQ(2u, m_Service.GetPendingCount());
}

TEST_F(AnalyticsSubmissionTest, TheHourlyLimitRefusesAndTellsOnceEachWay)
{
    // Parked and refused events both answer true: the pending list tells them apart.
    BaseAnalyticsEvent event("tick", 0);
    // The name is never registered by the test, so the default limit of 10000 an hour applies. The
    // clock stands still, so all of these fall at the start of one window.
    for (int i = 0; i < 10000; ++i)
        m_Service.SendEventEx(event, "", 1, false, false);
    ASSERT_EQ(10000u, m_Service.GetPendingCount());
    m_NowMs += 1000;
    EXPECT_TRUE(m_Service.SendEventEx(event, "", 1, false, false)); // the 10001st: refused, and told
    // This direct check counts as a second refused event, which is why the resumed record below
    // reports 2 dropped events and not 1.
    EXPECT_EQ(kAnalyticsLimitReached, m_Service.CheckEventLimits("analytics.tick.v1", true)); // told once
    // 10000 events plus the one notice that the limit was reached; the refused event itself is not
    // parked.
    EXPECT_EQ(10001u, m_Service.GetPendingCount());
    // The window opened at 1000 and the clock now stands at 3602000, past its end at 3601000.
    m_NowMs += 3600000;
    m_Service.SendEventEx(event, "", 1, false, false); // a new window: resumed, then the event
    const std::vector<std::string> types = SubmissionTestTypes(m_Service);
    ASSERT_EQ(10003u, types.size());
    EXPECT_EQ("analytics.eventLimitReached.v1", types[10000]);
    EXPECT_EQ("analytics.eventLimitResumed.v1", types[10001]);
    EXPECT_EQ("analytics.tick.v1", types[10002]);
    const std::vector<core::string> lines = m_Service.GetPendingEventJson();
    // The limit was hit 1000 ms into the window, so 3600000 - 1000 = 3599000 ms were left.
    EXPECT_NE(std::string::npos,
              SubmissionTestShape(lines[10000]).find("\"limit\":10000,\"time_remaining_in_msec\":3599000,"
                                                     "\"limit_reached_in_msec\":1000,\"name\":\"analytics.tick.v1\""))
        << lines[10000].c_str();
    EXPECT_NE(std::string::npos,
              SubmissionTestShape(lines[10001]).find("\"dropped_events\":2,\"name\":\"analytics.tick.v1\""))
        << lines[10001].c_str();
}

TEST_F(AnalyticsSubmissionTest, RegistrationsAndTheirLimits)
{
    struct RegistrationCase
    {
        uint32_t perHour;
        uint32_t items;
        const char* vendorKey;
        int32_t result;
    };
    // The first row leaves analytics.reg.v1 registered, and the override further down relies on
    // that. The vendor key has to start with "tevra": "game.tevra" contains the word but is
    // refused. Zero limits and a null key are invalid registrations, whereas limits that are too
    // high have results of their own.
    const RegistrationCase cases[] = {
        {50, 5, "tevra.game", kAnalyticsLimitOK},
        {10001, 5, "tevra.game", kAnalyticsLimitTooLong},
        {50, 1001, "tevra.game", kAnalyticsLimitTooManyItems},
        {50, 5, "game.tevra", kAnalyticsLimitInvalidRegistration},
        {0, 5, "tevra.game", kAnalyticsLimitInvalidRegistration},
        {50, 0, "tevra.game", kAnalyticsLimitInvalidRegistration},
        {50, 5, nullptr, kAnalyticsLimitInvalidRegistration},
    };
    for (const RegistrationCase& test : cases)
        EXPECT_EQ(test.result, m_Service.RegisterEventLimits("analytics.reg.v1", test.perHour, test.items, test.vendorKey))
            << test.perHour << " " << test.items;
    // The name, version 1 and the empty prefix combine to analytics.two.v1, the full name that the
    // checks need. With two events an hour, the third check is the first to be refused.
    EXPECT_TRUE(m_Service.RegisterEvent("two", 2, 1, "tevra.game", 1, ""));
    EXPECT_EQ(kAnalyticsLimitOK, m_Service.CheckEventLimits("analytics.two.v1", false));
    EXPECT_EQ(kAnalyticsLimitOK, m_Service.CheckEventLimits("analytics.two.v1", false));
    EXPECT_EQ(kAnalyticsLimitReached, m_Service.CheckEventLimits("analytics.two.v1", false));
    EXPECT_EQ(kAnalyticsLimitNotRegistered, m_Service.CheckEventLimits("analytics.unknown.v1", false));

    // Names longer than the entry's limit (100 by default) are refused.
    const core::string longName = AnalyticsCoreStats::MakeEventTypeName(core::string(std::string(90, 'n').c_str()), 1, "");
    EXPECT_EQ(kAnalyticsLimitTooLong, m_Service.CheckEventLimits(longName, true));

    // A configuration entry overrides the registry's enabled flag and limits.
    LimitEventConfig off;
    off.enabled = false;
    m_Service.GetConfig().events.limits.entries["analytics.reg.v1"] = off;
    EXPECT_EQ(kAnalyticsLimitNotRegistered, m_Service.CheckEventLimits("analytics.reg.v1", false));
    LimitEventConfig roomy;
    roomy.maxEventPerHour = 5;
    m_Service.GetConfig().events.limits.entries["analytics.two.v1"] = roomy;
    // The clock has not moved since this name was refused; the wider limit of 5 alone lets it
    // through again.
    EXPECT_EQ(kAnalyticsLimitOK, m_Service.CheckEventLimits("analytics.two.v1", false));

    const LimitEventConfig continuous = m_Service.RegisterContinuousEventName("analytics.fps.v1", false);
    EXPECT_FALSE(continuous.enabled);
    EXPECT_EQ(10000u, continuous.maxEventPerHour);
    EXPECT_EQ(1000u, continuous.maxNumOfItems);
}

TEST_F(AnalyticsSubmissionTest, DeviceInformationOnlyWhenItChanged)
{
    struct Launch
    {
        bool installed;
        const char* os;
        const char* app;
        std::vector<std::string> sent;
    };
    // The rows build on each other, since each launch starts from what the one before stored;
    // changing their order changes the expected events. A new system version alone sends only the
    // device information, while a new app version also sends appUpdate, ahead of it.
    const Launch launches[] = {
        {false, "Linux 6.1", "1.0", {"analytics.deviceInfo.v1"}},                          // first launch
        {true, "Linux 6.1", "1.0", {}},                                                    // nothing changed
        {true, "Linux 6.2", "1.0", {"analytics.deviceInfo.v1"}},                           // system update
        {true, "Linux 6.2", "1.1", {"analytics.appUpdate.v1", "analytics.deviceInfo.v1"}}, // app update
    };
    // The fixture's service only supplies the values of a player that has never run.
    core::string stored = SerializeValues(m_Service.GetPersistentValues());
    for (const Launch& launch : launches)
    {
        // Each launch is a new service over the values the last one stored.
        AnalyticsCoreStats service;
        service.SetServiceEnabled("deviceStats", true);
        ParseValues(service.GetPersistentValues(), stored);
        DeviceInfoEvent event(launch.os, launch.app, "2019.2.21v1", false);
        service.SendDeviceInfoIfChanged(launch.installed, event);
        EXPECT_EQ(launch.sent, SubmissionTestTypes(service)) << launch.os << " " << launch.app;
        const std::vector<core::string> lines = service.GetPendingEventJson();
        if (launch.sent.size() == 2)
        {
            EXPECT_NE(std::string::npos, lines[0].find("\"app_ver\":\"1.1\"")) << lines[0].c_str();
            // The engine version is the same in all launches, so the update record names only the
            // app version.
            EXPECT_EQ(std::string::npos, lines[0].find("tevra_ver")) << lines[0].c_str();
        }
        if (!lines.empty())
        {
            // The device information is the last line in each launch that sends something.
            EXPECT_NE(std::string::npos,
                      std::string(lines.back().c_str()).find("\"os_ver\":\"" + std::string(launch.os) + "\""));
        }
        // Hash and version must match after every launch, including the one that sent nothing, or
        // the next row would compare against old values.
        EXPECT_EQ(event.m_DeviceInfoHash, service.GetPersistentValues().appInfoHash);
        EXPECT_EQ(launch.app, service.GetPersistentValues().appVersion);
        stored = SerializeValues(service.GetPersistentValues());
    }
}

TEST_F(AnalyticsSubmissionTest, EventsFromSeveralThreadsAreCountedOnce)
{
    // The main thread, the job queue and the dispatcher's worker all submit.
    ASSERT_TRUE(m_Service.RegisterEvent("shared", 150, 1, "tevra.game", 1, ""));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [this, t]
            {
                // The events belong to the thread, so the service is the only object the threads
                // share. The clock value is only read here, so the window cannot roll over.
                BaseAnalyticsEvent shared("shared", 0);
                BaseAnalyticsEvent own(("own" + std::to_string(t)).c_str(), 0);
                for (int i = 0; i < 50; ++i)
                {
                    m_Service.SendEventEx(shared, "", 1, false, false);
                    m_Service.SendEventEx(own, "", 1, false, false);
                }
            });
    // All threads must have ended before the list is read, or the counts would depend on timing.
    for (std::thread& thread : threads)
        thread.join();
    size_t shared = 0;
    size_t reached = 0;
    for (const std::string& type : SubmissionTestTypes(m_Service))
    {
        // The comparison adds 1 for a match and 0 otherwise.
        shared += type == "analytics.shared.v1";
        reached += type == "analytics.eventLimitReached.v1";
    }
    EXPECT_EQ(150u, shared);
    EXPECT_EQ(1u, reached);
    // 150 shared events, 4 x 50 = 200 under the threads' own names and one notice. The own names
    // have separate counters, so the refusals of the shared name do not touch them.
    EXPECT_EQ(150u + 200u + 1u, m_Service.GetPendingCount());
}

namespace
{
// The queries are plain function pointers and cannot carry state, so the answers are kept here:
// accelerometer, gyroscope, device motion.
bool SubmissionTestSensorAnswers[3] = {};
bool SubmissionTestAccelerometer()
{
    return SubmissionTestSensorAnswers[0];
}
bool SubmissionTestGyroscope()
{
    return SubmissionTestSensorAnswers[1];
}
bool SubmissionTestDeviceMotion()
{
    return SubmissionTestSensorAnswers[2];
}
} // namespace

TEST(AnalyticsDeviceInfo, TheSensorMaskAsksThePlatformForItsSensors)
{
    const uint32_t kAlways = (1u << 1) | (1u << 2) | (1u << 7);
    AnalyticsSensorQueries queries;
    queries.accelerometer = &SubmissionTestAccelerometer;
    queries.gyroscope = &SubmissionTestGyroscope;
    queries.deviceMotion = &SubmissionTestDeviceMotion;
    SetAnalyticsSensorQueries(queries);
    struct SensorCase
    {
        bool accelerometer, gyroscope, deviceMotion, multipleTouch;
        uint32_t bits;
    };
    // The single-sensor rows tie each source to one bit; the last row shows that the bits add up
    // without disturbing each other.
    const SensorCase cases[] = {
        {false, false, false, false, 0},         {true, false, false, false, 1u << 0},
        {false, true, false, false, 1u << 5},    {false, false, true, false, 1u << 6},
        {false, false, false, true, 1u << 4},    {true, true, true, true, (1u << 0) | (1u << 4) | (1u << 5) | (1u << 6)},
    };
    UIView view;
    for (const SensorCase& c : cases)
    {
        SubmissionTestSensorAnswers[0] = c.accelerometer;
        SubmissionTestSensorAnswers[1] = c.gyroscope;
        SubmissionTestSensorAnswers[2] = c.deviceMotion;
        // Multiple touch is not one of the queries: its bit comes from the main view.
        view.setMultipleTouchEnabled(c.multipleTouch);
        GetTouchInput().SetMainView(&view);
        DeviceInfoEvent event("os", "1", "e", false);
        CollectDeviceInfo(event);
        // The view is local to this test, so the touch input must not keep pointing at it.
        GetTouchInput().SetMainView(nullptr);
        EXPECT_EQ(kAlways | c.bits, event.m_Sensors) << c.bits;
        // The flags are the same in every row, so they do not depend on the sensors.
        EXPECT_EQ(0xC0000840u, event.m_Flags);
    }
    // Without queries (no shell) and without a main view: only the bits always set.
    SetAnalyticsSensorQueries(AnalyticsSensorQueries());
    DeviceInfoEvent event("os", "1", "e", false);
    CollectDeviceInfo(event);
    EXPECT_EQ(kAlways, event.m_Sensors);
    // The hash covers the versions and the debug flag only.
    EXPECT_EQ(ComputeDeviceInfoHash(event), DeviceInfoEvent("os", "1", "e", false).m_DeviceInfoHash);
    EXPECT_NE(event.m_DeviceInfoHash, DeviceInfoEvent("os", "1", "e", true).m_DeviceInfoHash);
    // 41 still has a code and 42 has none. EXPECT_STREQ tells null from an empty string, so values
    // out of range must give "" and not a null pointer.
    EXPECT_STREQ("zh-hant", GetAnalyticsLanguageCode(41));
    EXPECT_STREQ("", GetAnalyticsLanguageCode(42));
    EXPECT_STREQ("store", GetAnalyticsInstallModeName(1));
    EXPECT_STREQ("", GetAnalyticsInstallModeName(6));
}
