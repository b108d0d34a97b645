#pragma once
// Keeps the last ten files read from open, so a stream of reads from the same few files does
// not open them again each time. The least recently used file is closed to make room.
//
// Not thread-safe: its owner guards it with a mutex.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/File/File.h"

class OpenFileCache
{
public:
    enum
    {
        kCacheSize = 10
    };

    explicit OpenFileCache(MemLabelId label);
    // Closes every file.
    ~OpenFileCache();
    OpenFileCache(const OpenFileCache&) = delete;
    OpenFileCache& operator=(const OpenFileCache&) = delete;

    // The open file of the path (compared exactly, case-sensitive), opened for reading when it
    // is not cached yet. Null when it cannot be opened ("Could not open file %s for read" is
    // logged); the slot it would have taken is free again.
    File* OpenFile(const core::string& path);
    // Closes the path's file when it is cached.
    void CloseFile(const core::string& path);
    // Closes every cached file that goes through the handler (see File::UsesHandler).
    void CloseFilesOf(const FileSystemHandler* handler);
    void CloseAll();

    // For tests: whether the path's file is open in the cache.
    bool IsCached(const core::string& path) const;
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    int FindSlot(const core::string& path) const;
    void ClearSlot(int slot);

    MemLabelId m_Label;
    File m_Files[kCacheSize];
    core::string m_Paths[kCacheSize];
    uint32_t m_Stamps[kCacheSize]; // last use; 0 marks a free slot
    uint32_t m_Counter;
};
