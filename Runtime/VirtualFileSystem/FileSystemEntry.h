#pragma once
// One record of a folder enumeration.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

struct FileSystemEntry
{
    char path[kFileSystemMaxPath]; // full path, zero-terminated
    int64_t lastModified;          // engine date-time ticks; 0 when unknown
    bool isDirectory;
    bool isSymLink;
    bool isHidden;

    // Fills the record; false (record untouched) when the path does not fit.
    bool Set(const char* fullPath, int64_t modified, bool directory, bool symLink, bool hidden);
};

// The name filters of an enumeration, on a name's last path component: kEnumerateSkipIgnoredNames
// passes over names that start with '.', equal "cvs" in any letter case or end in '~';
// kEnumerateSkipTempFiles passes over files whose name ends in ".tmp" in any letter case.
bool IsIgnoredFileName(const char* name);
bool IsTempFileName(const char* name);

// Enumeration results, labelled "DynamicArray".
typedef dynamic_array<FileSystemEntry> FileSystemEntryList;
