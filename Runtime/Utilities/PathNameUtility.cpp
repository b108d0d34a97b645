/*
 * Joins, splits and rewrites paths purely as text, without asking the file system. The functions
 * that return strings take views and copy the chosen range, mostly through MakeString, so a result
 * does not depend on its input staying alive. Apart from ConvertBackslashes and ReplacePathPrefix,
 * the code treats a backslash as an ordinary character, so paths that may hold them need
 * converting first.
 */
#include "Runtime/Utilities/PathNameUtility.h"
#include <cstring>

namespace
{
inline core::string MakeString(const char* data, size_t length)
{
    return core::string(data, length, kMemString);
}

inline core::string MakeString(core::string_ref text)
{
    return core::string(text.data(), text.size(), kMemString);
}

size_t FindLastSeparator(core::string_ref path)
{
    return path.rfind('/');
}
} // namespace

core::string AppendPathName(core::string_ref a, core::string_ref b)
{
    if (b.empty())
        return MakeString(a);
    if (a.empty())
        return MakeString(b);

    const bool aSlash = IsPathSeparator(a.back());
    const bool bSlash = IsPathSeparator(b.front());
    core::string result(kMemString);
    result.reserve(a.size() + b.size() + 1);
    result.append(a.data(), a.size());
    // With a slash on both sides, b gives up its own: "a/" and "/b" make "a/b".
    if (aSlash && bSlash)
        result.append(b.data() + 1, b.size() - 1);
    else
    {
        if (!aSlash && !bSlash)
            result += '/';
        result.append(b.data(), b.size());
    }
    return result;
}

core::string AppendPathNameExtension(core::string_ref path, core::string_ref extension)
{
    core::string result = MakeString(path);
    if (extension.empty())
        return result;
    result += '.';
    result.append(extension.data(), extension.size());
    return result;
}

core::string GetPathNameExtension(core::string_ref path)
{
    const size_t dot = path.rfind('.');
    if (dot == core::string_ref::npos)
        return core::string(kMemString);
    const size_t slash = FindLastSeparator(path);
    // A dot before the last slash belongs to a directory name, so "v1.2/readme" has no extension.
    if (slash != core::string_ref::npos && dot < slash)
        return core::string(kMemString);
    // A leading dot counts as well: ".cfg" gives "cfg", while "file." gives an empty string.
    return MakeString(path.substr(dot + 1));
}

core::string DeletePathNameExtension(core::string_ref path)
{
    const size_t dot = path.rfind('.');
    if (dot == core::string_ref::npos)
        return MakeString(path);
    const size_t slash = FindLastSeparator(path);
    if (slash != core::string_ref::npos && dot < slash)
        return MakeString(path);
    // Only the last extension goes: "a.tar.gz" becomes "a.tar", and ".cfg" becomes empty.
    return MakeString(path.data(), dot);
}

core::string DeleteLastPathNameComponent(core::string_ref path)
{
    size_t end = path.size();
    while (end > 0 && IsPathSeparator(path[end - 1]))
        --end;
    // The search stops at end so that a trailing slash is not taken for the parent's separator.
    // For "a//b/", end is 4 and slash is 2; the loop below then steps back over the doubled slash
    // to parentEnd 1, giving "a".
    const size_t slash = path.substr(0, end).rfind('/');
    // With no slash left, a path made only of slashes stays at the root, while a bare name such as
    // "a" has no parent.
    if (slash == core::string_ref::npos)
        return (end == 0 && !path.empty()) ? MakeString("/", 1) : core::string(kMemString);
    size_t parentEnd = slash;
    while (parentEnd > 0 && IsPathSeparator(path[parentEnd - 1]))
        --parentEnd;
    // The component sat directly under the root, as in "/a", where cutting at the slash would
    // leave nothing.
    if (parentEnd == 0)
        return MakeString("/", 1);
    return MakeString(path.data(), parentEnd);
}

core::string GetLastPathNameComponent(core::string_ref path)
{
    // Trailing slashes are not skipped here, unlike in DeleteLastPathNameComponent: "a/b/" gives
    // an empty string.
    const size_t slash = FindLastSeparator(path);
    if (slash == core::string_ref::npos)
        return MakeString(path);
    return MakeString(path.substr(slash + 1));
}

core::string RemoveFirstPathComponent(core::string_ref path)
{
    // A leading slash is itself the first one, so "/a/b" loses only that slash and gives "a/b".
    const size_t slash = path.find('/');
    if (slash == core::string_ref::npos)
        return core::string(kMemString);
    return MakeString(path.substr(slash + 1));
}

core::string StripLeadingSlash(core::string_ref path)
{
    if (path.size() >= 2 && IsPathSeparator(path[0]) && !IsPathSeparator(path[1]))
        return MakeString(path.substr(1));
    return MakeString(path);
}

void ConvertBackslashes(core::string& text)
{
    if (text.find('\\') == core::string::npos)
        return;
    for (char& c : text)
    {
        if (c == '\\')
            c = '/';
    }
}

void ConvertBackslashes(char* text)
{
    for (; text != nullptr && *text != '\0'; ++text)
    {
        if (*text == '\\')
            *text = '/';
    }
}

// The result points into text, so it lives only as long as text does.
const char* SkipPathPrefix(const char* text, const char* prefix, size_t prefixLength, bool atStart)
{
    if (text == nullptr || prefix == nullptr)
        return text;
    const char* p;
    if (atStart)
    {
        if (strncmp(text, prefix, prefixLength) != 0)
            return text;
        p = text + prefixLength;
    }
    else
    {
        // strstr needs a terminated pattern, but prefix is given by length and may continue past
        // it, hence the temporary copy.
        const core::string pattern(prefix, prefixLength, kMemTempAlloc);
        const char* found = strstr(text, pattern.c_str());
        if (found == nullptr)
            return text;
        p = found + prefixLength;
    }
    // The terminator is not a separator, so this stops at the end of the text at the latest.
    while (IsPathSeparator(*p))
        ++p;
    return p;
}

core::string ReplacePathPrefix(core::string_ref path, core::string_ref oldPrefix, core::string_ref newPrefix)
{
    // All three are converted before comparing, so a path and prefix that differ only in slash
    // style still match.
    core::string convertedPath = MakeString(path);
    core::string convertedOld = MakeString(oldPrefix);
    core::string convertedNew = MakeString(newPrefix);
    ConvertBackslashes(convertedPath);
    ConvertBackslashes(convertedOld);
    ConvertBackslashes(convertedNew);

    // Cutting a prefix that is not there would drop unrelated characters of the path.
    if (convertedPath.size() < convertedOld.size() ||
        memcmp(convertedPath.c_str(), convertedOld.c_str(), convertedOld.size()) != 0)
        return convertedPath;
    const core::string_ref rest = core::string_ref(convertedPath).substr(convertedOld.size());
    // Path "C:\proj\a.txt" with old prefix "C:\proj" leaves "/a.txt"; joined to "D:/out" it gives
    // "D:/out/a.txt". An exact match leaves nothing, and the new prefix comes back alone.
    return AppendPathName(convertedNew, rest);
}
