#pragma once
// The development host's end of the player connection, for DataBuilder's "connect" command and
// for tests: connects to a player listening on the loopback address, sends messages (or any bytes,
// to see how the player takes them) and reads the player's messages back with the engine's own
// frame reader.
//
//   PlayerConnectionHost host;
//   host.Connect(34999, error);
//   host.SendMessage(id, "ping", 4);
//   host.Receive(5000, reply);
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Network/PlayerConnection/PlayerConnectionFrame.h"

struct PlayerConnectionHostMessage
{
    PlayerConnectionMessageId id;
    std::vector<uint8_t> payload;
};

class PlayerConnectionHost
{
public:
    PlayerConnectionHost() = default;
    ~PlayerConnectionHost();
    PlayerConnectionHost(const PlayerConnectionHost&) = delete;
    PlayerConnectionHost& operator=(const PlayerConnectionHost&) = delete;

    bool Connect(uint16_t port, std::string& error);
    bool IsConnected() const { return m_Socket >= 0; }
    void Close();

    bool SendMessage(const PlayerConnectionMessageId& id, const void* payload, size_t size);
    // Bytes as they are, framed or not.
    bool SendRaw(const void* bytes, size_t size);
    // The next message from the player, waiting up to timeoutMs; false on time-out, when the
    // player closes the connection, or when it sends a stream that cannot be read on. A frame
    // refused on its own (an unknown kind, a payload past its frame) is skipped and counted.
    bool Receive(int timeoutMs, PlayerConnectionHostMessage& message);
    size_t GetRefusedFrameCount() const { return m_RefusedFrames; }
    // Waits up to timeoutMs for the player to close the connection (messages meanwhile are
    // dropped); true when it did.
    bool WaitForClose(int timeoutMs);

private:
    // Reads what is there within timeoutMs; false when the connection ended.
    bool Fill(int timeoutMs);

    int m_Socket = -1;
    std::vector<uint8_t> m_Incoming;
    size_t m_RefusedFrames = 0;
};
