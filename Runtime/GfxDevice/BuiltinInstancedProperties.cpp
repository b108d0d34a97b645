/*
 * Turns a constant list of property names into a table of interned name IDs, group sizes and
 * component counts. The table is built once, on the first request, and callers index it with
 * BuiltinInstancedPropertyIndex.
 */
#include "Runtime/GfxDevice/BuiltinInstancedProperties.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

namespace
{
struct BuiltinSource
{
    const char* name;
    const char* arrayName;
    int groupSize;
    int componentCount;
};

// Rows are copied by position, so their order must match the enum. A group size stands on the
// first row of its group and the other rows have 0: the 3 at index 4 covers 4 to 6, the 4 at index
// 7 covers 7 to 10.
constexpr BuiltinSource kSources[kBuiltinInstancedPropertyCount] = {
    {"tevra_RenderingLayer", "tevra_RenderingLayerArray", 0, 1},
    {"tevra_LODFade", "tevra_LODFadeArray", 0, 2},
    {"tevra_SpriteFlipArray", "tevra_SpriteFlipArray", 2, 2},
    {"tevra_SpriteRendererColorArray", "tevra_SpriteRendererColorArray", 0, 4},
    {"tevra_SHAr", "tevra_SHArArray", 3, 4},
    {"tevra_SHAg", "tevra_SHAgArray", 0, 4},
    {"tevra_SHAb", "tevra_SHAbArray", 0, 4},
    {"tevra_SHBr", "tevra_SHBrArray", 4, 4},
    {"tevra_SHBg", "tevra_SHBgArray", 0, 4},
    {"tevra_SHBb", "tevra_SHBbArray", 0, 4},
    {"tevra_SHC", "tevra_SHCArray", 0, 4},
    {"tevra_ProbesOcclusion", "tevra_ProbesOcclusionArray", 0, 4},
    {"tevra_LightmapST", "tevra_LightmapSTArray", 2, 4},
    {"tevra_DynamicLightmapST", "tevra_DynamicLightmapSTArray", 0, 4},
    {"tevra_ObjectToWorldArray", "tevra_ObjectToWorldArray", 2, 16},
    {"tevra_WorldToObjectArray", "tevra_WorldToObjectArray", 0, 16},
};

struct BuiltinTable
{
    BuiltinInstancedProperty entries[kBuiltinInstancedPropertyCount];

    BuiltinTable()
    {
        for (int i = 0; i < kBuiltinInstancedPropertyCount; ++i)
        {
            entries[i].nameID = FastPropertyName::FromName(kSources[i].name).index;
            entries[i].arrayNameID = FastPropertyName::FromName(kSources[i].arrayName).index;
            entries[i].groupSize = kSources[i].groupSize;
            entries[i].componentCount = kSources[i].componentCount;
        }
    }
};
} // namespace

const BuiltinInstancedProperty* GetBuiltinInstancedProperties()
{
    // A local static is built on the first call, even with several threads calling, and the
    // returned pointer stays valid until the program exits.
    static const BuiltinTable table;
    return table.entries;
}
