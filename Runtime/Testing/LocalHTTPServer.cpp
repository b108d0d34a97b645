/*
 * Runs a scripted HTTP server on a loopback port, with one background thread that accepts, reads,
 * records and answers connections one after another. The constructor binds and listens before it
 * starts that thread, so the port is settled once construction ends. Serve wraps an accepted
 * socket in a Connection, which hides whether TLS is in use, parses the request, appends it to the
 * list guarded by the mutex, and then calls the handler. The destructor signals an eventfd that
 * the accept loop and the waits for incoming data both poll, and joins the thread before it closes
 * the descriptors.
 */
#include "Runtime/Testing/LocalHTTPServer.h"
#include <cstring>
#include <memory>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

namespace
{
// Bounds a single poll call, not the whole wait: WaitReadable polls again after a timeout.
constexpr int kLocalServerPollMs = 5000;
// 1 << 20 is 1,048,576 bytes. It is checked before a further read, so a buffer can pass it by up
// to one read less a byte (4,095).
constexpr size_t kLocalServerMaxRequest = 1 << 20;
} // namespace

// One accepted connection, plain or TLS; reads and writes wait for the stop signal too.
struct LocalHTTPServer::Connection
{
    int socket = -1;
    // Borrowed from the server, so the destructor leaves it open; socket, by contrast, is owned
    // and closed there.
    int stop = -1;
    bool tls = false;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context random;
    mbedtls_ssl_config config;
    mbedtls_ssl_context ssl;
    mbedtls_x509_crt certificate;
    mbedtls_pk_context key;

    Connection()
    {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&random);
        mbedtls_ssl_config_init(&config);
        mbedtls_ssl_init(&ssl);
        mbedtls_x509_crt_init(&certificate);
        mbedtls_pk_init(&key);
    }
    ~Connection()
    {
        // The close notice still travels through Send, so it has to go out before the socket is
        // closed and the TLS state is freed.
        if (tls)
            mbedtls_ssl_close_notify(&ssl);
        mbedtls_ssl_free(&ssl);
        mbedtls_ssl_config_free(&config);
        mbedtls_ctr_drbg_free(&random);
        mbedtls_entropy_free(&entropy);
        mbedtls_x509_crt_free(&certificate);
        mbedtls_pk_free(&key);
        if (socket >= 0)
            close(socket);
    }

    // False when the server stops or the peer is gone.
    bool WaitReadable()
    {
        // A timeout makes poll return 0 and the loop waits again, so a slow peer does not end the
        // wait. The stop entry is tested before the socket, so shutdown wins when both are ready.
        // A peer that closed also counts as readable; the recv that follows then returns 0.
        for (;;)
        {
            pollfd entries[2] = {{socket, POLLIN, 0}, {stop, POLLIN, 0}};
            const int ready = poll(entries, 2, kLocalServerPollMs);
            if (ready < 0)
                return false;
            if (entries[1].revents != 0)
                return false;
            if (ready > 0)
                return true;
        }
    }

    // Output callback for mbedtls, whose context is the Connection given to mbedtls_ssl_set_bio.
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // would end the test process.
    static int Send(void* context, const unsigned char* data, size_t size)
    {
        const ssize_t sent = send(static_cast<Connection*>(context)->socket, data, size, MSG_NOSIGNAL);
        return sent < 0 ? MBEDTLS_ERR_SSL_INTERNAL_ERROR : static_cast<int>(sent);
    }
    // Input callback for mbedtls. Waiting here lets the stop signal break off a handshake or a TLS
    // read: it comes back as an error, which StartTLS and Read treat as the end.
    static int Receive(void* context, unsigned char* buffer, size_t size)
    {
        Connection& connection = *static_cast<Connection*>(context);
        if (!connection.WaitReadable())
            return MBEDTLS_ERR_SSL_INTERNAL_ERROR;
        const ssize_t received = recv(connection.socket, buffer, size, 0);
        return received < 0 ? MBEDTLS_ERR_SSL_INTERNAL_ERROR : static_cast<int>(received);
    }

    bool StartTLS(const std::string& certificatePEM, const std::string& keyPEM)
    {
        tls = true;
        // The PEM parsers need the terminating zero counted in the length, hence size() + 1. The
        // checks short-circuit, so the first failing step skips the rest.
        if (mbedtls_ctr_drbg_seed(&random, mbedtls_entropy_func, &entropy, nullptr, 0) != 0 ||
            mbedtls_x509_crt_parse(&certificate, reinterpret_cast<const unsigned char*>(certificatePEM.c_str()),
                                   certificatePEM.size() + 1) != 0 ||
            mbedtls_pk_parse_key(&key, reinterpret_cast<const unsigned char*>(keyPEM.c_str()), keyPEM.size() + 1, nullptr,
                                 0) != 0 ||
            mbedtls_ssl_config_defaults(&config, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM,
                                        MBEDTLS_SSL_PRESET_DEFAULT) != 0)
            return false;
        mbedtls_ssl_conf_rng(&config, mbedtls_ctr_drbg_random, &random);
        if (mbedtls_ssl_conf_own_cert(&config, &certificate, &key) != 0 || mbedtls_ssl_setup(&ssl, &config) != 0)
            return false;
        // From here ssl holds the address of this object, and config already holds those of
        // random, certificate and key, so a Connection must stay where it was built.
        mbedtls_ssl_set_bio(&ssl, this, &Send, &Receive, nullptr);
        int result = 0;
        while ((result = mbedtls_ssl_handshake(&ssl)) != 0)
        {
            if (result != MBEDTLS_ERR_SSL_WANT_READ && result != MBEDTLS_ERR_SSL_WANT_WRITE)
                return false;
        }
        return true;
    }

    // Bytes received; 0 at the end or on failure.
    size_t Read(char* buffer, size_t size)
    {
        if (tls)
        {
            int result = 0;
            do
                result = mbedtls_ssl_read(&ssl, reinterpret_cast<unsigned char*>(buffer), size);
            while (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE);
            // Errors and the peer's close notice are negative in mbedtls, so they come out as 0,
            // just like an ordinary end of stream.
            return result > 0 ? static_cast<size_t>(result) : 0;
        }
        if (!WaitReadable())
            return 0;
        const ssize_t received = recv(socket, buffer, size, 0);
        return received > 0 ? static_cast<size_t>(received) : 0;
    }

    void Write(const std::string& bytes)
    {
        // One call may take only part of the data. With 10 bytes of which the first call takes 4,
        // done becomes 4 and the next call offers the 6 bytes from offset 4.
        size_t done = 0;
        while (done < bytes.size())
        {
            int written = 0;
            if (tls)
                written = mbedtls_ssl_write(&ssl, reinterpret_cast<const unsigned char*>(bytes.data()) + done,
                                            bytes.size() - done);
            else
                written = static_cast<int>(send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL));
            // These two codes are negative, so they must be tested before the check for failure
            // below. done is unchanged, so the same bytes are offered again, as mbedtls requires.
            if (written == MBEDTLS_ERR_SSL_WANT_READ || written == MBEDTLS_ERR_SSL_WANT_WRITE)
                continue;
            if (written <= 0)
                return;
            done += static_cast<size_t>(written);
        }
    }
};

// Searches in the order received. The pointer refers into headers, so it is good only while the
// request lives and its headers are not changed.
const std::string* LocalHTTPServer::Request::Find(const char* name) const
{
    for (const auto& header : headers)
    {
        if (strcasecmp(header.first.c_str(), name) == 0)
            return &header.second;
    }
    return nullptr;
}

LocalHTTPServer::LocalHTTPServer(Handler handler) : LocalHTTPServer(std::move(handler), std::string(), std::string()) {}

LocalHTTPServer::LocalHTTPServer(Handler handler, const std::string& certificatePEM, const std::string& keyPEM)
    : m_Handler(std::move(handler)), m_CertificatePEM(certificatePEM), m_KeyPEM(keyPEM)
{
    m_Stop = eventfd(0, EFD_CLOEXEC);
    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address;
    // Zeroing leaves the port at 0, which asks the system for a free one; getsockname then reports
    // which it chose. m_Port stays 0 if any of the three calls fails.
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && listen(m_Listener, 16) == 0 &&
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_Port = ntohs(address.sin_port);
    // Started last, because Serve uses the descriptors, the handler and the PEM texts at once.
    m_Thread = std::thread([this] { Serve(); });
}

LocalHTTPServer::~LocalHTTPServer()
{
    // An eventfd takes an 8-byte count. Nothing reads it back, so the descriptor stays readable
    // and every later poll sees the stop too.
    const uint64_t one = 1;
    const ssize_t written = write(m_Stop, &one, sizeof(one));
    (void)written;
    // Waits for a handler that is still running; the descriptors may be closed only after the
    // thread has stopped polling them.
    m_Thread.join();
    close(m_Listener);
    close(m_Stop);
}

std::vector<LocalHTTPServer::Request> LocalHTTPServer::GetRequests() const
{
    // Returns a copy, because the server thread may append to the list, and so move its elements,
    // as soon as the lock is released.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

LocalHTTPServer::Answer LocalHTTPServer::Respond(int status, const std::vector<std::pair<std::string, std::string>>& headers,
                                                 const std::string& body)
{
    Answer answer;
    // The reason phrase is the fixed word "Status". Respond(404, {}, "no") gives "HTTP/1.1 404
    // Status", then "Content-Length: 2", an empty line and "no".
    answer.bytes = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
    for (const auto& header : headers)
        answer.bytes += header.first + ": " + header.second + "\r\n";
    answer.bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return answer;
}

uint16_t LocalHTTPServer::RefusingPort()
{
    // A port closed again would be free for any process to take (a parallel test's server, say),
    // and a connection to it would then be answered.
    static const uint16_t s_Port = [] {
        // Runs on the first call only, as a local static is initialised once even with concurrent
        // callers. The result is 0 if no port could be bound.
        const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address;
        memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        uint16_t port = 0;
        if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        return port;
    }();
    return s_Port;
}

void LocalHTTPServer::Serve()
{
    for (;;)
    {
        pollfd entries[2] = {{m_Listener, POLLIN, 0}, {m_Stop, POLLIN, 0}};
        if (poll(entries, 2, -1) < 0 || entries[1].revents != 0)
            return;
        const int accepted = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0)
            continue;
        // Owned by this pass of the loop: each continue below, like the normal end, destroys the
        // connection and closes its socket, so a connection carries one request.
        std::unique_ptr<Connection> connection = std::make_unique<Connection>();
        connection->socket = accepted;
        connection->stop = m_Stop;
        if (!m_CertificatePEM.empty() && !connection->StartTLS(m_CertificatePEM, m_KeyPEM))
            continue;
        // The head, then the body.
        std::string text;
        char buffer[4096];
        size_t headEnd = std::string::npos;
        while ((headEnd = text.find("\r\n\r\n")) == std::string::npos && text.size() < kLocalServerMaxRequest)
        {
            const size_t count = connection->Read(buffer, sizeof(buffer));
            if (count == 0)
                break;
            text.append(buffer, count);
        }
        if (headEnd == std::string::npos)
            continue;
        Request request;
        const std::string head = text.substr(0, headEnd);
        // Reads do not stop at the blank line, so the first part of the body may already be here;
        // + 4 skips the two line breaks.
        std::string rest = text.substr(headEnd + 4);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t space = requestLine.find(' ');
        request.method = requestLine.substr(0, space);
        // For "GET /a HTTP/1.1" the first space is at 3 and the last at 6, so the target is the 6
        // - 3 - 1 = 2 characters from 4, "/a".
        request.target = requestLine.substr(space + 1, requestLine.rfind(' ') - space - 1);
        while (lineEnd != std::string::npos)
        {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            // lineEnd has already moved on to the next line, so skipping a line without a colon
            // cannot stall the loop.
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value[0] == ' ')
                value.erase(0, 1);
            request.headers.emplace_back(line.substr(0, colon), value);
        }
        // False means that no further read should follow, though bytes may just have been added;
        // hence the length is tested again after the chunk loop.
        auto readMore = [&]() {
            const size_t count = connection->Read(buffer, sizeof(buffer));
            rest.append(buffer, count);
            return count != 0 && rest.size() < kLocalServerMaxRequest;
        };
        const std::string* transferEncoding = request.Find("Transfer-Encoding");
        if (transferEncoding != nullptr && transferEncoding->find("chunked") != std::string::npos)
        {
            for (;;)
            {
                size_t sizeEnd = std::string::npos;
                while ((sizeEnd = rest.find("\r\n")) == std::string::npos && readMore())
                {
                }
                if (sizeEnd == std::string::npos)
                    break;
                // For "5\r\nhello\r\n", sizeEnd is 1 and size 5, so 1 + 2 + 5 + 2 = 10 bytes are
                // needed; the data starts at offset 3 and all 10 are then erased. Sizes are
                // hexadecimal: "1a" is 26.
                const size_t size = strtoul(rest.substr(0, sizeEnd).c_str(), nullptr, 16);
                while (rest.size() < sizeEnd + 2 + size + 2 && readMore())
                {
                }
                if (rest.size() < sizeEnd + 2 + size + 2)
                    break;
                request.body += rest.substr(sizeEnd + 2, size);
                rest.erase(0, sizeEnd + 2 + size + 2);
                if (size == 0)
                    break;
            }
        }
        else if (const std::string* contentLength = request.Find("Content-Length"))
        {
            const size_t length = strtoul(contentLength->c_str(), nullptr, 10);
            while (rest.size() < length && readMore())
            {
            }
            // If the client ends early, substr takes what did arrive, and the shortened request is
            // still recorded and answered.
            request.body = rest.substr(0, length);
        }
        {
            // The lock ends with this block, before the handler runs, so a handler may call
            // GetRequests and will find its own request there. Recording first also means that a
            // client holding an answer can rely on the request being listed.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(request);
        }
        const Answer answer = m_Handler(request);
        // Further input is read and dropped until Read returns 0. Meanwhile no other connection is
        // accepted; new ones wait in the listen queue.
        if (answer.silent)
        {
            if (!answer.bytes.empty())
                connection->Write(answer.bytes);
            // Until the client gives up or the server stops.
            while (connection->Read(buffer, sizeof(buffer)) != 0)
            {
            }
            continue;
        }
        connection->Write(answer.bytes);
    }
}

bool LocalHTTPServer::ResolveKnownTestHost(const std::string& host, uint16_t port, std::vector<sockaddr_storage>& addresses)
{
    // Compares exact text without any name lookup. A match is appended, so entries already in
    // addresses stay.
    if (host != "known.test" && host != "127.0.0.1")
        return false;
    sockaddr_storage storage;
    memset(&storage, 0, sizeof(storage));
    sockaddr_in& address = reinterpret_cast<sockaddr_in&>(storage);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addresses.push_back(storage);
    return true;
}
