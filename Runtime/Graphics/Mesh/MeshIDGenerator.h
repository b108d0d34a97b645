#pragma once
// The IDs that tell meshes apart in render nodes and batches: 24-bit, starting at 1 (0 is no
// mesh), a freed ID handed out again before new ones. Main thread only.
#include <cstdint>

uint32_t AllocateMeshID();
void FreeMeshID(uint32_t id);
