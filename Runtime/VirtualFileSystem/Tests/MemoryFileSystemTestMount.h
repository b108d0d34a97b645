#pragma once
// Test helper: mounts the virtual file system's memory handler so that "mem:/" paths route to
// it, and on destruction deletes everything created under it and unmounts it again.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

class MountedMemoryFileSystem
{
public:
    MountedMemoryFileSystem()
    {
        m_Handler = static_cast<MemoryFileSystem*>(GetVirtualFileSystem().GetMemoryHandler());
        m_Mounted = GetVirtualFileSystem().MountHandler(m_Handler);
    }

    ~MountedMemoryFileSystem()
    {
        // Everything, also files created without their folders.
        FileSystemEntryList contents(kMemTempAlloc);
        GetVirtualFileSystem().Enumerate("mem:/", contents, true);
        for (const FileSystemEntry& item : contents)
            FileEntry(item.path).Delete(true);
        contents.clear();
        GetVirtualFileSystem().Enumerate("mem:/", contents, true);
        EXPECT_TRUE(contents.empty());
        if (m_Mounted)
            GetVirtualFileSystem().UnmountHandler(m_Handler);
    }

    MemoryFileSystem& Handler() { return *m_Handler; }
    bool IsMounted() const { return m_Mounted; }

    static bool WriteFile(const char* path, const std::string& content)
    {
        FileAccessor file;
        uint64_t written = 0;
        return file.Open(path, kFileOpenWrite) && file.Write(content.size(), content.data(), &written) &&
               written == content.size() && file.Close();
    }

    // "<missing>" when the file does not open.
    static std::string ReadFile(const char* path)
    {
        FileAccessor file;
        if (!file.Open(path, kFileOpenRead))
            return "<missing>";
        std::string content(static_cast<size_t>(file.Size()), '\0');
        uint64_t got = 0;
        if (!content.empty() && (!file.ReadAt(0, content.size(), content.data(), &got) || got != content.size()))
            return "<short>";
        return content;
    }

private:
    MemoryFileSystem* m_Handler;
    bool m_Mounted;
};
