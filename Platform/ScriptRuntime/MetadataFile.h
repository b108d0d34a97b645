#pragma once
// The scripting metadata file of a `Managed` folder: the assemblies of the build, each with the
// count of its classes and a hash of their full names, so that start-up can tell whether the
// compiled code and the data were built together.
//
// Layout, little-endian: "OSKM", uint32 version (1), uint32 assembly count, then per assembly
// uint16 name length, the name's bytes, uint32 class count, uint32 class-name hash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace osk
{
struct Image;

inline constexpr const char* kMetadataFileName = "ScriptMetadata.dat";
inline constexpr uint32_t kMetadataVersion = 1;

struct MetadataAssembly
{
    std::string name;
    uint32_t classCount = 0;
    uint32_t classNameHash = 0;
};

// Parses the file's bytes; false (with a log entry) for a truncated or malformed file.
bool ReadMetadata(const uint8_t* data, size_t size, std::vector<MetadataAssembly>& assemblies);
// The bytes of a metadata file that lists the given images as compiled into this program.
std::vector<uint8_t> BuildMetadata(const std::vector<Image*>& images);
// Writes <folder>/ScriptMetadata.dat for every image compiled into this program; false on a
// write error.
bool WriteMetadataFile(const char* managedFolder);
// The entry an image has in the metadata file.
MetadataAssembly DescribeImage(const Image& image);
} // namespace osk
