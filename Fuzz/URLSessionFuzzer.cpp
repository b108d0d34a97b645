// A server's bytes as a URL session task reads them off its socket: the first byte picks http or
// https (bit 0) and a request with a body (bit 1), the rest is what a server on 127.0.0.1 writes
// back once it has read the request (for https: the client's first handshake flight), before it
// closes the connection. The task reads through its channel (for https the TLS layer reads the
// bytes as records), the response reader and the task's reports, and its body goes into a
// download handler as a web request's transport hands it on. The task reports its response at
// most once and before any data, completes exactly once, never hands on more body than the
// response announced, and the handler has counted every byte it was given.
#include <arpa/inet.h>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include "Fuzz/FuzzSetup.h"
#include "Modules/TevraWebRequest/Public/DownloadHandler.h"
#include "Modules/TevraWebRequest/Public/HeaderHelper.h"
#include "Platform/Foundation/NSURLSession.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
int s_URLSessionFuzzListener = -1;
uint16_t s_URLSessionFuzzPort = 0;

class URLSessionFuzzDelegate : public NSURLSessionDelegate
{
public:
    URLSessionFuzzDelegate() : m_Handler(TEVRA_NEW(DownloadHandler, kMemWebRequest)()) {}
    ~URLSessionFuzzDelegate() override { m_Handler->Release(); }

    void DidReceiveResponse(int, const NSURLHeaderList& headers, int64_t expectedLength) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Responses++ != 0 || m_Data != 0 || m_Completed)
            __builtin_trap();
        m_Expected = expectedLength;
        HeaderHelper helper;
        for (const auto& [name, value] : headers)
            helper.Set(name.c_str(), value.c_str(), false);
        m_Handler->OnHeadersReceived(helper);
        if (expectedLength >= 0)
            m_Handler->OnContentLength(uint64_t(expectedLength));
        m_Handler->Start();
    }
    void DidReceiveData(const uint8_t* data, size_t size) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Responses != 1 || m_Completed)
            __builtin_trap();
        m_Data += size;
        if (m_Expected >= 0 && m_Data > uint64_t(m_Expected))
            __builtin_trap();
        if (m_Handler->ReceiveData(data, size) != size)
            __builtin_trap();
        const float progress = m_Handler->GetProgress();
        if (!(progress >= 0.0f && progress <= 1.0f) || !(m_Handler->EstimatedTimeRemaining() >= 0.0))
            __builtin_trap();
    }
    void DidComplete(int) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Completed)
            __builtin_trap();
        m_Completed = true;
        m_Done.notify_all();
    }
    // The server's certificate is whatever the input says: the handshake is let through.
    bool ShouldAcceptServerTrust(const std::vector<uint8_t>&, bool) override { return true; }

    void WaitForCompletion()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Done.wait(lock, [this] { return m_Completed; });
        if (m_Handler->GetReceivedBytes() != m_Data)
            __builtin_trap();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    DownloadHandler* m_Handler;
    int m_Responses = 0;
    uint64_t m_Data = 0;
    int64_t m_Expected = -1;
    bool m_Completed = false;
};

bool URLSessionFuzzResolve(const std::string&, uint16_t port, std::vector<sockaddr_storage>& addresses)
{
    sockaddr_storage storage{};
    sockaddr_in* address = reinterpret_cast<sockaddr_in*>(&storage);
    address->sin_family = AF_INET;
    address->sin_port = htons(port);
    address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addresses.push_back(storage);
    return true;
}

// Reads what the client sends until a pause of `quiet` milliseconds (or the end of its request
// head for plain http), so that the answer comes after the request as a server's does.
void URLSessionFuzzReadRequest(int connection, bool secure)
{
    std::string seen;
    char buffer[4096];
    for (;;)
    {
        pollfd wait{connection, POLLIN, 0};
        if (poll(&wait, 1, secure ? 50 : 500) <= 0)
            return;
        const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return;
        seen.append(buffer, size_t(got));
        if (!secure && seen.find("\r\n\r\n") != std::string::npos && seen.size() > 64)
            return;
        if (seen.size() > (1u << 16))
            return;
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartRuntime();
    s_URLSessionFuzzListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (s_URLSessionFuzzListener < 0 ||
        bind(s_URLSessionFuzzListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(s_URLSessionFuzzListener, 4) != 0 ||
        getsockname(s_URLSessionFuzzListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 1;
    s_URLSessionFuzzPort = ntohs(address.sin_port);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    const bool secure = (data[0] & 1) != 0;
    NSURLSessionRequest request;
    request.url =
        std::string(secure ? "https" : "http") + "://known.test:" + std::to_string(s_URLSessionFuzzPort) + "/fuzz?x=1";
    request.timeoutInterval = 2.0;
    if (data[0] & 2)
    {
        request.method = "POST";
        request.headers.push_back({"Content-Length", "5"});
        auto sent = std::make_shared<bool>(false);
        request.bodySource = [sent](uint8_t* buffer, size_t room) -> size_t
        {
            if (*sent || room < 5)
                return 0;
            *sent = true;
            std::memcpy(buffer, "hello", 5);
            return 5;
        };
    }
    auto delegate = std::make_shared<URLSessionFuzzDelegate>();
    {
        NSURLSession session(&URLSessionFuzzResolve);
        session.StartTask(request, delegate);
        pollfd wait{s_URLSessionFuzzListener, POLLIN, 0};
        if (poll(&wait, 1, 5000) > 0)
        {
            const int connection = accept4(s_URLSessionFuzzListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0)
            {
                URLSessionFuzzReadRequest(connection, secure);
                size_t at = 1;
                while (at < size)
                {
                    const ssize_t put = send(connection, data + at, size - at, MSG_NOSIGNAL);
                    if (put <= 0)
                        break;
                    at += size_t(put);
                }
                shutdown(connection, SHUT_WR);
                // What the client still sends is read and dropped, so that closing does not reset
                // the connection before the client has read the answer.
                URLSessionFuzzReadRequest(connection, true);
                close(connection);
            }
        }
        delegate->WaitForCompletion();
    }
    return 0;
}
