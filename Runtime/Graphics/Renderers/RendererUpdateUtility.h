#pragma once
// The per-renderer record the renderer update manager keeps for each registered renderer: the
// renderer's handle, the index of its slot in the manager's lists (-1 until it has one) and a
// value the manager keeps with it. Each renderer type registers these callbacks.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"

struct RendererUpdateRecord
{
    uint64_t handle;
    int64_t index;
    uint64_t value;
};
static_assert(sizeof(RendererUpdateRecord) == 24, "the update record is 24 bytes");

namespace RendererUpdateUtility
{
// A record for the renderer's handle, 8-byte aligned, in the caller's memory label.
RendererUpdateRecord* CreateRecord(uint64_t rendererHandle, MemLabelId label);
// Frees a record made with the same label; null is ignored.
void DestroyRecord(RendererUpdateRecord* record, MemLabelId label);
} // namespace RendererUpdateUtility
