#pragma once
// Shared by the archive tests: sample files, archives written by DataBuilder into a temporary
// folder, and readers over them.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "DataBuilder/ArchiveWriter.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

// Deterministic bytes: compressible text-like runs, or noise that no encoder shrinks.
inline std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed, bool compressible)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        bytes[i] =
            compressible ? uint8_t("tevra archive block "[(state >> 28) % 4 + (i / 7) % 16]) : uint8_t(state >> 24);
    }
    return bytes;
}

inline ArchiveInputFile SampleFile(const std::string& path, size_t size, uint32_t seed, bool compressible = true)
{
    ArchiveInputFile file;
    file.path = path;
    file.bytes = PatternBytes(size, seed, compressible);
    return file;
}

inline ArchiveInputFile SampleFolder(const std::string& path)
{
    ArchiveInputFile folder;
    folder.path = path;
    folder.isDirectory = true;
    return folder;
}

// Releases the reader's reference when it goes.
class ReaderHolder
{
public:
    ReaderHolder() : m_Reader(TEVRA_NEW(ArchiveStorageReader, kMemFile)(kMemFile)) {}
    ~ReaderHolder() { m_Reader->Release(); }
    ReaderHolder(const ReaderHolder&) = delete;
    ReaderHolder& operator=(const ReaderHolder&) = delete;
    ArchiveStorageReader* operator->() const { return m_Reader; }
    ArchiveStorageReader& operator*() const { return *m_Reader; }

    int Open(const std::string& path) { return m_Reader->ReadArchiveInfo(FileEntry(path.c_str()), 0, true, true); }
    int Open(const FileEntry& entry) { return m_Reader->ReadArchiveInfo(entry, 0, true, true); }

private:
    ArchiveStorageReader* m_Reader;
};

class ArchiveTest : public TemporaryFolderTest
{
protected:
    std::string WriteArchive(const std::string& name, const std::vector<ArchiveInputFile>& files,
                             const ArchiveWriteOptions& options)
    {
        std::string error;
        const std::string path = PathOf(name);
        EXPECT_TRUE(WriteArchiveFile(path, files, options, error)) << error;
        return path;
    }

    std::vector<uint8_t> BuildBytes(const std::vector<ArchiveInputFile>& files, const ArchiveWriteOptions& options)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(BuildArchive(files, options, bytes, error)) << error;
        return bytes;
    }

    std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        WriteFile(name, std::string(bytes.begin(), bytes.end()));
        return PathOf(name);
    }

    // The whole uncompressed range through the reader; false when a read fails.
    static bool ReadAll(ArchiveStorageReader& reader, std::vector<uint8_t>& out)
    {
        out.assign(reader.GetUncompressedSize(), 0);
        uint64_t done = 0;
        while (done < out.size())
        {
            uint64_t count = 0;
            if (!reader.ReadRange(done, out.size() - done, out.data() + done, &count) || count == 0)
                return false;
            done += count;
        }
        return true;
    }
};

// Big-endian patching of archive bytes.
inline void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}
inline void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes[at] = uint8_t(value >> 8);
    bytes[at + 1] = uint8_t(value);
}
inline void PutU64(std::vector<uint8_t>& bytes, size_t at, uint64_t value)
{
    PutU32(bytes, at, uint32_t(value >> 32));
    PutU32(bytes, at + 4, uint32_t(value));
}
inline uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at)
{
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           bytes[at + 3];
}

// Where the fields of a "TevraFS" archive with a stored blocks info at the start lie.
struct FSLayoutOffsets
{
    explicit FSLayoutOffsets(const ArchiveWriteOptions& options, const std::vector<uint8_t>& bytes)
    {
        const size_t strings = options.minimumPlayerVersion.size() + options.engineRevision.size();
        version = 8;
        totalSize = 14 + strings;
        compressedInfo = 22 + strings;
        uncompressedInfo = 26 + strings;
        flags = 30 + strings;
        header = (options.paddedHeader ? 36 : 34) + strings;
        blockCount = header + 16;
        const uint32_t blocks = GetU32(bytes, blockCount);
        nodeCount = blockCount + 4 + 10 * blocks;
        firstNode = nodeCount + 4;
    }
    size_t Block(size_t index) const { return blockCount + 4 + 10 * index; }

    size_t version, totalSize, compressedInfo, uncompressedInfo, flags, header, blockCount, nodeCount, firstNode;
};
