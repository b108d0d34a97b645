#include "DataBuilder/NavMeshDataFile.h"
#include <cmath>
#include <cstring>
#include <ostream>
#include <set>
#include <sstream>
#include "DataBuilder/NavMeshTileWriter.h"
#include "DataBuilder/SerializedFileInspector.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/SerializedFile.h"

bool ParseNavMeshDescription(const std::string& text, NavMeshDataContents& out, std::string& error)
{
    out = NavMeshDataContents();
    out.settings.agentClimb = 0.75f; // the project's default agent type
    float polygonSize = 1.0f;
    int32_t polygonsPerSide = 4;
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
            out.bigEndian = true;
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
                    // A polygon passes a query's area mask by its flags: its area's bit, as a link's.
                    tile.area = uint8_t(area);
                    tile.flags = 1u << area;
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
            AutoOffMeshLinkData link;
            link.m_LinkDirection = 1; // both ways
            if (!(words >> link.m_Start.x >> link.m_Start.y >> link.m_Start.z >> link.m_End.x >> link.m_End.y >>
                  link.m_End.z) ||
                !IsFinite(link.m_Start) || !IsFinite(link.m_End))
                return fail("link takes a start and an end point (six numbers)");
            std::string option;
            while (words >> option)
            {
                uint32_t area = 0;
                if (option == "radius" && (words >> link.m_Radius) && link.m_Radius >= 0.0f &&
                    std::isfinite(link.m_Radius))
                    continue;
                if (option == "area" && (words >> area) && area < 32)
                {
                    link.m_Area = uint8_t(area);
                    continue;
                }
                if (option == "one-way")
                {
                    link.m_LinkDirection = 0;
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
        out.tiles.push_back(WriteNavMeshGridTile(tile, out.bigEndian));
        out.tileCells.emplace_back(tile.tileX, tile.tileY);
    }
    return true;
}

bool AppendNavMeshContents(NavMeshDataContents& into, const NavMeshDataContents& more, std::string& error)
{
    const NavMeshBuildSettings& a = into.settings;
    const NavMeshBuildSettings& b = more.settings;
    if (a.cellSize != b.cellSize || a.tileSize != b.tileSize)
    {
        error = "the two meshes have different grids";
        return false;
    }
    if (a.agentRadius != b.agentRadius || a.agentClimb != b.agentClimb || into.bigEndian != more.bigEndian)
    {
        error = "the two meshes have different agents or byte orders";
        return false;
    }
    for (const std::pair<int32_t, int32_t>& cell : more.tileCells)
    {
        for (const std::pair<int32_t, int32_t>& taken : into.tileCells)
        {
            if (cell == taken)
            {
                error = "both meshes have a tile at (" + std::to_string(cell.first) + ", " +
                        std::to_string(cell.second) + ")";
                return false;
            }
        }
    }
    into.tiles.insert(into.tiles.end(), more.tiles.begin(), more.tiles.end());
    into.tileCells.insert(into.tileCells.end(), more.tileCells.begin(), more.tileCells.end());
    into.links.insert(into.links.end(), more.links.begin(), more.links.end());
    return true;
}


void FillNavMeshData(const NavMeshDataContents& contents, NavMeshData& data)
{
    data.SetNavMeshBuildSettings(contents.settings);
    data.SetAgentTypeID(contents.settings.agentTypeID);
    dynamic_array<NavMeshTileData>& tiles = data.GetNavMeshTiles();
    tiles.clear();
    for (const std::vector<uint8_t>& blob : contents.tiles)
    {
        NavMeshTileData& tile = tiles.emplace_back();
        tile.m_MeshData.assign(blob.data(), blob.data() + blob.size());
        tile.m_Hash = Hash128FromBytes(blob.data(), blob.size());
    }
    dynamic_array<AutoOffMeshLinkData>& links = data.GetOffMeshLinks();
    links.clear();
    for (const AutoOffMeshLinkData& link : contents.links)
        links.push_back(link);
}

bool WriteNavMeshDataAsset(const NavMeshDataContents& contents, std::vector<uint8_t>& out, std::string& error)
{
    NavMeshData* data = CreateObjectFromCode<NavMeshData>();
    FillNavMeshData(contents, *data);
    SerializedFileWriter::Settings settings;
    settings.bigEndian = contents.bigEndian;
    SerializedFileWriter writer(settings);
    const bool written = writer.AddObject(*data, kNavMeshDataLocalID) && writer.Write(out);
    DestroySingleObject(data);
    if (!written)
        error = "the navigation data asset could not be written";
    return written;
}

int InspectNavMeshDataAssets(const std::string& path, std::ostream& out, std::ostream& err)
{
    SerializedFile* file = TEVRA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    if (file->OpenForReading(core::string(path.c_str()), ResourceImageGroup(), 7168, false,
                             SerializedFileOpenOptions(path), 0, SerializedFile::kWholeStream) !=
        SerializedFile::kOpenSucceeded)
    {
        file->Release();
        err << "DataBuilder inspect: the engine refused '" << path << "'\n";
        return 1;
    }
    int result = 0;
    for (const SerializedFile::ObjectEntry& entry : file->GetObjects())
    {
        const auto& types = file->GetStoredTypes();
        if (entry.typeIndex >= types.size() || types[entry.typeIndex].type != NavMeshData::GetTypeStatic())
            continue;
        NavMeshData* data = CreateObjectFromCode<NavMeshData>();
        if (!file->ReadObject(entry.localID, 1, true, nullptr, nullptr, *data))
        {
            err << "DataBuilder inspect: the engine refused navigation data " << entry.localID << " of '" << path
                << "'\n";
            result = 1;
        }
        else if (ReportNavMeshData(*data, file->IsBigEndian(), path, out, err) != 0)
            result = 1;
        DestroySingleObject(data);
    }
    file->Release();
    return result;
}

int ReportNavMeshData(const NavMeshData& data, bool storedBigEndian, const std::string& path, std::ostream& out,
                      std::ostream& err)
{
    const NavMeshBuildSettings& settings = data.GetNavMeshBuildSettings();
    NavMesh mesh;
    const int32_t surface = mesh.AddSurface(int32_t(data.GetNavMeshTiles().size()), settings, data.GetPosition(),
                                            data.GetRotation());
    std::vector<PolygonRef> tiles;
    for (size_t i = 0; i < data.GetNavMeshTiles().size(); ++i)
    {
        const dynamic_array<uint8_t>& tile = data.GetNavMeshTiles()[i].m_MeshData;
        if (tile.empty())
            continue;
        // The mesh uses the data in place; the asset keeps its own copy.
        const int32_t size = int32_t(tile.size());
        uint8_t* copy = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemAI, tile.size(), 16));
        std::memcpy(copy, tile.data(), tile.size());
        PolygonRef base = 0;
        if (NavMeshStatusFailed(mesh.AddTile(copy, size, kTileFreeData, surface, &base)))
        {
            TEVRA_FREE(kMemAI, copy);
            err << "DataBuilder inspect: the engine refused tile " << i << " of '" << path << "'\n";
            return 1;
        }
        tiles.push_back(base);
    }
    std::vector<PolygonRef> links;
    for (const AutoOffMeshLinkData& link : data.GetOffMeshLinks())
    {
        OffMeshLinkParams params;
        params.start = link.m_Start;
        params.end = link.m_End;
        params.linkDirection = link.m_LinkDirection;
        params.area = link.m_Area;
        params.flags = 1u << (link.m_Area & 31);
        params.agentTypeID = data.GetAgentTypeID();
        const PolygonRef ref = mesh.AddOffMeshLink(params, settings.agentRadius, settings.agentClimb);
        if (ref == 0)
        {
            err << "DataBuilder inspect: the engine refused off-mesh link " << links.size() << " of '" << path << "'\n";
            return 1;
        }
        links.push_back(ref);
    }

    out << "navigation data: " << tiles.size() << " tiles (" << (storedBigEndian ? tiles.size() : 0)
        << " in the other byte order), " << links.size() << " off-mesh links\n";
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
        // The areas the tile's polygons belong to, which decide the queries that may cross them.
        std::set<int> areas;
        for (int32_t p = 0; p < tile.header->polyCount; ++p)
            areas.insert(tile.polys[p].area);
        std::string areaList;
        for (int area : areas)
            areaList += (areaList.empty() ? " " : ", ") + std::to_string(area);
        out << "  tile (" << tile.header->x << ", " << tile.header->y << "): " << tile.header->polyCount << " polygons, "
            << tile.header->vertCount << " vertices, " << inner << " inner links, " << border << " border links, "
            << offMesh << " off-mesh links, " << (areas.size() == 1 ? "area" : "areas") << areaList << "\n";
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
