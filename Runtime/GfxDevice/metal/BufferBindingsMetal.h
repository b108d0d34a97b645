#pragma once
// Every buffer a Metal draw or dispatch uses reaches its encoder through this one object: it
// mirrors, per stage (0 compute, 1 vertex, 2 fragment) and slot, the buffer and offset the
// encoder has, and sends only changes, merging neighbouring slots into one ranged call. It also
// owns the bound programs' constant buffers: their bytes live in blocks of five arenas carved from
// scratch buffer 0, and a block the GPU may already read is never written in place (the write
// copies the block first). Runs on the thread that owns the device; nothing is locked.
//
//   bindings.AddConstantBuffer(key, 64, false, kMetalStageVertex, 1);
//   bindings.WriteConstants(bindings.FindConstantBuffer(key), 0, matrix, 64);
//   bindings.BindConstantBuffers();
//   bindings.Flush(false, kMetalStageVertex, kMetalStageFragment + 1);
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

class MetalCommandContext;

enum MetalBindingStage : int
{
    kMetalStageCompute = 0,
    kMetalStageVertex = 1,
    kMetalStageFragment = 2,
    kMetalBindingStageCount = 3,
};
constexpr int kMetalBufferSlotCount = 31;

enum ArenaState : uint32_t
{
    kArenaIdle = 0,
    kArenaNeedsLayout = 1,
    kArenaWritten = 2,
    kArenaBound = 3,
    kArenaNeedsRebind = 4,
};
constexpr int kConstantBufferArenaCount = 5;

// Slots changed since the last flush (pending) and since the last reset; empty while first < 0.
struct BindingRange
{
    int32_t firstSinceReset = -1;
    int32_t firstPending = -1;
    int32_t lastSinceReset = 0;
    int32_t lastPending = 0;
};

struct ConstantBufferArena
{
    ScratchAllocation allocation;
    // Start and size of the current block within the allocation.
    uint32_t cursor = 0;
    uint32_t blockSize = 0;
    uint32_t state = kArenaIdle;
};

struct ConstantBufferEntry
{
    // (size << 32) | property name id (a compute program's ordinal; external: size << 32 alone).
    uint64_t key = 0;
    uint32_t arena = 0;
    uint32_t size = 0;
    // 64-aligned offset in the arena's block (external: the offset in the caller's buffer).
    uint32_t offset = 0;
    // Slot per stage; entries 3 to 5 are carried but never bound here.
    int32_t bindIndex[6] = {-1, -1, -1, -1, -1, -1};
};

// The key of a constant buffer: byte size in the high half, name id in the low half.
inline uint64_t MakeConstantBufferKey(int32_t nameID, uint32_t size)
{
    return (static_cast<uint64_t>(size) << 32) | static_cast<uint32_t>(nameID);
}

class BufferBindingsMetal
{
public:
    BufferBindingsMetal();
    ~BufferBindingsMetal();
    BufferBindingsMetal(const BufferBindingsMetal&) = delete;
    BufferBindingsMetal& operator=(const BufferBindingsMetal&) = delete;

    void SetContext(MetalCommandContext* context) { m_Context = context; }
    void SetScratch(MetalScratchBuffer* scratch) { m_Scratch = scratch; }

    // Binding table. A slot of 31 or more, or a stage outside 0 to 2, is refused with an error.
    void SetBuffer(int stage, int slot, MTLBuffer* buffer, int32_t offset, uint32_t flushNow)
    {
        // A redundant binding costs two comparisons and sends nothing.
        if (flushNow == 0 && static_cast<unsigned>(stage) < kMetalBindingStageCount &&
            static_cast<unsigned>(slot) < kMetalBufferSlotCount && buffer == m_BoundBuffers[stage][slot] &&
            offset == m_BoundOffsets[stage][slot])
            return;
        SetBufferChanged(stage, slot, buffer, offset, flushNow);
    }
    void Flush(bool sinceReset, int firstStage, int lastStage);
    void ResetBindings();

    // Constant buffers.
    void ClearConstantBuffers();
    void AddConstantBuffer(uint64_t key, uint32_t size, bool kindIsOne, int stage, int slot);
    int FindConstantBuffer(uint64_t key) const;
    void ResizeConstantBuffer(uint64_t key, uint32_t size);
    void BindExternalConstantBuffer(int stage, int slot, int arena, uint32_t size, const ScratchAllocation& allocation,
                                    uint32_t offset);
    // True when bytes were written; a write past the entry's size is refused with an error.
    bool WriteConstants(int entry, uint32_t offsetInEntry, const void* data, uint32_t length);
    void BindConstantBuffers();
    void BindBuiltinPerDrawBuffers();
    void BindVertexConstantBuffersForCompute(int shaderType);
    void UnbindConstantBufferSlot(int slot, int shaderType);
    void SaveArenaContents(const uint8_t* pointers[kConstantBufferArenaCount], uint32_t sizes[kConstantBufferArenaCount]) const;
    void RestoreArenaContents(const uint8_t* const pointers[kConstantBufferArenaCount],
                              const uint32_t sizes[kConstantBufferArenaCount]);

    void ResetForNewFrame();
    void AbandonAllocations();
    // Drops every arena's allocation (the device's teardown, before its scratch buffers go).
    void ReleaseAllocations();

    // The built-in keys and the entries that carry them.
    uint64_t GetDrawCallInfoKey() const { return m_DrawCallInfoKey; }
    uint64_t GetStereoEyeIndexKey() const { return m_StereoEyeIndexKey; }
    uint64_t GetStereoGlobalsKey() const { return m_StereoGlobalsKey; }
    int GetDrawCallInfoEntry() const { return m_DrawCallInfoEntry; }
    int GetStereoGlobalsEntry() const { return m_StereoGlobalsEntry; }
    int GetStereoEyeIndexEntry() const { return m_StereoEyeIndexEntry; }

    int GetEntryCount() const { return static_cast<int>(m_Entries.size()); }
    const ConstantBufferEntry& GetEntry(int index) const { return m_Entries[index]; }
    const ConstantBufferArena& GetArena(int index) const { return m_Arenas[index]; }
    // The CPU address of an entry's bytes in its arena's current block (null when none).
    const uint8_t* GetEntryBytes(int entry) const;
    // The GPU offset of an entry in its arena's buffer.
    uint64_t GetEntryGpuOffset(int entry) const;
    MTLBuffer* GetBoundBuffer(int stage, int slot) const { return m_BoundBuffers[stage][slot]; }
    int64_t GetBoundOffset(int stage, int slot) const { return m_BoundOffsets[stage][slot]; }

private:
    void SetBufferChanged(int stage, int slot, MTLBuffer* buffer, int32_t offset, uint32_t flushNow);
    void LayoutArena(int arena);
    bool EnsureSpace(int arena);
    bool TakeAllocation(int arena, uint32_t minimum);
    uint8_t* BlockAddress(int arena) const;
    void BindEntry(const ConstantBufferEntry& entry, int stage);

    ConstantBufferArena m_Arenas[kConstantBufferArenaCount];
    dynamic_array<ConstantBufferEntry> m_Entries;
    int32_t m_DrawCallInfoEntry = -1;
    int32_t m_StereoGlobalsEntry = -1;
    int32_t m_StereoEyeIndexEntry = -1;
    MTLBuffer* m_BoundBuffers[kMetalBindingStageCount][kMetalBufferSlotCount] = {};
    int64_t m_BoundOffsets[kMetalBindingStageCount][kMetalBufferSlotCount] = {};
    BindingRange m_BufferRanges[kMetalBindingStageCount];
    BindingRange m_OffsetRanges[kMetalBindingStageCount];
    MetalScratchBuffer* m_Scratch = nullptr;
    MetalCommandContext* m_Context = nullptr;
    uint64_t m_DrawCallInfoKey = 0;
    uint64_t m_StereoEyeIndexKey = 0;
    uint64_t m_StereoGlobalsKey = 0;
};
