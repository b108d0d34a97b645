/*
 * Checks the JSON form of the values kept between launches and of the header that describes the
 * session. Values are written, parsed back and written again, and the two texts must match.
 * Damaged or partial texts are parsed over values that are already set, to show which members
 * survive. The header test compares a nearly empty header with a full one.
 */
#include <gtest/gtest.h>
#include "Modules/TevraAnalytics/AnalyticsPersistentValues.h"
#include "Runtime/Testing/LogCapture.h"

using TevraEngine::Analytics::CommonHeader;
using TevraEngine::Analytics::PersistentValues;

TEST(AnalyticsPersistentValues, FreshValuesAndTheirRoundTrip)
{
    PersistentValues values;
    EXPECT_EQ("{\"config_etag\":\"\",\"app_info_hash\":0,\"app_installed\":false,\"engine_ver\":\"\",\"app_ver\":\"\","
              "\"registered_events\":[]}",
              TevraEngine::Analytics::SerializeValues(values));
    // The quotes are part of the tag, so the round trip also covers their escaping.
    values.configEtag = "\"abc\"";
    // This is above 2147483647, the largest signed 32-bit number, so the hash has to be written
    // and read as unsigned.
    values.appInfoHash = 4000000000u;
    values.appInstalled = true;
    values.engineVersion = "1.2";
    values.appVersion = "3";
    values.registeredEvents = {{"b", 2}, {"a", -1}};
    const core::string text = TevraEngine::Analytics::SerializeValues(values);
    // The registrations were given as b, a and are written sorted by name, so the text does not
    // depend on the order in which they were added.
    EXPECT_NE(text.find("\"registered_events\":[{\"first\":\"a\",\"second\":-1},{\"first\":\"b\",\"second\":2}]"),
              core::string::npos)
        << text.c_str();
    PersistentValues back;
    TevraEngine::Analytics::ParseValues(back, text);
    EXPECT_EQ(text, TevraEngine::Analytics::SerializeValues(back));

    // Reset clears the configuration tag, the hash and the installed flag, but keeps the engine
    // version and the registrations.
    back.Reset();
    EXPECT_TRUE(back.configEtag.empty());
    EXPECT_EQ(0u, back.appInfoHash);
    EXPECT_FALSE(back.appInstalled);
    EXPECT_EQ("1.2", back.engineVersion);
    EXPECT_EQ(2u, back.registeredEvents.size());
}

TEST(AnalyticsPersistentValues, StoredTextsKeepWhatTheyDoNotHold)
{
    struct StoredCase
    {
        const char* text;
        const char* etag;
        size_t registrations;
        bool logged;
    };
    // A member missing from the text keeps its value. A null list empties the registrations
    // without a message, while an object in place of the list keeps them and logs one. In the
    // fifth row three elements leave two registrations, and the bare 3 is not logged.
    const StoredCase cases[] = {
        {"", "kept", 1, false},
        {"{\"app_ver\":\"9\"}", "kept", 1, false},
        {"{\"config_etag\":\"new\",\"registered_events\":null}", "new", 0, false},
        {"{\"registered_events\":{\"x\":1}}", "kept", 1, true},
        {"{\"registered_events\":[{\"first\":\"x\",\"second\":1},{\"first\":\"x\",\"second\":2},3]}", "kept", 2, false},
        {"{\"config_etag\":", "kept", 1, false}, // cut short: nothing read
        {"[1,2]", "kept", 1, false},
    };
    for (const StoredCase& test : cases)
    {
        PersistentValues values;
        values.configEtag = "kept";
        values.registeredEvents = {{"old", 1}};
        // Each row has a capture of its own, so a message logged by one cannot satisfy the next.
        LogCapture capture;
        TevraEngine::Analytics::ParseValues(values, test.text);
        EXPECT_EQ(test.etag, values.configEtag) << test.text;
        EXPECT_EQ(test.registrations, values.registeredEvents.size()) << test.text;
        EXPECT_EQ(test.logged, capture.Contains("Unexpected node type.")) << test.text;
    }
}

TEST(AnalyticsCommonHeader, OptionalMembersOnlyWhenSet)
{
    CommonHeader header;
    header.appId = "project";
    header.userId = "user";
    header.sdkVersion = "i1.0";
    // The session id is written even at 0; the members set further down are absent here because
    // they still have their defaults.
    EXPECT_EQ("{\"appid\":\"project\",\"userid\":\"user\",\"sessionid\":0,\"platform\":\"iPhonePlayer\",\"platformid\":8,"
              "\"sdk_ver\":\"i1.0\"}",
              TevraEngine::Analytics::SerializeCommonHeader(header));
    // This is the largest unsigned 64-bit number; a signed integer or a double could not hold it
    // exactly.
    header.sessionId = 18446744073709551615u;
    header.sessionCount = 3;
    header.debugDevice = true;
    header.deviceId = "unknown";
    header.serviceDisabled = true;
    header.sessionTags = {"b", "a"};
    EXPECT_EQ("{\"common\":{\"appid\":\"project\",\"userid\":\"user\",\"sessionid\":18446744073709551615,"
              "\"platform\":\"iPhonePlayer\",\"platformid\":8,\"sdk_ver\":\"i1.0\",\"session_count\":3,"
              "\"debug_device\":true,\"deviceid\":\"unknown\",\"service_disabled\":true,\"session_tags\":[\"a\",\"b\"],"
              "\"t_since_start\":42}}",
              TevraEngine::Analytics::WriteCommonHeader(header, "common", 42));
}
