#pragma once
// Loading requests through which an asset with a private URL scheme asks its delegate for bytes:
// the delegate fills the content information (type, length) and answers data requests with
// buffers it hands over without copying.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "Platform/Foundation/NSObject.h"

// Bytes handed over without a copy; the deallocator runs when the last reference goes.
class NSData : public NSObject
{
public:
    typedef std::function<void(void* bytes, size_t length)> Deallocator;
    NSData(void* bytes, size_t length, Deallocator deallocator)
        : m_Bytes(bytes), m_Length(length), m_Deallocator(std::move(deallocator)) {}
    const void* bytes() const { return m_Bytes; }
    size_t length() const { return m_Length; }

protected:
    ~NSData() override
    {
        if (m_Deallocator)
            m_Deallocator(m_Bytes, m_Length);
    }

private:
    void* m_Bytes;
    size_t m_Length;
    Deallocator m_Deallocator;
};

struct AVAssetResourceLoadingContentInformationRequest
{
    std::string contentType;
    uint64_t contentLength = 0;
    bool byteRangeAccessSupported = false;
};

class AVAssetResourceLoadingDataRequest
{
public:
    AVAssetResourceLoadingDataRequest(uint64_t offset, uint64_t length) : m_RequestedOffset(offset), m_RequestedLength(length), m_CurrentOffset(offset) {}
    uint64_t requestedOffset() const { return m_RequestedOffset; }
    uint64_t requestedLength() const { return m_RequestedLength; }
    uint64_t currentOffset() const { return m_CurrentOffset; }
    // Keeps a reference on the data; its bytes follow the previous response's.
    void respondWithData(NSData* data);
    // The bytes received so far, in order (the asset's reading side).
    size_t CopyReceived(void* buffer, size_t size) const;
    uint64_t GetReceivedLength() const { return m_CurrentOffset - m_RequestedOffset; }
    ~AVAssetResourceLoadingDataRequest();

private:
    uint64_t m_RequestedOffset;
    uint64_t m_RequestedLength;
    uint64_t m_CurrentOffset;
    std::vector<NSData*> m_Responses;
};

class AVAssetResourceLoadingRequest
{
public:
    AVAssetResourceLoadingRequest(std::string url, bool wantsContentInformation, uint64_t offset, uint64_t length);
    const std::string& URL() const { return m_URL; }
    // Null when the request does not ask for it.
    AVAssetResourceLoadingContentInformationRequest* contentInformationRequest() { return m_WantsInformation ? &m_Information : nullptr; }
    AVAssetResourceLoadingDataRequest* dataRequest() { return m_Data.get(); }
    void finishLoading() { m_Finished = true; }
    void finishLoadingWithError(const std::string& error)
    {
        m_Finished = true;
        m_Error = error.empty() ? "failed" : error;
    }
    bool isFinished() const { return m_Finished; }
    const std::string& GetError() const { return m_Error; }
    bool isCancelled() const { return m_Cancelled; }
    void cancel() { m_Cancelled = true; }

private:
    std::string m_URL;
    bool m_WantsInformation;
    AVAssetResourceLoadingContentInformationRequest m_Information;
    std::unique_ptr<AVAssetResourceLoadingDataRequest> m_Data;
    bool m_Finished = false;
    bool m_Cancelled = false;
    std::string m_Error;
};

class AVAssetResourceLoaderDelegate
{
public:
    virtual ~AVAssetResourceLoaderDelegate() = default;
    // True when the delegate answered (or will answer) the request.
    virtual bool shouldWaitForLoadingOfRequestedResource(AVAssetResourceLoadingRequest* request) = 0;
    virtual void didCancelLoadingRequest(AVAssetResourceLoadingRequest*) {}
};

// The asset's loader: the delegate is called on the asset's loading threads, one request at a
// time per asset.
class AVAssetResourceLoader
{
public:
    void setDelegate(AVAssetResourceLoaderDelegate* delegate);
    AVAssetResourceLoaderDelegate* delegate();
    // Asks the delegate for the bytes at offset (through a data request) into buffer; 0 when it
    // declines, fails or has no delegate.
    size_t Load(const std::string& url, uint64_t offset, void* buffer, size_t size);
    // Asks for the content information; false when the delegate declines.
    bool LoadContentInformation(const std::string& url, AVAssetResourceLoadingContentInformationRequest& information);

private:
    std::mutex m_Mutex;
    AVAssetResourceLoaderDelegate* m_Delegate = nullptr;
};
