#pragma once
// Receivers of the analytics REST client's responses: RestDownloader discards the body and
// reports completion to its listener; RestFileDownloader writes the body to a file (truncated
// only once the first bytes arrive, so a response without a body leaves the file as it was).
//
// Write, OnContentLength, OnCompleted and OnFailed come from the web request's transport thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/CoreString.h"

class FileAccessor;

namespace TevraEngine::Analytics
{
class RestDownloader;

class IRestDownloaderListener
{
public:
    virtual void OnDownloadFinished(RestDownloader& downloader) = 0;

protected:
    virtual ~IRestDownloaderListener() = default;
};

class RestDownloader
{
public:
    RestDownloader() = default;
    virtual ~RestDownloader() = default;
    RestDownloader(const RestDownloader&) = delete;
    RestDownloader& operator=(const RestDownloader&) = delete;

    // The bytes consumed.
    virtual size_t Write(const uint8_t* bytes, size_t size);
    virtual void OnContentLength(uint64_t) {}
    virtual void OnCompleted();
    virtual void OnFailed();
    bool IsDone() const { return m_Done.load(std::memory_order_acquire) != 0; }
    bool IsFailed() const { return m_Failed.load(std::memory_order_acquire) != 0; }
    void Reset();
    void SetListener(IRestDownloaderListener* listener) { m_Listener = listener; }

private:
    void Finish(bool failed);

    std::atomic<uint8_t> m_Done{0};
    std::atomic<uint8_t> m_Failed{0};
    IRestDownloaderListener* m_Listener = nullptr;
};

class RestFileDownloader : public RestDownloader
{
public:
    RestFileDownloader();
    ~RestFileDownloader() override;

    // Creates the file's folder and the file itself when missing; false when either fails.
    bool Open(const core::string& path);
    size_t Write(const uint8_t* bytes, size_t size) override;
    void OnContentLength(uint64_t length) override { m_ExpectedLength = length; }
    void OnCompleted() override;
    void OnFailed() override;
    uint64_t GetWritten() const { return m_Written; }
    uint64_t GetExpectedLength() const { return m_ExpectedLength; }
    const core::string& GetPath() const { return m_Path; }

private:
    void CloseFile();

    bool m_Prepared = false;
    bool m_Opened = false;
    bool m_OpenFailed = false;
    core::string m_Path;
    FileAccessor* m_File;
    uint64_t m_ExpectedLength = 0;
    uint64_t m_Written = 0;
};
} // namespace TevraEngine::Analytics
