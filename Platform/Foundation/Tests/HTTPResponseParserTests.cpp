#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/Foundation/HTTPResponseParser.h"

namespace
{
struct HTTPParserRecording : HTTPResponseParser::Listener
{
    std::vector<int> statuses;
    std::vector<std::string> headers; // "name=value"
    int64_t expectedLength = -2;
    int headersComplete = 0;
    std::string body;

    void OnStatus(int status) override { statuses.push_back(status); }
    void OnHeader(const std::string& name, const std::string& value) override { headers.push_back(name + "=" + value); }
    void OnHeadersComplete(int64_t length) override
    {
        expectedLength = length;
        ++headersComplete;
    }
    void OnBody(const uint8_t* data, size_t size) override { body.append(reinterpret_cast<const char*>(data), size); }
};

// Feeds the text whole, or one byte at a time; then the end of the connection when asked.
bool HTTPParserRun(HTTPResponseParser& parser, const std::string& text, bool byteByByte, bool close)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
    bool ok = true;
    if (byteByByte)
    {
        for (size_t i = 0; i < text.size() && ok; ++i)
            ok = parser.Feed(bytes + i, 1);
    }
    else
        ok = parser.Feed(bytes, text.size());
    if (ok && close)
        ok = parser.FinishAtClose();
    return ok;
}
} // namespace

TEST(HTTPResponseParser, ResponsesAreFramedByLengthChunksOrTheEndOfTheConnection)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool head;
        bool close;
        int status;
        std::string body;
        int64_t expected;
        std::vector<std::string> headers;
    };
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloNEXT", false, false, 200, "hello", 5,
         {"Content-Length=5"}},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n5;ext=1\r\nhello\r\n6\r\n world\r\n"
                    "0\r\nX-Trailer: dropped\r\n\r\n",
         false, false, 200, "hello world", -1, {"Transfer-Encoding=gzip, chunked"}},
        {"until close", "HTTP/1.0 200 OK\nServer: old\n\nabc", false, true, 200, "abc", -1, {"Server=old"}},
        {"interim answer passed over", "HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\nHTTP/1.1 404 Not Found\r\n"
                                       "Content-Length: 0\r\n\r\n",
         false, false, 404, "", 0, {"Content-Length=0"}},
        {"repeated and folded headers", "HTTP/1.1 200 OK\r\nSet-Cookie: v1\r\nset-cookie:v2 \r\nX-Folded: one\r\n\t two\r\n"
                                        "Content-Length: 0\r\n\r\n",
         false, false, 200, "", 0, {"Set-Cookie=v1", "set-cookie=v2", "X-Folded=one two", "Content-Length=0"}},
        {"head has no body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", true, false, 200, "", 10,
         {"Content-Length=10"}},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, false, 204, "", 0, {}},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 3\r\n\r\nabc", false, false, 302, "abc", 3,
         {"Location=/next", "Content-Length=3"}},
    };
    for (const Case& c : cases)
    {
        for (const bool byteByByte : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (byteByByte ? ", byte by byte" : ", whole"));
            HTTPParserRecording recording;
            HTTPResponseParser parser(recording, c.head);
            EXPECT_TRUE(HTTPParserRun(parser, c.text, byteByByte, c.close)) << parser.GetError();
            EXPECT_TRUE(parser.IsDone());
            EXPECT_EQ(recording.statuses, std::vector<int>{c.status});
            EXPECT_EQ(recording.body, c.body);
            EXPECT_EQ(recording.expectedLength, c.expected);
            EXPECT_EQ(recording.headersComplete, 1);
            EXPECT_EQ(recording.headers, c.headers);
        }
    }
}

TEST(HTTPResponseParser, MalformedOrCutShortResponsesAreRefused)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool close;
    };
    const Case cases[] = {
        {"other protocol", "HTTP/2 200 OK\r\n\r\n", false},
        {"status not a number", "HTTP/1.1 2x0 OK\r\n\r\n", false},
        {"status too long", "HTTP/1.1 2000 OK\r\n\r\n", false},
        {"header without a colon", "HTTP/1.1 200 OK\r\nBroken\r\n\r\n", false},
        {"header name with a space", "HTTP/1.1 200 OK\r\nBad Name: x\r\n\r\n", false},
        {"control byte in a value", std::string("HTTP/1.1 200 OK\r\nX: a\0b\r\n\r\n", 27), false},
        {"control byte in a folded line", "HTTP/1.1 200 OK\r\nX: a\r\n b\x01\r\n\r\n", false},
        {"fold without a header", "HTTP/1.1 200 OK\r\n folded\r\n\r\n", false},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", false},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false},
        {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", false},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false},
        {"chunk size overflow", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000\r\n", false},
        {"chunk without its line break", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", false},
        {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true},
        {"headers cut short", "HTTP/1.1 200 OK\r\nContent-Le", true},
        {"chunks cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", true},
        {"nothing at all", "", true},
        {"line too long", "HTTP/1.1 200 OK\r\nX: " + std::string(HTTPResponseParser::kMaxLineLength, 'a') + "\r\n\r\n",
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HTTPParserRecording recording;
        HTTPResponseParser parser(recording, false);
        EXPECT_FALSE(HTTPParserRun(parser, c.text, false, c.close));
        EXPECT_TRUE(parser.HasError());
        EXPECT_FALSE(parser.GetError().empty());
        // Once refused, later bytes change nothing.
        const uint8_t more[] = {'x'};
        EXPECT_FALSE(parser.Feed(more, 1));
    }
    // Too many headers, each within the line limit.
    std::string many = "HTTP/1.1 200 OK\r\n";
    for (size_t i = 0; i <= HTTPResponseParser::kMaxHeaderCount; ++i)
        many += "X-H" + std::to_string(i) + ": v\r\n";
    HTTPParserRecording recording;
    HTTPResponseParser parser(recording, false);
    EXPECT_FALSE(HTTPParserRun(parser, many + "\r\n", false, false));
}
