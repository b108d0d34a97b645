#pragma once
// The base of the handlers that receive a web request's response body. Reference counted (the
// request holds one reference); the operations below are those the request and its transports
// call, with the defaults that handlers override where they need to.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/CoreString.h"

class HeaderHelper;

class DownloadHandler
{
public:
    DownloadHandler() = default;
    virtual ~DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    void AddReference() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the handler when the last reference goes.
    void Release();

    // The bytes the handler accepted of the count offered (it counts them as received).
    virtual size_t ReceiveData(const uint8_t* data, size_t count);
    virtual void OnContentLength(uint64_t length) { m_ContentLength = length; }
    virtual void PrepareCompletion() {}
    virtual void CompleteContent() {}
    virtual bool NeedsMainThreadCompletion() const { return false; }
    virtual uint64_t GetExpectedLength() const { return m_ContentLength; }
    virtual float GetProgress() const;
    // Records the start time; 0.
    virtual int32_t Start();
    virtual void OnAbort() { m_Aborted.store(1, std::memory_order_release); }
    // Takes the content type and the announced length from the response headers.
    virtual void OnHeadersReceived(const HeaderHelper& headers);
    virtual int32_t GetFinalResult() const { return 0; }
    virtual bool IsBusy() const { return false; }
    // Seconds until the expected length arrives at the rate seen so far.
    virtual double EstimatedTimeRemaining() const;

    bool IsAborted() const { return m_Aborted.load(std::memory_order_acquire) != 0; }
    bool HasContentLength() const { return m_ContentLengthKnown.load(std::memory_order_acquire) != 0; }
    uint64_t GetReceivedBytes() const { return m_ReceivedBytes; }
    const core::string& GetContentType() const { return m_ContentType; }
    bool HaveHeadersBeenReceived() const { return m_HeadersReceived; }
    void SetHeadersReceived() { m_HeadersReceived = true; }

    // "Content-Length" as an unsigned decimal: leading white space and one sign skipped, digits up
    // to the first other byte; a minus sign gives 0.
    static uint64_t ParseContentLength(const char* text);

protected:
    bool m_HeadersReceived = false;
    std::atomic<uint32_t> m_ContentLengthKnown{0};
    std::atomic<uint32_t> m_Aborted{0};
    std::atomic<uint32_t> m_ReferenceCount{1};
    // Written where the body arrives (a session's delegate thread), read by the request's owner
    // for its progress.
    std::atomic<uint64_t> m_ReceivedBytes{0};
    std::atomic<uint64_t> m_ContentLength{0};
    double m_StartTime = 0.0;
    core::string m_ContentType;
};
