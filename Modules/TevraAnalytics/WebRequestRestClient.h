#pragma once
// The analytics REST client: one reusable client with a URL, persistent request headers,
// optional POST bytes and a receiver for the response. Every Get or Post creates a fresh web
// request with an upload handler (a copy of the bytes) and a download handler that passes the
// response to the receiver, and begins it.
//
//   WebRequestRestClient client;
//   client.SetUrl(url);
//   client.SetHeader("Content-Type", "application/json");
//   client.SetPostData(body.data(), body.size());
//   client.SetDownloader(&downloader); // told when the response has ended
//   client.Post();
//
// Driven from its owner's thread; the receiver hears from the web request's transport thread.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/Mutex.h"

class TevraWebRequest;
class UploadHandler;

namespace TevraEngine::Analytics
{
class RestDownloader;
class WebRequestDownloadHandler;

typedef std::vector<std::pair<core::string, core::string>> WebRequestRestHeaderMap;

class WebRequestRestClient
{
public:
    enum SendResult : int32_t
    {
        kRestSendOK = 0,
        kRestSendFailed = 1,
    };

    WebRequestRestClient() = default;
    virtual ~WebRequestRestClient();
    WebRequestRestClient(const WebRequestRestClient&) = delete;
    WebRequestRestClient& operator=(const WebRequestRestClient&) = delete;

    const WebRequestRestHeaderMap& GetRequestHeaders() const { return m_RequestHeaders; }
    // Copied from the request on the first call after it has finished.
    const WebRequestRestHeaderMap& GetResponseHeaders();
    void SetUrl(const core::string& url);
    core::string GetUrl() const;
    // Not copied: the bytes must live until the next Get or Post.
    void SetPostData(const void* data, size_t size);
    void SetDownloader(RestDownloader* downloader) { m_Downloader = downloader; }
    // Replaces the header of that name (exact); "Content-Type" also becomes the upload's type.
    void SetHeader(const core::string& name, const core::string& value);
    // True, with the value, when the header is set.
    bool GetRequestHeader(const core::string& name, core::string& value) const;
    // By the exact name, then by the name in ASCII capitals.
    const core::string* GetResponseHeader(const core::string& name);

    // Drops the request and both handlers (a late callback of the old download reaches nobody).
    void Reset();
    SendResult Get();
    SendResult Post();
    bool IsDone() const;
    // Aborts a running request, then Reset.
    void Abort();
    // The final status of the last request, 0 when none arrived.
    uint32_t GetResponseCode();

protected:
    // A new web request from the web request manager; null when none can be made.
    virtual TevraWebRequest* CreateWebRequest();

private:
    SendResult PrepareAndSend(uint32_t method);
    void ResetLocked();

    mutable Mutex m_Mutex;
    core::string m_Url;
    const void* m_PostData = nullptr;
    size_t m_PostSize = 0;
    RestDownloader* m_Downloader = nullptr;
    TevraWebRequest* m_Request = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    WebRequestDownloadHandler* m_DownloadHandler = nullptr;
    uint32_t m_ResponseCode = 0;
    WebRequestRestHeaderMap m_RequestHeaders;
    WebRequestRestHeaderMap m_ResponseHeaders;
    core::string m_ContentType;
};
} // namespace TevraEngine::Analytics
