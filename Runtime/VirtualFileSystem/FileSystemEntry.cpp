/*
 * Fills folder enumeration records and tests names against the enumeration's filters.
 */
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include <cstring>
#include "Runtime/Utilities/Word.h"

bool FileSystemEntry::Set(const char* fullPath, int64_t modified, bool directory, bool symLink, bool hidden)
{
    const size_t length = fullPath != nullptr ? strlen(fullPath) : 0;
    // An equal length is refused too, because the terminator needs a byte.
    if (fullPath == nullptr || length >= sizeof(path))
        return false;
    memcpy(path, fullPath, length + 1);
    lastModified = modified;
    isDirectory = directory;
    isSymLink = symLink;
    isHidden = hidden;
    return true;
}

bool IsIgnoredFileName(const char* name)
{
    const size_t length = strlen(name);
    // The length test keeps an empty name from being read before its start; such a name is not
    // ignored.
    return name[0] == '.' || StrICmp(name, "cvs") == 0 || (length > 0 && name[length - 1] == '~');
}

bool IsTempFileName(const char* name)
{
    return EndsWithCaseInsensitive(name, strlen(name), ".tmp", 4);
}
