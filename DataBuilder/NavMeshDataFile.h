#pragma once
// Navigation data for tests and the sample game: `DataBuilder navmesh` turns a small text
// description (a grid of tiles with holes, slopes and areas, and off-mesh links) into the
// engine's navigation data asset, stored as the one object of a serialized file; `DataBuilder
// inspect` reads such assets back through the engine, loads their tiles and links into a
// navigation mesh and reports what it got.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>
#include "Modules/AI/NavMesh/NavMeshData.h"

// A parsed description: the asset's build settings, tile blobs (in the other byte order when
// bigEndian) and links, and the byte order of the file to write.
struct NavMeshDataContents
{
    NavMeshBuildSettings settings;
    std::vector<std::vector<uint8_t>> tiles;
    std::vector<std::pair<int32_t, int32_t>> tileCells; // each tile's grid column and row
    std::vector<AutoOffMeshLinkData> links;
    bool bigEndian = false;
};

// The local ID of the asset in a file written by WriteNavMeshDataAsset.
constexpr int64_t kNavMeshDataLocalID = 1;

// The description's text format is documented in DataBuilder's usage (`DataBuilder navmesh --help`).
bool ParseNavMeshDescription(const std::string& text, NavMeshDataContents& out, std::string& error);
// Adds the tiles and links of more to into, as one mesh: both must share the grid, the agent and
// the byte order, and no grid cell may hold a tile of each. False with the reason otherwise, into
// unchanged.
bool AppendNavMeshContents(NavMeshDataContents& into, const NavMeshDataContents& more, std::string& error);
// Copies the contents into an asset.
void FillNavMeshData(const NavMeshDataContents& contents, NavMeshData& data);
// The serialized file holding the asset (little- or big-endian); false with the reason in error.
bool WriteNavMeshDataAsset(const NavMeshDataContents& contents, std::vector<uint8_t>& out, std::string& error);

// Reads every navigation data asset of the serialized file at path through the engine, loads it
// into a navigation mesh and prints its tiles, polygons and links. 0 (printing nothing when the
// file holds no such asset), or 1 when an asset, a tile or a link is refused.
int InspectNavMeshDataAssets(const std::string& path, std::ostream& out, std::ostream& err);
// The report for one asset already read.
int ReportNavMeshData(const NavMeshData& data, bool storedBigEndian, const std::string& path, std::ostream& out,
                      std::ostream& err);
