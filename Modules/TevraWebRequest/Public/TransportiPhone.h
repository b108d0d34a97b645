#pragma once
// The transport of network URLs: it hands each send to the application shell's native request
// (over the URL session) and completes asynchronously through the shell's reports. It checks
// its own timeout on every report and is stopped at most once (abort, timeout), after which
// every report is ignored.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Modules/TevraWebRequest/Public/TevraWebRequestTransport.h"

class TransportiPhone : public TevraWebRequestTransport
{
public:
    ~TransportiPhone() override;

    void Abort() override { Stop(kWebRequestErrorAborted); }
    void ReleaseNativeRequest() override;
    void CancelNativeTransfer() override;
    WebRequestResult GetResult() const override
    {
        return static_cast<WebRequestResult>(m_Result.load(std::memory_order_acquire));
    }
    WebRequestResult Send(const TransportRecord& record) override;
    WebRequestResult GetFinalResult() const override;
    int64_t GetResponseStatus() const override;
    bool IsSynchronous() const override { return false; }

    // The shell's reports.
    void ReceiveStatusCode(int64_t status);
    void ReceiveHeader(const char* name, const char* value);
    void ReceiveResponse(int64_t expectedLength);
    void ReceiveData(const uint8_t* data, size_t size, int64_t expectedLength);
    // Up to size bytes of the body into buffer; 0 at its end (or when stopped).
    size_t GetUploadData(uint8_t* buffer, size_t size);
    void UploadDataSent(size_t count);
    bool ValidateCertificate(const std::vector<uint8_t>& der);
    void ReceiveError(int32_t platformCode);
    void Complete();

    // The platform's error codes as web request results (2 for any other).
    static WebRequestResult MapPlatformError(int32_t platformCode);

private:
    void Stop(WebRequestResult code);
    // True (and the transport stopped with 14) once the timeout has passed.
    bool CheckTimeout();
    void HandBack();

    TevraWebRequest* m_Request = nullptr;
    UploadHandler* m_Upload = nullptr;
    std::atomic<DownloadHandler*> m_Download{nullptr};
    StatusHelper* m_Response = nullptr;
    void* m_CertificateHandler = nullptr;
    std::atomic<void*> m_NativeRequest{nullptr};
    std::atomic<uint32_t> m_Stopped{0};
    std::atomic<uint32_t> m_CompletionPending{0};
    std::atomic<uint32_t> m_Result{0};
    double m_StartTime = 0.0;
    double m_Timeout = 0.0;
};
