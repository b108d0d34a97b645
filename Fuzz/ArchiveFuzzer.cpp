// Arbitrary bytes as an archive: the reader parses them from a memory file, then every byte of
// the uncompressed data and every listed file is read, through the reader and through the
// archive file system. Refusals are expected; crashes, hangs and sanitizer reports are not.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticCallbackNode.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
const char* const kArchivePath = "mem:/fuzz.tevra3d";
// Bytes read per input at most, so that an archive claiming huge data stays quick.
const uint64_t kReadBudget = 4u << 20;
const uint64_t kChunk = 64 * 1024;

int Silence(int, const char*, va_list)
{
    return 0;
}

void StartRuntimeOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    Thread::SetCurrentThreadAsMainThread();
    InitializeMemory();
    RunStartupCallbacks();
    SetConsolePrintHook(&Silence);
    GetVirtualFileSystem().MountHandler(GetVirtualFileSystem().GetMemoryHandler());
}

void ReadThroughReader(ArchiveStorageReader& reader, std::vector<uint8_t>& buffer)
{
    uint64_t budget = kReadBudget;
    for (uint64_t offset = 0; offset < reader.GetUncompressedSize() && budget > 0;)
    {
        uint64_t count = 0;
        const uint64_t wanted = kChunk < budget ? kChunk : budget;
        if (!reader.ReadRange(offset, wanted, buffer.data(), &count) || count == 0)
            break;
        offset += count;
        budget -= count;
    }
    // Ranges that start inside blocks, and the listed files.
    for (const ArchiveNode& node : reader.GetNodes())
    {
        uint64_t count = 0;
        const uint64_t wanted = uint64_t(node.size) < kChunk ? uint64_t(node.size) : kChunk;
        if (wanted > 0)
            reader.ReadRange(uint64_t(node.offset) + 1, wanted, buffer.data(), &count);
    }
}

void ReadThroughFileSystem(std::vector<uint8_t>& buffer)
{
    ArchiveFileSystem fileSystem(kMemFile, "mem:");
    if (!fileSystem.MountArchive(kArchivePath, nullptr))
        return;
    FileSystemEntryList list(kMemTempAlloc);
    FileEntry root("mem:", &fileSystem);
    uint64_t total = 0;
    fileSystem.Enumerate(root, list, true, total, 0);
    uint64_t budget = kReadBudget;
    for (const FileSystemEntry& item : list)
    {
        FileAccessor file;
        if (budget == 0 || !file.Open(FileEntry(item.path, &fileSystem), kFileOpenRead))
            continue;
        uint64_t count = 0;
        while (budget > 0 && file.Read(kChunk < budget ? kChunk : budget, buffer.data(), &count) && count > 0)
            budget -= count;
        file.Seek(1, kFileOriginEnd);
        file.Read(1, buffer.data(), &count);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartRuntimeOnce();
    {
        FileAccessor file;
        uint64_t written = 0;
        if (!file.Open(kArchivePath, kFileOpenWrite))
            return 0;
        if (size > 0)
            file.Write(size, data, &written);
        file.Close();
    }
    std::vector<uint8_t> buffer(kChunk);
    ArchiveStorageReader* reader = TEVRA_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    if (reader->ReadArchiveInfo(FileEntry(kArchivePath), 0, true, false) == kArchiveReadOk)
    {
        ReadThroughReader(*reader, buffer);
        reader->ReleaseFile();
        ReadThroughFileSystem(buffer);
    }
    reader->Release();
    return 0;
}
