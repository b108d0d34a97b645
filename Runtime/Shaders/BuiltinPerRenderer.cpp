/*
 * Checks how a sub-shader lays out its per-object constant buffer and turns an accepted layout
 * into a start and size for each built-in group. BeginBuffer allocates a map of the buffer's
 * bytes, AddMember stamps each known member's group and entry into it, and Finish reads the map
 * back to place whole groups. The first failed member check is kept in m_Reason and makes the
 * later AddMember and Finish calls do nothing. The free functions answer name questions from the
 * same static tables.
 */
#include "Runtime/Shaders/BuiltinPerRenderer.h"
#include <cstring>
#include <strings.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

namespace
{
// One row of the per-draw table. A row of the value takes 16 bytes in single precision and 8 in
// half, so a 4-row matrix spans 64 bytes. indexInGroup is also the order in which Finish lays the
// group's entries out.
struct PerDrawEntry
{
    const char* name;
    int8_t group;
    int8_t indexInGroup;
    int8_t rows;
    bool halfAllowed;
};

// clang-format off
constexpr PerDrawEntry kPerDrawEntries[] = {
    {"tevra_ObjectToWorld", 0, 0, 4, false},
    {"tevra_WorldToObject", 0, 1, 4, false},
    {"tevra_LODFade", 0, 2, 1, false},
    {"tevra_WorldTransformParams", 0, 3, 1, true},
    {"tevra_RenderingLayer", 1, 0, 1, false},
    {"tevra_LightmapST", 2, 0, 1, false},
    {"tevra_DynamicLightmapST", 2, 1, 1, false},
    {"tevra_SHAr", 3, 0, 1, true},
    {"tevra_SHAg", 3, 1, 1, true},
    {"tevra_SHAb", 3, 2, 1, true},
    {"tevra_SHBr", 3, 3, 1, true},
    {"tevra_SHBg", 3, 4, 1, true},
    {"tevra_SHBb", 3, 5, 1, true},
    {"tevra_SHC", 3, 6, 1, true},
    {"tevra_ProbeVolumeParams", 4, 0, 1, false},
    {"tevra_ProbeVolumeWorldToObject", 4, 1, 4, false},
    {"tevra_ProbeVolumeSizeInv", 4, 2, 1, false},
    {"tevra_ProbeVolumeMin", 4, 3, 1, false},
    {"tevra_ProbesOcclusion", 5, 0, 1, false},
    {"tevra_MatrixPreviousM", 6, 0, 4, false},
    {"tevra_MatrixPreviousMI", 6, 1, 4, false},
    {"tevra_MotionVectorsParams", 6, 2, 1, false},
    {"tevra_SpecCube0_HDR", 7, 0, 1, true},
    {"tevra_SpecCube1_HDR", 8, 0, 1, true},
    {"tevra_LightData", 9, 0, 1, true},
    {"tevra_LightIndices", 9, 1, 2, true},
};
// clang-format on
constexpr int kPerDrawEntryCount = int(sizeof(kPerDrawEntries) / sizeof(kPerDrawEntries[0]));

constexpr const char* kPerRendererTextures[kBuiltinPerRendererTextureCount] = {
    "tevra_DynamicLightmap", "tevra_DynamicDirectionality", "tevra_Lightmap",  "tevra_LightmapInd",
    "tevra_ProbeVolumeSH",   "tevra_SpecCube0",             "tevra_SpecCube1", "tevra_ShadowMask",
};

// Cannot clash with a group number, as those run from 0 to 9.
constexpr uint8_t kFree = 0xFF;
// Constant buffers are at most this large where the device does not say.
constexpr int32_t kDefaultConstantBufferLimit = 65536;

const PerDrawEntry* FindEntry(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const PerDrawEntry& entry : kPerDrawEntries)
    {
        if (strcasecmp(entry.name, name) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace

bool IsBuiltinPerDrawName(const char* name)
{
    return FindEntry(name) != nullptr;
}

// On -1 the entry argument keeps whatever the caller had in it.
int FindBuiltinPerDrawEntry(int32_t propertyID, int& entry)
{
    FastPropertyName name;
    name.index = propertyID;
    const PerDrawEntry* found = FindEntry(name.GetName());
    if (found == nullptr)
        return -1;
    entry = found->indexInGroup;
    return found->group;
}

int FindBuiltinPerRendererTexture(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < kBuiltinPerRendererTextureCount; ++i)
    {
        if (std::strcmp(kPerRendererTextures[i], name) == 0)
            return i;
    }
    return -1;
}

bool IsPassValueOrObjectIdName(const char* name)
{
    return name != nullptr && (std::strcmp(name, "_PassValue") == 0 || std::strcmp(name, "_ObjectId") == 0);
}

int GetConstantBufferComponentSize(int dataType)
{
    static constexpr int kSizes[] = {4, 4, 1, 2, 2, 4};
    return dataType >= 0 && dataType < 6 ? kSizes[dataType] : 0;
}

PerDrawLayoutBuilder::~PerDrawLayoutBuilder()
{
    if (m_Map != nullptr)
        FreeWithLabel(m_Map, kMemTempJobAlloc);
}

void PerDrawLayoutBuilder::BeginBuffer(int32_t size)
{
    // Another stage's buffer of the same size keeps the existing map, so its members are checked
    // against those already placed.
    if (m_SizeSet)
    {
        if (size != m_Layout.bufferSize)
            m_Reason = kBatchingPerDrawSizesDiffer;
        return;
    }
    m_SizeSet = true;
    m_Layout.bufferSize = size;
    // The size comes from stored data: a buffer larger than the device binds gets no map.
    const int32_t limit = GetGraphicsCaps().maxConstantBufferSize > 0 ? GetGraphicsCaps().maxConstantBufferSize
                                                                       : kDefaultConstantBufferLimit;
    if (size < 0 || size > limit)
    {
        m_Reason = kBatchingPastBufferEnd;
        return;
    }
    if (size == 0)
        return;
    // Two bytes per buffer byte, so a 160-byte buffer needs a 320-byte map; the destructor frees
    // it under the same label.
    m_Map = static_cast<uint8_t*>(TEVRA_MALLOC(kMemTempJobAlloc, size_t(size) * 2));
    std::memset(m_Map, kFree, size_t(size) * 2);
}

// The data type and column checks come before the name lookup, so they also refuse members that
// are not in the table.
void PerDrawLayoutBuilder::AddMember(const PerDrawMember& member)
{
    if (m_Reason != kBatchingCompatible)
        return;
    if (member.dataType != 0 && member.dataType != 3)
    {
        m_Reason = kBatchingPerDrawDataType;
        return;
    }
    if (member.columns <= 2)
    {
        m_Reason = kBatchingNarrowPerDrawMember;
        return;
    }
    FastPropertyName name;
    name.index = member.name;
    const PerDrawEntry* entry = FindEntry(name.GetName());
    // A name outside the table is passed over without a reason and leaves no mark in the map.
    if (entry == nullptr)
        return;
    const bool half = member.dataType == 3;
    if (half && !entry->halfAllowed)
    {
        m_Reason = kBatchingHalfNotAllowed;
        return;
    }
    // Entries that must be single precision are not counted, so a half-precision tevra_SHAr beside
    // tevra_ObjectToWorld does not count as mixed.
    if (entry->halfAllowed)
        ++(half ? m_HalfCount : m_SingleCount);
    if (member.offset % (half ? 8 : 16) != 0)
    {
        m_Reason = half ? kBatchingMisalignedHalf : kBatchingMisalignedSingle;
        return;
    }
    // The extent comes from the table's rows. The sum is made in 64 bits, so an offset near the
    // 32-bit limit cannot wrap and pass the test.
    const int64_t extent = int64_t(entry->rows) * (half ? 8 : 16);
    if (m_Map == nullptr || member.offset < 0 || int64_t(member.offset) + extent > m_Layout.bufferSize)
    {
        m_Reason = kBatchingPastBufferEnd;
        return;
    }
    for (int64_t byte = member.offset; byte < member.offset + extent; ++byte)
    {
        uint8_t* cell = m_Map + byte * 2;
        // Bytes already held by the same group may be stamped again, which lets several stages
        // declare the same member; another group's bytes end the check.
        if (cell[0] != kFree && cell[0] != uint8_t(entry->group))
        {
            m_Reason = kBatchingGroupNotContiguous;
            return;
        }
        cell[0] = uint8_t(entry->group);
        cell[1] = uint8_t(entry->indexInGroup);
    }
}

void PerDrawLayoutBuilder::Finish()
{
    if (m_Reason != kBatchingCompatible)
        return;
    // Group sizes below use one width for all entries that allow half, so both widths in one
    // buffer would give no single layout.
    if (m_HalfCount > 0 && m_SingleCount > 0)
    {
        m_Reason = kBatchingMixedPrecision;
        return;
    }
    m_Layout.usesHalf = m_HalfCount > 0;
    if (m_Map == nullptr)
        return;
    for (int32_t byte = 0; byte < m_Layout.bufferSize; ++byte)
    {
        const uint8_t group = m_Map[byte * 2];
        // The mask bit skips the remaining bytes of a group that was placed from its first marked
        // byte.
        if (group == kFree || (m_Layout.groupMask & (1u << group)) != 0)
            continue;
        // The group's size from its table entries, and where it starts given the entry met.
        int32_t size = 0, before = 0;
        const uint8_t entryIndex = m_Map[byte * 2 + 1];
        // A shader may declare part of a group, so the rest is reserved too. With just
        // tevra_DynamicLightmapST at byte 176, the 16 bytes of tevra_LightmapST go before it:
        // start 160, size 32.
        for (int i = 0; i < kPerDrawEntryCount; ++i)
        {
            const PerDrawEntry& entry = kPerDrawEntries[i];
            if (entry.group != group)
                continue;
            const int32_t bytes = entry.rows * (entry.halfAllowed && m_Layout.usesHalf ? 8 : 16);
            if (entry.indexInGroup < entryIndex)
                before += bytes;
            size += bytes;
        }
        const int32_t start = byte - before;
        if (start < 0 || start + size > m_Layout.bufferSize)
        {
            m_Reason = kBatchingGroupNotContiguous;
            return;
        }
        // The undeclared entries' bytes may be free, but none may belong to another group, or
        // writing the whole group would overwrite it.
        for (int32_t at = start; at < start + size; ++at)
        {
            const uint8_t owner = m_Map[at * 2];
            if (owner != kFree && owner != group)
            {
                m_Reason = kBatchingGroupNotContiguous;
                return;
            }
        }
        m_Layout.groupMask |= 1u << group;
        m_Layout.groupStart[group] = start;
        m_Layout.groupSize[group] = size;
    }
}

void PerDrawLayoutBuilder::CopyTo(PerDrawLayout& layout) const
{
    layout = m_Layout;
}
