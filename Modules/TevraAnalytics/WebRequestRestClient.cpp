#include "Modules/TevraAnalytics/WebRequestRestClient.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include "Modules/TevraAnalytics/RestDownloader.h"
#include "Modules/TevraWebRequest/Public/DownloadHandler.h"
#include "Modules/TevraWebRequest/Public/TevraWebRequest.h"
#include "Modules/TevraWebRequest/Public/UploadHandler.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace TevraEngine::Analytics
{
// Serves a copy of the client's POST bytes.
class WebRequestUploadHandler : public UploadHandler
{
public:
    WebRequestUploadHandler(const void* data, size_t size) : m_Size(size)
    {
        m_Data = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemDefault, size, 16));
        if (m_Data != nullptr)
            memcpy(m_Data, data, size);
        else
            m_Size = 0;
    }
    ~WebRequestUploadHandler() override { TEVRA_FREE(kMemDefault, m_Data); }

    void Rewind() override { m_Position = 0; }
    const uint8_t* GetData(size_t& size) override
    {
        if (m_Data == nullptr || m_Position >= m_Size)
        {
            size = 0;
            return nullptr;
        }
        size = static_cast<size_t>(std::min<uint64_t>(size, m_Size - m_Position));
        return m_Data + m_Position;
    }
    void Advance(size_t count) override { m_Position += count; }
    uint64_t GetRemainingLength() const override { return m_Position >= m_Size ? 0 : m_Size - m_Position; }
    uint64_t GetBytesSent() const override { return m_Position; }
    float GetProgress() const override
    {
        return m_Size == 0 ? 1.0f : static_cast<float>(static_cast<double>(m_Position) / static_cast<double>(m_Size));
    }

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
};

// Passes the response to the client's receiver until the client lets go of it.
class WebRequestDownloadHandler : public DownloadHandler
{
public:
    explicit WebRequestDownloadHandler(RestDownloader* receiver) : m_Receiver(receiver) {}

    size_t ReceiveData(const uint8_t* data, size_t count) override
    {
        if (IsDetached())
            return 0;
        DownloadHandler::ReceiveData(data, count);
        m_Receiver->Write(data, count);
        return count;
    }
    void OnContentLength(uint64_t length) override
    {
        if (IsDetached())
            return;
        DownloadHandler::OnContentLength(length);
        m_Receiver->OnContentLength(length);
    }
    void CompleteContent() override
    {
        if (IsDetached() || m_Reported.exchange(1) != 0)
            return;
        m_Done.store(1, std::memory_order_release);
        m_Receiver->OnCompleted();
    }
    // An aborted or failed request: the receiver hears of it once.
    void OnAbort() override
    {
        DownloadHandler::OnAbort();
        if (IsDetached() || m_Reported.exchange(1) != 0)
            return;
        m_Receiver->OnFailed();
    }
    float GetProgress() const override
    {
        if (m_Done.load(std::memory_order_acquire) != 0)
            return 1.0f;
        if (m_ContentLength != 0)
            return static_cast<float>(static_cast<double>(m_ReceivedBytes) / static_cast<double>(m_ContentLength));
        return 0.5f;
    }
    void Detach() { m_Detached.store(1, std::memory_order_release); }

private:
    bool IsDetached() const { return m_Detached.load(std::memory_order_acquire) != 0; }

    RestDownloader* m_Receiver;
    std::atomic<uint8_t> m_Detached{0};
    std::atomic<uint8_t> m_Reported{0};
    std::atomic<uint8_t> m_Done{0};
};

WebRequestRestClient::~WebRequestRestClient()
{
    Reset();
}

TevraWebRequest* WebRequestRestClient::CreateWebRequest()
{
    return GetTevraWebRequestManager().CreateRequest();
}

void WebRequestRestClient::SetUrl(const core::string& url)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Url = url;
}

core::string WebRequestRestClient::GetUrl() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Url;
}

void WebRequestRestClient::SetPostData(const void* data, size_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    m_PostData = data;
    m_PostSize = size;
}

void WebRequestRestClient::SetHeader(const core::string& name, const core::string& value)
{
    Mutex::AutoLock lock(m_Mutex);
    if (name == "Content-Type")
        m_ContentType = value;
    for (std::pair<core::string, core::string>& header : m_RequestHeaders)
    {
        if (header.first == name)
        {
            header.second = value;
            return;
        }
    }
    m_RequestHeaders.emplace_back(name, value);
}

bool WebRequestRestClient::GetRequestHeader(const core::string& name, core::string& value) const
{
    Mutex::AutoLock lock(m_Mutex);
    for (const std::pair<core::string, core::string>& header : m_RequestHeaders)
    {
        if (header.first == name)
        {
            value = header.second;
            return true;
        }
    }
    return false;
}

const WebRequestRestHeaderMap& WebRequestRestClient::GetResponseHeaders()
{
    Mutex::AutoLock lock(m_Mutex);
    // The receiver hears of the end before the request reports its final state.
    const bool ended = m_Request != nullptr && (IsDoneState(m_Request->GetState()) ||
                                                (m_Downloader != nullptr && m_Downloader->IsDone()));
    if (ended && m_ResponseHeaders.empty() && m_Request->GetResponseCount() != 0)
    {
        const HeaderHelper& headers = m_Request->GetResponse(m_Request->GetResponseCount() - 1).GetHeaders();
        for (const HeaderHelper::Header& header : headers)
            m_ResponseHeaders.emplace_back(header.name, header.value);
    }
    return m_ResponseHeaders;
}

const core::string* WebRequestRestClient::GetResponseHeader(const core::string& name)
{
    const WebRequestRestHeaderMap& headers = GetResponseHeaders();
    core::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    for (const core::string& wanted : {name, upper})
        for (const std::pair<core::string, core::string>& header : headers)
            if (header.first == wanted)
                return &header.second;
    return nullptr;
}

void WebRequestRestClient::ResetLocked()
{
    if (m_Request != nullptr)
        m_Request->Release();
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Release();
    if (m_DownloadHandler != nullptr)
    {
        m_DownloadHandler->Detach();
        m_DownloadHandler->Release();
    }
    m_Request = nullptr;
    m_UploadHandler = nullptr;
    m_DownloadHandler = nullptr;
}

void WebRequestRestClient::Reset()
{
    Mutex::AutoLock lock(m_Mutex);
    ResetLocked();
}

WebRequestRestClient::SendResult WebRequestRestClient::PrepareAndSend(uint32_t method)
{
    TevraWebRequest* request;
    {
        Mutex::AutoLock lock(m_Mutex);
        ResetLocked();
        m_ResponseCode = 0;
        m_ResponseHeaders.clear();
        request = CreateWebRequest();
        if (request == nullptr)
            return kRestSendFailed;
        m_Request = request;
        request->SetURL(m_Url);
        if (m_PostData != nullptr && m_PostSize != 0)
        {
            m_UploadHandler = TEVRA_NEW(WebRequestUploadHandler, kMemWebRequest)(m_PostData, m_PostSize);
            m_UploadHandler->SetContentType(m_ContentType);
            request->SetUploadHandler(m_UploadHandler);
        }
        if (m_Downloader != nullptr)
        {
            m_DownloadHandler = TEVRA_NEW(WebRequestDownloadHandler, kMemWebRequest)(m_Downloader);
            request->SetDownloadHandler(m_DownloadHandler);
        }
        request->SetCustomMethod(core::string());
        request->SetMethod(static_cast<WebRequestMethod>(method));
        for (const std::pair<core::string, core::string>& header : m_RequestHeaders)
            request->SetRequestHeader(header.first, header.second);
        // The request keeps itself alive while it runs; Begin may complete it at once.
        request->AddReference();
    }
    const WebRequestResult begun = request->Begin();
    request->Release();
    return begun >= 2 ? kRestSendFailed : kRestSendOK;
}

WebRequestRestClient::SendResult WebRequestRestClient::Get()
{
    return PrepareAndSend(kWebRequestMethodGet);
}

WebRequestRestClient::SendResult WebRequestRestClient::Post()
{
    return PrepareAndSend(kWebRequestMethodPost);
}

bool WebRequestRestClient::IsDone() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Request != nullptr && IsDoneState(m_Request->GetState());
}

void WebRequestRestClient::Abort()
{
    TevraWebRequest* request = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_Request == nullptr)
            return;
        if (m_Request->GetState() == kWebRequestStateRunning)
        {
            request = m_Request;
            request->AddReference();
        }
    }
    // Outside the lock: the abort may complete the request on this thread, and the receiver may
    // ask for the response code.
    if (request != nullptr)
    {
        request->Abort();
        request->Release();
    }
    Reset();
}

uint32_t WebRequestRestClient::GetResponseCode()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_ResponseCode != 0 || m_Request == nullptr)
        return m_ResponseCode;
    const size_t count = m_Request->GetResponseCount();
    if (count == 0)
        return 0;
    const int64_t status = m_Request->GetResponse(count - 1).GetStatus();
    m_ResponseCode = status < 0 || status > UINT32_MAX ? 0 : static_cast<uint32_t>(status);
    return m_ResponseCode;
}
} // namespace TevraEngine::Analytics
