/*
 * Decides whether a path equals or lies under a directory by comparing text only, without touching
 * the disk.
 */
#include "Runtime/File/LoadingPathUtility.h"
#include <cstring>
#include "Runtime/Utilities/Word.h"

bool StartsWithPath(const core::string& path, const char* directory)
{
    if (directory == nullptr)
        directory = "";
    const char* text = path.c_str();
    size_t n = strlen(directory);
    size_t m = path.size();
    if (n > 0 && directory[n - 1] == '/')
        --n;
    if (m > 0 && text[m - 1] == '/')
        --m;
    if (m < n)
        return false;
    // Also keeps directory[n - 1] below from reading before the string.
    if (n == 0)
        return true;
    for (size_t i = 0; i < n; ++i)
    {
        // A directory written with '\' still matches the path's '/'.
        const bool separators = text[i] == '/' && directory[i] == '\\';
        if (ToLowerAscii(text[i]) != ToLowerAscii(directory[i]) && !separators)
            return false;
    }
    // "Data/Maps2" is not under "Data/Maps": the character after the match is '2', not '/'.
    if (m == n || text[n] == '/')
        return true;
    return directory[n - 1] == '/';
}
