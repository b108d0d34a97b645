#pragma once
// One received response: its status code (0 until a response arrives) and its headers, and
// how the status classes it for redirects.
#include <atomic>
#include <cstdint>
#include "Modules/TevraWebRequest/Public/HeaderHelper.h"

class StatusHelper
{
public:
    int64_t GetStatus() const { return m_Status.load(std::memory_order_acquire); }
    void SetStatus(int64_t status) { m_Status.store(status, std::memory_order_release); }
    HeaderHelper& GetHeaders() { return m_Headers; }
    const HeaderHelper& GetHeaders() const { return m_Headers; }

    static bool IsErrorStatus(int64_t status) { return status > 399; }
    // 300 to 308, except 304 (not modified) and 306 (unused).
    static bool IsRedirectStatus(int64_t status) { return status >= 300 && status <= 308 && status != 304 && status != 306; }

    bool IsError() const { return IsErrorStatus(GetStatus()); }
    bool IsRedirect() const { return IsRedirectStatus(GetStatus()); }
    // Neither a redirect nor an interim answer (100, 101).
    bool IsFinal() const
    {
        const int64_t status = GetStatus();
        return !IsRedirectStatus(status) && status != 100 && status != 101;
    }
    // A redirect the request follows: a 300 only when it names a target.
    bool IsRedirectToFollow() const
    {
        const int64_t status = GetStatus();
        return IsRedirectStatus(status) && (status != 300 || m_Headers.Find("Location") != nullptr);
    }

private:
    // Set where the response arrives; an abort on the owner's thread sets the transport's status
    // while a late callback may still be reading it.
    std::atomic<int64_t> m_Status{0};
    HeaderHelper m_Headers;
};
