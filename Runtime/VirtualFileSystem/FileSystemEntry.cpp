#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include <cstring>

bool FileSystemEntry::Set(const char* fullPath, int64_t modified, bool directory, bool symLink, bool hidden)
{
    const size_t length = fullPath != nullptr ? strlen(fullPath) : 0;
    if (fullPath == nullptr || length >= sizeof(path))
        return false;
    memcpy(path, fullPath, length + 1);
    lastModified = modified;
    isDirectory = directory;
    isSymLink = symLink;
    isHidden = hidden;
    return true;
}
