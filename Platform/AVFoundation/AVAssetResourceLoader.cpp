/*
 * Turns a read at an offset into a request object, passes it to the delegate and copies the answer
 * into the caller's buffer. Content information travels the same way, but in a request without a
 * data part. One mutex is held across each delegate call, which keeps requests one at a time and
 * makes setDelegate wait until a running request has returned. A delegate must therefore not call
 * back into its loader from the callback.
 */
#include "Platform/AVFoundation/AVAssetResourceLoader.h"

#include <cstring>

void AVAssetResourceLoadingDataRequest::respondWithData(NSData* data)
{
    if (data == nullptr || data->length() == 0)
        return;
    // The reference is held until the request is destroyed. For a request at offset 1000,
    // responses of 400 and 200 bytes move the current offset to 1600.
    data->retain();
    m_Responses.push_back(data);
    m_CurrentOffset += data->length();
}

AVAssetResourceLoadingDataRequest::~AVAssetResourceLoadingDataRequest()
{
    for (NSData* data : m_Responses)
        data->release();
}

size_t AVAssetResourceLoadingDataRequest::CopyReceived(void* buffer, size_t size) const
{
    size_t done = 0;
    for (NSData* data : m_Responses)
    {
        if (done >= size)
            break;
        // Clamps to the room left: with a 500-byte buffer and responses of 400 and 200, it copies
        // 400 and then 100.
        const size_t take = std::min(size - done, data->length());
        memcpy(static_cast<char*>(buffer) + done, data->bytes(), take);
        done += take;
    }
    return done;
}

AVAssetResourceLoadingRequest::AVAssetResourceLoadingRequest(std::string url, bool wantsContentInformation, uint64_t offset, uint64_t length)
    : m_URL(std::move(url)), m_WantsInformation(wantsContentInformation)
{
    // A length of 0 leaves m_Data null, so dataRequest() returns null for a pure information
    // request.
    if (length > 0)
        m_Data.reset(new AVAssetResourceLoadingDataRequest(offset, length));
}

void AVAssetResourceLoader::setDelegate(AVAssetResourceLoaderDelegate* delegate)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Delegate = delegate;
}

AVAssetResourceLoaderDelegate* AVAssetResourceLoader::delegate()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Delegate;
}

size_t AVAssetResourceLoader::Load(const std::string& url, uint64_t offset, void* buffer, size_t size)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Delegate == nullptr || size == 0)
        return 0;
    // The request lives on this stack frame, so the delegate must finish it before returning and
    // must not keep the pointer. An answer not finished by then counts as 0 bytes.
    AVAssetResourceLoadingRequest request(url, false, offset, size);
    if (!m_Delegate->shouldWaitForLoadingOfRequestedResource(&request) || !request.isFinished() || !request.GetError().empty())
        return 0;
    return request.dataRequest()->CopyReceived(buffer, size);
}

bool AVAssetResourceLoader::LoadContentInformation(const std::string& url, AVAssetResourceLoadingContentInformationRequest& information)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Delegate == nullptr)
        return false;
    AVAssetResourceLoadingRequest request(url, true, 0, 0);
    if (!m_Delegate->shouldWaitForLoadingOfRequestedResource(&request) || !request.GetError().empty())
        return false;
    information = *request.contentInformationRequest();
    return true;
}
