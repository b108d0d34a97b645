// The script side of the player connection against the player's real connection: a host on the
// loopback address sends, script handlers receive and reply; connections and disconnections
// reach the three engine-called callbacks through the player-loop system's poll.
#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>
#include "DataBuilder/PlayerConnectionHost.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Network/PlayerConnection/PlayerConnection.h"
#include "Runtime/Scripting/PlayerConnectionScripts.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ScopedBootOption.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/GenericListenerCalls.h"
#include "ScriptApi/CoreModule/PlayerConnection.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace PlayerConnectionScriptTests
{
namespace te = TevraEngine;
namespace pc = TevraEngine::Networking::PlayerConnection;

constexpr const char kPingText[] = "0badf00d-1234-4abc-8def-00112233aabb";
constexpr const char kPongText[] = "fee1dead-0000-4000-8000-0000000000ff";

osk::Guid GuidOf(const char* text)
{
    return osk::ParseGuid(osk::NewString(text));
}

PlayerConnectionMessageId WireIdOf(const char* text)
{
    PlayerConnectionMessageId id;
    EXPECT_TRUE(ParsePlayerConnectionMessageId(text, strlen(text), id));
    return id;
}

// Script handlers: what they saw, in order, and an echo that answers every ping.
struct Probe : osk::Object
{
    OSK_CLASS(osk::Object);
    void OnMessage(pc::PlayerMessageArgs* args);
    void OnEcho(pc::PlayerMessageArgs* args);
    void OnConnected(int32_t playerId);
    void OnDisconnected(int32_t playerId);
};

std::vector<std::string> s_Seen;

std::string PayloadText(osk::Array* data)
{
    if (data == nullptr)
        return "<null>";
    return std::string(reinterpret_cast<const char*>(osk::ArrayElements<uint8_t>(data)), data->length);
}

void Probe::OnMessage(pc::PlayerMessageArgs* args)
{
    s_Seen.push_back("message " + std::to_string(args->playerId) + " " + PayloadText(args->data));
}
void Probe::OnEcho(pc::PlayerMessageArgs* args)
{
    s_Seen.push_back("echo " + PayloadText(args->data));
    const std::string reply = "pong:" + PayloadText(args->data);
    osk::Array* bytes = osk::NewArray(osk::Corlib().byte, static_cast<int64_t>(reply.size()));
    memcpy(osk::ArrayElements<uint8_t>(bytes), reply.data(), reply.size());
    pc::PlayerConnection::Send(pc::PlayerConnection::GetInstance(), GuidOf(kPongText), bytes);
}
void Probe::OnConnected(int32_t playerId)
{
    s_Seen.push_back("connected " + std::to_string(playerId));
}
void Probe::OnDisconnected(int32_t playerId)
{
    s_Seen.push_back("disconnected " + std::to_string(playerId));
}

OSK_DEFINE_CLASS(Probe, te::kCoreModuleImageName, "PlayerConnectionTests")
{
    OSK_METHOD(OnMessage, "args");
    OSK_METHOD(OnEcho, "args");
    OSK_METHOD(OnConnected, "playerId");
    OSK_METHOD(OnDisconnected, "playerId");
}

// A handler as script code makes one: a TevraAction of the handler's argument class.
template <auto F>
osk::Delegate* Handler(Probe* probe, osk::Class* argument)
{
    return osk::NewDelegate(te::Events::GetListenerActionClass({argument}), probe, osk::detail::HandlerMethod<F>());
}
osk::Delegate* MessageHandler(Probe* probe, bool echo = false)
{
    return echo ? Handler<&Probe::OnEcho>(probe, pc::PlayerMessageArgs::GetClass())
                : Handler<&Probe::OnMessage>(probe, pc::PlayerMessageArgs::GetClass());
}
osk::Delegate* ConnectedHandler(Probe* probe)
{
    return Handler<&Probe::OnConnected>(probe, osk::Corlib().int32);
}
osk::Delegate* DisconnectedHandler(Probe* probe)
{
    return Handler<&Probe::OnDisconnected>(probe, osk::Corlib().int32);
}

class PlayerConnectionScriptTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        s_Seen.clear();
        m_Probe = static_cast<Probe*>(osk::AllocateObject(Probe::GetClass()));
    }
    void TearDown() override
    {
        CleanupPlayerConnection();
        // Each test starts from a new instance with empty lists.
        osk::StoreReference(&pc::PlayerConnection::s_Instance, static_cast<pc::PlayerConnection*>(nullptr));
        EngineObjectsTest::TearDown();
    }

    // The player's connection, listening on a free port as the boot option asks.
    uint16_t Listen()
    {
        ScopedBootOption port("player-connection-port", "0");
        EXPECT_TRUE(InstallPlayerConnection());
        PlayerConnection* connection = GetPlayerConnectionPtr();
        return connection != nullptr ? connection->GetPort() : 0;
    }

    // Runs the player-loop system until the condition holds (or 10 seconds pass).
    template <class Condition>
    bool PollUntil(Condition&& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            PollPlayerConnection();
        }
        return true;
    }

    bool Seen(const std::string& entry) const
    {
        for (const std::string& seen : s_Seen)
        {
            if (seen == entry)
                return true;
        }
        return false;
    }

    Probe* m_Probe = nullptr;
};

TEST_F(PlayerConnectionScriptTest, AHostMessageReachesItsHandlerAndTheReplyReachesTheHost)
{
    const uint16_t port = Listen();
    ASSERT_NE(0, port);
    pc::PlayerConnection* connection = pc::PlayerConnection::GetInstance();
    pc::PlayerConnection::Register(connection, GuidOf(kPingText), MessageHandler(m_Probe, true));
    pc::PlayerConnection::RegisterConnectedHandler(connection, ConnectedHandler(m_Probe));
    pc::PlayerConnection::RegisterDisconnectedHandler(connection, DisconnectedHandler(m_Probe));

    PlayerConnectionHost host;
    std::string error;
    ASSERT_TRUE(host.Connect(port, error)) << error;
    ASSERT_TRUE(PollUntil([&] { return Seen("connected 1"); }));
    EXPECT_TRUE(pc::PlayerConnection::IsConnected(connection));
    ASSERT_EQ(1, connection->m_ConnectedPlayers->size);

    ASSERT_TRUE(host.SendMessage(WireIdOf(kPingText), "hello", 5));
    osk::Collect(); // the handlers are held by the instance alone
    ASSERT_TRUE(PollUntil([&] { return Seen("echo hello"); }));
    PlayerConnectionHostMessage reply;
    ASSERT_TRUE(host.Receive(10000, reply));
    EXPECT_EQ(kPongText, FormatPlayerConnectionMessageId(reply.id));
    EXPECT_EQ("pong:hello", std::string(reply.payload.begin(), reply.payload.end()));

    host.Close();
    ASSERT_TRUE(PollUntil([&] { return Seen("disconnected 1"); }));
    EXPECT_EQ(0, connection->m_ConnectedPlayers->size);
    EXPECT_FALSE(pc::PlayerConnection::IsConnected(connection));
    EXPECT_EQ((std::vector<std::string>{"connected 1", "echo hello", "disconnected 1"}), s_Seen);
}

TEST_F(PlayerConnectionScriptTest, WaitForMessagePollsUntilTheMessageArrives)
{
    const uint16_t port = Listen();
    pc::PlayerConnection* connection = pc::PlayerConnection::GetInstance();
    PlayerConnectionHost host;
    std::string error;
    ASSERT_TRUE(host.Connect(port, error)) << error;
    ASSERT_TRUE(host.SendMessage(WireIdOf(kPingText), "x", 1));
    // The host connected before the wait: its message is delivered by the wait's own polls.
    EXPECT_TRUE(pc::PlayerConnection::WaitForMessage(connection, GuidOf(kPingText), 10000));
    EXPECT_FALSE(GetPlayerConnectionPtr()->IsRegistered(WireIdOf(kPingText))) << "the wait unregisters";
    // Nothing else comes: the time-out ends the wait.
    EXPECT_FALSE(pc::PlayerConnection::WaitForMessage(connection, GuidOf(kPingText), 20));
}

TEST_F(PlayerConnectionScriptTest, TwoHandlersRegisterTheIdentifierOnceUntilBothAreGone)
{
    Listen();
    PlayerConnection& native = *GetPlayerConnectionPtr();
    pc::PlayerConnection* connection = pc::PlayerConnection::GetInstance();
    osk::Delegate* first = MessageHandler(m_Probe);
    osk::Delegate* second = MessageHandler(m_Probe, true);
    const osk::Guid id = GuidOf(kPingText);
    pc::PlayerConnection::Register(connection, id, first);
    pc::PlayerConnection::Register(connection, id, second);
    EXPECT_TRUE(native.IsRegistered(WireIdOf(kPingText)));
    ASSERT_EQ(1, connection->m_Events->m_Subscribers->size);
    pc::PlayerConnection::Unregister(connection, id, first);
    EXPECT_TRUE(native.IsRegistered(WireIdOf(kPingText)));
    pc::PlayerConnection::Unregister(connection, id, second);
    EXPECT_FALSE(native.IsRegistered(WireIdOf(kPingText)));
    EXPECT_EQ(0, connection->m_Events->m_Subscribers->size);
}

TEST_F(PlayerConnectionScriptTest, TheEmptyIdentifierIsRefusedBeforeTheEngineIsCalled)
{
    Listen();
    pc::PlayerConnection* connection = pc::PlayerConnection::GetInstance();
    const osk::Guid empty{};
    osk::Array* data = osk::NewArray(osk::Corlib().byte, 1);
    EXPECT_EQ("System.ArgumentException",
              CatchScriptException([&] { pc::PlayerConnection::Register(connection, empty, MessageHandler(m_Probe)); })
                  .className);
    EXPECT_EQ("System.ArgumentException",
              CatchScriptException([&] { pc::PlayerConnection::Send(connection, empty, data); }).className);
    EXPECT_EQ("System.ArgumentException",
              CatchScriptException([&] { pc::PlayerConnection::TrySend(connection, empty, data); }).className);
    te::PlayerConnectionInternal* internal = te::PlayerConnectionInternal::New();
    EXPECT_EQ("System.ArgumentException",
              CatchScriptException([&] { internal->SendMessage(empty, data, 0); }).className);
    // Registering through the internal class does not check.
    EXPECT_EQ("", CatchScriptException([&] { internal->Register(empty); }).className);
    EXPECT_EQ(0, connection->m_Events->m_Subscribers->size);
    // An identifier text that is no GUID, from the engine: the class library's format exception.
    EXPECT_EQ("System.FormatException",
              CatchScriptException(
                  [&] { pc::PlayerConnection::MessageCallbackInternal(0, 0, 1, osk::NewString("0badf00d")); })
                  .className);
}

TEST_F(PlayerConnectionScriptTest, EngineCallbacksFollowTheConnectedPlayers)
{
    pc::PlayerConnection::ConnectedCallbackInternal(4);
    pc::PlayerConnection::ConnectedCallbackInternal(9);
    pc::PlayerConnection* connection = pc::PlayerConnection::GetInstance();
    // A handler registered late hears of both, in connection order, then of what follows.
    pc::PlayerConnection::RegisterConnectedHandler(connection, ConnectedHandler(m_Probe));
    pc::PlayerConnection::RegisterDisconnectedHandler(connection, DisconnectedHandler(m_Probe));
    pc::PlayerConnection::DisconnectedCallback(4);
    EXPECT_EQ((std::vector<std::string>{"connected 4", "connected 9", "disconnected 4"}), s_Seen);
    ASSERT_EQ(1, connection->m_ConnectedPlayers->size);
    EXPECT_EQ(9, *static_cast<int32_t*>(osk::ListElementAddress(connection->m_ConnectedPlayers, 0)));
    // A null handler while players are connected: the null-reference exception.
    EXPECT_EQ(
        "System.NullReferenceException",
        CatchScriptException([&] { pc::PlayerConnection::RegisterConnectedHandler(connection, nullptr); }).className);
}

TEST_F(PlayerConnectionScriptTest, MessagesFromTheEngineCarryTheirPayloadOrNull)
{
    pc::PlayerConnection* connection = pc::PlayerConnection::GetInstance();
    pc::PlayerConnection::Register(connection, GuidOf(kPingText), MessageHandler(m_Probe));
    const char payload[] = "abc";
    pc::PlayerConnection::MessageCallbackInternal(reinterpret_cast<intptr_t>(payload), 3, 2, osk::NewString(kPingText));
    pc::PlayerConnection::MessageCallbackInternal(0, 0, 3, osk::NewString(kPingText));
    EXPECT_EQ((std::vector<std::string>{"message 2 abc", "message 3 <null>"}), s_Seen);
    EXPECT_EQ("System.OverflowException",
              CatchScriptException(
                  [&]
                  {
                      pc::PlayerConnection::MessageCallbackInternal(reinterpret_cast<intptr_t>(payload), UINT64_MAX, 2,
                                                                    osk::NewString(kPingText));
                  })
                  .className);
    // A message nobody subscribed to: the error and no handler.
    LogCapture capture;
    pc::PlayerConnection::MessageCallbackInternal(0, 0, 2, osk::NewString(kPongText));
    EXPECT_TRUE(capture.Contains(std::string("No actions found for messageId: ") + kPongText)) << capture.Text();
    EXPECT_EQ(2u, s_Seen.size());
}

TEST_F(PlayerConnectionScriptTest, AZeroTimeOutReturnsAtOnceWithoutPolling)
{
    Listen();
    pc::PlayerConnection* connection = pc::PlayerConnection::GetInstance();
    EXPECT_FALSE(pc::PlayerConnection::WaitForMessage(connection, GuidOf(kPingText), 0));
    EXPECT_EQ(0, connection->m_Events->m_Subscribers->size);
    EXPECT_FALSE(GetPlayerConnectionPtr()->IsRegistered(WireIdOf(kPingText)));
}

TEST_F(PlayerConnectionScriptTest, TheInstanceIsHiddenAndMadeAgainWhenDestroyed)
{
    pc::PlayerConnection* first = pc::PlayerConnection::GetInstance();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, pc::PlayerConnection::GetInstance());
    const ::Object* native = reinterpret_cast<const ::Object*>(first->m_CachedPtr);
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(61u, native->GetHideFlags());
    pc::PlayerConnection::ConnectedCallbackInternal(1);
    te::Object::DestroyImmediate(first);
    pc::PlayerConnection* second = pc::PlayerConnection::GetInstance();
    EXPECT_NE(first, second);
    EXPECT_EQ(0, second->m_ConnectedPlayers->size);
}

TEST_F(PlayerConnectionScriptTest, TheConnectionPollsFromItsPlayerLoopSystemWhileItListens)
{
    const int slot = FindPlayerLoopSystemSlot("EarlyUpdate/PollPlayerConnection");
    ASSERT_GE(slot, 0);
    Listen();
    EXPECT_EQ(&PollPlayerConnection, GetPlayerLoopSystemFunction(static_cast<size_t>(slot)));
    // The other connection system has no native function in this player.
    const int htcs = FindPlayerLoopSystemSlot("EarlyUpdate/PollHtcsPlayerConnection");
    EXPECT_TRUE(htcs < 0 || GetPlayerLoopSystemFunction(static_cast<size_t>(htcs)) == nullptr);
    CleanupPlayerConnection();
    EXPECT_EQ(nullptr, GetPlayerLoopSystemFunction(static_cast<size_t>(slot)));
    EXPECT_EQ(nullptr, GetPlayerConnectionPtr());
}

TEST_F(PlayerConnectionScriptTest, WithoutTheOptionTheConnectionStaysOff)
{
    EXPECT_FALSE(InstallPlayerConnection());
    EXPECT_EQ(nullptr, GetPlayerConnectionPtr());
    const int slot = FindPlayerLoopSystemSlot("EarlyUpdate/PollPlayerConnection");
    EXPECT_EQ(nullptr, GetPlayerLoopSystemFunction(static_cast<size_t>(slot)));
    pc::PlayerConnection* connection = pc::PlayerConnection::GetInstance();
    EXPECT_FALSE(pc::PlayerConnection::IsConnected(connection));
    osk::Array* data = osk::NewArray(osk::Corlib().byte, 1);
    EXPECT_FALSE(pc::PlayerConnection::TrySend(connection, GuidOf(kPingText), data));
    {
        ScopedBootOption port("player-connection-port", "70000");
        LogCapture capture;
        EXPECT_FALSE(InstallPlayerConnection());
        EXPECT_TRUE(capture.Contains("wants a port from 0 to 65535")) << capture.Text();
    }
}
} // namespace PlayerConnectionScriptTests
