#pragma once
// The byte channel of one URL session task: a TCP connection, optionally carried through TLS
// 1.2 or later (server name sent, certificate chain and host name checked against the trust
// anchors). Every wait polls the connection together with the task's cancel signal and ends
// after the timeout of silence.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <sys/socket.h>

// Wakes every wait of a task once signalled.
class URLSessionCancelSignal
{
public:
    URLSessionCancelSignal();
    ~URLSessionCancelSignal();
    URLSessionCancelSignal(const URLSessionCancelSignal&) = delete;
    URLSessionCancelSignal& operator=(const URLSessionCancelSignal&) = delete;

    void Signal();
    bool IsSignaled() const;
    int GetFileDescriptor() const { return m_EventFD; }

private:
    int m_EventFD = -1;
};

class URLSessionChannel
{
public:
    // The server's leaf certificate (DER) and whether the trust evaluation accepted the chain;
    // the answer decides whether the connection goes on.
    using TrustQuestion = std::function<bool(const std::vector<uint8_t>& leaf, bool chainTrusted)>;

    explicit URLSessionChannel(const URLSessionCancelSignal& cancel);
    ~URLSessionChannel();
    URLSessionChannel(const URLSessionChannel&) = delete;
    URLSessionChannel& operator=(const URLSessionChannel&) = delete;

    // Each returns 0 or a URL session error code (cancelled, timed out, connection lost, ...).
    int Connect(const std::vector<sockaddr_storage>& addresses, double timeout);
    int StartTLS(const std::string& host, const std::string& caFile, double timeout, const TrustQuestion& question);
    int WriteAll(const uint8_t* data, size_t size, double timeout);
    // received 0: the peer ended the connection.
    int Read(uint8_t* buffer, size_t size, double timeout, size_t& received);
    void Close();

    struct TLSState;
    // The TLS layer's transport over the socket (mbed TLS return conventions).
    int TransportWrite(const uint8_t* data, size_t size, TLSState& tls);
    int TransportRead(uint8_t* buffer, size_t size, TLSState& tls);

private:
    // Waits until the socket is readable (or writable); 0, timed out or cancelled.
    int Wait(bool forWriting, double timeout);
    int RawWrite(const uint8_t* data, size_t size, double timeout);
    int RawRead(uint8_t* buffer, size_t size, double timeout, size_t& received);

    const URLSessionCancelSignal& m_Cancel;
    int m_Socket = -1;
    std::unique_ptr<TLSState> m_TLS;
};
