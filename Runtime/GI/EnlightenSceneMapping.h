#pragma once
// The lightmap settings' map between renderers and real-time global-illumination systems: which
// renderers make up a system (consecutive records of m_Renderers) and, through an ID map kept
// sorted, which record belongs to a renderer. The lookups change nothing and take no lock.
//
//   const int32_t system = mapping.FindSystemIndex(hash);            // -1 when none matches
//   const EnlightenRendererInformation* first = mapping.GetSystemRenderers(system);
//   for (uint32_t i = 0; i < mapping.GetSystemRendererCount(system); ++i) ... first[i] ...
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"

class Renderer;

struct EnlightenRendererInformation
{
    int32_t renderer = 0; // instance ID
    Vector4f dynamicLightmapSTInSystem;
    int32_t systemId = -1; // position of the renderer's system in m_Systems
    Hash128 instanceHash;
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;
};

// A terrain cut into numChunksInX x numChunksInY systems from firstSystemId on, row by row.
struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;
};

// The run of records one loaded scene contributed: in a scene mapping its systems (first kind)
// and probe sets (second kind); in the lightmap settings its lightmaps (the second kind unused).
struct SceneRange
{
    int32_t scene = -1;
    int32_t firstIndex = 0;
    int32_t count = 0;
    int32_t secondFirstIndex = 0;
    int32_t secondCount = 0;
};

// A shift of lightmap indices: an index i with threshold <= i <= 0xFFFD becomes i + shift
// (modulo 2^16); the markers 0xFFFE and 0xFFFF never move.
struct LightmapIndexRemap
{
    uint32_t threshold = 0xFFFFFFFFu;
    int32_t shift = 0;

    static LightmapIndexRemap None() { return LightmapIndexRemap(); }
    bool IsNone() const { return shift == 0; }
    uint16_t Apply(uint16_t index) const
    {
        if (index > 0xFFFDu || index < threshold)
            return index;
        return uint16_t(uint32_t(int32_t(index) + shift) & 0xFFFFu);
    }
};

class EnlightenSceneMapping
{
public:
    struct RendererIdEntry
    {
        int32_t instanceID;
        int32_t position;
    };

    EnlightenSceneMapping();

    // Rebuilds the ID map from m_Renderers: after reading the stored form and after every change
    // of the renderers. An ID that several records carry maps to the lowest of their positions.
    void BuildRendererIdMap();

    // The first renderer record of the system; null for a position outside m_Systems (or a
    // system whose range does not fit m_Renderers).
    const EnlightenRendererInformation* GetSystemRenderers(int32_t system) const;
    // The system's renderer count; 0 under the same tests.
    uint32_t GetSystemRendererCount(int32_t system) const;
    // The record of a renderer instance ID; null when the ID map does not hold it.
    const EnlightenRendererInformation* FindRendererInformation(int32_t instanceID) const;
    // The input hash of the renderer's system; all zero when the renderer belongs to no system.
    Hash128 FindInputSystemHash(int32_t instanceID) const;
    // The position of the system with this input hash, -1 when none has it.
    int32_t FindSystemIndex(const Hash128& inputSystemHash) const;

    // Whether every index of the mapping lies inside its arrays (system IDs, renderer spans,
    // atlas indices, atlas and terrain first systems, scene ranges); the first fault is named in
    // `error`. A mapping read from a file must pass before anything indexes through it.
    bool Validate(core::string* error) const;
    // Drops every record (a mapping that failed validation).
    void Clear();

    // The terrain chunk record whose first system's first renderer is that renderer; null when
    // none is (or the record does not fit the arrays).
    const EnlightenTerrainChunksInformation* FindTerrainChunks(int32_t rendererInstanceID) const;
    // The scale and offset of the chunk with that input hash inside the renderer's terrain:
    // (1/X, 1/Y, (j mod X)/X, (j div X)/Y); false when no chunk has it.
    bool GetTerrainChunkScaleOffset(int32_t rendererInstanceID, const Hash128& inputSystemHash, Vector4f& out) const;
    // The index of the scene's range, -1 when it has none.
    int FindSceneRange(int32_t scene) const;

    // Appends the source's records as the scene's part (their indices moved behind the records
    // already here) and rebuilds the lookup.
    void Merge(int32_t scene, const EnlightenSceneMapping& source);
    // Cuts the part of scene range k out and moves the records behind it down; the atlases that
    // no remaining system names go with it. Returns the shift the real-time lightmap indices of
    // the other scenes' renderers need (none when k was the last range or removed no atlas). A
    // range index outside the ranges changes nothing.
    LightmapIndexRemap RemoveScene(int rangeIndex);

    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<Hash128> m_Probesets;
    dynamic_array<SceneRange> m_SceneRanges;
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases;
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks;
    dynamic_array<RendererIdEntry> m_RendererIdMap;

private:
    // The atlases RemoveScene dropped: how many, and the highest of their former indices.
    struct AtlasCut
    {
        int64_t count = 0;
        int64_t last = -1;
    };

    bool SystemFits(int32_t system) const;
    // After systems [cutFirst, cutFirst + cutCount) were cut: drops the atlases that a cut system
    // named or started (cutNamed, by atlas) and no remaining system names, renumbers the rest in
    // the systems, and points each kept atlas that a system names at a remaining one that does.
    AtlasCut DropCutAtlases(int64_t cutFirst, int64_t cutCount, const dynamic_array<uint8_t>& cutNamed);
};

// The renderer's lightmap scale and offset inside its system: the record's
// dynamicLightmapSTInSystem, narrowed by a scale and offset the renderer reports of its own
// (xy / scale, zw - offset / scale * xy). A null renderer, or one that reports none or a zero
// scale, keeps the record's.
Vector4f GetRendererDynamicScaleOffset(const Renderer* renderer, const EnlightenRendererInformation& info);
