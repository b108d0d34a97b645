// The development host's reader (`DataBuilder connect`'s replies) on any bytes a player may send:
// a stand-in player on a free loopback port accepts the host, writes the input and closes; the
// host receives messages until the stream ends or breaks. What it receives must be the input's
// messages in order, as the frame reader takes them from the whole stream (refused frames skipped;
// the first of them when it stops early), and it must stop once the player has closed. With
// TEVRA_FUZZ_SEED_DIR set it writes two seeds there at start-up (messages around a refused frame,
// and one cut short).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "DataBuilder/PlayerConnectionHost.h"
#include "Fuzz/FuzzPlayerConnection.h"
#include "Fuzz/FuzzSetup.h"

namespace
{
int s_Listener = -1;
uint16_t s_Port = 0;

bool ListenOnLoopback()
{
    s_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (s_Listener < 0 || bind(s_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(s_Listener, 4) != 0 || getsockname(s_Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    s_Port = ntohs(address.sin_port);
    return true;
}

// The player's side: everything written, then closed (the bytes stay for the host to read).
bool WriteAndClose(int socket, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t wrote = send(socket, data, size, MSG_NOSIGNAL);
        if (wrote <= 0)
            break;
        data += wrote;
        size -= size_t(wrote);
    }
    close(socket);
    return size == 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    if (!ListenOnLoopback())
        return 1;
    if (const char* folder = std::getenv("TEVRA_FUZZ_SEED_DIR"))
        FuzzWriteConnectionSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The player's bytes are written before the host reads: they must fit the loopback buffers.
    if (s_Listener < 0 || size > 256 * 1024)
        return 0;
    const std::vector<FuzzConnectionMessage> expected = FuzzReadConnectionMessages(data, size);
    PlayerConnectionHost host;
    std::string error;
    if (!host.Connect(s_Port, error))
        std::abort();
    const int player = accept4(s_Listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (player < 0 || !WriteAndClose(player, data, size))
        std::abort();
    std::vector<FuzzConnectionMessage> got;
    PlayerConnectionHostMessage message;
    // Each wait ends at once when the player has closed; a long one means the host missed it.
    while (got.size() <= expected.size() && host.Receive(5000, message))
        got.push_back({message.id, message.payload});
    if (!FuzzIsFirstOf(got, expected))
        std::abort();
    host.Close();
    return 0;
}
