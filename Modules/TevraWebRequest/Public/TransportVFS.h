#pragma once
// The transport of local file URLs: a GET reads the file through the virtual file system into
// the download handler, synchronously, in 32768-byte pieces.
#include <atomic>
#include "Modules/TevraWebRequest/Public/TevraWebRequestTransport.h"

class TransportVFS : public TevraWebRequestTransport
{
public:
    // "file://" (any case), then either one slash before an absolute path (three in all; four do
    // not qualify) or the host "localhost" or "127.0.0.1" (any case).
    static bool IsLocalFileURL(const char* url);
    // The path a local file URL names: after "file://" and the host, when there is one.
    static core::string GetLocalFilePath(const char* url);

    void Abort() override { m_Aborted.store(true, std::memory_order_release); }
    WebRequestResult GetResult() const override;
    WebRequestResult Send(const TransportRecord& record) override;
    WebRequestResult GetFinalResult() const override { return kWebRequestOK; }
    int64_t GetResponseStatus() const override { return static_cast<int64_t>(m_Status); }
    bool IsSynchronous() const override { return true; }

private:
    std::atomic<bool> m_Aborted{false};
    uint64_t m_Status = 0;
};
