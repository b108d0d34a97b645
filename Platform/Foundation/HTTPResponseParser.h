#pragma once
// Reads one HTTP/1.x response from the bytes a connection delivers, in pieces of any size: the
// status line, the headers (folded lines joined), and the body framed by Content-Length, by
// chunked transfer coding, or by the end of the connection. Interim answers (1xx) are passed
// over. Everything is checked against fixed limits (line and header sizes, header count, chunk
// sizes) before it is kept: a malformed or oversized response stops the parser with an error.
#include <cstddef>
#include <cstdint>
#include <string>

class HTTPResponseParser
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnStatus(int status) = 0;
        virtual void OnHeader(const std::string& name, const std::string& value) = 0;
        // The headers are complete; expectedLength is the body's length, -1 when unknown.
        virtual void OnHeadersComplete(int64_t expectedLength) = 0;
        virtual void OnBody(const uint8_t* data, size_t size) = 0;
    };

    static constexpr size_t kMaxLineLength = 16 * 1024;
    static constexpr size_t kMaxHeaderBytes = 64 * 1024;
    static constexpr size_t kMaxHeaderCount = 256;

    // bodyless: the request was a HEAD, whose response has no body whatever its headers say.
    HTTPResponseParser(Listener& listener, bool bodyless);

    // Consumes the bytes; false once the response is malformed (GetError tells why). Bytes after
    // the end of the response are ignored.
    bool Feed(const uint8_t* data, size_t size);
    // The connection has ended: a body read until the end is complete; any other unfinished
    // response was cut short (false).
    bool FinishAtClose();

    bool IsDone() const { return m_State == State::kDone; }
    bool HasError() const { return m_State == State::kError; }
    const std::string& GetError() const { return m_Error; }
    int GetStatus() const { return m_Status; }

private:
    enum class State
    {
        kStatusLine,
        kHeaders,
        kBodyLength,
        kBodyUntilClose,
        kChunkSize,
        kChunkData,
        kChunkDataEnd,
        kTrailers,
        kDone,
        kError,
    };

    bool Fail(const char* reason);
    // Takes bytes up to a line feed into m_Line; true when a whole line is there (without its
    // CR LF).
    bool TakeLine(const uint8_t*& data, const uint8_t* end, bool& complete);
    bool ParseStatusLine();
    bool ParseHeaderLine();
    bool FlushHeader();
    bool BeginBody();
    bool ParseChunkSize();

    Listener& m_Listener;
    bool m_Bodyless;
    State m_State = State::kStatusLine;
    std::string m_Error;
    std::string m_Line;
    int m_Status = 0;
    bool m_Interim = false;
    size_t m_HeaderBytes = 0;
    size_t m_HeaderCount = 0;
    std::string m_HeaderName;
    std::string m_HeaderValue;
    bool m_HasHeader = false;
    bool m_Chunked = false;
    int64_t m_ContentLength = -1;
    uint64_t m_Remaining = 0;
};
