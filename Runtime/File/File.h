#pragma once
// One file opened for positioned reading, with optional retries of the open. Used by one thread
// at a time.
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class FileEntry;
class FileAccessor;
class FileSystemHandler;

class File
{
public:
    enum OpenFlags : uint32_t
    {
        kOpenFlagsNone = 0,
        // Retry a failed open: up to 5 attempts, 0.2 seconds apart.
        kOpenFlagsRetry = 2,
    };
    enum
    {
        kOpenAttempts = 5
    };
    static constexpr double kRetryInterval = 0.2;

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes what the File held, then opens the entry in the mode (0 read, 1 write, 2 read and
    // write, 3 append). False, with the File closed, when every attempt failed.
    bool Open(const FileEntry& entry, FileOpenMode mode, uint32_t flags = kOpenFlagsNone);
    // The same on the entry of the path's absolute form.
    bool Open(const core::string& path, FileOpenMode mode, uint32_t flags = kOpenFlagsNone);

    // Reads size bytes at position (fewer at the end of the file or after a failed read) and
    // returns the count. The File's position becomes position first, then advances.
    size_t Read(uint64_t position, void* buffer, size_t size);
    // One read at the accessor's own position; the File's position advances by the count read.
    size_t Read(void* buffer, size_t size);

    // The open file's size in bytes (0 when closed).
    uint64_t GetFileLength() const;
    // Moves the accessor's position; on success the File's position follows.
    bool Seek(int64_t offset, FileOrigin origin);
    bool IsOpen() const;
    uint64_t GetPosition() const { return m_Position; }
    // Whether the open File goes through the handler: the entry it was opened from or the
    // accessor's entry (re-bound by a chain to the handler that opened it) names it.
    bool UsesHandler(const FileSystemHandler* handler) const;

    // Closes the accessor; a failed close is logged ("Closing file <path>") and returns false.
    // The File is closed in every case.
    bool Close();

    // How Open waits between attempts (tests replace it to count the waits).
    typedef void (*SleepFunction)(double seconds);
    static void SetRetrySleepFunction(SleepFunction sleep);

private:
    FileEntry* m_Entry;
    FileAccessor* m_Accessor;
    uint64_t m_Position;
    core::string m_Name;
};
