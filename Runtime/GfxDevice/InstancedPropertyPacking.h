#pragma once
// The packers that fill instancing constant buffers: for a range of instances, every record of
// an instanced property list is written at its offset in each instance's struct, one stride
// apart. Instances are either render nodes batched together (their values come from the nodes,
// their renderers' property records and the per-instance lighting entries the batcher lays out)
// or the instances of one draw call (their values come from the call's property arrays).
//
//   uint8_t* bases[] = {cbMemory};
//   PackInstancedPropertiesFromNodes(list, bases, first, count, sharedSheet, source);
//
// Both run as job bodies: they write only the structs of their own instances and read
// everything else.
#include <cstdint>
#include <cstring>
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Camera/RenderNodeQueue.h"

class InstancedPropertyList;
class ShaderPropertySheet;
struct InstancedDrawCallData;

// A 16-byte slot of a per-instance entry. The entry's first slot holds the instance's batch
// item (node, sub-mesh and material index, RenderNodeBatch.h); lighting slots hold four floats.
struct InstanceEntrySlot
{
    float values[4];
};
static_assert(sizeof(InstanceEntrySlot) == sizeof(RenderBatchItem), "a batch item fills one slot");

inline RenderBatchItem ReadBatchItem(const InstanceEntrySlot& slot)
{
    RenderBatchItem item;
    std::memcpy(&item, &slot, sizeof(item));
    return item;
}
inline void WriteBatchItem(InstanceEntrySlot& slot, const RenderBatchItem& item)
{
    std::memcpy(&slot, &item, sizeof(item));
}

struct InstancedNodeSource
{
    const InstanceEntrySlot* entries = nullptr;
    // Slots per entry.
    int stride = 1;
    const RenderNode* nodes = nullptr;
    uint32_t nodeCount = 0;
    // Built-in groups that must not be merged.
    uint32_t noMergeMask = 0;
    // Slot offsets inside an entry of SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC, the probes
    // occlusion and the two lightmap scale-offsets.
    int shSlots[7] = {};
    int occlusionSlot = 0;
    int lightmapSlots[2] = {};
};

enum InstancedValueSource : int
{
    kInstancedValueInInstanceSheet = 0,
    kInstancedValueInSharedSheet = 1,
    kInstancedValueNotFound = 2,
};

// Looks a name up under a sheet kind in the instance sheet, then the shared one (either may be
// null). offset receives the value's byte offset in the sheet that has it (0 when none does).
InstancedValueSource FindInstancedPropertyValue(int32_t nameID, int sheetKind, const ShaderPropertySheet* instanceSheet,
                                                const ShaderPropertySheet* sharedSheet, uint32_t& offset);

// True when the entry's node is a sprite renderer's; otherwise warns (once per call) that sprite
// values are undefined for it.
bool IsSpriteRendererNode(const InstanceEntrySlot& entry, const RenderNode* nodes, uint32_t nodeCount);

// destinations[cb]: where the struct of instance firstInstance starts in buffer cb's memory.
void PackInstancedPropertiesFromNodes(const InstancedPropertyList& list, uint8_t* const* destinations,
                                      int firstInstance, int instanceCount, const ShaderPropertySheet* sharedSheet,
                                      const InstancedNodeSource& source);
// Instances are counted from the call's first: instance firstInstance + i of the call goes to
// the i-th struct from the destinations.
void PackInstancedPropertiesFromCall(const InstancedPropertyList& list, uint8_t* const* destinations, int firstInstance,
                                     int instanceCount, const ShaderPropertySheet* sharedSheet,
                                     const InstancedDrawCallData& call);
