/*
 * Open looks the entry's path up in a map and hangs a heap record on the entry; Read, ReadAt and
 * Position work through that record until Close frees it. The record points at the stored content
 * instead of copying it, so the handler must outlive its open entries. Size, Exists and Enumerate
 * go straight to the map and need no open. The prefix matters only for the path questions; Open
 * does not check it.
 */
#pragma once
// A small handler for routing and chain tests: it serves read-only files held in memory under
// its prefix, counts the questions it is asked and refuses every change.
#include <atomic>
#include <map>
#include <string>
#include <cstring>
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class FakeFileSystemHandler : public FileSystemHandler
{
public:
    explicit FakeFileSystemHandler(const char* prefix, const char* name = "Fake") : m_Prefix(prefix), m_Name(name) {}

    // The path must be complete, exactly as the entry's GetPath gives it, since the prefix is not
    // added. Adding a path again replaces the content in place, also for entries already open on
    // it.
    void AddFile(const std::string& path, const std::string& content) { m_Files[path] = content; }

    // Open files keep a read position in handlerData (a pointer to a heap record).
    struct OpenFile
    {
        // Points into m_Files; std::map keeps its elements in place when others are added.
        const std::string* content;
        uint64_t position;
    };

    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t) override
    {
        ++m_Opens;
        auto found = m_Files.find(entry.GetPath());
        // Any mode but plain reading fails with the same error as an unknown path, and both have
        // already been counted.
        if (mode != kFileOpenRead || found == m_Files.end())
        {
            entry.SetError(kFileSystemErrorNotFound);
            return false;
        }
        entry.SetHandlerData(new OpenFile{&found->second, 0});
        // Bound only on success, so a refused open leaves the entry's handler as it was.
        entry.SetHandler(this, this);
        return true;
    }
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count) override
    {
        OpenFile* file = static_cast<OpenFile*>(entry.GetHandlerData());
        if (file == nullptr)
            return false;
        file->position = position;
        return Read(entry, size, buffer, count);
    }
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* count) override
    {
        OpenFile* file = static_cast<OpenFile*>(entry.GetHandlerData());
        if (count != nullptr)
            *count = 0;
        // The end of the content is a failure with a count of 0, so an empty file fails its first
        // read. The test also keeps the subtraction below from wrapping.
        if (file == nullptr || file->position >= file->content->size())
            return false;
        const uint64_t left = file->content->size() - file->position;
        // With 8 bytes, position 6 and size 4, left is 2, so 2 bytes are copied and the next read
        // fails.
        const uint64_t got = size < left ? size : left;
        memcpy(buffer, file->content->data() + file->position, got);
        file->position += got;
        if (count != nullptr)
            *count = got;
        return true;
    }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry& entry) override
    {
        // Deleting null does nothing, so closing an unopened entry also succeeds; clearing the
        // pointer keeps a second close from freeing the record twice.
        delete static_cast<OpenFile*>(entry.GetHandlerData());
        entry.SetHandlerData(nullptr);
        return true;
    }
    bool Seek(FileEntry&, int64_t, FileOrigin) override { return false; }
    uint64_t Position(FileEntry& entry) override
    {
        OpenFile* file = static_cast<OpenFile*>(entry.GetHandlerData());
        return file != nullptr ? file->position : 0;
    }
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry& entry) override
    {
        auto found = m_Files.find(entry.GetPath());
        return found != m_Files.end() ? found->second.size() : 0;
    }

    bool CanHandle(const char* path) override
    {
        ++m_CanHandleCalls;
        // A plain text match: the prefix "/pak" would also accept "/package/x".
        return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
    }
    core::string ToAbsolutePath(const char* path) override { return core::string((m_Prefix + path).c_str()); }
    bool IsAbsolutePath(const char* path) override { return CanHandle(path); }
    bool ResolvesRelativePaths(const char*) override { return m_ResolvesRelativePaths; }
    void Attach(FileEntry& entry) override { entry.SetHandler(this, this); }
    void Detach(FileEntry&) override {}
    const char* GetName() const override { return m_Name.c_str(); }
    bool IsDirectory(FileEntry&) override { return false; }
    bool CreateDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override
    {
        ++m_Deletes;
        return false;
    }
    bool Lock(FileEntry&, FileLockOperation) override { return false; }
    bool Enumerate(FileEntry& entry, FileSystemEntryList& list, bool, uint64_t&, uint32_t) override
    {
        // The slash keeps "dir" from matching "dirty/x". Files at any depth below the folder are
        // listed, in the map's sorted order.
        const std::string folder = std::string(entry.GetPath()) + "/";
        bool any = false;
        for (const auto& file : m_Files)
        {
            if (file.first.compare(0, folder.size(), folder) == 0)
            {
                list.emplace_back().Set(file.first.c_str(), 0, false, false, false);
                any = true;
            }
        }
        return any;
    }
    bool Exists(FileEntry& entry) override { return m_Files.count(entry.GetPath()) != 0; }

    std::string m_Prefix;
    std::string m_Name;
    std::map<std::string, std::string> m_Files;
    bool m_ResolvesRelativePaths = false;
    std::atomic<int> m_CanHandleCalls{0};
    int m_Opens = 0;
    int m_Deletes = 0;
};
