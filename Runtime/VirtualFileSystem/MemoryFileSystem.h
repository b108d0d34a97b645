#pragma once
// A file system held in memory under a path prefix ("mem:/"): a tree of folders and files, each
// file's bytes in a shared MemoryFileData. Paths are case-insensitive ("mem:/Dir/A" and
// "mem:/dir/a" name one file) but listings keep the letter case a node was created with.
// Parent folders are not required: any path may hold a file.
//
// Any number of readers may have a file open; one writer at a time. A writer is refused while
// another writer has the file open, and readers are refused while a writer has it open; a
// writer is not refused while readers have it open (they then see its changes). Open files
// hold their own reference to the bytes, so deleting or replacing an open file's node leaves
// the open file readable.
//
// One mutex guards the tree and every node; reads and writes of open files take only their
// data's mutex. Files must be closed before the handler is destroyed.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class MemoryFile;

class MemoryFileSystem : public FileSystemHandler
{
public:
    // Node states as other code sees them (IsLocked: open for writing).
    enum NodeState : int32_t
    {
        kNodeOpenForRead = 1,
        kNodeOpenForWrite = 2,
        kNodeClosed = 8,
    };
    // The attribute bit that QueryAttribute reports.
    enum
    {
        kQueriedAttribute = 4
    };

    // prefix: "mem:/" for the file system's own handler; kept without its trailing '/'.
    explicit MemoryFileSystem(const char* prefix);
    ~MemoryFileSystem() override;

    // Modes 1 (write, truncating), 2 (read-write) and 3 (append) create a missing file; mode 0
    // needs an existing node. False without an error code when refused (a folder, a writer in
    // the way, a missing file); kFileSystemErrorFailed when the open file is unusable.
    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* count) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* count) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* count) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* count) override;
    // Always true; harmless on a closed entry.
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    // Of the open file, else of the node's data (0 for a folder or a missing node).
    uint64_t Size(FileEntry& entry) override;

    // The prefix occurs anywhere in the path.
    bool CanHandle(const char* path) override;
    // The prefix joined with a path that does not start with it.
    core::string ToAbsolutePath(const char* path) override;
    // The path starts with the prefix.
    bool IsAbsolutePath(const char* path) override;
    void Attach(FileEntry& entry) override;
    void Detach(FileEntry& entry) override;
    const char* GetName() const override;

    // The path without its last component; true when a node exists for it.
    bool GetParentDirectory(FileEntry& entry, core::string& parent) override;
    const char* LastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    // The node's attributes have kQueriedAttribute.
    bool QueryAttribute(FileEntry& entry) override;
    bool IsSymLink(FileEntry& entry) override;
    int64_t GetLastModified(FileEntry& entry) override;
    // A file open for writing.
    bool IsLocked(FileEntry& entry) override;
    // attributes = value | (attributes & ~mask); false without a node.
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value) override;
    // An empty file where no node exists.
    bool CreateAsFile(FileEntry& entry) override;
    // kFileSystemErrorAlreadyExists when a node exists.
    bool CreateDirectory(FileEntry& entry) override;
    // A folder with contents goes only with recursive; the root never.
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry& entry) override;
    bool GetRealPath(FileEntry& entry, FileEntry& realPath) override;
    // Memory files cannot be locked: false.
    bool Lock(FileEntry& entry, FileLockOperation operation) override;
    // The target shares the source's bytes until it is first opened for writing, when it gets a
    // copy of its own. Later writes through the source show in the target until then.
    bool Copy(FileEntry& source, FileEntry& target) override;
    // Moves a file, or a folder with everything under it, keeping letter case and dates. Nodes
    // under a file's key stay; a target under the source's key is refused.
    bool Move(FileEntry& source, FileEntry& target) override;
    bool IsAvailable(FileEntry& entry, uint32_t flags) override;
    bool GetFileLocation(FileEntry& entry, core::string& physicalPath, uint64_t& offset, uint64_t& size) override;
    // Lists with the prefix when the folder's path has it. Flags: 0x08 skips files, 0x10
    // folders, 0x20 ignored names, 0x40 ".tmp" files; the others have no effect and the total
    // is not touched.
    bool Enumerate(FileEntry& entry, FileSystemEntryList& list, bool recursive, uint64_t& totalSize,
                   uint32_t flags) override;
    bool Touch(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;

    // The prefix without its trailing '/' ("mem:").
    const core::string& GetPrefix() const { return m_Prefix; }
    // The state of the node at the path (kNodeClosed for a missing node).
    NodeState GetNodeState(const char* path);

private:
    struct Node;
    struct NodeMap;
    class NodeFile;
    // What the queries answer from, read under the mutex.
    struct NodeFacts
    {
        bool exists;
        bool isFolder;
        int64_t modified;
        int32_t attributes;
        NodeState state;
    };

    // The lookup key of a path: after the prefix, without leading or trailing '/' and with
    // every run of '/' made one, lower case. spelled (may be null) receives the same text
    // before lowering.
    core::string MakeKey(const char* path, core::string* spelled) const;
    // With the mutex held.
    Node* FindNode(const core::string& key);
    NodeFacts Inspect(const char* path);
    Node* FindOrCreateNode(const core::string& key, const core::string& spelled, bool folder);
    // Takes the node out of the tree, releasing its data; its record goes when its last open
    // file closes.
    void RemoveNode(const core::string& key);
    void DiscardNode(Node* node);
    static void UpdateState(Node* node);
    static NodeFile* OpenFileOf(FileEntry& entry);

    NodeMap* m_Nodes;
    Mutex m_Mutex;
    core::string m_Prefix;
};
