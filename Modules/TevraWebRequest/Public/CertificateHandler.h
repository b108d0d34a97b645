#pragma once
// What decides on a server certificate when a request carries a handler: the URL-session
// transport parses the peer's leaf certificate into a certificate list and asks Validate. The
// base refuses everything. Reference counted: the request holds one reference, the script
// object's Release drops its own.
#include <atomic>
#include <cstdint>
#include "Platform/ScriptRuntime/TlsInterface.h"

class CertificateHandler
{
public:
    CertificateHandler() = default;
    virtual ~CertificateHandler() = default;
    CertificateHandler(const CertificateHandler&) = delete;
    CertificateHandler& operator=(const CertificateHandler&) = delete;

    // Whether the certificate (a list holding the leaf) is accepted.
    virtual bool Validate(TlsListRef certificates);

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The release that drops the last reference destroys and frees the handler.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> m_RefCount{1};
};

// The internal call "TevraEngine.Networking.CertificateHandler::Release": releases the native
// handler of the script object (its first field); a null object raises the script argument-null
// exception.
void RegisterCertificateHandlerBindings();
