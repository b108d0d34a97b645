#include "DataBuilder/NavMeshDataFile.h"
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
const char kSignature[8] = {'T', 'V', 'N', 'A', 'V', 'D', 'A', 'T'};
constexpr uint32_t kFileVersion = 1;

template <typename T>
void Put(std::vector<uint8_t>& out, const T& value)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    template <typename T>
    bool Get(T& value)
    {
        if (m_Size - m_At < sizeof(T))
            return false;
        std::memcpy(&value, m_Data + m_At, sizeof(T));
        m_At += sizeof(T);
        return true;
    }
    bool Bytes(size_t count, std::vector<uint8_t>& out)
    {
        if (m_Size - m_At < count)
            return false;
        out.assign(m_Data + m_At, m_Data + m_At + count);
        m_At += count;
        return true;
    }
    bool Skip(size_t count)
    {
        if (m_Size - m_At < count)
            return false;
        m_At += count;
        return true;
    }
    size_t Remaining() const { return m_Size - m_At; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

bool IsForeignTile(const std::vector<uint8_t>& tile)
{
    uint32_t magic = 0;
    if (tile.size() >= 4)
        std::memcpy(&magic, tile.data(), 4);
    return magic == __builtin_bswap32(kNavMeshTileMagic);
}
} // namespace

bool ParseNavMeshDescription(const std::string& text, NavMeshDataContents& out, std::string& error)
{
    out = NavMeshDataContents();
    float polygonSize = 1.0f;
    int32_t polygonsPerSide = 4;
    bool otherByteOrder = false;
    std::vector<NavMeshGridTileDescription> tiles;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line))
    {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword))
            continue;
        if (keyword == "grid")
        {
            if (!(words >> polygonSize >> polygonsPerSide) || !(polygonSize > 0.0f) || polygonSize > 1000.0f ||
                polygonsPerSide < 1 || polygonsPerSide > 128)
                return fail("grid takes a polygon size above 0 and 1 to 128 polygons per tile side");
        }
        else if (keyword == "agent")
        {
            if (!(words >> out.settings.agentRadius >> out.settings.agentClimb) || !(out.settings.agentRadius >= 0.0f) ||
                !(out.settings.agentClimb >= 0.0f))
                return fail("agent takes a radius and a climb height, neither below 0");
        }
        else if (keyword == "big-endian")
            otherByteOrder = true;
        else if (keyword == "tile")
        {
            NavMeshGridTileDescription tile;
            if (!(words >> tile.tileX >> tile.tileY) || std::abs(tile.tileX) > 4096 || std::abs(tile.tileY) > 4096)
                return fail("tile takes its grid column and row (-4096 to 4096)");
            std::string option;
            while (words >> option)
            {
                int area = 0;
                if (option == "height" && (words >> tile.baseHeight) && std::isfinite(tile.baseHeight))
                    continue;
                if (option == "slope" && (words >> tile.slopeX >> tile.slopeZ) && std::isfinite(tile.slopeX) &&
                    std::isfinite(tile.slopeZ))
                    continue;
                if (option == "lift" && (words >> tile.detailLift) && std::isfinite(tile.detailLift))
                    continue;
                if (option == "area" && (words >> area) && area >= 0 && area < 32)
                {
                    tile.area = uint8_t(area);
                    continue;
                }
                NavMeshGridCell hole{};
                if (option == "hole" && (words >> hole.column >> hole.row))
                {
                    tile.holes.push_back(hole);
                    continue;
                }
                return fail("tile option '" + option + "' is unknown or lacks its values");
            }
            tiles.push_back(tile);
        }
        else if (keyword == "link")
        {
            NavMeshDataLink link;
            if (!(words >> link.start.x >> link.start.y >> link.start.z >> link.end.x >> link.end.y >> link.end.z) ||
                !IsFinite(link.start) || !IsFinite(link.end))
                return fail("link takes a start and an end point (six numbers)");
            std::string option;
            while (words >> option)
            {
                if (option == "width" && (words >> link.width) && link.width >= 0.0f && std::isfinite(link.width))
                    continue;
                if (option == "cost" && (words >> link.costModifier) && std::isfinite(link.costModifier))
                    continue;
                if (option == "area" && (words >> link.area) && link.area < 32)
                    continue;
                if (option == "one-way")
                {
                    link.direction = 0;
                    continue;
                }
                return fail("link option '" + option + "' is unknown or lacks its values");
            }
            out.links.push_back(link);
        }
        else
            return fail("unknown keyword '" + keyword + "'");
    }
    if (tiles.empty())
    {
        error = "the description has no tile";
        return false;
    }
    const NavMeshBuildSettings grid = NavMeshGridSettings(polygonSize, polygonsPerSide);
    out.settings.cellSize = grid.cellSize;
    out.settings.tileSize = grid.tileSize;
    for (NavMeshGridTileDescription& tile : tiles)
    {
        tile.polygonSize = polygonSize;
        tile.polygonsPerSide = polygonsPerSide;
        out.tiles.push_back(WriteNavMeshGridTile(tile, otherByteOrder));
    }
    return true;
}

std::vector<uint8_t> WriteNavMeshDataFile(const NavMeshDataContents& contents)
{
    std::vector<uint8_t> out(kSignature, kSignature + sizeof(kSignature));
    Put(out, kFileVersion);
    Put(out, contents.settings.cellSize);
    Put(out, contents.settings.tileSize);
    Put(out, contents.settings.agentRadius);
    Put(out, contents.settings.agentClimb);
    Put(out, contents.settings.agentTypeID);
    Put(out, uint32_t(contents.tiles.size()));
    for (const std::vector<uint8_t>& tile : contents.tiles)
    {
        Put(out, uint32_t(tile.size()));
        out.insert(out.end(), tile.begin(), tile.end());
        out.resize((out.size() + 3) & ~size_t(3), 0);
    }
    Put(out, uint32_t(contents.links.size()));
    for (const NavMeshDataLink& link : contents.links)
    {
        Put(out, link.start);
        Put(out, link.end);
        Put(out, link.width);
        Put(out, link.costModifier);
        Put(out, link.direction);
        Put(out, link.area);
    }
    return out;
}

bool ReadNavMeshDataFile(const uint8_t* data, size_t size, NavMeshDataContents& out, std::string& error)
{
    out = NavMeshDataContents();
    Reader reader(data, size);
    char signature[8];
    uint32_t version = 0;
    if (!reader.Get(signature) || std::memcmp(signature, kSignature, sizeof(kSignature)) != 0)
        return error = "not a navigation data file", false;
    if (!reader.Get(version) || version != kFileVersion)
        return error = "unknown navigation data version " + std::to_string(version), false;
    if (!reader.Get(out.settings.cellSize) || !reader.Get(out.settings.tileSize) || !reader.Get(out.settings.agentRadius) ||
        !reader.Get(out.settings.agentClimb) || !reader.Get(out.settings.agentTypeID))
        return error = "truncated settings", false;
    if (!(out.settings.cellSize > 0.0f) || !std::isfinite(out.settings.cellSize) || out.settings.tileSize < 1 ||
        !std::isfinite(out.settings.agentRadius) || !std::isfinite(out.settings.agentClimb))
        return error = "invalid settings", false;
    uint32_t tileCount = 0;
    if (!reader.Get(tileCount) || tileCount > reader.Remaining() / 4)
        return error = "truncated tile list", false;
    for (uint32_t i = 0; i < tileCount; ++i)
    {
        uint32_t tileSize = 0;
        std::vector<uint8_t> tile;
        if (!reader.Get(tileSize) || !reader.Bytes(tileSize, tile) || !reader.Skip((4 - tileSize % 4) % 4))
            return error = "truncated tile " + std::to_string(i), false;
        out.tiles.push_back(std::move(tile));
    }
    uint32_t linkCount = 0;
    if (!reader.Get(linkCount) || linkCount > reader.Remaining() / 40)
        return error = "truncated link list", false;
    for (uint32_t i = 0; i < linkCount; ++i)
    {
        NavMeshDataLink link;
        if (!reader.Get(link.start) || !reader.Get(link.end) || !reader.Get(link.width) || !reader.Get(link.costModifier) ||
            !reader.Get(link.direction) || !reader.Get(link.area))
            return error = "truncated link " + std::to_string(i), false;
        if (!IsFinite(link.start) || !IsFinite(link.end) || !std::isfinite(link.width) || !std::isfinite(link.costModifier))
            return error = "link " + std::to_string(i) + " is not finite", false;
        out.links.push_back(link);
    }
    if (reader.Remaining() != 0)
        return error = std::to_string(reader.Remaining()) + " bytes past the links", false;
    return true;
}

bool FileStartsWithNavMeshDataSignature(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char signature[sizeof(kSignature)] = {};
    return file.read(signature, sizeof(signature)) && std::memcmp(signature, kSignature, sizeof(kSignature)) == 0;
}

int InspectNavMeshData(const std::string& path, std::ostream& out, std::ostream& err)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return InspectNavMeshDataBytes(bytes.data(), bytes.size(), path, out, err);
}

int InspectNavMeshDataBytes(const uint8_t* bytes, size_t size, const std::string& path, std::ostream& out, std::ostream& err)
{
    NavMeshDataContents contents;
    std::string error;
    if (!ReadNavMeshDataFile(bytes, size, contents, error))
    {
        err << "DataBuilder inspect: '" << path << "': " << error << "\n";
        return 1;
    }
    NavMesh mesh;
    const int32_t surface = mesh.AddSurface(int32_t(contents.tiles.size()), contents.settings, Vector3f(0, 0, 0),
                                            Quaternionf{0, 0, 0, 1});
    std::vector<PolygonRef> tiles;
    int foreign = 0;
    for (size_t i = 0; i < contents.tiles.size(); ++i)
    {
        const std::vector<uint8_t>& tile = contents.tiles[i];
        const int32_t size = int32_t(tile.size());
        uint8_t* data = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemAI, tile.empty() ? 1 : tile.size(), 16));
        if (!tile.empty())
            std::memcpy(data, tile.data(), tile.size());
        bool converted = true;
        if (IsForeignTile(tile))
        {
            ++foreign;
            // The header first: the body's conversion reads its counts natively.
            converted = NavMeshHeaderSwapEndian(data, size) && NavMeshDataSwapEndian(data, size);
        }
        PolygonRef base = 0;
        if (!converted || NavMeshStatusFailed(mesh.AddTile(data, size, kTileFreeData, surface, &base)))
        {
            TEVRA_FREE(kMemAI, data);
            err << "DataBuilder inspect: the engine refused tile " << i << " of '" << path << "'\n";
            return 1;
        }
        tiles.push_back(base);
    }
    std::vector<PolygonRef> links;
    for (const NavMeshDataLink& link : contents.links)
    {
        OffMeshLinkParams params;
        params.start = link.start;
        params.end = link.end;
        params.width = link.width;
        params.costModifier = link.costModifier;
        params.linkDirection = link.direction;
        params.area = uint16_t(link.area);
        params.flags = 1u << (link.area & 31);
        params.agentTypeID = contents.settings.agentTypeID;
        const PolygonRef ref = mesh.AddOffMeshLink(params, contents.settings.agentRadius, contents.settings.agentClimb);
        if (ref == 0)
        {
            err << "DataBuilder inspect: the engine refused off-mesh link " << links.size() << " of '" << path << "'\n";
            return 1;
        }
        links.push_back(ref);
    }

    out << "navigation data: " << tiles.size() << " tiles (" << foreign << " in the other byte order), "
        << links.size() << " off-mesh links\n";
    for (PolygonRef base : tiles)
    {
        const NavMeshTile& tile = *mesh.TileOfRef(base);
        int inner = 0, border = 0, offMesh = 0;
        for (int32_t p = 0; p < tile.header->polyCount; ++p)
            for (const PolygonLink* link = mesh.GetFirstLink(base | uint32_t(p)); link != nullptr; link = mesh.GetLink(link->next))
            {
                if (PolygonRefs::IsOffMeshLink(link->ref))
                    ++offMesh;
                else if (link->side == kNavMeshInternalLinkSide)
                    ++inner;
                else
                    ++border;
            }
        out << "  tile (" << tile.header->x << ", " << tile.header->y << "): " << tile.header->polyCount << " polygons, "
            << tile.header->vertCount << " vertices, " << inner << " inner links, " << border << " border links, "
            << offMesh << " off-mesh links\n";
    }
    for (size_t i = 0; i < links.size(); ++i)
    {
        const OffMeshLink& link = *mesh.GetOffMeshLinkConst(links[i]);
        const int connected = (link.ends[0].ref != 0 ? 1 : 0) + (link.ends[1].ref != 0 ? 1 : 0);
        out << "  off-mesh link " << i << ": (" << link.ends[0].pos.x << ", " << link.ends[0].pos.y << ", "
            << link.ends[0].pos.z << ") to (" << link.ends[1].pos.x << ", " << link.ends[1].pos.y << ", "
            << link.ends[1].pos.z << "), " << connected << " of 2 ends connected\n";
    }
    return 0;
}
