#pragma once
// A read-only file system that serves the application's named data assets under a prefix
// ("res:"): the path without the prefix and the '/' after it is the asset's name, and the file's
// bytes are the asset's data. The assets are the files of the bundle's "Assets" folder.
//
// A name with a ".." component, an empty name or a name that starts at the root is refused
// before any file is opened: no "res:" path reaches outside the assets folder. Nothing can be
// written, created, deleted or listed.
//
// The handler keeps no shared state; each open file belongs to the entry that opened it.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    // assetsFolder: the folder holding the assets (the bundle's "Assets").
    AssetCatalogFileSystemHandler(const char* prefix, const char* assetsFolder);
    ~AssetCatalogFileSystemHandler() override;

    // Mode 0 (read) only; false for a missing asset or a refused name.
    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) override;
    // From the position, at most to the end; true with a count of 0 at or past the end, the
    // position then moves to the requested one.
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* count) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* count) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* count) override;
    // False when the entry is not open.
    bool Close(FileEntry& entry) override;
    // A target past the length fails and keeps the position; origin kFileOriginEnd counts the
    // offset back from the end; an unknown origin moves to 0.
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    // Of the open file, else of the asset the path names (0 when there is none).
    uint64_t Size(FileEntry& entry) override;

    // The path begins with the prefix (case-sensitive).
    bool CanHandle(const char* path) override;
    // The prefix and the path joined with one '/'.
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void Attach(FileEntry& entry) override;
    void Detach(FileEntry& entry) override;
    // "AssetCatalog"
    const char* GetName() const override;

    bool IsDirectory(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    // Always true; nothing is locked.
    bool Lock(FileEntry& entry, FileLockOperation operation) override;
    bool Enumerate(FileEntry& entry, FileSystemEntryList& list, bool recursive, uint64_t& totalSize,
                   uint32_t flags) override;
    bool Exists(FileEntry& entry) override;

    // The asset name of a path: the characters it shares with the prefix skipped, then every
    // '/' after them.
    const char* StripHandlerPrefix(const char* path) const;
    // The file that holds the named asset; false (logged) for a refused name.
    bool AssetFilePath(const char* name, core::string& filePath) const;

private:
    struct OpenAsset;
    static OpenAsset* OpenAssetOf(FileEntry& entry);
    // Size of the asset's file; false when there is no such regular file or the name is refused.
    bool AssetSize(const char* path, uint64_t& size) const;

    core::string m_Prefix;
    core::string m_AssetsFolder;
};
