#pragma once
// An activity the user began elsewhere and continues in the application; for a web page opened
// as a link into the application, the page's URL.
#include <memory>
#include "Platform/Foundation/NSURL.h"

class NSUserActivity
{
public:
    // Null when the activity is not a web page.
    NSURL* webpageURL() const { return m_WebpageURL.get(); }
    void setWebpageURL(std::shared_ptr<NSURL> url) { m_WebpageURL = std::move(url); }

private:
    std::shared_ptr<NSURL> m_WebpageURL;
};
