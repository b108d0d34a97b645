/*
 * Carries a request over the network through a table of native entry points. Send builds the
 * method and headers, creates and starts the native request and returns; the rest happens in the
 * reports that come back, which fill the response, feed the download handler and draw on the
 * upload handler. Complete, a stop or a redirect to follow hands the request back, and
 * m_CompletionPending lets just the first of them through for a send. m_Result stays 0 until an
 * error is recorded; later reported errors leave it alone, while a stop overwrites it.
 */
#include "Modules/TevraWebRequest/Public/TransportiPhone.h"
#include <cstdio>
#include <cstring>
#include "Modules/TLS/TLSInterface.h"
#include "Modules/TevraWebRequest/Public/CertificateHandler.h"
#include "Modules/TevraWebRequest/Public/DownloadHandler.h"
#include "Modules/TevraWebRequest/Public/HeaderHelper.h"
#include "Modules/TevraWebRequest/Public/NativeWebRequest.h"
#include "Modules/TevraWebRequest/Public/StatusHelper.h"
#include "Modules/TevraWebRequest/Public/TevraWebRequest.h"
#include "Modules/TevraWebRequest/Public/UploadHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
// The release store and acquire load make sure a thread that sees the pointer also sees the
// table's contents. Only the pointer is kept, so the table must outlive its use.
std::atomic<const NativeWebRequestEntries*> s_NativeWebRequestEntries{nullptr};

struct TransportiPhoneErrorMapping
{
    int32_t platform;
    WebRequestResult result;
};

// Several platform codes share a result, so the mapping cannot be reversed: -1201 to -1206 all
// become 23. The results 27 and 20 have no name in the enumeration, hence the casts.
const TransportiPhoneErrorMapping kTransportiPhoneErrors[] = {
    {-999, kWebRequestErrorAborted},
    {-1000, kWebRequestErrorUnknown},
    {-1001, kWebRequestErrorTimeout},
    {-1002, kWebRequestErrorMalformedUrl},
    {-1003, kWebRequestErrorCannotResolveHost},
    {-1004, kWebRequestErrorCannotConnectToHost},
    {-1005, kWebRequestErrorCannotConnectToHost},
    {-1006, kWebRequestErrorUnknown},
    {-1007, kWebRequestErrorTooManyRedirects},
    {-1008, kWebRequestErrorUnknown},
    {-1009, kWebRequestErrorNoInternetConnection},
    {-1010, kWebRequestErrorNoRedirectLocation},
    {-1011, kWebRequestErrorUnknown},
    {-1012, kWebRequestErrorUnknown},
    {-1013, kWebRequestErrorUnknown},
    {-1014, kWebRequestErrorUnknown},
    {-1015, kWebRequestErrorContentDecoding},
    {-1016, kWebRequestErrorContentDecoding},
    {-1102, kWebRequestErrorReadError},
    {-1200, kWebRequestErrorSSLCannotConnect},
    {-1201, kWebRequestErrorSSLCertificateError},
    {-1202, kWebRequestErrorSSLCertificateError},
    {-1203, kWebRequestErrorSSLCertificateError},
    {-1204, kWebRequestErrorSSLCertificateError},
    {-1205, kWebRequestErrorSSLCertificateError},
    {-1206, kWebRequestErrorSSLCertificateError},
    {-3003, kWebRequestErrorWriteError},
    {-72007, kWebRequestErrorTimeout},
    {122, static_cast<WebRequestResult>(27)},
    {300, static_cast<WebRequestResult>(20)},
    {301, kWebRequestErrorUnknown},
    {302, kWebRequestErrorUnknown},
    {303, kWebRequestErrorInvalidHeaderName},
    {304, kWebRequestErrorUnknown},
    {305, kWebRequestErrorMalformedUrl},
    {306, kWebRequestErrorCannotResolveProxy},
};
} // namespace

void SetNativeWebRequestEntries(const NativeWebRequestEntries* entries)
{
    s_NativeWebRequestEntries.store(entries, std::memory_order_release);
}

const NativeWebRequestEntries* GetNativeWebRequestEntries()
{
    return s_NativeWebRequestEntries.load(std::memory_order_acquire);
}

WebRequestResult TransportiPhone::MapPlatformError(int32_t platformCode)
{
    for (const TransportiPhoneErrorMapping& mapping : kTransportiPhoneErrors)
    {
        if (mapping.platform == platformCode)
            return mapping.result;
    }
    return kWebRequestErrorUnknown;
}

TransportiPhone::~TransportiPhone()
{
    ReleaseNativeRequest();
}

// The exchange gives the pointer to one caller only, so two threads releasing at once cannot
// destroy the same native request twice.
void TransportiPhone::ReleaseNativeRequest()
{
    void* native = m_NativeRequest.exchange(nullptr, std::memory_order_acq_rel);
    const NativeWebRequestEntries* entries = GetNativeWebRequestEntries();
    if (native != nullptr && entries != nullptr)
        entries->destroy(native);
}

// The pointer stays in place: cancelling ends the transfer, while ReleaseNativeRequest still has
// to destroy the object.
void TransportiPhone::CancelNativeTransfer()
{
    void* native = m_NativeRequest.load(std::memory_order_acquire);
    const NativeWebRequestEntries* entries = GetNativeWebRequestEntries();
    if (native != nullptr && entries != nullptr)
        entries->cancel(native);
}

// The HTTP status takes precedence: a 404 whose transfer then times out still ends with 10, not
// 14.
WebRequestResult TransportiPhone::GetFinalResult() const
{
    return GetResponseStatus() >= 400 ? kWebRequestErrorHTTPError : GetResult();
}

int64_t TransportiPhone::GetResponseStatus() const
{
    return m_Response != nullptr ? m_Response->GetStatus() : 0;
}

// Send arms the flag and the exchange disarms it, so callers racing here complete the request
// once.
void TransportiPhone::HandBack()
{
    if (m_CompletionPending.exchange(0, std::memory_order_acq_rel) != 0 && m_Request != nullptr)
        m_Request->TransportCompleted(GetResult());
}

// The result is stored before the cancel and the hand-back, because HandBack passes on GetResult,
// and an error reported due to the cancel must find a non-zero result and leave it.
void TransportiPhone::Stop(WebRequestResult code)
{
    if (m_Stopped.exchange(1, std::memory_order_acq_rel) != 0)
        return;
    m_Result.store(static_cast<uint32_t>(code), std::memory_order_release);
    CancelNativeTransfer();
    HandBack();
}

// There is no timer here; time is compared only when a report calls this. With a start at 10.0 and
// a timeout of 2500 ms, the first such report at 12.5 or later stops the transport. A timeout of 0
// turns the check off.
bool TransportiPhone::CheckTimeout()
{
    if (m_Timeout > 0.0 && GetTimeSinceStartup() - m_StartTime >= m_Timeout)
    {
        Stop(kWebRequestErrorTimeout);
        return true;
    }
    return false;
}

WebRequestResult TransportiPhone::Send(const TransportRecord& record)
{
    m_Request = record.request;
    m_Upload = record.uploadHandler;
    m_Download.store(record.downloadHandler, std::memory_order_release);
    m_Response = record.response;
    m_CertificateHandler = record.certificateHandler;
    // A stop is permanent, as nothing resets m_Stopped. It also covers an abort that came before
    // the first send.
    if (m_Stopped.load(std::memory_order_acquire) != 0)
        return kWebRequestErrorAborted;
    const NativeWebRequestEntries* entries = GetNativeWebRequestEntries();
    FAIL_IF_V(entries == nullptr, kWebRequestErrorUnknown, "Web requests over the network need the URL session");
    const char* method = "unknown";
    switch (record.method)
    {
    case kWebRequestMethodGet: method = "GET"; break;
    case kWebRequestMethodPost: method = "POST"; break;
    case kWebRequestMethodPut: method = "PUT"; break;
    case kWebRequestMethodHead: method = "HEAD"; break;
    // Points into the record, which lives until Send returns and so through the create call.
    case kWebRequestMethodCustom: method = record.customMethod.c_str(); break;
    }
    m_StartTime = GetTimeSinceStartup();
    m_Timeout = static_cast<double>(record.timeoutMilliseconds) / 1000.0;
    // A local copy, so the length and encoding headers added below do not end up in the request's
    // own headers.
    HeaderHelper headers;
    if (record.requestHeaders != nullptr)
    {
        for (const HeaderHelper::Header& header : *record.requestHeaders)
            headers.Set(header.name, header.value, true);
    }
    const uint64_t uploadLength = m_Upload != nullptr ? m_Upload->GetRemainingLength() : 0;
    if (record.chunkedTransfer)
        headers.Set("Transfer-Encoding", "chunked", true);
    else
    {
        char length[32];
        snprintf(length, sizeof(length), "%llu", static_cast<unsigned long long>(uploadLength));
        headers.Set("Content-Length", length, true);
    }
    NativeWebRequestHeaders dictionary;
    for (const HeaderHelper::Header& header : headers)
        dictionary.emplace_back(header.name, header.value);
    // The platform gets whole seconds, rounded down: 2500 ms becomes 2, while m_Timeout keeps 2.5.
    // The maximum value is passed on undivided.
    const uint64_t platformTimeout =
        record.timeoutMilliseconds == UINT64_MAX ? UINT64_MAX : record.timeoutMilliseconds / 1000;
    // A transport may send again, so the native request of the previous send is destroyed before a
    // new one replaces it.
    ReleaseNativeRequest();
    // Armed before the native request exists, so that a completion arriving early on another
    // thread is not lost.
    m_CompletionPending.store(1, std::memory_order_release);
    void* native = entries->create(this, method, dictionary, record.url.c_str());
    if (native == nullptr)
    {
        // The failure is told by the return value, so the completion is disarmed and the request
        // does not hear of it twice.
        m_CompletionPending.store(0, std::memory_order_release);
        return kWebRequestErrorMalformedUrl;
    }
    // Stored before the start, so a stop triggered by the very first report finds a request to
    // cancel.
    m_NativeRequest.store(native, std::memory_order_release);
    // A chunked send counts as having a body even when the known length is 0.
    entries->start(native, uploadLength != 0 || record.chunkedTransfer, platformTimeout, m_CertificateHandler != nullptr);
    return kWebRequestOK;
}

void TransportiPhone::ReceiveStatusCode(int64_t status)
{
    if (m_Stopped.load(std::memory_order_acquire) != 0 || m_Response == nullptr)
        return;
    m_Response->SetStatus(status);
    if (status >= 400)
    {
        // Replaces only a result of 0, keeping an earlier error. The transport is not stopped, so
        // the body of an error page still reaches the download handler.
        uint32_t ok = 0;
        m_Result.compare_exchange_strong(ok, kWebRequestErrorHTTPError, std::memory_order_acq_rel);
    }
}

void TransportiPhone::ReceiveHeader(const char* name, const char* value)
{
    // The report that discovers the timeout is itself dropped.
    if (m_Stopped.load(std::memory_order_acquire) != 0 || CheckTimeout() || m_Response == nullptr)
        return;
    m_Response->GetHeaders().Set(name, value, false);
}

void TransportiPhone::ReceiveResponse(int64_t expectedLength)
{
    if (m_Stopped.load(std::memory_order_acquire) != 0 || CheckTimeout() || m_Response == nullptr)
        return;
    DownloadHandler* download = m_Download.load(std::memory_order_acquire);
    if (download != nullptr)
    {
        download->SetHeadersReceived();
        download->OnHeadersReceived(m_Response->GetHeaders());
    }
    // Control returns to the request at once, without waiting for the redirect's body, which
    // ReceiveData discards.
    if (m_Response->IsRedirectToFollow())
    {
        HandBack();
        return;
    }
    if (expectedLength > 0 && download != nullptr)
        download->OnContentLength(static_cast<uint64_t>(expectedLength));
}

void TransportiPhone::ReceiveData(const uint8_t* data, size_t size, int64_t expectedLength)
{
    if (m_Stopped.load(std::memory_order_acquire) != 0 || CheckTimeout() || m_Response == nullptr ||
        m_Response->IsRedirectToFollow())
        return;
    DownloadHandler* download = m_Download.load(std::memory_order_acquire);
    if (download == nullptr)
        return;
    if (expectedLength > 0)
        download->OnContentLength(static_cast<uint64_t>(expectedLength));
    download->ReceiveData(data, size);
}

// granted goes in as the room available and comes back as what the handler offers; it is clamped
// to size so the copy cannot overrun the buffer. The read position is not moved here, but in
// UploadDataSent.
size_t TransportiPhone::GetUploadData(uint8_t* buffer, size_t size)
{
    if (m_Stopped.load(std::memory_order_acquire) != 0 || CheckTimeout() || m_Upload == nullptr)
        return 0;
    size_t granted = size;
    const uint8_t* bytes = m_Upload->GetData(granted);
    if (bytes == nullptr || granted == 0)
        return 0;
    granted = granted < size ? granted : size;
    memcpy(buffer, bytes, granted);
    return granted;
}

void TransportiPhone::UploadDataSent(size_t count)
{
    if (m_Upload != nullptr)
        m_Upload->Advance(count);
}

// The handler judges a list reference, so the DER bytes are first wrapped in a temporary list.
// Without a handler, a list or a readable certificate the answer is false.
bool TransportiPhone::ValidateCertificate(const std::vector<uint8_t>& der)
{
    CertificateHandler* handler = static_cast<CertificateHandler*>(m_CertificateHandler);
    if (handler == nullptr)
        return false;
    const TlsInterface& tls = GetTlsInterface();
    TlsErrorState state = tls.createErrorState();
    TlsList* list = tls.listCreate(&state);
    if (list == nullptr)
        return false;
    tls.listAppendDer(list, der.data(), der.size(), &state);
    bool accepted = false;
    if (state.code == kTlsErrorNone)
        accepted = handler->Validate(tls.listGetRef(list, &state));
    else
        TEVRA_LOG_ERROR("TevraWebRequest: the server certificate could not be read (TLS error %u)",
                        static_cast<unsigned>(state.code));
    // Freed only after Validate has returned, since the reference given to the handler belongs to
    // this list.
    tls.listFree(list);
    return accepted;
}

// The first error wins: after a 404 has set 10, a lost connection (-1005) does not turn it into 8.
// The request is not handed back here; that is left to Complete.
void TransportiPhone::ReceiveError(int32_t platformCode)
{
    uint32_t ok = 0;
    m_Result.compare_exchange_strong(ok, static_cast<uint32_t>(MapPlatformError(platformCode)), std::memory_order_acq_rel);
}

void TransportiPhone::Complete()
{
    // Cleared before the hand-back, so a data report that comes late finds no handler to write to.
    m_Download.store(nullptr, std::memory_order_release);
    HandBack();
}
