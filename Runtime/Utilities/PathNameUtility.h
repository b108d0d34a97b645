#pragma once
// Path manipulation. Paths use '/' as their only separator; every result is a new string with
// label 73 ("String") unless stated otherwise.
#include <cstddef>
#include "Runtime/Core/CoreString.h"

inline bool IsPathSeparator(char c)
{
    return c == '/';
}

// a when b is empty, b when a is empty, otherwise a and b joined by exactly one '/'.
core::string AppendPathName(core::string_ref a, core::string_ref b);
// path, '.', extension; the path unchanged for an empty extension.
core::string AppendPathNameExtension(core::string_ref path, core::string_ref extension);
// The text after the last '.' that follows the last '/'; empty when there is none.
core::string GetPathNameExtension(core::string_ref path);
// The path before its last '.', unless that '.' lies before the last '/' (or there is none).
core::string DeletePathNameExtension(core::string_ref path);
// Trailing '/' ignored: the path up to its last component, without the separators before it;
// "/" when only a root slash remains; empty when there is no '/'.
core::string DeleteLastPathNameComponent(core::string_ref path);
// The text after the last '/', or the whole path.
core::string GetLastPathNameComponent(core::string_ref path);
// The text after the first '/', or empty.
core::string RemoveFirstPathComponent(core::string_ref path);
// Without its first character when that is '/' and the second is not '/' (paths of 2 or more
// characters); otherwise unchanged.
core::string StripLeadingSlash(core::string_ref path);

// Every '\\' becomes '/', in place.
void ConvertBackslashes(core::string& text);
void ConvertBackslashes(char* text);

// With atStart: when text begins with the prefix (prefixLength characters), skips it, else
// returns text unchanged. Without: skips past the first occurrence of the prefix anywhere (text
// unchanged when there is none). Then skips any '/' characters.
const char* SkipPathPrefix(const char* text, const char* prefix, size_t prefixLength, bool atStart);

// Backslashes of all three turned to '/'; when path begins with oldPrefix, the rest of it is
// appended to newPrefix with AppendPathName. A path that does not begin with oldPrefix comes
// back unchanged (with its backslashes converted).
core::string ReplacePathPrefix(core::string_ref path, core::string_ref oldPrefix, core::string_ref newPrefix);
