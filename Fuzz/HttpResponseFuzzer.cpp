// Response bytes from a server, fed to the HTTP response reader in pieces whose sizes the first
// bytes choose, then the end of the connection.
#include <cstddef>
#include <cstdint>
#include <string>
#include "Platform/Foundation/HTTPResponseParser.h"

namespace
{
struct HttpResponseFuzzListener : HTTPResponseParser::Listener
{
    size_t bytes = 0;
    void OnStatus(int) override {}
    void OnHeader(const std::string& name, const std::string& value) override { bytes += name.size() + value.size(); }
    void OnHeadersComplete(int64_t) override {}
    void OnBody(const uint8_t*, size_t size) override { bytes += size; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool head = (data[0] & 1) != 0;
    const size_t piece = static_cast<size_t>(data[1]) + 1;
    data += 2;
    size -= 2;
    HttpResponseFuzzListener listener;
    HTTPResponseParser parser(listener, head);
    for (size_t offset = 0; offset < size; offset += piece)
    {
        const size_t count = size - offset < piece ? size - offset : piece;
        if (!parser.Feed(data + offset, count))
            break;
    }
    parser.FinishAtClose();
    return 0;
}
