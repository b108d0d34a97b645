#include "Modules/TevraAnalytics/RestDownloader.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
// Flags 2 and 8, as the archive's files: kept out of the device's backups.
constexpr uint32_t kRestDownloadFileFlags = 10;
} // namespace

namespace TevraEngine::Analytics
{
size_t RestDownloader::Write(const uint8_t*, size_t size)
{
    return size;
}

void RestDownloader::Finish(bool failed)
{
    m_Failed.store(failed ? 1 : 0, std::memory_order_release);
    m_Done.store(1, std::memory_order_release);
    if (m_Listener != nullptr)
        m_Listener->OnDownloadFinished(*this);
}

void RestDownloader::OnCompleted()
{
    Finish(false);
}

void RestDownloader::OnFailed()
{
    Finish(true);
}

void RestDownloader::Reset()
{
    m_Done.store(0, std::memory_order_release);
    m_Failed.store(0, std::memory_order_release);
}

RestFileDownloader::RestFileDownloader() : m_File(TEVRA_NEW(FileAccessor, kMemCloudService)()) {}

RestFileDownloader::~RestFileDownloader()
{
    CloseFile();
    TEVRA_DELETE(m_File, kMemCloudService);
}

void RestFileDownloader::CloseFile()
{
    if (m_Prepared && m_Opened)
        m_File->Close();
    m_Opened = false;
}

bool RestFileDownloader::Open(const core::string& path)
{
    if (m_Prepared)
        CloseFile();
    m_Prepared = false;
    m_OpenFailed = false;
    m_Written = 0;
    m_ExpectedLength = 0;
    m_Path = path;
    const core::string folder = DeleteLastPathNameComponent(path);
    if (!folder.empty() && !CreateDirectoryRecursive(folder))
        return false;
    if (!CreateAsFile(path.c_str()))
        return false;
    m_Prepared = true;
    return true;
}

size_t RestFileDownloader::Write(const uint8_t* bytes, size_t size)
{
    if (m_OpenFailed || !m_Prepared)
        return 0;
    if (!m_Opened)
    {
        SetFileFlags(m_Path, kRestDownloadFileFlags, kRestDownloadFileFlags);
        m_Opened = m_File->Open(m_Path.c_str(), kFileOpenWrite);
        if (!m_Opened)
        {
            m_File->Close();
            m_OpenFailed = true;
            return 0;
        }
    }
    uint64_t written = 0;
    if (!m_File->Write(size, bytes, &written))
        written = 0;
    m_Written += written;
    return static_cast<size_t>(written);
}

void RestFileDownloader::OnCompleted()
{
    CloseFile();
    RestDownloader::OnCompleted();
}

void RestFileDownloader::OnFailed()
{
    CloseFile();
    RestDownloader::OnFailed();
}
} // namespace TevraEngine::Analytics
