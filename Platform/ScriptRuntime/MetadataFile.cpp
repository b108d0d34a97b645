/*
 * Turns the program's images into the metadata bytes and parses such bytes back. Writing defines
 * the images, describes each one by name, class count and name hash, and appends the entries in
 * little-endian order after a header. Reading follows the same layout with a bounds check before
 * each step and stops at the first mismatch. DescribeImage supplies the entries for writing and
 * gives the values that entries read from a file can be compared with.
 */
#include "Platform/ScriptRuntime/MetadataFile.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Runtime/Logging/LogAssert.h"

namespace osk
{
namespace
{
constexpr size_t kHeaderSize = 12;
// Name length, class count and hash, without the name's bytes, so a lower bound for an entry.
constexpr size_t kMinimumEntrySize = 2 + 4 + 4;

uint32_t ReadU32(const uint8_t* data)
{
    return static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
           (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
}

void WriteU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// FNV-1a over the sorted full names of an image's classes, each ended by a zero byte.
uint32_t HashClassNames(const Image& image)
{
    std::vector<std::string> names;
    for (const Class* klass : image.classes)
        names.push_back(GetFullName(klass));
    // Sorting makes the hash independent of the order in which the image lists its classes.
    std::sort(names.begin(), names.end());
    uint32_t hash = 2166136261u;
    for (const std::string& name : names)
    {
        // Runs one step past the name to hash the zero byte; without it, the names AB, C and A, BC
        // would feed in the same bytes.
        for (size_t i = 0; i <= name.size(); ++i)
        {
            hash ^= static_cast<uint8_t>(i < name.size() ? name[i] : '\0');
            hash *= 16777619u;
        }
    }
    return hash;
}
} // namespace

bool ReadMetadata(const uint8_t* data, size_t size, std::vector<MetadataAssembly>& assemblies)
{
    // A failure further on can leave the entries parsed so far, so the list counts only when the
    // result is true.
    assemblies.clear();
    FAIL_IF_V(data == nullptr || size < kHeaderSize, false, "The scripting metadata is truncated (%zu bytes)", size);
    FAIL_IF_V(memcmp(data, "OSKM", 4) != 0, false, "The scripting metadata does not start with its signature");
    const uint32_t version = ReadU32(data + 4);
    FAIL_IF_V(version != kMetadataVersion, false, "The scripting metadata has version %u; this runtime reads %u",
              version, kMetadataVersion);
    const uint32_t count = ReadU32(data + 8);
    // Dividing avoids the overflow that multiplying the count could bring. A 32-byte file has 20
    // bytes after the header, so a count above 2 is refused before the loop.
    FAIL_IF_V(count > (size - kHeaderSize) / kMinimumEntrySize, false,
              "The scripting metadata lists %u assemblies but holds %zu bytes", count, size);
    size_t offset = kHeaderSize;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The offset never passes size, so this subtraction cannot wrap.
        FAIL_IF_V(size - offset < 2, false, "The scripting metadata is truncated in assembly %u", i);
        const size_t nameLength = static_cast<size_t>(data[offset]) | (static_cast<size_t>(data[offset + 1]) << 8);
        offset += 2;
        FAIL_IF_V(nameLength == 0 || size - offset < nameLength + 8, false,
                  "The scripting metadata is truncated in assembly %u", i);
        MetadataAssembly assembly;
        assembly.name.assign(reinterpret_cast<const char*>(data + offset), nameLength);
        FAIL_IF_V(assembly.name.find('\0') != std::string::npos, false,
                  "The scripting metadata names assembly %u with a zero byte", i);
        offset += nameLength;
        assembly.classCount = ReadU32(data + offset);
        assembly.classNameHash = ReadU32(data + offset + 4);
        offset += 8;
        assemblies.push_back(std::move(assembly));
    }
    FAIL_IF_V(offset != size, false, "The scripting metadata has %zu bytes after its last assembly", size - offset);
    return true;
}

MetadataAssembly DescribeImage(const Image& image)
{
    MetadataAssembly assembly;
    assembly.name = image.name;
    assembly.classCount = static_cast<uint32_t>(image.classes.size());
    assembly.classNameHash = HashClassNames(image);
    return assembly;
}

std::vector<uint8_t> BuildMetadata(const std::vector<Image*>& images)
{
    std::vector<uint8_t> out = {'O', 'S', 'K', 'M'};
    WriteU32(out, kMetadataVersion);
    WriteU32(out, static_cast<uint32_t>(images.size()));
    for (const Image* image : images)
    {
        const MetadataAssembly assembly = DescribeImage(*image);
        // The length field has 16 bits; cutting length and bytes alike keeps the following entries
        // readable.
        const size_t length = std::min<size_t>(assembly.name.size(), 0xFFFF);
        out.push_back(static_cast<uint8_t>(length));
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.insert(out.end(), assembly.name.begin(), assembly.name.begin() + static_cast<std::ptrdiff_t>(length));
        WriteU32(out, assembly.classCount);
        WriteU32(out, assembly.classNameHash);
    }
    return out;
}

bool WriteMetadataFile(const char* managedFolder)
{
    DefineImages();
    const std::vector<uint8_t> bytes = BuildMetadata(GetDefinedImages());
    const std::string path = std::string(managedFolder) + "/" + kMetadataFileName;
    FILE* file = fopen(path.c_str(), "wb");
    FAIL_IF_V(file == nullptr, false, "Cannot write the scripting metadata to %s", path.c_str());
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed even after a short write; fclose also flushes buffered bytes, so its result can
    // reveal an error that fwrite did not.
    const bool closed = fclose(file) == 0;
    FAIL_IF_V(!written || !closed, false, "Cannot write the scripting metadata to %s", path.c_str());
    return true;
}
} // namespace osk
