#include "Platform/ScriptRuntime/UriParser.h"

namespace osk
{
namespace
{
bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
int32_t DefaultPort(const std::string& scheme)
{
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return -1;
}
// Controls, the space, DEL, the characters RFC 3986 leaves out of every part and the bytes past
// ASCII: no URI holds them but percent-encoded.
bool IsUriByte(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F && c != '<' && c != '>' && c != '"' && c != '{' && c != '}' && c != '|' &&
           c != '\\' && c != '^' && c != '`';
}
bool HoldsOnlyUriBytes(const std::string& text)
{
    for (char c : text)
    {
        if (!IsUriByte(c))
            return false;
    }
    return true;
}
int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    c = Lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}
} // namespace

bool ParseUri(std::string_view text, UriParts& parts)
{
    parts = UriParts();
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    for (char c : text)
    {
        if (static_cast<unsigned char>(c) < 0x21 || c == '\\' || c == '"' || c == '<' || c == '>')
            return false;
    }
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !IsAlpha(text[0]))
        return false;
    for (size_t i = 0; i < colon; ++i)
    {
        const char c = text[i];
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
        parts.scheme.push_back(Lower(c));
    }
    std::string_view rest = text.substr(colon + 1);
    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos)
    {
        parts.fragment = std::string(rest.substr(hash));
        rest = rest.substr(0, hash);
    }
    const size_t question = rest.find('?');
    if (question != std::string_view::npos)
    {
        parts.query = std::string(rest.substr(question));
        rest = rest.substr(0, question);
    }
    if (!rest.starts_with("//"))
    {
        // No authority: the rest is the path ("mailto:someone@example.com").
        if (rest.empty())
            return false;
        parts.path = std::string(rest);
        return true;
    }
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    parts.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos)
    {
        parts.userInfo = std::string(authority.substr(0, at));
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with("["))
    {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size())
        {
            if (authority[close + 1] != ':')
                return false;
            port = authority.substr(close + 2);
        }
    }
    else
    {
        const size_t portColon = authority.find(':');
        if (portColon != std::string_view::npos)
        {
            host = authority.substr(0, portColon);
            port = authority.substr(portColon + 1);
        }
    }
    if (host.empty() && parts.scheme != "file")
        return false;
    for (char c : host)
        parts.host.push_back(Lower(c));
    parts.port = DefaultPort(parts.scheme);
    if (!port.empty())
    {
        if (port.size() > 5)
            return false;
        int32_t value = 0;
        for (char c : port)
        {
            if (!IsDigit(c))
                return false;
            value = value * 10 + (c - '0');
        }
        if (value > 65535)
            return false;
        parts.defaultPort = value == parts.port;
        parts.port = value;
    }
    return true;
}

std::string RemoveDotSegments(std::string_view input)
{
    std::string output;
    while (!input.empty())
    {
        if (input.starts_with("../"))
            input.remove_prefix(3);
        else if (input.starts_with("./"))
            input.remove_prefix(2);
        else if (input.starts_with("/./"))
            input.remove_prefix(2);
        else if (input == "/.")
            input = "/";
        else if (input.starts_with("/../") || input == "/..")
        {
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const size_t last = output.rfind('/');
            output.resize(last == std::string::npos ? 0 : last);
        }
        else if (input == "." || input == "..")
            input = std::string_view();
        else
        {
            // The first segment, with its leading slash, moves to the output.
            const size_t next = input.find('/', input.front() == '/' ? 1 : 0);
            const size_t length = next == std::string_view::npos ? input.size() : next;
            output.append(input.substr(0, length));
            input.remove_prefix(length);
        }
    }
    return output;
}

namespace
{
bool ResolveReferenceParts(const UriParts& base, std::string_view reference, UriParts& target)
{
    // A reference with a scheme is absolute.
    size_t schemeEnd = 0;
    while (schemeEnd < reference.size() &&
           (IsAlpha(reference[schemeEnd]) ||
            (schemeEnd > 0 && (IsDigit(reference[schemeEnd]) || reference[schemeEnd] == '+' ||
                               reference[schemeEnd] == '-' || reference[schemeEnd] == '.'))))
        ++schemeEnd;
    if (schemeEnd > 0 && schemeEnd < reference.size() && reference[schemeEnd] == ':')
    {
        if (!ParseUri(reference, target))
            return false;
        target.path = RemoveDotSegments(target.path);
        if (target.path.empty() && !target.host.empty())
            target.path = "/";
        return true;
    }
    if (reference.starts_with("//"))
    {
        // Another authority: the base gives only its scheme, and the path loses its dot segments
        // as in every other form.
        if (!ParseUri(base.scheme + ":" + std::string(reference), target))
            return false;
        target.path = RemoveDotSegments(target.path);
        if (target.path.empty())
            target.path = "/";
        return true;
    }
    // The base is taken without dot segments in its path (RFC 3986 allows normalising it), so a
    // reference without a path gives a result that is its own normal form, and a merged one
    // starts from the directory the base really names.
    target = base;
    target.fragment.clear();
    target.path = RemoveDotSegments(base.path);
    if (target.path.empty() && !target.host.empty())
        target.path = "/";
    std::string_view rest = reference;
    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos)
    {
        target.fragment = std::string(rest.substr(hash));
        rest = rest.substr(0, hash);
    }
    const size_t question = rest.find('?');
    std::string_view path = rest.substr(0, question);
    if (question != std::string_view::npos)
        target.query = std::string(rest.substr(question));
    if (path.empty())
        return true;
    if (question == std::string_view::npos)
        target.query.clear();
    if (path.front() == '/')
        target.path = RemoveDotSegments(path);
    else
    {
        // Merged with the base path up to its last slash.
        const size_t slash = target.path.rfind('/');
        std::string merged = slash == std::string::npos ? (base.host.empty() ? std::string() : std::string("/"))
                                                        : target.path.substr(0, slash + 1);
        merged.append(path);
        target.path = RemoveDotSegments(merged);
    }
    if (target.path.empty() && !target.host.empty())
        target.path = "/";
    return true;
}
} // namespace

bool ResolveUriReference(const UriParts& base, std::string_view reference, UriParts& target)
{
    if (!ResolveReferenceParts(base, reference, target))
        return false;
    // Without an authority the path is all there is: an empty one is no URI, and one starting
    // with "//" would read back as an authority.
    if (target.host.empty() && (target.path.empty() || (target.scheme != "file" && target.path.starts_with("//"))))
        return false;
    // A reference (a redirect's location among them) may carry bytes that no URI holds unescaped;
    // nobody escapes them on the way, so what holds them is no URI.
    return HoldsOnlyUriBytes(target.userInfo) && HoldsOnlyUriBytes(target.host) && HoldsOnlyUriBytes(target.path) &&
           HoldsOnlyUriBytes(target.query) && HoldsOnlyUriBytes(target.fragment);
}

std::string FormatUri(const UriParts& parts)
{
    // A file URI without a host still has its (empty) authority, unless its path is not rooted
    // ("file:name"): written with one, the path would read back as the host.
    if (parts.host.empty() && (parts.scheme != "file" || !parts.path.starts_with('/')))
        return parts.scheme + ":" + parts.path + parts.query + parts.fragment;
    std::string text = parts.scheme + "://";
    if (!parts.userInfo.empty())
        text += parts.userInfo + "@";
    text += parts.host;
    if (!parts.defaultPort)
        text += ":" + std::to_string(parts.port);
    return text + parts.path + parts.query + parts.fragment;
}

std::string EscapeDataString(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text)
    {
        if (IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out.push_back(c);
        else
        {
            const unsigned char byte = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
    }
    return out;
}

std::string UnescapeDataString(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0)
        {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        }
        else
            out.push_back(text[i]);
    }
    return out;
}
} // namespace osk
