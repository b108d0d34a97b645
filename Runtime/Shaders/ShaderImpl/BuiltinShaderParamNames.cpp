/*
 * Translates built-in shader parameter names to table indices and back. Fixed arrays list the
 * names, and Create turns them into four sorted tables, one each for per-draw matrices, vectors,
 * matrices and textures. The Find functions run a binary search over canonical names, aliases and
 * array names alike, while the name getters index the canonical array directly, so an alias comes
 * back as its canonical name. The tables are shared and unlocked, so Create has to finish before
 * other threads look anything up.
 */
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include <algorithm>
#include <cstring>

namespace
{
const char* const kNoName = "<noninit>";

// A name's position is its index, and the alias and array tables below refer to these positions by
// number. Inserting or moving a name shifts the later ones, so those numbers have to change with
// it, as does kBuiltinVectorParamCount when the length changes. For instance, "_ShadowOffsets0"
// stands at 48 and "tevra_LightIndices0" at 116.
const char* const kVectorNames[kBuiltinVectorParamCount] = {
    "tevra_LightColor0",
    "tevra_LightColor1",
    "tevra_LightColor2",
    "tevra_LightColor3",
    "tevra_LightColor4",
    "tevra_LightColor5",
    "tevra_LightColor6",
    "tevra_LightColor7",
    "tevra_LightPosition0",
    "tevra_LightPosition1",
    "tevra_LightPosition2",
    "tevra_LightPosition3",
    "tevra_LightPosition4",
    "tevra_LightPosition5",
    "tevra_LightPosition6",
    "tevra_LightPosition7",
    "tevra_SpotDirection0",
    "tevra_SpotDirection1",
    "tevra_SpotDirection2",
    "tevra_SpotDirection3",
    "tevra_SpotDirection4",
    "tevra_SpotDirection5",
    "tevra_SpotDirection6",
    "tevra_SpotDirection7",
    "tevra_LightAtten0",
    "tevra_LightAtten1",
    "tevra_LightAtten2",
    "tevra_LightAtten3",
    "tevra_LightAtten4",
    "tevra_LightAtten5",
    "tevra_LightAtten6",
    "tevra_LightAtten7",
    "tevra_VertexLightParams",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "tevra_WorldTransformParams",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "tevra_OrthoParams",
    "_LightPositionRange",
    "_LightProjectionParams",
    "tevra_Ambient",
    "tevra_LightmapFade",
    "tevra_OcclusionMaskSelector",
    "tevra_ProbesOcclusion",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "tevra_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "tevra_ShadowSplitSpheres0",
    "tevra_ShadowSplitSpheres1",
    "tevra_ShadowSplitSpheres2",
    "tevra_ShadowSplitSpheres3",
    "tevra_ShadowSplitSqRadii",
    "tevra_ShadowCascadeScales",
    "tevra_ShadowFadeCenterAndType",
    "tevra_ShadowColor",
    "tevra_LODFade",
    "tevra_RenderingLayer",
    "tevra_LightmapST",
    "tevra_DynamicLightmapST",
    "tevra_SHAr",
    "tevra_SHAg",
    "tevra_SHAb",
    "tevra_SHBr",
    "tevra_SHBg",
    "tevra_SHBb",
    "tevra_SHC",
    "_Time",
    "_LastTime",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "tevra_DeltaTime",
    "tevra_4LightPosX0",
    "tevra_4LightPosY0",
    "tevra_4LightPosZ0",
    "tevra_4LightAtten0",
    "tevra_FogStart",
    "tevra_FogEnd",
    "tevra_FogDensity",
    "tevra_FogColor",
    "tevra_FogParams",
    "tevra_CameraWorldClipPlanes0",
    "tevra_CameraWorldClipPlanes1",
    "tevra_CameraWorldClipPlanes2",
    "tevra_CameraWorldClipPlanes3",
    "tevra_CameraWorldClipPlanes4",
    "tevra_CameraWorldClipPlanes5",
    "tevra_AmbientSky",
    "tevra_AmbientEquator",
    "tevra_AmbientGround",
    "tevra_IndirectSpecColor",
    "tevra_SpecCube0_HDR",
    "tevra_SpecCube0_BoxMax",
    "tevra_SpecCube0_BoxMin",
    "tevra_SpecCube0_ProbePosition",
    "tevra_SpecCube1_HDR",
    "tevra_SpecCube1_BoxMax",
    "tevra_SpecCube1_BoxMin",
    "tevra_SpecCube1_ProbePosition",
    "tevra_BillboardNormal",
    "tevra_BillboardTangent",
    "tevra_BillboardCameraParams",
    "tevra_ProbeVolumeMin",
    "tevra_ProbeVolumeSizeInv",
    "tevra_ProbeVolumeParams",
    "tevra_StereoEyeIndex",
    "tevra_LightData",
    "tevra_LightIndices0",
    "tevra_LightIndices1",
    "tevra_ReflectionProbeData",
    "tevra_MotionVectorsParams",
    "tevra_HalfStereoSeparation",
};
// Positions matter here as in the vector list: "tevra_WorldToShadow0" is 6, which the shadow
// aliases and the array entry rely on. Some of these names also occur among the per-draw matrices
// under a different index.
const char* const kMatrixNames[kBuiltinMatrixParamCount] = {
    "glstate_matrix_projection",
    "tevra_MatrixV",
    "tevra_MatrixInvV",
    "tevra_MatrixVP",
    "tevra_WorldToCamera",
    "tevra_CameraToWorld",
    "tevra_WorldToShadow0",
    "tevra_WorldToShadow1",
    "tevra_WorldToShadow2",
    "tevra_WorldToShadow3",
    "tevra_LightmapMatrix",
    "tevra_Projector",
    "tevra_ProjectorDistance",
    "tevra_ProjectorClip",
    "tevra_GUIClipTextureMatrix",
    "tevra_WorldToLight",
    "tevra_CameraProjection",
    "tevra_CameraInvProjection",
    "tevra_ProbeVolumeWorldToObject",
    "tevra_MatrixPreviousM",
    "tevra_MatrixPreviousMI",
};
// Textures have no alias table, so both spellings of a name are entries of their own with
// different indices: "gray" is 3 and "grey" is 4.
const char* const kTextureNames[kBuiltinTextureCount] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "linearGray",
    "linearGrey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "blackCube",
    "lightmap",
    "tevra_Lightmap",
    "tevra_LightmapInd",
    "tevra_ShadowMask",
    "tevra_DynamicLightmap",
    "tevra_DynamicDirectionality",
    "tevra_DynamicNormal",
    "tevra_DitherMask",
    "_DitherMaskLOD",
    "_DitherMaskLOD2D",
    "tevra_RandomRotation16",
    "tevra_NHxRoughness",
    "tevra_SpecCube0",
    "tevra_SpecCube1",
    "tevra_ProbeVolumeSH",
};

// One searchable name; several entries may carry the same index.
struct NameIndex
{
    const char* name;
    int32_t index;
};
// The base name of an array whose elements occupy count consecutive canonical positions, starting
// at first.
struct ArrayName
{
    const char* name;
    int32_t first;
    uint16_t count;
};

// Each number is a position in kVectorNames. "glstate_light2_position" gives 10, and asking for
// the name of 10 gives "tevra_LightPosition2".
const NameIndex kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},        {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},        {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},      {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25},   {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19},
};
// The range first to first + count - 1 has to match the numbered names in kVectorNames:
// "tevra_CameraWorldClipPlanes" covers 90 to 95. The base name finds the same index as element 0,
// so "tevra_LightColor" and "tevra_LightColor0" both give 0.
const ArrayName kVectorArrays[] = {
    {"tevra_LightColor", 0, 8},
    {"tevra_LightPosition", 8, 8},
    {"tevra_SpotDirection", 16, 8},
    {"tevra_LightAtten", 24, 8},
    {"_ShadowOffsets", 48, 4},
    {"tevra_ShadowSplitSpheres", 56, 4},
    {"tevra_CameraWorldClipPlanes", 90, 6},
    {"tevra_LightIndices", 116, 2},
};
// Older-style shadow names without a number point at element 6 as well, the same slot as their
// numbered form ending in 0. Since array sizes belong to the index and not to the name, such an
// alias also reports the size of 4 set by the array entry below.
const NameIndex kMatrixAliases[] = {
    {"_World2Shadow", 6},          {"_World2Shadow0", 6},      {"_World2Shadow1", 7},      {"_World2Shadow2", 8},
    {"_World2Shadow3", 9},         {"tevra_World2Shadow", 6},  {"tevra_World2Shadow0", 6}, {"tevra_World2Shadow1", 7},
    {"tevra_World2Shadow2", 8},    {"tevra_World2Shadow3", 9}, {"_WorldToCamera", 4},      {"_CameraToWorld", 5},
    {"_GUIClipTextureMatrix", 14}, {"_LightMatrix0", 15},      {"_Projector", 11},         {"_ProjectorDistance", 12},
    {"_ProjectorClip", 13},
};
// Covers positions 6 to 9 of kMatrixNames.
const ArrayName kMatrixArrays[] = {
    {"tevra_WorldToShadow", 6, 4},
};

// The matrices a GPU program's per-draw constant block carries, in block order.
const char* const kPerDrawMatrixNames[kBuiltinPerDrawMatrixCount] = {
    "tevra_ObjectToWorld", "tevra_WorldToObject", "tevra_MatrixV",
    "tevra_MatrixInvV",    "glstate_matrix_projection", "tevra_MatrixVP",
};
// These indices are positions in kPerDrawMatrixNames, not in kMatrixNames.
const NameIndex kPerDrawMatrixAliases[] = {
    {"_Object2World", 0},
    {"_World2Object", 1},
};

// Takes the array by reference so that its length is known at compile time, which lets the Tables
// members use it as a template argument for their capacity.
template <size_t N>
constexpr size_t CountOf(const NameIndex (&)[N])
{
    return N;
}
template <size_t N>
constexpr size_t CountOf(const ArrayName (&)[N])
{
    return N;
}

// One table: its entries sorted by name for the binary search, and the array size of each index.
template <int kCanonical, size_t kEntries>
class NameTable
{
public:
    // Fills the entries from all three sources, then sorts them. There is no bounds check:
    // kEntries has to be at least the sum of canonical names, aliases and arrays, for vectors 121
    // + 16 + 8 = 145. The canonical array is kept by pointer and must outlive the table. Null
    // alias or array pointers are fine with a count of 0, as their loops do not run.
    void Build(const char* const* canonical, const NameIndex* aliases, size_t aliasCount, const ArrayName* arrays,
               size_t arrayCount)
    {
        m_Canonical = canonical;
        m_Count = 0;
        for (int i = 0; i < kCanonical; ++i)
        {
            m_Entries[m_Count++] = NameIndex{canonical[i], i};
            // Every index starts as a single slot; the array loop below has to come later, because
            // it overwrites the first element's size.
            m_ArraySizes[i] = 1;
        }
        for (size_t i = 0; i < aliasCount; ++i)
            m_Entries[m_Count++] = aliases[i];
        for (size_t i = 0; i < arrayCount; ++i)
        {
            m_Entries[m_Count++] = NameIndex{arrays[i].name, arrays[i].first};
            // Just the first element gets the count. For "_ShadowOffsets", index 48 reports 4,
            // while 49 to 51 keep 1.
            m_ArraySizes[arrays[i].first] = arrays[i].count;
        }
        // Uses the same strcmp order as the search in Find; the two have to stay alike or the
        // binary search misses names. Names must be unique within a table, since equal names would
        // end up in no fixed order.
        std::sort(m_Entries, m_Entries + m_Count,
                  [](const NameIndex& a, const NameIndex& b) { return strcmp(a.name, b.name) < 0; });
    }
    // A zero count makes Find miss, and the null canonical pointer turns off GetName and
    // GetArraySize. The old entries and sizes can therefore stay in place until the next Build.
    void Clear()
    {
        m_Canonical = nullptr;
        m_Count = 0;
    }
    // On a miss the caller's index is left untouched, so it should be read only after a true
    // result.
    bool Find(const char* name, int32_t* index) const
    {
        if (name == nullptr)
            return false;
        const NameIndex* end = m_Entries + m_Count;
        const NameIndex* it = std::lower_bound(
            m_Entries, end, name, [](const NameIndex& entry, const char* key) { return strcmp(entry.name, key) < 0; });
        // The search returns the first entry not below the name, which may be a different one:
        // "tevra_LightColor9" lands on "tevra_LightData". Hence the check for equality.
        if (it == end || strcmp(it->name, name) != 0)
            return false;
        if (index != nullptr)
            *index = it->index;
        return true;
    }
    const char* GetName(int32_t index) const
    {
        // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295, which is
        // beyond any table.
        return m_Canonical != nullptr && static_cast<uint32_t>(index) < kCanonical ? m_Canonical[index] : kNoName;
    }
    // Checks the canonical pointer too, because Clear leaves the sizes behind.
    uint16_t GetArraySize(int32_t index) const
    {
        return m_Canonical != nullptr && static_cast<uint32_t>(index) < kCanonical ? m_ArraySizes[index] : 0;
    }

private:
    const char* const* m_Canonical = nullptr;
    NameIndex m_Entries[kEntries] = {};
    size_t m_Count = 0;
    uint16_t m_ArraySizes[kCanonical] = {};
};

struct Tables
{
    // Each capacity is computed from the name lists, so adding an alias or an array enlarges its
    // table without another edit.
    NameTable<kBuiltinPerDrawMatrixCount, kBuiltinPerDrawMatrixCount + CountOf(kPerDrawMatrixAliases)> perDrawMatrices;
    NameTable<kBuiltinVectorParamCount, kBuiltinVectorParamCount + CountOf(kVectorAliases) + CountOf(kVectorArrays)>
        vectors;
    NameTable<kBuiltinMatrixParamCount, kBuiltinMatrixParamCount + CountOf(kMatrixAliases) + CountOf(kMatrixArrays)>
        matrices;
    NameTable<kBuiltinTextureCount, kBuiltinTextureCount> textures;
};
// Built once at start-up and read without a lock afterwards; before Create (or after Destroy)
// every lookup misses and every index names "<noninit>".
Tables s_Tables;
// Makes a repeated Create return at once; Destroy resets it so that the tables can be built again.
bool s_Created = false;
} // namespace

void BuiltinParameterNames::Create()
{
    if (s_Created)
        return;
    // The per-draw block has aliases but no array names.
    s_Tables.perDrawMatrices.Build(kPerDrawMatrixNames, kPerDrawMatrixAliases, CountOf(kPerDrawMatrixAliases), nullptr,
                                   0);
    s_Tables.vectors.Build(kVectorNames, kVectorAliases, CountOf(kVectorAliases), kVectorArrays,
                           CountOf(kVectorArrays));
    s_Tables.matrices.Build(kMatrixNames, kMatrixAliases, CountOf(kMatrixAliases), kMatrixArrays,
                            CountOf(kMatrixArrays));
    s_Tables.textures.Build(kTextureNames, nullptr, 0, nullptr, 0);
    s_Created = true;
}

// Nothing is freed, as the tables are static storage and the names are literals.
void BuiltinParameterNames::Destroy()
{
    s_Tables.perDrawMatrices.Clear();
    s_Tables.vectors.Clear();
    s_Tables.matrices.Clear();
    s_Tables.textures.Clear();
    s_Created = false;
}

// Searches the per-draw table, whose indices are separate from those of FindBuiltinMatrixProperty:
// "tevra_MatrixV" gives 2 here and 1 there. An index has to go back to the name getter of the same
// table.
bool FindBuiltinMatrixParam(const char* name, int32_t* index)
{
    return s_Tables.perDrawMatrices.Find(name, index);
}

bool FindBuiltinVectorParam(const char* name, int32_t* index)
{
    return s_Tables.vectors.Find(name, index);
}

// Does not know the object matrices: "tevra_ObjectToWorld" is found by FindBuiltinMatrixParam
// alone.
bool FindBuiltinMatrixProperty(const char* name, int32_t* index)
{
    return s_Tables.matrices.Find(name, index);
}

bool FindBuiltinTexture(const char* name, int32_t* index)
{
    return s_Tables.textures.Find(name, index);
}

const char* GetBuiltinMatrixParamName(int32_t index)
{
    return s_Tables.perDrawMatrices.GetName(index);
}

const char* GetBuiltinVectorName(int32_t index)
{
    return s_Tables.vectors.GetName(index);
}

const char* GetBuiltinMatrixName(int32_t index)
{
    return s_Tables.matrices.GetName(index);
}

const char* GetBuiltinTextureName(int32_t index)
{
    return s_Tables.textures.GetName(index);
}

// With index 56 the result is 4, for "tevra_ShadowSplitSpheres"; with 57 it is 1.
uint16_t GetBuiltinVectorArraySize(int32_t index)
{
    return s_Tables.vectors.GetArraySize(index);
}

uint16_t GetBuiltinMatrixArraySize(int32_t index)
{
    return s_Tables.matrices.GetArraySize(index);
}
