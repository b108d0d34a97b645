/*
 * Checks how TransportVFS reads local files and how DownloadHandler parses headers, using real
 * files under /tmp and no network. The transport is driven directly, without a TevraWebRequest: a
 * test fills a TransportRecord, calls Send, then compares the result, the status and what the
 * handler took. TransportVFSTestHandler is the receiving end and can refuse bytes, which is how
 * the tests provoke an aborted read.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include "Modules/TevraWebRequest/Public/DownloadHandler.h"
#include "Modules/TevraWebRequest/Public/HeaderHelper.h"
#include "Modules/TevraWebRequest/Public/TransportVFS.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Keeps what it receives, refusing everything past a limit.
class TransportVFSTestHandler : public DownloadHandler
{
public:
    // Answers with the number of bytes kept; fewer than count is a refusal. With a limit of 1000
    // and an empty body, 70000 bytes offered at once give 1000, and a further call gives 0.
    size_t ReceiveData(const uint8_t* data, size_t count) override
    {
        ++calls;
        const size_t room = limit > body.size() ? limit - body.size() : 0;
        const size_t taken = count < room ? count : room;
        body.append(reinterpret_cast<const char*>(data), taken);
        m_ReceivedBytes += taken;
        return taken;
    }
    std::string body;
    size_t limit = SIZE_MAX;
    int calls = 0;
};

std::string TransportVFSTestFile(size_t size)
{
    // An array, not a pointer to a literal, because mkstemp writes the chosen name over the X's.
    char path[] = "/tmp/tevra-vfs-XXXXXX";
    const int file = mkstemp(path);
    std::string bytes(size, 'x');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(file);
    return path;
}
} // namespace

TEST(TransportVFS, LocalFileURLs)
{
    struct Case
    {
        const char* url;
        bool local;
        // Null where the URL is not local; the path is then not asked for.
        const char* path;
    };
    const Case cases[] = {
        {"file:///tmp/a.txt", true, "/tmp/a.txt"},
        {"FILE://LOCALHOST/tmp/a.txt", true, "/tmp/a.txt"},
        {"file://127.0.0.1/tmp/a.txt", true, "/tmp/a.txt"},
        {"file:////tmp/a.txt", false, nullptr},
        {"file://example.org/tmp/a.txt", false, nullptr},
        {"file://", false, nullptr},
        {"file:/", false, nullptr},
        {"http://localhost/tmp/a.txt", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(TransportVFS::IsLocalFileURL(c.url), c.local);
        if (c.path != nullptr)
        {
            EXPECT_STREQ(TransportVFS::GetLocalFilePath(c.url).c_str(), c.path);
        }
    }
    EXPECT_FALSE(TransportVFS::IsLocalFileURL(nullptr));
}

TEST(TransportVFS, FilesAreReadIntoTheDownloadHandler)
{
    const std::string big = TransportVFSTestFile(70000);
    const std::string empty = TransportVFSTestFile(0);
    struct Case
    {
        const char* name;
        std::string url;
        WebRequestMethod method;
        size_t limit;
        WebRequestResult result;
        int64_t status;
        size_t received;
    };
    const Case cases[] = {
        {"three chunks", "file://" + big, kWebRequestMethodGet, SIZE_MAX, kWebRequestOK, 200, 70000},
        {"through localhost", "file://LOCALHOST" + big, kWebRequestMethodGet, SIZE_MAX, kWebRequestOK, 200, 70000},
        {"empty file", "file://" + empty, kWebRequestMethodGet, SIZE_MAX, kWebRequestOK, 200, 0},
        {"missing file", "file:///nonexistent/tevra/file", kWebRequestMethodGet, SIZE_MAX, kWebRequestErrorHTTPError, 404,
         0},
        {"POST", "file://" + big, kWebRequestMethodPost, SIZE_MAX, kWebRequestErrorMethodNotSupported, 0, 0},
        // A handler that refuses bytes ends a read that has more to come...
        {"refused in the middle", "file://" + big, kWebRequestMethodGet, 1000, kWebRequestErrorAborted, 200, 1000},
        // ...but not one whose last piece it refused.
        {"refused at the end", "file://" + big, kWebRequestMethodGet, 69000, kWebRequestOK, 200, 69000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TransportVFSTestHandler* handler = TEVRA_NEW(TransportVFSTestHandler, kMemWebRequest)();
        handler->limit = c.limit;
        TransportVFS transport;
        TransportRecord record;
        record.url = core::string(c.url.c_str());
        record.method = c.method;
        record.downloadHandler = handler;
        EXPECT_EQ(transport.Send(record), c.result);
        EXPECT_EQ(transport.GetResponseStatus(), c.status);
        EXPECT_EQ(handler->body.size(), c.received);
        if (c.status == 200)
        {
            // The expected length is that of the file, not of the bytes taken: the case with a
            // limit of 1000 still expects 70000. The name is made a std::string so that text is
            // compared, not pointers.
            EXPECT_EQ(handler->GetExpectedLength(), c.name == std::string("empty file") ? 0u : 70000u);
        }
        // For the empty file this also demands that the handler is not called with a count of 0.
        EXPECT_EQ(handler->calls == 0, c.received == 0);
        handler->Release();
    }
    // Once aborted, every send answers 17.
    TransportVFS transport;
    transport.Abort();
    // The URL is that of a file read above, so a missing file cannot be the cause of the error.
    TransportRecord record;
    record.url = core::string(("file://" + big).c_str());
    EXPECT_EQ(transport.Send(record), kWebRequestErrorAborted);
    EXPECT_EQ(transport.GetResult(), kWebRequestErrorAborted);
    unlink(big.c_str());
    unlink(empty.c_str());
}

TEST(DownloadHandler, HeadersGiveTheContentTypeAndLength)
{
    struct Case
    {
        const char* text;
        uint64_t length;
    };
    // Leading blanks and a plus sign are passed over and digits count up to the first other
    // character. A negative number or no number gives 0, and one too large for 64 bits gives
    // UINT64_MAX.
    const Case cases[] = {{"123", 123}, {"  +42abc", 42}, {"-5", 0}, {"", 0}, {"x1", 0},
                          {"99999999999999999999999", UINT64_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(DownloadHandler::ParseContentLength(c.text), c.length) << c.text;
    DownloadHandler* handler = TEVRA_NEW(DownloadHandler, kMemWebRequest)();
    HeaderHelper headers;
    headers.Set("content-type", "application/json", true);
    headers.Set("CONTENT-LENGTH", " 2048", true);
    EXPECT_FALSE(handler->HasContentLength());
    handler->OnHeadersReceived(headers);
    EXPECT_STREQ(handler->GetContentType().c_str(), "application/json");
    EXPECT_EQ(handler->GetExpectedLength(), 2048u);
    EXPECT_TRUE(handler->HasContentLength());
    // A second call must change nothing, since a request can reach OnAbort twice: from
    // TevraWebRequest::Abort and again from FinishStep.
    handler->OnAbort();
    handler->OnAbort();
    EXPECT_TRUE(handler->IsAborted());
    handler->Release();
}
