/*
 * Checks a new redirect limit against the redirects already followed, and counts each further
 * redirect status against that limit.
 */
#include "Modules/TevraWebRequest/Public/RedirectHelper.h"
#include "Modules/TevraWebRequest/Public/StatusHelper.h"

WebRequestResult RedirectHelper::SetRedirectLimit(int32_t limit)
{
    if (limit > static_cast<int32_t>(kMaximumLimit))
        return kWebRequestErrorRedirectLimitInvalid;
    // Compared as unsigned: a negative limit (no limit) always passes.
    if (static_cast<uint32_t>(limit) < m_Count)
        return kWebRequestErrorRedirectLimitInvalid;
    m_Limit = limit < 0 ? kUnlimited : static_cast<uint32_t>(limit);
    return kWebRequestOK;
}

WebRequestResult RedirectHelper::CountRedirect(int64_t status)
{
    if (!StatusHelper::IsRedirectStatus(status))
        return kWebRequestOK;
    if (m_Count != kUnlimited)
        ++m_Count;
    // Strictly greater, so a limit of 2 lets two redirects through and fails the third, with
    // m_Count at 3.
    return m_Limit != kUnlimited && m_Count > m_Limit ? kWebRequestErrorTooManyRedirects : kWebRequestOK;
}
