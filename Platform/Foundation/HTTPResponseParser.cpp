#include "Platform/Foundation/HTTPResponseParser.h"
#include <cstring>

namespace
{
bool HTTPParserIsTokenChar(unsigned char c)
{
    if (c <= 0x20 || c >= 0x7F)
        return false;
    return strchr("()<>@,;:\\\"/[]?={}", c) == nullptr;
}

bool HTTPParserNamesEqual(const std::string& a, const char* b)
{
    const size_t length = strlen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

void HTTPParserTrim(std::string& text)
{
    size_t first = 0;
    while (first < text.size() && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    size_t last = text.size();
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    text = text.substr(first, last - first);
}

// Whether the last transfer coding of a Transfer-Encoding value is "chunked".
bool HTTPParserEndsChunked(const std::string& value)
{
    const size_t comma = value.rfind(',');
    std::string last = comma == std::string::npos ? value : value.substr(comma + 1);
    HTTPParserTrim(last);
    return HTTPParserNamesEqual(last, "chunked");
}
} // namespace

HTTPResponseParser::HTTPResponseParser(Listener& listener, bool bodyless) : m_Listener(listener), m_Bodyless(bodyless) {}

bool HTTPResponseParser::Fail(const char* reason)
{
    m_State = State::kError;
    m_Error = reason;
    return false;
}

bool HTTPResponseParser::TakeLine(const uint8_t*& data, const uint8_t* end, bool& complete)
{
    const uint8_t* newline = static_cast<const uint8_t*>(memchr(data, '\n', static_cast<size_t>(end - data)));
    const uint8_t* stop = newline != nullptr ? newline : end;
    if (m_Line.size() + static_cast<size_t>(stop - data) > kMaxLineLength)
        return Fail("a response line is too long");
    m_Line.append(reinterpret_cast<const char*>(data), static_cast<size_t>(stop - data));
    complete = newline != nullptr;
    data = newline != nullptr ? newline + 1 : end;
    if (complete && !m_Line.empty() && m_Line.back() == '\r')
        m_Line.pop_back();
    return true;
}

bool HTTPResponseParser::ParseStatusLine()
{
    // HTTP/1.x SP 3DIGIT [SP reason]
    const std::string& line = m_Line;
    if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || (line[7] != '0' && line[7] != '1') || line[8] != ' ')
        return Fail("the status line is malformed");
    int status = 0;
    for (size_t i = 9; i < 12; ++i)
    {
        if (line[i] < '0' || line[i] > '9')
            return Fail("the status code is malformed");
        status = status * 10 + (line[i] - '0');
    }
    if (status < 100 || (line.size() > 12 && line[12] != ' '))
        return Fail("the status code is malformed");
    m_Status = status;
    // 101 would switch protocols, which no request here asks for: it ends the response.
    m_Interim = status >= 100 && status < 200 && status != 101;
    if (!m_Interim)
        m_Listener.OnStatus(status);
    m_State = State::kHeaders;
    return true;
}

bool HTTPResponseParser::FlushHeader()
{
    if (!m_HasHeader)
        return true;
    m_HasHeader = false;
    HTTPParserTrim(m_HeaderValue);
    if (m_Interim)
        return true;
    if (HTTPParserNamesEqual(m_HeaderName, "Content-Length"))
    {
        // Digits only; a second, different length makes the framing ambiguous.
        if (m_HeaderValue.empty() || m_HeaderValue.size() > 18 ||
            m_HeaderValue.find_first_not_of("0123456789") != std::string::npos)
            return Fail("the Content-Length header is malformed");
        int64_t length = 0;
        for (const char digit : m_HeaderValue)
            length = length * 10 + (digit - '0');
        if (m_ContentLength >= 0 && m_ContentLength != length)
            return Fail("the response has two different Content-Length headers");
        m_ContentLength = length;
    }
    else if (HTTPParserNamesEqual(m_HeaderName, "Transfer-Encoding"))
        m_Chunked = HTTPParserEndsChunked(m_HeaderValue);
    m_Listener.OnHeader(m_HeaderName, m_HeaderValue);
    return true;
}

bool HTTPResponseParser::ParseHeaderLine()
{
    const std::string& line = m_Line;
    m_HeaderBytes += line.size() + 2;
    if (m_HeaderBytes > kMaxHeaderBytes)
        return Fail("the response headers are too large");
    for (const char byte : line)
    {
        const unsigned char c = static_cast<unsigned char>(byte);
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return Fail("a response header holds a control character");
    }
    if (line[0] == ' ' || line[0] == '\t')
    {
        // A folded line continues the previous header's value.
        if (!m_HasHeader)
            return Fail("a folded header line has no header to continue");
        // The fold and the white space around it become one space.
        std::string continuation = line;
        HTTPParserTrim(continuation);
        HTTPParserTrim(m_HeaderValue);
        m_HeaderValue += ' ';
        m_HeaderValue += continuation;
        return true;
    }
    if (!FlushHeader())
        return false;
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return Fail("a response header line is malformed");
    for (size_t i = 0; i < colon; ++i)
    {
        if (!HTTPParserIsTokenChar(static_cast<unsigned char>(line[i])))
            return Fail("a response header name is malformed");
    }
    if (++m_HeaderCount > kMaxHeaderCount)
        return Fail("the response has too many headers");
    m_HeaderName.assign(line, 0, colon);
    m_HeaderValue.assign(line, colon + 1, std::string::npos);
    m_HasHeader = true;
    return true;
}

bool HTTPResponseParser::BeginBody()
{
    if (!FlushHeader())
        return false;
    if (m_Interim)
    {
        // The final answer follows.
        m_Interim = false;
        m_HeaderBytes = 0;
        m_HeaderCount = 0;
        m_State = State::kStatusLine;
        return true;
    }
    const bool noBody = m_Bodyless || m_Status == 204 || m_Status == 304 || m_Status == 101;
    if (noBody)
    {
        m_Listener.OnHeadersComplete(m_Bodyless && m_ContentLength >= 0 && !m_Chunked ? m_ContentLength : 0);
        m_State = State::kDone;
        return true;
    }
    if (m_Chunked)
    {
        m_Listener.OnHeadersComplete(-1);
        m_State = State::kChunkSize;
        return true;
    }
    m_Listener.OnHeadersComplete(m_ContentLength);
    if (m_ContentLength >= 0)
    {
        m_Remaining = static_cast<uint64_t>(m_ContentLength);
        m_State = m_Remaining == 0 ? State::kDone : State::kBodyLength;
    }
    else
        m_State = State::kBodyUntilClose;
    return true;
}

bool HTTPResponseParser::ParseChunkSize()
{
    // HEXDIG+ [; extensions]
    uint64_t size = 0;
    size_t i = 0;
    for (; i < m_Line.size(); ++i)
    {
        const char c = m_Line[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        if (size > (UINT64_MAX >> 4))
            return Fail("a chunk size is too large");
        size = (size << 4) | static_cast<uint64_t>(digit);
    }
    if (i == 0 || (i < m_Line.size() && m_Line[i] != ';' && m_Line[i] != ' ' && m_Line[i] != '\t'))
        return Fail("a chunk size line is malformed");
    m_Remaining = size;
    m_State = size == 0 ? State::kTrailers : State::kChunkData;
    return true;
}

bool HTTPResponseParser::Feed(const uint8_t* data, size_t size)
{
    if (m_State == State::kError)
        return false;
    const uint8_t* end = data + size;
    while (data < end && m_State != State::kDone)
    {
        switch (m_State)
        {
        case State::kStatusLine:
        case State::kHeaders:
        case State::kChunkSize:
        case State::kChunkDataEnd:
        case State::kTrailers:
        {
            bool complete = false;
            if (!TakeLine(data, end, complete))
                return false;
            if (!complete)
                break;
            bool ok = true;
            if (m_State == State::kStatusLine)
                ok = ParseStatusLine();
            else if (m_State == State::kHeaders)
                ok = m_Line.empty() ? BeginBody() : ParseHeaderLine();
            else if (m_State == State::kChunkSize)
                ok = ParseChunkSize();
            else if (m_State == State::kChunkDataEnd)
                ok = m_Line.empty() ? (m_State = State::kChunkSize, true) : Fail("a chunk does not end with a line break");
            else
            {
                // Trailers are read and dropped, within the header limits.
                m_HeaderBytes += m_Line.size() + 2;
                if (m_HeaderBytes > kMaxHeaderBytes)
                    ok = Fail("the response trailers are too large");
                else if (m_Line.empty())
                    m_State = State::kDone;
            }
            m_Line.clear();
            if (!ok)
                return false;
            break;
        }
        case State::kBodyLength:
        case State::kChunkData:
        {
            const size_t available = static_cast<size_t>(end - data);
            const size_t take = m_Remaining < available ? static_cast<size_t>(m_Remaining) : available;
            m_Listener.OnBody(data, take);
            data += take;
            m_Remaining -= take;
            if (m_Remaining == 0)
                m_State = m_State == State::kChunkData ? State::kChunkDataEnd : State::kDone;
            break;
        }
        case State::kBodyUntilClose:
            m_Listener.OnBody(data, static_cast<size_t>(end - data));
            data = end;
            break;
        case State::kDone:
        case State::kError:
            break;
        }
    }
    return m_State != State::kError;
}

bool HTTPResponseParser::FinishAtClose()
{
    if (m_State == State::kBodyUntilClose)
        m_State = State::kDone;
    if (m_State == State::kDone)
        return true;
    if (m_State != State::kError)
        Fail("the connection closed before the response was complete");
    return false;
}
