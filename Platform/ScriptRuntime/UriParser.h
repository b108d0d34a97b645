#pragma once
// Absolute URIs: scheme "://" [user "@"] host [":" port] path ["?" query] ["#" fragment], and the
// schemes without an authority ("mailto:", "urn:"). What System.Uri needs, no more.
#include <cstdint>
#include <string>
#include <string_view>

namespace osk
{
struct UriParts
{
    std::string scheme; // lower-cased
    std::string userInfo;
    std::string host;  // lower-cased; IPv6 addresses keep their brackets
    int32_t port = -1; // the scheme's default when not given; -1 when it has none
    bool defaultPort = true;
    std::string path;     // "/" at least for URIs with a host
    std::string query;    // with its "?"
    std::string fragment; // with its "#"
};

// False for text that is not an absolute URI (no scheme, bad characters, bad port).
bool ParseUri(std::string_view text, UriParts& parts);
std::string FormatUri(const UriParts& parts);
// Percent-encoding of everything but the unreserved characters (A-Z a-z 0-9 - . _ ~), and back;
// a malformed escape is kept as it is.
std::string EscapeDataString(std::string_view text);
std::string UnescapeDataString(std::string_view text);
} // namespace osk
