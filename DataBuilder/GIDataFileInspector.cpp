#include "DataBuilder/GIDataFileInspector.h"
#include <cstdio>
#include <sstream>
#include <vector>
#include "Platform/GIKit/GeoRGBXTexture.h"
#include "Runtime/GI/ChartMask.h"
#include "Runtime/GI/Enlighten/EnlightenKitServices.h"
#include "Runtime/GI/Enlighten/TevraGeoStream.h"
#include "Runtime/GI/GIDataReaders.h"
#include "Runtime/GI/ProbeSetPositions.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
const char* const kGIInspectTags[] = {"iws.neo", "vis", "rsc.neo", "rgb", "ecm", "caw", "rpc.neo", "pos"};

std::string GIInspectGuid(const Geo::GeoGuid& guid)
{
    char text[40];
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&guid);
    for (int i = 0; i < 16; ++i)
        snprintf(text + i * 2, 3, "%02x", bytes[i]);
    return text;
}

// The fields of the account in order; printed as "name: value" lines or one JSON object.
struct GIInspectAccount
{
    std::vector<std::pair<std::string, std::string>> fields;
    void Add(const std::string& name, const std::string& value) { fields.emplace_back(name, value); }
    void Add(const std::string& name, long long value) { fields.emplace_back(name, std::to_string(value)); }
    void AddBlocks(const std::string& name, const Enlighten::DataBlock* blocks, int count)
    {
        std::string lengths;
        for (int i = 0; i < count; ++i)
            lengths += (i ? " " : "") + std::to_string(blocks[i].m_Length);
        Add(name, lengths);
    }
};

bool GIInspectRead(const std::string& tag, TevraGeoStream& stream, uint64_t length, GIInspectAccount& account)
{
    const uint32_t all = 0xFFFFFFFFu;
    if (tag == "iws.neo")
    {
        Enlighten::InputWorkspace* workspace = ReadInputWorkspace(stream, all, length);
        if (workspace == nullptr)
            return false;
        account.Add("guid", GIInspectGuid(workspace->m_Guid));
        account.Add("platform", GetDataPlatformName(workspace));
        account.Add("points", Enlighten::GetInputWorkspaceNumPoints(*workspace));
        account.AddBlocks("main", &workspace->m_Main, 1);
        account.AddBlocks("sections", workspace->m_Sections, 3);
        FreeInputWorkspace(workspace);
    }
    else if (tag == "vis")
    {
        Enlighten::DataBlock* block = ReadVisibilityData(stream, length);
        if (block == nullptr)
            return false;
        account.Add("bytes", block->m_Length);
        FreeVisibilityData(block);
    }
    else if (tag == "rsc.neo")
    {
        Enlighten::RadSystemCore* core = ReadRadSystemCore(stream, all, length);
        if (core == nullptr)
            return false;
        account.Add("guid", GIInspectGuid(core->m_Header.m_Guid));
        account.Add("platform", GetDataPlatformName(core));
        account.Add("output", std::to_string(core->m_Header.m_OutputWidth) + " x " +
                                  std::to_string(core->m_Header.m_OutputHeight));
        account.AddBlocks("main", &core->m_Main, 1);
        account.AddBlocks("sections", core->m_Sections, 3);
        FreeRadSystemCore(core);
    }
    else if (tag == "rgb")
    {
        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
        const bool loaded = texture != nullptr && texture->Load(stream);
        if (loaded)
            account.Add("size", std::to_string(texture->GetWidth()) + " x " + std::to_string(texture->GetHeight()));
        if (texture != nullptr)
            texture->Release();
        return loaded;
    }
    else if (tag == "ecm")
    {
        ChartMask* mask = ChartMask::Create();
        const bool loaded = mask->Read(stream, length);
        if (loaded)
            account.Add("size", std::to_string(mask->width) + " x " + std::to_string(mask->height));
        ChartMask::Free(mask);
        return loaded;
    }
    else if (tag == "caw")
    {
        Enlighten::ClusterAlbedoWorkspaceMaterialData* data = ReadClusterAlbedoWorkspaceMaterialData(stream, length);
        if (data == nullptr)
            return false;
        account.Add("guid", GIInspectGuid(data->m_Guid));
        account.AddBlocks("blocks", data->m_Blocks, 2);
        FreeClusterAlbedoWorkspaceMaterialData(data);
    }
    else if (tag == "rpc.neo")
    {
        Enlighten::RadProbeSetCore* core = ReadRadProbeSetCore(stream, all, length);
        if (core == nullptr)
            return false;
        account.Add("guid", GIInspectGuid(core->m_Header.m_Guid));
        account.Add("platform", GetDataPlatformName(core));
        account.Add("probes", core->m_Header.m_NumProbes);
        account.AddBlocks("sections", core->m_Sections, 5);
        FreeRadProbeSetCore(core);
    }
    else
    {
        ProbeSetPositions* positions = ProbeSetPositions::Create();
        const bool loaded = positions->Read(stream, length);
        if (loaded)
            account.Add("probes", (long long)positions->positions.size());
        ProbeSetPositions::Free(positions);
        return loaded;
    }
    return true;
}
} // namespace

std::string GIDataFileTagOfPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() < 34 || name[32] != '.')
        return "";
    for (size_t i = 0; i < 32; ++i)
        if (!isxdigit(static_cast<unsigned char>(name[i])))
            return "";
    const std::string tag = name.substr(33);
    for (const char* known : kGIInspectTags)
        if (tag == known)
            return tag;
    return "";
}

int InspectGIDataFile(const std::string& path, bool json, std::ostream& out)
{
    const std::string tag = GIDataFileTagOfPath(path);
    if (tag.empty())
        return 1;
    InstallEnlightenKitServices();
    FileAccessor accessor;
    if (!accessor.Open(path.c_str(), kFileOpenRead))
        return 1;
    GIInspectAccount account;
    account.Add("kind", tag);
    bool loaded;
    {
        TevraGeoStream stream(accessor);
        loaded = GIInspectRead(tag, stream, accessor.Size(), account);
    }
    accessor.Close();
    if (!loaded)
        return 1;
    if (json)
    {
        out << "{";
        for (size_t i = 0; i < account.fields.size(); ++i)
            out << (i ? ", " : "") << "\"" << account.fields[i].first << "\": \"" << account.fields[i].second << "\"";
        out << "}\n";
    }
    else
    {
        out << path << ": GI data file\n";
        for (const auto& field : account.fields)
            out << "  " << field.first << ": " << field.second << "\n";
    }
    return 0;
}
