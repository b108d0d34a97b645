#pragma once
// An HTTP/1.1 server on 127.0.0.1 for tests: it takes one connection at a time, reads one
// request (headers, then a body by Content-Length or in chunks), records it, and answers with
// what the test's handler scripts (raw bytes, so malformed answers can be sent too), or keeps
// the connection silent. With a certificate and key (PEM) it speaks TLS.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <sys/socket.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class LocalHTTPServer
{
public:
    struct Request
    {
        std::string method;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // The first value of the header, ASCII case ignored; null when absent.
        const std::string* Find(const char* name) const;
    };
    struct Answer
    {
        std::string bytes;
        // Keep the connection open until the client or the server ends it, after writing `bytes`
        // (if any): an answer that never finishes.
        bool silent = false;
    };
    using Handler = std::function<Answer(const Request&)>;

    explicit LocalHTTPServer(Handler handler);
    LocalHTTPServer(Handler handler, const std::string& certificatePEM, const std::string& keyPEM);
    ~LocalHTTPServer();
    LocalHTTPServer(const LocalHTTPServer&) = delete;
    LocalHTTPServer& operator=(const LocalHTTPServer&) = delete;

    uint16_t GetPort() const { return m_Port; }
    std::vector<Request> GetRequests() const;
    // An answer with the status, headers and body (Content-Length added).
    static Answer Respond(int status, const std::vector<std::pair<std::string, std::string>>& headers = {},
                          const std::string& body = std::string());
    // A port on 127.0.0.1 that refuses connections: bound for the rest of the process and never
    // listened on, so that no other program can take it meanwhile.
    static uint16_t RefusingPort();
    // A name resolver for clients of the server: "known.test" and "127.0.0.1" name 127.0.0.1 at the
    // port, every other host is unknown (false, nothing added).
    static bool ResolveKnownTestHost(const std::string& host, uint16_t port, std::vector<sockaddr_storage>& addresses);

private:
    void Serve();
    struct Connection;

    Handler m_Handler;
    std::string m_CertificatePEM;
    std::string m_KeyPEM;
    int m_Listener = -1;
    int m_Stop = -1;
    uint16_t m_Port = 0;
    mutable std::mutex m_Mutex;
    std::vector<Request> m_Requests;
    std::thread m_Thread;
};
