#pragma once
// DataBuilder's writer of real-time GI data files: per system its workspace, visibility, core,
// albedo, chart mask and material data; per probe set its core and positions; and the scene
// mapping that lists them. The block data is made up (the GI kit of this engine reads only the
// headers and sizes, and the input workspace's point placement when a description gives one);
// its sizes and GUIDs are what a description asks for.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/GIKit/InputWorkspacePoints.h"
#include "Runtime/Utilities/Hash128.h"

class EnlightenSceneMapping;

struct GIDataSystemDescription
{
    Hash128 systemHash;   // the mapping key: names the files ("radiositySystemHash")
    Hash128 kitGuid;      // the kit's identifier, first in every core ("inputSystemHash")
    int32_t outputWidth = 8;
    int32_t outputHeight = 8;
    int32_t inputPoints = 16;
    // Where the input points lie (empty: unplaced); when given, one per input point.
    std::vector<Enlighten::InputSamplePoint> inputPlacement;
    std::array<uint8_t, 4> albedo = {255, 255, 255, 255};
    int32_t albedoWidth = 4;
    int32_t albedoHeight = 4;
    // Where the system sits in its atlas and the atlas's size and hash.
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
};

struct GIDataProbeSetDescription
{
    Hash128 probeSetHash;
    Hash128 kitGuid;
    std::vector<std::array<float, 4>> positions;
};

struct GIDataAtlasDescription
{
    int32_t atlasSize = 16;
    Hash128 atlasHash;
};

// The bytes of one file of each kind.
std::vector<uint8_t> BuildGIInputWorkspaceFile(const GIDataSystemDescription& system);
std::vector<uint8_t> BuildGIVisibilityFile(const GIDataSystemDescription& system);
std::vector<uint8_t> BuildGIRadSystemCoreFile(const GIDataSystemDescription& system);
std::vector<uint8_t> BuildGIAlbedoTextureFile(const GIDataSystemDescription& system);
std::vector<uint8_t> BuildGIChartMaskFile(const GIDataSystemDescription& system);
std::vector<uint8_t> BuildGIMaterialDataFile(const GIDataSystemDescription& system);
std::vector<uint8_t> BuildGIRadProbeSetCoreFile(const GIDataProbeSetDescription& probeSet);
std::vector<uint8_t> BuildGIProbePositionsFile(const GIDataProbeSetDescription& probeSet);

// Writes the six files of a system, or the two of a probe set, under the GI folder (sub-folders
// made as needed); false with the reason in error.
bool WriteGISystemFiles(const std::string& giFolder, const GIDataSystemDescription& system, std::string& error);
bool WriteGIProbeSetFiles(const std::string& giFolder, const GIDataProbeSetDescription& probeSet, std::string& error);

// A scene mapping listing the systems (each with no renderer), their atlases and the probe sets.
// Only atlases that some system names are listed, in their order; the systems' atlas indices
// follow them.
void BuildGISceneMapping(const std::vector<GIDataSystemDescription>& systems,
                         const std::vector<GIDataAtlasDescription>& atlases,
                         const std::vector<GIDataProbeSetDescription>& probeSets, EnlightenSceneMapping& mapping);

// A made-up description numbered by seed: distinct hashes and GUIDs for each seed.
GIDataSystemDescription MakeGIDataSystem(uint64_t seed);
GIDataProbeSetDescription MakeGIDataProbeSet(uint64_t seed, int32_t probeCount);
