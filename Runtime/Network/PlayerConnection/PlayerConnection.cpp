/*
 * Serves hosts that connect over loopback TCP and exchanges framed messages with them, without
 * threads of its own. Poll finds the ready sockets; Receive appends bytes to a host's incoming
 * buffer and ReadFrames cuts whole frames off its front for the listener. Send queues a frame in
 * each target's outgoing buffer and Flush writes what the socket takes, leaving the rest to a
 * later Poll. Listener callbacks may send, poll or disconnect, so code that runs across them holds
 * player ids and looks the peer up again instead of keeping a pointer.
 */
#include "Runtime/Network/PlayerConnection/PlayerConnection.h"
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Bootstrap/BootConfigParameter.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
BootConfigParameter<const char*> s_PortOption("player-connection-port", nullptr);

// Bytes read from one host in one poll, so that a flooding host cannot hold the frame up.
constexpr size_t kReadBudgetPerPoll = 4u * 1024u * 1024u;
// The budget is checked between reads, so one poll may exceed it by less than one chunk.
constexpr size_t kReadChunk = 64u * 1024u;

bool SetNonBlocking(int socket)
{
    // The current flags are read first so that setting O_NONBLOCK keeps the others.
    const int flags = fcntl(socket, F_GETFL, 0);
    return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The port text of the boot option: a whole decimal number 0..65535.
bool ParsePort(const char* text, uint16_t& port)
{
    // strtol would turn an empty text into 0, which is a valid port here, so it is refused
    // beforehand.
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = strtol(text, &end, 10);
    // "80x" stops at the x and is refused, as is 65536; errno catches numbers too large for a
    // long.
    if (errno != 0 || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}
} // namespace

PlayerConnection::PlayerConnection() : m_Peers(kMemNetwork), m_Registered(kMemNetwork) {}

PlayerConnection::~PlayerConnection()
{
    // Detached first, so that Shutdown sends no disconnect notices to a listener while this object
    // is being destroyed.
    m_Listener = nullptr;
    Shutdown();
}

bool PlayerConnection::Listen(uint16_t port)
{
    FAIL_IF_V(IsListening(), false, "Player connection: already listening on port %u", m_Port);
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    FAIL_IF_V(listener < 0, false, "Player connection: no socket (%s)", strerror(errno));
    const int reuse = 1;
    // Lets the port be bound again while connections of an earlier run still linger in the system.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Loopback only: hosts on other machines cannot reach the port.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The listener must be non-blocking because Accept loops until accept4 fails. getsockname
    // writes the bound address back, so a requested port 0 becomes the port the system chose.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 8) != 0 ||
        !SetNonBlocking(listener) || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        TEVRA_LOG_ERROR("Player connection: cannot listen on 127.0.0.1:%u (%s)", port, strerror(errno));
        // Closed after the message is logged, since close may overwrite errno.
        close(listener);
        return false;
    }
    m_ListenSocket = listener;
    m_Port = ntohs(address.sin_port);
    TEVRA_LOG("Player connection listening on 127.0.0.1:%u", m_Port);
    return true;
}

bool PlayerConnection::ListenFromBootConfig()
{
    if (IsListening())
        return true;
    // A missing option is the ordinary way to stay off and logs nothing; a malformed one is an
    // error.
    if (!BootConfig::GetBootConfigData().HasKey(s_PortOption.GetName()))
        return false;
    const char* text = s_PortOption.Get();
    uint16_t port = 0;
    FAIL_IF_V(!ParsePort(text, port), false,
              "Player connection stays off: \"player-connection-port\" wants a port from 0 to 65535, not \"%s\"",
              text != nullptr ? text : "");
    return Listen(port);
}

void PlayerConnection::Shutdown()
{
    // Hosts go first, while the listener can still be told of each one. The message registrations
    // are cleared as well, so they must be made again before the next Listen is of use.
    DisconnectAll();
    if (m_ListenSocket >= 0)
        close(m_ListenSocket);
    m_ListenSocket = -1;
    m_Port = 0;
    m_Registered.clear();
}

PlayerConnection::Peer* PlayerConnection::FindPeer(int32_t playerId) const
{
    for (Peer* peer : m_Peers)
    {
        if (peer->playerId == playerId)
            return peer;
    }
    return nullptr;
}

void PlayerConnection::Poll(int timeoutMs)
{
    if (!IsListening())
        return;
    // A snapshot of the hosts: fds[0] is the listening socket and fds[i + 1] belongs to ids[i].
    // Hosts that appear or vanish during the callbacks below do not disturb this pairing.
    dynamic_array<pollfd> fds(kMemNetwork);
    dynamic_array<int32_t> ids(kMemNetwork);
    fds.push_back(pollfd{m_ListenSocket, POLLIN, 0});
    for (Peer* peer : m_Peers)
    {
        // POLLOUT is asked for only while bytes wait; an idle socket is nearly always writable and
        // would end the wait at once.
        fds.push_back(pollfd{peer->socket, static_cast<short>(POLLIN | (peer->outgoing.empty() ? 0 : POLLOUT)), 0});
        ids.push_back(peer->playerId);
    }
    // A negative timeout would make poll wait without limit, so it counts as 0.
    if (poll(fds.data(), fds.size(), timeoutMs < 0 ? 0 : timeoutMs) <= 0)
        return;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const short events = fds[i + 1].revents;
        if (events == 0)
            continue;
        bool alive = true;
        // Hang-ups and errors go through Receive too: recv still delivers the bytes that arrived
        // before them, then reports the end.
        if ((events & (POLLIN | POLLHUP | POLLERR)) != 0)
            alive = Receive(ids[i]);
        // Receive may have run a listener that dropped this host.
        Peer* peer = FindPeer(ids[i]);
        if (alive && peer != nullptr && !peer->outgoing.empty())
            alive = Flush(*peer);
        if (!alive)
            Drop(ids[i]);
    }
    if ((fds[0].revents & POLLIN) != 0)
        Accept();
}

void PlayerConnection::Accept()
{
    // Takes all waiting connections, as several may stand behind one POLLIN.
    for (;;)
    {
        const int socket = accept4(m_ListenSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0)
            return;
        const int noDelay = 1;
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
        Peer* peer = TEVRA_NEW(Peer, kMemNetwork)();
        peer->socket = socket;
        peer->playerId = m_NextPlayerId++;
        m_Peers.push_back(peer);
        TEVRA_LOG("Player connection: host %d connected", peer->playerId);
        // Called once the peer is listed, so the listener can send to it at once, and last,
        // because the listener may also disconnect it and free the peer.
        if (m_Listener != nullptr)
            m_Listener->OnPlayerConnected(peer->playerId);
    }
}

// Reads until the socket is empty or the budget is spent, handling frames after each read. False
// means that the caller should drop the host.
bool PlayerConnection::Receive(int32_t playerId)
{
    size_t budget = kReadBudgetPerPoll;
    while (budget > 0)
    {
        Peer* peer = FindPeer(playerId);
        if (peer == nullptr)
            return false;
        const size_t start = peer->incoming.size();
        // Grown by a whole chunk, then trimmed to what arrived: with 100 bytes pending and 300
        // received, the size goes to 65636 and back to 400. A failed read restores the old size.
        peer->incoming.resize_uninitialized(start + kReadChunk);
        const ssize_t got = recv(peer->socket, peer->incoming.data() + start, kReadChunk, 0);
        peer->incoming.resize_uninitialized(start + (got > 0 ? static_cast<size_t>(got) : 0));
        // The host closed its side; whole frames from earlier reads have been handled already.
        if (got == 0)
            return false;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        // Clamped, because the last read may exceed what is left and the unsigned budget would
        // wrap round.
        budget -= static_cast<size_t>(got) < budget ? static_cast<size_t>(got) : budget;
        if (!ReadFrames(playerId))
            return false;
    }
    return true;
}

bool PlayerConnection::ReadFrames(int32_t playerId)
{
    for (;;)
    {
        // Looked up for each frame, since the listener called for the previous one may have
        // removed the host.
        Peer* peer = FindPeer(playerId);
        if (peer == nullptr)
            return false;
        PlayerConnectionFrame frame;
        const PlayerConnectionFrameResult result =
            ReadPlayerConnectionFrame(peer->incoming.data(), peer->incoming.size(), frame);
        // The partial frame stays in the buffer until a later read completes it.
        if (result == PlayerConnectionFrameResult::kNeedMore)
            return true;
        if (result == PlayerConnectionFrameResult::kBroken)
        {
            TEVRA_LOG_ERROR("Player connection: host %d sent a frame that cannot be read (%s); it is disconnected",
                            playerId, frame.error);
            return false;
        }
        if (result == PlayerConnectionFrameResult::kRefused)
        {
            // A host that keeps sending what cannot be used gets a bounded log, then is dropped.
            const uint32_t refused = ++peer->refusedFrames;
            if (refused <= kLoggedRefusals)
                TEVRA_LOG_ERROR("Player connection: refused a frame of %zu bytes from host %d (%s)%s", frame.frameSize,
                                playerId, frame.error,
                                refused == kLoggedRefusals ? "; further refused frames of this host are counted" : "");
            if (refused >= kMaxRefusedFrames)
            {
                TEVRA_LOG_ERROR("Player connection: host %d sent %u frames that were refused; it is disconnected",
                                playerId, refused);
                return false;
            }
            // A refused frame has a known size, so it can be skipped and reading goes on at the
            // next one; a broken frame ends the connection instead.
            peer->incoming.erase(peer->incoming.begin(), peer->incoming.begin() + frame.frameSize);
            continue;
        }
        // The payload is taken out first: the listener may send, poll or disconnect.
        dynamic_array<uint8_t> payload(kMemNetwork);
        payload.assign(frame.payload, frame.payload + frame.payloadSize);
        const PlayerConnectionMessageId id = frame.id;
        // Removed before the listener runs, so that a nested Poll does not deliver the same frame
        // again.
        peer->incoming.erase(peer->incoming.begin(), peer->incoming.begin() + frame.frameSize);
        if (!IsRegistered(id))
            TEVRA_LOG_WARNING("Player connection: no handler is registered for message %s from host %d; dropped",
                              FormatPlayerConnectionMessageId(id).c_str(), playerId);
        else if (m_Listener != nullptr)
            m_Listener->OnPlayerMessage(id, payload.data(), payload.size(), playerId);
    }
}

// Writes until the queue is empty or the socket is full. True means that the connection still
// works, not that everything was sent.
bool PlayerConnection::Flush(Peer& peer)
{
    size_t sent = 0;
    while (sent < peer.outgoing.size())
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could
        // end the process.
        const ssize_t wrote = send(peer.socket, peer.outgoing.data() + sent, peer.outgoing.size() - sent, MSG_NOSIGNAL);
        if (wrote < 0)
        {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            return false;
        }
        sent += static_cast<size_t>(wrote);
    }
    // With 1000 bytes queued and 600 taken, the other 400 move to the front and keep their order.
    peer.outgoing.erase(peer.outgoing.begin(), peer.outgoing.begin() + sent);
    return true;
}

void PlayerConnection::Drop(int32_t playerId)
{
    for (size_t i = 0; i < m_Peers.size(); ++i)
    {
        Peer* peer = m_Peers[i];
        if (peer->playerId != playerId)
            continue;
        // Unlisted before the listener hears of it, so a nested call for this id finds nothing and
        // cannot free the peer twice. An unknown id falls through the loop without effect.
        m_Peers.erase(m_Peers.begin() + i);
        // Reports the refusals that were counted but not logged; at the maximum, ReadFrames has
        // already logged the total.
        if (peer->refusedFrames > kLoggedRefusals && peer->refusedFrames < kMaxRefusedFrames)
            TEVRA_LOG_WARNING("Player connection: host %d sent %u frames that were refused, %u of them logged", playerId,
                              peer->refusedFrames, kLoggedRefusals);
        close(peer->socket);
        TEVRA_DELETE(peer, kMemNetwork);
        TEVRA_LOG("Player connection: host %d disconnected", playerId);
        if (m_Listener != nullptr)
            m_Listener->OnPlayerDisconnected(playerId);
        // The listener may have changed m_Peers, so the loop must not go on.
        return;
    }
}

// Takes the whole frame or none of it, since part of a frame would spoil the stream for the host.
// Filling the queue to exactly kMaxPendingBytes is still accepted.
bool PlayerConnection::Queue(Peer& peer, const dynamic_array<uint8_t>& frame)
{
    if (peer.outgoing.size() + frame.size() > kMaxPendingBytes)
        return false;
    peer.outgoing.insert(peer.outgoing.end(), frame.begin(), frame.end());
    return true;
}

// Player id 0 addresses every connected host. The result is true when there was at least one
// target and each took the frame into its queue; it does not confirm delivery.
bool PlayerConnection::Send(const PlayerConnectionMessageId& id, const uint8_t* payload, size_t size, int32_t playerId)
{
    dynamic_array<uint8_t> frame(kMemNetwork);
    FAIL_IF_V(!WritePlayerConnectionMessage(frame, id, payload, size), false,
              "Player connection: a message of %zu bytes is longer than a frame may be", size);
    // Ids are collected first because Drop changes m_Peers and calls the listener, which may
    // change it further.
    dynamic_array<int32_t> targets(kMemNetwork);
    for (Peer* peer : m_Peers)
    {
        if (playerId == 0 || peer->playerId == playerId)
            targets.push_back(peer->playerId);
    }
    bool refused = false;
    for (int32_t target : targets)
    {
        Peer* peer = FindPeer(target);
        if (peer == nullptr || !Queue(*peer, frame))
        {
            refused = true;
            continue;
        }
        if (!Flush(*peer))
            Drop(target);
    }
    return !targets.empty() && !refused;
}

void PlayerConnection::Register(const PlayerConnectionMessageId& id)
{
    // An id is listed once, so a single Unregister removes it however often it was registered.
    if (!IsRegistered(id))
        m_Registered.push_back(id);
}

void PlayerConnection::Unregister(const PlayerConnectionMessageId& id)
{
    for (size_t i = 0; i < m_Registered.size(); ++i)
    {
        if (m_Registered[i] == id)
        {
            m_Registered.erase(m_Registered.begin() + i);
            return;
        }
    }
}

bool PlayerConnection::IsRegistered(const PlayerConnectionMessageId& id) const
{
    for (const PlayerConnectionMessageId& known : m_Registered)
    {
        if (known == id)
            return true;
    }
    return false;
}

void PlayerConnection::DisconnectAll()
{
    // Rereads the list each round, because the listener called by Drop may disconnect further
    // hosts.
    while (!m_Peers.empty())
    {
        Peer* peer = m_Peers.back();
        // A last attempt without waiting; what the socket does not take now is lost with the peer.
        Flush(*peer);
        Drop(peer->playerId);
    }
}

namespace
{
PlayerConnection* s_PlayerConnection = nullptr;
}

PlayerConnection* GetPlayerConnectionPtr()
{
    // Null before CreatePlayerConnection and again after DestroyPlayerConnection.
    return s_PlayerConnection;
}

PlayerConnection& CreatePlayerConnection()
{
    if (s_PlayerConnection == nullptr)
        s_PlayerConnection = TEVRA_NEW(PlayerConnection, kMemNetwork)();
    return *s_PlayerConnection;
}

void DestroyPlayerConnection()
{
    PlayerConnection* connection = s_PlayerConnection;
    // Cleared before the delete, so code that asks for the connection during its destruction gets
    // null.
    s_PlayerConnection = nullptr;
    TEVRA_DELETE(connection, kMemNetwork);
}
