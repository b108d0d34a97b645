// The player's end of the debug connection over the loopback address, as a host's bytes reach
// it: the player listens on a free port, a host connects and writes the input in pieces (first
// byte: the piece size, 1 to 256 bytes, or all at once for 0) with the player polled between them,
// then closes. The player's receive loop accepts, reads the frames as they come, reports the
// messages of the identifiers registered (every identifier of the input's messages, read
// beforehand) to its listener and the host's going; what it reports must be the input's messages
// in order, as the frame reader takes them from the whole stream (the first of them when it drops
// the host early), the payloads inside their frames, one connection and one disconnection. With
// TEVRA_FUZZ_SEED_DIR set it writes two seeds there at start-up (messages around a refused frame,
// and one cut short).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "DataBuilder/PlayerConnectionHost.h"
#include "Fuzz/FuzzPlayerConnection.h"
#include "Fuzz/FuzzSetup.h"
#include "Runtime/Network/PlayerConnection/PlayerConnection.h"

namespace
{
class RecordingListener final : public PlayerConnectionListener
{
public:
    void OnPlayerConnected(int32_t) override { ++connected; }
    void OnPlayerDisconnected(int32_t) override { ++disconnected; }
    void OnPlayerMessage(const PlayerConnectionMessageId& id, const uint8_t* payload, size_t size, int32_t) override
    {
        if (size != 0 && payload == nullptr)
            std::abort();
        messages.push_back({id, std::vector<uint8_t>(payload, payload + size)});
    }
    int connected = 0;
    int disconnected = 0;
    std::vector<FuzzConnectionMessage> messages;
};

PlayerConnection* s_Connection = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    s_Connection = &CreatePlayerConnection();
    if (!s_Connection->Listen(0))
        return 1;
    if (const char* folder = std::getenv("TEVRA_FUZZ_SEED_DIR"))
        FuzzWriteConnectionSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Connection == nullptr)
        return 0;
    const size_t piece = data[0] == 0 ? size : size_t(data[0]);
    const uint8_t* stream = data + 1;
    const size_t streamSize = size - 1;
    const std::vector<FuzzConnectionMessage> expected = FuzzReadConnectionMessages(stream, streamSize);
    for (const FuzzConnectionMessage& message : expected)
        s_Connection->Register(message.id);

    RecordingListener listener;
    s_Connection->SetListener(&listener);
    PlayerConnectionHost host;
    std::string error;
    if (!host.Connect(s_Connection->GetPort(), error))
        std::abort();
    for (int round = 0; round < 1000 && listener.connected == 0; ++round)
        s_Connection->Poll(10);
    if (listener.connected != 1)
        std::abort();
    for (size_t sent = 0; sent < streamSize && s_Connection->IsConnected(); sent += piece)
    {
        host.SendRaw(stream + sent, std::min(piece, streamSize - sent));
        s_Connection->Poll(0);
    }
    host.Close();
    for (int round = 0; round < 1000 && listener.disconnected == 0; ++round)
        s_Connection->Poll(10);
    if (listener.disconnected != 1 || s_Connection->IsConnected() || !FuzzIsFirstOf(listener.messages, expected))
        std::abort();
    s_Connection->SetListener(nullptr);
    for (const FuzzConnectionMessage& message : expected)
        s_Connection->Unregister(message.id);
    return 0;
}
