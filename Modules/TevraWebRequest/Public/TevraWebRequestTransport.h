#pragma once
// What a web request hands a transport for each send, and the operations every transport offers.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Modules/TevraWebRequest/Public/WebRequestResult.h"

class DownloadHandler;
class HeaderHelper;
class StatusHelper;
class UploadHandler;
class TevraWebRequest;

enum WebRequestMethod : uint32_t
{
    kWebRequestMethodGet = 0,
    kWebRequestMethodPost = 1,
    kWebRequestMethodPut = 2,
    kWebRequestMethodHead = 3,
    kWebRequestMethodCustom = 4,
};

struct TransportRecord
{
    core::string url;
    uint64_t timeoutMilliseconds = 0; // 0: none
    WebRequestMethod method = kWebRequestMethodGet;
    core::string customMethod;
    bool chunkedTransfer = false;
    const HeaderHelper* requestHeaders = nullptr;
    UploadHandler* uploadHandler = nullptr; // null when the body is not sent
    DownloadHandler* downloadHandler = nullptr;
    StatusHelper* response = nullptr;
    void* certificateHandler = nullptr;
    TevraWebRequest* request = nullptr;
};

class TevraWebRequestTransport
{
public:
    virtual ~TevraWebRequestTransport() = default;
    virtual void Abort() = 0;
    virtual void ReleaseNativeRequest() {}
    virtual void CancelNativeTransfer() {}
    virtual WebRequestResult GetResult() const = 0;
    virtual WebRequestResult Send(const TransportRecord& record) = 0;
    virtual WebRequestResult GetFinalResult() const = 0;
    virtual int64_t GetResponseStatus() const = 0;
    virtual bool IsSynchronous() const = 0;
};

// The URL-session transport comes from the application shell, which installs its factory at
// start-up (the shell sits above the modules); without one, requests that are not local files
// fail with 2.
typedef TevraWebRequestTransport* (*URLSessionTransportFactory)();
void SetURLSessionTransportFactory(URLSessionTransportFactory factory);
TevraWebRequestTransport* CreateURLSessionTransport();
