#pragma once
// A navigation data file: the build settings of one surface, its tiles (in either byte order)
// and its off-mesh links. `DataBuilder navmesh` writes one from a small text description;
// `DataBuilder inspect` loads it into an engine navigation mesh and reports what it got.
//
// Layout (little-endian): "TVNAVDAT", uint32 version 1; float cell size, int32 tile size,
// float agent radius, float agent climb, int32 agent type; uint32 tile count, then per tile
// uint32 size and its bytes padded to 4; uint32 link count, then per link start and end
// (3 floats each), width, cost modifier (floats), uint32 direction flags, uint32 area.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>
#include "Modules/AI/Public/NavMeshBuildSettings.h"
#include "Runtime/Math/Vector3.h"

struct NavMeshDataLink
{
    Vector3f start{0, 0, 0};
    Vector3f end{0, 0, 0};
    float width = 0.0f;
    float costModifier = -1.0f;
    uint32_t direction = 1; // bit 0: both ways
    uint32_t area = 0;
};

struct NavMeshDataContents
{
    NavMeshBuildSettings settings;
    std::vector<std::vector<uint8_t>> tiles;
    std::vector<NavMeshDataLink> links;
};

// The description's text format is documented in DataBuilder's usage (`DataBuilder navmesh --help`).
bool ParseNavMeshDescription(const std::string& text, NavMeshDataContents& out, std::string& error);
std::vector<uint8_t> WriteNavMeshDataFile(const NavMeshDataContents& contents);
// Checks every count and size against the bytes there are.
bool ReadNavMeshDataFile(const uint8_t* data, size_t size, NavMeshDataContents& out, std::string& error);
bool FileStartsWithNavMeshDataSignature(const std::string& path);
// Loads the file into a navigation mesh through the engine and prints its tiles, polygons and
// links; 0, or 1 when the file or a tile is refused.
int InspectNavMeshData(const std::string& path, std::ostream& out, std::ostream& err);
// The same for a file's bytes; path names it in the messages.
int InspectNavMeshDataBytes(const uint8_t* bytes, size_t size, const std::string& path, std::ostream& out,
                            std::ostream& err);
