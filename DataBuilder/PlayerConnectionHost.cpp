/*
 * Speaks to the player over a TCP socket on the loopback address. Fill gathers incoming bytes in
 * m_Incoming and Receive cuts whole frames off its front, so a frame may come in pieces and
 * several may come at once. A negative m_Socket means not connected, and sending and receiving
 * then fail. Connect comes first and may be repeated; a successful one drops leftover bytes, while
 * the count of refused frames runs on.
 */
#include "DataBuilder/PlayerConnectionHost.h"
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include "Runtime/Containers/DynamicArray.h"

namespace
{
// Never negative, because poll takes a negative time-out as a wait without end. Fractions are cut:
// 0.9 ms left gives 0.
int RemainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}
} // namespace

PlayerConnectionHost::~PlayerConnectionHost()
{
    Close();
}

bool PlayerConnectionHost::Connect(uint16_t port, std::string& error)
{
    Close();
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
    {
        error = std::string("no socket: ") + strerror(errno);
        return false;
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        // The text is made before close, which may change errno.
        error = "cannot connect to 127.0.0.1:" + std::to_string(port) + ": " + strerror(errno);
        close(socket);
        return false;
    }
    m_Socket = socket;
    m_Incoming.clear();
    return true;
}

void PlayerConnectionHost::Close()
{
    if (m_Socket >= 0)
        close(m_Socket);
    // Without this a second Close, such as the destructor's, would close a descriptor number that
    // may belong to something else by then.
    m_Socket = -1;
}

bool PlayerConnectionHost::SendMessage(const PlayerConnectionMessageId& id, const void* payload, size_t size)
{
    dynamic_array<uint8_t> frame(kMemNetwork);
    if (!WritePlayerConnectionMessage(frame, id, static_cast<const uint8_t*>(payload), size))
        return false;
    return SendRaw(frame.data(), frame.size());
}

// send may take only part of the bytes, so the loop goes on behind them: if 4 of 10 are taken, it
// continues at offset 4 with 6 left. For size 0 the result just tells whether there is a
// connection.
bool PlayerConnectionHost::SendRaw(const void* bytes, size_t size)
{
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    while (m_Socket >= 0 && size > 0)
    {
        // MSG_NOSIGNAL makes a write to a closed connection return an error; otherwise SIGPIPE
        // would by default end the process.
        const ssize_t wrote = send(m_Socket, at, size, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        at += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return m_Socket >= 0;
}

// True does not promise new bytes: a time-out gives true as well, so callers look at the buffer
// and the clock again.
bool PlayerConnectionHost::Fill(int timeoutMs)
{
    pollfd fd{m_Socket, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0)
        return true;
    uint8_t buffer[64 * 1024];
    const ssize_t got = recv(m_Socket, buffer, sizeof(buffer), 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    // 0 is the orderly end of the stream. The socket stays open here; closing it is left to the
    // caller.
    if (got <= 0)
        return false;
    m_Incoming.insert(m_Incoming.end(), buffer, buffer + got);
    return true;
}

bool PlayerConnectionHost::Receive(int timeoutMs, PlayerConnectionHostMessage& message)
{
    // Fixed once, so that partial or refused frames do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_Socket >= 0)
    {
        PlayerConnectionFrame frame;
        // The buffer is tried before the socket, so a frame that has already arrived is returned
        // even with a time-out of 0.
        const PlayerConnectionFrameResult result =
            ReadPlayerConnectionFrame(m_Incoming.data(), m_Incoming.size(), frame);
        if (result == PlayerConnectionFrameResult::kMessage)
        {
            message.id = frame.id;
            // Copied before the erase shifts the buffer that the frame was read from.
            message.payload.assign(frame.payload, frame.payload + frame.payloadSize);
            m_Incoming.erase(m_Incoming.begin(), m_Incoming.begin() + static_cast<ptrdiff_t>(frame.frameSize));
            return true;
        }
        if (result == PlayerConnectionFrameResult::kRefused)
        {
            // A frame refused on its own is skipped: the messages behind it are still wanted.
            m_Incoming.erase(m_Incoming.begin(), m_Incoming.begin() + static_cast<ptrdiff_t>(frame.frameSize));
            ++m_RefusedFrames;
            continue;
        }
        if (result != PlayerConnectionFrameResult::kNeedMore)
            return false;
        const int left = RemainingMs(deadline);
        if (left == 0 || !Fill(left))
            return false;
    }
    return false;
}

// Without a connection it gives true at once. Fill runs at least once, even for a time-out of 0,
// so an end that is already waiting to be read is noticed.
bool PlayerConnectionHost::WaitForClose(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_Socket >= 0)
    {
        if (!Fill(RemainingMs(deadline)))
        {
            Close();
            return true;
        }
        m_Incoming.clear();
        if (RemainingMs(deadline) == 0)
            return false;
    }
    return true;
}
