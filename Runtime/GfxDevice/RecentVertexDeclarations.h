#pragma once
// A four-entry most-recently-used cache of vertex declarations in front of the device's
// declaration cache, for hot callers that ask for the same few layouts over and over (mesh
// formats, batches, sprites). Not thread-safe: each owner asks from one thread.
#include <cstdint>
#include "Runtime/GfxDevice/VertexDeclaration.h"

class GfxDevice;

class RecentVertexDeclarations
{
public:
    static constexpr int kEntryCount = 4;

    RecentVertexDeclarations();

    // The layout's declaration: a hit moves the entry to the front; a miss asks the device
    // (GetVertexDeclaration), takes the first unused entry or the least recently used one, and
    // keeps the answer (a null one too) at the front.
    VertexDeclaration* Get(const VertexChannelsInfo& layout, GfxDevice& device);

private:
    static constexpr uint8_t kUnused = 255;

    struct Entry
    {
        VertexChannelsInfo layout;
        VertexDeclaration* declaration;
    };

    Entry m_Entries[kEntryCount];
    uint8_t m_Order[kEntryCount]; // entry indices, most recently used first
};
