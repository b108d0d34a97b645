/*
 * Moves bytes between a URL session task and a server over a non-blocking socket, directly or
 * through mbed TLS. Connect comes first, then StartTLS if wanted, then WriteAll and Read, which
 * pick the TLS path whenever m_TLS is set. On that path mbed TLS calls back through
 * URLSessionTLSSend and URLSessionTLSReceive into the same RawWrite and RawRead that plain
 * connections use. Blocking happens only in Wait, which watches the socket and the cancel signal
 * together. Session errors cannot pass through mbed TLS, so they travel beside it in
 * TLSState::ioError.
 */
#include "Platform/Foundation/URLSessionChannel.h"
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/error.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>
#include "Platform/Foundation/NSURLSession.h"
#include "Platform/Security/SecTrust.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

URLSessionCancelSignal::URLSessionCancelSignal() : m_EventFD(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

URLSessionCancelSignal::~URLSessionCancelSignal()
{
    if (m_EventFD >= 0)
        close(m_EventFD);
}

void URLSessionCancelSignal::Signal()
{
    // Adds one to the event counter. Nothing here reads the counter back, so the descriptor stays
    // readable: the signal is permanent, and signalling again changes nothing.
    const uint64_t one = 1;
    if (m_EventFD >= 0)
    {
        // The result can be ignored: a non-blocking write is refused when the counter is full, and
        // a full counter is already readable.
        const ssize_t written = write(m_EventFD, &one, sizeof(one));
        (void)written;
    }
}

bool URLSessionCancelSignal::IsSignaled() const
{
    if (m_EventFD < 0)
        return false;
    // A zero timeout makes this a check that never blocks.
    pollfd entry{m_EventFD, POLLIN, 0};
    return poll(&entry, 1, 0) > 0;
}

// Everything mbed TLS needs for one connection. The contexts point at one another once StartTLS
// has linked them, so the object lives on the heap and is never moved.
struct URLSessionChannel::TLSState
{
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context random;
    mbedtls_ssl_config config;
    mbedtls_ssl_context ssl;
    mbedtls_x509_crt anchors;
    // Not owned; the channel owns this state and so outlives it.
    URLSessionChannel* channel = nullptr;
    // Seconds of silence allowed per wait. The callbacks get no timeout from mbed TLS, so
    // StartTLS, WriteAll and Read leave it here.
    double timeout = 0.0;
    int ioError = 0; // the session error that ended the last transport read or write

    // Every context is initialised at once, so the destructor can free them all even when StartTLS
    // returns halfway through its setup.
    TLSState()
    {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&random);
        mbedtls_ssl_config_init(&config);
        mbedtls_ssl_init(&ssl);
        mbedtls_x509_crt_init(&anchors);
    }
    ~TLSState()
    {
        // The ssl context refers to the configuration, which refers to the random generator and
        // the anchors, so users are freed before what they use.
        mbedtls_ssl_free(&ssl);
        mbedtls_ssl_config_free(&config);
        mbedtls_ctr_drbg_free(&random);
        mbedtls_entropy_free(&entropy);
        mbedtls_x509_crt_free(&anchors);
    }
};

namespace
{
int URLSessionTLSSend(void* context, const unsigned char* data, size_t size)
{
    URLSessionChannel::TLSState& tls = *static_cast<URLSessionChannel::TLSState*>(context);
    return tls.channel->TransportWrite(data, size, tls);
}

int URLSessionTLSReceive(void* context, unsigned char* buffer, size_t size)
{
    URLSessionChannel::TLSState& tls = *static_cast<URLSessionChannel::TLSState*>(context);
    return tls.channel->TransportRead(buffer, size, tls);
}

// Turns seconds into poll's whole milliseconds, rounding up so that a short remainder still waits:
// 0.0004 s becomes 1, not 0. Past deadlines give 0, since a negative value would make poll wait
// forever, and 3000000 s is capped at the largest int.
int URLSessionPollMilliseconds(double remaining)
{
    if (remaining <= 0.0)
        return 0;
    const double milliseconds = std::ceil(remaining * 1000.0);
    return milliseconds > 2147483647.0 ? 2147483647 : static_cast<int>(milliseconds);
}
} // namespace

URLSessionChannel::URLSessionChannel(const URLSessionCancelSignal& cancel) : m_Cancel(cancel) {}

URLSessionChannel::~URLSessionChannel()
{
    Close();
}

void URLSessionChannel::Close()
{
    // The TLS state goes first because it reaches the socket through this channel. Freeing it
    // sends no close-notify to the peer.
    m_TLS.reset();
    if (m_Socket >= 0)
    {
        close(m_Socket);
        // Marks the socket as closed, so a repeated Close, such as the destructor's, cannot close
        // a descriptor number that has since been reused.
        m_Socket = -1;
    }
}

int URLSessionChannel::Wait(bool forWriting, double timeout)
{
    // The deadline is fixed once, so waits interrupted by a signal do not extend the timeout.
    const double deadline = GetTimeSinceStartup() + timeout;
    for (;;)
    {
        // poll skips negative descriptors, so without an event descriptor only the socket is
        // watched.
        pollfd entries[2] = {{m_Socket, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0},
                             {m_Cancel.GetFileDescriptor(), POLLIN, 0}};
        const int ready = poll(entries, 2, URLSessionPollMilliseconds(deadline - GetTimeSinceStartup()));
        if (ready < 0 && errno == EINTR)
            continue;
        // Tested before the other results, so cancelling wins when the socket is ready at the same
        // moment.
        if (entries[1].revents != 0)
            return kNSURLErrorCancelled;
        if (ready < 0)
            return kNSURLErrorNetworkConnectionLost;
        if (ready == 0)
            return kNSURLErrorTimedOut;
        // Errors and hang-ups show in the read or write that follows.
        return kNSURLErrorNone;
    }
}

// Tries the addresses in order until one connects. A refused address leads to the next, but a
// timeout or a cancel ends the whole attempt. An empty list yields kNSURLErrorCannotConnectToHost.
int URLSessionChannel::Connect(const std::vector<sockaddr_storage>& addresses, double timeout)
{
    int error = kNSURLErrorCannotConnectToHost;
    for (const sockaddr_storage& address : addresses)
    {
        // Drops the socket of the previous failed address before m_Socket is overwritten.
        Close();
        const socklen_t length = address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        m_Socket = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_Socket < 0)
            continue;
        if (connect(m_Socket, reinterpret_cast<const sockaddr*>(&address), length) == 0)
            return kNSURLErrorNone;
        // A non-blocking connect normally reports EINPROGRESS; any other error means that this
        // address failed at once.
        if (errno != EINPROGRESS)
            continue;
        error = Wait(true, timeout);
        if (error == kNSURLErrorCancelled || error == kNSURLErrorTimedOut)
        {
            Close();
            return error;
        }
        // Writable only means that the attempt is over. SO_ERROR tells whether it succeeded; a
        // refused connection also wakes the wait.
        int socketError = 0;
        socklen_t size = sizeof(socketError);
        if (getsockopt(m_Socket, SOL_SOCKET, SO_ERROR, &socketError, &size) == 0 && socketError == 0)
            return kNSURLErrorNone;
        // Wait usually left 0 in error. Without this reset, a last address that was refused would
        // be returned as success.
        error = kNSURLErrorCannotConnectToHost;
    }
    Close();
    return error;
}

// Sends everything or returns an error. The timeout starts afresh with each wait, so it limits
// silence rather than the total time: a slow peer that keeps accepting bytes does not time out.
int URLSessionChannel::RawWrite(const uint8_t* data, size_t size, double timeout)
{
    size_t done = 0;
    while (done < size)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // by default end the process.
        const ssize_t written = send(m_Socket, data + done, size - done, MSG_NOSIGNAL);
        if (written > 0)
        {
            done += static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            const int error = Wait(true, timeout);
            if (error != kNSURLErrorNone)
                return error;
            continue;
        }
        return kNSURLErrorNetworkConnectionLost;
    }
    return kNSURLErrorNone;
}

int URLSessionChannel::TransportWrite(const uint8_t* data, size_t size, TLSState& tls)
{
    tls.ioError = RawWrite(data, size, tls.timeout);
    // RawWrite never succeeds partially, so success always reports the full size. The real cause
    // of a failure stays in ioError, as mbed TLS only sees its own code.
    return tls.ioError == kNSURLErrorNone ? static_cast<int>(size) : MBEDTLS_ERR_NET_SEND_FAILED;
}

int URLSessionChannel::TransportRead(uint8_t* buffer, size_t size, TLSState& tls)
{
    size_t received = 0;
    tls.ioError = RawRead(buffer, size, tls.timeout, received);
    if (tls.ioError != kNSURLErrorNone)
        return MBEDTLS_ERR_NET_RECV_FAILED;
    // 0 means that the peer ended the connection, which mbed TLS reports to its caller as an end
    // of file.
    return static_cast<int>(received);
}

// Returns as soon as some bytes arrive, which may be fewer than size. Success with received 0 is
// the end of the stream, not an empty read.
int URLSessionChannel::RawRead(uint8_t* buffer, size_t size, double timeout, size_t& received)
{
    received = 0;
    for (;;)
    {
        // Reading comes before waiting, so data that has already arrived costs no poll.
        const ssize_t count = recv(m_Socket, buffer, size, 0);
        if (count >= 0)
        {
            received = static_cast<size_t>(count);
            return kNSURLErrorNone;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return kNSURLErrorNetworkConnectionLost;
        const int error = Wait(false, timeout);
        if (error != kNSURLErrorNone)
            return error;
    }
}

// Needs a connected socket and a callable question. The question is asked after the handshake but
// before any of the caller's data is sent, and its answer alone decides, even when the chain was
// not accepted.
int URLSessionChannel::StartTLS(const std::string& host, const std::string& caFile, double timeout,
                                const TrustQuestion& question)
{
    // From here until Close, WriteAll and Read use TLS, even if a later step fails; they do not
    // fall back to plain bytes.
    m_TLS = std::make_unique<TLSState>();
    TLSState& tls = *m_TLS;
    tls.channel = this;
    tls.timeout = timeout;
    static const char kPersonalisation[] = "URLSessionChannel";
    if (mbedtls_ctr_drbg_seed(&tls.random, mbedtls_entropy_func, &tls.entropy,
                              reinterpret_cast<const unsigned char*>(kPersonalisation), sizeof(kPersonalisation)) != 0 ||
        mbedtls_ssl_config_defaults(&tls.config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM,
                                    MBEDTLS_SSL_PRESET_DEFAULT) != 0)
        return kNSURLErrorSecureConnectionFailed;
    // Without readable anchors nothing can be trusted: the chain check below then fails.
    const bool haveAnchors = SecTrustLoadAnchors(caFile, tls.anchors);
    // Version 3.3 is how the protocol numbers TLS 1.2.
    mbedtls_ssl_conf_min_version(&tls.config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
    mbedtls_ssl_conf_rng(&tls.config, mbedtls_ctr_drbg_random, &tls.random);
    // The chain is verified during the handshake; whether to go on is decided after it, from
    // the trust evaluation and the delegate's answer.
    mbedtls_ssl_conf_authmode(&tls.config, MBEDTLS_SSL_VERIFY_OPTIONAL);
    if (haveAnchors)
        mbedtls_ssl_conf_ca_chain(&tls.config, &tls.anchors, nullptr);
    // An address is neither sent as the server name (which must be a name) nor given to mbed
    // TLS's name check (which compares it with DNS names): the trust evaluation checks it.
    const char* serverName = SecTrustHostIsAddress(host) ? nullptr : host.c_str();
    if (mbedtls_ssl_setup(&tls.ssl, &tls.config) != 0 || mbedtls_ssl_set_hostname(&tls.ssl, serverName) != 0)
        return kNSURLErrorSecureConnectionFailed;
    mbedtls_ssl_set_bio(&tls.ssl, &tls, &URLSessionTLSSend, &URLSessionTLSReceive, nullptr);
    int result = 0;
    while ((result = mbedtls_ssl_handshake(&tls.ssl)) != 0)
    {
        if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
            continue;
        // A cancel, timeout or lost connection explains the failure better than mbed TLS's code,
        // and is returned without a log entry.
        if (tls.ioError != kNSURLErrorNone)
            return tls.ioError;
        char text[128];
        mbedtls_strerror(result, text, sizeof(text));
        TEVRA_LOG_ERROR("URL session: the secure connection to '%s' failed: %s", host.c_str(), text);
        return kNSURLErrorSecureConnectionFailed;
    }
    const mbedtls_x509_crt* peer = mbedtls_ssl_get_peer_cert(&tls.ssl);
    // With no certificate there is nothing to ask about, so the question is skipped.
    if (peer == nullptr)
        return kNSURLErrorServerCertificateUntrusted;
    // Stays 0 if the evaluation below is not reached; the log line therefore also merges in the
    // handshake's own verification flags.
    uint32_t flags = 0;
    // All three must hold: anchors were loaded, the handshake found no fault in the chain, and the
    // separate evaluation accepts the chain for this host.
    const bool trusted = haveAnchors && mbedtls_ssl_get_verify_result(&tls.ssl) == 0 &&
                         SecTrustEvaluateServerChain(*const_cast<mbedtls_x509_crt*>(peer), tls.anchors, host, flags);
    const std::vector<uint8_t> leaf(peer->raw.p, peer->raw.p + peer->raw.len);
    if (!question(leaf, trusted))
    {
        TEVRA_LOG_ERROR("URL session: the certificate of '%s' is not trusted (verification flags 0x%x)", host.c_str(),
                        static_cast<unsigned>(flags | mbedtls_ssl_get_verify_result(&tls.ssl)));
        return kNSURLErrorServerCertificateUntrusted;
    }
    return kNSURLErrorNone;
}

int URLSessionChannel::WriteAll(const uint8_t* data, size_t size, double timeout)
{
    if (!m_TLS)
        return RawWrite(data, size, timeout);
    m_TLS->timeout = timeout;
    size_t done = 0;
    while (done < size)
    {
        // One call may take only part of the data. If 16384 of 20000 bytes are taken, the next
        // call passes the remaining 3616.
        const int written = mbedtls_ssl_write(&m_TLS->ssl, data + done, size - done);
        if (written > 0)
        {
            done += static_cast<size_t>(written);
            continue;
        }
        // done is unchanged here, so the call is repeated with the same arguments, as mbed TLS
        // requires.
        if (written == MBEDTLS_ERR_SSL_WANT_READ || written == MBEDTLS_ERR_SSL_WANT_WRITE)
            continue;
        return m_TLS->ioError != kNSURLErrorNone ? m_TLS->ioError : kNSURLErrorNetworkConnectionLost;
    }
    return kNSURLErrorNone;
}

int URLSessionChannel::Read(uint8_t* buffer, size_t size, double timeout, size_t& received)
{
    if (!m_TLS)
        return RawRead(buffer, size, timeout, received);
    m_TLS->timeout = timeout;
    // Cleared first, so the end-of-data return below reports 0 bytes.
    received = 0;
    for (;;)
    {
        const int count = mbedtls_ssl_read(&m_TLS->ssl, buffer, size);
        if (count > 0)
        {
            received = static_cast<size_t>(count);
            return kNSURLErrorNone;
        }
        // The peer's close-notify, or the end of the connection, ends the data.
        if (count == 0 || count == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY || count == MBEDTLS_ERR_SSL_CONN_EOF)
            return kNSURLErrorNone;
        if (count == MBEDTLS_ERR_SSL_WANT_READ || count == MBEDTLS_ERR_SSL_WANT_WRITE)
            continue;
        // Prefers the transport's own error, such as a timeout; a failure inside TLS itself, such
        // as a damaged record, is reported as a lost connection.
        return m_TLS->ioError != kNSURLErrorNone ? m_TLS->ioError : kNSURLErrorNetworkConnectionLost;
    }
}
