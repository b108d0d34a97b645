#include "Modules/TevraWebRequest/Public/HeaderHelper.h"
#include <cstring>

namespace
{
const char* const kHeaderHelperReservedNames[] = {
    "Accept-Charset", "Access-Control-Request-Headers", "Access-Control-Request-Method",
    "Connection",     "Content-Length",                 "Date",
    "DNT",            "Expect",                         "Host",
    "Keep-Alive",     "Origin",                         "Referer",
    "TE",             "Trailer",                        "Transfer-Encoding",
    "Upgrade",        "Via",                            "X-Tevra-Version",
};
const char* const kHeaderHelperReservedPrefixes[] = {"sec-", "proxy-"};
const char* const kHeaderHelperNoCommentNames[] = {"Accept-Encoding", "Accept-Language", "From"};
const char kHeaderHelperSeparators[] = "()<>@,;:\\\"/[]?={}";

char HeaderHelperFold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool HeaderHelperStartsWith(const char* name, const char* prefix)
{
    for (; *prefix != 0; ++name, ++prefix)
    {
        if (*name == 0 || HeaderHelperFold(*name) != HeaderHelperFold(*prefix))
            return false;
    }
    return true;
}

bool HeaderHelperAllowsComments(const char* name)
{
    for (const char* noComments : kHeaderHelperNoCommentNames)
    {
        if (HeaderNamesEqual(name, noComments))
            return false;
    }
    return true;
}
} // namespace

bool HeaderNamesEqual(const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b)
    {
        if (HeaderHelperFold(*a) != HeaderHelperFold(*b))
            return false;
    }
    return *a == *b;
}

HeaderHelper::HeaderHelper() : m_Headers(kMemWebRequest) {}

HeaderHelper::Header* HeaderHelper::FindHeader(const char* name)
{
    for (Header& header : m_Headers)
    {
        if (HeaderNamesEqual(header.name.c_str(), name))
            return &header;
    }
    return nullptr;
}

const core::string* HeaderHelper::Find(const char* name) const
{
    const Header* found = const_cast<HeaderHelper*>(this)->FindHeader(name);
    return found != nullptr ? &found->value : nullptr;
}

void HeaderHelper::Set(const char* name, const char* value, bool replace)
{
    Set(core::string(name), core::string(value), replace);
}

void HeaderHelper::Set(const core::string& name, const core::string& value, bool replace)
{
    Header* header = FindHeader(name.c_str());
    if (header == nullptr)
    {
        Header& added = m_Headers.emplace_back();
        added.name = name;
        added.value = value;
    }
    else if (replace)
        header->value = value;
    else
    {
        header->value += ",";
        header->value += value;
    }
}

bool HeaderHelper::IsValidHeaderName(const char* name, size_t length)
{
    if (length == 0)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c <= 0x20 || c >= 0x7F || strchr(kHeaderHelperSeparators, c) != nullptr)
            return false;
    }
    return true;
}

bool HeaderHelper::IsValidHeaderValue(const char* value, size_t length, bool allowComments)
{
    bool quoted = false;
    int32_t commentDepth = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '"')
        {
            quoted = !quoted;
            continue;
        }
        if (c == '\\')
        {
            // An escape takes the next byte as it is; at the very end there is none to take.
            if (!quoted || i + 1 >= length)
                return false;
            ++i;
            continue;
        }
        if (c == '\r')
        {
            // Only a folded line: CR LF followed by a space or a tab.
            if (i + 2 >= length || value[i + 1] != '\n' || (value[i + 2] != ' ' && value[i + 2] != '\t'))
                return false;
            i += 2;
            continue;
        }
        if (!quoted && c == '(')
        {
            if (!allowComments)
                return false;
            ++commentDepth;
            continue;
        }
        if (!quoted && c == ')')
        {
            if (commentDepth == 0)
                return false;
            --commentDepth;
            continue;
        }
        if (c < 0x20 || c >= 0x7F)
            return false;
    }
    return !quoted && commentDepth == 0;
}

bool HeaderHelper::IsReservedHeaderName(const char* name)
{
    for (const char* prefix : kHeaderHelperReservedPrefixes)
    {
        if (HeaderHelperStartsWith(name, prefix))
            return true;
    }
    for (const char* reserved : kHeaderHelperReservedNames)
    {
        if (HeaderNamesEqual(name, reserved))
            return true;
    }
    return false;
}

WebRequestResult HeaderHelper::SetRequestHeader(const core::string& name, const core::string& value, bool replace)
{
    if (!IsValidHeaderName(name.c_str(), name.size()))
        return kWebRequestErrorInvalidHeaderName;
    if (!IsValidHeaderValue(value.c_str(), value.size(), HeaderHelperAllowsComments(name.c_str())))
        return kWebRequestErrorInvalidHeaderValue;
    if (IsReservedHeaderName(name.c_str()))
        return kWebRequestErrorHeaderNotAllowed;
    Set(name, value, replace);
    return kWebRequestOK;
}
