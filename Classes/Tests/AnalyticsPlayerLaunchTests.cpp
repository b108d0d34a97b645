#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/Testing/LocalHTTPServer.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// The player launched twice on a bundle whose connect settings aim analytics at the local test
// server, in one home: the first launch is an install, the second is not.
class AnalyticsPlayerLaunchTest : public TemporaryFolderTest
{
protected:
    // Runs the command; its output goes into the test's failure text when it fails.
    static bool RunCommand(const std::string& command, std::string& output)
    {
        FILE* pipe = popen((command + " 2>&1").c_str(), "r");
        if (pipe == nullptr)
            return false;
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, read);
        return pclose(pipe) == 0;
    }
    static std::string Quoted(const std::string& text) { return "'" + text + "'"; }

    // One received event: the launch (the session id of its block's header) and its type.
    struct AnalyticsLaunchEvent
    {
        std::string session;
        std::string type;
    };
    // Every event of the event uploads, in the order the server received them, with the session
    // id of the header it came under. A body is JSON: one object of the header and its events,
    // or one object a line (the common header, then the events).
    static std::vector<AnalyticsLaunchEvent> ReceivedEvents(const std::vector<LocalHTTPServer::Request>& requests)
    {
        std::vector<AnalyticsLaunchEvent> events;
        for (const LocalHTTPServer::Request& request : requests)
        {
            if (request.target != "/events")
                continue;
            std::string session;
            size_t start = 0;
            while (start < request.body.size())
            {
                size_t end = request.body.find('\n', start);
                if (end == std::string::npos)
                    end = request.body.size();
                rapidjson::Document line;
                line.Parse(request.body.c_str() + start, end - start);
                start = end + 1;
                if (line.HasParseError() || !line.IsObject())
                {
                    ADD_FAILURE() << "not JSON: " << request.body;
                    break;
                }
                const rapidjson::Value* header = line.HasMember("header")   ? &line["header"]
                                                 : line.HasMember("common") ? &line["common"]
                                                                            : &line;
                if (header->IsObject() && header->HasMember("sessionid"))
                    session = (*header)["sessionid"].IsString() ? (*header)["sessionid"].GetString()
                                                                : std::to_string((*header)["sessionid"].GetUint64());
                if (line.HasMember("events") && line["events"].IsArray())
                {
                    for (const rapidjson::Value& event : line["events"].GetArray())
                        if (event.IsObject() && event.HasMember("type") && event["type"].IsString())
                            events.push_back({session, event["type"].GetString()});
                }
                else if (line.HasMember("type") && line["type"].IsString())
                    events.push_back({session, line["type"].GetString()});
            }
        }
        return events;
    }
};
} // namespace

TEST_F(AnalyticsPlayerLaunchTest, FirstLaunchInstallsAndTheSecondDoesNot)
{
    LocalHTTPServer server([](const LocalHTTPServer::Request& request) {
        if (request.target == "/config")
            return LocalHTTPServer::Respond(200, {{"ETag", "\"launch\""}, {"Content-Type", "application/json"}}, "{}");
        return LocalHTTPServer::Respond(200, {}, "{}");
    });
    const std::string url = "http://127.0.0.1:" + std::to_string(server.GetPort());
    std::string output;
    ASSERT_TRUE(RunCommand(Quoted(TEVRA_TEST_DATABUILDER) + " bundle --analytics-server " + url + " " +
                               Quoted(PathOf("bundle")),
                           output))
        << output;

    // Real time, so that the configuration answer arrives while the launch runs.
    const std::string launch = Quoted(TEVRA_TEST_PLAYER) + " --shell-bundle " + Quoted(PathOf("bundle")) +
                               " --shell-home " + Quoted(PathOf("home")) + " --shell-skip-intro --shell-frames 90";
    output.clear();
    ASSERT_TRUE(RunCommand(launch, output)) << output;
    const size_t firstLaunchRequests = server.GetRequests().size();
    EXPECT_TRUE(PathExists("home/.local/share/Tevra")) << output; // the service's data folder
    output.clear();
    ASSERT_TRUE(RunCommand(launch, output)) << output;

    const std::vector<LocalHTTPServer::Request> requests = server.GetRequests();
    ASSERT_FALSE(requests.empty()) << output;
    EXPECT_EQ("/config", requests[0].target);
    const std::vector<AnalyticsLaunchEvent> events = ReceivedEvents(requests);
    std::string seen;
    for (const AnalyticsLaunchEvent& event : events)
        seen += event.session + " " + event.type + "\n";
    // The first launch's session: the one of its first "appStart".
    std::string firstSession;
    for (const AnalyticsLaunchEvent& event : events)
        if (event.type == "analytics.appStart.v1")
        {
            firstSession = event.session;
            break;
        }
    ASSERT_FALSE(firstSession.empty()) << seen << output;
    std::vector<std::string> firstLaunch;
    int installs = 0;
    int starts = 0;
    for (const AnalyticsLaunchEvent& event : events)
    {
        if (event.session == firstSession)
            firstLaunch.push_back(event.type);
        installs += event.type == "analytics.appInstall.v1";
        starts += event.type == "analytics.appStart.v1";
    }
    ASSERT_GE(firstLaunch.size(), 3u) << seen;
    EXPECT_EQ("analytics.appStart.v1", firstLaunch[0]) << seen;
    EXPECT_EQ("analytics.appInstall.v1", firstLaunch[1]) << seen;
    EXPECT_EQ("analytics.deviceInfo.v1", firstLaunch[2]) << seen;
    EXPECT_EQ(1, installs) << seen;
    EXPECT_EQ(2, starts) << seen; // the second launch started its own session, without an install
    EXPECT_GT(requests.size(), firstLaunchRequests) << seen;
}
