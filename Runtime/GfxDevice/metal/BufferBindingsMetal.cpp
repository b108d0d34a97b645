/*
 * Shadows the Metal encoder's buffer slots and manages the constant-buffer blocks that are bound
 * through them. Adding or resizing a constant buffer marks its arena for layout, and the first
 * write lays the arena out and fills its block. Binding then records each entry's buffer and
 * offset in the slot table, and Flush sends the changed slots to the encoder. An arena's state
 * ties these steps together: it decides whether a write may go in place, must move to a fresh
 * block, or must wait for a layout. Clearing or starting a new frame drops all entries, so they
 * must be added again before they can be written.
 */
#include "Runtime/GfxDevice/metal/BufferBindingsMetal.h"
#include <algorithm>
#include <cstring>
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/metal/MetalCommandContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

namespace
{
// Arena allocations are multiples of this size, so successive small blocks can share one
// allocation before another is taken.
constexpr uint32_t kBindingsAllocationGranule = 262144;
constexpr uint32_t kBindingsEntryAlignment = 64;
// Longest write, in bytes, that is compared with the current contents; longer ones are copied
// without a look.
constexpr uint32_t kBindingsCompareLimit = 64;

// Widens one contiguous range rather than keeping a set: marking slot 5 and then slot 2 leaves 2
// to 5 pending. Slots 3 and 4 are then sent as well, with the values the table already holds for
// them.
void BindingRangeMark(BindingRange& range, int32_t slot)
{
    if (range.firstPending < 0)
    {
        range.firstPending = slot;
        range.lastPending = slot;
    }
    else
    {
        range.firstPending = std::min(range.firstPending, slot);
        range.lastPending = std::max(range.lastPending, slot);
    }
    if (range.firstSinceReset < 0)
    {
        range.firstSinceReset = range.firstPending;
        range.lastSinceReset = range.lastPending;
    }
    else
    {
        range.firstSinceReset = std::min(range.firstSinceReset, range.firstPending);
        range.lastSinceReset = std::max(range.lastSinceReset, range.lastPending);
    }
}

// Only a negative first slot means empty, so the last slot's 0 carries no meaning. The since-reset
// half is kept, which lets a later Flush resend everything set since the reset.
void BindingRangeClearPending(BindingRange& range)
{
    range.firstPending = -1;
    range.lastPending = 0;
}

// The sum is formed in 64 bits so that adding multiple - 1 cannot wrap. With a multiple of 64, 100
// becomes 128, 128 stays 128 and 0 stays 0.
uint32_t BindingsRoundUp(uint64_t value, uint32_t multiple)
{
    return static_cast<uint32_t>((value + multiple - 1) / multiple * multiple);
}

bool BindingsSlotValid(int stage, int slot)
{
    return stage >= 0 && stage < kMetalBindingStageCount && slot >= 0 && slot < kMetalBufferSlotCount;
}
} // namespace

BufferBindingsMetal::BufferBindingsMetal() : m_Entries(kMemGfxDevice)
{
    // The size is part of each key, so AddConstantBuffer recognises a built-in only when name and
    // size both match. A buffer with one of these names but another size is treated as an ordinary
    // one.
    m_DrawCallInfoKey = MakeConstantBufferKey(FastPropertyName::FromName("TevraDrawCallInfo").index, 16);
    m_StereoEyeIndexKey = MakeConstantBufferKey(FastPropertyName::FromName("TevraStereoEyeIndex").index, 16);
    m_StereoGlobalsKey = MakeConstantBufferKey(FastPropertyName::FromName("TevraStereoGlobals").index, 1088);
}

BufferBindingsMetal::~BufferBindingsMetal()
{
    for (ConstantBufferArena& arena : m_Arenas)
        arena.allocation.Release();
    ResetBindings();
}

// The table stores plain pointers and takes no reference to the buffer.
void BufferBindingsMetal::SetBufferChanged(int stage, int slot, MTLBuffer* buffer, int32_t offset, uint32_t flushNow)
{
    FAIL_IF(!BindingsSlotValid(stage, slot), "Metal: buffer binding at stage %d, slot %d is out of range (31 slots)",
            stage, slot);
    if (buffer != m_BoundBuffers[stage][slot])
    {
        m_BoundBuffers[stage][slot] = buffer;
        // A new buffer marks both ranges, so the offset range covers every pending slot. Flush
        // relies on this: it takes its extent from the offset range and uses the buffer range only
        // to see whether a buffer changed.
        BindingRangeMark(m_BufferRanges[stage], slot);
        m_BoundOffsets[stage][slot] = offset;
        BindingRangeMark(m_OffsetRanges[stage], slot);
        if (flushNow != 0)
            Flush(false, stage, stage);
    }
    else if (offset != m_BoundOffsets[stage][slot])
    {
        m_BoundOffsets[stage][slot] = offset;
        BindingRangeMark(m_OffsetRanges[stage], slot);
        // With no buffer change pending in the stage, a new offset goes out at once, even when
        // flushNow is 0, and so can use the cheaper offset-only call. Otherwise it waits to be
        // merged with the pending buffers, unless bit 0 of flushNow is set.
        if (m_BufferRanges[stage].firstPending < 0 || (flushNow & 1) != 0)
            Flush(false, stage, stage);
    }
    else if (flushNow != 0)
        Flush(false, stage, stage);
}

void BufferBindingsMetal::Flush(bool sinceReset, int firstStage, int lastStage)
{
    if (firstStage > lastStage || firstStage > 2 || firstStage < 0)
        return;
    // The extra bound on s lets callers pass a last stage beyond fragment, such as 3, without
    // reading past the per-stage arrays.
    for (int s = firstStage; s <= lastStage && s <= 2; ++s)
    {
        const BindingRange& range = m_OffsetRanges[s];
        const int32_t first = sinceReset ? range.firstSinceReset : range.firstPending;
        const int32_t last = sinceReset ? range.lastSinceReset : range.lastPending;
        if (first < 0)
            continue;
        const int32_t count = last - first + 1;
        // An offset-only call needs the encoder to hold the right buffer already. That rules it
        // out for a since-reset flush, which resends whole bindings, and whenever a buffer change
        // is pending.
        const bool offsetOnly = count == 1 && !sinceReset && m_BufferRanges[s].firstPending < 0;
        // Slots are validated before they are marked, so a range spans at most all 31 slots and
        // fits here. Changes to slots 1 and 3 give first 1 and count 3.
        uint64_t sent[kMetalBufferSlotCount];
        for (int32_t i = 0; i < count; ++i)
            sent[i] = static_cast<uint64_t>(m_BoundOffsets[s][first + i]);
        MTLBuffer* const* buffers = &m_BoundBuffers[s][first];
        const MTLRange slots{static_cast<uint64_t>(first), static_cast<uint64_t>(count)};
        if (s == kMetalStageCompute)
        {
            MTLComputeCommandEncoder* encoder = m_Context != nullptr ? m_Context->GetComputeEncoder() : nullptr;
            if (encoder != nullptr)
            {
                if (offsetOnly)
                    encoder->setBufferOffset(sent[0], first);
                else if (count == 1)
                    encoder->setBuffer(buffers[0], sent[0], first);
                else
                    encoder->setBuffers(buffers, sent, slots);
            }
        }
        else if (MTLRenderCommandEncoder* encoder = m_Context != nullptr ? m_Context->GetRenderEncoder() : nullptr)
        {
            const bool vertex = s == kMetalStageVertex;
            if (offsetOnly)
                vertex ? encoder->setVertexBufferOffset(sent[0], first) : encoder->setFragmentBufferOffset(sent[0], first);
            else if (count == 1)
                vertex ? encoder->setVertexBuffer(buffers[0], sent[0], first)
                       : encoder->setFragmentBuffer(buffers[0], sent[0], first);
            else
                vertex ? encoder->setVertexBuffers(buffers, sent, slots) : encoder->setFragmentBuffers(buffers, sent, slots);
        }
        // Pending changes are cleared even if there was no encoder to receive them. The
        // since-reset range still includes those slots, so a Flush with sinceReset true sends
        // them.
        BindingRangeClearPending(m_BufferRanges[s]);
        BindingRangeClearPending(m_OffsetRanges[s]);
    }
}

void BufferBindingsMetal::ResetBindings()
{
    for (int s = 0; s < kMetalBindingStageCount; ++s)
    {
        for (int i = 0; i < kMetalBufferSlotCount; ++i)
        {
            m_BoundBuffers[s][i] = nullptr;
            m_BoundOffsets[s][i] = 0;
        }
        m_BufferRanges[s] = BindingRange();
        m_OffsetRanges[s] = BindingRange();
    }
    // Laid-out arenas keep their blocks but must enter the emptied table again, which
    // BindConstantBuffers does for this state. Idle arenas and those awaiting layout have no
    // current block to rebind.
    for (ConstantBufferArena& arena : m_Arenas)
        if (arena.state == kArenaWritten || arena.state == kArenaBound)
            arena.state = kArenaNeedsRebind;
}

// Allocations and cursors survive, so the next layout continues after the blocks already used. The
// remembered built-in indices must go along with the entries they point into.
void BufferBindingsMetal::ClearConstantBuffers()
{
    m_Entries.clear();
    for (ConstantBufferArena& arena : m_Arenas)
        arena.state = kArenaIdle;
    m_DrawCallInfoEntry = m_StereoGlobalsEntry = m_StereoEyeIndexEntry = -1;
}

void BufferBindingsMetal::AddConstantBuffer(uint64_t key, uint32_t size, bool kindIsOne, int stage, int slot)
{
    FAIL_IF(!BindingsSlotValid(stage, slot), "Metal: constant buffer binding at stage %d, slot %d is out of range (31 slots)",
            stage, slot);
    const int existing = FindConstantBuffer(key);
    if (existing >= 0)
    {
        // A known buffer only gains a slot for this stage. Its size and offset do not change, so
        // the arena needs no new layout and its bytes stay valid.
        m_Entries[existing].bindIndex[stage] = slot;
        return;
    }
    const int32_t index = static_cast<int32_t>(m_Entries.size());
    uint32_t arena = 0;
    // This test comes first, so a buffer flagged this way goes to arena 1 even if its key is a
    // built-in one, and no built-in index is recorded for it. Stereo globals have their index
    // remembered but stay in arena 0 with the ordinary buffers.
    if (kindIsOne)
        arena = 1;
    else if (key == m_DrawCallInfoKey)
    {
        arena = 4;
        m_DrawCallInfoEntry = index;
    }
    else if (key == m_StereoEyeIndexKey)
    {
        arena = 4;
        m_StereoEyeIndexEntry = index;
    }
    else if (key == m_StereoGlobalsKey)
        m_StereoGlobalsEntry = index;
    ConstantBufferEntry entry;
    entry.key = key;
    entry.arena = arena;
    entry.size = size;
    entry.bindIndex[stage] = slot;
    m_Entries.push_back(entry);
    m_Arenas[arena].state = kArenaNeedsLayout;
}

// Entries are only appended until ClearConstantBuffers, so a returned index stays valid until
// then, even across a resize.
int BufferBindingsMetal::FindConstantBuffer(uint64_t key) const
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].key == key)
            return static_cast<int>(i);
    return -1;
}

void BufferBindingsMetal::ResizeConstantBuffer(uint64_t key, uint32_t size)
{
    const int index = FindConstantBuffer(key);
    if (index < 0)
        return;
    ConstantBufferEntry& entry = m_Entries[index];
    entry.size = size;
    // The key embeds the size, so it changes too: a 64-byte buffer with name id 7 goes from (64 <<
    // 32) | 7 to (128 << 32) | 7 when resized to 128. Lookups must use the new key from here on.
    entry.key = (static_cast<uint64_t>(size) << 32) | (entry.key & 0xFFFFFFFFull);
    m_Arenas[entry.arena].state = kArenaNeedsLayout;
}

void BufferBindingsMetal::BindExternalConstantBuffer(int stage, int slot, int arena, uint32_t size,
                                                     const ScratchAllocation& allocation, uint32_t offset)
{
    FAIL_IF(!BindingsSlotValid(stage, slot) || arena < 0 || arena >= kConstantBufferArenaCount,
            "Metal: external constant buffer at stage %d, slot %d, arena %d is out of range", stage, slot, arena);
    int found = -1;
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].bindIndex[stage] == slot)
        {
            found = static_cast<int>(i);
            break;
        }
    // An entry of another arena gives up the slot for this stage, so it cannot be bound over the
    // external buffer. Its slots in other stages are kept.
    if (found >= 0 && m_Entries[found].arena != static_cast<uint32_t>(arena))
    {
        m_Entries[found].bindIndex[stage] = -1;
        found = -1;
    }
    if (found < 0)
    {
        ConstantBufferEntry entry;
        entry.key = static_cast<uint64_t>(size) << 32;
        entry.arena = static_cast<uint32_t>(arena);
        entry.size = size;
        m_Entries.push_back(entry);
        found = static_cast<int>(m_Entries.size()) - 1;
    }
    ConstantBufferArena& target = m_Arenas[arena];
    MTLBuffer* buffer = allocation.buffer;
    // Retaining before the old allocation is released keeps the buffer alive when both are the
    // same one. The arena then owns a reference of its own.
    if (buffer != nullptr)
        buffer->retain();
    target.allocation.Release();
    target.allocation = allocation;
    target.allocation.buffer = buffer;
    // With the cursor at 0, the entry's offset alone places it within the caller's allocation. The
    // written state skips layout, which would replace that offset, and makes the next
    // BindConstantBuffers bind the entry.
    target.cursor = 0;
    target.blockSize = 0;
    target.state = kArenaWritten;
    m_Entries[found].bindIndex[stage] = slot;
    m_Entries[found].offset = offset;
}

uint8_t* BufferBindingsMetal::BlockAddress(int arena) const
{
    const ConstantBufferArena& a = m_Arenas[arena];
    return a.allocation.contents != nullptr ? a.allocation.contents + a.allocation.offset + a.cursor : nullptr;
}

bool BufferBindingsMetal::TakeAllocation(int arena, uint32_t minimum)
{
    ConstantBufferArena& a = m_Arenas[arena];
    a.cursor = 0;
    // A minimum of 0 still yields one full granule; 512 gives 262144 and 300000 gives 524288.
    const uint32_t size = BindingsRoundUp(minimum == 0 ? 1 : minimum, kBindingsAllocationGranule);
    if (m_Scratch == nullptr || m_Scratch->Allocate(size, &a.allocation, kBindingsEntryAlignment) == nullptr ||
        a.allocation.contents == nullptr)
    {
        // Nothing valid to write through: the arena holds no allocation until one succeeds.
        a.allocation.Release();
        return false;
    }
    return true;
}

// Keeps the cursor if the block fits behind it, else starts a new allocation at cursor 0. A
// 1024-byte block at 261120 just fits in 262144 bytes; the next one does not. The current
// allocation may be replaced or released here, so a caller still needing its bytes must hold a
// reference.
bool BufferBindingsMetal::EnsureSpace(int arena)
{
    const ConstantBufferArena& a = m_Arenas[arena];
    if (a.allocation.contents != nullptr && uint64_t(a.cursor) + a.blockSize <= a.allocation.size)
        return true;
    return TakeAllocation(arena, a.blockSize);
}

void BufferBindingsMetal::LayoutArena(int arena)
{
    ConstantBufferArena& a = m_Arenas[arena];
    // Steps past the old block, which the GPU may still be reading. Nothing is copied to the new
    // one, so every buffer of the arena has to be written again after a layout.
    a.cursor += a.blockSize;
    a.blockSize = 0;
    for (ConstantBufferEntry& entry : m_Entries)
    {
        if (entry.arena != static_cast<uint32_t>(arena))
            continue;
        // Entries are packed in the order they were added, each starting on a 64-byte boundary.
        // Sizes 100 and 16 give offsets 0 and 128 and a block of 192 bytes.
        entry.offset = a.blockSize;
        a.blockSize = BindingsRoundUp(uint64_t(a.blockSize) + entry.size, kBindingsEntryAlignment);
    }
    EnsureSpace(arena);
    a.state = kArenaWritten;
}

// False does not always mean failure: it is also returned when a short write matches the bytes
// already there.
bool BufferBindingsMetal::WriteConstants(int entryIndex, uint32_t offsetInEntry, const void* data, uint32_t length)
{
    FAIL_IF_V(entryIndex < 0 || entryIndex >= static_cast<int>(m_Entries.size()) || data == nullptr, false,
              "Metal: constant write to entry %d of %d", entryIndex, static_cast<int>(m_Entries.size()));
    const ConstantBufferEntry& entry = m_Entries[entryIndex];
    // Adding in 64 bits stops a huge offset from wrapping past the check: 0xFFFFFFF0 plus 32 would
    // be 16 in 32 bits.
    FAIL_IF_V(uint64_t(offsetInEntry) + length > entry.size, false,
              "Metal: constant write of %u bytes at %u passes the end of a %u-byte constant buffer", length, offsetInEntry,
              entry.size);
    const int arena = static_cast<int>(entry.arena);
    ConstantBufferArena& a = m_Arenas[arena];
    if (a.state == kArenaIdle)
        return false;
    if (a.state == kArenaNeedsLayout)
        LayoutArena(arena);
    uint8_t* block = BlockAddress(arena);
    // A layout whose allocation failed has no block to write to.
    if (block == nullptr)
        return false;
    uint8_t* dst = block + entry.offset + offsetInEntry;
    if (a.state == kArenaBound || a.state == kArenaNeedsRebind)
    {
        if (length <= kBindingsCompareLimit && memcmp(dst, data, length) == 0)
            return false;
        // The GPU may read the current block: the write goes to a copy of it.
        const uint8_t* oldBlock = block;
        const uint32_t blockSize = a.blockSize;
        // EnsureSpace may replace or release the arena's allocation, so this extra reference keeps
        // the old bytes readable until they are copied. Both exits below give it back.
        ScratchAllocation old = a.allocation;
        if (old.buffer != nullptr)
            old.buffer->retain();
        a.cursor += a.blockSize;
        if (!EnsureSpace(arena))
        {
            old.Release();
            return false;
        }
        block = BlockAddress(arena);
        // The whole block is copied, not just this entry, because all entries of the arena are
        // addressed from the shared cursor. With 192-byte blocks, moving from cursor 0 to 192 puts
        // an entry at offset 128 at 320.
        memmove(block, oldBlock, blockSize);
        old.Release();
        // Further writes now go straight into this block until it is bound, and the next bind
        // picks up the moved offsets.
        a.state = kArenaWritten;
        dst = block + entry.offset + offsetInEntry;
    }
    if (length == 8)
    {
        uint64_t value;
        memcpy(&value, data, 8);
        memcpy(dst, &value, 8);
    }
    else if (length == 4)
    {
        uint32_t value;
        memcpy(&value, data, 4);
        memcpy(dst, &value, 4);
    }
    else
        memcpy(dst, data, length);
    return true;
}

// If only the block moved within the same buffer, SetBuffer sees a pure offset change and may send
// it immediately, despite the 0 passed for flushNow.
void BufferBindingsMetal::BindEntry(const ConstantBufferEntry& entry, int stage)
{
    const ConstantBufferArena& a = m_Arenas[entry.arena];
    const uint64_t offset = uint64_t(a.allocation.offset) + a.cursor + entry.offset;
    SetBuffer(stage, entry.bindIndex[stage], a.allocation.buffer, static_cast<int32_t>(offset), 0);
}

void BufferBindingsMetal::BindConstantBuffers()
{
    // States stay untouched during this loop because several entries can share an arena; marking
    // it bound at the first one would skip the rest.
    for (const ConstantBufferEntry& entry : m_Entries)
    {
        const uint32_t state = m_Arenas[entry.arena].state;
        if (state != kArenaWritten && state != kArenaNeedsRebind)
            continue;
        for (int stage = 0; stage < kMetalBindingStageCount; ++stage)
            if (entry.bindIndex[stage] >= 0)
                BindEntry(entry, stage);
    }
    // Arena 4 is left out, since BindBuiltinPerDrawBuffers decides when that one counts as bound.
    for (int arena = 0; arena < 4; ++arena)
        if (m_Arenas[arena].state != kArenaIdle && m_Arenas[arena].state != kArenaBound)
            m_Arenas[arena].state = kArenaBound;
}

void BufferBindingsMetal::BindBuiltinPerDrawBuffers()
{
    ConstantBufferArena& a = m_Arenas[4];
    if (a.state == kArenaIdle || a.state == kArenaBound)
        return;
    // Offsets are only meaningful after a layout, so it has to happen before the entries are
    // bound.
    if (a.state == kArenaNeedsLayout)
        LayoutArena(4);
    for (int index : {m_DrawCallInfoEntry, m_StereoEyeIndexEntry})
    {
        if (index < 0)
            continue;
        for (int stage = 0; stage < kMetalBindingStageCount; ++stage)
            if (m_Entries[index].bindIndex[stage] >= 0)
                BindEntry(m_Entries[index], stage);
    }
    a.state = kArenaBound;
}

// Reads each entry's slot from the given shader type's column but binds it on the compute encoder.
// Arena states are not changed, so a later BindConstantBuffers still binds the same arenas for
// their own stages.
void BufferBindingsMetal::BindVertexConstantBuffersForCompute(int shaderType)
{
    FAIL_IF(shaderType < 0 || shaderType >= 6, "Metal: shader type %d has no constant-buffer column", shaderType);
    for (const ConstantBufferEntry& entry : m_Entries)
    {
        if (m_Arenas[entry.arena].state == kArenaNeedsLayout || entry.bindIndex[shaderType] < 0)
            continue;
        const ConstantBufferArena& a = m_Arenas[entry.arena];
        const uint64_t offset = uint64_t(a.allocation.offset) + a.cursor + entry.offset;
        SetBuffer(kMetalStageCompute, entry.bindIndex[shaderType], a.allocation.buffer, static_cast<int32_t>(offset), 0);
    }
}

// Types other than 1 and 2 use column 0. Only the entries forget the slot; the binding table and
// the encoder keep the buffer they have.
void BufferBindingsMetal::UnbindConstantBufferSlot(int slot, int shaderType)
{
    const int column = shaderType == 1 ? 1 : shaderType == 2 ? 2 : 0;
    for (ConstantBufferEntry& entry : m_Entries)
        if (entry.bindIndex[column] == slot)
            entry.bindIndex[column] = -1;
}

// Hands out pointers into the live blocks, not copies, so they are usable only as long as those
// allocations are. Arenas without a laid-out block report null and 0.
void BufferBindingsMetal::SaveArenaContents(const uint8_t* pointers[kConstantBufferArenaCount],
                                            uint32_t sizes[kConstantBufferArenaCount]) const
{
    for (int i = 0; i < kConstantBufferArenaCount; ++i)
    {
        const uint32_t state = m_Arenas[i].state;
        const bool kept = state == kArenaWritten || state == kArenaBound || state == kArenaNeedsRebind;
        pointers[i] = kept ? BlockAddress(i) : nullptr;
        sizes[i] = kept ? m_Arenas[i].blockSize : 0;
    }
}

void BufferBindingsMetal::RestoreArenaContents(const uint8_t* const pointers[kConstantBufferArenaCount],
                                               const uint32_t sizes[kConstantBufferArenaCount])
{
    for (int i = 0; i < kConstantBufferArenaCount; ++i)
    {
        if (pointers[i] == nullptr)
            continue;
        if (m_Arenas[i].state == kArenaNeedsLayout)
            LayoutArena(i);
        uint8_t* block = BlockAddress(i);
        // Only the total size is compared, not the entry offsets, so the arena must hold the same
        // entries in the same order for the bytes to land correctly. An unchanged address means
        // the contents are already in place.
        if (block != nullptr && m_Arenas[i].blockSize == sizes[i] && block != pointers[i])
            memmove(block, pointers[i], sizes[i]);
    }
}

void BufferBindingsMetal::ResetForNewFrame()
{
    ConstantBufferArena& first = m_Arenas[0];
    first.blockSize = 0;
    TakeAllocation(0, 512);
    first.cursor = 0;
    for (int arena : {1, 4})
    {
        // Moves past the last block but keeps using the same allocation. The block size must then
        // be zeroed, because LayoutArena adds it to the cursor again.
        m_Arenas[arena].cursor += m_Arenas[arena].blockSize;
        m_Arenas[arena].blockSize = 0;
    }
    for (int arena : {2, 3})
    {
        m_Arenas[arena].allocation.Release();
        m_Arenas[arena] = ConstantBufferArena();
    }
    ClearConstantBuffers();
}

// With a size of 0, no non-empty block fits any more, so the next EnsureSpace for one takes a new
// allocation. The contents pointer remains, so a write can still copy the current block across.
void BufferBindingsMetal::AbandonAllocations()
{
    for (ConstantBufferArena& arena : m_Arenas)
        arena.allocation.size = 0;
}

// Entries are kept, but their arenas become idle, so WriteConstants returns false for them until
// the arena's state changes.
void BufferBindingsMetal::ReleaseAllocations()
{
    for (ConstantBufferArena& arena : m_Arenas)
    {
        arena.allocation.Release();
        arena = ConstantBufferArena();
    }
}

const uint8_t* BufferBindingsMetal::GetEntryBytes(int entry) const
{
    if (entry < 0 || entry >= static_cast<int>(m_Entries.size()))
        return nullptr;
    const uint8_t* block = BlockAddress(static_cast<int>(m_Entries[entry].arena));
    return block != nullptr ? block + m_Entries[entry].offset : nullptr;
}

// An invalid index gives 0, which can also be a real offset, so callers must check the index
// themselves.
uint64_t BufferBindingsMetal::GetEntryGpuOffset(int entry) const
{
    if (entry < 0 || entry >= static_cast<int>(m_Entries.size()))
        return 0;
    const ConstantBufferArena& a = m_Arenas[m_Entries[entry].arena];
    return uint64_t(a.allocation.offset) + a.cursor + m_Entries[entry].offset;
}
