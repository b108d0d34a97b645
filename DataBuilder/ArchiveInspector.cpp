/*
 * Opens an archive, reads every listed file to its end and reports header, blocks, directory and a
 * SHA-256 digest per file, as text or JSON. The directory comes from a storage reader. File
 * contents come through a mounted archive file system, or straight from that reader for legacy
 * archives. Each reading yields one result record, and the printers work from these records and
 * the reader's parsed information. A file that cannot be read is reported in its place and does
 * not stop the others.
 */
#include "DataBuilder/ArchiveInspector.h"
#include <mbedtls/sha256.h>
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include "DataBuilder/ArchiveWriter.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
// Files are read and hashed piece by piece, so memory use does not grow with the size of a file.
const size_t kReadChunk = 64 * 1024;

// Wraps one hash calculation: any number of updates, then a single call for the digest. The
// context is set up on construction and freed on destruction, which covers early returns too.
class Sha256
{
public:
    Sha256()
    {
        mbedtls_sha256_init(&m_Context);
        // The 0 selects SHA-256; 1 would select SHA-224 in the same library call.
        mbedtls_sha256_starts_ret(&m_Context, 0);
    }
    ~Sha256() { mbedtls_sha256_free(&m_Context); }
    void Update(const uint8_t* bytes, size_t size) { mbedtls_sha256_update_ret(&m_Context, bytes, size); }
    // Finishes the calculation, so it comes last and once for each object. Every byte gives two
    // lower-case digits, 64 characters in all.
    std::string Hex()
    {
        unsigned char digest[32];
        mbedtls_sha256_finish_ret(&m_Context, digest);
        std::string text;
        // Two digits and the terminating zero.
        char pair[3];
        for (unsigned char byte : digest)
        {
            snprintf(pair, sizeof(pair), "%02x", byte);
            text += pair;
        }
        return text;
    }

private:
    mbedtls_sha256_context m_Context;
};

// Every name starts with a space, so the result can follow the hexadecimal number directly and is
// empty when none of these bits is set. Other bits show only in the number; the compression is
// printed separately.
std::string FlagNames(uint32_t flags)
{
    std::string names;
    if (flags & kArchiveDirectoryInBlocksInfo)
        names += " directory-in-blocks-info";
    if (flags & kArchiveBlocksInfoAtEnd)
        names += " blocks-info-at-end";
    if (flags & kArchivePaddedHeader)
        names += " padded-header";
    return names;
}

// Reads one file through the archive file system, in chunks.
InspectedFile ReadThroughFileSystem(ArchiveFileSystem& fileSystem, const std::string& path, uint64_t size)
{
    InspectedFile result;
    result.path = path;
    result.size = size;
    Sha256 hash;
    FileEntry entry(path.c_str(), &fileSystem);
    FileAccessor file;
    // A file that does not open still gets a digest, that of no bytes, so the field is never empty
    // in the account.
    if (!file.Open(entry, kFileOpenRead))
    {
        result.failed = true;
        result.sha256 = hash.Hex();
        return result;
    }
    std::vector<uint8_t> buffer(kReadChunk);
    // A file of 100000 bytes takes two rounds, 65536 and then 34464 bytes. An empty file is opened
    // but never read, and counts as good.
    while (result.bytesRead < size)
    {
        uint64_t count = 0;
        if (!file.Read(buffer.size(), buffer.data(), &count))
        {
            result.failed = true;
            break;
        }
        // No error but no bytes either: the data ended early. Leaving here also prevents an
        // endless loop.
        if (count == 0)
            break;
        hash.Update(buffer.data(), size_t(count));
        result.bytesRead += count;
    }
    file.Close();
    // Failed and short exclude each other, so that each file has one outcome. The digest covers
    // just the bytes that arrived.
    result.cameShort = !result.failed && result.bytesRead < size;
    result.sha256 = hash.Hex();
    return result;
}

// Does the same for a node by its place in the archive's uncompressed data, without a file system,
// and follows the same rules for failed and short.
InspectedFile ReadThroughReader(ArchiveStorageReader& reader, const ArchiveNode& node)
{
    InspectedFile result;
    result.path = node.path.c_str();
    result.size = uint64_t(node.size);
    Sha256 hash;
    std::vector<uint8_t> buffer(kReadChunk);
    while (result.bytesRead < result.size)
    {
        uint64_t count = 0;
        // Limited to what is left of this node, because the reader addresses the whole data and
        // would go on into whatever follows. For 70000 bytes the second request is 4464, not
        // 65536.
        const uint64_t wanted = std::min<uint64_t>(buffer.size(), result.size - result.bytesRead);
        if (!reader.ReadRange(uint64_t(node.offset) + result.bytesRead, wanted, buffer.data(), &count))
        {
            result.failed = true;
            break;
        }
        if (count == 0)
            break;
        hash.Update(buffer.data(), size_t(count));
        result.bytesRead += count;
    }
    result.cameShort = !result.failed && result.bytesRead < result.size;
    result.sha256 = hash.Hex();
    return result;
}

// Writes the account for people, one line to an item. Printing reads no archive data: it uses what
// the reader has already parsed and the finished file records.
void PrintText(std::ostream& out, const std::string& path, ArchiveStorageReader& reader,
               const std::vector<InspectedFile>& files)
{
    const ArchiveHeader& header = reader.GetHeader();
    char line[512];
    out << "Archive: " << path << "\n";
    out << "Signature: " << header.signature.c_str() << "\n";
    out << "Format version: " << header.version << "\n";
    out << "Minimum player version: " << header.minimumPlayerVersion.c_str() << "\n";
    out << "Engine revision: " << header.engineRevision.c_str() << "\n";
    out << "Total size: " << header.totalSize << "\n";
    // The header's flags also hold the compression of the blocks info, so the mask picks that part
    // out before it is named. Each block has its own flags and mask.
    snprintf(line, sizeof(line), "Blocks info: %u bytes stored, %u bytes, compression %s\n",
             header.compressedBlocksInfoSize, header.uncompressedBlocksInfoSize,
             CompressionName(header.flags & kArchiveCompressionMask));
    out << line;
    snprintf(line, sizeof(line), "Flags: 0x%x%s\n", header.flags, FlagNames(header.flags).c_str());
    out << line;
    out << "Data offset: " << reader.GetDataOffset() << "\n";
    out << "Uncompressed data: " << reader.GetUncompressedSize() << " bytes\n";
    const auto& blocks = reader.GetBlocks();
    out << "Blocks: " << blocks.size() << "\n";
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        snprintf(line, sizeof(line), "  block %zu: %u bytes, %u stored, compression %s%s\n", i,
                 blocks[i].uncompressedSize, blocks[i].compressedSize,
                 CompressionName(blocks[i].flags & kBlockCompressionMask),
                 (blocks[i].flags & kBlockStreamed) ? ", streamed" : "");
        out << line;
    }
    const auto& nodes = reader.GetNodes();
    out << "Directory: " << nodes.size() << " nodes\n";
    for (const ArchiveNode& node : nodes)
    {
        snprintf(line, sizeof(line), "  %s: offset %" PRId64 ", %" PRId64 " bytes, flags 0x%x%s\n", node.path.c_str(),
                 node.offset, node.size, node.flags, (node.flags & kNodeDirectory) ? " (folder)" : "");
        out << line;
    }
    out << "Files:\n";
    size_t failed = 0;
    size_t cameShort = 0;
    for (const InspectedFile& file : files)
    {
        // Counted while the files are listed, for the summary line at the end.
        failed += file.failed ? 1 : 0;
        cameShort += file.cameShort ? 1 : 0;
        snprintf(line, sizeof(line), "  %s: read %" PRIu64 " of %" PRIu64 " bytes, %s, sha256 %s\n", file.path.c_str(),
                 file.bytesRead, file.size, file.failed ? "FAILED" : (file.cameShort ? "SHORT" : "ok"),
                 file.sha256.c_str());
        out << line;
    }
    out << "Summary: " << files.size() << " files, " << failed << " failed, " << cameShort << " short\n";
}

// Gives the same facts as the text form with values left as numbers: flags are not spelled out and
// there is no summary, since a program can count the entries itself.
void PrintJson(std::ostream& out, const std::string& path, ArchiveStorageReader& reader,
               const std::vector<InspectedFile>& files)
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> json(buffer);
    const ArchiveHeader& header = reader.GetHeader();
    json.StartObject();
    json.Key("archive");
    json.String(path.c_str());
    json.Key("header");
    json.StartObject();
    json.Key("signature");
    json.String(header.signature.c_str());
    json.Key("version");
    json.Uint(header.version);
    json.Key("minimumPlayerVersion");
    json.String(header.minimumPlayerVersion.c_str());
    json.Key("engineRevision");
    json.String(header.engineRevision.c_str());
    json.Key("totalSize");
    json.Uint64(header.totalSize);
    json.Key("compressedBlocksInfoSize");
    json.Uint(header.compressedBlocksInfoSize);
    json.Key("uncompressedBlocksInfoSize");
    json.Uint(header.uncompressedBlocksInfoSize);
    json.Key("flags");
    json.Uint(header.flags);
    json.Key("dataOffset");
    json.Uint64(reader.GetDataOffset());
    json.Key("uncompressedSize");
    json.Uint64(reader.GetUncompressedSize());
    json.EndObject();
    json.Key("blocks");
    json.StartArray();
    for (const ArchiveBlock& block : reader.GetBlocks())
    {
        json.StartObject();
        json.Key("uncompressedSize");
        json.Uint(block.uncompressedSize);
        json.Key("compressedSize");
        json.Uint(block.compressedSize);
        json.Key("compression");
        json.String(CompressionName(block.flags & kBlockCompressionMask));
        json.Key("streamed");
        json.Bool((block.flags & kBlockStreamed) != 0);
        json.EndObject();
    }
    json.EndArray();
    json.Key("nodes");
    json.StartArray();
    for (const ArchiveNode& node : reader.GetNodes())
    {
        json.StartObject();
        json.Key("path");
        json.String(node.path.c_str());
        json.Key("offset");
        json.Int64(node.offset);
        json.Key("size");
        json.Int64(node.size);
        // Written raw, without a folder mark; a reader that wants to tell folders apart has to
        // test the bit.
        json.Key("flags");
        json.Uint(node.flags);
        json.EndObject();
    }
    json.EndArray();
    json.Key("files");
    json.StartArray();
    for (const InspectedFile& file : files)
    {
        json.StartObject();
        json.Key("path");
        json.String(file.path.c_str());
        json.Key("size");
        json.Uint64(file.size);
        json.Key("bytesRead");
        json.Uint64(file.bytesRead);
        json.Key("failed");
        json.Bool(file.failed);
        json.Key("short");
        // With "failed" false and "short" false the file was read in full.
        json.Bool(file.cameShort);
        json.Key("sha256");
        json.String(file.sha256.c_str());
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    out << buffer.GetString() << "\n";
}
} // namespace

// For bytes already in memory. A size of 0 gives the digest of no bytes, and a null pointer will
// do then.
std::string Sha256Hex(const uint8_t* bytes, size_t size)
{
    Sha256 hash;
    hash.Update(bytes, size);
    return hash.Hex();
}

// Returns 1, with nothing written to out, when the archive's information cannot be read, and 0
// otherwise. Files that failed or came short do not change the result; they show in the account.
int InspectArchive(const std::string& path, bool json, std::ostream& out)
{
    ArchiveStorageReader* reader = TEVRA_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    if (reader->ReadArchiveInfo(FileEntry(path.c_str()), 0, true, true) != kArchiveReadOk)
    {
        // The reader is given up by Release, not delete, and each way out of this function has to
        // do so once.
        reader->Release();
        return 1;
    }
    // A legacy archive's directory lies at the start of its data: it is known once read.
    for (uint64_t offset = 0; !reader->IsDirectoryReady() && offset < reader->GetUncompressedSize();)
    {
        std::vector<uint8_t> chunk(kReadChunk);
        uint64_t count = 0;
        if (!reader->ReadRange(offset, chunk.size(), chunk.data(), &count) || count == 0)
            break;
        offset += count;
    }
    const bool legacy =
        reader->GetHeader().signature == kArchiveSignatureWeb || reader->GetHeader().signature == kArchiveSignatureRaw;

    // The files as the player reads them: through an archive file system mounting the archive.
    const core::string folder = DeleteLastPathNameComponent(core::string(path.c_str()));
    // Works from the archive's folder, so files are opened below it: for "out/data" a file "a" is
    // asked for as "out/a". An archive named without a folder uses the inner name alone.
    ArchiveFileSystem fileSystem(kMemFile, folder.c_str());
    std::vector<InspectedFile> files;
    if (legacy)
    {
        // The archive file system lists no legacy archive's files: read them from the reader.
        for (const ArchiveNode& node : reader->GetNodes())
            files.push_back(ReadThroughReader(*reader, node));
    }
    else if (fileSystem.MountArchive(path.c_str(), nullptr))
    {
        for (const ArchiveNode& node : reader->GetNodes())
        {
            // Folders have no contents to read. They still appear in the directory part of the
            // account.
            if (node.flags & kNodeDirectory)
                continue;
            const std::string inside = node.path.c_str();
            InspectedFile file = ReadThroughFileSystem(
                fileSystem, folder.empty() ? inside : std::string(folder.c_str()) + "/" + inside, uint64_t(node.size));
            // Back to the name used inside the archive, so that it matches the directory whatever
            // folder the archive lies in.
            file.path = inside;
            files.push_back(file);
        }
    }
    else
    {
        // Mounting failed although the directory was readable. Each file is then listed as failed
        // with no bytes read, in the same form as one that would not open, so the account stays
        // complete.
        for (const ArchiveNode& node : reader->GetNodes())
        {
            if (node.flags & kNodeDirectory)
                continue;
            InspectedFile file;
            file.path = node.path.c_str();
            file.size = uint64_t(node.size);
            file.failed = true;
            file.sha256 = Sha256Hex(nullptr, 0);
            files.push_back(file);
        }
    }
    // All contents have been read by now. The reader itself is kept until after printing, which
    // still needs its header, blocks and nodes.
    reader->ReleaseFile();
    if (json)
        PrintJson(out, path, *reader, files);
    else
        PrintText(out, path, *reader, files);
    reader->Release();
    return 0;
}
