/*
 * Answers file URLs in the manner of a web server: a file that opens gives status 200, one that
 * does not gives 404. IsLocalFileURL tells whether a URL qualifies, GetLocalFilePath cuts the path
 * out of it, and Send pushes the contents into the download handler before it returns. The atomic
 * abort flag may be set from another thread and is looked at after each successful read. Nothing
 * clears it, so an aborted transport refuses later sends.
 */
#include "Modules/TevraWebRequest/Public/TransportVFS.h"
#include <cstring>
#include "Modules/TevraWebRequest/Public/DownloadHandler.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
constexpr size_t kTransportVFSPiece = 32768;
constexpr size_t kTransportVFSSchemeLength = 7; // "file://"
// Both host names are nine characters long, so one length serves the comparison and the cut.
constexpr size_t kTransportVFSHostLength = 9;   // "localhost" and "127.0.0.1"

// Only text is folded to lower case, so expected must already be lower case. The zero check stops
// a shorter text from being read past its end.
bool TransportVFSEqualsIgnoringCase(const char* text, const char* expected, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        char c = text[i];
        if (c == 0)
            return false;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != expected[i])
            return false;
    }
    return true;
}

// The URL must already be known to hold the seven characters of the scheme.
bool TransportVFSHasLocalHost(const char* url)
{
    const char* host = url + kTransportVFSSchemeLength;
    return TransportVFSEqualsIgnoringCase(host, "localhost", kTransportVFSHostLength) ||
           TransportVFSEqualsIgnoringCase(host, "127.0.0.1", kTransportVFSHostLength);
}
} // namespace

bool TransportVFS::IsLocalFileURL(const char* url)
{
    if (url == nullptr || !TransportVFSEqualsIgnoringCase(url, "file://", kTransportVFSSchemeLength))
        return false;
    // The characters are only read up to the terminating zero.
    if (url[7] == '/' && url[8] != '/')
        return true;
    return TransportVFSHasLocalHost(url);
}

core::string TransportVFS::GetLocalFilePath(const char* url)
{
    if (url == nullptr || strlen(url) < kTransportVFSSchemeLength)
        return core::string();
    const char* path = url + kTransportVFSSchemeLength;
    if (TransportVFSHasLocalHost(url))
        path += kTransportVFSHostLength;
    return core::string(path);
}

WebRequestResult TransportVFS::GetResult() const
{
    return m_Aborted.load(std::memory_order_acquire) ? kWebRequestErrorAborted : kWebRequestOK;
}

WebRequestResult TransportVFS::Send(const TransportRecord& record)
{
    if (m_Aborted.load(std::memory_order_acquire))
        return kWebRequestErrorAborted;
    if (record.method != kWebRequestMethodGet)
        return kWebRequestErrorMethodNotSupported;
    const core::string path = GetLocalFilePath(record.url.c_str());
    FileAccessor file;
    if (path.empty() || !file.Open(path.c_str(), kFileOpenRead))
    {
        m_Status = 404;
        return kWebRequestErrorHTTPError;
    }
    m_Status = 200;
    uint64_t remaining = file.Size();
    DownloadHandler* handler = record.downloadHandler;
    if (handler != nullptr)
        handler->OnContentLength(remaining);
    uint8_t buffer[kTransportVFSPiece];
    while (remaining > 0)
    {
        // A file of 70000 bytes arrives as pieces of 32768, 32768 and 4464.
        uint64_t read = 0;
        if (!file.Read(remaining < kTransportVFSPiece ? remaining : kTransportVFSPiece, buffer, &read))
            break;
        if (m_Aborted.load(std::memory_order_acquire))
        {
            file.Close();
            return kWebRequestErrorAborted;
        }
        // An empty read makes no progress and would repeat forever; leaving with bytes still owed
        // becomes a read error below.
        if (read == 0)
            break;
        // A handler that takes fewer bytes than it is given ends the read.
        if (handler != nullptr && handler->ReceiveData(buffer, static_cast<size_t>(read)) < read)
            m_Aborted.store(true, std::memory_order_release);
        remaining -= read;
    }
    file.Close();
    return remaining != 0 ? kWebRequestErrorReadError : kWebRequestOK;
}
