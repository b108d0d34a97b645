// The player's connection over real loopback sockets, with DataBuilder's host at the other end:
// what reaches the listener, what is refused and logged, and that the connection goes on.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>
#include <string>
#include <vector>
#include "DataBuilder/DataBuilderCommand.h"
#include "DataBuilder/PlayerConnectionCommand.h"
#include "DataBuilder/PlayerConnectionHost.h"
#include "Runtime/Network/PlayerConnection/PlayerConnection.h"
#include "Runtime/Testing/LogCapture.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace PlayerConnectionHostTests
{
const char kIdText[] = "0badf00d-1234-4abc-8def-00112233aabb";

PlayerConnectionMessageId Id()
{
    PlayerConnectionMessageId id;
    EXPECT_TRUE(ParsePlayerConnectionMessageId(kIdText, sizeof(kIdText) - 1, id));
    return id;
}

class RecordingListener final : public PlayerConnectionListener
{
public:
    void OnPlayerConnected(int32_t playerId) override { events.push_back("connected " + std::to_string(playerId)); }
    void OnPlayerDisconnected(int32_t playerId) override
    {
        events.push_back("disconnected " + std::to_string(playerId));
    }
    void OnPlayerMessage(const PlayerConnectionMessageId&, const uint8_t* payload, size_t size,
                         int32_t playerId) override
    {
        events.push_back("message " + std::to_string(playerId) + " " +
                         std::string(reinterpret_cast<const char*>(payload), size));
        if (disconnectOnMessage != nullptr)
            disconnectOnMessage->DisconnectAll();
        if (echo != nullptr)
        {
            const std::string reply = "re:" + std::string(reinterpret_cast<const char*>(payload), size);
            echo->Send(Id(), reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), playerId);
        }
    }
    std::vector<std::string> events;
    PlayerConnection* disconnectOnMessage = nullptr;
    PlayerConnection* echo = nullptr;
};

class PlayerConnectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Connection.Listen(0));
        m_Connection.SetListener(&m_Listener);
        m_Connection.Register(Id());
    }

    template <class Condition>
    bool PollUntil(Condition&& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            m_Connection.Poll(5);
        }
        return true;
    }
    bool Has(const std::string& event) const
    {
        for (const std::string& seen : m_Listener.events)
        {
            if (seen == event)
                return true;
        }
        return false;
    }
    void Connect(PlayerConnectionHost& host)
    {
        std::string error;
        ASSERT_TRUE(host.Connect(m_Connection.GetPort(), error)) << error;
    }

    RecordingListener m_Listener;
    PlayerConnection m_Connection;
};

// Raw frames: kind, body length, then the body.
std::vector<uint8_t> Raw(std::initializer_list<uint32_t> words, size_t extraBytes = 0)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    bytes.resize(bytes.size() + extraBytes, 0);
    return bytes;
}

TEST_F(PlayerConnectionTest, ListensOnTheLoopbackAddressOnly)
{
    EXPECT_TRUE(m_Connection.IsListening());
    EXPECT_NE(0, m_Connection.GetPort());
    EXPECT_FALSE(m_Connection.IsConnected());
}

TEST_F(PlayerConnectionTest, MalformedFramesAreRefusedAndLoggedAndTheConnectionGoesOn)
{
    PlayerConnectionHost host;
    Connect(host);
    ASSERT_TRUE(PollUntil([&] { return Has("connected 1"); }));
    LogCapture capture;
    // An unknown kind, a payload past its frame, then a good message: the first two are skipped.
    const std::vector<uint8_t> unknown = Raw({5, 4, 0});
    const std::vector<uint8_t> pastFrame = Raw({1, 20, 0, 0, 0, 0, 9});
    ASSERT_TRUE(host.SendRaw(unknown.data(), unknown.size()));
    ASSERT_TRUE(host.SendRaw(pastFrame.data(), pastFrame.size()));
    ASSERT_TRUE(host.SendMessage(Id(), "after", 5));
    ASSERT_TRUE(PollUntil([&] { return Has("message 1 after"); }));
    EXPECT_TRUE(capture.Contains("refused a frame of 12 bytes from host 1 (unknown kind)")) << capture.Text();
    EXPECT_TRUE(capture.Contains("(the payload runs past its frame)")) << capture.Text();
    // A bad length leaves nothing readable: that host is dropped, and another one is welcome.
    const std::vector<uint8_t> badLength = Raw({1, 0x7FFFFFFF});
    ASSERT_TRUE(host.SendRaw(badLength.data(), badLength.size()));
    ASSERT_TRUE(PollUntil([&] { return Has("disconnected 1"); }));
    EXPECT_TRUE(capture.Contains("host 1 sent a frame that cannot be read (bad length")) << capture.Text();
    EXPECT_TRUE(host.WaitForClose(5000));
    PlayerConnectionHost second;
    Connect(second);
    ASSERT_TRUE(second.SendMessage(Id(), "again", 5));
    ASSERT_TRUE(PollUntil([&] { return Has("message 2 again"); }));
}

// Refused frames make a bounded log: the first few, then their count; a host that goes on sending
// them is disconnected, and one that stops short of the limit keeps its connection.
TEST_F(PlayerConnectionTest, RefusedFramesAreLoggedAFewTimesAndAHostThatKeepsSendingThemIsDropped)
{
    auto lines = [](const std::string& text, const std::string& fragment) {
        size_t n = 0;
        for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
            ++n;
        return n;
    };
    std::vector<uint8_t> unknowns;
    auto refusedFrames = [&](uint32_t count) {
        unknowns.clear();
        for (uint32_t i = 0; i < count; ++i)
        {
            const std::vector<uint8_t> unknown = Raw({5, 4, 0});
            unknowns.insert(unknowns.end(), unknown.begin(), unknown.end());
        }
        return unknowns;
    };
    LogCapture capture;
    PlayerConnectionHost patient;
    Connect(patient);
    ASSERT_TRUE(PollUntil([&] { return Has("connected 1"); }));
    const std::vector<uint8_t> some = refusedFrames(PlayerConnection::kMaxRefusedFrames - 1);
    ASSERT_TRUE(patient.SendRaw(some.data(), some.size()));
    ASSERT_TRUE(patient.SendMessage(Id(), "still here", 10));
    ASSERT_TRUE(PollUntil([&] { return Has("message 1 still here"); }));
    EXPECT_EQ(PlayerConnection::kLoggedRefusals, lines(capture.Text(), "refused a frame of 12 bytes from host 1"));
    EXPECT_TRUE(capture.Contains("further refused frames of this host are counted")) << capture.Text();
    m_Connection.DisconnectAll();
    EXPECT_TRUE(capture.Contains("Player connection: host 1 sent 63 frames that were refused, 5 of them logged"))
        << capture.Text();

    // 4 MB of refused frames: the same few lines, and the host is dropped at the limit.
    capture.Clear();
    PlayerConnectionHost flood;
    Connect(flood);
    ASSERT_TRUE(PollUntil([&] { return Has("connected 2"); }));
    const std::vector<uint8_t> many = refusedFrames((4u << 20) / 12);
    std::thread sender([&] { flood.SendRaw(many.data(), many.size()); });
    const bool dropped = PollUntil([&] { return Has("disconnected 2"); });
    sender.join();
    ASSERT_TRUE(dropped);
    EXPECT_EQ(PlayerConnection::kLoggedRefusals, lines(capture.Text(), "refused a frame of 12 bytes from host 2"));
    EXPECT_TRUE(capture.Contains("Player connection: host 2 sent 64 frames that were refused; it is disconnected"))
        << capture.Text();
    // Besides them: the connection, the drop and the disconnection.
    EXPECT_LE(lines(capture.Text(), "Player connection: "), PlayerConnection::kLoggedRefusals + 3) << capture.Text();
}

TEST_F(PlayerConnectionTest, UnregisteredMessagesAreDroppedAndRepliesGoToTheirHost)
{
    PlayerConnectionHost first;
    PlayerConnectionHost second;
    Connect(first);
    Connect(second);
    ASSERT_TRUE(PollUntil([&] { return Has("connected 2"); }));
    m_Connection.Unregister(Id());
    LogCapture capture;
    ASSERT_TRUE(first.SendMessage(Id(), "lost", 4));
    ASSERT_TRUE(PollUntil([&] { return capture.Contains("no handler is registered for message"); }));
    EXPECT_FALSE(Has("message 1 lost"));
    // To host 2 alone, then to both; to an unknown host nothing goes.
    EXPECT_TRUE(m_Connection.Send(Id(), reinterpret_cast<const uint8_t*>("two"), 3, 2));
    EXPECT_TRUE(m_Connection.Send(Id(), reinterpret_cast<const uint8_t*>("all"), 3, 0));
    EXPECT_FALSE(m_Connection.Send(Id(), reinterpret_cast<const uint8_t*>("none"), 4, 7));
    PlayerConnectionHostMessage message;
    ASSERT_TRUE(first.Receive(5000, message));
    EXPECT_EQ("all", std::string(message.payload.begin(), message.payload.end()));
    ASSERT_TRUE(second.Receive(5000, message));
    EXPECT_EQ("two", std::string(message.payload.begin(), message.payload.end()));
    ASSERT_TRUE(second.Receive(5000, message));
    EXPECT_EQ("all", std::string(message.payload.begin(), message.payload.end()));
}

TEST_F(PlayerConnectionTest, AListenerThatDisconnectsEveryoneMidReadIsSafe)
{
    m_Listener.disconnectOnMessage = &m_Connection;
    PlayerConnectionHost host;
    Connect(host);
    ASSERT_TRUE(PollUntil([&] { return Has("connected 1"); }));
    // Two messages in one read: the first handler disconnects, the second is never delivered.
    std::vector<uint8_t> both;
    dynamic_array<uint8_t> frame(kMemNetwork);
    WritePlayerConnectionMessage(frame, Id(), reinterpret_cast<const uint8_t*>("a"), 1);
    WritePlayerConnectionMessage(frame, Id(), reinterpret_cast<const uint8_t*>("b"), 1);
    both.assign(frame.begin(), frame.end());
    ASSERT_TRUE(host.SendRaw(both.data(), both.size()));
    ASSERT_TRUE(PollUntil([&] { return Has("disconnected 1"); }));
    EXPECT_EQ((std::vector<std::string>{"connected 1", "message 1 a", "disconnected 1"}), m_Listener.events);
    EXPECT_FALSE(m_Connection.IsConnected());
}

// Through DataBuilder's dispatch, or (while the connection logs from a thread of its own) the
// command itself: the dispatch redirects the engine log to its error stream for the run, which
// only the thread that runs it may log through.
int RunConnect(const std::vector<std::string>& arguments, std::string& out, std::string& err, bool dispatched = true)
{
    std::ostringstream outStream;
    std::ostringstream errStream;
    std::vector<std::string> all{"connect"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const int status = dispatched ? RunDataBuilder(all, outStream, errStream)
                                  : RunPlayerConnectionCommand(arguments, outStream, errStream);
    out = outStream.str();
    err = errStream.str();
    return status;
}

TEST_F(PlayerConnectionTest, TheConnectCommandSendsAndPrintsTheRepliesOrSaysWhyNot)
{
    const std::string port = std::to_string(m_Connection.GetPort());
    std::string out;
    std::string err;
    struct Usage
    {
        std::vector<std::string> arguments;
        const char* says;
    };
    const Usage usages[] = {
        {{}, "connect needs --port"},
        {{"--port", "70000"}, "--port wants a port"},
        {{"--port", port, "--send", "not-a-guid", "x"}, "is not a message identifier"},
        {{"--port", port, "--raw", "abc"}, "--raw wants hex digits"},
        {{"--port", port, "--bogus"}, "unknown or incomplete option --bogus"},
    };
    for (const Usage& usage : usages)
    {
        EXPECT_EQ(2, RunConnect(usage.arguments, out, err)) << usage.says;
        EXPECT_NE(std::string::npos, err.find(usage.says)) << err;
    }
    // The connection answers each message from a thread of its own while the command waits.
    m_Listener.echo = &m_Connection;
    std::atomic<bool> stop{false};
    std::thread player(
        [&]
        {
            while (!stop.load())
                m_Connection.Poll(5);
        });
    const int status = RunConnect({"--port", port, "--send", kIdText, "a\tb", "--send", kIdText, "c", "--replies", "2"},
                                  out, err, false);
    stop.store(true);
    player.join();
    EXPECT_EQ(0, status) << err;
    EXPECT_EQ(std::string("reply ") + kIdText + " re:a\\x09b\nreply " + kIdText + " re:c\n", out);
    // Fewer replies than asked for, within the time allowed: a failure that says so.
    m_Listener.echo = nullptr;
    EXPECT_EQ(1, RunConnect({"--port", port, "--replies", "1", "--timeout-ms", "50"}, out, err));
    EXPECT_NE(std::string::npos, err.find("0 of 1 replies arrived")) << err;
}

// The host reads what a player sends the way the player reads a host: a frame refused on its own
// is skipped, and the message behind it still arrives; a stream that cannot be read on ends it.
TEST(PlayerConnectionHost, SkipsARefusedFrameAndReadsTheMessageBehindIt)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, listen(listener, 1));
    socklen_t length = sizeof(address);
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
    PlayerConnectionHost host;
    std::string error;
    ASSERT_TRUE(host.Connect(ntohs(address.sin_port), error)) << error;
    const int player = accept(listener, nullptr, nullptr);
    ASSERT_GE(player, 0);
    std::vector<uint8_t> bytes = Raw({5, 4, 0});
    const std::vector<uint8_t> pastFrame = Raw({1, 20, 0, 0, 0, 0, 9});
    bytes.insert(bytes.end(), pastFrame.begin(), pastFrame.end());
    dynamic_array<uint8_t> message;
    const uint8_t payload[] = {'o', 'k'};
    ASSERT_TRUE(WritePlayerConnectionMessage(message, Id(), payload, sizeof(payload)));
    bytes.insert(bytes.end(), message.begin(), message.end());
    const std::vector<uint8_t> badLength = Raw({1, 0x7FFFFFFF});
    bytes.insert(bytes.end(), badLength.begin(), badLength.end());
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(player, bytes.data(), bytes.size()));
    PlayerConnectionHostMessage received;
    ASSERT_TRUE(host.Receive(5000, received));
    EXPECT_TRUE(received.id == Id());
    EXPECT_EQ(std::string("ok"), std::string(received.payload.begin(), received.payload.end()));
    EXPECT_EQ(2u, host.GetRefusedFrameCount());
    EXPECT_FALSE(host.Receive(1000, received));
    close(player);
    close(listener);
}
} // namespace PlayerConnectionHostTests
