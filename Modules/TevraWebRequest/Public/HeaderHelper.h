#pragma once
// The header list of requests, responses and transports: name/value pairs in insertion order,
// names unique up to ASCII case. A caller's request header goes through SetRequestHeader, which
// refuses names and values that would change the shape of the request on the wire (control
// bytes, line breaks other than folds, unbalanced quotes or comments) and the names the request
// and its transport own (Content-Length, Host, sec-*, proxy-*, ...).
#include <cstddef>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Modules/TevraWebRequest/Public/WebRequestResult.h"

class HeaderHelper
{
public:
    struct Header
    {
        core::string name;
        core::string value;
    };

    HeaderHelper();

    // The value of the first header whose name equals name ignoring ASCII case; null if none.
    const core::string* Find(const char* name) const;
    // Appends the pair when the name is new; otherwise replaces the value, or (replace false)
    // joins it to the old one as "old,new".
    void Set(const char* name, const char* value, bool replace);
    void Set(const core::string& name, const core::string& value, bool replace);
    // Validates, then Set: 0, or 32 (bad name), 33 (bad value), 34 (name reserved). A refused
    // header is not stored.
    WebRequestResult SetRequestHeader(const core::string& name, const core::string& value, bool replace = true);

    size_t size() const { return m_Headers.size(); }
    const Header& operator[](size_t i) const { return m_Headers[i]; }
    const Header* begin() const { return m_Headers.begin(); }
    const Header* end() const { return m_Headers.end(); }
    void Clear() { m_Headers.clear_dealloc(); }

    // The checks of SetRequestHeader, for callers that validate on their own.
    static bool IsValidHeaderName(const char* name, size_t length);
    static bool IsValidHeaderValue(const char* value, size_t length, bool allowComments);
    static bool IsReservedHeaderName(const char* name);

private:
    Header* FindHeader(const char* name);

    dynamic_array<Header> m_Headers;
};

// ASCII-only case-insensitive comparison (letters A-Z fold to a-z, other bytes as they are).
bool HeaderNamesEqual(const char* a, const char* b);
