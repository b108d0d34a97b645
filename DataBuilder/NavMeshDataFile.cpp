/*
 * Turns a line-based text description into navigation mesh contents, stores those contents as an
 * asset, and reads such assets back to report what a mesh makes of them. Parsing collects the
 * statements first and writes the tile bytes only at the end, when grid and byte order are
 * settled. The contents then go through FillNavMeshData into an engine object, which the asset
 * writer serializes. Inspection goes the other way: it reads an object, loads its tiles and links
 * into a temporary mesh and prints the connections found there.
 */
#include "DataBuilder/NavMeshDataFile.h"
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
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

namespace
{
// Bounds that keep every coordinate of a written tile, and every squared distance the queries
// take between them, far from the end of the float range and fine enough to tell polygons
// apart: base heights within 100000, slopes up to a rise of 100 per unit, detail lifts up to
// 1000 and no height of a tile beyond 1000000 are more than any map needs.
constexpr float kMinPolygonSize = 0.01f;
constexpr float kMaxPolygonSize = 1000.0f;
constexpr float kMaxBaseHeight = 100000.0f;
constexpr float kMaxSlope = 100.0f;
constexpr float kMaxLift = 1000.0f;
// A bound of its own, because inputs that are allowed one by one can combine far beyond it: tile
// column 4096 with 128 polygons of size 1000 starts at x = 524288000, where a slope of 100 gives a
// height above 5e10.
constexpr double kMaxVertexHeight = 1000000.0;
constexpr float kMaxAgentSize = 1000.0f;
constexpr float kMaxLinkCoordinate = 1.0e9f;
// An off-mesh link reference has 16 bits for its index; the mesh holds this many at most.
constexpr size_t kMaxDescriptionLinks = 65535;

// One statement's words; numbers are whole words, so "0hole" is neither a number nor a keyword.
class StatementWords
{
public:
    explicit StatementWords(const std::string& line)
    {
        std::istringstream words(line);
        std::string word;
        while (words >> word)
            m_Words.push_back(word);
    }
    bool AtEnd() const { return m_Next >= m_Words.size(); }
    const std::string& Peek() const { return m_Words[m_Next]; }
    bool Word(std::string& out)
    {
        if (AtEnd())
            return false;
        out = m_Words[m_Next++];
        return true;
    }
    // A word is consumed only when it is accepted. On failure out and the position stay as they
    // were, so the caller can go on to its error path with the word still unread.
    bool Float(float& out, float lo, float hi)
    {
        if (AtEnd())
            return false;
        const std::string& word = m_Words[m_Next];
        char* end = nullptr;
        const float value = std::strtof(word.c_str(), &end);
        // The end pointer check refuses words with trailing characters, such as 1.5m. A value too
        // large for float comes back from strtof as infinity and fails the isfinite test, which
        // also stops NaN before the range comparisons, where it would pass.
        if (end != word.c_str() + word.size() || !std::isfinite(value) || value < lo || value > hi)
            return false;
        out = value;
        ++m_Next;
        return true;
    }
    bool Int(int32_t& out, int32_t lo, int32_t hi)
    {
        if (AtEnd())
            return false;
        const std::string& word = m_Words[m_Next];
        int32_t value = 0;
        const char* first = word.c_str();
        const char* last = first + word.size();
        // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over here.
        if (*first == '+')
            ++first;
        const std::from_chars_result result = std::from_chars(first, last, value);
        // An integer too large for 32 bits sets ec, and a word such as 4.5 stops at the point, so
        // ptr differs from last.
        if (result.ec != std::errc() || result.ptr != last || value < lo || value > hi)
            return false;
        out = value;
        ++m_Next;
        return true;
    }

private:
    std::vector<std::string> m_Words;
    size_t m_Next = 0;
};

// Keeps the statement's line with the tile, because heights can be checked only after the whole
// text is read and the error must still name the right line.
struct DescribedTile
{
    NavMeshGridTileDescription tile;
    int line = 0;
};

// The lowest and highest height the tile's vertices and detail centres take, in double so that
// the check itself cannot overflow.
void TileHeightRange(const NavMeshGridTileDescription& tile, double& outLow, double& outHigh)
{
    // With 4 polygons of size 1 the span is 4, so tile column 1 covers x from 4 to 8. A base
    // height of 10, a slopeX of 2 and no slopeZ then give 18 to 26, and a lift of 1 raises the top
    // to 27.
    const double span = double(tile.polygonsPerSide) * double(tile.polygonSize);
    const double x0 = double(tile.tileX) * span, z0 = double(tile.tileY) * span;
    outLow = INFINITY;
    outHigh = -INFINITY;
    // The surface is a plane, so its extremes fall on corners. Bit 0 of corner picks the far x
    // edge and bit 1 the far z edge.
    for (int corner = 0; corner < 4; ++corner)
    {
        const double x = x0 + ((corner & 1) != 0 ? span : 0.0), z = z0 + ((corner & 2) != 0 ? span : 0.0);
        const double height = double(tile.baseHeight) + double(tile.slopeX) * x + double(tile.slopeZ) * z;
        // A detail centre lies inside the tile, so the corners bound it before its lift.
        for (const double lift : {0.0, double(tile.detailLift)})
        {
            outLow = std::min(outLow, height + lift);
            outHigh = std::max(outHigh, height + lift);
        }
    }
}
} // namespace

// Works in two passes: the first reads the lines into settings, links and pending tiles, the
// second fills in the grid, checks heights and writes the tile bytes. Statements may thus come in
// any order, and a repeated grid or agent line replaces the earlier one. The contents count only
// when the result is true; on false, error holds the reason.
bool ParseNavMeshDescription(const std::string& text, NavMeshDataContents& out, std::string& error)
{
    out = NavMeshDataContents();
    out.settings.agentClimb = 0.75f; // the project's default agent type
    float polygonSize = 1.0f;
    int32_t polygonsPerSide = 4;
    std::vector<DescribedTile> tiles;
    std::map<std::pair<int32_t, int32_t>, int> tileLines; // each described cell's line
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto failAt = [&](int at, const std::string& why) {
        error = "line " + std::to_string(at) + ": " + why;
        return false;
    };
    auto fail = [&](const std::string& why) { return failAt(number, why); };
    while (std::getline(lines, line))
    {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        StatementWords words(line);
        std::string keyword;
        if (!words.Word(keyword))
            continue;
        if (keyword == "grid")
        {
            if (!words.Float(polygonSize, kMinPolygonSize, kMaxPolygonSize) || !words.Int(polygonsPerSide, 1, 128))
                return fail("grid takes a polygon size of 0.01 to 1000 and 1 to 128 polygons per tile side");
        }
        else if (keyword == "agent")
        {
            if (!words.Float(out.settings.agentRadius, 0.0f, kMaxAgentSize) ||
                !words.Float(out.settings.agentClimb, 0.0f, kMaxAgentSize))
                return fail("agent takes a radius and a climb height, each 0 to 1000");
        }
        else if (keyword == "big-endian")
            out.bigEndian = true;
        else if (keyword == "tile")
        {
            NavMeshGridTileDescription tile;
            if (!words.Int(tile.tileX, -4096, 4096) || !words.Int(tile.tileY, -4096, 4096))
                return fail("tile takes its grid column and row (-4096 to 4096)");
            // emplace leaves an existing entry alone, so for a repeated cell second is false and
            // first still leads to the line that took it.
            const auto taken = tileLines.emplace(std::make_pair(tile.tileX, tile.tileY), number);
            if (!taken.second)
                return fail("a tile at (" + std::to_string(tile.tileX) + ", " + std::to_string(tile.tileY) +
                            ") is already described on line " + std::to_string(taken.first->second));
            std::string option;
            // An accepted option consumes its own values and continues; anything else falls
            // through to the errors at the bottom. A repeated option overrides the earlier one,
            // while holes add up.
            while (!words.AtEnd())
            {
                words.Word(option);
                int32_t area = 0;
                if (option == "height" && words.Float(tile.baseHeight, -kMaxBaseHeight, kMaxBaseHeight))
                    continue;
                if (option == "slope" && words.Float(tile.slopeX, -kMaxSlope, kMaxSlope) &&
                    words.Float(tile.slopeZ, -kMaxSlope, kMaxSlope))
                    continue;
                if (option == "lift" && words.Float(tile.detailLift, -kMaxLift, kMaxLift))
                    continue;
                if (option == "area" && words.Int(area, 0, 31))
                {
                    // A polygon passes a query's area mask by its flags: its area's bit, as a link's.
                    tile.area = uint8_t(area);
                    // Area 3 gives flags 8. The limit of 31 keeps the shift within 32 bits.
                    tile.flags = 1u << area;
                    continue;
                }
                NavMeshGridCell hole{};
                if (option == "hole" && words.Int(hole.column, 0, 127) && words.Int(hole.row, 0, 127))
                {
                    tile.holes.push_back(hole);
                    continue;
                }
                if (option == "height" || option == "slope" || option == "lift")
                    return fail("tile option '" + option +
                                "' lacks its values or has them out of range (height -100000 to 100000, slope -100 "
                                "to 100, lift -1000 to 1000)");
                return fail("tile option '" + option + "' is unknown or lacks its values");
            }
            tiles.push_back(DescribedTile{tile, number});
            continue;
        }
        else if (keyword == "link")
        {
            if (out.links.size() >= kMaxDescriptionLinks)
                return fail("more than 65535 links");
            AutoOffMeshLinkData link;
            link.m_LinkDirection = 1; // both ways
            const float c = kMaxLinkCoordinate;
            if (!words.Float(link.m_Start.x, -c, c) || !words.Float(link.m_Start.y, -c, c) ||
                !words.Float(link.m_Start.z, -c, c) || !words.Float(link.m_End.x, -c, c) ||
                !words.Float(link.m_End.y, -c, c) || !words.Float(link.m_End.z, -c, c))
                return fail("link takes a start and an end point (six numbers, -1e9 to 1e9)");
            std::string option;
            while (!words.AtEnd())
            {
                words.Word(option);
                int32_t area = 0;
                if (option == "radius" && words.Float(link.m_Radius, 0.0f, kMaxAgentSize))
                    continue;
                if (option == "area" && words.Int(area, 0, 31))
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
            continue;
        }
        else
            return fail("unknown keyword '" + keyword + "'");
        // Catches extra words on statements with a fixed shape: "grid 1 4 5" fails because '5'
        // follows the grid statement. Tile and link lines never get here, as their option loops
        // use up the whole line.
        if (!words.AtEnd())
            return fail("'" + words.Peek() + "' follows the " + keyword + " statement");
    }
    if (tiles.empty())
    {
        error = "the description has no tile";
        return false;
    }
    const NavMeshBuildSettings grid = NavMeshGridSettings(polygonSize, polygonsPerSide);
    // Only the two sizes are copied; taking the whole of grid would overwrite the agent values
    // read above.
    out.settings.cellSize = grid.cellSize;
    out.settings.tileSize = grid.tileSize;
    for (DescribedTile& described : tiles)
    {
        NavMeshGridTileDescription& tile = described.tile;
        tile.polygonSize = polygonSize;
        tile.polygonsPerSide = polygonsPerSide;
        double low = 0.0, high = 0.0;
        TileHeightRange(tile, low, high);
        if (!(low >= -kMaxVertexHeight && high <= kMaxVertexHeight))
        {
            std::ostringstream range;
            range << "the tile's heights reach " << (high > kMaxVertexHeight ? high : low)
                  << ", beyond -1000000 to 1000000";
            // Tiles before this one may already be in out, so it is emptied rather than left half
            // built.
            out = NavMeshDataContents();
            return failAt(described.line, range.str());
        }
        // The tile bytes are encoded here, so bigEndian must be final by now. tiles and tileCells
        // grow together and share the same index.
        out.tiles.push_back(WriteNavMeshGridTile(tile, out.bigEndian));
        out.tileCells.emplace_back(tile.tileX, tile.tileY);
    }
    return true;
}

// All checks come before the first insert, so a refused merge leaves into unchanged.
bool AppendNavMeshContents(NavMeshDataContents& into, const NavMeshDataContents& more, std::string& error)
{
    const NavMeshBuildSettings& a = into.settings;
    const NavMeshBuildSettings& b = more.settings;
    // A column and row mean the same place in both meshes only when the tile sizes match, hence
    // the exact comparison.
    if (a.cellSize != b.cellSize || a.tileSize != b.tileSize)
    {
        error = "the two meshes have different grids";
        return false;
    }
    // The tiles are already encoded bytes and are joined without conversion, so both sides must
    // share one byte order.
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
    // A temporary engine object that exists only to be serialized. It has to live until Write has
    // returned, and is destroyed on success and failure alike.
    NavMeshData* data = CreateObjectFromCode<NavMeshData>();
    FillNavMeshData(contents, *data);
    SerializedFileWriter::Settings settings;
    // Keeps the file's byte order the same as that of the tile bytes, which were encoded earlier.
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
    return InspectObjectsOfClass(path, NavMeshData::GetTypeStatic(), err,
                                 [&](SerializedFile& file, const SerializedFile::ObjectEntry& entry)
                                 {
                                     NavMeshData* data = CreateObjectFromCode<NavMeshData>();
                                     bool reported = file.ReadObject(entry.localID, 1, true, nullptr, nullptr, *data);
                                     if (!reported)
                                         err << "DataBuilder inspect: the engine refused navigation data " << entry.localID
                                             << " of '" << path << "'\n";
                                     else
                                         reported = ReportNavMeshData(*data, file.IsBigEndian(), path, out, err) == 0;
                                     // Both outcomes above fall through to here instead of
                                     // returning early, so the object is destroyed either way.
                                     DestroySingleObject(data);
                                     return reported;
                                 });
}

// Loads the tiles and then the links into a mesh of its own and prints what that mesh holds, so
// the connections shown are those of the loaded mesh. Returns 0 on success and 1 at the first
// refused tile or link, before anything has gone to out.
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
        // Empty entries are passed over, so the printed tile count can be lower than the asset's,
        // while i in an error message still counts all entries.
        if (tile.empty())
            continue;
        // The mesh uses the data in place; the asset keeps its own copy.
        const int32_t size = int32_t(tile.size());
        uint8_t* copy = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemAI, tile.size(), 16));
        std::memcpy(copy, tile.data(), tile.size());
        PolygonRef base = 0;
        // With kTileFreeData the mesh takes over the copy once the tile is added. The copy of a
        // refused tile stays with this function, which frees it under the label it was allocated
        // with.
        if (NavMeshStatusFailed(mesh.AddTile(copy, size, kTileFreeData, surface, &base)))
        {
            TEVRA_FREE(kMemAI, copy);
            err << "DataBuilder inspect: the engine refused tile " << i << " of '" << path << "'\n";
            return 1;
        }
        tiles.push_back(base);
    }
    // The links as the player loads them: one it cannot mean is skipped (the engine says why),
    // one the mesh has no room for ends the loading.
    std::vector<PolygonRef> links;
    // Runs parallel to links and holds each link's position in the asset. If stored link 1 of
    // three is skipped, links[1] is stored link 2 and linkIndices[1] is 2, which is the number
    // printed.
    std::vector<size_t> linkIndices;
    size_t skipped = 0;
    const dynamic_array<AutoOffMeshLinkData>& stored = data.GetOffMeshLinks();
    for (size_t i = 0; i < stored.size(); ++i)
    {
        OffMeshLinkParams params;
        if (!MakeAutoOffMeshLinkParams(stored[i], data.GetAgentTypeID(), int(i), params))
        {
            ++skipped;
            continue;
        }
        const PolygonRef ref = mesh.AddOffMeshLink(params, settings.agentRadius, settings.agentClimb);
        if (ref == 0)
        {
            err << "DataBuilder inspect: the engine refused off-mesh link " << i << " of '" << path << "'\n";
            return 1;
        }
        links.push_back(ref);
        linkIndices.push_back(i);
    }

    out << "navigation data: " << tiles.size() << " tiles (" << (storedBigEndian ? tiles.size() : 0)
        << " in the other byte order), " << links.size() << " off-mesh links";
    if (skipped > 0)
        out << " (" << skipped << " skipped)";
    out << "\n";
    for (PolygonRef base : tiles)
    {
        const NavMeshTile& tile = *mesh.TileOfRef(base);
        int inner = 0, border = 0, offMesh = 0;
        // Or-ing p into the tile's base reference gives the reference of polygon p. A polygon's
        // links form a chain, followed through next until GetLink returns null.
        for (int32_t p = 0; p < tile.header->polyCount; ++p)
            for (const PolygonLink* link = mesh.GetFirstLink(base | uint32_t(p)); link != nullptr; link = mesh.GetLink(link->next))
            {
                // Tested before the side, so an off-mesh link is counted once and never as inner
                // or border.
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
        // The set has sorted the areas and dropped repeats: polygons of areas 3, 0 and 3 give " 0,
        // 3", whose leading space separates it from the word printed before it.
        for (int area : areas)
            areaList += (areaList.empty() ? " " : ", ") + std::to_string(area);
        out << "  tile (" << tile.header->x << ", " << tile.header->y << "): " << tile.header->polyCount << " polygons, "
            << tile.header->vertCount << " vertices, " << inner << " inner links, " << border << " border links, "
            << offMesh << " off-mesh links, " << (areas.size() == 1 ? "area" : "areas") << areaList << "\n";
    }
    for (size_t i = 0; i < links.size(); ++i)
    {
        const OffMeshLink& link = *mesh.GetOffMeshLinkConst(links[i]);
        // An end whose reference is 0 is attached to no polygon, so the count runs from 0 to 2.
        const int connected = (link.ends[0].ref != 0 ? 1 : 0) + (link.ends[1].ref != 0 ? 1 : 0);
        out << "  off-mesh link " << linkIndices[i] << ": (" << link.ends[0].pos.x << ", " << link.ends[0].pos.y << ", "
            << link.ends[0].pos.z << ") to (" << link.ends[1].pos.x << ", " << link.ends[1].pos.y << ", "
            << link.ends[1].pos.z << "), " << connected << " of 2 ends connected\n";
    }
    return 0;
}
