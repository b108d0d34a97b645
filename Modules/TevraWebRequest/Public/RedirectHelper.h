#pragma once
// The redirect limit of a request and the redirects it has followed.
#include <cstdint>
#include "Modules/TevraWebRequest/Public/WebRequestResult.h"

class RedirectHelper
{
public:
    static constexpr uint32_t kDefaultLimit = 32;
    static constexpr uint32_t kMaximumLimit = 128;
    static constexpr uint32_t kUnlimited = 0xFFFFFFFFu;

    // 29 for a limit above 128 or below the redirects already followed; a negative limit means
    // no limit.
    WebRequestResult SetRedirectLimit(int32_t limit);
    // Counts a redirect status: 18 once more redirects than the limit have been followed; other
    // statuses are not counted.
    WebRequestResult CountRedirect(int64_t status);

    uint32_t GetLimit() const { return m_Limit; }
    uint32_t GetCount() const { return m_Count; }

private:
    uint32_t m_Limit = kDefaultLimit;
    uint32_t m_Count = 0;
};
