#pragma once
// Test handlers for web requests that keep their bytes in strings: a download that collects the
// body it receives (and counts the aborts it is told of), and an upload that sends a given body.
//
//   StringWebRequestUpload* upload = TEVRA_NEW(StringWebRequestUpload, kMemWebRequest)("payload");
//   StringWebRequestDownload* download = TEVRA_NEW(StringWebRequestDownload, kMemWebRequest)();
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include "Modules/TevraWebRequest/Public/DownloadHandler.h"
#include "Modules/TevraWebRequest/Public/UploadHandler.h"

class StringWebRequestDownload : public DownloadHandler
{
public:
    size_t ReceiveData(const uint8_t* data, size_t count) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        body.append(reinterpret_cast<const char*>(data), count);
        m_ReceivedBytes += count;
        return count;
    }
    void OnAbort() override
    {
        ++aborts;
        DownloadHandler::OnAbort();
    }
    std::mutex mutex;
    std::string body;
    std::atomic<int> aborts{0};
};

class StringWebRequestUpload : public UploadHandler
{
public:
    explicit StringWebRequestUpload(std::string data) : m_Data(std::move(data)) {}
    void Rewind() override { m_Position = 0; }
    const uint8_t* GetData(size_t& size) override
    {
        size = std::min(size, m_Data.size() - m_Position);
        return size != 0 ? reinterpret_cast<const uint8_t*>(m_Data.data() + m_Position) : nullptr;
    }
    void Advance(size_t count) override { m_Position += count; }
    uint64_t GetRemainingLength() const override { return m_Data.size() - m_Position; }
    uint64_t GetBytesSent() const override { return m_Position; }
    float GetProgress() const override { return m_Data.empty() ? 1.0f : float(m_Position) / float(m_Data.size()); }

private:
    std::string m_Data;
    size_t m_Position = 0;
};
