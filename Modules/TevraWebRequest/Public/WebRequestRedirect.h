#pragma once
// The resolution of a redirect's "Location" against the request's URL (RFC 3986 reference
// resolution): an absolute location is taken as it is, a relative one (an empty one included)
// is resolved against the URL. False when the URL is not absolute or the result is no URL.
#include "Runtime/Core/CoreString.h"

bool ResolveWebRequestRedirect(const core::string& url, const core::string& location, core::string& target);
