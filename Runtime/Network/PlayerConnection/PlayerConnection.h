#pragma once
// The player's end of the debug connection with a development host: a TCP listener on the
// loopback address only, and the hosts that connected to it, each known by a player ID (1, 2, ...
// in connection order). Off unless the boot option "player-connection-port" names a port (on the
// command line "-player-connection-port 34999", or "player-connection-port=34999" in
// Data/boot.config); port 0 takes any free port, which the log names.
//
// Everything runs on the main thread, from polls: Poll accepts hosts, reads their frames
// (PlayerConnectionFrame.h) and writes what was sent, and reports connections, disconnections
// and the messages of registered identifiers to the listener. Messages of identifiers nobody
// registered are dropped. A refused frame is skipped; the first kLoggedRefusals of a host are
// logged, and a host that sends kMaxRefusedFrames of them is disconnected with their count, as is
// a host whose stream cannot be read on. The player goes on either way.
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Network/PlayerConnection/PlayerConnectionFrame.h"

class PlayerConnectionListener
{
public:
    virtual void OnPlayerConnected(int32_t playerId) = 0;
    virtual void OnPlayerDisconnected(int32_t playerId) = 0;
    virtual void OnPlayerMessage(const PlayerConnectionMessageId& id, const uint8_t* payload, size_t size,
                                 int32_t playerId) = 0;

protected:
    ~PlayerConnectionListener() = default;
};

class PlayerConnection
{
public:
    // Bytes waiting to go to one host beyond which TrySend refuses and Send drops.
    static constexpr size_t kMaxPendingBytes = 64u * 1024u * 1024u;
    // Refused frames of one host that are logged one by one, and the number that ends its
    // connection.
    static constexpr uint32_t kLoggedRefusals = 5;
    static constexpr uint32_t kMaxRefusedFrames = 64;

    PlayerConnection();
    ~PlayerConnection();
    PlayerConnection(const PlayerConnection&) = delete;
    PlayerConnection& operator=(const PlayerConnection&) = delete;

    // Starts listening on 127.0.0.1 at the port; false, logged, when the socket cannot be made.
    bool Listen(uint16_t port);
    // Listens when the boot option asks for it and the connection is not listening yet.
    bool ListenFromBootConfig();
    bool IsListening() const { return m_ListenSocket >= 0; }
    uint16_t GetPort() const { return m_Port; }
    // Disconnects every host (reporting each) and stops listening.
    void Shutdown();

    void SetListener(PlayerConnectionListener* listener) { m_Listener = listener; }

    // One round of the sockets, waiting up to timeoutMs for something to happen.
    void Poll(int timeoutMs = 0);

    bool IsConnected() const { return !m_Peers.empty(); }
    size_t GetPeerCount() const { return m_Peers.size(); }
    // To the host playerId, or to every host for 0. False when there is no such host, or a
    // host's pending bytes are over the limit (nothing is queued for it then).
    bool Send(const PlayerConnectionMessageId& id, const uint8_t* payload, size_t size, int32_t playerId);

    void Register(const PlayerConnectionMessageId& id);
    void Unregister(const PlayerConnectionMessageId& id);
    bool IsRegistered(const PlayerConnectionMessageId& id) const;
    void DisconnectAll();

private:
    struct Peer
    {
        Peer() : incoming(kMemNetwork), outgoing(kMemNetwork) {}
        int socket = -1;
        int32_t playerId = 0;
        uint32_t refusedFrames = 0;
        dynamic_array<uint8_t> incoming;
        dynamic_array<uint8_t> outgoing;
    };

    // Hosts are looked up by player ID after every call of the listener, which may send,
    // poll or disconnect and so change the list.
    Peer* FindPeer(int32_t playerId) const;
    void Accept();
    // False when the host is to be dropped (or is gone already).
    bool Receive(int32_t playerId);
    bool ReadFrames(int32_t playerId);
    bool Flush(Peer& peer);
    void Drop(int32_t playerId);
    bool Queue(Peer& peer, const dynamic_array<uint8_t>& frame);

    int m_ListenSocket = -1;
    uint16_t m_Port = 0;
    int32_t m_NextPlayerId = 1;
    PlayerConnectionListener* m_Listener = nullptr;
    dynamic_array<Peer*> m_Peers;
    dynamic_array<PlayerConnectionMessageId> m_Registered;
};

// The player's one connection: made by CreatePlayerConnection, null before and after.
PlayerConnection* GetPlayerConnectionPtr();
PlayerConnection& CreatePlayerConnection();
void DestroyPlayerConnection();
