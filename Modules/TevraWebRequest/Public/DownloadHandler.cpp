#include "Modules/TevraWebRequest/Public/DownloadHandler.h"
#include "Modules/TevraWebRequest/Public/HeaderHelper.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

void DownloadHandler::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TEVRA_DELETE(this, kMemWebRequest);
}

size_t DownloadHandler::ReceiveData(const uint8_t*, size_t count)
{
    m_ReceivedBytes += count;
    return count;
}

float DownloadHandler::GetProgress() const
{
    const uint64_t expected = GetExpectedLength();
    if (expected == 0)
        return 0.0f;
    const double progress = static_cast<double>(m_ReceivedBytes) / static_cast<double>(expected);
    return static_cast<float>(progress > 1.0 ? 1.0 : progress);
}

int32_t DownloadHandler::Start()
{
    m_StartTime = GetTimeSinceStartup();
    return 0;
}

uint64_t DownloadHandler::ParseContentLength(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n' || *text == '\v' || *text == '\f')
        ++text;
    if (*text == '-')
        return 0;
    if (*text == '+')
        ++text;
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        const uint64_t digit = static_cast<uint64_t>(*text - '0');
        // A number past 64 bits cannot be a length that arrives: it saturates.
        if (value > (UINT64_MAX - digit) / 10)
            return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

void DownloadHandler::OnHeadersReceived(const HeaderHelper& headers)
{
    if (const core::string* type = headers.Find("Content-Type"))
        m_ContentType = *type;
    if (const core::string* length = headers.Find("Content-Length"))
    {
        m_ContentLength = ParseContentLength(length->c_str());
        m_ContentLengthKnown.store(1, std::memory_order_release);
    }
}

double DownloadHandler::EstimatedTimeRemaining() const
{
    const double received = static_cast<double>(static_cast<uint32_t>(m_ReceivedBytes));
    double elapsed = GetTimeSinceStartup() - m_StartTime;
    if (elapsed < 0.1)
        elapsed = 0.1;
    const double rate = received / elapsed;
    const double expected = static_cast<double>(GetExpectedLength());
    const double left = expected > received ? expected - received : 0.0;
    // Nothing received yet: no rate to go by.
    return rate > 0.0 ? left / rate : 0.0;
}
