/*
 * Recognises a scripting metadata file by its first four bytes and lists the assemblies it names,
 * as text or as one JSON document. The file is read whole, parsed by the runtime's own reader, and
 * each assembly is then compared with the image of the same name in this program. The images have
 * to be defined before that comparison, or none would be found.
 */
#include "DataBuilder/ScriptMetadataInspector.h"
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include "Platform/Foundation/RapidJson.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/MetadataFile.h"

namespace
{
// What this program holds of an assembly the file lists.
const char* CompiledState(const osk::MetadataAssembly& assembly)
{
    const osk::Image* image = osk::FindImage(assembly.name.c_str());
    if (image == nullptr)
        return "not compiled in";
    // The compiled image is described in the same form as the file's entry. Class count and name
    // hash must both agree; one difference is enough for "differs".
    const osk::MetadataAssembly compiled = osk::DescribeImage(*image);
    return compiled.classCount == assembly.classCount && compiled.classNameHash == assembly.classNameHash ? "matches"
                                                                                                          : "differs";
}
} // namespace

bool FileStartsWithScriptMetadataSignature(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char signature[4] = {};
    // A file that is missing or shorter than four bytes fails the read, so the half-filled buffer
    // is not compared.
    return file.read(signature, sizeof(signature)) && std::memcmp(signature, "OSKM", sizeof(signature)) == 0;
}

int InspectScriptMetadata(const std::string& path, bool json, std::ostream& out)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<osk::MetadataAssembly> assemblies;
    // A file that could not be opened has failed without reaching its end, so it stops here. An
    // empty file opens normally and goes on to the reader.
    if (!file.good() && !file.eof())
        return 1;
    if (!osk::ReadMetadata(bytes.data(), bytes.size(), assemblies))
        return 1;
    // The images this program compiles in, for the comparison the player makes.
    osk::DefineImages();

    if (json)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("scriptMetadata");
        writer.String(path.c_str());
        writer.Key("version");
        // The runtime's constant, not a number taken from the parsed file.
        writer.Uint(osk::kMetadataVersion);
        writer.Key("assemblies");
        writer.StartArray();
        for (const osk::MetadataAssembly& assembly : assemblies)
        {
            writer.StartObject();
            writer.Key("name");
            writer.String(assembly.name.c_str());
            writer.Key("classes");
            writer.Uint(assembly.classCount);
            writer.Key("classNameHash");
            writer.Uint(assembly.classNameHash);
            writer.Key("compiled");
            writer.String(CompiledState(assembly));
            writer.EndObject();
        }
        writer.EndArray();
        writer.EndObject();
        out << buffer.GetString() << "\n";
        return 0;
    }

    out << "Scripting metadata " << path << "\n";
    out << "  version " << osk::kMetadataVersion << ", " << assemblies.size() << " assemblies\n";
    for (const osk::MetadataAssembly& assembly : assemblies)
    {
        char hash[16];
        // Padded to eight digits, so a hash of 0x1a2b shows as 00001a2b; with the terminator that
        // takes nine of the sixteen bytes.
        std::snprintf(hash, sizeof(hash), "%08" PRIx32, assembly.classNameHash);
        out << "  " << assembly.name << ": " << assembly.classCount << " classes, name hash " << hash << ", "
            << CompiledState(assembly) << "\n";
    }
    return 0;
}
