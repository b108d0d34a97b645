/*
 * Lists shader property names in five groups and turns each into an id at start-up. A table ties a
 * group's names to an id array of the same length, and entry i of one belongs to entry i of the
 * other. The callbacks fill the ids through the tables and reset them at shutdown, so adding a
 * name to a group needs no other change here.
 */
#include "Modules/Terrain/Public/TerrainPropertyNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
const char* const kQuadTreeNodeNames[] = {
    "_Cutoff",         "_TerrainNormalmapGenSize", "_TerrainTilesScaleOffsets", "_TerrainHeightmapTexture",
    "_TerrainNormalmapTexture", "_MainTex", "_Wind", "_WindQuality", "_WindEnabled", "_GlobalWindTime",
};
const char* const kBatchedQuadTreeNodeNames[] = {
    "_TerrainPatchInstanceData", "_TerrainHeightmapRecipSize", "_TerrainHeightmapScale",
};
const char* const kTreeRenderingNames[] = {
    "_MainTex", "_Cutoff", "_maxDistanceSqr", "_CameraPosition", "_WaveAndDistance", "_WavingTint", "_CameraRight",
    "_CameraUp", "_ST_WindVector", "_ST_WindGlobal", "_ST_WindBranch", "_ST_WindBranchTwitch", "_ST_WindBranchWhip",
    "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences", "_ST_WindLeaf1Ripple",
    "_ST_WindLeaf1Tumble", "_ST_WindLeaf1Twitch", "_ST_WindLeaf2Ripple", "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch",
    "_ST_WindFrondRipple", "_ST_WindAnimation", "_WindEnabled",
};
const char* const kBillboardNames[] = {
    "_TerrainTreeLightDirections", "_TerrainTreeLightColors", "_TreeBillboardCameraRight", "_TreeBillboardCameraUp",
    "_TreeBillboardCameraFront",   "_TreeBillboardCameraPos", "_TreeBillboardDistances",
};
const char* const kSplatNames[] = {"_Control", "_DstBlend"};

// N is deduced from the array's type, so the count is a compile-time constant that can size the id
// arrays, and a plain pointer does not compile.
template <size_t N>
constexpr size_t CountOf(const char* const (&)[N])
{
    return N;
}

int32_t s_QuadTreeNodeIds[CountOf(kQuadTreeNodeNames)];
int32_t s_BatchedQuadTreeNodeIds[CountOf(kBatchedQuadTreeNodeNames)];
int32_t s_TreeRenderingIds[CountOf(kTreeRenderingNames)];
int32_t s_BillboardIds[CountOf(kBillboardNames)];
int32_t s_SplatIds[CountOf(kSplatNames)];

// Callers reach a group by its position, for example tables[2] for tree rendering, so the order of
// the rows matters.
TerrainPropertyNameTable s_Tables[] = {
    {"quad-tree node renderer", kQuadTreeNodeNames, CountOf(kQuadTreeNodeNames), s_QuadTreeNodeIds},
    {"batched quad-tree node renderer", kBatchedQuadTreeNodeNames, CountOf(kBatchedQuadTreeNodeNames),
     s_BatchedQuadTreeNodeIds},
    {"tree rendering", kTreeRenderingNames, CountOf(kTreeRenderingNames), s_TreeRenderingIds},
    {"terrain and tree billboards", kBillboardNames, CountOf(kBillboardNames), s_BillboardIds},
    {"splat utilities", kSplatNames, CountOf(kSplatNames), s_SplatIds},
};

void InternTerrainPropertyNames(void*)
{
    for (TerrainPropertyNameTable& table : s_Tables)
        for (size_t i = 0; i < table.count; ++i)
            table.ids[i] = FastPropertyName::FromName(table.names[i]).index;
}

void ForgetTerrainPropertyNames(void*)
{
    // Ids from this run must not look valid after shutdown, so each entry goes back to the
    // not-initialised value.
    for (TerrainPropertyNameTable& table : s_Tables)
        for (size_t i = 0; i < table.count; ++i)
            table.ids[i] = FastPropertyName::kNotInitialized;
}

StaticCallbackNode s_TerrainPropertyNamesNode(&InternTerrainPropertyNames, &ForgetTerrainPropertyNames,
                                              kStaticCallbackOrderAfterDefaults);
} // namespace

const TerrainPropertyNameTable* GetTerrainPropertyNameTables(size_t& count)
{
    count = sizeof(s_Tables) / sizeof(s_Tables[0]);
    // The const covers the table rows, not the ids behind them, which stay writable through the
    // ids pointer.
    return s_Tables;
}
