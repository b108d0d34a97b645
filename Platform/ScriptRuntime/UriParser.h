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
// A URI reference (absolute, "//authority...", "/path", "path", "?query", "#fragment" or empty)
// resolved against an absolute base as RFC 3986 section 5.2 says, dot segments removed. An empty
// reference is the base itself without its fragment. False when the result is not a URI, as when
// it holds bytes that a URI holds only percent-encoded (controls, space, DEL, < > " { } | \ ^ `
// and bytes past ASCII): they are refused, not escaped.
bool ResolveUriReference(const UriParts& base, std::string_view reference, UriParts& target);
// RFC 3986's remove_dot_segments.
std::string RemoveDotSegments(std::string_view path);
// Percent-encoding of everything but the unreserved characters (A-Z a-z 0-9 - . _ ~), and back;
// a malformed escape is kept as it is.
std::string EscapeDataString(std::string_view text);
std::string UnescapeDataString(std::string_view text);
} // namespace osk
